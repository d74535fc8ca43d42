// List comprehension [E | X In L And C]: the handler of the " ALL" form.
#pragma once

struct node;
struct object;
struct ring;

/* The children of call: the bound variable's name node, the list expression, the
 * condition and the element expression.  A LIST of the element's values for the entries
 * where the condition holds; the first ERROR of the list, the condition or an element
 * is the result.  On every way out the enclosing memory is as it was before. */
object *builtin_all(node *call, ring *r);
