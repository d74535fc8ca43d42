// Ring commands: defining rings by name, selecting the current ring, and R :: E.
#include <cstring>

#include "algebra/ring.h"
#include "algebra/ring_define.h"
#include "interp/builtins/bi_ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/eval/ring_env.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

ring *ring_find_named(const char *name)
{
    ring *r = env_find_ring(name);
    if (r) return r;
    math_error_set(error_by_name("UNDEF_RING"));
    err_set_detail(name);
    return nullptr;
}

/* The ring named by the command's first child, with the caller's reference. */
static ring *ring_of_name_node(node *name_node, ring *r)
{
    char *name = eval_var_name(name_node, r);
    if (!name) return nullptr;
    ring *found = ring_find_named(name);
    string_free(name);
    return found;
}

object *ring_cmd_use(node *call, ring *r)
{
    ring *used = ring_of_name_node(call->children[0], r);
    if (!used) return math_error_take();
    if (!ring_is_poly_ring(used)) {
        ring_release(used);
        return error_by_name("RING_NO_INDETS");
    }
    cur_ring = used;      /* ENV keeps it alive */
    ring_release(used);
    return object_ref(null_object);
}

/* Registers the new ring under name, replacing (deleting) a ring of that name. The new
 * ring becomes current first when it replaces the current ring, so that the old one is
 * never current while it goes. */
static object *ring_register_as(ring *fresh, const char *name, bool make_current)
{
    ring *old = env_find_ring(name);
    if (old == fresh) {   /* R ::= R: nothing to replace */
        ring_release(old);
        if (make_current) cur_ring = fresh;
        return object_ref(null_object);
    }
    if (old && old->locked) return env_delete_ring(old);
    /* What the registration needs is made before the old ring goes: once it has gone (the
       current ring, it may be), a refusal could put back neither. */
    char *fresh_name = nullptr;
    named_list_entry *entry = nullptr;
    object *held = nullptr;
    on_refusal drop([&] {
        string_free(fresh_name);
        if (entry) entry_free(entry);
        object_release(held);
        ring_release(old);
    });
    fresh_name = string_dup(name);
    entry = entry_new(name);
    held = object_new_ring(ring_ref(fresh));
    ring *previous_current = cur_ring;
    /* refused while the old ring is deleted, it is still named (and alive) */
    on_refusal restore([previous_current] { cur_ring = previous_current; });
    if (make_current || old == cur_ring) cur_ring = fresh;
    if (old) {
        object *deleted = env_delete_ring(hand_over(old));   /* a refusal there leaves it named */
        if (deleted->type == OBJ_ERROR) {
            cur_ring = previous_current;
            string_free(fresh_name);
            entry_free(entry);
            object_release(held);
            return deleted;
        }
        object_release(deleted);
    }
    string_free(fresh->name);
    fresh->name = hand_over(fresh_name);
    env_insert(&ring_env, name, hand_over(entry));   /* no request from here on */
    object **slot = env_find_slot(ring_env, name);
    object_slot_assign(slot, held);
    object_release(hand_over(held));
    return object_ref(null_object);
}

/* A ring may not take the name of a coefficient ring, which every ring definition
 * reads, nor the empty name, which nothing can write. */
static object *refuse_ring_name(const char *name)
{
    if (name[0] == '\0') return error_with_detail("CANNOT_DEF", "ring (the name is empty)");
    if (!ring_name_is_coeff_ring(name)) return nullptr;
    object *error = error_by_name("CANNOT_DEF");
    err_set_detailf("ring %s (the name of a coefficient ring)", name);
    return error;
}

static object *ring_define_named(node *call, ring *r, bool make_current)
{
    char *name = eval_var_name(call->children[0], r);
    if (!name) return math_error_take();
    if (object *refused = refuse_ring_name(name)) {
        string_free(name);
        return refused;
    }
    if (!make_current && cur_ring && cur_ring->name && strcmp(name, cur_ring->name) == 0) {
        object *error = error_with_detail("CANNOT_RED_CURR_RING", name);
        string_free(name);
        return error;
    }
    on_refusal release_name([&name] { string_free(name); });
    object *defined = ring_define(call->children[1], call->children[2], r);
    on_refusal release_defined([defined] { object_release(defined); });
    object *result = defined->type == OBJ_ERROR
                         ? object_ref(defined)
                         : ring_register_as((ring *)defined->value, name, make_current);
    if (result == null_object && eval_call_owns_ring(name)) name = nullptr;
    object_release(defined);
    string_free(name);
    return result;
}

object *ring_cmd_define(node *call, ring *r) { return ring_define_named(call, r, false); }
object *ring_cmd_define_and_use(node *call, ring *r) { return ring_define_named(call, r, true); }

/* The ring is held while E is evaluated in it: the name could be redefined meanwhile. */
object *ring_cmd_cocolon(node *call, ring *r)
{
    char *name = eval_var_name(call->children[0], r);
    if (!name) return math_error_take();
    ring *named = env_find_ring(name);
    if (!named) {
        object *error = error_with_detail("UNDEF_RING", name);
        string_free(name);
        return error;
    }
    string_free(name);
    object *value = eval_expr(call->children[1], named);
    ring_release(named);
    return value;
}
