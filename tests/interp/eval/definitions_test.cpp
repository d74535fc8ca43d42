// Tests of the definition machinery: alias rewriting, package self-references, stored functions, ENV.
#include "interp/eval/definitions.h"

#include <gtest/gtest.h>
#include <string>

#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/frontend.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/ops/opmap.h"
#include "interp/eval/ring_env.h"
#include "interp/base/strings.h"
#include "tests/interp/values/value_fixture.h"

/* The whole interpreter once per process; each test ERROR's message is its own code. */
class definitions_test : public ::testing::Test {
protected:
    // One interpreter serves the whole process, so packages, aliases and rings made by one test
    // are still there in the next. The tests therefore use package and ring names of their own, or
    // put back the tables they fill.
    void SetUp() override
    {
        interpreter_start_once();
        static const char *const codes[] = {"CANNOT_DEF", "CANNOT_DEL"};
        error_codes_install(codes);
    }
    // A provoked error leaves state in the shared interpreter; dropping the pending error and the
    // context here keeps it out of the next test.
    void TearDown() override
    {
        object_release(math_error_take());
        err_clear_context();
    }
};

// The node has three children: package, name and argument list. A nested call is therefore reached
// as children[2]->children[0], the path the tests walk. Without an argument the list is still
// present, but empty.
static node *qualified_call(const char *package, const char *name, node *argument = nullptr)
{
    node *args = argument ? node_op1(atom_list, argument) : node_op(atom_list);
    node *parts[3] = {node_literal(package), node_literal(name), args};
    return node_new(builtin_atom(" FUN_APPL"), 3, parts, nullptr);
}

static std::string package_of(const node *call) { return call->children[0]->text; }

// Takes over the caller's reference: the text is copied before the release, since the error owns
// it. A null or a value that is no ERROR gives "", so a definition that wrongly succeeds fails the
// comparison instead of crashing the test.
static std::string message_of(object *error)
{
    std::string text = error && error->type == OBJ_ERROR ? (const char *)error->value : "";
    object_release(error);
    return text;
}

static std::string detail_text() { return err_detail ? err_detail->text : ""; }

/* --- aliases ---------------------------------------------------------------------------- */

TEST_F(definitions_test, alias_check_rewrites_known_aliases_everywhere_in_the_tree)
{
    // The two tables work in parallel: the index at which the map holds a name is the slot of its
    // target, a string pointer stored as an integer. This target is a literal, so only the map is
    // freed at the end.
    name_map names = name_map_new();
    std::intptr_t targets[OP_MAP_SIZE] = {};
    int index = name_map_add(&names, "A");
    targets[index] = reinterpret_cast<std::intptr_t>("$lib/algebra");

    /* A.F($own.G(A.H())): the inner call sits in an argument. */
    node *tree = qualified_call("A", "F", qualified_call("$own", "G", qualified_call("A", "H")));
    // Null means that every alias was resolved; the package names are rewritten in the tree
    // itself.
    EXPECT_EQ(alias_check(tree, names, targets), nullptr);
    node *middle = tree->children[2]->children[0];
    node *inner = middle->children[2]->children[0];
    EXPECT_EQ(package_of(tree), "$lib/algebra");
    EXPECT_EQ(package_of(middle), "$own");
    EXPECT_EQ(package_of(inner), "$lib/algebra");
    EXPECT_EQ(alias_check(tree, names, targets), nullptr);   /* a second check finds "$" names */
    node_free(tree);

    /* The first unknown alias comes back, in tree order. */
    tree = qualified_call("A", "F", qualified_call("B", "G", qualified_call("C", "H")));
    // "A" resolves and both "B" and "C" are unknown, so getting "B" shows that the outer call is
    // checked before its argument. The returned string belongs to the caller.
    char *unknown = alias_check(tree, names, targets);
    EXPECT_STREQ(unknown, "B");
    string_free(unknown);
    node_free(tree);
    name_map_free(&names);
}

// A name that begins with "$" is already a package and passes even with null tables; the alias
// inside its argument is still reached and refused.
TEST_F(definitions_test, alias_check_without_a_table_refuses_every_alias)
{
    node *tree = qualified_call("$pkg", "F", qualified_call("A", "G"));
    char *unknown = alias_check(tree, nullptr, nullptr);
    EXPECT_STREQ(unknown, "A");
    string_free(unknown);
    node_free(tree);
}

TEST_F(definitions_test, alias_table_refuses_the_alias_beyond_its_capacity)
{
    // Needs an empty alias table on entry: one alias already bound would make a bind fail before
    // ALIAS_MAX is reached.
    for (int i = 0; i < ALIAS_MAX; i++)
        ASSERT_EQ(alias_bind(("A" + std::to_string(i)).c_str(), "$pkg"), 0) << i;
    EXPECT_EQ(alias_bind("OneTooMany", "$pkg"), -1);
    // A refused bind must leave no name behind, or a later lookup would find an alias without a
    // target.
    EXPECT_EQ(name_map_find(alias_names, "OneTooMany"), -1);

    /* The command says so with an error naming the alias. */
    node *binding = node_op2(builtin_atom("ALIAS"), node_op1(builtin_atom("Var"), node_literal("Late")),
                             node_op1(builtin_atom(" PKG_ID"), node_literal("$pkg")));
    node *command = node_op1(builtin_atom(" ALIAS_CMD"), binding);
    EXPECT_EQ(message_of(def_alias_cmd(command, cur_ring)), "CANNOT_DEF");
    EXPECT_EQ(detail_text().rfind("alias Late", 0), 0u);
    EXPECT_EQ(name_map_find(alias_names, "Late"), -1);
    node_free(command);
    EXPECT_EQ(alias_bind("A7", "$other"), 0);                 /* rebinding needs no room */
    EXPECT_STREQ(reinterpret_cast<const char *>(alias_targets[name_map_find(alias_names, "A7")]),
                 "$other");

    /* Leave an empty table to the other tests. */
    for (auto &target : alias_targets) {
        // The table owns its target strings, so they are freed one by one, and each slot is zeroed
        // so that no freed pointer stays in it.
        string_free(reinterpret_cast<char *>(target));
        target = 0;
    }
    name_map_free(&alias_names);
    alias_tables_init();
}

// Only the bare "$" is replaced. The walk must go on through the "$other" call, which stays as it
// is, to reach the "$" in its argument.
TEST_F(definitions_test, self_references_name_the_package)
{
    node *tree = qualified_call("$", "F", qualified_call("$other", "G", qualified_call("$", "H")));
    pkg_set_self_refs(tree, "$mine");
    EXPECT_EQ(package_of(tree), "$mine");
    node *middle = tree->children[2]->children[0];
    EXPECT_EQ(package_of(middle), "$other");
    EXPECT_EQ(package_of(middle->children[2]->children[0]), "$mine");
    node_free(tree);
}

/* --- stored functions --------------------------------------------------------------------- */

static node *definition(const char *name, node *params, const char *body_text, const char *help)
{
    // The order of the children is what define_function reads: name, parameters, body, flag, help.
    // The body is a plain string node, which lets a test recognise the stored body by its text.
    node *parts[5] = {
        node_literal(name), params, node_string(body_text), node_op(atom_false),
        help ? node_string(help) : node_op(builtin_atom("Null")),
    };
    return node_new(builtin_atom(" DEFINE"), 5, parts, nullptr);
}

static node *params_of(int count)
{
    // Room for eight parameters, so count must not exceed 8.
    node *params[8];
    for (int i = 0; i < count; i++) params[i] = node_literal(("X" + std::to_string(i)).c_str());
    return node_new(atom_list, count, count ? params : nullptr, nullptr);
}

TEST_F(definitions_test, redefinition_keeps_the_id_and_replaces_everything_else)
{
    int package = op_map_init("$defs_test");
    node *first = definition("F", params_of(2), "first", "old help");
    // Null is success. The definition tree stays with the test, which frees it at the end.
    ASSERT_EQ(define_function(package, first, nullptr), nullptr);
    int id = op_map_lookup(package, "F");
    ASSERT_NE(id, not_found_id);
    op_map_entry *entry = op_map_entry_of(id);
    EXPECT_EQ(entry->arity, 2);
    EXPECT_STREQ(entry->help, "old help");
    ASSERT_EQ(entry->body->count, 3);                         /* parameters, body, flag */
    EXPECT_STREQ(entry->body->children[1]->children[0]->text, "first");

    node *second = definition("F", node_op(builtin_atom(" DOTS")), "second", nullptr);
    ASSERT_EQ(define_function(package, second, nullptr), nullptr);
    // The id must survive, so that whoever holds it reaches the new definition through
    // op_map_entry_of.
    EXPECT_EQ(op_map_lookup(package, "F"), id);
    entry = op_map_entry_of(id);
    EXPECT_EQ(entry->arity, -1);                              /* any number: ARGV */
    EXPECT_EQ(entry->help, nullptr);
    EXPECT_STREQ(entry->body->children[1]->children[0]->text, "second");
    node_free(first);
    node_free(second);
}

TEST_F(definitions_test, a_full_package_refuses_a_new_function)
{
    int package = op_map_init("$defs_full");
    // Both bounds are included, so every index a package can give out is taken, and "G5" is among
    // the names.
    for (int i = NAME_MAP_FIRST; i <= NAME_MAP_LAST; i++)
        ASSERT_NE(op_map_add(package, ("G" + std::to_string(i)).c_str(), 0), 0);
    node *def = definition("OneTooMany", params_of(0), "body", "help");
    EXPECT_EQ(message_of(define_function(package, def, nullptr)), "CANNOT_DEF");
    EXPECT_EQ(op_map_lookup(package, "OneTooMany"), not_found_id);
    node *again = definition("G5", params_of(1), "body", nullptr);  /* existing: room enough */
    EXPECT_EQ(define_function(package, again, nullptr), nullptr);
    node_free(def);
    node_free(again);
}

/* --- the ring environment ----------------------------------------------------------------- */

static ring *registered_ring(const char *name)
{
    // The pointer returned is borrowed: it is valid only while the environment or a value holds
    // the ring.
    ring *r = ring_new(name, 1, 7, nullptr, nullptr, nullptr, 0, 1);
    env_register_ring(r);
    ring_release(r);   /* ENV's reference keeps it */
    return r;
}

TEST_F(definitions_test, deleting_a_ring_that_values_still_use_renames_it)
{
    ring *used = registered_ring("Rused");
    object *value = object_new_ring(ring_ref(used));           /* a value holds the ring */
    // env_find_ring hands out a counted reference. env_delete_ring takes it over, so nothing is
    // released here, unlike the plain lookup further down.
    object *result = env_delete_ring(env_find_ring("Rused"));
    EXPECT_EQ(result, null_object);
    object_release(result);
    EXPECT_EQ(env_find(ring_env, "Rused"), nullptr);           /* the name is free */
    EXPECT_EQ(std::string(used->name).rfind("Rused#", 0), 0u);
    // Copied because the ring's own name goes with the ring, and the last lookup comes after that.
    std::string renamed = used->name;
    ring *same = env_find_ring(used->name);
    EXPECT_EQ(same, used);
    ring_release(same);
    object *second = object_new_ring(ring_ref(used));          /* a second value */
    object_release(value);
    EXPECT_NE(env_find(ring_env, renamed.c_str()), nullptr);   /* still used */
    object_release(second);                                     /* the last value goes */
    EXPECT_EQ(env_find(ring_env, renamed.c_str()), nullptr);   /* and the ring with it */

    // No value holds this ring, so deletion removes it at once, without a renaming.
    registered_ring("Runused");
    result = env_delete_ring(env_find_ring("Runused"));
    EXPECT_EQ(result, null_object);
    object_release(result);
    EXPECT_EQ(env_find(ring_env, "Runused"), nullptr);
}

TEST_F(definitions_test, a_locked_ring_is_not_deleted_and_its_long_name_is_cut_safely)
{
    // With 300 characters, the detail has to be cut to ERR_DETAIL_MAX, yet both its start and the
    // closing reason must survive.
    std::string long_name(300, 'R');
    ring *locked = registered_ring(long_name.c_str());
    locked->locked = 1;
    EXPECT_EQ(message_of(env_delete_ring(env_find_ring(long_name.c_str()))), "CANNOT_DEL");
    std::string detail = detail_text();
    EXPECT_LE(detail.size(), (size_t)ERR_DETAIL_MAX);
    EXPECT_EQ(detail.rfind("ring RRR", 0), 0u);
    EXPECT_NE(detail.find("(is locked)"), std::string::npos);
    EXPECT_NE(env_find(ring_env, long_name.c_str()), nullptr);
    // Unlocked so that the deletion succeeds and the ring does not stay in the shared environment.
    locked->locked = 0;
    object_release(env_delete_ring(env_find_ring(long_name.c_str())));
}
