// The interpreter's random numbers: one GNU MP random state, seeded with 1 at start-up.
#include "interp/random.h"

static gmp_randstate_t state;
static bool state_ready = false;

gmp_randstate_t &random_state(void)
{
    if (!state_ready) {
        gmp_randinit_default(state);
        gmp_randseed_ui(state, 1);
        state_ready = true;
    }
    return state;
}

void random_seed(unsigned long seed)
{
    gmp_randseed_ui(random_state(), seed);
}

unsigned long random_bits32(void)
{
    return gmp_urandomb_ui(random_state(), 32);
}
