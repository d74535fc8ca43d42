// List comprehension [E | X In L And C]: the bound variable under a fresh name meanwhile.
#include "interp/eval/list_comprehension.h"

#include <cstring>
#include <string>

#include "interp/builtins/bi_args.h"
#include "interp/builtins/builtins.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/base/interrupt.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/base/strings.h"

/* The bound variable gets a fresh name for the time of the loop, so that a variable of
 * the same name in the enclosing memory is neither read nor changed.  Every reference
 * to it in the three subtrees is renamed, and renamed back on every way out. */

static void rename_var_refs(node *n, const char *from, const char *to);

static void rename_var_ref(node *n, const char *from, const char *to)
{
    node *name = n->count == 1 ? n->children[0] : nullptr;
    if (name && name->op == atom_nbs && name->text && strcmp(name->text, from) == 0) {
        string_free(name->text);
        name->text = string_dup(to);
        env_names_renamed();   /* the bindings of the renamed nodes no longer hold */
        return;
    }
    for (int i = 0; i < n->count; i++) rename_var_refs(n->children[i], from, to);
}

/* A field name after "." is never a variable: only the record part is renamed. */
static void rename_var_refs(node *n, const char *from, const char *to)
{
    if (!n) return;
    if (node_is_var(n)) {
        rename_var_ref(n, from, to);
        return;
    }
    static int record_comp = builtin_id(" RecordComp");
    int count = n->op == record_comp && n->count == 2 && node_is_var(n->children[1]) ? 1 : n->count;
    for (int i = 0; i < count; i++) rename_var_refs(n->children[i], from, to);
}

struct comprehension {
    node       *var;        /* the bound variable's name node */
    node       *condition;
    node       *element;
    std::string name;       /* the variable's own name */
    std::string fresh;      /* its name during the loop */
};

static void comprehension_rename(comprehension &c, const char *from, const char *to)
{
    rename_var_refs(c.var, from, to);
    rename_var_refs(c.condition, from, to);
    rename_var_refs(c.element, from, to);
}

/* Undoes the renaming and removes the loop variable; passes result through. */
static object *comprehension_end(comprehension &c, object *result)
{
    env_remove(&local_memory, c.fresh.c_str());
    comprehension_rename(c, c.fresh.c_str(), c.name.c_str());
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
    return object_new_list(result);
}

object *builtin_all(node *call, ring *r)
{
    char *name = eval_var_name(call->children[0], r);
    if (!name) return math_error_take();
    comprehension c = {call->children[0], call->children[2], call->children[3], name, ""};
    string_free(name);
    char *fresh = name_make_unique(c.name.c_str());
    c.fresh = fresh;
    string_free(fresh);
    comprehension_rename(c, c.name.c_str(), c.fresh.c_str());
    object *source = eval_expr(call->children[1], r);
    if (source->type == OBJ_ERROR) return comprehension_end(c, source);
    env_add(&local_memory, c.fresh.c_str());
    olist *items = object_take_as_olist(source);
    if (math_error) return comprehension_end(c, math_error_take());
    object *result = comprehension_collect(c, items, r);
    olist_free(items);
    return comprehension_end(c, result);
}
