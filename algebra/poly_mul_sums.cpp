// Exact sums of a product's pairwise products over Z and Q: the factors made integral and the coefficients made back.
#include "algebra/poly_mul_sums.h"

#include <algorithm>
#include <bit>

#include "algebra/coeff.h"
#include "interp/base/pool.h"

/* Fills side with p's coefficients made integral; false when one of them is not a
 * fraction of Z or Q. */
static bool side_of(integer_side *side, const poly *p, ring *r)
{
    mpz_srcptr num, den;
    for (const term *t = p; t; t = t->next) {
        if (!coeff_as_fraction(t->c, r, &num, &den)) return false;
        if (den) mpz_lcm(side->lcm, side->lcm, den);
    }
    side->values.resize(poly_len(p));
    size_t k = 0;
    for (const term *t = p; t; t = t->next, k++) {
        mpz_ptr v = &side->values[k];
        coeff_as_fraction(t->c, r, &num, &den);
        mpz_init(v);
        if (den) mpz_divexact(v, side->lcm, den);
        else mpz_set(v, side->lcm);
        mpz_mul(v, v, num);
        side->bits = std::max(side->bits, (int)mpz_sizeinbase(v, 2));
        side->fit_64 = side->fit_64 && mpz_fits_slong_p(v);
    }
    return true;
}

static void side_clear(integer_side *side)
{
    for (__mpz_struct &v : side->values) mpz_clear(&v);
    side->values.clear();
    mpz_clear(side->lcm);
}

/* A power product receives at most min(len p, len q) products (one per term of either
 * factor), each below 2^(bits p + bits q + extra_bits); 128-bit sums while that stays
 * below 2^126. */
sum_kind integer_sums_init(integer_sums *sums, const poly *p, const poly *q, int extra_bits, ring *r)
{
    integer_side *first = &sums->sides[0], *second = p == q ? first : &sums->sides[1];
    for (integer_side &side : sums->sides) mpz_init(side.lcm);   /* no request yet */
    mpz_init(sums->scale);
    on_refusal release([sums] { integer_sums_clear(sums); });   /* refused, nothing is left to clear */
    for (integer_side &side : sums->sides) mpz_set_ui(side.lcm, 1);
    sums->kind = SUM_COEFF;
    if (!side_of(first, p, r) || (p != q && !side_of(second, q, r))) return SUM_COEFF;
    mpz_mul(sums->scale, first->lcm, second->lcm);
    uint64_t count = (uint64_t)std::min(poly_len(p), poly_len(q));
    int bits = first->bits + second->bits + extra_bits + (int)std::bit_width(count);
    sums->kind = first->fit_64 && second->fit_64 && bits <= 126 ? SUM_INT128 : SUM_MPZ;
    return sums->kind;
}

void integer_sums_clear(integer_sums *sums)
{
    mpz_clear(sums->scale);
    for (integer_side &side : sums->sides) side_clear(&side);
}

void mpz_set_int128(mpz_ptr z, __int128 v)
{
    if (v >= INT64_MIN && v <= INT64_MAX) {
        mpz_set_si(z, (long)v);
        return;
    }
    unsigned __int128 magnitude = v < 0 ? -(unsigned __int128)v : (unsigned __int128)v;
    uint64_t words[2] = {(uint64_t)magnitude, (uint64_t)(magnitude >> 64)};
    mpz_import(z, 2, -1, sizeof(uint64_t), 0, 0, words);
    if (v < 0) mpz_neg(z, z);
}

/* Over Q the coefficient word is a canonical GNU MP rational: the sum becomes its
 * numerator and the scale its denominator in place, one canonicalisation. */
coeff coeff_from_sum(mpz_srcptr sum, mpz_srcptr scale, ring *r)
{
    coeff c = coeff_from_mpz(sum, r);
    if (mpz_cmp_ui(scale, 1) == 0) return c;
    mpq_ptr q = (mpq_ptr)c;
    try {
        mpz_set(mpq_denref(q), scale);
        mpq_canonicalize(q);
    } catch (const std::bad_alloc &) {
        r->ops.clear(&c);
        throw;
    }
    return c;
}
