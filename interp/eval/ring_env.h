// The ring environment ENV: the rings the language can name, registered by name.
#pragma once

struct ring;
struct object;

/* ENV (ring_env, named_list.h) holds one RING value per ring, under the ring's name. */
void    env_register_ring(ring *r);          /* stores a new RING value of r under r->name */
ring   *env_find_ring(const char *name);     /* one more reference, or null */
/* "Z" and "Q": the start-up coefficient rings, whose names no other ring may take. */
bool    ring_name_is_coeff_ring(const char *name);
/* Deletes a ring from ENV, taking over the caller's reference (from env_find_ring): the
   Null value, or CANNOT_DEL for a locked ring.  A ring that values still use lives on
   under a fresh unique name, so that its old name is free again. */
object *env_delete_ring(ring *r);
/* Discards the variables bound to the ring. */
void    ring_env_clear_vars(ring *r);
