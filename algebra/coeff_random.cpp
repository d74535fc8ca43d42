// Random big integers for the coefficient families, drawn from the interpreter's state.
#include "algebra/coeff_random.h"

#include "interp/random.h"

void coeff_random_bigint(mpz_ptr z)
{
    mpz_urandomb(z, random_state(), 32);
    bool negative = mpz_tstbit(z, 1);
    mpz_urandomb(z, random_state(), 32);
    if (negative) mpz_neg(z, z);
}
