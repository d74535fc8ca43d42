// Test support for handlers: statements parsed from text, builtins called on parsed arguments.
#pragma once

#include <string>
#include <vector>

#include "interp/builtins/builtins.h"
#include "tests/interp/lang/lang_fixture.h"

/* The tree of one statement. */
inline node *parse_one_statement(const std::string &text)
{
    lang_input(text);
    return lang_next_tree();
}

/* Parses one statement and runs its handler in the ring r. */
inline object *run_statement(const std::string &text, ring *r)
{
    node *tree = parse_one_statement(text);
    object *result = builtin_handlers[tree->op](tree, r);
    node_free(tree);
    return result;
}

/* The builtin called in the ring r with the expression statements' trees as arguments
 * (the parser leaves calls for the evaluator to resolve). */
inline object *call_builtin(const char *name, std::initializer_list<const char *> args, ring *r)
{
    std::vector<node *> children;
    for (const char *arg : args) {
        node *statement = parse_one_statement(std::string(arg) + ";");
        children.push_back(statement->children[0]);
        statement->children[0] = node_op(atom_nbs);
        node_free(statement);
    }
    node *n = node_new(builtin_id(name), (int)children.size(), children.data(), nullptr);
    object *result = builtin_handlers[n->op](n, r);
    node_free(n);
    return result;
}
