// Packed power products: each ordering's packing against the ring's own comparator and pp arithmetic.
#include "tests/algebra/algebra_fixture.h"

#include <random>

#include "algebra/pp_packed.h"

class PackedPowerProducts : public Algebra {};

/* A random power product of r with entries 0..top (stored entries: times the weights). */
static int *random_pp(std::mt19937 &gen, ring *r, int top)
{
    int *p = pp_new(r->nvars);
    for (int i = 1; i <= r->nvars; i++) {
        p[i] = (int)(gen() % (top + 1)) * r->weights[i];
        if (gen() % 3 == 0) p[i] = 0;   /* ties in many entries */
        p[0] += p[i];
    }
    return p;
}

struct packing_case {
    const char *name;
    int order;
    const char *letters;
    int top;          /* largest exponent of a factor */
    int weight_of_y;  /* weight of the second indeterminate */
};

/* Comparison, product, divisibility and the round trip agree with the unpacked route,
 * across one-word and many-word packings, fields of every width and a weighted ring. */
TEST_F(PackedPowerProducts, AgreeWithTheRingsOrderingAndArithmetic)
{
    static const packing_case cases[] = {
        {"lex, one word",          ORD_LEX,       "xyzt",        20, 1},
        {"xel, one word",          ORD_XEL,       "xyzt",        20, 1},
        {"deglex, one word",       ORD_DEGLEX,    "xyztu",       20, 1},
        {"degrevlex, one word",    ORD_DEGREVLEX, "xyztu",       20, 1},
        {"degrevlex, many words",  ORD_DEGREVLEX, "abcdefghijk", 3000, 1},
        {"degrevlex, wide fields", ORD_DEGREVLEX, "xyz",         100000, 1},
        {"deglex, weighted",       ORD_DEGLEX,    "xyz",         9, 7},
        {"degrevlex, weighted",    ORD_DEGREVLEX, "xyz",         9, 7},
        {"lex, tiny exponents",    ORD_LEX,       "abcdefghijklmnopqrstuvwxyz", 1, 1},
    };
    std::mt19937 gen(19);
    for (const packing_case &c : cases) {
        SCOPED_TRACE(c.name);
        ring *r = test_ring(CHAR_Q, c.letters, c.order);
        r->weights[2] = c.weight_of_y;
        std::vector<int *> pps;
        long long bound = 0;
        for (int k = 0; k < 60; k++) {
            pps.push_back(random_pp(gen, r, c.top));
            bound = std::max(bound, pp_packed_field_max(pps.back(), r));
        }
        pp_packing layout;
        ASSERT_TRUE(pp_packing_init(&layout, r, 2 * bound));   /* room for the products */
        int w = layout.words;
        std::vector<uint64_t> a(w), b(w), ab(w), back(w);
        for (int *p : pps)
            for (int *q : pps) {
                pp_pack(a.data(), p, &layout);
                pp_pack(b.data(), q, &layout);
                ASSERT_EQ(pp_packed_cmp(a.data(), b.data(), &layout), r->term_cmp(p, q, r));
                ASSERT_EQ(pp_packed_divides(a.data(), b.data(), &layout), pp_divides(p, q));
                int *product = pp_mul(p, q), *unpacked = pp_new(r->nvars);
                pp_packed_mul(ab.data(), a.data(), b.data(), &layout);
                pp_pack(back.data(), product, &layout);
                ASSERT_EQ(ab, back);
                pp_unpack(unpacked, ab.data(), &layout);
                ASSERT_TRUE(pp_equal(unpacked, product));
                ASSERT_EQ(unpacked[0], product[0]);
                pp_free(product);
                pp_free(unpacked);
            }
        for (int *p : pps) pp_free(p);
        ring_release(r);
    }
}

/* The routes without a packing: orderings given by a matrix, negative entries, and field
 * values that would not leave room for a guard bit in 32 bits. */
TEST_F(PackedPowerProducts, RefusedWhereNoPackingApplies)
{
    pp_packing layout;
    ring *elim = test_ring(CHAR_Q, "xyz");
    ring_set_ordering(elim, ring_build_ordering(elim), ORD_ELIM, 0, 0);
    EXPECT_FALSE(pp_packing_init(&layout, elim, 10));
    ring_release(elim);
    ring *r = test_ring(CHAR_Q, "xyz", ORD_DEGREVLEX);
    int *negative = test_pp({1, -2, 0});
    EXPECT_EQ(pp_packed_field_max(negative, r), -1);
    EXPECT_FALSE(pp_packing_init(&layout, r, -1));
    EXPECT_FALSE(pp_packing_init(&layout, r, 1LL << 31));
    ASSERT_TRUE(pp_packing_init(&layout, r, (1LL << 31) - 2));
    EXPECT_EQ(layout.bits, 32);
    EXPECT_EQ(layout.words, 2);
    pp_free(negative);
    ring_release(r);
}
