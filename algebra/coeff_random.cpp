// The random state of coefficient families: made on first use, seeded with 1.
#include "algebra/coeff_random.h"

static gmp_randstate_t state;
static bool state_ready = false;

__gmp_randstate_struct *coeff_random_state(void)
{
    if (!state_ready) {
        gmp_randinit_default(state);
        gmp_randseed_ui(state, 1);
        state_ready = true;
    }
    return state;
}

void coeff_random_bigint(mpz_ptr z)
{
    mpz_urandomb(z, coeff_random_state(), 32);
    bool negative = mpz_tstbit(z, 1);
    mpz_urandomb(z, coeff_random_state(), 32);
    if (negative) mpz_neg(z, z);
}

void coeff_random_seed(unsigned long seed) { gmp_randseed_ui(coeff_random_state(), seed); }
