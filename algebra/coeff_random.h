// Random big integers for the coefficient families, drawn from the interpreter's state.
#pragma once
#include <gmp.h>

/* A random integer of 32 bits: one draw decides the sign (its bit 1), a second the
 * magnitude. */
void coeff_random_bigint(mpz_ptr z);
