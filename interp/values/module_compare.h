// Equality, containment and leading terms of IDEAL and MODULE values, through Groebner bases.
#pragma once

struct object;

/* 1 when every generator of a reduces to zero modulo b (bases are computed as needed);
 * 0 otherwise, and 0 with the pending error when b is in the middle of a computation
 * started from the language (CIP) or its basis cannot be computed. */
int module_values_contained(object *a, object *b);
/* Containment both ways. */
int module_values_equal(object *a, object *b);
/* The IDEAL or MODULE of the leading terms of x's Groebner basis, or an ERROR. */
object *module_value_lt(object *x);
