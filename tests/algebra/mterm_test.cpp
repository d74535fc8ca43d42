// Monomials with mask and support list: layout, the tests, the in-place operations and cvecs.
#include "tests/algebra/algebra_fixture.h"

#include <algorithm>
#include <climits>

#include "algebra/mterm.h"
#include "algebra/ring.h"
#include "interp/base/pool.h"

class Mterms : public Algebra {};

/* An mterm of n indeterminates from {index, exponent} pairs, built through a pp so that
 * the support list has the constructors' order. */
static int *test_mterm(int n, std::initializer_list<std::pair<int, int>> exps)
{
    std::vector<int> a(n, 0);
    for (auto [i, e] : exps) a[i - 1] = e;
    int *p = pp_from_array(a.data(), n);
    int *m = mterm_from_pp(p);
    pp_free(p);
    return m;
}

static std::vector<int> support_of(const int *m)
{
    return std::vector<int>(mterm_support(m), mterm_support(m) + mterm_support_len(m));
}

/* Degree, mask and support list agree with the exponents. */
static void expect_consistent(const int *m)
{
    int degree = 0, mask = 0;
    std::vector<int> nonzero;
    for (int i = 1; i <= mterm_count(m); i++) {
        degree += m[i];
        if (m[i] != 0) {
            nonzero.push_back(i);
            if (i <= 32) mask |= (int)(1u << (i - 1));
        }
    }
    std::vector<int> list = support_of(m);
    std::sort(list.begin(), list.end());
    EXPECT_EQ(mterm_degree(m), degree);
    EXPECT_EQ(m[0], mask);
    EXPECT_EQ(list, nonzero);
}

TEST_F(Mterms, LayoutMaskAndSupportOrder)
{
    int *x40 = test_mterm(40, {{40, 2}});
    EXPECT_EQ(x40[0], 0);               /* no mask bit beyond 32 */
    EXPECT_EQ(mterm_degree(x40), 2);
    EXPECT_EQ(support_of(x40), std::vector<int>{40});
    int *x40_once = test_mterm(40, {{40, 1}});
    EXPECT_EQ(mterm_coprime(x40, x40_once), 0);  /* masks disjoint, support list decides */
    int *x32 = test_mterm(40, {{32, 1}, {1, 3}});
    EXPECT_EQ((unsigned)x32[0], 0x80000001u);
    EXPECT_EQ(support_of(x32), (std::vector<int>{32, 1}));  /* filled from x_n down */
    expect_consistent(x32);
    int *copy = mterm_copy(x32);
    EXPECT_TRUE(mterm_equal(copy, x32));
    EXPECT_EQ(support_of(copy), support_of(x32));
    for (int *m : {x40, x40_once, x32, copy}) mterm_free(m);
}

/* 98 indeterminates fill the largest pool class exactly; 99 go to the heap. */
TEST_F(Mterms, PoolUpToEightHundredBytes)
{
    EXPECT_EQ(mterm_bytes(98), 800);
    EXPECT_EQ(mterm_bytes(99), 808);
    rum_prealloc(800, 10);
    int idle = rum_class_blocks(800);
    int *m98 = mterm_new(98);
    EXPECT_EQ(rum_class_blocks(800), idle - 1);
    mterm_free(m98);
    EXPECT_EQ(rum_class_blocks(800), idle);
    EXPECT_EQ(rum_route_flag(808), RUM_UNCONFIGURED);
    int *m99 = mterm_new(99);
    m99[99] = 1;   /* the last exponent word lies inside the block */
    EXPECT_EQ(rum_class_blocks(800), idle);
    mterm_free(m99);
}

TEST_F(Mterms, DivisibilityAndSupportTests)
{
    int *x2y = test_mterm(2, {{1, 2}, {2, 1}}), *xy = test_mterm(2, {{1, 1}, {2, 1}});
    int *x2 = test_mterm(2, {{1, 2}}), *y = test_mterm(2, {{2, 1}}), *one = mterm_new(2);
    struct { int *a, *b; int divides, coprime, above, somewhere; } cases[] = {
        {x2y, xy,  1, 0, 0, 1},
        {xy,  x2,  0, 0, 0, 0},
        {x2,  y,   0, 1, 0, 0},
        {x2y, one, 1, 1, 1, 0},   /* empty support: every "for all" holds, no "exists" */
        {x2,  xy,  0, 0, 0, 1},
        {x2y, y,   1, 0, 0, 1},
    };
    for (auto c : cases) {
        EXPECT_EQ(mterm_divides(c.a, c.b), c.divides);
        EXPECT_EQ(mterm_coprime(c.a, c.b), c.coprime);
        EXPECT_EQ(mterm_strictly_above(c.a, c.b), c.above);
        EXPECT_EQ(mterm_not_below_somewhere(c.a, c.b), c.somewhere);
    }
    int *xy2 = test_mterm(2, {{1, 1}, {2, 2}});
    EXPECT_EQ(mterm_strictly_above(xy2, y), 1);
    EXPECT_FALSE(mterm_equal(x2y, xy));
    for (int *m : {x2y, xy, x2, y, one, xy2}) mterm_free(m);
}

TEST_F(Mterms, NewMtermsFromOthers)
{
    int *x3y2 = test_mterm(3, {{1, 3}, {2, 2}});
    int v[] = {3, 2, 0, 5};   /* an ivec: v_x = 2, v_y = 0, v_z = 5 */
    int *zeroed = mterm_zero_where(x3y2, v);
    EXPECT_EQ(zeroed[1], 2);
    EXPECT_EQ(zeroed[2], 0);
    EXPECT_EQ(support_of(zeroed), std::vector<int>{1});
    expect_consistent(zeroed);

    int *xz = test_mterm(3, {{1, 1}, {3, 4}}), *y5 = test_mterm(3, {{2, 5}});
    int *lcm = mterm_lcm(y5, xz);  /* longer list first: xz's list, y appended */
    EXPECT_EQ(support_of(lcm), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(lcm[1] * 100 + lcm[2] * 10 + lcm[3], 154);
    expect_consistent(lcm);
    int *tie = mterm_lcm(x3y2, xz);  /* equal lengths: the second's list comes first */
    EXPECT_EQ(support_of(tie), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(tie[1] * 100 + tie[2] * 10 + tie[3], 324);

    int *diff = mterm_pos_diff(x3y2, xz);
    EXPECT_EQ(mterm_support_len(diff), 0);   /* left empty until rebuilt */
    EXPECT_EQ(mterm_degree(diff), 4);
    EXPECT_EQ(diff[0], 3);
    mterm_rebuild_support(diff);
    EXPECT_EQ(support_of(diff), (std::vector<int>{2, 1}));
    expect_consistent(diff);

    int ivec[] = {3, 2, -1, 0};
    int *pos = mterm_pos_part(ivec), *neg = mterm_neg_part(ivec);
    EXPECT_EQ(support_of(pos), std::vector<int>{1});
    EXPECT_EQ(pos[1], 2);
    EXPECT_EQ(support_of(neg), std::vector<int>{2});
    EXPECT_EQ(neg[2], 1);
    expect_consistent(neg);
    for (int *m : {x3y2, zeroed, xz, y5, lcm, tie, diff, pos, neg}) mterm_free(m);
}

/* Refilling blocks that held other monomials gives the records the constructors give:
 * exponents, degree, mask (no bits beyond x_32) and the support list in its order. */
TEST_F(Mterms, PartsRefilledInPlaceMatchTheConstructors)
{
    const int n = 40;
    std::vector<std::vector<int>> cases = {std::vector<int>(n, 0), std::vector<int>(n, 0), {}};
    cases[1][0] = 7;
    cases[1][32] = -3;   /* x_33: no mask bit */
    cases[1][39] = 2;
    cases[1][5] = -1;
    for (int i = 0; i < n; i++) cases[2].push_back(i % 3 == 0 ? i : i % 3 == 1 ? -i : 0);
    int *pos = mterm_new(n), *neg = mterm_new(n), *from_bits = mterm_new(n);
    for (int round = 0; round < 2; round++)
        for (const auto &x : cases) {
            std::vector<int> v{n};
            v.insert(v.end(), x.begin(), x.end());
            if (round == 1) std::reverse(v.begin() + 1, v.end());
            int *want_pos = mterm_pos_part(v.data()), *want_neg = mterm_neg_part(v.data());
            mterm_set_pos_part(pos, v.data());
            mterm_set_neg_part(neg, v.data());
            unsigned long long bits = 0;
            for (int i = 1; i <= n; i++) bits |= (unsigned long long)(v[i] > 0) << (i - 1);
            mterm_set_pos_part_bits(from_bits, v.data(), bits);
            for (auto [got, want] : {std::pair{pos, want_pos}, {neg, want_neg}, {from_bits, want_pos}}) {
                EXPECT_TRUE(mterm_equal(got, want));
                EXPECT_EQ(mterm_degree(got), mterm_degree(want));
                EXPECT_EQ(got[0], want[0]);
                EXPECT_EQ(support_of(got), support_of(want));
                expect_consistent(got);
            }
            mterm_free(want_pos);
            mterm_free(want_neg);
        }
    for (int *m : {pos, neg, from_bits}) mterm_free(m);
}

TEST_F(Mterms, WeightedPowerProductsHoldTrueExponents)
{
    ring *r = test_ring(CHAR_Q, "xy");
    r->weights[2] = 3;
    int *p = pp_indet_power(1, 2, r);   /* y^2, stored entry 6 */
    int *raw = mterm_from_pp(p), *true_exps = mterm_from_pp_weighted(p, r);
    EXPECT_EQ(raw[2], 6);
    EXPECT_EQ(true_exps[2], 2);
    EXPECT_EQ(mterm_degree(true_exps), 2);
    pp_free(p);
    mterm_free(raw);
    mterm_free(true_exps);
    ring_release(r);
}

TEST_F(Mterms, InPlaceOperationsKeepTheRecordConsistent)
{
    int *a = test_mterm(3, {{1, 3}, {2, 1}}), *b = test_mterm(3, {{1, 2}, {2, 5}});
    mterm_sub_clip(a, b);   /* x^3y : x^2y^5 = x */
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(support_of(a), std::vector<int>{1});
    expect_consistent(a);

    int *z = test_mterm(3, {{3, 2}});
    ASSERT_EQ(mterm_mul_into(a, z), 0);
    EXPECT_EQ(support_of(a), (std::vector<int>{1, 3}));
    EXPECT_EQ(a[3], 2);
    expect_consistent(a);

    mterm_add_support(a, b);   /* y is new: exponent 1; x keeps its exponent */
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(a[2], 1);
    expect_consistent(a);

    int *big = test_mterm(3, {{1, INT_MAX - 1}});
    int *before = mterm_copy(big);
    EXPECT_EQ(mterm_mul_into(big, a), -1);
    EXPECT_EQ(take_pending_error().code, "TOO_BIG");
    EXPECT_TRUE(mterm_equal(big, before));   /* a refused product changes nothing */
    EXPECT_EQ(support_of(big), support_of(before));
    for (int *m : {a, b, z, big, before}) mterm_free(m);
}

TEST_F(Mterms, CountedVectorsCopyTheirCount)
{
    int *v = cvec_new(5);
    EXPECT_EQ(cvec_capacity(v), 5);
    EXPECT_EQ(v[0], 0);
    v[0] = 2;
    v[1] = 7;
    v[2] = -3;
    int *copy = cvec_copy(v);
    EXPECT_EQ(cvec_capacity(copy), 5);
    EXPECT_EQ(std::vector<int>(copy, copy + 3), (std::vector<int>{2, 7, -3}));
    cvec_free(v);
    cvec_free(copy);
    int *large = cvec_new(300);   /* 1208 bytes: from the heap */
    large[300] = 1;
    cvec_free(large);
}
