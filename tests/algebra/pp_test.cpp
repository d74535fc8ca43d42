// Power products and counted vectors: arithmetic, divisibility, overflow and layout.
#include "tests/algebra/algebra_fixture.h"

#include <climits>

// Checks power products as int blocks that hold their degree in entry 0 and their exponents from
// entry 1 on. Small hand-made pairs go through division, lcm, gcd, refused overflow, weighted
// rings and remapping, and the expected values are worked out by hand. The tests free the blocks
// they make, and each refused product is followed by take_pending_error, which both checks the
// code and clears it for the next call.
class PowerProducts : public Algebra {};

TEST_F(PowerProducts, DivisibilityComparisonInOnePass)
{
    int *x = test_pp({1, 0}), *y = test_pp({0, 1}), *xy = test_pp({1, 1});
    // The answer is 0 for equal, 1 when the first divides the second, 2 when the second divides
    // the first and 3 when neither does.
    struct { int *a, *b; int expected; } cases[] = {{xy, xy, 0}, {x, xy, 1}, {xy, y, 2}, {x, y, 3}};
    for (auto c : cases) EXPECT_EQ(pp_div_cmp(c.a, c.b), c.expected);
    // pp_div does not ask for divisibility: 1 / x gives the entries (-1, 0) and the degree -1.
    int *one = pp_div(x, x), *inverse = pp_div(one, x);
    EXPECT_TRUE(pp_is_one(one));
    EXPECT_FALSE(pp_is_nonneg(inverse));
    EXPECT_EQ(inverse[0], -1);
    int *lcm = pp_lcm(x, y), *gcd = pp_gcd(xy, y);
    EXPECT_TRUE(pp_equal(lcm, xy));
    EXPECT_EQ(lcm[0], 2);
    EXPECT_TRUE(pp_equal(gcd, y));
    EXPECT_EQ(pp_lcm_deg(x, y), 2);
    for (int *p : {x, y, xy, one, inverse, lcm, gcd}) pp_free(p);
}

/* Exponent words are refused, never wrapped, when a product leaves the int range. */
TEST_F(PowerProducts, OverflowingExponentsAreRefused)
{
    int *big = test_pp({INT_MAX - 1, 0}), *x = test_pp({1, 0}), *y = test_pp({0, 1});
    int *ok = pp_mul(big, x);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok[1], INT_MAX);
    EXPECT_EQ(pp_mul(ok, x), nullptr);
    EXPECT_EQ(take_pending_error().code, "TOO_BIG");
    EXPECT_EQ(pp_mul(ok, y), nullptr);   /* entries fit, the degree does not */
    EXPECT_EQ(take_pending_error().code, "TOO_BIG");
    // The in-place product reports refusal by -1, having no block to return as null.
    EXPECT_EQ(pp_mul_into(ok, ok), -1);
    EXPECT_EQ(take_pending_error().code, "TOO_BIG");
    ring *r = test_ring(CHAR_Q, "xy");
    r->weights[2] = 3;
    EXPECT_EQ(pp_indet_power(1, INT_MAX / 2, r), nullptr);
    EXPECT_EQ(take_pending_error().code, "TOO_BIG");
    // Indeterminates are numbered from 0 here but entries from 1, so number 1 fills entry 2 with 5
    // * 3 = 15, and pp_unweight divides the weight out again.
    int *y5 = pp_indet_power(1, 5, r);
    EXPECT_EQ(y5[2], 15);
    EXPECT_EQ(y5[0], 15);
    int *unweighted = pp_unweight(y5, r);
    EXPECT_EQ(unweighted[2], 5);
    EXPECT_EQ(unweighted[0], 5);
    ring_release(r);
    for (int *p : {big, x, y, ok, y5, unweighted}) pp_free(p);
}

TEST_F(PowerProducts, QueriesOnSingleIndeterminates)
{
    int *y3 = test_pp({0, 3, 0}), *xz = test_pp({1, 0, 1}), *one = pp_new(3);
    int i = 0, e = 0;
    EXPECT_EQ(pp_last_indet(y3, &i, &e), 1);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(e, 3);
    // A product of several indeterminates answers 0 but still reports the last one, here entry 3.
    EXPECT_EQ(pp_last_indet(xz, &i, &e), 0);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(pp_last_indet(one, &i, &e), 0);
    EXPECT_TRUE(pp_is_pure_power(y3));
    EXPECT_FALSE(pp_is_pure_power(xz));
    int *dropped = pp_drop_indet(xz, 1);
    EXPECT_EQ(dropped[-1], 2);
    EXPECT_EQ(dropped[1], 0);
    EXPECT_EQ(dropped[2], 1);
    int *single = test_pp({4}), *none = pp_drop_indet(single, 1);
    EXPECT_EQ(none[-1], 0);
    EXPECT_EQ(none[0], 0);
    for (int *p : {y3, xz, one, dropped, single, none}) pp_free(p);
}

TEST_F(PowerProducts, RemapCarriesTrueExponents)
{
    // Stored 6 under weight 2 is the true exponent 3. The map is read by target entry: entry 1
    // takes nothing (0), entry 2 takes source entry 1.
    int *src = test_pp({6}), *src_w = test_pp({2}), *dst_w = test_pp({1, 1});
    int *map = test_pp({0, 1});
    int *p = pp_remap(src, src_w, dst_w, map);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(p[0], 3);
    for (int *q : {src, src_w, dst_w, map, p}) pp_free(q);
}

TEST_F(PowerProducts, CombinationsInLexicographicOrder)
{
    int *v = ivec_new(2);
    v[1] = 1;
    v[2] = 2;
    std::vector<std::pair<int, int>> seen = {{1, 2}};
    while (ivec_next_combination(v, 4)) seen.emplace_back(v[1], v[2]);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
    // The refused step after {3, 4} leaves the vector as it was.
    EXPECT_EQ(v[1], 3);
    ivec_free(v);
}

TEST_F(PowerProducts, LargeBlocksLiveOnTheHeap)
{
    // With the count and the degree in front, 198 and 199 exponents take 200 and 201 ints.
    for (int n : {198, 199, 400}) {
        int *p = pp_new(n), *q = pp_new_const(n, 2);
        int *product = pp_mul(p, q);
        EXPECT_EQ(product[0], 2 * n);
        EXPECT_TRUE(pp_equal(product, q));
        for (int *x : {p, q, product}) pp_free(x);
    }
}
