// POLY values: their payload rules, their arithmetic for the operators, and their accessors.
#pragma once

struct object;
struct ring;
struct node;

/* Registers the payload rules (release, copy, printing tree) and the operator hooks of
 * POLY values; called once by the start-up of the polynomial layer. */
void poly_values_init(void);

/*
 * The operations below take borrowed values and return a new reference: the result, or
 * an ERROR value.  "E's ring" is the value's own ring, else the ring passed in (the
 * handler's ring).
 */

/* --- accessors --------------------------------------------------------------------------- */
object *ops_lt(object *x, ring *r);         /* leading power product; INT 1 for numbers */
object *ops_lc(object *x, ring *r);         /* leading coefficient */
object *ops_lpp(object *x);                 /* "LPP: ..." message errors */
object *ops_lm(object *x, ring *r);         /* "LM: ..." message errors; numbers as polys of r */
object *ops_deg(object *x);                 /* machine INT; 0 for other types */
object *ops_mdeg(object *x, ring *r);       /* LIST of machine INTs */
object *ops_log(object *x, ring *r);        /* exponents of the leading power product */
object *ops_is_homog(object *x);
object *ops_is_pure_lt(object *x, ring *r);
object *ops_is_term(object *x);
object *ops_support(object *x);
object *ops_monomials(object *x);
object *ops_coefficients(object *x);
object *ops_coeff_of_term(object *x, object *t, ring *r);
object *ops_first_non_zero(object *x);
object *ops_first_non_zero_pos(object *x);

/* --- other operators ----------------------------------------------------------------------- */
object *ops_derivative(object *f, int indet, ring *r);  /* by x_(indet+1), order 1 */
object *ops_homogenized(object *f, int indet, ring *r);
object *ops_qzp(object *f, ring *r);                   /* into r, a ring over Z/(p) */
object *ops_zpq(object *f, ring *r);                   /* into r, a ring over Q */
