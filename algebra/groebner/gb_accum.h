// The reduction accumulator: a polynomial held as buckets of growing length, for long reductions.
#pragma once

#include "algebra/poly.h"

struct evector;
struct module_rec;

/*
 * A sum of polynomials kept in buckets: bucket i holds at most 4^(i+1) terms (counted
 * roughly, as an upper bound), so adding a short polynomial to a long sum merges it only
 * with short buckets, and a reduction step costs about the length of what it adds, not
 * of the whole vector.  Every bucket is a valid polynomial of the ring; the sum is the
 * polynomial the accumulator stands for.
 */
enum { GB_ACCUM_LEVELS = 24 };
struct gb_accum {
    poly *bucket[GB_ACCUM_LEVELS];   /* owned */
    long  length[GB_ACCUM_LEVELS];   /* at least the number of terms of bucket i */
    poly *(*merge)(poly *p, poly *q, ring *r);   /* the ring's sum taking both */
};

void  gb_accum_init(gb_accum *a, ring *r);
void  gb_accum_add(gb_accum *a, poly *p, long length, ring *r);   /* takes p */
/* Detaches the leading term of the sum (equal leading terms of several buckets are
 * combined first); null when the sum is zero. */
term *gb_accum_pop_lead(gb_accum *a, ring *r);
/* The whole sum as one polynomial; the accumulator is empty again. */
poly *gb_accum_take(gb_accum *a, ring *r);

/*
 * The full reduction of slot 15 under the standard reducer search and reduction step
 * (slots 9 and 10), with the same results: the same terms are reduced by the same rules
 * in the same order, only the unexamined rest is held in accumulators (one per component)
 * instead of being merged after each step.  Returns -1 when the record's slots do not fit
 * (the caller takes the general route), else the answer of slot 15.
 */
int gb_reduce_loop_fast(module_rec *M, evector **ref);
/* Empties the reducers collected for the last rules list: a run abandoned halfway may have
   left them out of step with its list (gb_runs_abandon). */
void gb_reducers_forget(void);

/* The S-vector of a pair over Q, made fraction-free from the two rules' tails: 1 with *out
 * set (null with the error pending when an exponent overflows), or 0 when the pair's
 * vectors do not fit (the caller makes it the general way). */
struct gb_pair;
struct mvec;
int gb_svector_q(const gb_pair *p, ring *R, mvec **out);

/* Frees a rule's packed tail (evector's flat); null is ignored. */
void gb_flat_free(struct ev_flat *f);
