// Factor, GCD and EvalPoly: interpreter polynomials as term lists over Z and back.
#pragma once

#include <gmp.h>

#include "exact/mvpoly/mvpoly.h"

struct object;
struct ring;
struct term;
typedef term poly;

/* Exponents are stored times the ring's weights: they are divided by the weights going
 * into a term list and multiplied coming back. Every function here sets mv_nvars. */

/* --- conversions ----------------------------------------------------------------------- */
/* d := 1, or for Q the lcm of the denominators of f's coefficients. */
void poly_common_denominator(mpz_t d, const poly *f, ring *r);
/* Coefficients: residues 0..p-1 over Z/(p), integers over Z and the machine integers,
 * numerators over Q (for integral f). */
mvpoly poly_to_mvpoly(const poly *f, ring *r);
/* Over Q the coefficients times d, which must be a common denominator. */
mvpoly poly_to_mvpoly_scaled(const poly *f, ring *r, const mpz_t d);
poly *mvpoly_to_poly(mvpoly P, ring *r);

/* --- the builtins' bodies (new values; ERROR values on failure) ------------------------- */
/* LIST of [factor, multiplicity] pairs; the constant content / d last when it is not 1. */
object *poly_factor(const poly *f, ring *r);
/* gcd over Z and Q (and the machine integers), not normalised; POLY of r. */
object *poly_gcd_QQ(const poly *f, const poly *g, ring *r);
/* The value at pt (r->nvars values): a RAT, or over Z/(p) a ZMOD. pt is borrowed. */
object *poly_eval_at_point(const poly *f, object *const *pt, ring *r);
