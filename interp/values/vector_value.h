// VECTOR, vector-list, IDEAL and MODULE values: payload rules, operator hooks, accessors, fields.
#pragma once

struct mvec;
struct module_rec;
struct object;
struct ring;

/* Registers the payload rules and operator hooks of VECTOR, vector-list, IDEAL, MODULE
 * (and the RING operations that make modules), and the field setter of the assignment;
 * called once by the algebra's start-up. */
void vector_values_init(void);

/*
 * Accessors of VECTOR values (the VECTOR paths of the polynomial accessors). Each takes
 * a borrowed VECTOR value and returns a new value, or an ERROR value made from the
 * accessor family's fixed message texts.
 */
object *vec_lt(object *x);                 /* leading power product at its position */
object *vec_lc(object *x);                 /* leading coefficient, zero for zero */
object *vec_lpp(object *x);                /* POLY; "LPP: zero vector" */
object *vec_lm(object *x);                 /* VECTOR; "LM: zero vector" */
object *vec_lpos(object *x);               /* machine INT, 0 for zero */
object *vec_is_term(object *x);            /* BOOL */
object *vec_deg(object *x);                /* largest component degree */
object *vec_mdeg(object *x);               /* LIST of INTs */
object *vec_is_homog(object *x);
object *vec_support(object *x);            /* LIST of VECTORs */
object *vec_monomials(object *x);
object *vec_coefficients(object *x);
object *vec_first_non_zero(object *x);
object *vec_first_non_zero_pos(object *x);
object *vec_coeff_of_term(object *x, object *t);   /* t a VECTOR; x taken as a vector */

/* --- IDEAL and MODULE fields (the " RecordComp" selector and the assignment) ------------ */
object *module_select_field(object *value, const char *name);
object *vector_select_field(object *value, const char *name);
/* The generators of an IDEAL (LIST of POLYs) or a MODULE (LIST of VECTORs). */
object *ops_gens(object *x);
