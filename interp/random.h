// The interpreter's random numbers: one GNU MP random state, seeded with 1 at start-up.
#pragma once

#include <gmp.h>

/* Made on first use (seeded with 1) so that every caller draws from the same sequence. */
gmp_randstate_t &random_state(void);
void random_seed(unsigned long seed);     /* restarts the sequence (Seed) */
unsigned long random_bits32(void);        /* the next 32 random bits */
