// Stand-in for the evaluator until it exists: weak definitions, which the real ones replace.
//
// The handlers of several areas call the evaluator.  So that they link (and can be tried
// on hand-built trees) before it exists, this file gives the few entry points they use a
// minimal weak body: string and integer literals, and builtins called by their id.  The
// real definitions are strong and win at link time; delete this file once they exist.
#include "interp/eval.h"

#include <cstdlib>

#include "interp/builtins.h"
#include "interp/convert.h"
#include "interp/error.h"
#include "interp/node.h"
#include "interp/object.h"
#include "interp/olist.h"
#include "interp/opmap.h"
#include "interp/strings.h"

#define STANDIN __attribute__((weak))

STANDIN object *eval_expr(node *n, ring *r)
{
    if (n->op == atom_string && n->count == 1) return object_new_string(string_dup(n->children[0]->text));
    if (n->op == atom_nbs) return object_new_integer(std::atoll(n->text));
    if (n->op == atom_true || n->op == atom_false) return object_new_bool(n->op == atom_true);
    if (n->op > 0 && n->op < BUILTIN_TABLE_SIZE && builtin_handlers[n->op])
        return builtin_handlers[n->op](n, r);
    return error_with_detail("UNAVAILABLE", op_name(n->op));
}

STANDIN object *eval_expr_catch(node *n, ring *r) { return eval_expr(n, r); }

STANDIN object *eval_statement(node *statement) { return eval_expr(statement, nullptr); }

STANDIN object *eval_statement_in_ring(node *statement, ring *r) { return eval_expr(statement, r); }

STANDIN int eval_int(node *n, ring *r)
{
    object *value = eval_expr(n, r);
    if (value->type == OBJ_ERROR) {
        math_error_set(value);
        return 0;
    }
    return object_take_short(value);
}

/* Var(literal) or a bare literal. */
STANDIN char *eval_var_name(node *n, ring *)
{
    if (n->op == atom_nbs) return string_dup(n->text);
    if (n->count == 1 && n->children[0]->op == atom_nbs) return string_dup(n->children[0]->text);
    math_error_set(error_by_name("EXPECTED_VAR"));
    return nullptr;
}

STANDIN int node_parse_int(const node *literal) { return std::atoi(literal->text); }

/* An expression whose value is a single indeterminate of r. */
STANDIN int eval_indet_arg(node *n, ring *r)
{
    object *value = eval_expr(n, r);
    if (value->type == OBJ_ERROR) {
        math_error_set(value);
        return -1;
    }
    return object_take_indet(value);
}

STANDIN object *eval_single_or_list(node *call, ring *r)
{
    if (call->count == 1) return eval_expr(call->children[0], r);
    olist *values = olist_new(call->count);
    for (int i = 0; i < call->count; i++) {
        object *value = eval_expr(call->children[i], r);
        if (value->type == OBJ_ERROR) {
            olist_free(values);
            return value;
        }
        olist_put(values, i + 1, value);
    }
    return object_new_list(values);
}
