// List comprehension [E | X In L And C]: the bound variable under a fresh name meanwhile.
#include "interp/eval/list_comprehension.h"

#include <new>
#include <string>

#include "interp/builtins/bi_args.h"
#include "interp/builtins/builtins.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/eval/var_rename.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/base/strings.h"

struct comprehension {
    node        *var;        /* the bound variable's name node */
    node        *condition;
    node        *element;
    std::string  name;       /* the variable's own name */
    std::string  fresh;      /* its name during the loop */
    var_renaming renamed;    /* the references carrying fresh */
};

/* Undoes the renaming and removes the loop variable; passes result through. */
static object *comprehension_end(comprehension &c, object *result)
{
    env_remove(&local_memory, c.fresh.c_str());
    var_rename_back(&c.renamed);
    return result;
}

/* The loop variable's slot, found anew for each element: the expressions may have
 * changed the local memory meanwhile. */
static void comprehension_bind(comprehension &c, object *item)
{
    object **slot = env_find_slot(local_memory, c.fresh.c_str());
    if (!slot) slot = env_add(&local_memory, c.fresh.c_str());
    object_slot_assign(slot, item);
}

/* The entries of items for which the condition holds, each mapped by the element
 * expression; an ERROR of either ends the loop. */
static object *comprehension_collect(comprehension &c, const olist *items, ring *r)
{
    olist *result = olist_new(0);
    try {
        for (int i = 1; i <= items->count; i++) {
            if (interrupt_pending()) {
                olist_free(result);
                return error_interrupted();
            }
            comprehension_bind(c, olist_get(items, i));
            int holds = eval_condition(c.condition, r);
            if (math_error) {
                olist_free(result);
                return math_error_take();
            }
            if (holds != 1) continue;
            object *value = eval_expr(c.element, r);
            if (value->type == OBJ_ERROR) {
                olist_free(result);
                return value;
            }
            result = olist_append(result, value);
        }
    } catch (const std::bad_alloc &) {   /* memory ran out: the list made so far goes */
        olist_free(result);
        throw;
    }
    return object_new_list(hand_over(result));
}

object *builtin_all(node *call, ring *r)
{
    char *name = eval_var_name(call->children[0], r);
    if (!name) return math_error_take();
    comprehension c = {call->children[0], call->children[2], call->children[3], name, "", {}};
    string_free(name);
    char *fresh = name_make_unique(c.name.c_str());
    c.fresh = fresh;
    string_free(fresh);
    var_rename(&c.renamed, {c.var, c.condition, c.element}, c.name.c_str(), c.fresh.c_str());
    olist *items = nullptr;
    object *source = nullptr;
    try {
        source = eval_expr(call->children[1], r);
        if (source->type == OBJ_ERROR) return comprehension_end(c, hand_over(source));
        env_add(&local_memory, c.fresh.c_str());
        items = object_take_as_olist(hand_over(source));
        if (math_error) return comprehension_end(c, math_error_take());
        object *result = comprehension_collect(c, items, r);
        olist_free(items);
        items = nullptr;
        return comprehension_end(c, result);
    } catch (const std::bad_alloc &) {   /* the tree gets its names back; the items go */
        object_release(source);
        olist_free(items);
        comprehension_end(c, nullptr);
        throw;
    }
}
