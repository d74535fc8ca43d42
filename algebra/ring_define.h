// Ring definitions in the language: ring expressions and modifiers made into ring
// records, and references to indeterminates resolved to flat indices.
#pragma once

struct node;
struct object;
struct ring;

enum {
    RING_MAX_CHAR = 32767,        /* the largest p of a Z/(p) ring */
    RING_DEFAULT_CHAR = 32003,    /* Z/() without a modulus */
};

/*
 * Expressions inside a definition (the modulus, range bounds, arguments of Weights, Ord
 * and Level) are evaluated in the current ring cur; the arguments of Elim name
 * indeterminates of the ring being defined. Failures leave an ERROR in math_error
 * (with err_detail) unless the function returns an ERROR value itself.
 */

/* A new RING value (its own reference to the ring) or an ERROR value. Prints the
 * warning when the coefficients are not a field (unless SuppressWarnings). */
object *ring_define(node *expr, node *modifiers, ring *cur);

/* The ring an expression names or defines, with a reference owned by the caller (a
 * named ring too, so that a start-up ring is never freed by its caller); null with
 * math_error set. */
ring *ring_eval_expr(node *expr, ring *cur);

/* Flat index (0-based) of the indeterminate an " INDET" or Indet(n) node names in r.
 * ring_indet_ref_index: -1 with math_error for a ring without indeterminates or a node
 * that is no reference, -1 without an error for a name r does not have.
 * ring_indet_index: -1 always with UNDEF_INDET (detail: the reference) on failure. */
int ring_indet_ref_index(node *ref, ring *r);
int ring_indet_index(node *ref, ring *r);
int ring_indet_by_number(node *call, ring *r);

/* The arguments of a call node: a " FUN_APPL"(name, LIST(args)) as the parser makes it,
 * or a call resolved to its operator whose children are the arguments. */
int    call_arg_count(const node *call);
node  *call_arg(const node *call, int i);   /* 0-based */
const char *call_name(const node *call);    /* the function's name */

/* Prints a warning of a ring definition on OUT; the statement then counts as one that
 * printed, so the top level closes its output with the rule. */
void ring_warning(const char *text);
