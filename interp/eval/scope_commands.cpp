// Commands on rings and variables: Using a ring, Destroy of rings, Clear and Delete of variables.
#include "interp/eval/definitions.h"

#include <cstring>

#include "algebra/ring.h"
#include "interp/builtins/bi_ring.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/eval/ring_env.h"
#include "interp/base/strings.h"

/* The ring registered under the name the node gives, with a reference for the caller;
   null with the error (UNDEF_RING, or the name's own) in *error. */
static ring *named_ring(node *n, ring *r, object **error)
{
    char *name = eval_var_name(n, r);
    ring *found = name ? ring_find_named(name) : nullptr;
    string_free(name);
    *error = found ? nullptr : math_error_take();
    return found;
}

/* " USING"(ring name, statement) */
object *def_using(node *call, ring *r)
{
    object *error;
    ring *target = named_ring(call->children[0], r, &error);
    if (!target) return error;
    object *result = eval_statement_in_ring(call->children[1], target);
    ring_release(target);
    return result;
}

static object *destroy_one(node *n, ring *r)
{
    char *name = eval_var_name(n, r);
    if (!name) return math_error_take();
    object *error = nullptr;
    if (ring_name_is_coeff_ring(name))
        error = error_with_detail("CANNOT_DEL", name);
    ring *found = error ? nullptr : env_find_ring(name);
    if (!error && !found) error = error_with_detail("UNDEF_RING", name);
    string_free(name);
    if (error) return error;
    if (found == cur_ring) {
        ring_release(found);
        return error_with_detail("CANNOT_DEL", "the current ring");
    }
    return env_delete_ring(found);
}

/* DESTROY(names...): the rings before the first failing name are deleted. */
object *def_destroy(node *call, ring *r)
{
    for (int i = 0; i < call->count; i++) {
        object *result = destroy_one(call->children[i], r);
        if (result != null_object) return result;
        object_release(result);
    }
    return object_ref(null_object);
}

/* CLEAR: without names every variable of the current scope goes; with names, the
   variables bound to those rings. */
object *def_clear(node *call, ring *r)
{
    if (call->count == 0) {
        /* made first: refused, the variables stay where they were */
        named_list fresh = env_new();
        env_free(local_memory);
        local_memory = fresh;
        env_changed();
        return object_ref(null_object);
    }
    for (int i = 0; i < call->count; i++) {
        object *error;
        ring *target = named_ring(call->children[i], r, &error);
        if (!target) return error;
        ring_env_clear_vars(target);
        ring_release(target);
    }
    return object_ref(null_object);
}

/* " DELETE_VARS"(names...) */
object *def_delete_vars(node *call, ring *r)
{
    for (int i = 0; i < call->count; i++) {
        char *name = eval_var_name(call->children[i], r);
        if (!name) return math_error_take();
        bool found = env_find(local_memory, name) != nullptr;
        object *error = found ? nullptr : error_with_detail("UNDEF_VAR", name);
        if (found) env_remove(&local_memory, name);
        string_free(name);
        if (error) return error;
    }
    return object_ref(null_object);
}
