// Tests of syntax-tree nodes, the core atoms, node lists and the pointer list.
#include "interp/lang/node.h"
#include "interp/ops/opmap.h"
#include "interp/base/pool.h"

#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>

#include "tests/interp/base/refused_in_turn.h"
#include "tests/interp/interpreter_fixture.h"

// Checks how syntax-tree nodes are built, copied and freed, how node lists become nodes, and how
// the underlying pointer list behaves at its ends. The fixture sets up the atoms that the node
// constructors use. Wrapping constructors and list conversions take over what they are given,
// while copies and stack pushes leave the original with the caller, so each test frees just what
// it still owns. The last test repeats some makers under refused memory requests and uses
// same_tree to see that the source tree is unchanged.
class nodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        rum_init();
        node_atoms_init();
    }
};

TEST_F(nodes, core_atoms_come_first_and_once)
{
    EXPECT_EQ(atom_nbs, 2);
    EXPECT_EQ(atom_list, 3);
    EXPECT_EQ(atom_true, 8);
    EXPECT_STREQ(op_name(atom_bind), " BIND");
    // Running the setup again must find every name already present: the highest id stays the same
    // only if nothing was added.
    int highest = name_map_highest(op_maps[PKG_BUILTIN]->names);
    node_atoms_init();
    EXPECT_EQ(name_map_highest(op_maps[PKG_BUILTIN]->names), highest);
    EXPECT_NE(atom_help, atom_ideal);
    EXPECT_GT(atom_help, atom_true);
}

TEST_F(nodes, literal_ignores_children_and_others_ignore_text)
{
    node *kids[3] = {node_int(1), node_int(2), node_int(3)};
    // A literal ignores the count and the array, so the three children still belong to the test,
    // which frees them itself below.
    node *literal = node_new(atom_nbs, 3, kids, "x");
    EXPECT_STREQ(literal->text, "x");
    EXPECT_EQ(literal->count, 0);
    EXPECT_EQ(literal->children, nullptr);
    // A count of 2 with no array must become 0, or code that loops up to count would read through
    // a null pointer.
    node *empty = node_new(atom_list, 2, nullptr, "ignored");
    EXPECT_EQ(empty->children, nullptr);
    EXPECT_EQ(empty->count, 0);
    EXPECT_EQ(empty->text, nullptr);
    for (node *k : kids) node_free(k);
    node_free(literal);
    node_free(empty);
}

TEST_F(nodes, child_arrays_on_both_sides_of_the_pool_limit)
{
    // The same checks run just below and just above the limit, so an array taken one way and freed
    // the other would show up.
    for (int count : {200, 201}) {
        SCOPED_TRACE(count);
        dlist *list = node_list_new();
        for (int i = 0; i < count; i++) node_list_append(list, node_int(i));
        node *n = node_from_list(list, atom_list);
        ASSERT_EQ(n->count, count);
        // Children are numbered from 0, so with 201 of them the last one reads "200".
        EXPECT_STREQ(n->children[count - 1]->text, std::to_string(count - 1).c_str());
        node *copy = node_copy(n);
        // The original goes first: the copy must have its own child array to be usable afterwards.
        node_free(n);
        EXPECT_EQ(copy->count, count);
        node_free(copy);
    }
}

TEST_F(nodes, lists_in_both_orders)
{
    node *empty = node_from_list(node_list_new(), atom_list);
    EXPECT_EQ(empty->count, 0);
    node_free(empty);
    dlist *list = node_list_new1(node_literal("a"));
    node_list_append(node_list_append(list, node_literal("b")), node_literal("c"));
    // node_from_list2 turns the order round: a, b, c in the list become children c, b, a. The list
    // is consumed, so only the node is freed.
    node *reversed = node_from_list2(list, atom_list);
    ASSERT_EQ(reversed->count, 3);
    EXPECT_STREQ(reversed->children[0]->text, "c");
    EXPECT_STREQ(reversed->children[2]->text, "a");
    node_free(reversed);
}

TEST_F(nodes, copy_is_independent)
{
    node *tree = node_bind("field", node_string("value"));
    node *copy = node_copy(tree);
    // Freeing the copy first would damage the tree if the two shared any node or text, and the
    // checks below would then read freed memory.
    node_free(copy);
    ASSERT_EQ(tree->count, 2);
    EXPECT_STREQ(tree->children[0]->text, "field");
    // A string is not a plain literal but an atom_string node with the literal as its only child.
    EXPECT_EQ(tree->children[1]->op, atom_string);
    EXPECT_STREQ(tree->children[1]->children[0]->text, "value");
    node_free(tree);
    node_free(nullptr);
    EXPECT_EQ(node_copy(nullptr), nullptr);
}

TEST_F(nodes, small_constructors)
{
    // A value other than 1 also counts as true.
    node *b = node_bool(5);
    EXPECT_EQ(b->op, atom_true);
    node_free(b);
    node *n = node_int(-42);
    EXPECT_STREQ(n->text, "-42");
    node_free(n);
    node *wrapped = node_noindent(node_literal("x"));
    EXPECT_EQ(wrapped->op, atom_noindent);
    EXPECT_EQ(wrapped->count, 1);
    node_free(wrapped);
}

TEST_F(nodes, stack_push_copies_and_pop_frees)
{
    dlist *stack = nullptr;
    node *statement = node_literal("S");
    // The first push receives a null list and creates it, which is why push takes the address of
    // the pointer.
    node_stack_push(&stack, statement);
    node_stack_push(&stack, statement);
    // Both entries are copies, so the statement can be freed while the stack still holds them.
    node_free(statement);
    EXPECT_EQ(stack->count, 2);
    node_stack_pop(stack);
    node_stack_pop(stack);
    node_stack_pop(stack);   /* empty: nothing happens */
    EXPECT_EQ(stack->count, 0);
    dlist_free(stack);
}

TEST(dlist, pop_and_concat)
{
    rum_init();
    int a = 1, b = 2, c = 3;
    dlist *list = dlist_new();
    EXPECT_EQ(dlist_pop_front(list), nullptr);
    EXPECT_EQ(dlist_pop_back(list), nullptr);
    dlist_push_back(dlist_push_front(list, &a), &b);
    dlist *other = dlist_push_back(dlist_new(), &c);
    dlist *empty = dlist_new();
    EXPECT_EQ(dlist_concat(empty, other), other);    /* empty first: the second itself */
    // Callers must go on with the returned list, since it may be either argument: here it is the
    // first, above it was the second.
    dlist *joined = dlist_concat(list, other);
    EXPECT_EQ(joined, list);
    EXPECT_EQ(joined->count, 3);
    joined = dlist_concat(joined, dlist_new());     /* empty second: count unchanged */
    EXPECT_EQ(joined->count, 3);
    EXPECT_EQ(dlist_pop_back(joined), &c);
    EXPECT_EQ(dlist_pop_front(joined), &a);
    EXPECT_EQ(dlist_pop_front(joined), &b);
    // Both ends must be null after the last pop, or a later push would link to a removed cell.
    EXPECT_EQ(joined->head, nullptr);
    EXPECT_EQ(joined->tail, nullptr);
    dlist_free(joined);
}

/* Same operators, texts and shapes all the way down. */
static bool same_tree(const node *a, const node *b)
{
    // Two nulls are equal; a null and a node are not.
    if (!a || !b) return a == b;
    if (a->op != b->op || a->count != b->count) return false;
    // A missing text differs from an empty one.
    if ((a->text || b->text) && (!a->text || !b->text || std::strcmp(a->text, b->text) != 0)) return false;
    for (int i = 0; i < a->count; i++)
        if (!same_tree(a->children[i], b->children[i])) return false;
    return true;
}

/* Copies and constructors refused at each request in turn: the nodes they were given are
 * freed with their work, the tree copied stays whole, and nothing is kept. */
TEST_F(nodes, makers_refused_keep_nothing)
{
    interpreter_start_once();   /* the operators of chains */
    int sum = op_map_lookup(PKG_BUILTIN, " SUM"), subtract = op_map_lookup(PKG_BUILTIN, " SUBTRACT");
    node *args[2] = {node_literal("x"), node_int(2)};
    /* a + F(x, 2) - b + "c": a chain down the first children, with a call inside */
    node *tree = node_op2(sum, node_op2(subtract, node_op2(sum, node_literal("a"), node_fun_appl("F", 2, args)),
                                        node_literal("b")),
                          node_string("c"));
    // A second copy taken before any refusal, to compare with at the end in case a failed copy
    // altered the tree.
    node *kept = node_copy(tree);
    struct maker_case {
        const char *name;
        std::function<node *()> make;
        const node *expected;   /* or null: any node */
    };
    // Each maker builds its arguments anew on every call, because a refused attempt has already
    // freed those it was given.
    const maker_case cases[] = {
        {"copy of a chain", [=] { return node_copy(tree); }, tree},
        {"node taking its child", [=] { return node_noindent(node_copy(tree)); }, nullptr},
        {"binding of a field", [] { return node_bind("field", node_string("value")); }, nullptr},
        {"call", [] {
             node *one[1] = {node_literal("y")};
             return node_fun_appl("G", 1, one);
         }, nullptr},
    };
    for (const maker_case &c : cases) {
        SCOPED_TRACE(c.name);
        long refused;
        node *made = made_after_refusals(c.make, &refused);
        // Without at least one refusal the case would have tested nothing.
        EXPECT_GT(refused, 0);
        if (c.expected) {
            EXPECT_TRUE(same_tree(made, c.expected));
        }
        node_free(made);
    }
    EXPECT_TRUE(same_tree(tree, kept));
    node_free(tree);
    node_free(kept);
}
