// LLL reduction of integer lattices, in exact integer arithmetic.
#pragma once

#include <gmp.h>

/* Reduces the n linearly independent rows b[0..n-1] (each m GNU MP integers) in place
 * with the factor 3/4, by the integral version of the algorithm: every Gram-Schmidt
 * quantity is kept as an integer (the d_i and lambda_ij), so no rounding can mislead it.
 * On return d[0..n] (given, initialised) hold d_0 = 1 and d_i = the product of the first
 * i squared Gram-Schmidt norms: |b*_i|^2 = d[i+1] / d[i] for the row of index i.
 * Result 0; -1 when the rows are dependent; -2 when the poll asked to stop. */
int ZZlll(mpz_t **b, int n, int m, mpz_t *d);
