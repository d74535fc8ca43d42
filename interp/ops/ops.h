// Operators on values: arithmetic, equality and order, and the other operators of the language.
#pragma once

#include <climits>

#include <gmp.h>

#include "interp/values/object.h"

struct ring;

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
object *ops_div(object *a, object *b);       /* Euclidean quotient for integers (Div) */
object *ops_mod(object *a, object *b);       /* Euclidean remainder for integers (Mod) */
object *ops_power(object *base, int n);      /* n >= 0 */
void    ops_inverse(object **slot);          /* the slot's value replaced by its inverse,
                                                or by the ERROR */
object *ops_negate(object *a);

/* The number of an integer of either kind when it fits a machine word. */
inline bool ops_integer_word(const object *x, long *n)
{
    if (x->type == OBJ_INT) {
        *n = (int)x->value;
        return true;
    }
    if (x->type != OBJ_BIGINT) return false;
    mpz_srcptr z = (mpz_srcptr)x->value;
    if (z->_mp_size == 0) {
        *n = 0;
        return true;
    }
    if ((z->_mp_size != 1 && z->_mp_size != -1) || z->_mp_d[0] > (mp_limb_t)LONG_MAX) return false;
    *n = z->_mp_size > 0 ? (long)z->_mp_d[0] : -(long)z->_mp_d[0];
    return true;
}

/* a + b, a - b or a * b (op '+', '-' or '*') of two untagged integers of either kind that
   fit a machine word, with the value and the kind of integer that ops_add, ops_subtract or
   ops_multiply gives, without their dispatch; null when the operands are no such pair,
   the result leaves the word or an error is pending (the general operation then applies). */
object *ops_integer_words(char op, object *a, object *b);

/* 1 when the value is zero; 0 with BAD_PARAMS pending for a type without a zero test. */
int     object_is_zero(const object *a);
/* A new zero of the type (COEFF, POLY, RATFUN in the ring; both INTs); an ERROR else. */
object *object_zero(int type, ring *r);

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
/* The n values joined: texts into one text, else all as lists into one list (polled). */
object   *ops_concat(object *const *values, int n);
object   *ops_component(object *x, int i);      /* entry i, 1 <= i <= ops_len(x) */
int       ops_len(object *x);
long long ops_size(object *x);                  /* storage measure; may exceed an INT */

/* --- numbers and residues (new values or ERRORs; arguments borrowed) ----------------------- */
object *ops_factorial(object *n);            /* n! for a non-negative integer */
object *ops_isqrt(object *n);                /* floor of the square root */
object *ops_iroot(object *n, object *k);     /* k-th root truncated toward zero */
object *ops_zmod_make(object *a, object *m); /* the residue of an integer a modulo m */
object *ops_randomized(object *x);           /* a random INT, random coefficients */

/* --- matrices of values ---------------------------------------------------------------------- */
object *ops_det(object *m);                  /* determinant of a square MAT */
object *ops_adjoint(object *m);              /* adjoint MAT of a square MAT */
object *ops_minors(object *m, int k);        /* LIST of all k x k minors */

/* --- hooks for the algebra's types ----------------------------------------------------------
 * The arithmetic of values that live in a polynomial ring (POLY, RATFUN, VECTOR, IDEAL,
 * MODULE, RING) is registered by the algebra at start-up.  A null slot, or a type with
 * nothing registered, answers UNAVAILABLE with the operation as detail.  Both operands of
 * a binary slot have the registered type and the same ring; `scale` multiplies a value of
 * the type by a POLY (VECTOR, IDEAL, MODULE); `quotient` divides (POLY, RATFUN, MODULE,
 * and RING by an IDEAL); `div` and `mod` are the division with remainder. */
struct ops_type_hooks {
    object *(*add)(object *a, object *b) = nullptr;
    object *(*subtract)(object *a, object *b) = nullptr;
    object *(*multiply)(object *a, object *b) = nullptr;
    object *(*quotient)(object *a, object *b) = nullptr;
    object *(*div)(object *a, object *b) = nullptr;
    object *(*mod)(object *a, object *b) = nullptr;
    object *(*negate)(object *a) = nullptr;
    object *(*power)(object *a, int n) = nullptr;
    object *(*inverse)(object *a) = nullptr;
    object *(*scale)(object *a, object *poly) = nullptr;
    int     (*is_zero)(const object *a) = nullptr;
    int     (*equal)(object *a, object *b) = nullptr;    /* math_error on failure */
    int     (*less)(object *a, object *b) = nullptr;     /* math_error on failure */
    object *(*randomized)(object *a) = nullptr;
    int       (*len)(const object *a) = nullptr;          /* math_error on failure */
    long long (*size)(const object *a) = nullptr;         /* math_error on failure */
    object   *(*component)(object *a, int i) = nullptr;   /* 1 <= i <= len (VECTOR) */
};
void ops_register_type(int type, const ops_type_hooks *hooks);
const ops_type_hooks *ops_type(int type);     /* null when nothing is registered */
