// The coefficient family ShZ: the coefficient word is a 32-bit machine integer.
#include <cstdlib>

#include "algebra/coeff.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/lang/node.h"
#include "interp/base/strings.h"

/* The family computes modulo 2^32 by design: the arithmetic goes through unsigned words
 * so that wrapping is defined behaviour rather than an accident of the compiler. */
static int I(coeff a) { return (int)a; }
static coeff wrap(unsigned int u) { return (coeff)(int)u; }

static void shortint_nothing(coeff *) {}
static void shortint_copy(coeff *out, coeff a) { *out = a; }
static void shortint_from_ratio(coeff *out, int num, int, ring *) { *out = num; }

static void shortint_from_string(coeff *out, const char *digits, ring *)
{
    unsigned int value = 0;
    for (; *digits >= '0' && *digits <= '9'; digits++) value = value * 10u + (unsigned)(*digits - '0');
    *out = wrap(value);
}

static void shortint_from_node(coeff *out, const node *n)
{
    *out = wrap((unsigned int)strtol(n->children[0]->text, nullptr, 10));
}

static void shortint_add(coeff *out, coeff a, coeff b, ring *) { *out = wrap((unsigned)I(a) + (unsigned)I(b)); }
static void shortint_sub(coeff *out, coeff a, coeff b, ring *) { *out = wrap((unsigned)I(a) - (unsigned)I(b)); }
static void shortint_mul(coeff *out, coeff a, coeff b, ring *) { *out = wrap((unsigned)I(a) * (unsigned)I(b)); }

/* Floor division and the remainder that goes with it (a = q*b + r, r of b's sign), so
 * that div and rem agree for every sign. */
static bool shortint_divmod(int a, int b, int *q, int *r)
{
    if (b == 0) {
        math_error_set(error_by_name("DIV_BY_ZERO"));
        *q = *r = 0;
        return false;
    }
    long long quotient = (long long)a / b, remainder = (long long)a % b;
    if (remainder != 0 && ((remainder < 0) != (b < 0))) {
        quotient -= 1;
        remainder += b;
    }
    *q = (int)(unsigned int)quotient;   /* INT_MIN / -1 wraps like the rest */
    *r = (int)remainder;
    return true;
}

static void shortint_div(coeff *out, coeff a, coeff b, ring *)
{
    int q, r;
    shortint_divmod(I(a), I(b), &q, &r);
    *out = q;
}

static void shortint_rem(coeff *out, coeff a, coeff b, ring *)
{
    int q, r;
    shortint_divmod(I(a), I(b), &q, &r);
    *out = r;
}

static void shortint_inv(coeff *out, coeff a, ring *) { *out = a; }
static void shortint_neg(coeff *out, coeff a, ring *) { *out = wrap(0u - (unsigned)I(a)); }
static void shortint_neg_in_place(coeff *out, ring *r) { shortint_neg(out, *out, r); }
static void shortint_random(coeff *out, ring *) { *out = rand(); }
static int  shortint_equal(coeff a, coeff b) { return I(a) == I(b); }
static int  shortint_is_positive(coeff a, ring *) { return I(a) > 0; }
static int  shortint_is_zero(coeff a) { return I(a) == 0; }
static int  shortint_is_one(coeff a) { return I(a) == 1; }
static int  shortint_is_minus_one(coeff a, ring *) { return I(a) == -1; }

static void shortint_to_node(node **out, coeff a, ring *)
{
    char *text = string_printf("%d", I(a));
    *out = node_op1(builtin_atom(" SHORT_INT"), node_literal(text));
    string_free(text);
}

static void shortint_from_mpz(coeff *out, mpz_srcptr z, ring *) { *out = wrap((unsigned int)mpz_get_si(z)); }

const coeff_ops shortint_ops = {
    .init         = shortint_nothing,
    .clear        = shortint_nothing,
    .copy         = shortint_copy,
    .from_ratio   = shortint_from_ratio,  /* the denominator is not read */
    .from_string  = shortint_from_string,
    .from_node    = shortint_from_node,
    .add          = shortint_add,
    .sub          = shortint_sub,
    .mul          = shortint_mul,
    .div          = shortint_div,         /* floor; DIV_BY_ZERO */
    .rem          = shortint_rem,         /* agrees with div; DIV_BY_ZERO */
    .inv          = shortint_inv,         /* a itself, as the machine integers have it */
    .neg          = shortint_neg,
    .neg_in_place = shortint_neg_in_place,
    .random       = shortint_random,
    .equal        = shortint_equal,
    .is_positive  = shortint_is_positive,
    .is_zero      = shortint_is_zero,
    .is_one       = shortint_is_one,
    .is_minus_one = shortint_is_minus_one,
    .to_node      = shortint_to_node,
    .from_mpz     = shortint_from_mpz,
};
