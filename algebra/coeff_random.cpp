// Random big integers for the coefficient families, drawn from the interpreter's state.
#include "algebra/coeff_random.h"

#include "interp/base/random_state.h"

void coeff_random_bigint(mpz_ptr z)
{
    mpz_urandomb(z, interp_random_state(), RANDOM_BITS);
    bool negative = mpz_tstbit(z, 1);
    mpz_urandomb(z, interp_random_state(), RANDOM_BITS);
    if (negative) mpz_neg(z, z);
}
