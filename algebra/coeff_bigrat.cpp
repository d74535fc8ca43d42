// The coefficient family Q: the coefficient word points to a canonical GNU MP rational.
#include "algebra/bignum.h"
#include "algebra/coeff.h"
#include "algebra/coeff_random.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"
#include "interp/lang/node.h"

/* Every value is kept canonical (positive denominator, lowest terms): the tests below
 * read numerators only, and GNU MP's arithmetic expects canonical operands. */
static mpq_ptr Q(coeff a) { return (mpq_ptr)a; }

static void bigrat_init(coeff *out) { *out = (coeff)bigrat_new(); }

static void bigrat_clear(coeff *out)
{
    bigrat_free(Q(*out));
    *out = 0;
}

static void bigrat_set(coeff *out, coeff a) { mpq_set(Q(*out), Q(a)); }

/* num/den; a zero denominator gives 0 and DIV_BY_ZERO. */
static void bigrat_store(mpq_ptr q, mpz_srcptr num, mpz_srcptr den)
{
    if (mpz_sgn(den) == 0) {
        math_error_set(error_by_name("DIV_BY_ZERO"));
        mpq_set_ui(q, 0, 1);
        return;
    }
    mpz_set(mpq_numref(q), num);
    mpz_set(mpq_denref(q), den);
    mpq_canonicalize(q);
}

static void bigrat_from_ratio(coeff *out, int num, int den, ring *)
{
    mpz_t n, d;
    mpz_inits(n, d, nullptr);
    on_refusal guard([&] { mpz_clears(n, d, nullptr); });
    mpz_set_si(n, num);
    mpz_set_si(d, den);
    bigrat_store(Q(*out), n, d);
    mpz_clears(n, d, nullptr);
}

static void bigrat_parse(mpz_ptr z, const char *digits)
{
    if (mpz_set_str(z, digits, 10) != 0) mpz_set_ui(z, 0);
}

static void bigrat_from_string(coeff *out, const char *digits, ring *)
{
    bigrat_parse(mpq_numref(Q(*out)), digits);
    mpz_set_ui(mpq_denref(Q(*out)), 1);
}

static void bigrat_from_node(coeff *out, const node *n)
{
    mpz_t num, den;
    mpz_inits(num, den, nullptr);
    bigrat_parse(num, n->children[0]->text);
    if (n->count > 1) bigrat_parse(den, n->children[1]->text);
    else mpz_set_ui(den, 1);
    bigrat_store(Q(*out), num, den);
    mpz_clears(num, den, nullptr);
}

/* Most coefficients met in practice are integers, and GNU MP's rational operations
 * still take gcds of their denominators 1 (two of them in a product): for two integers
 * the numerators alone are combined, and the result is canonical as it stands.
 * (bench/algebra/poly_bench.cpp: the dense product over Q spends its time here.) */
static bool is_integer(coeff a)
{
    mpz_srcptr den = mpq_denref(Q(a));
    return mpz_size(den) == 1 && mpz_getlimbn(den, 0) == 1;
}

static bool both_integers(coeff a, coeff b) { return is_integer(a) && is_integer(b); }

/* The denominator of out becomes 1; it may be one of the operands, whose denominators
 * are then 1 already. */
static mpz_ptr integer_result(coeff *out)
{
    mpz_set_ui(mpq_denref(Q(*out)), 1);
    return mpq_numref(Q(*out));
}

static void bigrat_add(coeff *out, coeff a, coeff b, ring *)
{
    if (!both_integers(a, b)) { mpq_add(Q(*out), Q(a), Q(b)); return; }
    mpz_add(integer_result(out), mpq_numref(Q(a)), mpq_numref(Q(b)));
}

static void bigrat_sub(coeff *out, coeff a, coeff b, ring *)
{
    if (!both_integers(a, b)) { mpq_sub(Q(*out), Q(a), Q(b)); return; }
    mpz_sub(integer_result(out), mpq_numref(Q(a)), mpq_numref(Q(b)));
}

static void bigrat_mul(coeff *out, coeff a, coeff b, ring *)
{
    if (!both_integers(a, b)) { mpq_mul(Q(*out), Q(a), Q(b)); return; }
    mpz_mul(integer_result(out), mpq_numref(Q(a)), mpq_numref(Q(b)));
}

static void bigrat_div(coeff *out, coeff a, coeff b, ring *)
{
    if (mpq_sgn(Q(b)) == 0) {
        math_error_set(error_by_name("DIV_BY_ZERO"));
        mpq_set_ui(Q(*out), 0, 1);
        return;
    }
    mpq_div(Q(*out), Q(a), Q(b));
}

static void bigrat_rem(coeff *out, coeff, coeff, ring *) { mpq_set_ui(Q(*out), 0, 1); }

static void bigrat_inverse(coeff *out, coeff a, ring *)
{
    if (mpq_sgn(Q(a)) == 0) {
        math_error_set(error_by_name("DIV_BY_ZERO"));
        mpq_set_ui(Q(*out), 0, 1);
        return;
    }
    mpq_inv(Q(*out), Q(a));
}

static void bigrat_neg(coeff *out, coeff a, ring *) { mpq_neg(Q(*out), Q(a)); }
static void bigrat_negate_in_place(coeff *out, ring *) { mpq_neg(Q(*out), Q(*out)); }

/* The numerator is drawn as a random integer of Z would be; the denominator is 1. */
static void bigrat_random(coeff *out, ring *)
{
    coeff_random_bigint(mpq_numref(Q(*out)));
    mpz_set_ui(mpq_denref(Q(*out)), 1);
}

static int bigrat_equal(coeff a, coeff b) { return mpq_equal(Q(a), Q(b)) != 0; }
static int bigrat_is_positive(coeff a, ring *) { return mpq_sgn(Q(a)) > 0; }
static int bigrat_is_zero(coeff a) { return mpq_sgn(Q(a)) == 0; }
static int bigrat_is_one(coeff a) { return mpq_cmp_ui(Q(a), 1, 1) == 0; }
static int bigrat_is_minus_one(coeff a, ring *) { return mpq_cmp_si(Q(a), -1, 1) == 0; }
static void bigrat_node(node **out, coeff a, ring *) { *out = bigrat_to_node(Q(a)); }
static void bigrat_from_mpz(coeff *out, mpz_srcptr z, ring *) { mpq_set_z(Q(*out), z); }

const coeff_ops bigrat_ops = {
    .init         = bigrat_init,
    .clear        = bigrat_clear,
    .copy         = bigrat_set,
    .from_ratio   = bigrat_from_ratio,   /* canonical; DIV_BY_ZERO for den 0 */
    .from_string  = bigrat_from_string,
    .from_node    = bigrat_from_node,    /* canonical; DIV_BY_ZERO for den 0 */
    .add          = bigrat_add,
    .sub          = bigrat_sub,
    .mul          = bigrat_mul,
    .div          = bigrat_div,          /* DIV_BY_ZERO */
    .rem          = bigrat_rem,          /* always 0: a field has no remainders */
    .inv          = bigrat_inverse,      /* DIV_BY_ZERO */
    .neg          = bigrat_neg,
    .neg_in_place = bigrat_negate_in_place,
    .random       = bigrat_random,
    .equal        = bigrat_equal,
    .is_positive  = bigrat_is_positive,
    .is_zero      = bigrat_is_zero,
    .is_one       = bigrat_is_one,
    .is_minus_one = bigrat_is_minus_one,
    .to_node      = bigrat_node,
    .from_mpz     = bigrat_from_mpz,
};
