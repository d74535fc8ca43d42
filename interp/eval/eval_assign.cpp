// Assignment: plain variables, list and matrix entries, record fields and the system records.
#include <new>

#include <cstring>

#include "algebra/ring.h"
#include "interp/builtins/bi_args.h"
#include "interp/builtins/builtins.h"
#include "interp/eval/eval_atoms.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/eval/eval_handlers.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/base/strings.h"

static object *cannot_assign(const char *detail)
{
    object *error = error_by_name("CANNOT_ASSIGN");
    err_set_detail(detail);
    return error;
}

static bool is_record_of(const object *value, named_list list)
{
    return value->type == OBJ_RECORD && (named_list)value->value == list;
}

/* The system records are shared by the whole interpreter (the error table is read by
   every raise): their fields are changed in place, never on a copy. */
static named_list *system_record(const object *value)
{
    static named_list *const lists[] = {&memory_record, &package_record, &err_table,
                                        &device_record};
    for (named_list *list : lists)
        if (is_record_of(value, *list)) return list;
    return nullptr;
}

static named_list *system_record_by_name(const char *name)
{
    if (std::strcmp(name, "MEMORY") == 0) return &memory_record;
    if (std::strcmp(name, "PKG") == 0) return &package_record;
    if (std::strcmp(name, "ERR") == 0) return &err_table;
    if (std::strcmp(name, "DEV") == 0) return &device_record;
    return nullptr;
}

/* Stores value under name; the list keeps its own reference. */
static object *store_field(named_list *list, const char *name, object *value)
{
    env_set(list, name, value);
    return nullptr;
}

/* A changed container goes back to the target it was read from (eval_assign takes it):
   null on success, or the ERROR. */
static object *store_back(node *target, object *changed, ring *r)
{
    object *result = eval_assign(target, changed, r);
    if (result->type == OBJ_ERROR) return result;
    object_release(result);
    return nullptr;
}

/* --- the target forms: each returns null on success or its error (value untouched) --------------- */

/* A variable is always stored in the local memory; a target bound to its local entry
   stores there directly. */
static object *assign_var(node *target, object *value, ring *r)
{
    if (target->bound_local) {
        if (named_list_entry *bound = env_bound(target)) {
            object_slot_assign(bound->slot, value);
            return nullptr;
        }
    }
    char *name = eval_var_name(target, r);
    if (!name) return math_error_take();
    on_refusal release([name] { string_free(name); });
    object *error = std::strcmp(name, "MEMORY") == 0 ? cannot_assign("to MEMORY")
                                                     : store_field(&local_memory, name, value);
    named_list_entry *entry = error || target->children[0]->op != atom_nbs
                                  ? nullptr : env_find(local_memory, name);
    if (entry) env_bind(target, entry, true);
    string_free(name);
    return error;
}

static object *index_error(const char *code, int k)
{
    object *error = error_by_name(code);
    on_refusal release([error] { object_release(error); });
    node_free(err_detail);
    err_detail = nullptr;
    err_detail = node_int(k);
    return error;
}

/* A row that replaces row k of a matrix must keep the matrix rectangular. */
static bool fits_as_row(const olist *rows, const object *value)
{
    if (value->type != OBJ_LIST) return false;
    int columns = rows->count > 0 ? ((olist *)olist_get(rows, 1)->value)->count : 0;
    return ((olist *)value->value)->count == columns;
}

static object *assign_entry(node *target, object *value, ring *r)
{
    object *container = eval_expr_catch(target->children[0], r);
    if (container->type == OBJ_ERROR) return container;
    char *tag = nullptr;
    on_refusal release([&] {
        object_release(container);
        string_free(tag);
    });
    objtype type = container->type;
    if (type != OBJ_LIST && type != OBJ_MAT) {
        object_release(hand_over(container));   /* the error may be refused: nothing to release twice */
        return cannot_assign("(expected list or matrix)");
    }
    int k = eval_int(target->children[1], r);
    object *error = math_error ? math_error_take() : nullptr;
    const olist *items = (const olist *)container->value;
    if (!error && k < 1) error = index_error("INDEX_NEG", k);
    if (!error && k > items->count) error = index_error("INDEX_TOO_BIG", k);
    if (!error && type == OBJ_MAT && !fits_as_row(items, value)) error = error_by_name("MAT_RECT");
    if (error) {
        object_release(hand_over(container));
        return error;
    }
    /* A variable that is the list's one other holder has it changed where it stands, as
       Append does: a copy for each entry made a loop over the entries quadratic. */
    if (node_is_var(target->children[0]) && container->refcount == 2) {
        olist *items = (olist *)container->value;
        object_release(olist_get(items, k));
        olist_put(items, k, object_ref(value));
        object_release(hand_over(container));
        return nullptr;
    }
    tag = string_dup(container->tag);
    olist *list = type == OBJ_LIST ? object_take_olist(hand_over(container)) : object_take_mat(hand_over(container));
    if (!list) {   /* the copy of a shared list was refused (memory) */
        string_free(hand_over(tag));
        return math_error_take();
    }
    object_release(olist_get(list, k));
    olist_put(list, k, object_ref(value));
    object *changed = type == OBJ_LIST ? object_new_list(list) : object_new_mat(list);
    changed->tag = hand_over(tag);
    return store_back(target->children[0], changed, r);
}

static object *assign_record_field(object *record, node *target, const char *field,
                                   object *value, ring *r)
{
    char *tag = nullptr;
    named_list list = nullptr;
    on_refusal release([&] {
        object_release(record);
        string_free(tag);
        env_free(list);
    });
    tag = string_dup(record->tag);
    list = object_take_record(hand_over(record));
    env_set(&list, field, value);
    object *changed = object_new_record(hand_over(list));
    changed->tag = hand_over(tag);
    return store_back(target, changed, r);
}

module_field_setter eval_module_field_setter = nullptr;

/* The fields of ideal and module records belong to the algebra, which registers how they
   are set; the changed IDEAL or MODULE goes back to R's own target. */
static object *assign_module_field(object *module, node *target, const char *field,
                                   object *value, ring *r)
{
    if (!eval_module_field_setter) {
        object_release(module);
        return error_with_detail("UNAVAILABLE", field);
    }
    object *changed = eval_module_field_setter(module, field, value, r);
    if (changed->type == OBJ_ERROR) return changed;
    return store_back(target, changed, r);
}

/* R.F := value, where R is evaluated unless it names a system record. */
static object *assign_field_of(node *owner, const char *field, object *value, ring *r)
{
    if (owner->op == ATOM_ID("Var") && owner->count == 1 && owner->children[0]->text) {
        const char *name = owner->children[0]->text;
        if (std::strcmp(name, "ENV") == 0) return cannot_assign("MEMORY.ENV");
        if (named_list *list = system_record_by_name(name)) return store_field(list, field, value);
    }
    object *record = eval_expr_catch(owner, r);
    if (record->type == OBJ_ERROR) return record;
    object *held = record;   /* released here when a refusal passes, until handed on */
    on_refusal release([&held] { object_release(held); });
    switch (record->type) {
    case OBJ_RING: {
        object *error = store_field(&((ring *)record->value)->env, field, value);
        object_release(hand_over(held));
        return error;
    }
    case OBJ_IDEAL:
    case OBJ_MODULE:
        return assign_module_field(hand_over(held), owner, field, value, r);
    case OBJ_RECORD: {
        named_list *system = system_record(record);
        if (is_record_of(record, ring_env) || system) {
            object_release(hand_over(held));
            return system ? store_field(system, field, value) : cannot_assign("MEMORY.ENV");
        }
        return assign_record_field(hand_over(held), owner, field, value, r);
    }
    default:
        object_release(hand_over(held));
        return cannot_assign("(expected record)");
    }
}

static object *assign_field(node *target, object *value, ring *r)
{
    char *field = eval_var_name(target->children[1], r);
    if (!field) return math_error_take();
    on_refusal release([field] { string_free(field); });
    object *error = assign_field_of(target->children[0], field, value, r);
    string_free(field);
    return error;
}

static object *assign_to(node *target, object *value, ring *r)
{
    if (value->type == OBJ_RING) return error_by_name("CANNOT_ASSIGN_RINGS");
    if (is_record_of(value, memory_record)) return cannot_assign("MEMORY");
    if (target->op == ATOM_ID("Var")) return assign_var(target, value, r);
    if (target->op == ATOM_ID("Comp") && target->count == 2) return assign_entry(target, value, r);
    if (target->op == ATOM_ID(" RecordComp") && target->count == 2)
        return assign_field(target, value, r);
    err_set_statement(target);
    return error_by_name("BAD_LEFT_EXPR");
}

object *eval_assign(node *target, object *value, ring *r)
{
    object *error;
    try {
        error = assign_to(target, value, r);
    } catch (const std::bad_alloc &) {   /* the target holds its own reference, if any */
        object_release(value);
        throw;
    }
    if (error) {
        object_release(value);
        return error;
    }
    if (math_error) {
        object_release(value);
        return math_error_take();
    }
    if (value->type == OBJ_ERROR) return value;
    object_release(value);
    return object_ref(null_object);
}

/* --- the assignment command ------------------------------------------------------------------- */

static ring *named_ring(node *name_node, ring *r)
{
    char *name = eval_var_name(name_node, r);
    if (!name) return nullptr;
    object *value = env_get(ring_env, name);
    string_free(name);
    ring *found = value && value->type == OBJ_RING ? (ring *)value->value : nullptr;
    object_release(value);   /* ENV keeps the ring alive */
    return found;
}

/* target := expression, or with a third child, in the ring that child names. */
object *builtin_assign(node *call, ring *r)
{
    if (call->count < 2) return error_by_name("BAD_PARAMS_NUM");
    ring *in = call->count >= 3 ? named_ring(call->children[2], r) : r;
    if (!in) return math_error ? math_error_take() : error_by_name("UNDEF_RING");
    object *value = eval_expr_catch(call->children[1], in);
    if (value->type == OBJ_ERROR) return value;
    return eval_assign(call->children[0], value, in);
}
