// The coefficient family ShQ: the coefficient word points to a pair of machine ints.
#include <cstdlib>

#include "algebra/coeff.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

/* A machine rational wraps on overflow by design; the products and sums go through
 * unsigned words so that the wrap is defined. Pairs are kept reduced with a positive
 * denominator, so the tests may read the numerator alone. */
static shortrat *P(coeff a) { return (shortrat *)a; }
// Wraps modulo 2^32: 65536 * 65536 gives 0.
static int wrap_mul(int a, int b) { return (int)((unsigned)a * (unsigned)b); }
static int wrap_add(int a, int b) { return (int)((unsigned)a + (unsigned)b); }
static int wrap_neg(int a) { return (int)(0u - (unsigned)a); }

// Euclid on the magnitudes, so signs do not matter: -12 and 18 run through (12, 18), (18, 12),
// (12, 6), (6, 0) and give 6. If one argument is 0 the other's magnitude comes back; two zeros
// give 0.
int int_gcd(int a, int b)
{
    // The magnitude is taken unsigned because that of INT_MIN, 2^31, does not fit an int.
    unsigned int x = a < 0 ? 0u - (unsigned)a : (unsigned)a;
    unsigned int y = b < 0 ? 0u - (unsigned)b : (unsigned)b;
    while (y != 0) {
        unsigned int t = x % y;
        x = y;
        y = t;
    }
    return (int)x;
}

// Brings a pair with nonzero denominator to its reduced form: 6/-4 becomes -6/4, then the gcd 2
// makes it -3/2.
static void shortrat_normalize(shortrat *q)
{
    // Zero gets the single form 0/1, which lets shortrat_equal compare field by field.
    if (q->num == 0) {
        q->den = 1;
        return;
    }
    if (q->den < 0) {
        q->num = wrap_neg(q->num);
        q->den = wrap_neg(q->den);
    }
    int g = int_gcd(q->num, q->den);
    if (g > 1) {
        q->num /= g;
        q->den /= g;
    }
}

// The arithmetic below builds its results through here, which is what keeps them reduced. num and
// den come by value, so out may be the pair they were read from.
void shortrat_set(shortrat *out, int num, int den)
{
    // The error is raised, but a valid 0/1 is still stored, so the caller can go on computing with
    // out.
    if (den == 0) {
        math_error_set(error_by_name("DIV_BY_ZERO"));
        num = 0;
        den = 1;
    }
    out->num = num;
    out->den = den;
    shortrat_normalize(out);
}

/* Cross-cancelling first keeps the product of reduced pairs reduced. */
static void shortrat_mul_raw(shortrat *out, const shortrat *a, const shortrat *b)
{
    // For 2/3 * 9/4, t1 is 2/4 = 1/2 and t2 is 9/3 = 3/1, giving 3/2. Smaller factors also wrap
    // later than 18/12 would. out is written last, so it may be a or b.
    shortrat t1, t2;
    shortrat_set(&t1, a->num, b->den);
    shortrat_set(&t2, b->num, a->den);
    shortrat_set(out, wrap_mul(t1.num, t2.num), wrap_mul(t1.den, t2.den));
}

static void shortrat_add_raw(shortrat *out, const shortrat *a, const shortrat *b)
{
    // With a common factor g the sum is taken over the least common denominator, to keep the
    // numbers small. For 1/6 + 1/10, g is 2, t is 1*5 + 1*3 = 8, g2 is 2, and the result is 4 over
    // 3*5, that is 4/15.
    int g = int_gcd(a->den, b->den);
    if (g == 1) {
        shortrat_set(out, wrap_add(wrap_mul(a->num, b->den), wrap_mul(b->num, a->den)),
                     wrap_mul(a->den, b->den));
        return;
    }
    int t = wrap_add(wrap_mul(a->num, b->den / g), wrap_mul(b->num, a->den / g));
    int g2 = int_gcd(t, g);
    // int_gcd gives 0 when both arguments are 0; the divisions by g2 need a nonzero value.
    if (g2 == 0) g2 = 1;
    shortrat_set(out, t / g2, wrap_mul(a->den / g, b->den / g2));
}

static void shortrat_sub_raw(shortrat *out, const shortrat *a, const shortrat *b)
{
    // The negated pair is a local, so b stays unchanged.
    shortrat minus_b = {wrap_neg(b->num), b->den};
    shortrat_add_raw(out, a, &minus_b);
}

static void shortrat_invert_raw(shortrat *out, const shortrat *a)
{
    if (a->num == 0) {
        math_error_set(error_by_name("DIV_BY_ZERO"));
        *out = {0, 1};
        return;
    }
    // Swapping can put the sign below; shortrat_set moves it back, so -2/3 gives 3/-2 and then
    // -3/2.
    shortrat_set(out, a->den, a->num);
}

static void shortrat_div_raw(shortrat *out, const shortrat *a, const shortrat *b)
{
    shortrat inverse;
    // For b zero this raises DIV_BY_ZERO and leaves 0/1, so the quotient comes out as 0.
    shortrat_invert_raw(&inverse, b);
    shortrat_mul_raw(out, a, &inverse);
}

/* --- the slots ----------------------------------------------------------------------- */

static void shortrat_init(coeff *out)
{
    shortrat *q = rum_new<shortrat>();
    *q = {0, 1};
    *out = (coeff)q;
}

static void shortrat_clear(coeff *out)
{
    // A word already cleared is 0 and is passed over, so clearing twice does no harm.
    if (*out) rum_delete(P(*out));
    *out = 0;
}

static void shortrat_copy(coeff *out, coeff a) { *P(*out) = *P(a); }
static void shortrat_from_ratio(coeff *out, int num, int den, ring *) { shortrat_set(P(*out), num, den); }

static void shortrat_from_string(coeff *out, const char *digits, ring *)
{
    // No sign is read and the first other character stops the loop. Text without leading digits
    // gives 0, and long runs wrap modulo 2^32.
    unsigned int value = 0;
    for (; *digits >= '0' && *digits <= '9'; digits++) value = value * 10u + (unsigned)(*digits - '0');
    shortrat_set(P(*out), (int)value, 1);
}

static void shortrat_from_node(coeff *out, const node *n)
{
    int num = (int)strtol(n->children[0]->text, nullptr, 10);
    // A node with one child is an integer; a second child that reads as 0 ends in DIV_BY_ZERO
    // through shortrat_set.
    int den = n->count > 1 ? (int)strtol(n->children[1]->text, nullptr, 10) : 1;
    shortrat_set(P(*out), num, den);
}

static void shortrat_add(coeff *out, coeff a, coeff b, ring *) { shortrat_add_raw(P(*out), P(a), P(b)); }
static void shortrat_sub(coeff *out, coeff a, coeff b, ring *) { shortrat_sub_raw(P(*out), P(a), P(b)); }
static void shortrat_mul(coeff *out, coeff a, coeff b, ring *) { shortrat_mul_raw(P(*out), P(a), P(b)); }
static void shortrat_div(coeff *out, coeff a, coeff b, ring *) { shortrat_div_raw(P(*out), P(a), P(b)); }
static void shortrat_rem(coeff *out, coeff, coeff, ring *) { *P(*out) = {0, 1}; }
static void shortrat_inv(coeff *out, coeff a, ring *) { shortrat_invert_raw(P(*out), P(a)); }
// Negating the numerator leaves the gcd and the denominator's sign alone, so no new reduction is
// needed.
static void shortrat_neg(coeff *out, coeff a, ring *) { *P(*out) = {wrap_neg(P(a)->num), P(a)->den}; }
static void shortrat_neg_in_place(coeff *out, ring *) { P(*out)->num = wrap_neg(P(*out)->num); }

static void shortrat_random(coeff *out, ring *)
{
    int num = rand(), den;
    // rand may return 0, which would raise DIV_BY_ZERO, so the denominator is drawn again until it
    // is nonzero.
    do den = rand(); while (den == 0);
    shortrat_set(P(*out), num, den);
}

static int shortrat_equal(coeff a, coeff b) { return P(a)->num == P(b)->num && P(a)->den == P(b)->den; }
static int shortrat_is_positive(coeff a, ring *) { return P(a)->num > 0; }
static int shortrat_is_zero(coeff a) { return P(a)->num == 0; }
// In a reduced pair the two fields are equal just for 1/1.
static int shortrat_is_one(coeff a) { return P(a)->num == P(a)->den; }
static int shortrat_is_minus_one(coeff a, ring *) { return P(a)->num == -1 && P(a)->den == 1; }

static void shortrat_to_node(node **out, coeff a, ring *)
{
    char *num = string_printf("%d", P(a)->num), *den = string_printf("%d", P(a)->den);
    *out = node_op2(builtin_atom(" SHORT_RAT"), node_literal(num), node_literal(den));
    string_free(num);
    string_free(den);
}

// A z too large for a long keeps its low bits in mpz_get_si, and the cast then narrows to an int.
static void shortrat_from_mpz(coeff *out, mpz_srcptr z, ring *) { shortrat_set(P(*out), (int)mpz_get_si(z), 1); }

const coeff_ops shortrat_ops = {
    .init         = shortrat_init,
    .clear        = shortrat_clear,
    .copy         = shortrat_copy,
    .from_ratio   = shortrat_from_ratio,  /* reduced; DIV_BY_ZERO for den 0 */
    .from_string  = shortrat_from_string,
    .from_node    = shortrat_from_node,
    .add          = shortrat_add,
    .sub          = shortrat_sub,
    .mul          = shortrat_mul,
    .div          = shortrat_div,         /* DIV_BY_ZERO */
    .rem          = shortrat_rem,         /* always 0 */
    .inv          = shortrat_inv,         /* DIV_BY_ZERO */
    .neg          = shortrat_neg,
    .neg_in_place = shortrat_neg_in_place,
    .random       = shortrat_random,
    .equal        = shortrat_equal,
    .is_positive  = shortrat_is_positive,
    .is_zero      = shortrat_is_zero,
    .is_one       = shortrat_is_one,
    .is_minus_one = shortrat_is_minus_one,
    .to_node      = shortrat_to_node,
    .from_mpz     = shortrat_from_mpz,
};
