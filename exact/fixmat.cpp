// Matrices of fixed-width integers: the word arithmetic, and the conversions from and
// to GNU MP at the edges.
#include "exact/fixmat.h"

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include <cstring>

/* x + y + carry (ADD) or x - y - borrow, into *out; the carry or borrow out. One
 * instruction each on x86-64. */
template <bool ADD>
static inline unsigned char add_with_carry(unsigned char c, fixlimb x, fixlimb y, fixlimb *out)
{
#if defined(__x86_64__)
    unsigned long long *o = (unsigned long long *)out;
    return ADD ? _addcarry_u64(c, x, y, o) : _subborrow_u64(c, x, y, o);
#else
    const unsigned __int128 s = ADD ? (unsigned __int128)x + y + c : (unsigned __int128)x - y - c;
    *out = (fixlimb)s;
    return (unsigned char)((s >> 64) & 1);
#endif
}

/* --- creation and conversion ------------------------------------------------------- */

void fixmat_init(fixmat &M, int rows, int cols)
{
    M.rows = rows;
    M.cols = cols;
    M.limbs = FIXMAT_MIN_LIMBS;
    M.words.assign((size_t)rows * cols * M.limbs, 0);
}

int fixmat_limbs_for(mpz_srcptr z)
{
    /* |z| < 2^bits; the invariant holds for bits <= 64 (limbs - 1) + 30 */
    const size_t bits = mpz_sgn(z) == 0 ? 0 : mpz_sizeinbase(z, 2);
    const int limbs = bits <= 30 ? 1 : (int)((bits - 30 + 63) / 64) + 1;
    return limbs < FIXMAT_MIN_LIMBS ? FIXMAT_MIN_LIMBS : limbs;
}

int fixmat_from_rows(fixmat &M, mpz_t *const *rows, int nrows, int ncols)
{
    int limbs = FIXMAT_MIN_LIMBS;
    for (int i = 0; i < nrows; i++)
        for (int j = 0; j < ncols; j++) {
            const int need = fixmat_limbs_for(rows[i][j]);
            if (need > FIXMAT_MAX_LIMBS) return 0;
            if (need > limbs) limbs = need;
        }
    M.rows = nrows;
    M.cols = ncols;
    M.limbs = limbs;
    M.words.assign((size_t)nrows * ncols * limbs, 0);
    for (int i = 0; i < nrows; i++)
        for (int j = 0; j < ncols; j++) fixmat_set_mpz(fixmat_entry(M, i, j), rows[i][j], limbs);
    return 1;
}

void fixmat_get_mpz(mpz_ptr z, const fixlimb *x, int limbs)
{
    fixlimb magnitude[FIXMAT_MAX_LIMBS];
    const int negative = fixmat_is_negative(x, limbs);
    memcpy(magnitude, x, sizeof(fixlimb) * limbs);
    if (negative) fixmat_negate(magnitude, 1, limbs);
    mp_limb_t *d = mpz_limbs_write(z, limbs);
    memcpy(d, magnitude, sizeof(fixlimb) * limbs);
    mpz_limbs_finish(z, negative ? -limbs : limbs); /* strips the high zero words */
}

void fixmat_set_mpz(fixlimb *x, mpz_srcptr z, int limbs)
{
    const int size = (int)mpz_size(z);
    for (int k = 0; k < limbs; k++) x[k] = k < size ? mpz_getlimbn(z, k) : 0;
    if (mpz_sgn(z) < 0) fixmat_negate(x, 1, limbs);
}

int fixmat_widen(fixmat &M)
{
    if (M.limbs >= FIXMAT_MAX_LIMBS) return 0;
    const int from = M.limbs, to = from + 1;
    const size_t count = (size_t)M.rows * M.cols;
    M.words.resize(count * to);
    /* backwards, so that no entry is overwritten before it is moved */
    for (size_t e = count; e-- > 0;) {
        const fixlimb *x = &M.words[e * from];
        fixlimb *y = &M.words[e * to];
        const fixlimb sign = (fixlimb)((int64_t)x[from - 1] >> 63);
        for (int k = from; k-- > 0;) y[k] = x[k];
        y[from] = sign;
    }
    M.limbs = to;
    return 1;
}

/* --- entries ------------------------------------------------------------------------ */

int fixmat_negate(fixlimb *x, int count, int limbs)
{
    int fit = 1;
    for (int e = 0; e < count; e++, x += limbs) {
        fixlimb carry = 1;
        for (int k = 0; k < limbs; k++) {
            const fixlimb y = ~x[k] + carry;
            carry = carry && y == 0;
            x[k] = y;
        }
        fit &= fixmat_fits(x, limbs);
    }
    return fit;
}

/* The absolute value of x in limbs words and the count of its significant words. */
static int magnitude_of(fixlimb *out, const fixlimb *x, int limbs)
{
    for (int k = 0; k < limbs; k++) out[k] = x[k];
    if (fixmat_is_negative(x, limbs)) fixmat_negate(out, 1, limbs);
    int size = limbs;
    while (size > 0 && out[size - 1] == 0) size--;
    return size;
}

/* Whether x is a one-word signed value sign-extended over all its words. */
static int is_one_word(const fixlimb *x, int limbs)
{
    const fixlimb sign = (fixlimb)((int64_t)x[0] >> 63);
    for (int k = 1; k < limbs; k++)
        if (x[k] != sign) return 0;
    return 1;
}

static fixlimb abs_word(fixlimb x) { return (int64_t)x < 0 ? 0 - x : x; }

/* Sign of x - y for x, y >= 0. */
static int cmp_nonnegative(const fixlimb *x, const fixlimb *y, int limbs)
{
    for (int k = limbs; k-- > 0;)
        if (x[k] != y[k]) return x[k] < y[k] ? -1 : 1;
    return 0;
}

int fixmat_cmpabs(const fixlimb *a, const fixlimb *b, int limbs)
{
    const int sa = fixmat_is_negative(a, limbs), sb = fixmat_is_negative(b, limbs);
    if (!sa && !sb) return cmp_nonnegative(a, b, limbs); /* the common case after a pass */
    if (is_one_word(a, limbs) && is_one_word(b, limbs)) {
        const fixlimb x = abs_word(a[0]), y = abs_word(b[0]);
        return x < y ? -1 : x > y;
    }
    fixlimb ma[FIXMAT_MAX_LIMBS], mb[FIXMAT_MAX_LIMBS];
    magnitude_of(ma, a, limbs);
    magnitude_of(mb, b, limbs);
    return cmp_nonnegative(ma, mb, limbs);
}

static void set_word(fixlimb *x, int64_t v, int limbs)
{
    x[0] = (fixlimb)v;
    for (int k = 1; k < limbs; k++) x[k] = (fixlimb)(v >> 63);
}

/* --- floor division ----------------------------------------------------------------- */

/* The index t >= 1 of x's leading words: above t only the sign extension of word t.
 * x is then (signed word t) 2^(64 t) + (word t-1) 2^(64 (t-1)) + less than
 * 2^(64 (t-1)), and at least 2^63 2^(64 (t-1)) in absolute value unless t = 1. */
static int leading_index(const fixlimb *x, int limbs)
{
    int t = limbs - 1;
    while (t > 1 && x[t] == (fixlimb)((int64_t)x[t - 1] >> 63)) t--;
    return t;
}

/* x / 2^(64 (t-1)) as a double, t from leading_index: relative error below 2^-51. */
static double leading_value(const fixlimb *x, int t)
{
    if (t == 1 && x[1] == (fixlimb)((int64_t)x[0] >> 63)) return (double)(int64_t)x[0];
    return (double)(int64_t)x[t] * 0x1p64 + (double)x[t - 1];
}

/* The exact division on magnitudes with GNU MP; result 0 when the quotient does not
 * fit a signed word. */
static int fdiv_exact(int64_t *q, fixlimb *r, const fixlimb *a, const fixlimb *b, int limbs)
{
    fixlimb ma[FIXMAT_MAX_LIMBS], mb[FIXMAT_MAX_LIMBS], mq[FIXMAT_MAX_LIMBS], mr[FIXMAT_MAX_LIMBS] = {0};
    const int na = magnitude_of(ma, a, limbs), nb = magnitude_of(mb, b, limbs);
    fixlimb quot = 0;
    if (na < nb || (na == nb && mpn_cmp(ma, mb, na) < 0)) {
        for (int k = 0; k < na; k++) mr[k] = ma[k];
    } else {
        mpn_tdiv_qr(mq, mr, 0, ma, na, mb, nb);
        for (int k = 1; k <= na - nb; k++)
            if (mq[k] != 0) return 0;
        quot = mq[0];
    }
    const int exact = mpn_zero_p(mr, nb);
    if (!fixmat_is_negative(a, limbs)) {
        if (quot > (fixlimb)INT64_MAX) return 0;
        *q = (int64_t)quot;
    } else if (exact) {
        if (quot > (fixlimb)1 << 63) return 0;
        *q = (int64_t)(0 - quot);
    } else {
        /* floor: one more below the truncated quotient, and the remainder b - r */
        if (quot >= (fixlimb)1 << 63) return 0;
        *q = -(int64_t)quot - 1;
        mpn_sub_n(mr, mb, mr, nb);
    }
    for (int k = 0; k < limbs; k++) r[k] = k < nb ? mr[k] : 0;
    return 1;
}

/* r := r + b (sign 1) or r - b (sign -1), modulo 2^(64 limbs). */
static void add_words(fixlimb *r, const fixlimb *b, int sign, int limbs)
{
    unsigned char c = 0;
    for (int k = 0; k < limbs; k++) {
        c = sign > 0 ? add_with_carry<true>(c, r[k], b[k], &r[k]) : add_with_carry<false>(c, r[k], b[k], &r[k]);
    }
}

/* r := a - q b modulo 2^(64 limbs), r distinct from a and b. */
static void sub_product(fixlimb *r, const fixlimb *a, const fixlimb *b, int64_t q, int limbs)
{
    const fixlimb size = q < 0 ? 0 - (fixlimb)q : (fixlimb)q;
    fixlimb carry = 0;
    unsigned char c = 0;
    for (int k = 0; k < limbs; k++) {
        const unsigned __int128 w = (unsigned __int128)size * b[k] + carry;
        carry = (fixlimb)(w >> 64);
        c = q < 0 ? add_with_carry<true>(c, a[k], (fixlimb)w, &r[k]) : add_with_carry<false>(c, a[k], (fixlimb)w, &r[k]);
    }
}

int fixmat_fdiv(int64_t *q, fixlimb *r, const fixlimb *a, const fixlimb *b, int limbs)
{
    if (fixmat_below(a, b, limbs)) {
        *q = 0;
        for (int k = 0; k < limbs; k++) r[k] = a[k];
        return 1;
    }
    if (is_one_word(a, limbs) && is_one_word(b, limbs)) {
        const int64_t x = (int64_t)a[0], y = (int64_t)b[0];
        int64_t quot, rem;
        if (x > -(1ll << 52) && x < 1ll << 52 && y < 1ll << 52) {
            /* both exact as doubles: their quotient in floating point is within one of
             * the floor, and the product is cheaper than a division of words */
            quot = (int64_t)((double)x / (double)y);
            rem = x - quot * y;
            if (rem < 0) { quot--; rem += y; }
            else if (rem >= y) { quot++; rem -= y; }
        } else {
            quot = x / y; /* y > 0: no overflow */
            rem = x % y;
            if (rem < 0) { quot--; rem += y; }
        }
        *q = quot;
        set_word(r, rem, limbs);
        return 1;
    }
    /* Most quotients are small: one from the leading words in floating point is off by
     * at most one, and a - q b, exact in the words, tells which way. */
    const int ta = leading_index(a, limbs), tb = leading_index(b, limbs);
    if (ta - tb > 1) return fdiv_exact(q, r, a, b, limbs);
    double ratio = ta < tb - 1 ? 0 : leading_value(a, ta) / leading_value(b, tb);
    if (ta == tb + 1) ratio *= 0x1p64;
    if (ta == tb - 1) ratio *= 0x1p-64;
    if (!(ratio > -0x1p31 && ratio < 0x1p31)) return fdiv_exact(q, r, a, b, limbs);
    int64_t quot = (int64_t)ratio; /* |ratio| < 2^31: a - quot b is exact */
    if ((double)quot > ratio) quot--;
    if (ta < tb - 1) quot = fixmat_is_negative(a, limbs) ? -1 : 0;
    sub_product(r, a, b, quot, limbs);
    for (int step = 0; step < 4; step++) {
        if (fixmat_is_negative(r, limbs)) { add_words(r, b, 1, limbs); quot--; continue; }
        if (cmp_nonnegative(r, b, limbs) >= 0) { add_words(r, b, -1, limbs); quot++; continue; }
        *q = quot;
        return 1;
    }
    return fdiv_exact(q, r, a, b, limbs); /* not reached: the estimate is closer */
}

/* The product word by word, q's absolute value times p's two's complement words, is
 * q p modulo 2^(64 limbs); so is the difference, which the bounds of the invariant
 * keep within the words. The product is formed first, then subtracted, so that the
 * carries of the one and the borrows of the other do not share the flags. */
template <int LIMBS, bool ADD>
__attribute__((noinline)) static int submul_words(fixlimb *r, const fixlimb *p, fixlimb a, int count)
{
    int fit = 1;
    for (int e = 0; e < count; e++, r += LIMBS, p += LIMBS) {
        fixlimb t[LIMBS], carry = 0;
        for (int k = 0; k < LIMBS - 1; k++) {
            const unsigned __int128 w = (unsigned __int128)a * p[k] + carry;
            t[k] = (fixlimb)w;
            carry = (fixlimb)(w >> 64);
        }
        t[LIMBS - 1] = a * p[LIMBS - 1] + carry;
        unsigned char borrow = 0;
        for (int k = 0; k < LIMBS; k++) {
            borrow = add_with_carry<ADD>(borrow, r[k], t[k], &r[k]);
        }
        fit &= fixmat_fits(r, LIMBS);
    }
    return fit;
}

/* r[e] -= p[e] (ADD: r[e] += p[e]): nearly half the multipliers of a reduction are 1. */
template <int LIMBS, bool ADD>
__attribute__((noinline)) static int sub_words(fixlimb *r, const fixlimb *p, int count)
{
    int fit = 1;
    for (int e = 0; e < count; e++, r += LIMBS, p += LIMBS) {
        unsigned char borrow = 0;
        for (int k = 0; k < LIMBS; k++) {
            borrow = add_with_carry<ADD>(borrow, r[k], p[k], &r[k]);
        }
        fit &= fixmat_fits(r, LIMBS);
    }
    return fit;
}

/* submul_words takes |q| as an unsigned word of its own (not inlined), or the
 * compiler carries q's sign into every product. */
template <int LIMBS>
static int submul_fixed(fixlimb *r, const fixlimb *p, int64_t q, int count)
{
    if (q == 1) return sub_words<LIMBS, false>(r, p, count);
    if (q == -1) return sub_words<LIMBS, true>(r, p, count);
    const fixlimb a = q < 0 ? 0 - (fixlimb)q : (fixlimb)q;
    return q < 0 ? submul_words<LIMBS, true>(r, p, a, count) : submul_words<LIMBS, false>(r, p, a, count);
}

typedef int (*submul_fn)(fixlimb *, const fixlimb *, int64_t, int);

/* ORDER: indexed by the count of words, FIXMAT_MIN_LIMBS .. FIXMAT_MAX_LIMBS */
static const submul_fn submul_by_limbs[FIXMAT_MAX_LIMBS + 1] = {
    nullptr,
    nullptr,
    submul_fixed<2>,
    submul_fixed<3>,
    submul_fixed<4>,
    submul_fixed<5>,
    submul_fixed<6>,
    submul_fixed<7>,
    submul_fixed<8>,
};
static_assert(FIXMAT_MIN_LIMBS == 2 && FIXMAT_MAX_LIMBS == 8, "one entry per width");

int fixmat_submul(fixlimb *r, const fixlimb *p, int64_t q, int count, int limbs)
{
    return submul_by_limbs[limbs](r, p, q, count);
}

/* --- sums of products ------------------------------------------------------------------ */

enum { SUM_CHUNK = 16 }; /* entries summed at a time, their sums on the stack */

/* r := r - lo - hi 2^64 (ADD: r + lo + hi 2^64), modulo 2^(64 LIMBS). */
template <int LIMBS, bool ADD>
static void apply_sums(fixlimb *r, const unsigned __int128 *sum)
{
    unsigned char c = 0, d = 0;
    for (int k = 0; k < LIMBS; k++) {
        const fixlimb lo = (fixlimb)sum[k], hi = k > 0 ? (fixlimb)(sum[k - 1] >> 64) : 0;
        c = add_with_carry<ADD>(c, r[k], lo, &r[k]);
        d = add_with_carry<ADD>(d, r[k], hi, &r[k]);
    }
}

/* Each product a p[k], below 2^96 for a < 2^32, is added into the 128-bit sum of its
 * word position: one multiplication and two additions a word, and the carries are
 * propagated once for all the terms. */
template <int LIMBS>
static int submul_sum_fixed(fixlimb *r, const fixlimb *const *p, const int64_t *q, int terms, int count)
{
    int fit = 1;
    for (int e0 = 0; e0 < count; e0 += SUM_CHUNK) {
        const int chunk = count - e0 < SUM_CHUNK ? count - e0 : SUM_CHUNK;
        unsigned __int128 pos[SUM_CHUNK * LIMBS], neg[SUM_CHUNK * LIMBS];
        for (int w = 0; w < chunk * LIMBS; w++) pos[w] = 0;
        bool any_neg = false;
        for (int t = 0; t < terms; t++) {
            const fixlimb a = q[t] < 0 ? 0 - (fixlimb)q[t] : (fixlimb)q[t];
            if (q[t] < 0 && !any_neg) {
                for (int w = 0; w < chunk * LIMBS; w++) neg[w] = 0;
                any_neg = true;
            }
            unsigned __int128 *sum = q[t] < 0 ? neg : pos;
            const fixlimb *x = p[t] + (size_t)e0 * LIMBS;
            for (int e = 0; e < chunk; e++, x += LIMBS, sum += LIMBS)
                for (int k = 0; k < LIMBS; k++) sum[k] += (unsigned __int128)a * x[k];
        }
        for (int e = 0; e < chunk; e++) {
            fixlimb *y = r + (size_t)(e0 + e) * LIMBS;
            apply_sums<LIMBS, false>(y, pos + e * LIMBS);
            if (any_neg) apply_sums<LIMBS, true>(y, neg + e * LIMBS);
            fit &= fixmat_fits(y, LIMBS);
        }
    }
    return fit;
}

typedef int (*submul_sum_fn)(fixlimb *, const fixlimb *const *, const int64_t *, int, int);

/* ORDER: indexed by the count of words, FIXMAT_MIN_LIMBS .. FIXMAT_MAX_LIMBS */
static const submul_sum_fn submul_sum_by_limbs[FIXMAT_MAX_LIMBS + 1] = {
    nullptr,
    nullptr,
    submul_sum_fixed<2>,
    submul_sum_fixed<3>,
    submul_sum_fixed<4>,
    submul_sum_fixed<5>,
    submul_sum_fixed<6>,
    submul_sum_fixed<7>,
    submul_sum_fixed<8>,
};

int fixmat_submul_sum(fixlimb *r, const fixlimb *const *p, const int64_t *q, int terms, int count, int limbs)
{
    return submul_sum_by_limbs[limbs](r, p, q, terms, count);
}
