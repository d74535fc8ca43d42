// Operators on values: arithmetic, equality and order, and the other operators of the language.
#pragma once

struct object;

/*
 * Operands are borrowed: the operations read them and never change them (except
 * ops_inverse, which works in place on a slot).  A result object is a new reference,
 * an ERROR value on failure.  The comparisons return a machine truth value and leave a
 * failure pending in math_error (see error.h).
 */

/* --- arithmetic ------------------------------------------------------------------------ */
object *ops_add(object *a, object *b);
object *ops_subtract(object *a, object *b);
object *ops_multiply(object *a, object *b);
object *ops_divide(object *a, object *b);
object *ops_div(object *a, object *b);       /* integer-style quotient (Div) */
object *ops_mod(object *a, object *b);       /* remainder (Mod) */
object *ops_power(object *base, int n);      /* n >= 0 */
void    ops_inverse(object **slot);          /* the slot's value replaced by its inverse,
                                                or by the ERROR */
object *ops_negate(object *a);

/* --- equality and order ------------------------------------------------------------------ */
int ops_equal(object *a, object *b);   /* 1 when equal */
int ops_less(object *a, object *b);    /* 1 when a < b */
int ops_is_in(object *a, object *b);   /* 1 when a occurs in b */
