// Rational functions: quotients of two polynomials of one ring, kept in one normal form.
#pragma once

#include "algebra/poly.h"

struct node;

/*
 * num / den, both owned.  Normal form: no common factor of positive degree, den monic,
 * zero as 0 / 1.  Only for rings whose coefficients form a field.  Operations that need
 * a GCD or LCM answer null with the error in math_error when the engine fails (an
 * interrupt, say); their arguments stay untouched.
 */
struct ratfun {
    poly *num;   /* owned; null is zero */
    poly *den;   /* owned; never zero */
};

ratfun *ratfun_alloc(void);
void    ratfun_free(ratfun *f, ring *r);                 /* null is accepted */
ratfun *ratfun_copy(const ratfun *f, ring *r);            /* null gives null */
int     ratfun_normalize(ratfun *f, ring *r);             /* 0, or -1 with the error pending */
ratfun *ratfun_make(poly *num, poly *den, ring *r);       /* takes both; normalised */
ratfun *ratfun_new(const poly *num, const poly *den, ring *r);
ratfun *ratfun_from_parts(poly *num, poly *den);          /* takes both, as they are */
ratfun *ratfun_from_poly(poly *p, ring *r);               /* takes p */
ratfun *ratfun_from_poly_copy(const poly *p, ring *r);
ratfun *ratfun_from_node(const node *n, ring *r);
ratfun *ratfun_add(const ratfun *a, const ratfun *b, ring *r);
ratfun *ratfun_sub(const ratfun *a, const ratfun *b, ring *r);
ratfun *ratfun_mul(const ratfun *a, const ratfun *b, ring *r);
ratfun *ratfun_div(const ratfun *a, const ratfun *b, ring *r);   /* b non-zero */
ratfun *ratfun_invert(ratfun *f, ring *r);                       /* in place; f non-zero */
ratfun *ratfun_neg_copy(const ratfun *f, ring *r);
ratfun *ratfun_power(const ratfun *f, int n, ring *r);           /* n < 0: f non-zero */
ratfun *ratfun_derivative(const ratfun *f, int i, ring *r);      /* i 0-based */
ratfun *ratfun_derivative_n(const ratfun *f, int i, int k, ring *r);
/* pairs: count, then (indeterminate index, order) pairs, as poly_derivative_list takes. */
ratfun *ratfun_derivative_list(const ratfun *f, const int *pairs, ring *r);
poly   *ratfun_take_num(ratfun *f, ring *r);                     /* frees the rest */
node   *ratfun_to_tree(const ratfun *f, ring *r);
void    ratfun_print(const ratfun *f, ring *r);

/* --- RATFUN values --------------------------------------------------------------------------
 * A result whose denominator is 1 becomes a POLY value; a failed operation an ERROR. */
struct object;
void    ratfun_values_init(void);                             /* payload and operators; once */
object *ratfun_value_new(ratfun *f, ring *r);                  /* takes f; null: the pending error */
/* a / b of two polynomials (b non-zero); CANNOT_DIV in the machine-word families. */
object *ratfun_value_quotient(const poly *a, const poly *b, ring *r);
object *ratfun_value_derivative(const object *f, int indet, ring *r);
object *ratfun_value_is_homog(const object *f);
object *ratfun_value_part(const object *f, int den);           /* Num (0) or Den (1) */
