// Coefficient interface: fresh coefficient words made through a ring's coeff_ops, and
// the tables of the six coefficient families.
#pragma once

#include <gmp.h>

#include "algebra/ring.h"

/*
 * Every function here returns a new coefficient word that the caller owns and releases
 * with coeff_free (the ring's clear). Errors go to the pending error math_error, the
 * result being as stated. The ring is always the last argument.
 */

/* --- the families ------------------------------------------------------------------
 * The operation table of a characteristic code (p >= 2 for Z/(p), CHAR_ otherwise);
 * null for a code that selects no family (below -3). */
const coeff_ops *coeff_ops_for_code(int char_code);
extern const coeff_ops zp_ops;           /* Z/(p): the word is the residue 0..p-1 */
extern const coeff_ops bigint_ops;       /* Z: pointer to a GNU MP integer */
extern const coeff_ops bigrat_ops;       /* Q: pointer to a canonical GNU MP rational */
extern const coeff_ops shortint_ops;     /* ShZ: the word is a 32-bit int (wraps) */
extern const coeff_ops shortrat_ops;     /* ShQ: pointer to a pair {num, den} of ints */
extern const coeff_ops shortdouble_ops;  /* ShD: pointer to a double */

int int_gcd(int a, int b);               /* gcd of |a| and |b|; int_gcd(0, 0) = 0 */
/* *inverse := a^-1 mod p in 0..p-1 (p >= 2); 0 when gcd(a, p) is not 1. */
int int_mod_inverse(int a, int p, int *inverse);

/* --- construction ------------------------------------------------------------------ */
coeff coeff_from_int(int n, ring *r);
coeff coeff_from_literal(const node *n, ring *r);   /* from a node made by coeff_to_node */
coeff coeff_one(ring *r);
coeff coeff_zero(ring *r);
coeff coeff_copy(coeff a, ring *r);
coeff coeff_add_new(coeff a, coeff b, ring *r);
coeff coeff_sub_new(coeff a, coeff b, ring *r);
coeff coeff_mul_new(coeff a, coeff b, ring *r);
coeff coeff_div_new(coeff a, coeff b, ring *r);     /* DIV_BY_ZERO / CANNOT_DIV */
coeff coeff_rem_new(coeff a, coeff b, ring *r);
coeff coeff_inverse_new(coeff a, ring *r);          /* DIV_BY_ZERO / CANNOT_DIV */
coeff coeff_neg_new(coeff a, ring *r);
coeff coeff_random(ring *r);
coeff coeff_from_mpz(mpz_srcptr z, ring *r);
coeff coeff_from_bigint(mpz_ptr z, ring *r);        /* releases z */
coeff coeff_from_mpq(mpq_srcptr q, ring *r);        /* CANNOT_DIV when the denominator is 0 in r */
void  coeff_free(coeff *a, ring *r);                /* the ring's clear */
node *coeff_to_node(coeff a, ring *r);              /* new print node */

/* --- other operations -------------------------------------------------------------- */
coeff coeff_mul_int(coeff a, int n, ring *r);
int   coeff_greater(coeff a, coeff b, ring *r);     /* is_positive(a - b) */
coeff coeff_power(coeff a, unsigned long n, ring *r);
int   coeff_is_zero(coeff a, ring *r);
int   coeff_is_one(coeff a, ring *r);

/* --- conversions to machine and big numbers ------------------------------------------
 * coeff_fits_int: 1 when coeff_to_int is exact. coeff_to_int, coeff_to_bigint and
 * coeff_to_bigrat release c when they return another word; coeff_to_bigint returns
 * null for a fraction (c kept, no error) and sets CANNOT_CAST for the families that
 * have no integers (c released). */
int     coeff_fits_int(coeff c, ring *r);
int     coeff_to_int(coeff c, ring *r);
mpz_ptr coeff_to_bigint(coeff c, ring *r);
mpq_ptr coeff_to_bigrat(coeff c, ring *r);
int     coeff_size_estimate(coeff c, ring *r);       /* bytes */
/* 1 when r is Z or Q, with *num and *den pointing into c (borrowed; *den null when c is
 * an integer); 0 for the other families, whose arithmetic wraps, rounds or reduces, so
 * that exact sums of fractions would not match it. */
int     coeff_as_fraction(coeff c, ring *r, mpz_srcptr *num, mpz_srcptr *den);

/* --- ZMOD pairs ---------------------------------------------------------------------- */
struct zpvalue;
zpvalue *zpvalue_inverse(const zpvalue *pair);       /* CANNOT_INV and {p, 0} when none */
zpvalue *zpvalue_mul_int(const zpvalue *pair, int n);
zpvalue *zpvalue_mul_mpz(const zpvalue *pair, mpz_srcptr z);

/* --- the pair of a ShQ coefficient --------------------------------------------------- */
struct shortrat {
    int num;
    int den;   /* never 0; a negative one is moved to the numerator by shortrat_set */
};
void shortrat_set(shortrat *out, int num, int den);  /* stores the reduced form */
