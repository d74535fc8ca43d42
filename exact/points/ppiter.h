// Power products in increasing term order, with the multiples of chosen ones left out.
#pragma once

/*
 * An exponent vector is an array of n ints; the zero vector is the power product 1.
 * The order is given by a comparator with a context of the caller's: negative when a
 * is the smaller power product, positive when it is the larger.  It must be a term
 * ordering (1 smallest, compatible with products) for the enumeration to increase.
 */
typedef int (*pp_order_fn)(const int *a, const int *b, void *ctx);

/*
 * The enumerator holds only the frontier: the minimal power products not yet returned
 * that are no multiple of an excluded one, sorted increasingly; frontier[0] is the one
 * returned last (after the first call) or the next one to return (before it).  It owns
 * every vector of both arrays; the vectors it hands out are separate copies.
 */
struct ppiter {
    int          first;         /* 1 until the first ppiter_next */
    int          n;             /* number of variables */
    pp_order_fn  cmp;
    void        *ctx;           /* borrowed; passed to cmp */
    int          count;         /* frontier vectors in use */
    int          capacity;      /* frontier slots */
    int        **frontier;      /* owned vectors */
    int          avoid;         /* 1: the next call excludes frontier[0] */
    int          nexcluded;
    int          excluded_cap;
    int        **excluded;      /* owned vectors whose multiples are left out */
    int          no_memory;     /* 1: the last ppiter_next was refused memory */
};

/* --- creation and release ------------------------------------------------------ */
/* Null when memory runs out. */
ppiter *ppiter_new(int n, pp_order_fn cmp, void *ctx);
void    ppiter_free(ppiter *it);    /* null is ignored */

/* --- enumeration ------------------------------------------------------------------ */
/* A new copy (ExactFree() it) of the next power product, or null once exhausted.  Also null
 * when memory runs out (no_memory is then set) and when ExactPoll asks to stop; in both
 * cases the enumerator is left as it was, so that a later call goes on from there.  A
 * caller tells the three apart by no_memory and by asking ExactPoll. */
int  *ppiter_next(ppiter *it);
/* Leaves out the power product returned last and all its multiples; nothing before
 * the first ppiter_next. */
void  ppiter_avoid_last(ppiter *it);

/* 1 when a[i] <= b[i] for every i (a divides b, equality included), else 0. */
int   ppvec_divides(const int *a, const int *b, int n);
