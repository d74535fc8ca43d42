// The ring environment ENV: registering, finding and deleting the rings the language can name.
#include "interp/eval/ring_env.h"
#include "interp/base/pool.h"

#include <cstring>

#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/named_list.h"
#include "interp/base/strings.h"

void env_register_ring(ring *r)
{
    record_set_field_take(&ring_env, r->name, object_new_ring(ring_ref(r)));
}

bool ring_name_is_coeff_ring(const char *name)
{
    return std::strcmp(name, "Z") == 0 || std::strcmp(name, "Q") == 0;
}

ring *env_find_ring(const char *name)
{
    object *found = env_get(ring_env, name);
    ring *r = found && found->type == OBJ_RING ? ring_ref(reinterpret_cast<ring *>(found->value))
                                               : nullptr;
    object_release(found);
    return r;
}

/* The new list first: refused, the ring keeps the one it had (a freed one it would free
   again when it goes). */
void ring_env_clear_vars(ring *r)
{
    named_list fresh = env_new();
    env_free(r->env);
    r->env = fresh;
}

/* The name is cut in the detail, never overflowing it. */
object *env_delete_ring(ring *r)
{
    if (r->locked) {
        object *error = error_by_name("CANNOT_DEL");
        err_set_detailf("ring %.80s (is locked)", r->name);
        ring_release(r);
        return error;
    }
    try {
        ring_env_clear_vars(r);
    } catch (const std::bad_alloc &) {   /* the caller's reference is taken also when refused */
        ring_release(r);
        throw;
    }
    if (r->refcount <= 2) {   /* ENV's reference and the caller's */
        ring_release(r);
        env_remove(&ring_env, r->name);
        return object_ref(null_object);
    }
    /* Values still use the ring: it keeps living under a name nobody has written.  The
       names are made before the ring's is let go, so that a refusal leaves it named. */
    char *old_name = nullptr, *new_name = nullptr, *name = nullptr;
    on_refusal release([&] {
        string_free(old_name);
        string_free(new_name);
        string_free(name);
        ring_release(r);
    });
    old_name = string_dup(r->name);
    new_name = name_make_unique(old_name);
    name = string_dup(new_name);
    env_rename(&ring_env, old_name, new_name);
    string_free(r->name);
    r->name = hand_over(name);
    r->renamed = 1;
    string_free(hand_over(old_name));
    string_free(hand_over(new_name));
    ring_release(hand_over(r));
    return object_ref(null_object);
}
