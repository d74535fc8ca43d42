// Tests of sparse polynomial arithmetic: merges, products, powers, queries and the utilities.
#include "tests/algebra/poly_fixture.h"

#include <random>

/* --- merges ------------------------------------------------------------------------------ */

TEST_F(Polys, sum_with_own_negation_is_zero_and_frees_every_term)
{
    scoped_ring r(test_ring(CHAR_Q, "xyz"));
    // The optional third number of a test term is the denominator, so the middle term is -1/2*y.
    poly *p = mk(r, {{3, {2, 0, 1}}, {-1, {0, 1, 0}, 2}, {7, {0, 0, 0}}});
    poly *minus = poly_copy(p, r);
    poly_negate_inplace(minus, r);
    // The in-place sum takes over the terms of both arguments, which is why neither p nor minus is
    // freed here. With every pair cancelled the result is null, the only form of the zero
    // polynomial.
    EXPECT_EQ(poly_add_inplace(p, minus, r), nullptr);
}

TEST_F(Polys, copying_sum_leaves_its_arguments)
{
    scoped_ring r(test_ring(CHAR_Q, "xy"));
    poly *p = mk(r, {{1, {1, 0}}, {2, {0, 1}}});
    poly *q = mk(r, {{-2, {0, 1}}, {5, {0, 0}}});
    // 2*y and -2*y cancel, leaving x + 5. The callers in these tests don't free a result they have
    // passed to expect_poly; operands such as p and q are still theirs to free.
    expect_poly(poly_add(p, q, r), {{1, {1, 0}}, {5, {0, 0}}}, r);
    expect_poly(poly_add(p, nullptr, r), {{1, {1, 0}}, {2, {0, 1}}}, r);
    EXPECT_EQ(poly_add(nullptr, nullptr, r), nullptr);
    // These two checks come after all the sums, so a merge that had relinked or changed a term of
    // p or q would show up here.
    EXPECT_EQ(show(p, r), "1*[1,0] + 2*[0,1]");
    EXPECT_EQ(show(q, r), "-2*[0,1] + 5*[0,0]");
    poly_free(p, r);
    poly_free(q, r);
}

TEST_F(Polys, shifted_merges)
{
    scoped_ring r(test_ring(CHAR_Q, "xy"));
    // The multiplier x*y serves all three merges and is freed once at the end, so the merges may
    // read it but must not take it over. The polynomials p and q, in contrast, are consumed.
    int *m = test_pp({1, 1});
    /* p - m*q with p zero: every term of q shifted and negated */
    expect_poly(poly_sub_pp_mul_inplace(nullptr, m, mk(r, {{2, {1, 0}}, {3, {0, 0}}}), r),
                {{-2, {2, 1}}, {-3, {1, 1}}}, r);
    /* cancellation in the middle, the rest of q shifted once */
    poly *p = mk(r, {{1, {2, 2}}, {1, {1, 1}}});
    poly *q = mk(r, {{1, {1, 1}}, {4, {0, 1}}, {1, {0, 0}}});
    // Here m*q is x^2*y^2 + 4*x*y^2 + x*y, so the first and last terms meet a partner in p and add
    // up to 2, while 4*x*y^2 is linked in between them.
    expect_poly(poly_add_pp_mul_inplace(p, m, q, r), {{2, {2, 2}}, {4, {1, 2}}, {2, {1, 1}}}, r);
    p = mk(r, {{1, {2, 2}}, {1, {0, 0}}});
    q = mk(r, {{1, {1, 1}}, {-1, {0, 0}}});
    // Here m*q is x^2*y^2 - x*y. The leading terms cancel, so the result starts at a different
    // term from p, and subtracting -x*y gives +x*y.
    expect_poly(poly_sub_pp_mul_inplace(p, m, q, r), {{1, {1, 1}}, {1, {0, 0}}}, r);
    pp_free(m);
}

TEST_F(Polys, inserting_the_negated_leading_term_removes_it)
{
    scoped_ring r(test_ring(CHAR_Q, "xy"));
    poly *p = mk(r, {{3, {2, 0}}, {1, {0, 1}}});
    // An equal power product makes poly_insert_term add the coefficients, and 3 - 3 = 0 removes
    // the term. Since that was the head of the list, the returned pointer has to replace p.
    p = poly_insert_term(p, term_new(coeff_from_int(-3, r), test_pp({2, 0})), r);
    expect_poly(p, {{1, {0, 1}}}, r);
    /* a term below every other one goes last; one between goes between */
    p = mk(r, {{1, {2, 0}}, {1, {0, 0}}});
    p = poly_insert_term(p, term_new(coeff_from_int(5, r), test_pp({1, 0})), r);
    expect_poly(p, {{1, {2, 0}}, {5, {1, 0}}, {1, {0, 0}}}, r);
}

/* --- products and powers --------------------------------------------------------------------- */

TEST_F(Polys, square_of_a_sum_drops_a_vanishing_cross_term)
{
    // The same sum x + y is squared in both rings; in characteristic 2 the cross term 2*x*y is
    // zero and must be left out, not kept with a zero coefficient.
    scoped_ring q(test_ring(CHAR_Q, "xy")), f2(test_ring(2, "xy"));
    poly *p = mk(q, {{1, {1, 0}}, {1, {0, 1}}});
    expect_poly(poly_square(p, q), {{1, {2, 0}}, {2, {1, 1}}, {1, {0, 2}}}, q);
    poly_free(p, q);
    p = mk(f2, {{1, {1, 0}}, {1, {0, 1}}});
    expect_poly(poly_square(p, f2), {{1, {2, 0}}, {1, {0, 2}}}, f2);
    // The power goes through its own entry point, so it is checked separately for the vanishing
    // cross term.
    expect_poly(poly_power(p, 2, f2), {{1, {2, 0}}, {1, {0, 2}}}, f2);
    poly_free(p, f2);
}

TEST_F(Polys, products_of_zero_divisors_leave_no_zero_terms)
{
    // In Z/(6) two nonzero coefficients can multiply to zero: (2x + 1) * 3 has the term 6x = 0, so
    // just the constant 3 is left. A product that drops terms only when sums cancel would fail
    // here.
    scoped_ring r(test_ring(6, "x"));
    poly *p = mk(r, {{2, {1}}, {1, {0}}}), *q = mk(r, {{3, {0}}});
    expect_poly(poly_mul(p, q, r), {{3, {0}}}, r);
    poly *two_x = mk(r, {{2, {1}}});
    // When the single term product vanishes, the result must be null and not a list with a zero
    // term.
    EXPECT_EQ(poly_mul(two_x, q, r), nullptr);
    poly *three_x = mk(r, {{3, {1}}});
    expect_poly(poly_power(three_x, 2, r) /* 9x^2 = 3x^2 */, {{3, {2}}}, r);
    for (poly *x : {p, q, two_x, three_x}) poly_free(x, r);
}

TEST_F(Polys, powers)
{
    scoped_ring r(test_ring(CHAR_Q, "x"));
    poly *p = mk(r, {{1, {1}}, {1, {0}}});
    expect_poly(poly_power(p, 5, r), {{1, {5}}, {5, {4}}, {10, {3}}, {10, {2}}, {5, {1}}, {1, {0}}}, r);
    expect_poly(poly_power(p, 0, r), {{1, {0}}}, r);
    // Exponent 0 gives 1 even for the zero polynomial, while a positive power of zero stays null.
    expect_poly(poly_power(nullptr, 0, r), {{1, {0}}}, r);
    EXPECT_EQ(poly_power(nullptr, 3, r), nullptr);
    expect_poly(poly_power(p, 1, r), {{1, {1}}, {1, {0}}}, r);
    poly_free(p, r);
}

TEST_F(Polys, exponent_bounds)
{
    scoped_ring r(test_ring(CHAR_Q, "x"));
    // The exponent is 2^30 - 1. Twice that is 2^31 - 2, which still fits in a 32-bit int; three
    // times doesn't.
    poly *p = mk(r, {{1, {(1 << 30) - 1}}});
    EXPECT_TRUE(poly_product_fits(p, p));
    EXPECT_TRUE(poly_power_fits(p, 2, r));
    EXPECT_FALSE(poly_power_fits(p, 3, r));
    /* a huge power of a sum would not fit in memory: refused before any work */
    poly *sum = mk(r, {{1, {1}}, {1, {0}}});
    EXPECT_TRUE(poly_power_fits(sum, 1000, r));
    // The degree 2^30 alone would fit in an int, but the expansion of (x + 1)^(2^30) has 2^30 + 1
    // terms. For exponent 1000 there are 1001, which is accepted.
    EXPECT_FALSE(poly_power_fits(sum, 1 << 30, r));
    poly_free(sum, r);
    // Chosen so that the exponents sum to (2^30 - 1) + (2^30 + 1) = 2^31, exactly one past the
    // largest 32-bit int.
    poly *q = mk(r, {{1, {(1 << 30) + 1}}});
    EXPECT_FALSE(poly_product_fits(p, q));
    poly_free(p, r);
    poly_free(q, r);
}

/* Random polynomials from a fixed seed: the product agrees with the ring laws and with
 * squaring, whatever the ordering. */
TEST_F(Polys, product_laws_on_random_polynomials)
{
    // The standard fixes the output of mt19937 for a given seed, and the values are reduced with %
    // alone, so a failing round can be repeated on any platform.
    std::mt19937 gen(7);
    auto random_poly = [&](ring *r) {
        poly *p = nullptr;
        // Between 0 and 5 terms are drawn, so the zero polynomial takes part as an operand too.
        int terms = gen() % 6;
        for (int k = 0; k < terms; k++) {
            int *pp = pp_new(r->nvars);
            // The degree in slot 0 is built up by adding, which relies on pp_new returning it as
            // zero.
            for (int i = 1; i <= r->nvars; i++) pp[0] += pp[i] = gen() % 4;
            // The cast comes before the subtraction because gen() is unsigned: 0 - 9 would wrap
            // around instead of giving -9. Coefficients run from -9 to 9.
            p = poly_insert_term(p, term_new(coeff_from_int((int)(gen() % 19) - 9, r), pp), r);
        }
        // A drawn coefficient can be zero in the ring: 0 itself, or 7 and -7 modulo 7. Such terms
        // must go before the polynomial is used, since the arithmetic and poly_equal work on lists
        // without zero terms.
        return poly_drop_zero_coeffs(p, r);
    };
    for (int code : {(int)CHAR_Q, 7}) {
        for (int order : {(int)ORD_LEX, (int)ORD_DEGLEX, (int)ORD_DEGREVLEX, (int)ORD_XEL}) {
            scoped_ring r(test_ring(code, "xyzt", order));
            for (int round = 0; round < 20; round++) {
                poly *a = random_poly(r), *b = random_poly(r), *c = random_poly(r);
                SCOPED_TRACE(show(a, r) + " | " + show(b, r) + " | " + show(c, r));
                poly *ab = poly_mul(a, b, r), *ba = poly_mul(b, a, r);
                EXPECT_TRUE(poly_equal(ab, ba, r));
                poly *ab_c = poly_mul(ab, c, r), *bc = poly_mul(b, c, r), *a_bc = poly_mul(a, bc, r);
                EXPECT_TRUE(poly_equal(ab_c, a_bc, r));
                // Distributivity compares a*(b + c), where terms may cancel before the product,
                // with a*b + a*c, where they cancel after it.
                poly *sum = poly_add(b, c, r), *left = poly_mul(a, sum, r);
                poly *ac = poly_mul(a, c, r), *right = poly_add(ab, ac, r);
                EXPECT_TRUE(poly_equal(left, right, r));
                // The dedicated square is held against the general product with both factors the
                // same list.
                poly *square = poly_square(a, r), *aa = poly_mul(a, a, r);
                EXPECT_TRUE(poly_equal(square, aa, r));
                for (poly *x : {a, b, c, ab, ba, ab_c, bc, a_bc, sum, left, ac, right, square, aa})
                    poly_free(x, r);
            }
        }
    }
}

/* --- queries --------------------------------------------------------------------------------- */

TEST_F(Polys, degrees)
{
    scoped_ring r(test_ring(CHAR_Q, "xy"));
    poly *homog = mk(r, {{1, {2, 0}}, {1, {0, 2}}}), *mixed = mk(r, {{1, {2, 0}}, {1, {0, 1}}});
    poly *five = mk(r, {{5, {0, 0}}});
    EXPECT_EQ(poly_homog_deg(homog), 2);
    // The result is the common degree if all terms share it, -2 if they don't, and -1 for the zero
    // polynomial, so a caller must test for negative values before using it as a degree.
    EXPECT_EQ(poly_homog_deg(mixed), -2);
    EXPECT_EQ(poly_homog_deg(nullptr), -1);
    EXPECT_EQ(poly_deg(five), 0);
    EXPECT_EQ(poly_deg(mixed), 2);
    // Unlike poly_homog_deg, poly_deg gives zero the same answer as a nonzero constant; code that
    // must tell them apart has to test for null.
    EXPECT_EQ(poly_deg(nullptr), 0);
    // Zero has no term that could break the condition, so it counts as having every term in any
    // degree.
    EXPECT_TRUE(poly_all_deg(nullptr, 3));
    EXPECT_EQ(poly_from_coeff(coeff_zero(r), r), nullptr);   /* the coefficient released */
    EXPECT_FALSE(poly_all_deg(mixed, 2));
    for (poly *p : {homog, mixed, five}) poly_free(p, r);
}

TEST_F(Polys, equality_needs_every_term)
{
    scoped_ring r(test_ring(CHAR_Q, "xy"));
    poly *p = mk(r, {{1, {2, 0}}, {3, {0, 1}}});
    poly *longer = mk(r, {{1, {2, 0}}, {3, {0, 1}}, {1, {0, 0}}}), *copy = poly_copy(p, r);
    // p is a proper beginning of longer, so the lists differ only in where they end. Both argument
    // orders are tried because either list can run out first.
    EXPECT_FALSE(poly_equal(p, longer, r));
    EXPECT_FALSE(poly_equal(longer, p, r));
    EXPECT_TRUE(poly_equal(p, copy, r));
    for (poly *x : {p, longer, copy}) poly_free(x, r);
}

TEST_F(Polys, indeterminate_index)
{
    scoped_ring r(test_ring(CHAR_Q, "xyz"));
    // The index counts from 0, so y in "xyz" is 1. Only a single term with one indeterminate to
    // the first power qualifies; its coefficient doesn't matter, as 3*y shows.
    struct { const char *name; poly *p; int index; } cases[] = {
        {"3*y",      mk(r, {{3, {0, 1, 0}}}),                  1},
        {"y^2",      mk(r, {{1, {0, 2, 0}}}),                  -1},
        {"x + y",    mk(r, {{1, {1, 0, 0}}, {1, {0, 1, 0}}}),  -1},
        {"constant", mk(r, {{4, {0, 0, 0}}}),                  -1},
        {"x*z",      mk(r, {{1, {1, 0, 1}}}),                  -1},
        {"zero",     nullptr,                                   -1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(poly_indet_index(c.p, r), c.index);
        poly_free(c.p, r);
    }
}

/* --- division ---------------------------------------------------------------------------------- */

struct division_case {
    const char *name;
    int order;
    // Each case states f = quotient * g + remainder. An empty list stands for the zero polynomial.
    std::initializer_list<test_term> f, g, quotient, remainder;
};

TEST_F(Polys, division_only_cancels_leading_terms)
{
    // Division stops at the first leading term that g's doesn't divide, and the rest becomes the
    // remainder untouched: in deglex y^2 leads y^2 + x, so x is not divided out although g is x.
    // In the last case x^3 + 2 by 2x + 1 gives x^2/2, leaving -x^2/2 + 2; then -x/4, leaving x/4 +
    // 2; then 1/8, leaving 2 - 1/8 = 15/8.
    static const division_case cases[] = {
        {"lex: x^2 + y by x", ORD_LEX,
         {{1, {2, 0}}, {1, {0, 1}}}, {{1, {1, 0}}}, {{1, {1, 0}}}, {{1, {0, 1}}}},
        {"deglex: y^2 + x by x stops at once", ORD_DEGLEX,
         {{1, {0, 2}}, {1, {1, 0}}}, {{1, {1, 0}}}, {}, {{1, {0, 2}}, {1, {1, 0}}}},
        {"deglex: xy + x by y + 1", ORD_DEGLEX,
         {{1, {1, 1}}, {1, {1, 0}}}, {{1, {0, 1}}, {1, {0, 0}}}, {{1, {1, 0}}}, {}},
        {"by a constant", ORD_DEGREVLEX,
         {{2, {1, 1}}, {1, {0, 0}}}, {{3, {0, 0}}}, {{2, {1, 1}, 3}, {1, {0, 0}, 3}}, {}},
        {"univariate with a remainder", ORD_DEGREVLEX,
         {{1, {3, 0}}, {2, {0, 0}}}, {{2, {1, 0}}, {1, {0, 0}}},
         {{1, {2, 0}, 2}, {-1, {1, 0}, 4}, {1, {0, 0}, 8}}, {{15, {0, 0}, 8}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The ordering belongs to the ring and decides which term leads, so each case needs a ring
        // of its own.
        scoped_ring r(test_ring(CHAR_Q, "xy", c.order));
        poly *f = mk(r, c.f), *g = mk(r, c.g), *q = nullptr, *rem = nullptr;
        EXPECT_EQ(poly_div_rem(f, g, &q, &rem, r), 1);
        expect_poly(q, c.quotient, r);
        expect_poly(rem, c.remainder, r);
        poly_free(f, r);
        poly_free(g, r);
    }
}

TEST_F(Polys, division_by_zero_leaves_the_outputs)
{
    scoped_ring r(test_ring(CHAR_Q, "x"));
    // Both outputs start out as f, a value that division wouldn't produce, so the checks can tell
    // an untouched output from one set to null. With a zero divisor the return value is 0 and the
    // outputs keep f; with a zero dividend it is 1 and both become null.
    poly *f = mk(r, {{1, {1}}}), *q = f, *rem = f;
    EXPECT_EQ(poly_div_rem(f, nullptr, &q, &rem, r), 0);
    EXPECT_EQ(q, f);
    EXPECT_EQ(rem, f);
    EXPECT_EQ(poly_div_rem(nullptr, f, &q, &rem, r), 1);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(rem, nullptr);
    poly_free(f, r);
}

/* --- homogenisation, derivatives, dense polynomials, substitution ------------------------------- */

TEST_F(Polys, homogenisation)
{
    scoped_ring r(test_ring(CHAR_Q, "xyz"));
    poly *p = mk(r, {{1, {2, 0, 0}}, {1, {0, 1, 0}}}), *h = nullptr;
    // The second argument is the index of the homogenising indeterminate: 2 means z, so y of
    // degree 1 becomes y*z to match x^2. A return value of 0 means success.
    ASSERT_EQ(poly_homogenize(p, 2, &h, r), 0);
    expect_poly(h, {{1, {2, 0, 0}}, {1, {0, 1, 1}}}, r);
    /* by an indeterminate that occurs: the terms reorder, and equal ones combine */
    poly *q = mk(r, {{1, {0, 0, 2}}, {-1, {1, 0, 0}}}), *hq = nullptr;
    ASSERT_EQ(poly_homogenize(q, 0, &hq, r), 0);
    expect_poly(hq, {{-1, {2, 0, 0}}, {1, {0, 0, 2}}}, r);
    poly *cancel = mk(r, {{1, {2, 0, 0}}, {-1, {1, 0, 0}}}), *hc = nullptr;
    ASSERT_EQ(poly_homogenize(cancel, 0, &hc, r), 0);
    EXPECT_EQ(hc, nullptr);
    for (poly *x : {p, q, cancel}) poly_free(x, r);
}

TEST_F(Polys, homogenisation_by_a_heavy_indeterminate)
{
    scoped_ring r(test_ring(CHAR_Q, "xh"));
    // The weights are set before any polynomial is built, because the degree stored with each term
    // depends on them. With h of weight 2, the constant in x^2 + 1 lacks degree 2 and gets one h;
    // in x^3 + 1 it lacks 3, which no power of h supplies, so the call returns -1.
    ring_set_weights(r, test_pp({1, 2}));
    poly *even = mk(r, {{1, {2, 0}}, {1, {0, 0}}}), *odd = mk(r, {{1, {3, 0}}, {1, {0, 0}}}), *h = nullptr;
    ASSERT_EQ(poly_homogenize(even, 1, &h, r), 0);
    expect_poly(h, {{1, {2, 0}}, {1, {0, 1}}}, r);
    EXPECT_EQ(poly_homogenize(odd, 1, &h, r), -1);
    poly_free(even, r);
    poly_free(odd, r);
}

TEST_F(Polys, derivatives_use_true_exponents)
{
    scoped_ring r(test_ring(CHAR_Q, "xy"));
    poly *cube = mk(r, {{1, {3, 0}}}), *five = mk(r, {{5, {0, 0}}});
    expect_poly(poly_derivative(cube, 0, r), {{3, {2, 0}}}, r);
    EXPECT_EQ(poly_derivative(five, 0, r), nullptr);
    expect_poly(poly_derivative_n(cube, 0, 2, r), {{6, {1, 0}}}, r);
    EXPECT_EQ(poly_derivative_n(cube, 0, 4, r), nullptr);
    // The first number counts the pairs that follow; each pair is an index and an order. For
    // x^2*y^3 this gives 2x * 3y^2 = 6*x*y^2, while x^3 vanishes at d/dy.
    int pairs[] = {2, 0, 1, 1, 1};   /* d/dx then d/dy */
    poly *mixed = mk(r, {{1, {2, 3}}, {1, {3, 0}}});
    expect_poly(poly_derivative_list(mixed, pairs, r), {{6, {1, 2}}}, r);
    for (poly *p : {cube, five, mixed}) poly_free(p, r);

    scoped_ring w(test_ring(CHAR_Q, "xy"));
    ring_set_weights(w, test_pp({2, 1}));
    // With x of weight 2 the factor must still be the exponent 3, not the weighted 6, and the
    // remaining exponent 2.
    poly *heavy = mk(w, {{1, {3, 1}}});
    expect_poly(poly_derivative(heavy, 0, w), {{3, {2, 1}}}, w);
    poly_free(heavy, w);

    scoped_ring f3(test_ring(3, "x"));
    poly *x3 = mk(f3, {{1, {3}}, {1, {1}}});
    expect_poly(poly_derivative(x3, 0, f3), {{1, {0}}}, f3);   /* 3x^2 vanishes mod 3 */
    poly_free(x3, f3);
}

TEST_F(Polys, dense_polynomials)
{
    scoped_ring r(test_ring(CHAR_Q, "xyz"));
    expect_poly(poly_all_pps_of_degree(2, r),
                {{1, {2, 0, 0}}, {1, {1, 1, 0}}, {1, {0, 2, 0}}, {1, {1, 0, 1}}, {1, {0, 1, 1}}, {1, {0, 0, 2}}}, r);
    expect_poly(poly_all_pps_of_degree(0, r), {{1, {0, 0, 0}}}, r);
    // No power product has a negative degree, so the sum is empty and null, whereas degree 0 gives
    // the constant 1.
    EXPECT_EQ(poly_all_pps_of_degree(-1, r), nullptr);
    scoped_ring w(test_ring(CHAR_Q, "xy"));
    ring_set_weights(w, test_pp({1, 2}));
    // With weights 1 and 2, degree 4 is reached by x^4, x^2*y and y^2. In degree 1 y is too heavy,
    // which leaves x alone.
    expect_poly(poly_all_pps_of_degree(4, w), {{1, {4, 0}}, {1, {2, 1}}, {1, {0, 2}}}, w);
    expect_poly(poly_all_pps_of_degree(1, w), {{1, {1, 0}}}, w);
}

TEST_F(Polys, substitution)
{
    scoped_ring r(test_ring(CHAR_Q, "xy"));
    subst *s = subst_new(r);
    // Only x has an image so far; an indeterminate without one stays as it is. The image isn't
    // freed by the test, and subst_free ends the use of s.
    subst_set(s, 0, mk(r, {{1, {1, 0}}, {1, {0, 0}}}), r);   /* x := x + 1 */
    poly *square = mk(r, {{1, {2, 0}}}), *five = mk(r, {{5, {0, 0}}});
    expect_poly(poly_subst(square, s, r), {{1, {2, 0}}, {2, {1, 0}}, {1, {0, 0}}}, r);
    expect_poly(poly_subst(five, s, r), {{5, {0, 0}}}, r);
    /* every flagged indeterminate is replaced at once: x := y, y := x swaps */
    subst_set(s, 0, mk(r, {{1, {0, 1}}}), r);
    subst_set(s, 1, mk(r, {{1, {1, 0}}}), r);
    poly *f = mk(r, {{1, {2, 1}}, {3, {0, 1}}});
    // x^2*y + 3*y becomes y^2*x + 3*x. Replacing one after the other would turn it into y^3 + 3*y
    // and then x^3 + 3*x, so this case tells the two apart.
    expect_poly(poly_subst(f, s, r), {{1, {1, 2}}, {3, {1, 0}}}, r);
    for (poly *p : {square, five, f}) poly_free(p, r);
    subst_free(s, r);
}

/* The product by its definition, one partial product t*q merged at a time. */
static poly *product_by_merges(const poly *p, const poly *q, ring *r)
{
    poly *sum = nullptr;
    // poly_mul_term uses just the term p points at, not the rest of its list. Zero coefficients,
    // possible when the ring has zero divisors, are dropped before the merge. The sum is consumed
    // and replaced in each round, while p and q are only read.
    for (; p; p = p->next) sum = poly_add_inplace(sum, poly_drop_zero_coeffs(poly_mul_term(q, p, r), r), r);
    return sum;
}

/* Exponents that index a small box, negative ones (quotients of power products) and
 * huge ones take different ways through the product; all must agree with the merges. */
TEST_F(Polys, product_agrees_with_merged_partial_products)
{
    std::mt19937 gen(11);
    // The upper limit 2^24 keeps degrees within an int: four exponents add up to at most 2^26, and
    // a product of two such terms has degree at most 2^27.
    struct { const char *name; int low, high; } ranges[] = {
        {"small exponents",    0, 5},
        {"negative exponents", -3, 3},
        {"huge exponents",     0, 1 << 24},
    };
    scoped_ring r(test_ring(7, "xyzt", ORD_DEGREVLEX));
    for (const auto &range : ranges) {
        SCOPED_TRACE(range.name);
        // The standard doesn't fix how this distribution maps generator output, so the exponents
        // may differ between standard libraries even with the same seed.
        std::uniform_int_distribution<int> exponent(range.low, range.high);
        for (int round = 0; round < 30; round++) {
            poly *a = nullptr, *b = nullptr;
            for (poly **p : {&a, &b})
                for (int k = 0; k < 8; k++) {
                    int *pp = pp_new(4);
                    for (int i = 1; i <= 4; i++) pp[0] += pp[i] = exponent(gen);
                    *p = poly_insert_term(*p, term_new(coeff_from_int((int)(gen() % 7), r), pp), r);
                }
            // Coefficients are drawn from 0 to 6, so zero terms occur, and equal power products
            // may also have summed to zero modulo 7. Both are removed before the product.
            a = poly_drop_zero_coeffs(a, r);
            b = poly_drop_zero_coeffs(b, r);
            poly *fast = poly_mul(a, b, r), *slow = product_by_merges(a, b, r);
            // The square is compared with merges of a with itself, so it is checked without
            // relying on poly_mul.
            poly *square = poly_square(a, r), *slow_square = product_by_merges(a, a, r);
            EXPECT_EQ(show(fast, r), show(slow, r));
            EXPECT_EQ(show(square, r), show(slow_square, r));
            for (poly *p : {a, b, fast, slow, square, slow_square}) poly_free(p, r);
        }
    }
}

/* --- trees and lists ------------------------------------------------------------------------------ */

TEST_F(Polys, printing_tree_reads_back_into_the_same_polynomial)
{
    for (int code : {(int)CHAR_Q, 32003}) {
        scoped_ring r(test_ring(code, "xyz"));
        poly *p = mk(r, {{-3, {2, 0, 1}, 4}, {5, {0, 1, 0}}, {7, {0, 0, 0}}});
        node *tree = poly_to_node(p, r);
        poly *back = poly_from_node(tree, r);
        EXPECT_EQ(show(back, r), show(p, r));
        node_free(tree);
        /* children in any order, equal power products combined */
        poly *doubled = poly_add(p, p, r);
        node *once = poly_to_node(p, r), *children[6];
        // The six children hold the three terms in reverse and then in order: 2, 1, 0, 0, 1, 2.
        // Every power product occurs twice, once out of order, so reading must sort and combine to
        // reach p + p. The children are copies because both trees are freed separately.
        for (int i = 0; i < 3; i++) {
            children[i] = node_copy(once->children[2 - i]);
            children[3 + i] = node_copy(once->children[i]);
        }
        node *twice = node_new(builtin_atom(" POLY"), 6, children, nullptr);
        poly *read = poly_from_node(twice, r);
        EXPECT_EQ(show(read, r), show(doubled, r));
        node_free(once);
        node_free(twice);
        for (poly *x : {p, back, doubled, read}) poly_free(x, r);
    }
}

TEST_F(Polys, monomial_list_holds_true_exponents)
{
    scoped_ring r(test_ring(CHAR_Q, "xy"));
    ring_set_weights(r, test_pp({1, 3}));
    // The polynomial built here isn't freed by the test once it is handed over. The leading term
    // is 2*x*y^2, and with y of weight 3 its exponent must be listed as 2, not 6.
    object *list = poly_to_monomial_list(mk(r, {{2, {1, 2}}, {-1, {0, 0}}}), r);
    const olist *pairs = (const olist *)list->value;
    ASSERT_EQ(pairs->count, 2);
    // Lists are indexed from 1. Each entry is itself a list: the coefficient, then the list of
    // exponents in the order of the indeterminates.
    const olist *first = (const olist *)olist_get(pairs, 1)->value;
    const olist *exponents = (const olist *)olist_get(first, 2)->value;
    EXPECT_EQ(olist_get(first, 1)->type, OBJ_COEFF);
    EXPECT_EQ(olist_get(exponents, 1)->value, 1);
    EXPECT_EQ(olist_get(exponents, 2)->value, 2);
    // Only the outer list is released; pairs, first and exponents point into it and must not be
    // used after this.
    object_release(list);
}
