// Random dense polynomials over Z for the benchmarks, from a seeded GNU MP state.
#pragma once

#include <gmp.h>

#include "exact/dupz.h"

/* Degree deg, coefficients below 10^digits in absolute value, odd ones negated so
 * that the signs alternate; the leading coefficient is never zero. */
static inline DUPZ random_dupz(gmp_randstate_t rs, int deg, int digits)
{
    DUPZ f = DUPZnew(deg);
    mpz_t bound;
    mpz_init(bound);
    mpz_ui_pow_ui(bound, 10, (unsigned long)digits);
    for (int i = 0; i <= deg; i++) {
        mpz_urandomm(f->coeffs[i], rs, bound);
        if (i & 1) mpz_neg(f->coeffs[i], f->coeffs[i]);
    }
    if (mpz_sgn(f->coeffs[deg]) == 0) mpz_set_ui(f->coeffs[deg], 1);
    f->deg = deg;
    mpz_clear(bound);
    return f;
}
