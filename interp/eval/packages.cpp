// Function and package definitions: storing functions in a package's operator map, and the Package command.
#include "interp/eval/definitions.h"

#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/base/strings.h"

/* The help child is the Null atom or a node whose first child is the literal text. */
static const char *definition_help(const node *help)
{
    if (!help || help->count == 0 || help->children[0]->op != atom_nbs) return nullptr;
    return help->children[0]->text;
}

object *define_function(int package, node *definition, ring *)
{
    const char *name = definition->children[0]->text;
    const node *params = definition->children[1];
    node *parts[3] = {node_copy(params), node_copy(definition->children[2]),
                      node_copy(definition->children[3])};
    node *handler = node_new(builtin_atom(" HANDLER"), 3, parts, nullptr);
    int arity = params->op == builtin_atom(" DOTS") ? -1 : params->count;
    const char *help = definition_help(definition->children[4]);

    int id = op_map_lookup(package, name);
    int stored = id != not_found_id ? op_map_redefine(package, id, arity, handler, help)
                                    : op_map_add_defined(package, name, arity, handler, help);
    if (stored != 0) return nullptr;
    if (id != not_found_id) node_free(handler);   /* a refused redefinition keeps nothing */
    return error_with_detail("CANNOT_DEF", name);
}

/* PkgName() := "<package>": every package can tell its own name. */
static object *define_pkg_name(int package, const char *name)
{
    node *parts[5] = {
        node_literal("PkgName"),
        node_op(atom_list),
        node_op1(builtin_atom("Return"), node_string(name)),
        node_op(atom_false),
        node_op(builtin_atom("Null")),
    };
    node *definition = node_new(builtin_atom(" DEFINE"), 5, parts, nullptr);
    object *error = define_function(package, definition, nullptr);
    node_free(definition);
    return error;
}

/* Runs $package.Initialize() when the package has one; its ERROR is the result. */
static object *run_initialize(int package, const char *name, ring *r)
{
    if (op_map_lookup(package, "Initialize") == not_found_id) return nullptr;
    node *parts[3] = {node_literal(name), node_literal("Initialize"), node_op(atom_list)};
    node *call = node_new(builtin_atom(" FUN_APPL"), 3, parts, nullptr);
    object *result = eval_expr(call, r);
    if (result->type == OBJ_ERROR) {
        node_free(err_statement);
        err_statement = call;
        return result;
    }
    node_free(call);
    object_release(result);
    return nullptr;
}

/* " PACKAGE"(" PKG_ID"(name), " EXPORT"(definitions...)).  Definitions stored before a
   failing one stay. */
object *def_package(node *call, ring *r)
{
    const char *name = call->children[0]->children[0]->text;
    node *definitions = call->children[1];
    pkg_set_self_refs(definitions, name);
    int package = op_map_init(name);
    if (package < 0) return error_with_detail("CANNOT_DEF", name);
    for (int i = 0; i < definitions->count; i++)
        if (object *error = define_function(package, definitions->children[i], r)) return error;
    if (object *error = define_pkg_name(package, name)) return error;
    if (object *error = run_initialize(package, name, r)) return error;
    return object_ref(null_object);
}
