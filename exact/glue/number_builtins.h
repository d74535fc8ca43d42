// Front ends of the builtins NextPrime and Mod2Rat: interpreter values in and out.
#pragma once

#include <gmp.h>

struct object;

/* Each returns a new value (reference count 1). */

/* The next prime above n as a big INT, or the machine INT 0 for n < 0 or n > 46340
 * (and the big INT 0 when the next prime exceeds 46341). */
object *builtin_next_prime(int n);
/* The same for an INT in GNU MP form: machine INT 0 for z < 0 or z >= 46341. */
object *builtin_next_prime_big(mpz_srcptr z);
/* The fraction num/den with den <= D and num = x*den mod m, as a RAT; the RAT 0
 * when there is none. */
object *builtin_mod2rat(mpz_srcptr x, mpz_srcptr m, mpz_srcptr D);

/* --- argument checks of the handlers -------------------------------------------------- */
/* These borrow their arguments. */
/* NextPrime of one evaluated argument: an ERROR is passed back (one more reference),
 * an INT of either form answered, anything else is BAD_PARAMS. */
object *builtin_next_prime_value(object *arg);
/* Mod2Rat of three evaluated arguments: each must be an INT of either form, else
 * BAD_PARAMS (an ERROR argument is passed back). */
object *builtin_mod2rat_values(object *x, object *m, object *D);
