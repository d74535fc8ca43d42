// Selection of components of values and fields of records: E[K], Comp(E, K) and E.F.
#include "interp/base/pool.h"
#include "interp/builtins/bi_component.h"

#include "algebra/ratfun.h"

#include <cstring>

#include "interp/builtins/bi_args.h"
#include "interp/builtins/builtins.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/ops/ops.h"
#include "interp/values/promote.h"
#include "interp/base/strings.h"
#include "interp/values/vector_value.h"

/* --- fields by type ------------------------------------------------------------------------ */

static object *unknown_field(const char *name) { return error_naming("UNKN_FIELD", name); }

/* A ring's own variables are its fields. */
static object *select_ring_var(object *value, const char *name)
{
    const ring *rg = (const ring *)value->value;
    object *found = env_get(rg->env, name);
    return found ? found : error_naming("UNDEF_VAR", name);
}

// The parts lie inside the rational, so each is copied into a BIGINT that outlives it. For -3/4,
// Num gives -3 and Den gives 4.
static object *select_rat_part(object *value, const char *name)
{
    mpq_srcptr q = (mpq_srcptr)value->value;
    if (strcmp(name, "Num") == 0) return object_new_bigint(bigint_copy(mpq_numref(q)));
    if (strcmp(name, "Den") == 0) return object_new_bigint(bigint_copy(mpq_denref(q)));
    return unknown_field(name);
}

typedef object *(*field_selector)(object *value, const char *name);

static object *select_ratfun_part(object *value, const char *name)
{
    if (strcmp(name, "Num") == 0) return ratfun_value_part(value, 0);
    if (strcmp(name, "Den") == 0) return ratfun_value_part(value, 1);
    return unknown_field(name);
}

// Pairs a type with its way of resolving a field name; a type without a row ends in CANNOT_SEL.
// RECORD has no row because builtin_select_field handles it before the table is searched.
static const struct {
    int            type;
    field_selector select;
} selectors[] = {
    {OBJ_RING,   select_ring_var},
    {OBJ_RAT,    select_rat_part},
    {OBJ_VECTOR, vector_select_field},
    {OBJ_IDEAL,  module_select_field},
    {OBJ_MODULE, module_select_field},
    {OBJ_RATFUN, select_ratfun_part},
};

static object *select_by_type(object *value, const char *name)
{
    for (const auto &s : selectors)
        if (s.type == value->type) return s.select(value, name);
    object *error = error_by_name("CANNOT_SEL");
    // The detail becomes the type of the value. The old one is handed over before it is freed, so
    // err_detail does not point at a freed node while the new one is built. An INT is reported as
    // BIGINT, which gives both integer kinds the same type in the message.
    node_free(hand_over(err_detail));
    err_detail = objtype2cterm(value->type == OBJ_INT ? OBJ_BIGINT : value->type, nullptr);
    return error;
}

object *builtin_select_field(object *value, const char *name)
{
    if (value->type != OBJ_RECORD) return select_by_type(value, name);
    object *found = env_get((named_list)value->value, name);
    return found ? found : unknown_field(name);
}

/* --- the handlers ------------------------------------------------------------------------------ */

static object *select_by_name(object *value, object *key)
{
    // The conversion consumes key, so only the string is left to free. Failure is read from
    // math_error, not from the returned name.
    char *name = object_take_as_string(key);
    object *result = math_error ? math_error_take() : builtin_select_field(value, name);
    string_free(name);
    return result;
}

/* The index is checked against the value's length, so that every type reports a bad
 * index the same way, with the index expression as the detail. */
static object *select_by_index(object *value, object *key, const node *key_expr)
{
    // Consumes key, which is why the errors below use key_expr as their detail. Indices count from
    // 1: with a length of 3, K = 0 gives INDEX_NEG, K = 4 gives INDEX_TOO_BIG and K = 3 reaches
    // ops_component.
    int k = object_take_short(key);
    if (math_error) return math_error_take();
    if (k <= 0) return error_with_node("INDEX_NEG", key_expr);
    int len = ops_len(value);
    // A value whose length cannot be taken reports it here, before len is compared.
    if (math_error) return math_error_take();
    if (k > len) return error_with_node("INDEX_TOO_BIG", key_expr);
    return ops_component(value, k);
}

object *builtin_comp(node *call, ring *r)
{
    object *value, *key;
    if (object *error = args_eval_pair(call, r, &value, &key)) return error;
    // Guards value alone, since both selection paths take over key.
    on_refusal release([&] { object_release(value); });
    // A STRING key, or one of a type that promotes to STRING, names a field; any other key is
    // treated as an index.
    int by_name = key->type == OBJ_STRING || object_can_promote(key->type, OBJ_STRING);
    object *result = by_name ? select_by_name(value, key)
                             : select_by_index(value, key, call->children[1]);
    object_release(value);
    // The guard holds value by reference, so clearing it leaves nothing to release a second time.
    value = nullptr;
    return result;
}

object *builtin_record_comp(node *call, ring *r)
{
    object *value = eval_expr(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    char *name = nullptr;
    // Set up before the name is fetched, and by reference, so it covers value at once and name as
    // soon as there is one.
    on_refusal release([&] {
        string_free(name);
        object_release(value);
    });
    // The right side of E.F is taken as a name, not evaluated to a value as in Comp; null means
    // the error is in math_error.
    name = eval_var_name(call->children[1], r);
    object *result = name ? builtin_select_field(value, name) : math_error_take();
    string_free(name);
    object_release(value);
    name = nullptr;
    value = nullptr;
    return result;
}

const builtin_binding component_builtins[] = {
    {"Comp",        builtin_comp},
    {" RecordComp", builtin_record_comp},
    {nullptr,       nullptr},
};
