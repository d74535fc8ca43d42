// Helpers of the builtin handlers: evaluating all arguments, and errors that carry a node.
#pragma once

#include <vector>

struct node;
struct object;
struct ring;

/* Evaluates the call's arguments in order into values (new references).  On the first
 * ERROR the values evaluated before it are released, values is left empty and the
 * ERROR is returned; otherwise null.  So does a refused allocation (std::bad_alloc) on
 * its way through, as in args_eval_pair. */
object *args_eval_all(node *call, ring *r, std::vector<object *> &values);
void    args_release(std::vector<object *> &values);
/* Evaluates the call's first two arguments, left first, into *first and *second (new
 * references).  On an ERROR the value evaluated before it is released and the ERROR is
 * returned; otherwise null. */
object *args_eval_pair(node *call, ring *r, object **first, object **second);

/* The ERROR of code with a copy of detail as its detail (printed after the message). */
object *error_with_node(const char *code, const node *detail);
/* The ERROR of code with a string literal of name as its detail. */
object *error_naming(const char *code, const char *name);
/* The ERROR of code with a copy of where as the failing statement ("CONTEXT: "). */
object *error_in_context(object *error, const node *where);

/* 1 when n is a reference to a variable (a "Var" node). */
int node_is_var(const node *n);
