// Implicit conversions between value types and the common ring of composite values.
#pragma once

#include "interp/values/object.h"

struct ring;

/* 1 when a value of type `from` converts implicitly to `to` (never for from == to).
 * One relation serves the operators, the comparisons and the casts. */
int   object_can_promote(int from, int to);

/* Rings are compared by identity. Neither search takes or gives up references. */
ring *object_find_ring(const object *obj);                 /* first ring found, or null */
int   object_common_ring(const object *obj, ring **out);   /* 0 when two rings occur */
int   object_rings_agree(const object *obj);
