// Hilbert-Poincare numerators of monomial ideals: the monomial lists and the univariate numerator.
#pragma once

#include "algebra/hilbert/unipoly.h"

struct ring;

/*
 * The Hilbert-Poincare series of R/I for a monomial ideal I is N(t) / prod (1 - t^w_i);
 * the numerator N depends only on I.  Its exponents are the exponents the monomials carry:
 * stored power-product entries (exponent times weight) give the numerator of the weighted
 * grading, true exponents that of the standard grading.
 *
 * An MTList holds the generators of one monomial ideal as mterms (algebra/mterm.h), all
 * of the same n: items[0] is the pure-power mterm (exponent a at x_i when x_i^a is a
 * generator, the smallest such a), items[1..count] the other generators.  The list owns
 * its mterms.  The generators need not be minimal: each computation minimalises first.
 */
struct MTList {
    int **items;     /* owned array of capacity + 1 owned mterms */
    int   capacity;  /* at least MTLIST_MIN_CAPACITY */
    int   count;     /* mixed terms in items[1..count] */
};
enum { MTLIST_MIN_CAPACITY = 199 };

/* Numerators whose degree could pass this are refused with TOO_BIG before allocation. */
enum { HILBERT_MAX_DEGREE = 1 << 24 };

/* --- monomial lists -------------------------------------------------------------------- */
MTList *mtlist_new(int capacity, int n);          /* capacity max(c, 199), items[0] = 1 */
/* A list around an existing items array (taken, capacity + 1 slots from the pool or the
 * heap by size) whose slot 0 becomes pure; shrunk when 16 * count < capacity. */
MTList *mtlist_wrap(int *pure, int **items, int capacity, int count);
void    mtlist_free(MTList *list);                /* null is ignored */
void    mtlist_resize(MTList *list, int capacity);/* never below count or 199 */
void    mtlist_append(MTList *list, int *m);      /* takes m; grows as needed */
/* A list whose mixed-term slots hold mterm_from_pp of pps[0..count-1], pure powers not
 * separated (the rows of a weight matrix). */
MTList *mtlist_from_pps(const int *const *pps, int count, int n);
/* Records x_i^a (1-based i, a > 0) in the pure-power mterm, keeping the smaller exponent. */
void    mterm_add_pure_power(int i, int a, int *pure);

/* --- the numerator ------------------------------------------------------------------------
 * hilbert_init sets up the process-wide state once (the unipoly block stack, the series
 * value type); hilbert_setup(n) matches the default capacity to a ring of n indeterminates.
 * hilbert_numerator takes the list; null with TOO_BIG or INTERRUPTED in math_error. */
void     hilbert_init(int n);
void     hilbert_setup(int n);
unipoly *hilbert_numerator(MTList *list);
unipoly *hilbert_numerator_sized(MTList *list);   /* hilbert_setup for the list's n first */
