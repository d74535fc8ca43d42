// Front ends of NextPrime and Mod2Rat: small primes and rational reconstruction on
// interpreter values.
#include "exact/glue/number_builtins.h"

#include <initializer_list>

#include "algebra/bignum.h"
#include "exact/bigint.h"
#include "exact/primes.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"
#include "interp/values/object.h"

object *builtin_next_prime(int n)
{
    // The range test comes before the cast, since a negative n would wrap to a huge uint32_t. With
    // SMALLPRIME_MAX at 46341, n = 46340 is still searched and 46341 is answered 0.
    if (n < 0 || n > SMALLPRIME_MAX - 1) return object_new_int(0);
    return object_new_bigint(bigint_from_int((long)nextprime_small((uint32_t)n)));
}

object *builtin_next_prime_big(mpz_srcptr z)
{
    // Testing sign and size on the mpz first keeps mpz_get_ui exact: it ignores the sign and keeps
    // only the low bits of a larger value.
    if (mpz_sgn(z) < 0 || mpz_cmp_ui(z, SMALLPRIME_MAX) >= 0) return object_new_int(0);
    return object_new_bigint(bigint_from_int((long)nextprime_small((uint32_t)mpz_get_ui(z))));
}

object *builtin_mod2rat(mpz_srcptr x, mpz_srcptr m, mpz_srcptr D)
{
    mpz_t num, den;
    mpz_inits(num, den, NULL);
    on_refusal guard([&] { mpz_clears(num, den, NULL); });
    // A non-zero result means no fraction was found; num and den are then overwritten with 0/1, so
    // failure yields the RAT 0, not an ERROR.
    if (ratrecon(num, den, D, x, m) != 0) {
        mpz_set_ui(num, 0);
        mpz_set_ui(den, 1);
    }
    object *result = object_new_rat(bigrat_from_two(num, den));
    mpz_clears(num, den, NULL);
    return result;
}

object *builtin_next_prime_value(object *arg)
{
    switch (arg->type) {
    case OBJ_ERROR:  return object_ref(arg);
    case OBJ_INT:    return builtin_next_prime((int)arg->value);
    case OBJ_BIGINT: return builtin_next_prime_big((mpz_srcptr)arg->value);
    default:         return error_by_name("BAD_PARAMS");
    }
}

/* The integer of an INT value of either form into z; 0 for any other type. */
static int int_value(mpz_t z, const object *v)
{
    if (v->type == OBJ_INT) { mpz_set_si(z, (long)v->value); return 1; }
    // Copied, so clearing z later leaves the caller's value intact.
    if (v->type == OBJ_BIGINT) { mpz_set(z, (mpz_srcptr)v->value); return 1; }
    return 0;
}

object *builtin_mod2rat_values(object *x, object *m, object *D)
{
    // Runs before the type checks, so an ERROR wins over BAD_PARAMS; with several, the first in
    // the order x, m, D is returned.
    for (object *arg : {x, m, D})
        if (arg->type == OBJ_ERROR) return object_ref(arg);
    mpz_t zx, zm, zD;
    mpz_inits(zx, zm, zD, NULL);
    on_refusal guard([&] { mpz_clears(zx, zm, zD, NULL); });
    // Conversion stops at the first non-integer; the remaining variables keep the 0 from mpz_inits
    // and can still be cleared.
    object *result = int_value(zx, x) && int_value(zm, m) && int_value(zD, D)
                         ? builtin_mod2rat(zx, zm, zD)
                         : error_by_name("BAD_PARAMS");
    mpz_clears(zx, zm, zD, NULL);
    return result;
}
