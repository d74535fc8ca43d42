// The coefficient family ShD: the coefficient word points to a machine double.
#include <cstdlib>

#include "algebra/bignum.h"
#include "algebra/coeff.h"
#include "interp/values/convert.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

/* IEEE arithmetic throughout: division by zero gives an infinity or NaN, as the family
 * promises, and the tests compare exactly. */
static double *D(coeff a) { return (double *)a; }

// Allocates the cell that the other slots write through, so a word needs this before it can be the
// out of a copy or a sum.
static void shortdouble_init(coeff *out) { *out = (coeff)double_new(0.0); }

static void shortdouble_clear(coeff *out)
{
    // The word owns its cell, and zeroing it afterwards leaves no pointer to freed memory.
    double_free(D(*out));
    *out = 0;
}

// Copies the number and not the pointer, so each word keeps a cell of its own to free.
static void shortdouble_copy(coeff *out, coeff a) { *D(*out) = *D(a); }
// The cast comes before the division: 1 and 2 give 0.5, where int division would give 0.
static void shortdouble_from_ratio(coeff *out, int num, int den, ring *) { *D(*out) = (double)num / den; }
// strtod reads the longest leading number and gives 0.0 when there is none.
static void shortdouble_from_string(coeff *out, const char *text, ring *) { *D(*out) = strtod(text, nullptr); }
static void shortdouble_from_node(coeff *out, const node *n) { *D(*out) = strtod(n->children[0]->text, nullptr); }
// Both operands are read before the store, so out may be a or b.
static void shortdouble_add(coeff *out, coeff a, coeff b, ring *) { *D(*out) = *D(a) + *D(b); }
static void shortdouble_sub(coeff *out, coeff a, coeff b, ring *) { *D(*out) = *D(a) - *D(b); }
static void shortdouble_mul(coeff *out, coeff a, coeff b, ring *) { *D(*out) = *D(a) * *D(b); }
static void shortdouble_div(coeff *out, coeff a, coeff b, ring *) { *D(*out) = *D(a) / *D(b); }
static void shortdouble_rem(coeff *out, coeff, coeff, ring *) { *D(*out) = 0.0; }
static void shortdouble_inv(coeff *out, coeff a, ring *) { *D(*out) = 1.0 / *D(a); }
static void shortdouble_neg(coeff *out, coeff a, ring *) { *D(*out) = -*D(a); }
static void shortdouble_neg_in_place(coeff *out, ring *) { *D(*out) = -*D(*out); }
// The first quotient is already a double, so the product cannot overflow an int. The result is not
// negative.
static void shortdouble_random(coeff *out, ring *) { *D(*out) = (rand() / 12345.0) * rand(); }
// A NaN is unequal even to itself, while 0.0 and -0.0 are equal.
static int  shortdouble_equal(coeff a, coeff b) { return *D(a) == *D(b); }
static int  shortdouble_is_positive(coeff a, ring *) { return *D(a) > 0.0; }
static int  shortdouble_is_zero(coeff a) { return *D(a) == 0.0; }
static int  shortdouble_is_one(coeff a) { return *D(a) == 1.0; }
static int  shortdouble_is_minus_one(coeff a, ring *) { return *D(a) == -1.0; }

static void shortdouble_to_node(node **out, coeff a, ring *)
{
    // %f writes six decimals, so 0.1234567 becomes 0.123457 and the node holds a rounded value.
    char *text = string_printf("%f", *D(a));
    *out = node_op1(builtin_atom(" SHORT_DOUBLE"), node_literal(text));
    string_free(text);
}

// mpz_get_d truncates toward zero: 2^53 + 1 becomes 2^53.
static void shortdouble_from_mpz(coeff *out, mpz_srcptr z, ring *) { *D(*out) = mpz_get_d(z); }

const coeff_ops shortdouble_ops = {
    .init         = shortdouble_init,
    .clear        = shortdouble_clear,
    .copy         = shortdouble_copy,
    .from_ratio   = shortdouble_from_ratio,
    .from_string  = shortdouble_from_string,
    .from_node    = shortdouble_from_node,
    .add          = shortdouble_add,
    .sub          = shortdouble_sub,
    .mul          = shortdouble_mul,
    .div          = shortdouble_div,       /* IEEE: no error */
    .rem          = shortdouble_rem,       /* always 0.0 */
    .inv          = shortdouble_inv,
    .neg          = shortdouble_neg,
    .neg_in_place = shortdouble_neg_in_place,
    .random       = shortdouble_random,
    .equal        = shortdouble_equal,
    .is_positive  = shortdouble_is_positive,
    .is_zero      = shortdouble_is_zero,
    .is_one       = shortdouble_is_one,
    .is_minus_one = shortdouble_is_minus_one,
    .to_node      = shortdouble_to_node,
    .from_mpz     = shortdouble_from_mpz,
};
