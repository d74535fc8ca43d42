// Helpers of the builtin handlers: evaluating all arguments, and errors that carry a node.
#include "interp/builtins/bi_args.h"

#include <new>

#include "interp/builtins/builtins.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"

/* A refused allocation in a later argument releases the earlier ones on its way. */
object *args_eval_all(node *call, ring *r, std::vector<object *> &values)
{
    values.clear();
    // With room reserved for every argument, push_back below never allocates, so a value just
    // evaluated cannot be lost before the list holds it.
    values.reserve(call->count);
    try {
        for (int i = 0; i < call->count; i++) {
            object *value = eval_expr(call->children[i], r);
            if (value->type == OBJ_ERROR) {
                args_release(values);
                return value;
            }
            values.push_back(value);
        }
    } catch (const std::bad_alloc &) {
        args_release(values);
        throw;
    }
    return nullptr;
}

void args_release(std::vector<object *> &values)
{
    for (object *value : values) object_release(value);
    values.clear();
}

// Reads children 0 and 1 without looking at count, so the call must have both. After a non-null
// return the caller must neither use nor release *first and *second.
object *args_eval_pair(node *call, ring *r, object **first, object **second)
{
    *first = eval_expr(call->children[0], r);
    if ((*first)->type == OBJ_ERROR) return *first;
    try {
        *second = eval_expr(call->children[1], r);
    } catch (const std::bad_alloc &) {
        object_release(*first);
        throw;
    }
    if ((*second)->type == OBJ_ERROR) {
        object_release(*first);
        return *second;
    }
    return nullptr;
}

object *error_with_node(const char *code, const node *detail)
{
    object *error = error_by_name(code);
    // The detail goes into the shared error state, not through the object, so it has to follow the
    // making of its own ERROR.
    err_set_detail_node(detail);
    return error;
}

object *error_naming(const char *code, const char *name)
{
    node *literal = node_string(name);
    object *error = error_with_node(code, literal);
    // The error keeps its own copy, so the temporary literal ends here.
    node_free(literal);
    return error;
}

object *error_in_context(object *error, const node *where)
{
    err_set_statement(where);
    return error;
}

int node_is_var(const node *n)
{
    static int var_id = 0;
    // An id that is not positive is looked up again at the next call, so a failed lookup is not
    // remembered.
    if (var_id <= 0) var_id = builtin_id("Var");
    return n && var_id > 0 && n->op == var_id;
}
