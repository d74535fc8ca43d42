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
int ops_is_in(object *a, object *b);   /* 1 when a occurs in b (a LIST entry, a substring);
                                          BAD_PARAMS for any other b */

/* --- lists, strings and components --------------------------------------------------------
 * ops_append and ops_remove change the LIST they are given (the caller makes sure that
 * nobody else sees it) and return the Null value.  ops_len and ops_size report a failure
 * through math_error (ops_len then gives -1, ops_size 0). */
object   *ops_head(object *list);               /* first entry; BAD_PARAMS, CANNOT_APPLY_TO_EMPTY */
object   *ops_tail(object *list);               /* entries 2..n, shared */
object   *ops_append(object *list, object *item);   /* EXPECTED_LIST */
object   *ops_remove(object *list, int i);      /* EXPECTED_LIST, INDEX_NEG, INDEX_TOO_BIG */
object   *ops_concat(object *a, object *b);     /* texts joined, or both as lists joined */
object   *ops_component(object *x, int i);      /* entry i, 1 <= i <= ops_len(x) */
int       ops_len(object *x);
long long ops_size(object *x);                  /* storage measure; may exceed an INT */
