// Selection of parts of values: entries by index and fields by name.
#pragma once

struct node;
struct object;
struct ring;

/* The field `name` of value (borrowed): a RECORD's field, else the named part that the
 * value's type offers.  A new reference, or an ERROR (UNKN_FIELD, UNDEF_VAR, CANNOT_SEL). */
object *builtin_select_field(object *value, const char *name);

/* The handlers of E[K] and Comp(E, K), and of E.F. */
object *builtin_comp(node *call, ring *r);
object *builtin_record_comp(node *call, ring *r);
