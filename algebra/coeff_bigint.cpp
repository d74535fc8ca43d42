// The coefficient family Z: the coefficient word points to a GNU MP integer.
#include "algebra/bignum.h"
#include "algebra/coeff.h"
#include "algebra/coeff_random.h"
#include "interp/base/error.h"
#include "interp/lang/node.h"

// Implements the coefficient operations of Z as thin slots over GNU MP, collected in the table
// bigint_ops. A word must pass through init before another slot writes to it, because the slots
// overwrite the value of an existing record and do not allocate one. The record then stays with
// its word until clear releases it. Division by zero and inverses of non-units are reported
// through the pending math_error, with a defined value left in the output.
static mpz_ptr Z(coeff a) { return (mpz_ptr)a; }

static void bigint_init(coeff *out) { *out = (coeff)bigint_new(); }

static void bigint_clear(coeff *out)
{
    // Zeroing the word afterwards makes a second clear do nothing, since bigint_free ignores null.
    bigint_free(Z(*out));
    *out = 0;
}

// Copies the value, not the word: two equal words would share one record and free it twice.
static void bigint_set(coeff *out, coeff a) { mpz_set(Z(*out), Z(a)); }
static void bigint_set_int(coeff *out, int num, int, ring *) { mpz_set_si(Z(*out), num); }

static void bigint_parse(coeff *out, const char *digits, ring *)
{
    // Text that is not a decimal integer gives 0 and sets no error.
    if (mpz_set_str(Z(*out), digits, 10) != 0) mpz_set_ui(Z(*out), 0);
}

// Expects the layout built by bigint_to_node, the digits in the first child; the null ring is
// acceptable because bigint_parse does not read it.
static void bigint_from_node(coeff *out, const node *n) { bigint_parse(out, n->children[0]->text, nullptr); }

static void bigint_add(coeff *out, coeff a, coeff b, ring *) { mpz_add(Z(*out), Z(a), Z(b)); }
static void bigint_sub(coeff *out, coeff a, coeff b, ring *) { mpz_sub(Z(*out), Z(a), Z(b)); }
// The output may be the same record as an operand, which GNU MP allows and coeff_mul_int relies
// on.
static void bigint_mul(coeff *out, coeff a, coeff b, ring *) { mpz_mul(Z(*out), Z(a), Z(b)); }

static bool bigint_divisor_is_zero(coeff *out, coeff b)
{
    // Must run before the division, because GNU MP aborts the program on a zero divisor.
    if (mpz_sgn(Z(b)) != 0) return false;
    math_error_set(error_by_name("DIV_BY_ZERO"));
    mpz_set_ui(Z(*out), 0);
    return true;
}

/* Quotient and remainder with a = q*b + r and 0 <= r < |b|, whatever the signs. */
static void bigint_div(coeff *out, coeff a, coeff b, ring *)
{
    if (bigint_divisor_is_zero(out, b)) return;
    // The rounding follows the sign of b so that the remainder is never negative: -7 by 2 gives
    // floor -4, remainder 1, and -7 by -2 gives ceiling 4, remainder 1.
    if (mpz_sgn(Z(b)) > 0) mpz_fdiv_q(Z(*out), Z(a), Z(b));
    else mpz_cdiv_q(Z(*out), Z(a), Z(b));
}

static void bigint_mod(coeff *out, coeff a, coeff b, ring *)
{
    if (bigint_divisor_is_zero(out, b)) return;
    // mpz_mod ignores the sign of b and is never negative, so it agrees with the quotient of
    // bigint_div.
    mpz_mod(Z(*out), Z(a), Z(b));
}

/* Only the units 1 and -1 have inverses in Z. */
static void bigint_inv(coeff *out, coeff a, ring *)
{
    if (mpz_sgn(Z(a)) == 0) math_error_set(error_by_name("DIV_BY_ZERO"));
    else if (mpz_cmpabs_ui(Z(a), 1) != 0) math_error_set(error_by_name("CANNOT_DIV"));
    // Reached after an error too: 1 and -1 are their own inverses, but for other values the output
    // is just a, so math_error must be checked.
    mpz_set(Z(*out), Z(a));
}

static void bigint_neg(coeff *out, coeff a, ring *) { mpz_neg(Z(*out), Z(a)); }
static void bigint_negate_in_place(coeff *out, ring *) { mpz_neg(Z(*out), Z(*out)); }

static void bigint_random(coeff *out, ring *) { coeff_random_bigint(Z(*out)); }

static int bigint_equal(coeff a, coeff b) { return mpz_cmp(Z(a), Z(b)) == 0; }
static int bigint_is_positive(coeff a, ring *) { return mpz_sgn(Z(a)) > 0; }
static int bigint_is_zero(coeff a) { return mpz_sgn(Z(a)) == 0; }
static int bigint_is_one(coeff a) { return mpz_cmp_ui(Z(a), 1) == 0; }
static int bigint_is_minus_one(coeff a, ring *) { return mpz_cmp_si(Z(a), -1) == 0; }
static void bigint_node(node **out, coeff a, ring *) { *out = bigint_to_node(Z(a)); }
// z is copied and stays with the caller, which is why coeff_from_bigint frees its own argument
// afterwards.
static void bigint_from_mpz(coeff *out, mpz_srcptr z, ring *) { mpz_set(Z(*out), z); }

const coeff_ops bigint_ops = {
    .init         = bigint_init,
    .clear        = bigint_clear,
    .copy         = bigint_set,
    .from_ratio   = bigint_set_int,      /* the denominator is not read */
    .from_string  = bigint_parse,
    .from_node    = bigint_from_node,
    .add          = bigint_add,
    .sub          = bigint_sub,
    .mul          = bigint_mul,
    .div          = bigint_div,          /* DIV_BY_ZERO */
    .rem          = bigint_mod,          /* DIV_BY_ZERO */
    .inv          = bigint_inv,          /* CANNOT_DIV unless a unit */
    .neg          = bigint_neg,
    .neg_in_place = bigint_negate_in_place,
    .random       = bigint_random,
    .equal        = bigint_equal,
    .is_positive  = bigint_is_positive,
    .is_zero      = bigint_is_zero,
    .is_one       = bigint_is_one,
    .is_minus_one = bigint_is_minus_one,
    .to_node      = bigint_node,
    .from_mpz     = bigint_from_mpz,
};
