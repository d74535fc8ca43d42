// Dense univariate polynomials with integer coefficients: the arithmetic of series numerators.
#pragma once

#include <cstdint>
#include <gmp.h>
#include "algebra/coeff.h"

struct ring;
struct object;
struct olist;

/*
 * A unipoly c_0 + c_1 t + ... + c_d t^d lives in one block: the header below followed by
 * capacity + 1 slots, one per power of t.  A slot is as large as a GNU MP integer record,
 * so a polynomial can change its coefficients to GNU MP integers in place.
 *
 * Two modes.  Small-integer mode (bound > 0): slot i holds c_i as a signed 32-bit integer
 * and every |c_i| <= bound <= UNIPOLY_MAX_BOUND, so any two coefficients add or subtract
 * without overflow.  GNU MP mode (bound == 0): every slot 0..capacity is an initialised
 * GNU MP integer.  A polynomial never returns from GNU MP mode to small-integer mode.
 *
 * Invariants: every slot above the degree holds zero; the zero polynomial has degree 0.
 * Every operation keeps the bound ahead of the coefficients (the mode rule): when a new
 * bound would exceed UNIPOLY_MAX_BOUND the exact maximum is taken, and only when that
 * also exceeds it does the polynomial move to GNU MP mode.
 *
 * Blocks whose capacity is the default capacity D are recycled through a stack of their
 * own; the others come from the pool or the heap by size.  Every constructor raises a
 * requested capacity below D to D.  The functions that "take" a polynomial free it.
 */
enum { UNIPOLY_MAX_BOUND = 0x3fffffff };

union unipoly_slot {
    int32_t       small;   /* small-integer mode */
    __mpz_struct  big;     /* GNU MP mode: always initialised */
};

struct unipoly {
    int          capacity;  /* the highest degree the block holds */
    int          bound;     /* 0: GNU MP mode; else a bound on every |c_i| */
    int          degree;    /* d: every slot above it is zero */
    unipoly_slot c[];       /* capacity + 1 slots */
};

/* --- the block stack and the default capacity --------------------------------------- */
void unipoly_pool_init(int default_capacity);
void unipoly_pool_reset(int default_capacity);   /* releases the stacked blocks when D changes */
int  unipoly_default_capacity(void);
int  unipoly_pool_blocks(void);                  /* blocks on the stack (tests) */

/* --- creation, copy and release ------------------------------------------------------ */
unipoly *unipoly_new_small(int n);          /* 0 in small-integer mode, bound 1 */
unipoly *unipoly_new_mpz(int n);            /* 0 in GNU MP mode */
unipoly *unipoly_new_one(int n);            /* 1 in small-integer mode, bound 1 */
unipoly *unipoly_copy(const unipoly *p);    /* capacity max(p's, D) */
unipoly *unipoly_copy_cap(const unipoly *p, int n);   /* capacity max(n, D), n >= degree */
void     unipoly_free(unipoly *p);          /* null is ignored */
/* Grows p to capacity n (never shrinks); new slots are zero.  Returns the new address. */
unipoly *UnipolyChangeSize(unipoly *p, int n);

/* --- modes ------------------------------------------------------------------------------ */
void     unipoly_to_mpz_mode(unipoly *p);
int      unipoly_max_abs(const unipoly *p);    /* small-integer mode only */
void     unipoly_check_small(unipoly *p);      /* exact bound, GNU MP mode when too large */
int      unipoly_is_mpz(const unipoly *p);

/* --- arithmetic (each may move its first argument: use the result) -------------------- */
unipoly *MultByOneMinusXExp(unipoly *p, int e);             /* p * (1 - t^e), e >= 0 */
unipoly *unipoly_add_shifted(unipoly *p, int k, unipoly *q);   /* p + t^k q; takes q */
unipoly *unipoly_sub_shifted(unipoly *p, int k, unipoly *q);   /* p - t^k q; takes q */
unipoly *unipoly_mul(unipoly *p, unipoly *q);                  /* new p q; takes both */
/* Adds the integer a to c_k (k >= 0), growing the block when k is above the capacity. */
unipoly *unipoly_add_int_at(unipoly *p, int k, int a);

/* Table of (1 - t)^0 .. (1 - t)^m: m + 1 new polynomials in a new array (delete[]). */
unipoly **unipoly_one_minus_x_table(int m);
void      unipoly_one_minus_x_table_free(unipoly **table, int m);
/* (1 - t)^a with capacity max(n, D); a >= 0. */
unipoly  *unipoly_one_minus_x_pow(int a, int n);

/* --- coefficients ---------------------------------------------------------------------
 * A coefficient above a polynomial's degree (or a negative index) counts as 0. */
void     unipoly_coeff_mpz(mpz_ptr out, const unipoly *p, int i);   /* out initialised */
int64_t  unipoly_coeff_diff_at(const unipoly *p, const unipoly *q, int i);  /* c_i(p) - c_i(q) */
int64_t  unipoly_coeff_sum_at(const unipoly *p, const unipoly *q, int i);   /* c_i(p) + c_i(q) */
coeff    unipoly_coeff(const unipoly *p, int i, ring *r);
int      unipoly_equal(const unipoly *p, const unipoly *q);
int      unipoly_is_zero(const unipoly *p);

/* --- numerator lists of series values: pairs [coefficient, [exponent]] ----------------- */
object  *unipoly_to_sppnum(const unipoly *p);       /* LIST; the polynomial is kept */
long     sppnum_exp(const olist *list, int i, int k);   /* pair i (1-based), exponent k */
void     sppnum_coeff(mpz_ptr out, const olist *list, int i);   /* out initialised */
/* The inverse of unipoly_to_sppnum on a validated list: pairs in increasing exponents,
 * exponents >= 0.  An empty list gives the zero polynomial. */
unipoly *sppnum_to_unipoly(const olist *list);
