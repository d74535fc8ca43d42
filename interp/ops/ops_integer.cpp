// Operators on integers and residues: factorials, integer roots, residues modulo m, random INTs.
#include <climits>
#include <cmath>

#include "algebra/bignum.h"
#include "algebra/coeff_random.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/ops/ops_internal.h"

/* A machine int from an integer value; 0 with the conversion's error pending. */
static int machine_int_arg(object *x)
{
    return object_take_short(object_ref(x));
}

static object *expected(const char *what) { return error_with_detail("EXPECTED", what); }

/* The argument as a new big integer, or null with the conversion's error pending. */
static mpz_ptr bigint_arg(object *x)
{
    return object_take_as_bigint(object_ref(x));
}

/* Above this n, n! has more than OPS_MAX_RESULT_BITS bits: log2(n!) = lgamma(n+1)/ln 2. */
static int factorial_too_big(int n)
{
    return std::lgamma((double)n + 1.0) / std::log(2.0) > (double)OPS_MAX_RESULT_BITS;
}

object *ops_factorial(object *n)
{
    int k = machine_int_arg(n);
    if (math_error) return math_error_take();
    if (k < 0) return expected("non-negative INT");
    if (factorial_too_big(k)) return ops_fail("TOO_BIG");
    return object_new_bigint(bigint_made([k](mpz_ptr z) { mpz_fac_ui(z, (unsigned long)k); }));
}

object *ops_isqrt(object *n)
{
    mpz_ptr z = bigint_arg(n);
    if (!z) return math_error_take();
    if (mpz_sgn(z) < 0) {
        bigint_free(z);
        return expected("non-negative INT");
    }
    {
        on_refusal release([z] { bigint_free(z); });
        mpz_sqrt(z, z);
    }
    return object_new_bigint(z);
}

object *ops_iroot(object *n, object *k)
{
    int degree = machine_int_arg(k);
    if (math_error) return math_error_take();
    if (degree <= 0) return expected("positive INT");
    mpz_ptr z = bigint_arg(n);
    if (!z) return math_error_take();
    if (degree % 2 == 0 && mpz_sgn(z) < 0) {
        bigint_free(z);
        return expected("non-negative INT");
    }
    {
        on_refusal release([z] { bigint_free(z); });
        mpz_root(z, z, (unsigned long)degree);   /* truncates toward zero */
    }
    return object_new_bigint(z);
}

/* The modulus of A % M: at least 1 (0 would divide by zero), at most 32767. */
static object *modulus_error(object *m, int *modulus)
{
    if (m->type == OBJ_BIGINT && !bigint_fits_int((mpz_ptr)m->value))
        return mpz_sgn((mpz_ptr)m->value) > 0 ? expected("short integer") : ops_fail("BAD_PARAMS");
    *modulus = machine_int_arg(m);
    if (math_error) return math_error_take();
    if (*modulus > 0x7FFF) return expected("short integer");
    if (*modulus == 0) return ops_fail("DIV_BY_ZERO");
    if (*modulus < 0) return ops_fail("BAD_PARAMS");
    return nullptr;
}

object *ops_zmod_make(object *a, object *m)
{
    int p = 0;
    object *error = modulus_error(m, &p);
    if (error) return error;
    long residue;
    if (a->type == OBJ_INT) {
        residue = (long)a->value % p;
        if (residue < 0) residue += p;
    } else if (a->type == OBJ_BIGINT) {
        residue = (long)mpz_fdiv_ui((mpz_ptr)a->value, (unsigned long)p);
    } else {
        return ops_fail("BAD_PARAMS");
    }
    return object_new_zmod(zpvalue_new((int)residue, p));
}

/* The value of the argument plays no part: a fresh random integer, drawn as the
 * coefficients of the ring Z are. */
static object *random_integer(void)
{
    return object_new_bigint(bigint_made(coeff_random_bigint));
}

object *ops_randomized(object *x)
{
    if (x->type == OBJ_BIGINT || x->type == OBJ_INT) return random_integer();
    const ops_type_hooks *hooks = ops_type(x->type);
    if (hooks && hooks->randomized) return hooks->randomized(x);
    if (!hooks && ops_is_algebra_type(x->type)) return ops_unavailable("Randomized", x->type);
    return ops_fail("BAD_PARAMS");
}
