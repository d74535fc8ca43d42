// The random state of coefficient families: GNU MP's, seeded with 1 on first use.
#pragma once
#include <gmp.h>

__gmp_randstate_struct *coeff_random_state(void);
void coeff_random_seed(unsigned long seed);
/* A random integer of 32 bits: one draw decides the sign (its bit 1), a second the
 * magnitude. */
void coeff_random_bigint(mpz_ptr z);
