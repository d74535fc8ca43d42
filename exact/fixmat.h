// Matrices of fixed-width integers: two's complement in a few machine words, for the
// inner loops of exact integer reductions while their entries stay within the words.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <vector>

typedef uint64_t fixlimb;
static_assert(sizeof(mp_limb_t) == sizeof(fixlimb), "GNU MP limbs are 64-bit words");

enum { FIXMAT_MIN_LIMBS = 2, FIXMAT_MAX_LIMBS = 8 };

/* Invariant: every entry x has -2^(64 (limbs-1) + 30) <= x < 2^(64 (limbs-1) + 30): its
 * top word, as a signed word, lies in [-2^30, 2^30). Then x - q y is exact in `limbs`
 * words for |q| < 2^32, and for any one-word q when y is narrow (its top word the
 * sign extension of the word below, as every entry is just after a widening); an
 * operation whose result breaks the invariant says so, and the caller widens the
 * matrix before the next one. */
struct fixmat {
    std::vector<fixlimb> words; /* rows * cols entries of `limbs` words, low word first */
    int rows, cols;
    int limbs; /* FIXMAT_MIN_LIMBS .. FIXMAT_MAX_LIMBS */
};

/* --- creation and conversion ----------------------------------------------------- */
/* M := a rows x cols matrix of zeros in the fewest words. */
void fixmat_init(fixmat &M, int rows, int cols);
/* The words needed for |z| under the invariant (possibly above FIXMAT_MAX_LIMBS). */
int fixmat_limbs_for(mpz_srcptr z);
/* M := A's entries (a zmat's rows); result 0, M untouched, when an entry needs more
 * than FIXMAT_MAX_LIMBS words. */
int fixmat_from_rows(fixmat &M, mpz_t *const *rows, int nrows, int ncols);
/* Entry x (of `limbs` words) as a big integer, and back; x := z needs
 * fixmat_limbs_for(z) <= limbs. */
void fixmat_get_mpz(mpz_ptr z, const fixlimb *x, int limbs);
void fixmat_set_mpz(fixlimb *x, mpz_srcptr z, int limbs);
/* One more word for every entry; result 0, M unchanged, at FIXMAT_MAX_LIMBS. */
int fixmat_widen(fixmat &M);

inline fixlimb *fixmat_entry(fixmat &M, int i, int j)
{
    return &M.words[((size_t)i * M.cols + j) * M.limbs];
}

/* --- entries ------------------------------------------------------------------------ */
inline int fixmat_is_zero(const fixlimb *x, int limbs)
{
    fixlimb any = 0;
    for (int k = 0; k < limbs; k++) any |= x[k];
    return any == 0;
}

inline int fixmat_is_negative(const fixlimb *x, int limbs) { return (int64_t)x[limbs - 1] < 0; }

inline int fixmat_fits(const fixlimb *x, int limbs)
{
    return x[limbs - 1] + ((fixlimb)1 << 30) < (fixlimb)1 << 31;
}

/* Whether each of count entries is narrow (see the invariant). */
inline int fixmat_narrow(const fixlimb *x, int count, int limbs)
{
    for (int e = 0; e < count; e++, x += limbs)
        if (x[limbs - 1] != (fixlimb)((int64_t)x[limbs - 2] >> 63)) return 0;
    return 1;
}

/* Whether 0 <= a < b. */
inline int fixmat_below(const fixlimb *a, const fixlimb *b, int limbs)
{
    if (fixmat_is_negative(a, limbs)) return 0;
    for (int k = limbs; k-- > 0;)
        if (a[k] != b[k]) return a[k] < b[k];
    return 0;
}

/* x := -x on count entries; result 1 when they all still fit the invariant. */
int fixmat_negate(fixlimb *x, int count, int limbs);
/* Sign of |a| - |b|. */
int fixmat_cmpabs(const fixlimb *a, const fixlimb *b, int limbs);
/* Floor division by b > 0: *q := floor(a / b), r := a - q b (0 <= r < b), r distinct
 * from a and b. Result 0 when the quotient does not fit a signed word (r then
 * undefined). */
int fixmat_fdiv(int64_t *q, fixlimb *r, const fixlimb *a, const fixlimb *b, int limbs);
/* r[e] -= q p[e] for count consecutive entries, exact for |q| < 2^32 or narrow p (see
 * the invariant); result 1 when every result fits the invariant. */
int fixmat_submul(fixlimb *r, const fixlimb *p, int64_t q, int count, int limbs);
/* r[e] -= q[0] p[0][e] + ... + q[terms-1] p[terms-1][e] for count consecutive entries,
 * r distinct from every p[t]. Exact when |q[0]| + ... + |q[terms-1]| < FIXMAT_SUM_BOUND;
 * result 1 when every result fits the invariant. */
enum { FIXMAT_SUM_BOUND = 1 << 30 };
int fixmat_submul_sum(fixlimb *r, const fixlimb *const *p, const int64_t *q, int terms, int count, int limbs);
