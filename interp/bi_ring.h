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
