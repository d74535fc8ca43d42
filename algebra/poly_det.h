// Determinants of square matrices of polynomials by fraction-free elimination.
#pragma once
#include "algebra/poly.h"

/* The quotient of f by g when g divides f exactly (new, in *quotient): 1. 0 when g is
 * zero, when g does not divide f, or when interrupted (INTERRUPTED pending); *quotient is
 * then null. Coefficients over Z are divided as integers, so the ring need not be a field,
 * but it must have no zero divisors. */
int poly_div_exact(const poly *f, const poly *g, poly **quotient, ring *r);

/* The determinant of the n x n matrix of entries (row-major, n >= 1; the n*n polynomials
 * are taken) by fraction-free elimination: each step's division is exact, and a zero pivot
 * swaps in a later row and flips the sign. The ring's coefficients must be Z, Q or Z/(p)
 * for a prime p. 1 with *det set (null for zero); 0 when interrupted or a division fails
 * (the pending error set when interrupted); -1 when a product's exponents would not fit
 * (nothing pending). *det is null unless the result is 1. */
int poly_det_bareiss(poly **entries, int n, poly **det, ring *r);
