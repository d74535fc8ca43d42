// Functions and packages as values: Function, Call, Packages, Starting and package file names.
#include <cstring>
#include <initializer_list>

#include "interp/builtins/bi_system.h"
#include "interp/builtins/builtins.h"
#include "interp/eval/eval_atoms.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/eval/eval_handlers.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/ops/opmap.h"
#include "interp/base/strings.h"
#include "interp/values/ufun.h"

// Turns names into FUNCTION values, calls such values, and lists packages and the names inside
// them. A name is first settled to a package, either by searching the operator maps or by
// package_load, which may read the package's file, and function_value then makes the object.
// Failures end up as error objects that the handlers return; those left pending in math_error by
// package_load or by argument evaluation are collected with math_error_take. Texts obtained from
// arg_text belong to the handler, which frees them on each way out.
static const char builtin_package[] = "$vemra/builtin";

// The builtin package is answered from the constant, the same text builtin_call compares with to
// refuse builtins; other indexes go through the name map.
static const char *package_name(int package)
{
    return package == PKG_BUILTIN ? builtin_package : name_map_name(package_names, package);
}

static object *function_value(const char *package, const char *name)
{
    ufun *f = ufun_of(package, name);
    if (f) return object_new_function(f);
    object *error = error_by_name("UNKN_OP");
    err_set_detailf("%s.%s", package, name);
    return error;
}

/* The function of an unqualified name: the user's, the library's, or the builtin. */
static object *function_anywhere(const char *name)
{
    int package;
    // The id only tells whether the name exists; what is used afterwards is the package index,
    // read only once the search has succeeded.
    if (op_map_find_any(name, &package) == not_found_id) return error_with_detail("UNKN_OP", name);
    return function_value(package_name(package), name);
}

// Describe uses this too: it drops a result that is not a FUNCTION and evaluates its argument as
// an expression instead.
object *function_of_name(const char *name) { return function_anywhere(name); }

static object *function_in(const char *package, const char *name)
{
    // Tested before package_load, which would run Source on the text of any package not yet
    // loaded.
    if (package[0] != '$') return error_with_detail("BAD_PKG_NAME", package);
    if (package_load(package) < 0) return math_error_take();
    return function_value(package, name);
}

/* Function("P.Name"), Function("Name") or Function("P", "Name"); an empty package part
   means no package. */
object *builtin_function(node *call, ring *r)
{
    if (call->count < 1 || call->count > 2) return error_by_name("BAD_PARAMS_NUM");
    object *error = nullptr;
    char *first = arg_text(call->children[0], r, &error);
    // Evaluated only if the first text was obtained, so a failed first argument keeps its own
    // error.
    char *second = first && call->count == 2 ? arg_text(call->children[1], r, &error) : nullptr;
    if (error) {
        string_free(first);
        return error;
    }
    char *package = first, *name = second;
    if (!second) {
        // The text is cut in place at its first dot: "$a/b.F" becomes package "$a/b" and name "F".
        // With two arguments nothing is split.
        char *dot = std::strchr(first, '.');
        name = dot ? dot + 1 : first;
        if (dot) *dot = 0;
        else package = nullptr;
    }
    // package and name point into first and second, so the lookup must finish before those are
    // freed.
    object *result = package && package[0] ? function_in(package, name) : function_anywhere(name);
    string_free(first);
    string_free(second);
    return result;
}

/* Call(F, arguments): F must be a function defined in the language. */
object *builtin_call(node *call, ring *r)
{
    if (call->count < 1) return error_by_name("BAD_PARAMS_NUM");
    object *value = eval_expr(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    if (value->type != OBJ_FUNCTION) {
        object_release(value);
        return error_by_name("BAD_PARAMS");
    }
    ufun *f = (ufun *)value->value;
    // A function without a body has nothing for the evaluator to run, so it is refused like a
    // builtin.
    if (std::strcmp(f->package, builtin_package) == 0 || !f->body) {
        object_release(value);
        return error_by_name("CALL_BUILTIN");
    }
    bool passes_on = call->count == 3 && call->children[2]->op == ATOM_ID(" DOTS");
    olist *args = nullptr;
    if (!passes_on) {
        args = eval_args_from(call, 1, r);
        if (math_error) {
            olist_free(args);
            object_release(value);
            return math_error_take();
        }
    }
    object *result = eval_call_function_of(f->package, f->params, f->body, args, nullptr, r);
    // f is borrowed from value, so value is held until the call has returned.
    object_release(value);
    return result;
}

static olist *append_text(olist *list, const char *text)
{
    // The object gets its own copy, as the name still belongs to the name map.
    return olist_append(list, object_new_string(string_dup(text)));
}

object *builtin_packages(node *, ring *)
{
    olist *names = olist_new(0);
    for (int i = NAME_MAP_FIRST; i <= name_map_highest(package_names); i++) {
        const char *name = name_map_name(package_names, i);
        if (name && name[0] != '_') names = append_text(names, name);
    }
    return object_new_list(names);
}

/* The names of a package that begin with prefix, in the order they were made; with an
   empty prefix the internal names (a blank or "_" first) are left out. */
static olist *names_starting(olist *found, int package, const char *prefix)
{
    // An index outside the table, or a package without a map, adds no names and hands the list
    // back as it came.
    op_map *map = package >= 0 && package < OP_MAP_SIZE ? op_maps[package] : nullptr;
    if (!map) return found;
    size_t length = std::strlen(prefix);
    for (int i = NAME_MAP_FIRST; i <= name_map_highest(map->names); i++) {
        const char *name = name_map_name(map->names, i);
        if (!name || std::strncmp(name, prefix, length) != 0) continue;
        if (length == 0 && (name[0] == ' ' || name[0] == '_')) continue;
        found = append_text(found, name);
    }
    return found;
}

object *builtin_starting(node *call, ring *r)
{
    if (call->count < 1) return error_by_name("BAD_PARAMS_NUM");
    object *error = nullptr;
    char *prefix = arg_text(call->children[0], r, &error);
    char *package = prefix && call->count >= 2 ? arg_text(call->children[1], r, &error) : nullptr;
    int index = package ? package_load(package) : 0;
    // A failed load leaves its error pending; taken here, it becomes the result and no list is
    // built.
    if (package && index < 0) error = math_error_take();
    object *result = error;
    if (!error) {
        olist *found = olist_new(0);
        if (package) {
            found = names_starting(found, index, prefix);
        } else {
            // Names come grouped by package in this order, and one found in two packages is listed
            // twice.
            for (int p : {PKG_BUILTIN, PKG_VEMLIB, PKG_USER}) found = names_starting(found, p, prefix);
        }
        result = object_new_list(found);
    }
    string_free(prefix);
    string_free(package);
    return result;
}

/* A package name written in the program stands for its file. */
object *builtin_pkg_id(node *call, ring *)
{
    // The name is read straight from the node's text; nothing is evaluated or loaded.
    const node *literal = call->count > 0 ? call->children[0] : nullptr;
    if (!literal || !literal->text) return error_by_name("BAD_PKG_NAME");
    return object_new_string(pkg_file_name(literal->text));
}
