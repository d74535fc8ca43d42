// Calls by name: package aliases, resolution against the packages with the in-place rewrite, Define.
#include <cstring>

#include "algebra/ring.h"
#include "interp/builtins/builtins.h"
#include "interp/eval/eval_atoms.h"
#include "interp/eval/definitions.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/eval/eval_handlers.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/ops/opmap.h"
#include "interp/base/strings.h"

object *builtin_define(node *call, ring *r)
{
    /* No alias is defined inside a definition: the table is empty. */
    if (char *alias = alias_check(call, nullptr, nullptr)) {
        object *error = error_by_name("CANNOT_USE_ALIAS");
        err_set_detail(alias);
        string_free(alias);
        err_set_statement(call);
        return error;
    }
    object *error = define_function(PKG_USER, call, r);
    return error ? error : object_ref(null_object);
}

/* --- resolution ---------------------------------------------------------------------------------- */

static object *unknown_package(const char *package)
{
    object *error = error_by_name("UNKN_PKG");
    err_set_detail(package);
    return error;
}

/* The package's index, reading its file first when it is not loaded; -1 with the error
   pending when it cannot be had. */
int package_load(const char *package)
{
    int index = op_map_package(package);
    if (index >= 0) return index;
    node *source = node_op1(ATOM_ID("Source"), node_string(package));
    object *result = eval_expr(source, cur_ring);
    node_free(source);
    bool failed = result->type == OBJ_ERROR;
    object_release(result);
    if (!failed) {
        err_clear_context();
        index = op_map_package(package);
    }
    if (index < 0) math_error_set(unknown_package(package));
    return index;
}

/* The id a call names, or not_found_id with the error pending. */
static int resolve_id(node *call)
{
    if (call->count == 2) {
        int package;
        int id = op_map_find_any(call->children[0]->text, &package);
        if (id == not_found_id) {
            math_error_set(error_by_name("UNKN_OP"));
            err_set_detail(call->children[0]->text);
        }
        return id;
    }
    const char *package = call->children[0]->text, *name = call->children[1]->text;
    int index = package_load(package);
    if (index < 0) return not_found_id;
    int id = op_map_lookup(index, name);
    if (id == not_found_id) {
        math_error_set(error_by_name("UNKN_OP"));
        err_set_detailf("%s.%s", package, name);
    }
    return id;
}

/* The call node becomes a direct call of id whose children are the arguments. */
static void rewrite_call(node *call, int id)
{
    node *args = call->children[call->count - 1];
    if (args->op == ATOM_ID(" DOTS")) {
        args = node_new_borrowing(atom_list, 1, &args, nullptr);   /* refused, the call keeps its " DOTS" */
        call->children[call->count - 1] = args;
    }
    node *old = node_alloc();   /* first: once the arguments move, nothing may be refused */
    node *direct;
    {
        on_refusal release([old] { rum_delete(old); });
        direct = node_new_borrowing(id, args->count, args->children, nullptr);
    }
    for (int i = 0; i < args->count; i++) args->children[i] = nullptr;
    *old = *call;          /* the old name literals and argument list, freed as one tree */
    *call = *direct;
    direct->count = 0;
    direct->children = nullptr;
    node_free(direct);
    node_free(old);
}

int fun_appl_resolve(node *call)
{
    bool shaped = (call->count == 2 || call->count == 3) && call->children[0]->text &&
                  (call->count == 2 || call->children[1]->text);
    int id = shaped ? resolve_id(call) : not_found_id;
    if (!shaped) math_error_set(error_by_name("UNKN_OP"));
    if (id != not_found_id) {
        node *args = call->children[call->count - 1];
        op_map_entry *entry = op_map_entry_of(id);
        bool any = !entry || entry->arity == -1 || args->op == ATOM_ID(" DOTS");
        if (any || entry->arity == args->count) {
            eval_keep_written_form();
            rewrite_call(call, id);
            return 1;
        }
        math_error_set(error_by_name("BAD_PARAMS_NUM"));
    }
    err_set_statement(call);
    return 0;
}

object *builtin_fun_appl(node *call, ring *r)
{
    if (!fun_appl_resolve(call)) return math_error_take();
    return eval_expr(call, r);
}
