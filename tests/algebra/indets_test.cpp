// Indeterminate tables: flat numbering, lookups with subscripts, limits and print trees.
#include "tests/algebra/algebra_fixture.h"

// Checks how declared indeterminates, plain or with subscript ranges, are numbered in one flat
// sequence, found again by name and subscripts, limited in number, and turned into print trees.
// The helpers build declarations and subscript vectors, both indexed from 1 with the length in
// slot 0. A declaration belongs to its table once added, so its fields are read only until the
// table is freed.
class Indets : public Algebra {};

static indet_decl *decl(const char *name, std::initializer_list<std::pair<int, int>> ranges)
{
    // A range low..high is stored as its low end and its length: {0, 1} has extent 2 and {1, 3}
    // has extent 3.
    int *extents = ivec_new((int)ranges.size()), *lows = ivec_new((int)ranges.size());
    int i = 1;
    for (auto range : ranges) {
        lows[i] = range.first;
        extents[i++] = range.second - range.first + 1;
    }
    return indet_decl_new(string_dup(name), extents, lows);
}

static int *subs(std::initializer_list<int> values)
{
    int *v = ivec_new((int)values.size()), i = 1;
    for (int x : values) v[i++] = x;
    return v;
}

TEST_F(Indets, FlatIndicesAreRowMajor)
{
    indet_table *t = indet_table_new();
    indet_table_add(t, decl("x", {}));
    indet_table_add(t, decl("y", {{0, 1}, {1, 3}}));
    indet_table_add(t, decl("z", {}));
    // x takes index 0, y takes 2 * 3 = 6 indices from 1 to 6, and z takes 7. The last subscript
    // runs fastest, so y[1,2] is 1 + 1 * 3 + 1 = 5.
    EXPECT_EQ(indet_table_count(t), 8);
    struct { const char *name; std::initializer_list<int> at; int index; } cases[] = {
        {"x", {}, 0}, {"y", {0, 1}, 1}, {"y", {1, 2}, 5}, {"y", {1, 3}, 6}, {"z", {}, 7},
        {"y", {2, 1}, -1}, {"y", {1}, -1}, {"y", {0, 0}, -1}, {"w", {}, -1}, {"x", {1}, -1},
    };
    for (auto &c : cases) {
        int *s = subs(c.at);
        EXPECT_EQ(indet_lookup(t, c.name, s), c.index) << c.name;
        ivec_free(s);
        // A failed lookup has no index to translate back.
        if (c.index < 0) continue;
        int *back = indet_subscripts(t, c.index);
        EXPECT_EQ(std::vector<int>(back + 1, back + back[0] + 1), std::vector<int>(c.at)) << c.name;
        EXPECT_STREQ(indet_name_at(t, c.index), c.name);
        ivec_free(back);
    }
    int first, last;
    indet_decl_range(t, "y", &first, &last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 6);
    // An unknown name sets both ends to -1 rather than leaving the old 1 and 6.
    indet_decl_range(t, "w", &first, &last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    indet_table_free(t);
    EXPECT_EQ(indet_table_count(nullptr), 0);
}

TEST_F(Indets, TooManyIndeterminatesGetCountZero)
{
    indet_table *t = indet_table_new();
    // 200 * 200 = 40000 is over the limit, and the declaration reports this with count 0.
    indet_decl *big = decl("x", {{1, 200}, {1, 200}});
    indet_table_add(t, big);
    EXPECT_EQ(big->count, 0);
    indet_table_free(t);
    t = indet_table_new();
    // 181 * 181 = 32761 is still accepted.
    indet_decl *fits = decl("x", {{1, 181}, {1, 181}});
    indet_table_add(t, fits);
    EXPECT_EQ(fits->count, 32761);
    // The limit is on the whole table: ten more would make 32771, so even this short declaration
    // is refused.
    indet_decl *more = decl("y", {{1, 10}});
    indet_table_add(t, more);
    EXPECT_EQ(more->count, 0);
    // 2000000000 * 2 does not fit 32 signed bits, so the size check must not rely on a wrapped
    // product.
    indet_decl *huge = decl("z", {{1, 2000000000}, {0, 1}});
    indet_table_add(t, huge);
    EXPECT_EQ(huge->count, 0);
    indet_table_free(t);
}

TEST_F(Indets, PrintTrees)
{
    indet_table *t = indet_table_new();
    indet_table_add(t, decl("x", {}));
    indet_table_add(t, decl("y", {{0, 1}, {1, 3}}));
    // Index 5 is y[1,2]: the node holds the name first, then one child per subscript.
    node *n = indet_node(t, 5);
    ASSERT_EQ(n->count, 3);
    EXPECT_STREQ(n->children[0]->text, "y");
    EXPECT_STREQ(n->children[1]->text, "1");
    EXPECT_STREQ(n->children[2]->text, "2");
    node_free(n);
    n = indet_table_node(t);
    ASSERT_EQ(n->count, 2);
    EXPECT_EQ(n->children[1]->count, 3);
    // In the node of y, child 2 is the second range, 1..3, and its child 1 is the upper end.
    EXPECT_STREQ(n->children[1]->children[2]->children[1]->text, "3");
    node_free(n);
    indet_table_free(t);
}
