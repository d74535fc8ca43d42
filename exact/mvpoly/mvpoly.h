// Sparse multivariate polynomials over Z as term lists: the records, list arithmetic,
// evaluation and conversions, their gcd, factorisation and two-factor lifting.
#pragma once

#include <cstdint>
#include <gmp.h>
#include <vector>

#include "exact/dupff.h"
#include "exact/dupz.h"

/* The number of variables of every term list, -1 at start. The caller sets it before
 * each call into this module; nothing here changes it. */
extern int mv_nvars;

/* One term. A polynomial is the address of its first term; null is zero. A list owns
 * its terms. Sorted under a comparator means strictly decreasing exponent vectors; a
 * sorted list made here never holds two terms with one exponent vector, and merging
 * never leaves a zero coefficient. */
struct mvterm {
    mpz_t coeff;       /* owned */
    int32_t *exps;     /* owned; mv_nvars non-negative exponents, variable 0 first */
    mvterm *next;      /* the following term, or null */
};
typedef mvterm *mvpoly;

/* --- failures of a running computation ----------------------------------------------
 * The gcd and the factoriser run loops without a bound on the number of random points.
 * The first failure underneath (primes exhausted, a Hensel error of the univariate
 * factoriser, an interruption) is kept here; every loop then stops, and the caller of
 * the library discards what comes back. Clear it before a call, test it after. */
enum { MV_INTERRUPTED = -1 };
extern int mv_failure;               /* 0, an error number of the library, or MV_INTERRUPTED */
/* 1 when the computation must stop: a failure is kept, or the poll asks to stop (then
 * ERR_NO_MEMORY is kept after a refused request, else MV_INTERRUPTED). */
int mv_stop(void);
void mv_fail(int number);            /* keeps the first failure only */
/* Random points: coordinates are drawn below a range that doubles after this many
 * rejected points in a row, so that a polynomial vanishing on many small points cannot
 * keep a loop turning. mv_next_range counts one rejection and returns the range. */
enum { MV_REJECTS_BEFORE_DOUBLING = 100 };
int mv_next_range(int range, int *rejects);

/* --- records and lists --------------------------------------------------------------- */
/* A request refused to the library (exact/alloc.h) leaves a creator's result null or cut
 * short, and the refusal kept: mv_stop() then keeps the failure ERR_NO_MEMORY, and the
 * caller discards what comes back, as after a stop. */
/* c copied, e taken over; null when refused or when e is null (e freed). */
mvterm *mvterm_new(const mpz_t c, int32_t *e, mvterm *next);
int32_t *mv_exps_new(void);          /* mv_nvars zeros */
int32_t *mv_exps_copy(const int32_t *e);
void mvpoly_free(mvpoly P);
mvpoly mvpoly_copy(mvpoly P);
mvpoly mvpoly_reverse(mvpoly P);     /* in place */
mvpoly mvpoly_one(void);
mvpoly mvpoly_const(const mpz_t c);  /* zero for c = 0 */

/* --- queries (any order) ------------------------------------------------------------------ */
int mvpoly_nterms(mvpoly P);
int mvpoly_deg_in(mvpoly P, int k);
/* The distinct exponents of x_k in P, increasing (0 included when a term lacks x_k):
 * a loop over them, rather than over 0..deg, stays short for x*y^2147483646 + x. */
std::vector<int> mvpoly_exps_in(mvpoly P, int k);
int mvpoly_total_degree(mvpoly P);            /* -1 for zero */
void mvpoly_max_exps(int *out, mvpoly P);
void mvpoly_min_exps(int *out, mvpoly P);
int mvpoly_nvars_used(mvpoly P);
int mvpoly_is_constant(mvpoly P);             /* zero included */
/* The coefficient of x_k^d as a polynomial in the other variables, in P's order. */
mvpoly mvpoly_coeff_in(mvpoly P, int k, int d);
mvpoly mvpoly_lc_in(mvpoly P, int k);
/* out := gcd of the coefficients, non-negative; 0 for zero. */
void mvpoly_content(mpz_t out, mvpoly P);
int mvpoly_equal(mvpoly A, mvpoly B);         /* both sorted under one comparator */

/* --- comparators: positive when a is larger ------------------------------------------------- */
typedef int (*mvterm_cmp)(const int32_t *a, const int32_t *b);
int mvterm_cmp_lex(const int32_t *a, const int32_t *b);
int mvterm_cmp_deglex(const int32_t *a, const int32_t *b);

/* --- arithmetic ------------------------------------------------------------------------------ */
/* A and B sorted under cmp; their nodes are reused. */
mvpoly mvpoly_merge(mvpoly A, mvpoly B, mvterm_cmp cmp);
mvpoly mvpoly_sort(mvpoly P, mvterm_cmp cmp);          /* in place; equal terms combined */
mvpoly mvpoly_add(mvpoly A, mvpoly B);                 /* new, lexicographic */
void mvpoly_add_to(mvpoly *A, mvpoly B);
void mvpoly_negate(mvpoly P);
mvpoly mvpoly_mul(mvpoly A, mvpoly B);                 /* new, lexicographic */
mvpoly mvpoly_mul_monomial(mvpoly P, const int *e);   /* in place; e may be negative */
void mvpoly_divexact_z(mvpoly P, const mpz_t z);
/* New A - t B for A and B sorted under deglex; the result sorted under deglex. */
mvpoly mvpoly_sub_mul_term(mvpoly A, mvpoly B, mvterm *t);
/* The exact quotient A / B in deglex order; null when B does not divide A in Z[x], for
 * A zero, and after error 1 for B zero. */
mvpoly mvpoly_divexact(mvpoly A, mvpoly B);
mvpoly mvpoly_deriv(mvpoly P, int k);

/* --- evaluation at points of machine integers ------------------------------------------------ */
void mvpoly_pp_value(mpz_t out, const int32_t *e, const int *pt);
void mvterm_value(mpz_t out, mvterm *t, const int *pt);
void mvpoly_eval_int(mpz_t out, mvpoly P, const int *pt);
void mvterm_value_partial(mpz_t out, mvterm *t, const int *pt, const int *mask);
/* Masked variables replaced by their coordinates; lexicographic. */
mvpoly mvpoly_subst(mvpoly P, const int *pt, const int *mask);
/* The images in x_k of the coefficients of P in x_j with every other variable i at
 * pt[i]: entry m is the coefficient of x_j^m (the coefficient list of mvpoly_coeff_in
 * of the substitution, made dense); trailing zero entries dropped but the first. */
std::vector<DUPZ> mvpoly_image_bivariate(mvpoly P, int k, int j, const int *pt);
/* The value at a point of rationals, canonical. */
void mvpoly_eval_QQ(mpq_t out, mvpoly P, mpq_t *pt);

/* --- conversions ---------------------------------------------------------------------------- */
/* Coefficient j: the sum of the coefficients of the terms with exponent j in x_k.  Above
 * MV_DENSE_DEGREE_MAX in x_k, or without memory, the failure ERR_NO_MEMORY is kept and the
 * constant 1 is returned. */
enum { MV_DENSE_DEGREE_MAX = 1 << 26 };   /* a gigabyte of coefficient records */
/* The largest power of a coordinate that the evaluations make; a bigger one is refused
 * with ERR_NO_MEMORY and stands as 0 (the failure discards the result). */
enum { MV_VALUE_BITS_MAX = 1 << 28 };
DUPZ mvpoly_to_DUPZ(mvpoly P, int k);
mvpoly DUPZ_to_mvpoly(DUPZ f, int k);
/* The image in x_k with every other variable i at pt[i] >= 0. */
DUPZ mvpoly_image_DUPZ(mvpoly P, int k, const int *pt);
mvpoly DUPFF_to_mvpoly(DUPFF f, const int *dir);

/* ============================================================================================ */
/* Greatest common divisor over Z                                                              */

/* gcd(a, b); a copy of the other for a zero argument. Not normalised in sign. */
mvpoly mvpoly_gcd(mvpoly a, mvpoly b);
/* The content of P as a polynomial in x_k; does not involve x_k. */
mvpoly mvpoly_content_in(mvpoly P, int k);
mvpoly mvpoly_gcd_primitive(mvpoly A, mvpoly B);
mvpoly mvpoly_gcd_univariate(mvpoly A, mvpoly B);
/* A candidate gcd of a and b from their images IA, IB in x_k at pt, or null. */
mvpoly mvpoly_gcd_at_point(mvpoly a, mvpoly b, DUPZ IA, DUPZ IB, int k, const int *pt);

/* ============================================================================================ */
/* Factorisation                                                                                 */

struct mvfactorlistStruct {
    mvpoly poly;                       /* owned */
    int mult;
    mvfactorlistStruct *next;
};
typedef mvfactorlistStruct *mvfactorlist;

/* Invariant of a record filled by mvfactors_add: every factor sorted under deglex with
 * a positive first coefficient; over Z, content * product of factor^mult = input. */
struct mvfactorsStruct {
    mpz_t content;                     /* 1 at creation */
    mvfactorlist factors;              /* owned, appended at the end */
    int mult;                          /* given to the next factor appended */
};
typedef mvfactorsStruct *mvfactors;

mvfactors mvfactors_new(void);
void mvfactors_free(mvfactors R);
void mvfactors_mul_content(mvfactors R, const mpz_t z);
void mvfactors_set_multiplicity(mvfactors R, int m);
void mvfactors_add(mvfactors R, mvpoly F);            /* a sorted, positive copy of F */
int mvfactors_count(mvfactorlist L);
mvfactorlist mvfactorlist_new(mvpoly F, int m);       /* takes F */
mvfactorlist mvfactorlist_append(mvfactorlist L1, mvfactorlist L2);
void mvfactorlist_free(mvfactorlist L);

/* Over Z: the content carries the sign of P's deglex-leading coefficient. */
mvfactors mvpoly_factor_ZZ(mvpoly P);
mvfactors mvpoly_factor_univariate(mvpoly P);
/* Squarefree parts of P (primitive in x_k) in increasing multiplicity. */
mvfactorlist mvpoly_squarefree(mvpoly P, int k);
/* Over F_p (p a prime up to 46341): univariate P only; otherwise content 1 and no
 * factors. The content is P's leading coefficient mod p, the factors monic. Null when
 * the univariate factoriser fails (degree too large, memory). */
mvfactors mvpoly_factor_FF(mvpoly P, uint32_t p);

/* --- two-factor lifting -------------------------------------------------------------------------- */
struct mvlift_factor {
    DUPZ image;            /* owned: the image in x_k at the current point, or null */
    mvpoly current;        /* owned: in x_k and the variables lifted so far */
    mvpoly lc;             /* owned: the imposed leading coefficient lc_k(P) */
    mvpoly support;        /* owned: distinct monomials of current without x_k */
    mvpoly lifted;         /* owned: the bivariate lift in x_k and x_j */
};

/* status: -1 fresh, 0 good, 1 failed. A state is run once and freed. */
struct mvlift_stateStruct {
    mvpoly P;              /* borrowed: the polynomial being split */
    mvpoly Plc;            /* owned: P lc_k(P), made at the first lift, or null */
    int k;                 /* main variable */
    int j;                 /* variable being lifted, -1 before */
    int *maxexps;          /* owned: largest exponents of P */
    int *pt;               /* owned: the point; coordinates change while lifting */
    mvlift_factor f[2];
    int *mask;             /* owned: 1 for x_k, absent and lifted variables */
    mvpoly lc_j;           /* owned: lc_j(P) for j = lc_j_var, or null */
    int lc_j_var;
    int status;
};
typedef mvlift_stateStruct *mvlift_state;

/* g h is the image of P in x_k at pt, g and h coprime (both stay the caller's). */
mvlift_state mvlift_state_new(mvpoly P, DUPZ g, DUPZ h, const int *pt, int k);
void mvlift_state_free(mvlift_state S);
void mvpoly_lift_multivariate(mvlift_state S);
/* A new point for the variables already lifted; the others keep theirs. */
void mvpoly_eval_point_random(mvlift_state S);
/* Bivariate lifting of the images in x_j: 1, or 0 when the point must change. */
int mvpoly_hensel_lift(mvlift_state S);
