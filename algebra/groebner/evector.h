// Engine vectors: a module vector with cached leading data, in whole, split or reducing form.
#pragma once

#include "algebra/mterm.h"
#include "algebra/mvec.h"

/*
 * Growable per-component term lists: the terms a reduction found irreducible, one
 * unsorted chain per component, merged into the vector once instead of after each step.
 * The slot array comes from the pool up to 200 slots, from the heap above.
 */
struct mvcomps {
    int    count;   /* number of slots */
    poly **items;   /* owned array of count owned term chains; null when count is 0 */
};

/*
 * An engine vector is in exactly one of three forms, which the strategies tell apart:
 *   whole:     value is the full vector; tail and pending are absent; lt and lt_pos
 *              describe the value's leading term.
 *   split:     value is absent; tail is the vector without its leading term; the full
 *              vector is tail + lt at lt_pos. Every rule of a basis is split.
 *   reducing:  value holds the terms not yet examined; pending (possibly an empty
 *              record, which still marks this form) the terms set aside after the first;
 *              lt the first term set aside. The full vector is value + pending + lt.
 * Reference counted: each list atom, record field or pair that holds it counts one.
 * The degree of an engine vector is the degree word of lt's power product (0 without lt).
 */
struct evector {
    int      refcount;      /* 1 at creation */
    mvcomps *pending;       /* owned, or null */
    mvec    *value;         /* owned, or null */
    mvec    *tail;          /* owned, or null */
    int      sugar_offset;  /* 0 at creation; copied, never changed */
    term    *lt;            /* owned copy of the leading term, or null */
    int     *lt_mterm;      /* owned mterm of lt's power product, made on demand, or null */
    int      lt_pos;        /* 0-based component of lt */
    int      number;        /* -1 until the engine numbers it on entering a basis */
    int      flag;          /* 1: made from a critical pair, or syz must follow it */
    mvec    *syz;           /* owned expression in the generators, or null */
    struct ev_flat *flat;   /* owned packed copy of tail for the reduction, made on demand and
                               dropped whenever tail changes; or null */
};

/* --- growable term lists ------------------------------------------------------------------ */
mvcomps *mvcomps_new(int n);
void     mvcomps_grow(mvcomps **m, int n);            /* to n slots when it has fewer */
mvcomps *mvcomps_copy(const mvcomps *m, ring *r);     /* null gives null */
void     mvcomps_free(mvcomps *m, ring *r);           /* null is ignored */
/* Inserts slot i's terms into component i for every i below both counts; frees m;
 * returns v. */
mvec    *mvec_absorb_pending(mvec *v, mvcomps *m, ring *r);

/* --- creation and release ----------------------------------------------------------------
 * Constructors return a reference owned by the caller (refcount 1). ev_release drops
 * one reference and frees at 0; ev_free frees only an unreferenced vector (refcount 0)
 * and otherwise reports an internal error and frees nothing. */
/* The constructors take their parts also when they are refused memory (they free them). */
evector *ev_new(mvec *v, ring *r);                        /* whole; takes v */
evector *ev_new_split(term *lt, int pos, mvec *tail, ring *r);   /* split; takes lt and tail */
evector *ev_copy(const evector *e, ring *r);              /* deep; refcount 1, number -1 */
evector *ev_ref(evector *e);                              /* count + 1; null stays null */
void     ev_release(evector *e, ring *r);                 /* null is ignored */
void     ev_free(evector **e, ring *r);
void     ev_unshare(evector **e, ring *r);                /* a private copy when shared */
void     ev_drop_flat(evector *e);                        /* after any change of tail */

/* --- the vector in any form ------------------------------------------------------------------- */
inline int ev_degree(const evector *e) { return e->lt ? e->lt->pp[0] : 0; }
mvec    *ev_vector(const evector *e);                     /* whole form only; else null */
mvec    *ev_value(const evector *e, ring *r);             /* new full vector */
int      ev_ncomps(const evector *e);                     /* value's, else tail's, else 0 */
node    *ev_to_object(const evector *e, ring *r);         /* " LIST" of the full vector */

/* --- changing form -------------------------------------------------------------------------- */
void     ev_split(evector *e, ring *r);                   /* to split form */
void     ev_prepare(evector *e, ring *r);                 /* split, with lt_mterm */
void     ev_normalize(evector *e, ring *r);               /* back to whole form */
void     ev_set_shifts(evector *e, shift_list *list, ring *r);
/* A new whole vector: e carried into the free module with the shift list `list`
 * (mvec_adopt_shifts); null when e is there already or cannot be carried. */
evector *ev_in_module(const evector *e, shift_list *list, ring *r);

/* --- reduction steps ------------------------------------------------------------------------ */
/* The leading term taken out for a reduction step, with its position; null when there
 * is none. Split form: a copy of lt, and the tail becomes the value. */
term    *ev_pop_lt(evector *e, int *pos, ring *r);
/* Both take t, also when a refused allocation passes through them (t is then freed). */
void     ev_set_lt(evector *e, term *t, int pos, ring *r);      /* takes t (may be null) */
void     ev_set_aside(evector *e, term *t, int pos, ring *r);   /* takes t */
/* After reduction steps with nothing set aside the element is whole again, but its lt is
 * still the term the first step popped: this makes lt the value's leading term anew.
 * Other forms are left alone. */
void     ev_refresh_lt(evector *e, ring *r);
