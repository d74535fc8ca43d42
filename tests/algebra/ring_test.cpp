// Ring records: the field test, the family tables, print trees and the pool for power products.
#include "tests/algebra/algebra_fixture.h"

// Builds rings directly, without the interpreter's statements, and checks what construction
// derives from the characteristic code: the field answer, half the characteristic and the
// operation table. It also checks the trees that rings print from and the blocks set aside for
// their power products. Each ring and tree made here is released by its test.
class Rings : public Algebra {};

static ring *coefficient_ring(int code) { return ring_new(nullptr, 1, code, nullptr, nullptr, nullptr, 0, 1); }

TEST_F(Rings, FieldTestAndHalfCharacteristic)
{
    // Positive codes are halved rounding down, as 25 gives 12. A prime power such as 25 is no
    // field either, nor is 32767 = 7 * 4681.
    struct { int code, field, half; } cases[] = {
        {32003, 1, 16001}, {2, 1, 1}, {6, 0, 3}, {25, 0, 12}, {32767, 0, 16383}, {CHAR_Q, 1, 0},
        {CHAR_Z, 0, 0}, {CHAR_SHORT_INT, 0, 0}, {CHAR_SHORT_RAT, 1, -1}, {CHAR_SHORT_DOUBLE, 1, -1},
    };
    for (auto c : cases) {
        ring *r = coefficient_ring(c.code);
        EXPECT_EQ(ring_coeffs_are_field(r), c.field) << c.code;
        EXPECT_EQ(r->half_char, c.half) << c.code;
        // Without indeterminates a ring is its own coefficient ring.
        EXPECT_EQ(r->coeff_ring, r);
        EXPECT_NE(r->ops.from_mpz, nullptr);
        ring_release(r);
    }
    ring *none = coefficient_ring(-4);   /* selects no family: the table stays empty */
    EXPECT_EQ(none->ops.add, nullptr);
    ring_release(none);
}

TEST_F(Rings, PrintTrees)
{
    node *z = ring_to_tree(ring_z);
    EXPECT_STREQ(z->text, "Z");
    node_free(z);
    ring *r = test_ring(7, "xy");
    node *tree = ring_to_tree(r);
    ASSERT_EQ(tree->op, builtin_atom(" POLY_RING"));
    EXPECT_EQ(tree->children[0]->count, 2);
    EXPECT_EQ(tree->children[1]->op, builtin_atom(" ZMod"));
    EXPECT_STREQ(tree->children[1]->children[0]->text, "7");
    node_free(tree);
    ring_release(r);
}

/* Rings of up to 100 indeterminates keep blocks of their power products' size ready. */
TEST_F(Rings, PowerProductBlocksArePreparedUpTo100Indeterminates)
{
    for (int n : {100, 101}) {
        size_t bytes = (size_t)(n + 2) * sizeof(int);
        // Two ints more than the exponents, for the count and the degree.
        int before = rum_class_capacity(bytes);
        std::vector<std::string> names;
        for (int i = 0; i < n; i++) names.push_back("x" + std::to_string(i));
        std::vector<const char *> pointers;
        for (auto &name : names) pointers.push_back(name.c_str());
        ring *r = ring_new_poly(CHAR_Q, ring_q, pointers.data(), n, ORD_DEGREVLEX);
        // The capacity is read anew for each size, so blocks already there do not disturb the
        // check for 101.
        if (n == 100) EXPECT_GE(rum_class_capacity(bytes), 2000);
        else EXPECT_EQ(rum_class_capacity(bytes), before);
        ring_release(r);
    }
}
