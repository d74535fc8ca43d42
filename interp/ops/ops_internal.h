// Shared pieces of the operators on values: the per-type tables and the error makers.
#pragma once

#include <gmp.h>

#include "interp/values/object.h"
#include "interp/ops/ops.h"

/* ORDER OPS_BINARY: the operations that share the two-operand prologue; the tables of
 * their names and type errors in ops_arith.cpp follow this order. */
enum ops_binary { OPS_ADD, OPS_SUBTRACT, OPS_MULTIPLY, OPS_DIVIDE, OPS_DIV, OPS_MOD };

/* --- the per-type tables ----------------------------------------------------------------
 * Numbers, strings, lists and matrices have a built-in table; the algebra's types get
 * theirs through ops_register_type.  A null slot in a built-in table is the type error of
 * the operation. */
extern const ops_type_hooks ops_machine_int_hooks;
extern const ops_type_hooks ops_bigint_hooks;
extern const ops_type_hooks ops_rat_hooks;
extern const ops_type_hooks ops_zmod_hooks;
extern const ops_type_hooks ops_coeff_hooks;
extern const ops_type_hooks ops_string_hooks;
extern const ops_type_hooks ops_list_hooks;
extern const ops_type_hooks ops_mat_hooks;

/* 1 for the types whose arithmetic the algebra provides (POLY, RATFUN, VECTOR, ...). */
int ops_is_algebra_type(int type);
/* 1 when both values belong to rings and the rings are not the same. */
inline int ops_rings_differ(const object *a, const object *b)
{
    return a->ring && b->ring && a->ring != b->ring;
}

/* --- errors (each returns a new ERROR reference) ----------------------------------------- */
object *ops_fail(const char *code);                       /* without a detail */
/* The operation's error for a pair of types that no rule accepts. */
object *ops_type_error(ops_binary op, const object *a, const object *b);
/* UNAVAILABLE for an algebra type whose arithmetic is not registered yet. */
object *ops_unavailable(const char *operation, int type);

/* Results this large or larger are refused with TOO_BIG rather than attempted: the
 * allocation would fail or take the machine's memory (2^2147483647). */
enum { OPS_MAX_RESULT_BITS = 1 << 28 };
/* Tables of values (a matrix of NewMat, the unit vectors of R^n) with more entries than
 * this are refused with TOO_BIG rather than allocated: 2^26 references already take half
 * a gigabyte. */
enum { OPS_MAX_TABLE_ENTRIES = 1 << 26 };
/* 1 when |base|^n would need more than OPS_MAX_RESULT_BITS bits. */
int ops_power_too_big(mpz_srcptr base, unsigned long n);

/* Operations on lists and records recurse once per level of nesting, and a value built
 * in a loop can be nested deeper than the stack allows: deeper operations are refused
 * with TOO_BIG.  ops_nesting_enter is 0 when refused (nothing to leave), else 1 and the
 * caller must call ops_nesting_leave. */
enum { OPS_MAX_NESTING = 1000 };
int  ops_nesting_enter(void);
void ops_nesting_leave(void);
object *ops_nesting_error(void);   /* the TOO_BIG error of a refused level, new */
extern int ops_nesting_depth;      /* values nested under an operation */
inline int ops_nesting_level(void) { return ops_nesting_depth; }   /* for a statement cut short (statement_marks) */
void ops_nesting_restore(int level);

/* The sum or difference of a big INT and a machine INT in either order, as the
 * promotion of the machine INT would give it, without the promoted copy; null for any
 * other operation or pair. */
object *ops_mixed_integer_sum(ops_binary op, const object *a, const object *b);

/* A ZMOD times an integer of either kind, reduced modulo the ZMOD's modulus. */
object *ops_zmod_times_integer(const object *residue, const object *integer);
