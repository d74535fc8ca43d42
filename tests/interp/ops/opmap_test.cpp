// Tests of name maps, operator maps and packages: limits, lookup order and ids.
#include "interp/lang/node.h"
#include "interp/ops/opmap.h"
#include "interp/base/pool.h"

#include <gtest/gtest.h>
#include <string>

// Fills name maps and operator packages and checks the numbers they hand out: indexes inside one
// map, and ids that combine a package with an index. Two tests use a bare name map which they free
// themselves; the others go through the shared op_maps table, adding entries and looking them up
// again. SetUp runs rum_init and then node_atoms_init before each test. Failure has several forms:
// name_map_find gives -1, name_map_add and op_map_lookup give not_found_id, and op_map_add_defined
// on a full map gives 0.
class op_maps_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        rum_init();
        node_atoms_init();
    }
};

TEST_F(op_maps_test, name_map_limits)
{
    name_map map = name_map_new();
    // An empty map already reports 1 as its highest index, so the first name gets 2.
    EXPECT_EQ(name_map_highest(map), 1);
    EXPECT_EQ(name_map_add(&map, "n0"), 2);
    // With n0 this makes 1021 names at indexes 2 to 1022, which leaves room for exactly one more.
    // A name's index is its number plus 2, hence 502 for n500 below.
    for (int i = 1; i < 1021; i++) name_map_add(&map, ("n" + std::to_string(i)).c_str());
    EXPECT_EQ(name_map_add(&map, "n1021"), 1023);        /* the 1022nd name */
    EXPECT_EQ(name_map_add(&map, "n1022"), not_found_id); /* refused, map kept */
    EXPECT_EQ(name_map_highest(map), 1023);
    EXPECT_EQ(name_map_find(map, "n500"), 502);
    EXPECT_EQ(name_map_find(map, "n1022"), -1);
    name_map_free(&map);
    EXPECT_EQ(map, nullptr);
}

TEST_F(op_maps_test, name_map_prefixes)
{
    name_map map = name_map_new();
    for (const char *name : {"GBasis", "Gens", "Len", "GCD"}) name_map_add(&map, name);
    EXPECT_EQ(name_map_count_prefix(map, "G"), 3);
    EXPECT_EQ(name_map_find_prefix_from(map, "G", 1), 2);
    // The search starts after the index it is given: Gens sits at 3 and is passed over for GCD at
    // 5. Handing each hit back in therefore walks through all matches until -1.
    EXPECT_EQ(name_map_find_prefix_from(map, "G", 3), 5);
    EXPECT_EQ(name_map_find_prefix_from(map, "G", 5), -1);
    name_map_add(&map, "Len");                           /* no duplicate check */
    // The earlier of two equal names wins, so the second Len is not reached by name.
    EXPECT_EQ(name_map_find(map, "Len"), 4);
    name_map_free(&map);
}

TEST_F(op_maps_test, fixed_packages)
{
    EXPECT_EQ(op_map_package("$vemra/builtin"), 0);
    EXPECT_EQ(op_map_package("$vemra/vemlib"), PKG_VEMLIB);
    EXPECT_EQ(op_map_package("$vemra/user"), PKG_USER);
    EXPECT_EQ(op_map_package("$nothing/here"), -1);
    // Slots 0 and 2 hold the same map, so a change through one shows in the other.
    EXPECT_EQ(op_maps[0], op_maps[2]);
    EXPECT_EQ(op_map_lookup(-1, " NBS"), not_found_id);
}

TEST_F(op_maps_test, builtin_ids_and_user_lookup)
{
    int id = op_map_lookup(PKG_BUILTIN, " LIST");
    EXPECT_EQ(id, atom_list);
    EXPECT_LT(id, 1024);
    // A lookup stays in the package it is given; the user package does not fall back on the
    // builtins.
    EXPECT_EQ(op_map_lookup(PKG_USER, " LIST"), not_found_id);
    int added = op_map_add(PKG_USER, "MyFunction", 2);
    // op_map_add returns an index within the package, while lookups return ids, so op_id must join
    // the two before they can be compared.
    EXPECT_EQ(op_map_lookup(PKG_USER, "MyFunction"), op_id(PKG_USER, added));
    EXPECT_GE(op_map_lookup(PKG_USER, "MyFunction"), 4096);
    EXPECT_STREQ(op_name(op_id(PKG_USER, added)), "MyFunction");
}

TEST_F(op_maps_test, find_any_prefers_user_then_library)
{
    // Neither a package nor the -1 of a failed search, so a call that left it unwritten would
    // show.
    int package = -2;
    // The name is added in order of rising priority, builtin, library, user, and each new entry
    // must hide the one before.
    op_map_add(PKG_BUILTIN, "Shadowed", 1);
    EXPECT_LT(op_map_find_any("Shadowed", &package), 1024);
    EXPECT_EQ(package, PKG_BUILTIN);
    int lib = op_map_add(PKG_VEMLIB, "Shadowed", 1);
    EXPECT_EQ(op_map_find_any("Shadowed", &package), op_id(PKG_VEMLIB, lib));
    EXPECT_EQ(package, PKG_VEMLIB);
    int user = op_map_add(PKG_USER, "Shadowed", 1);
    EXPECT_EQ(op_map_find_any("Shadowed", &package), op_id(PKG_USER, user));
    EXPECT_EQ(package, PKG_USER);
    EXPECT_EQ(op_map_find_any("NoSuchName", &package), not_found_id);
    EXPECT_EQ(package, -1);
}

TEST_F(op_maps_test, definitions_and_redefinitions)
{
    int package = op_map_init("$test/defs");
    ASSERT_GE(package, 5);
    // Asking again for a known package name gives the same number and no second package.
    EXPECT_EQ(op_map_init("$test/defs"), package);
    int index = op_map_add_defined(package, "F", 1, node_literal("body"), "help text");
    op_map_entry *entry = op_map_entry_of(op_id(package, index));
    EXPECT_STREQ(entry->help, "help text");
    EXPECT_STREQ(entry->body->text, "body");
    // Redefining keeps the index and writes into the same entry, so the pointer taken above shows
    // the new values. A null help removes the old text.
    EXPECT_EQ(op_map_redefine(package, op_id(package, index), 2, node_literal("new"), nullptr), index);
    EXPECT_EQ(entry->arity, 2);
    EXPECT_STREQ(entry->body->text, "new");
    EXPECT_EQ(entry->help, nullptr);
}

TEST_F(op_maps_test, full_map_refuses_without_touching_entry_0)
{
    int package = op_map_init("$test/full");
    for (int i = 0; i < 1022; i++)
        ASSERT_NE(op_map_add(package, ("F" + std::to_string(i)).c_str(), 0), 0);
    // A copy of the entry, not its address, since a pointer would show any overwriting on both
    // sides of the comparison.
    op_map_entry before = *op_maps[package]->entries[0];
    // The refusal value 0 is also a real slot, so using it unchecked as an index would write over
    // entry 0.
    EXPECT_EQ(op_map_add_defined(package, "Overflow", 3, nullptr, "text"), 0);
    EXPECT_EQ(op_maps[package]->entries[0]->arity, before.arity);
    EXPECT_EQ(op_maps[package]->entries[0]->help, before.help);
    EXPECT_EQ(op_map_lookup(package, "Overflow"), not_found_id);
}
