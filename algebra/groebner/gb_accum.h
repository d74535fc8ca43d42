// The reduction accumulator: a polynomial held as buckets of growing length, for long reductions.
#pragma once

#include "algebra/poly.h"

#include <gmp.h>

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
/* The packed reduction keeps its arrays from one reduction to the next: those with room for
   more than keep terms go back to the heap (a run calls this when it ends); with keep 0 the
   accumulators go as well (a run cut short). */
void gb_packed_release(size_t keep);
enum : size_t { GB_PACKED_KEPT_TERMS = size_t(1) << 16 };
/* Frees the terms of the sum without adding them up, so without a request: for a
   reduction cut short. */
void gb_accum_discard(gb_accum *a, ring *r);

/* The S-vector of a pair over Q, made fraction-free from the two rules' tails: 1 with *out
 * set (null with the error pending when an exponent overflows or Ctrl-C stopped it), or 0
 * when the pair's vectors do not fit (the caller makes it the general way). */
struct gb_pair;
struct mvec;
int gb_svector_q(const gb_pair *p, ring *R, mvec **out);

/* Frees a rule's packed tail (evector's flat); null is ignored. */
void gb_flat_free(struct ev_flat *f);

/* --- fraction-free arithmetic over Q ----------------------------------------------------------
 * A rational vector held as scale * P, P with integer coefficients (GNU MP integers, the
 * coefficients of the ring Z) while many multiples are added to it.  With coefficients of
 * thousands of digits one pass over the terms can take seconds, so every loop over terms
 * looks at the poll: stopped by Ctrl-C, a function sets the pending error INTERRUPTED, says
 * so as below, and what it worked on is only fit to be freed.  Refused memory, each frees
 * what it made and what it was to take before the refusal passes on. */

/* R with the coefficient operations of Z, for the integer terms: a copy living as long as
 * they do, never registered nor released. */
ring gb_integer_view(const ring *R);
/* l := the lcm of the denominators, g := the gcd of the numerators of the rational
 * coefficients of t (may be null) and v (may be null); false when Ctrl-C stopped it. */
bool gb_q_content(const term *t, const mvec *v, mpz_ptr l, mpz_ptr g);
/* The integer (c / g) * l of a coefficient c of a vector whose content is g / l. */
mpz_ptr gb_q_to_integer(coeff c, mpz_srcptr l, mpz_srcptr g);
/* A new polynomial of the integer view Z: p's terms with the integers (c / g) * l.  Stopped
 * by Ctrl-C it has freed what it made and returns null (gb_failed() tells it from zero). */
poly *gb_q_poly_integers(const poly *p, mpz_srcptr l, mpz_srcptr g, ring *Z);
/* p's integer coefficients (p taken, of the integer view Z) made the canonical rationals
 * scale * a of R, in place.  Stopped by Ctrl-C it has freed p and returns null; refused, it
 * has freed p too, each term as the kind it held. */
poly *gb_q_poly_to_rationals(poly *p, mpq_srcptr scale, ring *R, ring *Z);

/* An integer sum of polynomials in buckets, each with a factor still to be applied. */
struct gb_q_accum;
gb_q_accum *gb_q_accum_new(ring *Z, const ring *R);   /* Z: gb_integer_view(R), outliving it */
void        gb_q_accum_free(gb_q_accum *a);            /* with its terms; null is ignored */
void        gb_q_accum_scale(gb_q_accum *a, mpz_srcptr s);            /* sum := s * sum */
void        gb_q_accum_add(gb_q_accum *a, poly *p, long length);      /* takes p */
poly       *gb_q_accum_take(gb_q_accum *a);            /* the whole sum; a is empty again */
/* For the vector scale * (the sums): divides scale's denominator and the sums by their
 * common factor d, found in den(scale) (d is set, 1 when there is none).  Stopped by
 * Ctrl-C it leaves the sums to be freed. */
void gb_q_accums_take_content(gb_q_accum *const *sums, size_t count, mpq_ptr scale, mpz_ptr d);

/* e's syzygy vector made at least width components wide, as the sum with a vector of that
 * width and shift list makes it (created when absent); returned. */
mvec *gb_syz_widen(evector *e, int width, struct shift_list *shifts);

/* The syzygy followed by the fraction-free reduction over Q of an element (slot 11):
 * told each step by a rule before it is taken, with the head term (integer coefficient a)
 * and the element's scale, it adds the step's multiple of the rule's syzygy vector; when
 * the reduction is done the sum is made rational, and at the end it goes into the
 * element's syzygy vector.  A step or the finish stopped by Ctrl-C leaves the follower only
 * to be ended without an element. */
struct gb_syz_q_follow;
gb_syz_q_follow *gb_syz_q_follow_new(ring *R);
void gb_syz_q_follow_step(gb_syz_q_follow *z, const evector *rule, const term *head, mpq_srcptr scale);
bool gb_syz_q_follow_finish(gb_syz_q_follow *z);   /* false when Ctrl-C stopped it */
/* Adds the finished sum to e's syzygy vector and frees z; null is ignored.  A null e frees
   z without adding (a reduction cut short or stopped by Ctrl-C); a refused addition frees z
   as well. */
void gb_syz_q_follow_end(gb_syz_q_follow *z, evector *e);
