// The interpreter's random state: one GNU MP random state for every random number of the language.
#include "interp/base/random_state.h"

static gmp_randstate_t random_state;
static bool random_state_made = false;

/* Seeding costs a few million steps: a seed is taken when the state is next used, so that
   a session that draws no random number never pays for it. */
static unsigned long next_seed = 1;
static bool seed_pending = true;

gmp_randstate_t &interp_random_state(void)
{
    if (!random_state_made) {
        gmp_randinit_default(random_state);
        random_state_made = true;
    }
    if (seed_pending) {
        gmp_randseed_ui(random_state, next_seed);
        seed_pending = false;
    }
    return random_state;
}

void interp_random_seed(unsigned long seed)
{
    next_seed = seed;
    seed_pending = true;
}

void interp_random_clear(void)
{
    next_seed = 1;
    seed_pending = true;
    if (!random_state_made) return;
    gmp_randclear(random_state);
    random_state_made = false;
}
