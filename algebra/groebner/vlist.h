// Counted singly linked lists of engine vectors, and small power-product helpers beside them.
#pragma once

#include "algebra/groebner/evector.h"

/* A list owns its atoms; an atom owns one reference to its engine vector. last is valid
 * only while count > 0. Headers and atoms come from the pool.  stamp is a number no other
 * list nor earlier state of this one had: every change of the list but an append takes a
 * new one, so that a reader who saw a stamp knows the list has only grown at its end
 * since (gb_accum.cpp keeps the reducers of the rules by it). */
struct vlist_atom {
    evector    *value;  /* counted reference */
    vlist_atom *next;   /* the following atom, or null */
};

struct vlist {
    int           count;
    vlist_atom   *first;
    vlist_atom   *last;
    unsigned long stamp;
};

/* A new stamp, from one counter shared by the lists and the leading terms of shared
 * engine vectors (ev_set_lt). */
unsigned long vlist_stamp_next(void);
/* The stamp taken by the last change of a leading term of an engine vector that is held
 * more than once or numbered (one a list may hold); 0 while there was none. */
extern unsigned long ev_lt_stamp;

/* --- atoms and lists -------------------------------------------------------------------------- */
vlist      *vlist_new(void);
vlist_atom *vlist_atom_new(evector *e);                    /* takes a new reference to e */
void        vlist_atom_free(vlist_atom **atom, ring *r);   /* drops its reference */
void        vlist_free(vlist **list, ring *r);             /* atoms too; null is ignored */

/* --- adding and taking ---------------------------------------------------------------------------
 * An atom that still has a successor is reported as an internal error, cut loose and
 * appended all the same: a list never becomes cyclic or miscounted. */
int         vlist_append(vlist *list, vlist_atom *atom);   /* returns the new count */
void        vlist_prepend(vlist *list, vlist_atom *atom);
/* A new atom for e before the first entry of degree >= e's (so before equal degrees);
 * appended when there is none. */
void        vlist_insert_by_degree(vlist *list, evector *e);
vlist_atom *vlist_pop(vlist *list);                        /* null when empty */
evector    *vlist_pop_value(vlist *list, ring *r);         /* the atom's reference */
void        vlist_append_copy(vlist *list, mvec *v, ring *r);   /* takes v */

/* --- whole lists -------------------------------------------------------------------------------- */
vlist      *vlist_copy(const vlist *list, ring *r);        /* ev_copy of each; null gives null */
vlist      *vlist_copy_upto_degree(const vlist *list, int d, ring *r);
vlist      *vlist_concat(vlist *a, vlist *b);              /* b's atoms after a's; b's header freed */
int         vlist_contains_vector(const vlist *list, const mvec *v, ring *r);
/* Moves b's atoms, in order, to the end of a, freeing those whose full vector equals
 * one already in a (b's own repeats included); frees b's header; returns a. */
vlist      *vlist_remove_members(vlist *a, vlist *b, ring *r);
void        vlist_each_value(vlist *list, ring *r);        /* ev_prepare on every entry */
void        vlist_each_normalize(vlist *list, ring *r);
void        vlist_mul_poly(vlist **list, const poly *f, ring *r);
vlist      *vlist_copy_mul_poly(const vlist *list, const poly *f, ring *r);
vlist      *vlist_copy_syz(const vlist *list, ring *r);    /* null when no entry has one */
vlist      *vlist_lead_terms(const vlist *list, ring *r);
shift_list *vlist_lead_pps(const vlist *list, ring *r);
const int  *vlist_lpp_at(const vlist_atom *atom, int i);   /* whole vectors only; or null */
node       *vlist_to_list_node(const vlist *list, ring *r);
void        vlist_extend_components(vlist *list, int n, shift_list *shifts);
int         vlist_max_component(const vlist *list);        /* at least 1 */
int         vlist_max_component_info(const vlist *list, shift_list **shifts);

/* --- power products -------------------------------------------------------------------------------- */
int        *pp_keep_larger(int *a, int *b);   /* the lexicographically larger; frees the other */
int        *pp_weight_vector(const int *p, const ring *r);  /* one entry per weight row */
