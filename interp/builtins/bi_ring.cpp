// Builtins of rings and indeterminates.
#include "interp/builtins/bi_ring.h"

#include "algebra/ordering.h"
#include "algebra/ordering_value.h"
#include "algebra/ring.h"
#include "algebra/ring_define.h"
#include "interp/builtins/builtins.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/ops/ops_internal.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"
#include "interp/base/strings.h"

/* The ring of the optional ring-expression argument, else the handler's ring; a
 * reference of the caller's, or null with math_error.  A ring written with modifiers
 * (Ord(Q[x, y], Lex)) comes as " RING_MODIFIERS"(ring expression, modifier, ...). */
ring *ring_argument(node *call, ring *r)
{
    // A reference is taken even for the ring passed in, so that callers can release the result
    // without asking where it came from.
    if (call->count == 0) return ring_ref(r);
    node *arg = call->children[0];
    if (arg->op != builtin_id(" RING_MODIFIERS") || arg->count < 1) return ring_eval_expr(arg, r);
    // Child 0 is the ring expression and the rest are modifiers: for Ord(Q[x, y], Lex) arg has 2
    // children, so this node gets 1, Lex. The children still belong to arg, which is why they are
    // cleared before node_free.
    node *modifiers = node_new_borrowing(arg->op, arg->count - 1, arg->children + 1, nullptr);
    object *value = ring_define(arg->children[0], modifiers, r);
    for (int i = 0; i < modifiers->count; i++) modifiers->children[i] = nullptr;   /* borrowed */
    node_free(modifiers);
    if (value->type == OBJ_ERROR) {
        // Callers of this function see only a null pointer, so the error object is moved to
        // math_error, where ring_query picks it up.
        math_error_set(value);
        return nullptr;
    }
    // The reference has to be taken before value is released, as value may hold the last one.
    ring *defined = ring_ref(reinterpret_cast<ring *>(value->value));
    object_release(value);
    return defined;
}

/* Runs a query on the ring argument and releases it. */
static object *ring_query(node *call, ring *r, object *(*query)(const ring *))
{
    // The target is owned here, whichever form the argument had. The query borrows it and must
    // finish before the release, so its result may not rely on this reference.
    ring *target = ring_argument(call, r);
    if (!target) return math_error_take();
    on_refusal release([target] { ring_release(target); });
    object *result = query(target);
    ring_release(target);
    return result;
}

// Checks the size first: a ring with 3 indeterminates needs 3 * 3 = 9 entries. The cast makes the
// product a long instead of an int. A ring that is not polynomial skips this test and is answered
// by NON_POLY_RING when no ordering can be built.
static object *query_ord(const ring *target)
{
    /* the n^2 entries of a table past the limit are refused before anything is built */
    if (ring_is_poly_ring(target) && (long)target->nvars * target->nvars > OPS_MAX_TABLE_ENTRIES)
        return error_with_detail("TOO_BIG", "(ordering matrix)");
    ordmat *m = ring_build_ordering(target);
    if (!m) return error_by_name("NON_POLY_RING");
    olist *rows;
    {
        on_refusal drop([m] { ordmat_free(m); });
        // The guard covers only this call; after the block m is freed by hand, whether or not rows
        // is null.
        rows = ordmat_to_matrix(m);   /* n^2 entries: may be refused */
    }
    ordmat_free(m);
    return rows ? object_new_mat(rows) : math_error_take();
}

static object *query_num_indets(const ring *target) { return object_new_int(target->nvars); }

static object *query_characteristic(const ring *target)
{
    // Codes below 2 are all reported as 0, so a code of 5 gives 5 while 1, 0 or a negative code
    // gives 0.
    return object_new_int(target->char_code >= 2 ? target->char_code : 0);
}

// The two queries test different values of one field, so they are never both true, and for a value
// other than 1 or 2 both are false.
static object *query_is_pos_to(const ring *target) { return object_new_bool(target->module_order == 2); }
static object *query_is_to_pos(const ring *target) { return object_new_bool(target->module_order == 1); }

static object *bi_ord(node *call, ring *r) { return ring_query(call, r, query_ord); }
static object *bi_num_indets(node *call, ring *r) { return ring_query(call, r, query_num_indets); }
static object *bi_characteristic(node *call, ring *r) { return ring_query(call, r, query_characteristic); }
static object *bi_is_pos_to(node *call, ring *r) { return ring_query(call, r, query_is_pos_to); }
static object *bi_is_to_pos(node *call, ring *r) { return ring_query(call, r, query_is_to_pos); }

// Answers with the global current ring, not the ring the call is evaluated in, and gives the new
// object a reference of its own.
static object *bi_current_ring(node *, ring *) { return object_new_ring(ring_ref(cur_ring)); }

/* Ring(R) or Ring("R"): the ring registered under the name. */
static object *bi_ring(node *call, ring *r)
{
    node *arg = call->children[0];
    char *name;
    // A bare name is read as a name and not evaluated as a variable, so Ring(R) works without R
    // having a value. Any other expression is evaluated and turned into a string.
    if (arg->op == builtin_atom("Var") || arg->op == atom_nbs) {
        name = eval_var_name(arg, r);
    } else {
        object *value = eval_expr(arg, r);
        if (value->type == OBJ_ERROR) return value;
        name = object_take_as_string(value);
    }
    if (!name) return math_error_take();
    ring *found = ring_find_named(name);
    string_free(name);
    // The reference from the lookup passes straight into the new object, so nothing is released
    // here.
    return found ? object_new_ring(found) : math_error_take();
}

static object *bi_ring_env(node *call, ring *r)
{
    // Without an argument this names the ring of the call, with one the ring of the value. No
    // ring, or a ring without a name, gives the empty string and not an error.
    if (call->count == 0) return object_new_string(string_dup(r && r->name ? r->name : ""));
    object *value = eval_expr(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    const ring *owner = value->ring;
    // The name is copied while value is still held, because owner is only borrowed from it.
    object *name = object_new_string(string_dup(owner && owner->name ? owner->name : ""));
    object_release(value);
    return name;
}

static object *bi_limits(node *, ring *)
{
    named_list record = env_new();
    // The record takes over each integer object, so none of them is released here.
    record_set_field_take(&record, "MaxExp", object_new_int(2147483647));
    record_set_field_take(&record, "MaxChar", object_new_int(RING_MAX_CHAR));
    return object_new_record(record);
}

// Ends with a null pair in place of a count, so new bindings must go above it.
const builtin_binding ring_builtins[] = {
    {" USE",            ring_cmd_use},
    {" DEFINE_RING",    ring_cmd_define},
    {" DEFINE_AND_USE", ring_cmd_define_and_use},
    {" COCOLON",        ring_cmd_cocolon},
    {"CurrentRing",     bi_current_ring},
    {"Ring",            bi_ring},
    {"RingEnv",         bi_ring_env},
    {"Ord",             bi_ord},
    {"NumIndets",       bi_num_indets},
    {"Characteristic",  bi_characteristic},
    {"IsPosTo",         bi_is_pos_to},
    {"IsToPos",         bi_is_to_pos},
    {"VemraLimits",     bi_limits},
    {"Indet",           bi_indet},
    {" INDET",          bi_indet_ref},
    {"IndetName",       bi_indet_name},
    {"IndetInd",        bi_indet_ind},
    {"IndetIndex",      bi_indet_index},
    {"Map",             bi_map},
    {"InElim",          bi_in_elim},
    {nullptr, nullptr},
};
