// The interpreter's random state: one GNU MP random state for every random number of the language.
#pragma once
#include <gmp.h>

enum { RANDOM_BITS = 32 };   /* bits of the random numbers the builtins draw */

/* The state, made on first use with the default algorithm and seeded with 1, so that a
   session's random numbers are the same every time it runs. */
gmp_randstate_t &interp_random_state(void);
void interp_random_seed(unsigned long seed);
void interp_random_clear(void);   /* at shutdown; a later use makes a fresh state */
