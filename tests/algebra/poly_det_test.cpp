// Exact division of polynomials and determinants by fraction-free elimination, over Q, Z and Z/(p).
#include "tests/algebra/poly_fixture.h"

#include <vector>

#include "algebra/poly_det.h"
#include "interp/base/interrupt.h"
#include "tests/algebra/interrupt_setter.h"

static poly *product(poly *a, poly *b, ring *r)
{
    poly *p = poly_mul(a, b, r);
    poly_free(a, r);
    poly_free(b, r);
    return p;
}

/* a*b divided by b gives a back, whatever the order of the terms' leading parts; over Z
 * the coefficients are divided as integers. */
TEST_F(Polys, exact_quotients_of_products)
{
    struct division_case {
        const char *name;
        int char_code, ord_code;
        std::initializer_list<test_term> a, b;
    };
    const division_case cases[] = {
        {"Q, by a constant", CHAR_Q, ORD_DEGREVLEX, {{3, {2, 1}, 2}, {-1, {0, 0}}}, {{5, {0, 0}, 7}}},
        {"Q, binomials", CHAR_Q, ORD_DEGREVLEX, {{1, {1, 0}}, {-1, {0, 1}, 3}}, {{2, {1, 1}}, {1, {0, 0}}}},
        {"Q, Lex, trinomials", CHAR_Q, ORD_LEX, {{1, {0, 2}}, {4, {1, 0}}, {-7, {0, 0}}},
         {{-2, {3, 1}}, {1, {0, 3}}, {5, {1, 0}}}},
        {"Z, big cofactors", CHAR_Z, ORD_DEGREVLEX, {{12, {2, 0}}, {-18, {1, 1}}, {30, {0, 0}}},
         {{6, {1, 0}}, {-4, {0, 1}}, {10, {0, 0}}}},
        {"Z, a monomial", CHAR_Z, ORD_DEGLEX, {{-9, {1, 2}}, {3, {0, 1}}}, {{-3, {2, 0}}}},
        {"Z/(7)", 7, ORD_DEGREVLEX, {{3, {1, 1}}, {5, {2, 0}}, {1, {0, 0}}}, {{6, {0, 1}}, {2, {1, 0}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scoped_ring r(test_ring(c.char_code, "xy", c.ord_code));
        poly *f = product(mk(r, c.a), mk(r, c.b), r), *g = mk(r, c.b), *q = nullptr;
        EXPECT_EQ(poly_div_exact(f, g, &q, r), 1);
        expect_poly(q, c.a, r);
        poly_free(f, r);
        poly_free(g, r);
    }
    /* exponents too large for power products packed in one word take the unpacked route */
    scoped_ring r(test_ring(CHAR_Q, "xyzt"));
    std::initializer_list<test_term> a = {{2, {300000, 0, 0, 1}}, {-1, {0, 5, 0, 0}, 3}};
    std::initializer_list<test_term> b = {{1, {0, 0, 400000, 0}}, {7, {1, 1, 0, 0}}};
    poly *f = product(mk(r, a), mk(r, b), r), *g = mk(r, b), *q = nullptr;
    EXPECT_EQ(poly_div_exact(f, g, &q, r), 1);
    expect_poly(q, a, r);
    poly *rest = mk(r, {{1, {0, 0, 0, 0}}});
    poly *inexact = poly_add(f, rest, r);
    EXPECT_EQ(poly_div_exact(inexact, g, &q, r), 0);
    for (poly *p : {f, g, rest, inexact}) poly_free(p, r);
}

/* A division that leaves a remainder fails instead of answering a wrong quotient; over Z
 * a coefficient the divisor's does not divide would otherwise stay in place for ever. */
TEST_F(Polys, inexact_divisions_fail)
{
    struct failing_case {
        const char *name;
        int char_code;
        std::initializer_list<test_term> f, g;
    };
    const failing_case cases[] = {
        {"a remainder", CHAR_Q, {{1, {2, 0}}, {1, {0, 0}}}, {{1, {1, 0}}, {1, {0, 0}}}},
        {"leading power product not divided", CHAR_Q, {{1, {1, 0}}}, {{1, {0, 1}}}},
        {"Z, coefficients", CHAR_Z, {{3, {1, 0}}, {2, {0, 0}}}, {{2, {0, 0}}}},
        {"Z, a later coefficient", CHAR_Z, {{2, {1, 0}}, {3, {0, 0}}}, {{2, {0, 0}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scoped_ring r(test_ring(c.char_code, "xy"));
        poly *f = mk(r, c.f), *g = mk(r, c.g), *q = f;
        EXPECT_EQ(poly_div_exact(f, g, &q, r), 0);
        EXPECT_EQ(q, nullptr);
        EXPECT_EQ(math_error, nullptr);
        q = f;
        EXPECT_EQ(poly_div_exact(f, nullptr, &q, r), 0);   /* by zero */
        EXPECT_EQ(q, nullptr);
        poly_free(f, r);
        poly_free(g, r);
    }
}

/* The entries of an n x n matrix, row by row, as polynomials of r (taken by the
 * elimination). */
static std::vector<poly *> entries(ring *r, std::initializer_list<std::initializer_list<test_term>> rows)
{
    std::vector<poly *> m;
    for (auto row : rows) m.push_back(mk(r, row));
    return m;
}

TEST_F(Polys, determinants_by_elimination)
{
    scoped_ring q(test_ring(CHAR_Q, "xyz")), z(test_ring(CHAR_Z, "xyz")), p(test_ring(7, "xyz"));
    poly *det = nullptr;
    /* [[x, y], [y, x]]: x^2 - y^2 over Z */
    std::vector<poly *> m = entries(z, {{{1, {1, 0, 0}}}, {{1, {0, 1, 0}}}, {{1, {0, 1, 0}}}, {{1, {1, 0, 0}}}});
    ASSERT_EQ(poly_det_bareiss(m.data(), 2, &det, z), 1);
    expect_poly(det, {{1, {2, 0, 0}}, {-1, {0, 2, 0}}}, z);
    /* a zero first pivot swaps the rows and flips the sign: [[0, x], [y, 1]] gives -xy */
    m = entries(q, {{}, {{1, {1, 0, 0}}}, {{1, {0, 1, 0}}}, {{1, {0, 0, 0}}}});
    ASSERT_EQ(poly_det_bareiss(m.data(), 2, &det, q), 1);
    expect_poly(det, {{-1, {1, 1, 0}}}, q);
    /* Vandermonde in x, y, z over Q: (y - x)(z - x)(z - y); every step divides */
    m = entries(q, {{{1, {0, 0, 0}}}, {{1, {1, 0, 0}}}, {{1, {2, 0, 0}}},
                    {{1, {0, 0, 0}}}, {{1, {0, 1, 0}}}, {{1, {0, 2, 0}}},
                    {{1, {0, 0, 0}}}, {{1, {0, 0, 1}}}, {{1, {0, 0, 2}}}});
    ASSERT_EQ(poly_det_bareiss(m.data(), 3, &det, q), 1);
    poly *want = product(product(mk(q, {{1, {0, 1, 0}}, {-1, {1, 0, 0}}}), mk(q, {{1, {0, 0, 1}}, {-1, {1, 0, 0}}}), q),
                         mk(q, {{1, {0, 0, 1}}, {-1, {0, 1, 0}}}), q);
    EXPECT_TRUE(poly_equal(det, want, q));
    poly_free(det, q);
    poly_free(want, q);
    /* over Z/(7): [[x, 1/2], [2, 1]] has det x - 1 */
    m = entries(p, {{{1, {1, 0, 0}}}, {{1, {0, 0, 0}, 2}}, {{2, {0, 0, 0}}}, {{1, {0, 0, 0}}}});
    ASSERT_EQ(poly_det_bareiss(m.data(), 2, &det, p), 1);
    expect_poly(det, {{1, {1, 0, 0}}, {-1, {0, 0, 0}}}, p);
    /* singular: a zero column, and rows that agree */
    m = entries(z, {{{1, {1, 0, 0}}}, {}, {{1, {0, 1, 0}}}, {}});
    ASSERT_EQ(poly_det_bareiss(m.data(), 2, &det, z), 1);
    EXPECT_EQ(det, nullptr);
    m = entries(z, {{{2, {1, 0, 0}}}, {{3, {0, 1, 0}}}, {{1, {0, 0, 1}}},
                    {{1, {0, 0, 0}}}, {{1, {1, 1, 1}}}, {{-4, {0, 0, 0}}},
                    {{2, {1, 0, 0}}}, {{3, {0, 1, 0}}}, {{1, {0, 0, 1}}}});
    ASSERT_EQ(poly_det_bareiss(m.data(), 3, &det, z), 1);
    EXPECT_EQ(det, nullptr);
    /* 1 x 1: the entry itself */
    m = entries(q, {{{5, {0, 2, 0}, 3}}});
    ASSERT_EQ(poly_det_bareiss(m.data(), 1, &det, q), 1);
    expect_poly(det, {{5, {0, 2, 0}, 3}}, q);
}

/* Ctrl-C in the middle of a long elimination: INTERRUPTED pending, every entry and every
 * intermediate freed (the sanitized build checks it). */
TEST_F(Polys, an_interrupted_elimination_frees_its_work)
{
    static const char *const codes[] = {"INTERRUPTED"};
    error_codes_install(codes);
    scoped_ring r(test_ring(CHAR_Q, "xyzt"));
    const int n = 24;
    std::vector<poly *> m;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            m.push_back(mk(r, {{(i * j * j + 3) % 17 + 1, {1, 0, 0, 0}}, {(i * i + j) % 13 - 6, {0, 1, 0, 0}},
                               {(i + 5 * j) % 11 - 5, {0, 0, 1, 0}}, {(i * j) % 7 + 1, {0, 0, 0, 1}},
                               {(i + j) % 5 - 2, {0, 0, 0, 0}}}));
    interrupt_setter setter(10);
    poly *det = nullptr;
    int done = poly_det_bareiss(m.data(), n, &det, r);
    EXPECT_TRUE(setter.came_in_time()) << TOO_SHORT;
    EXPECT_EQ(done, 0);
    interrupt_flag = 0;
    EXPECT_EQ(det, nullptr);
    EXPECT_EQ(take_pending_error().code, "INTERRUPTED");
}
