// Module vectors (elements of R^n over a polynomial ring) and their shift lists.
#pragma once

#include "algebra/coeff.h"
#include "algebra/poly.h"
#include "algebra/pp.h"

/*
 * A shift list gives each component of a vector a degree shift. Both kinds of entry are
 * power products of the ring's number of indeterminates:
 *   - count > 0: power-product shifts, stored unchanged;
 *   - count < 0: integer shifts; the shift d is stored as x_1^(-d) (entry 1 = -d times
 *     the weight of x_1, degree word the same), so the integer shown is minus the
 *     degree word.
 * k = abs(count) entries, all present and owned. Lists are shared by reference count
 * (1 at creation); the last release frees them.
 */
struct shift_list {
    int   count;     /* k = abs(count) entries; the sign gives the kind */
    int **items;     /* owned array of k owned power products (1-based in the operations) */
    int   refcount;  /* holders of this list */
};

/*
 * A module vector: ncomps components, each a polynomial (null is zero), owned by the
 * vector. A vector with a shift list stores component i multiplied by the list's entry
 * i + 1: arithmetic, degrees, leading terms and comparisons all see shifted components;
 * only printing and the language's component accessor divide the shift out
 * (mvec_unshift_poly). A shift list attached to a vector has at least ncomps entries.
 * The record and component arrays up to 200 slots come from the pool.
 */
struct mvec {
    int         ncomps;  /* number of components, >= 0 */
    shift_list *shifts;  /* counted reference, or null */
    poly      **comps;   /* owned array of ncomps owned polynomials; null when ncomps is 0 */
};

/* --- shift lists ------------------------------------------------------------------------ */
shift_list *shift_list_new(int k);                 /* k empty entries for the caller to fill */
shift_list *shift_list_ref(shift_list *list);      /* count + 1; null stays null */
void        shift_list_release(shift_list *list);  /* count - 1, freed at 0; null ignored */
void        shift_list_free(shift_list *list);     /* entries, array and record */
inline int  shift_list_len(const shift_list *list) { return list->count < 0 ? -list->count : list->count; }
/* 1 when both are absent or both have the same entries (degree words and entries). */
int         shift_list_equal(const shift_list *a, const shift_list *b);
void        shift_list_grow(shift_list *list);     /* one more, empty, entry at the end */
void        shift_list_append_pp(shift_list **list, const int *pp); /* a copy of pp */
node       *shift_list_entry_node(const shift_list *list, int i, ring *r);  /* i 1-based */
node       *shift_list_to_tree(const shift_list *list, ring *r);

/* --- creation and release (results are new and owned by the caller) --------------------- */
mvec *mvec_alloc(int n);                           /* zero vector of n components */
mvec *mvec_zero(int n);
mvec *mvec_unit(int n, int i, ring *r);            /* 1 at 0-based position i when i < n */
mvec *mvec_from_poly_at(poly *f, int i, int n);    /* takes f */
mvec *mvec_repeat_poly(const poly *f, int n, ring *r);   /* null when interrupted */
void  mvec_free(mvec *v, ring *r);                 /* null is ignored */
mvec *mvec_copy(const mvec *v, ring *r);           /* deep; the shift list is shared */

/* --- queries ---------------------------------------------------------------------------- */
int   mvec_is_zero(const mvec *v);
int   mvec_equal(const mvec *a, const mvec *b, ring *r);   /* shifts are not compared */
int   mvec_max_degree(const mvec *v);
int  *mvec_max_mdeg(const mvec *v, ring *r);       /* new ivec */
long  mvec_size(const mvec *v, ring *r);
int   polys_are_homog_same_degree(const mvec *v);

/* --- arithmetic --------------------------------------------------------------------------- */
mvec *mvec_add(const mvec *a, const mvec *b, ring *r);     /* longer length, its shifts */
mvec *mvec_sub(const mvec *a, const mvec *b, ring *r);     /* same lengths; a's shifts */
/* Destructive sum: the longer (a on a tie) receives the sum; the other is consumed. */
mvec *mvec_add_take(mvec *a, mvec *b, ring *r);   /* takes both, also when refused memory */
/* s*a + t*b as a new vector (a null s or t stands for 1, a null a or b for zero), of the
 * longer length with the longer one's shifts (a's when equal), like mvec_add_take.  The
 * merges poll the interrupt flag: on an interruption null comes back and a and b are as
 * they were, so a step made of it can be given up at any moment. */
mvec *mvec_lincomb_polled(const mvec *a, const term *s, const mvec *b, const term *t, ring *r);
void  mvec_negate(mvec *v, ring *r);
mvec *mvec_poly_mul(const poly *f, const mvec *v, ring *r);
/* 1 when the exponents of f times every component of v stay machine integers */
int   mvec_poly_product_fits(const poly *f, const mvec *v);
mvec *mvec_mul_term(const mvec *v, const term *t, ring *r);
void  mvec_mul_term_in_place(mvec *v, const term *t, ring *r);
void  mvec_add_term_at(mvec *v, term *t, int i, ring *r);  /* takes t; its link cleared */
/* Enlarges v to n components (new ones zero) and, when list is given, shares it in place
 * of v's own; nothing when v already has n or more components. */
void  mvec_grow(mvec *v, int n, shift_list *list);

/* --- leading data under the ring's module order --------------------------------------------
 * ToPos: the largest first term over the components, the lowest position on ties;
 * PosTo: the first term of the first non-zero component. Positions are 0-based; the zero
 * vector has position 0 and no term. */
term *mvec_leading_term(const mvec *v, int *pos, ring *r);      /* new copy, or null */
term *mvec_pop_leading_term(mvec *v, int *pos, ring *r);        /* detached, or null */
int   mvec_leading_pos(const mvec *v, ring *r);
coeff mvec_leading_coeff(const mvec *v, ring *r);               /* new; zero for zero */
mvec *mvec_leading_unit(const mvec *v, ring *r);

/* --- shifts ---------------------------------------------------------------------------------- */
/* Divides out v's shifts, multiplies in those of list and shares list; nothing when either
 * is absent. */
void  mvec_set_shifts(mvec *v, shift_list *list, ring *r);
/* Divides every component by its shift; the list stays attached, so the caller puts the
 * shifts back (or drops them) before the vector is used again. */
void  mvec_unshift(mvec *v, ring *r);
void  mvec_unshift_poly(poly **f, const mvec *v, int i, ring *r);  /* i 1-based */
/* v carried into the free module with the shift list `shifts` (null: none): the same
 * polynomials, stored times the new shifts.  0, v unchanged, when the list is shorter
 * than v; else 1. */
int   mvec_adopt_shifts(mvec *v, shift_list *shifts, ring *r);

/* --- printing (the vector is left unchanged) ----------------------------------------------- */
node *mvec_to_tree(const mvec *v, ring *r);        /* Vector(c_1, ..., c_n), unshifted */
node *mvec_to_list_tree(const mvec *v, ring *r);   /* " LIST" of the unshifted components */
