// Ring commands and builtins: defining and selecting rings, and inspecting rings and
// their indeterminates (handlers bound in ring_builtins).
#pragma once

struct node;
struct object;
struct ring;

/* --- ring commands (ring_commands.cpp) ------------------------------------------------ */
object *ring_cmd_use(node *call, ring *r);              /* Use R */
object *ring_cmd_define(node *call, ring *r);           /* R ::= ... */
object *ring_cmd_define_and_use(node *call, ring *r);   /* Use R ::= ... */
object *ring_cmd_cocolon(node *call, ring *r);          /* R :: E */

/* The ring a name names in ENV, with a reference of the caller's; null with the error
 * UNDEF_RING (detail: the name) in math_error. */
ring *ring_find_named(const char *name);

/* The ring of a builtin's optional ring-expression argument (its first), else the
 * handler's ring r; a reference of the caller's, or null with math_error.  Shared by
 * every builtin that takes a ring argument. */
ring *ring_argument(node *call, ring *r);

/* --- indeterminates, maps and elimination (bi_indet.cpp) ------------------------------- */
object *bi_indet(node *call, ring *r);         /* Indet(n) */
object *bi_indet_ref(node *call, ring *r);     /* x, x[i, j], or the group x[..] as a LIST */
object *bi_indet_name(node *call, ring *r);    /* IndetName(x) */
object *bi_indet_ind(node *call, ring *r);     /* IndetInd(x) */
object *bi_indet_index(node *call, ring *r);   /* IndetIndex(x) */
object *bi_map(node *call, ring *r);           /* Map(F, "S", "T", L) */
object *bi_in_elim(node *call, ring *r);       /* InElim(F, K) */
