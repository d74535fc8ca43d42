// Multigraded Hilbert-Poincare numerators: polynomials of a numerator ring, one indeterminate per weight row.
#pragma once

#include "algebra/poly.h"

struct ring;
struct object;
struct olist;
struct ivec_array;
struct MTList;

/*
 * For a grading by a weight matrix W of k rows (non-negative entries, the first row
 * positive), the series of R/I is N(T_1..T_k) / prod_i (1 - T^(column i of W)).  N is a
 * polynomial of a numerator ring of k indeterminates whose coefficients are integers
 * (Z or Q); its exponents are true exponents.  The monomials of I carry true exponents.
 */

/* The multidegree of x^e: entry r is sum_j W[r][j] e_j.  Exponents of e from index 1. */
long long mdeg_entry(const ivec_array *weights, int row, const int *e);

/* N(I) of the monomials of the list (taken) as a polynomial of the numerator ring; 1 and
 * *result set, or 0 with TOO_BIG or INTERRUPTED in math_error. */
int  hilbert_numerator_multigraded(MTList *list, const ivec_array *weights, ring *series, poly **result);

/* The denominator of a multigraded series: for each indeterminate x_i the LIST of its k
 * weights (column i of W). */
olist *pps_to_exponent_lists(const ivec_array *weights, int nvars);

/*
 * A computed multigraded series, as cached by an ideal or module record: it remembers the
 * weight matrix and the numerator ring it was made for, so that another matrix or a
 * redefined ring is recomputed, never answered from the cache.
 */
struct mvsppoly {
    poly       *num;      /* owned, in ring */
    olist      *den;      /* owned */
    ivec_array *weights;  /* owned copy of the weight matrix */
    struct ring *series;  /* counted: the numerator ring */
};

mvsppoly *mvsppoly_new(struct ring *series);            /* num zero, den and weights null */
mvsppoly *mvsppoly_copy(const mvsppoly *s);             /* null gives null */
void      mvsppoly_free(mvsppoly *s);                   /* null is ignored */
int       mvsppoly_matches(const mvsppoly *s, const ivec_array *weights, const struct ring *series);
/* [numerator LIST tagged "SpPoly", den]; the record is kept. */
object   *mvsppoly_to_object(const mvsppoly *s);
