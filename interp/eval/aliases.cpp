// Package aliases: the global and the per-statement alias tables, and the rewriting of qualified calls.
#include "interp/eval/definitions.h"

#include <cstring>
#include <vector>

#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"
#include "interp/base/strings.h"

/* --- rewriting qualified calls ------------------------------------------------------------ */

static bool is_qualified_call(const node *n)
{
    static int fun_appl = 0;
    if (!fun_appl) fun_appl = builtin_atom(" FUN_APPL");
    return n->op == fun_appl && n->count == 3 && n->children[0]->op == atom_nbs &&
           n->children[0]->text;
}

/* The first child that a walk visits by recursion: 1 when the first child continues a
   chain of operators, which the walk follows in a loop instead. */
static int first_visited(const node *tree)
{
    return tree->count > 0 && node_continues_chain(tree, tree->children[0]) ? 1 : 0;
}

/* Set by alias_check when a rewritten call names its package by a name without "$",
   which a later check would read as an alias again. */
static bool left_alias_form = false;

/* The literal's text replaced, the new copy made first: refused, the tree keeps a text of
   its own, which its release (and the context of the memory error) reads. */
static void node_set_text(node *literal, const char *text)
{
    char *copy = string_dup(text);
    string_free(literal->text);
    literal->text = copy;
}

char *alias_check(node *tree, name_map names, const std::intptr_t *targets)
{
    for (; tree; tree = first_visited(tree) ? tree->children[0] : nullptr) {
        if (is_qualified_call(tree)) {
            node *package = tree->children[0];
            if (package->text[0] != '$') {
                int index = names ? name_map_find(names, package->text) : -1;
                const char *target = index > 0 ? reinterpret_cast<const char *>(targets[index]) : nullptr;
                if (!target) return string_dup(package->text);
                if (target[0] != '$') left_alias_form = true;
                node_set_text(package, target);
            }
        }
        for (int i = first_visited(tree); i < tree->count; i++)
            if (char *unknown = alias_check(tree->children[i], names, targets)) return unknown;
    }
    return nullptr;
}

/* A check that succeeded leaves every qualified call naming its package by "$" name, so
   running the statement again would find nothing to do: the statement is marked and
   skips the walk from then on. */
char *alias_check_statement(node *statement)
{
    if (statement->alias_free) return nullptr;
    left_alias_form = false;
    char *unknown = alias_check(statement, alias_names, alias_targets);
    if (!unknown && !left_alias_form) statement->alias_free = 1;
    return unknown;
}

void pkg_set_self_refs(node *tree, const char *package)
{
    for (; tree; tree = first_visited(tree) ? tree->children[0] : nullptr) {
        if (is_qualified_call(tree) && std::strcmp(tree->children[0]->text, "$") == 0)
            node_set_text(tree->children[0], package);
        for (int i = first_visited(tree); i < tree->count; i++) pkg_set_self_refs(tree->children[i], package);
    }
}

/* --- the tables ------------------------------------------------------------------------- */

static int alias_bind_in(name_map *names, std::intptr_t *targets, const char *alias,
                         const char *target, bool replace)
{
    int index = replace ? name_map_find(*names, alias) : -1;
    if (index < NAME_MAP_FIRST) index = name_map_add(names, alias);
    if (index == not_found_id) return -1;
    string_free(reinterpret_cast<char *>(targets[index]));
    targets[index] = reinterpret_cast<std::intptr_t>(string_dup(target));
    return 0;
}

int alias_bind(const char *alias, const char *target)
{
    alias_tables_init();
    return alias_bind_in(&alias_names, alias_targets, alias, target, true);
}

static void alias_targets_clear(std::intptr_t *targets)
{
    for (int i = 0; i < OP_MAP_SIZE; i++) {
        string_free(reinterpret_cast<char *>(targets[i]));
        targets[i] = 0;
    }
}

/* --- the commands ------------------------------------------------------------------------ */

/* A binding is " ALIAS"(Var(alias), " PKG_ID"(literal package name)). */
static const char *binding_target(const node *binding)
{
    const node *package = binding->children[1];
    return package->count > 0 ? package->children[0]->text : package->text;
}

static object *refuse_alias(const char *alias)
{
    object *error = error_by_name("CANNOT_DEF");
    err_set_detailf("alias %s: no more than %d aliases", alias, (int)ALIAS_MAX);
    return error;
}

/* Binds every alias of the list in the tables that are installed now. */
static object *bind_all(const node *bindings, ring *r, bool replace)
{
    for (int i = 0; i < bindings->count; i++) {
        const node *binding = bindings->children[i];
        char *alias = eval_var_name(binding->children[0], r);
        if (!alias) return math_error_take();
        int status = alias_bind_in(&alias_names, alias_targets, alias, binding_target(binding),
                                   replace);
        object *error = status == 0 ? nullptr : refuse_alias(alias);
        string_free(alias);
        if (error) return error;
    }
    return object_ref(null_object);
}

object *def_alias_cmd(node *call, ring *r)
{
    alias_tables_init();
    return bind_all(call, r, true);
}

/* The global tables step aside while the statement runs: inside it only its own aliases
   exist.  They come back on every path, the error path included. */
object *def_alias_in(node *call, ring *r)
{
    alias_tables_init();
    name_map saved_names = alias_names;
    std::vector<std::intptr_t> saved_targets(alias_targets, alias_targets + OP_MAP_SIZE);
    alias_names = name_map_new();
    for (auto &target : alias_targets) target = 0;

    /* A second binding of the same alias adds a second entry, which is never found. */
    object *result = bind_all(call->children[0], r, false);
    if (result == null_object) {
        object_release(result);
        char *unknown = alias_check(call->children[1], alias_names, alias_targets);
        if (unknown) {
            result = error_with_detail("UNDEF_ALIAS", unknown);
            string_free(unknown);
        } else {
            result = eval_statement(call->children[1]);
        }
    }

    alias_targets_clear(alias_targets);
    name_map_free(&alias_names);
    alias_names = saved_names;
    std::copy(saved_targets.begin(), saved_targets.end(), alias_targets);
    return result;
}

/* [[alias, target], ...] in the order the aliases were first defined. */
object *bi_aliases(node *, ring *)
{
    alias_tables_init();
    olist *list = olist_new(0);
    for (int i = NAME_MAP_FIRST; i <= name_map_highest(alias_names); i++) {
        const char *target = reinterpret_cast<const char *>(alias_targets[i]);
        if (!target) continue;
        olist *pair = olist_new(2);
        olist_put(pair, 1, object_new_string(string_dup(name_map_name(alias_names, i))));
        olist_put(pair, 2, object_new_string(string_dup(target)));
        list = olist_append(list, object_new_list(pair));
    }
    object *result = object_new_list(list);
    string_free(result->tag);
    result->tag = string_dup("Aliases");
    return result;
}
