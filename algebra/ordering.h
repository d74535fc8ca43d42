// Term orderings: the comparators behind a ring's term_cmp and the ordering matrices.
#pragma once

#include <cstdint>

struct ring;

/* Ordering codes, the ring's ord_code. */
enum {
    ORD_NONE      = 0,   /* coefficient rings */
    ORD_LEX       = 1,
    ORD_XEL       = 2,   /* lexicographic from the last indeterminate */
    ORD_DEGLEX    = 3,
    ORD_DEGREVLEX = 4,
    ORD_ELIM      = 5,   /* a block of indeterminates first, then DegRevLex */
    ORD_MATRIX    = 6,
};

/* Result of a term comparator. */
enum { CMP_EQUAL = 0, CMP_FIRST = 1, CMP_SECOND = 2 };

/*
 * An ordering matrix of n indeterminates: n rows of n + 1 entries. Columns 0..n-1 are
 * the row's weights (column j multiplies stored entry j+1 of a power product); column
 * n is the pivot, the column of the row's only non-zero entry, or -1. A power product
 * a is greater than b when the first non-zero entry of M(a - b) is positive. Entries
 * lie in -32768..32767.
 */
struct ordmat {
    int      n;
    int16_t *entries;   /* owned; row r starts at entries + r*(n+1) */
};

/* --- matrices ------------------------------------------------------------------------- */
ordmat  *ordmat_new(int n);                     /* all weights 0, every pivot -1 */
ordmat  *ordmat_copy(const ordmat *m);          /* null for null */
void     ordmat_free(ordmat *m);                /* null is ignored */
void     ordmat_clear(ordmat *m);
inline int16_t *ordmat_row(const ordmat *m, int r) { return m->entries + r * (m->n + 1); }
inline int ordmat_pivot(const ordmat *m, int r) { return ordmat_row(m, r)[m->n]; }
void     ordmat_set(ordmat *m, int r, int c, int value);   /* keeps the pivot right */

/* Builders: each clears m first. Degree rows are rows of ones: stored entries already
 * carry the weights. The Elim block start..end is 0-based and clamped to the ring. */
void ordmat_build_lex(ordmat *m);
void ordmat_build_xel(ordmat *m);
void ordmat_build_deglex(ordmat *m);
void ordmat_build_degrevlex(ordmat *m);
void ordmat_build_elim(int start, int end, ordmat *m);

/* The row times the stored entries d[1..n] of a power product, in 64 bits. */
long long ordmat_row_dot(const ordmat *m, int r, const int *d);

/* 1 when in every column the first non-zero entry from the top is positive. */
int ordmat_leading_entries_positive(const ordmat *m);
/* 1 when the matrix is singular (distinct power products could compare equal). */
int ordmat_is_singular(const ordmat *m);
/* A term ordering: non-singular with positive leading entries in every column. */
int ordmat_is_term_ordering(const ordmat *m);

/* --- comparators: 0 equal, 1 a greater, 2 b greater ----------------------------------- */
int term_cmp_lex(const int *a, const int *b, ring *r);
int term_cmp_xel(const int *a, const int *b, ring *r);
int term_cmp_deglex(const int *a, const int *b, ring *r);
int term_cmp_degrevlex(const int *a, const int *b, ring *r);
int term_cmp_elim(const int *a, const int *b, ring *r);     /* reads r's matrix pivots */
int term_cmp_matrix(const int *a, const int *b, ring *r);   /* reads r's matrix */
/* What r's comparator weighs first, as a number: of two power products, the one with the
 * greater head is the greater; equal heads leave the rest to the comparator.  A sort reads
 * it once per term instead of in every comparison. */
long long term_order_head(const int *p, const ring *r);

/* --- the ordering of a ring ------------------------------------------------------------
 * ring_set_ordering takes m over (freeing the ring's old matrix), stores the code and
 * the Elim bounds (-1 for other codes) and selects term_cmp. ring_build_ordering
 * returns a new matrix describing the ring's ordering (a copy of the ring's own for
 * Elim and matrix orderings); null for a coefficient ring. */
void    ring_set_ordering(ring *r, ordmat *m, int code, int elim_start, int elim_end);
ordmat *ring_build_ordering(const ring *r);
