// Row elimination over the current prime field shared by the point and matrix engines.
#pragma once

#include <cstdint>

#include "exact/ff.h"

/*
 * Rows have 2D words: D values, then an augmented part indexed by pivot column.  The
 * pivot rows are in echelon form in column order: the row of pivot column c is 1 at c
 * and 0 at every column before c and at every pivot column that existed when it was
 * made.  Sums of products are gathered in 64-bit words and reduced once per column
 * (delayed reduction): a product of two residues stays below 2^31, so 2^33 of them fit.
 */

/* Reduces rows[i] (values set, augmented part 0) against the pivot rows.  A non-zero
 * remainder becomes the pivot row of its first non-zero column c: pivot[c] := i, its
 * augmented entry c := 1, the row divided by its entry c, and *det multiplied by that
 * entry (det may be null).  Result c, or D when the row reduces to zero.  acc is a
 * scratch of 2D words. */
int FFrow_eliminate(FFelem **rows, int *pivot, int D, int i, uint64_t *acc, FFelem *det);

/* Makes the pivot rows reduced: each becomes 0 at every other pivot column. */
void FFrows_back_substitute(FFelem **rows, const int *pivot, int D, uint64_t *acc);
