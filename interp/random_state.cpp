// The interpreter's random state: one GNU MP random state for every random number of the language.
#include "interp/random_state.h"

static gmp_randstate_t random_state;
static bool random_state_made = false;

gmp_randstate_t &interp_random_state(void)
{
    if (!random_state_made) {
        gmp_randinit_default(random_state);
        gmp_randseed_ui(random_state, 1);
        random_state_made = true;
    }
    return random_state;
}

void interp_random_seed(unsigned long seed)
{
    gmp_randseed_ui(interp_random_state(), seed);
}

void interp_random_clear(void)
{
    if (!random_state_made) return;
    gmp_randclear(random_state);
    random_state_made = false;
}
