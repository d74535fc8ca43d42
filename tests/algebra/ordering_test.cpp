// Term orderings: each comparator against its own matrix, the matrices themselves and
// the term-ordering test.
#include "tests/algebra/algebra_fixture.h"

#include <random>

// Checks monomial orderings in two forms: the integer matrix, and the comparator a ring calls
// through term_cmp. The matrices are first compared with rows written out by hand, then serve as
// the reference for the comparators on random input, and a few fixed pairs pin down which side
// wins. Power products are int arrays holding weighted exponents from entry 1 on and their sum in
// entry 0. The tests free the matrices they keep, but not a matrix or weight vector handed to a
// ring.
class Ordering : public Algebra {};

static std::vector<std::vector<int>> matrix_rows(const ordmat *m)
{
    std::vector<std::vector<int>> rows;
    for (int r = 0; r < m->n; r++) rows.emplace_back(ordmat_row(m, r), ordmat_row(m, r) + m->n);
    return rows;
}

TEST_F(Ordering, MatricesOfTheNamedOrderings)
{
    using rows = std::vector<std::vector<int>>;
    struct { int code; rows expected; } cases[] = {
        {ORD_LEX,       {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {ORD_XEL,       {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}},
        {ORD_DEGLEX,    {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}}},
        {ORD_DEGREVLEX, {{1, 1, 1}, {0, 0, -1}, {0, -1, 0}}},
    };
    for (auto &c : cases) {
        ring *r = test_ring(CHAR_Q, "xyz", c.code);
        ordmat *m = ring_build_ordering(r);
        EXPECT_EQ(matrix_rows(m), c.expected) << "code " << c.code;
        ordmat_free(m);
        ring_release(r);
    }
    ordmat *m = ordmat_new(3);
    // The first row sums the block and the second the rest; negated unit rows then break ties,
    // leaving out the first indeterminate of either group.
    ordmat_build_elim(0, 0, m);
    EXPECT_EQ(matrix_rows(m), (rows{{1, 0, 0}, {0, 1, 1}, {0, 0, -1}}));
    // Building into the same matrix again must overwrite the old entries: row 0 goes from {1, 0,
    // 0} to {0, 1, 0}.
    ordmat_build_elim(1, 1, m);
    EXPECT_EQ(matrix_rows(m), (rows{{0, 1, 0}, {1, 0, 1}, {0, 0, -1}}));
    // Row 0 has its one nonzero entry in column 1 and row 2 in column 2, whatever the sign; row 1,
    // {1, 0, 1}, has two and gives -1.
    EXPECT_EQ(ordmat_pivot(m, 0), 1);
    EXPECT_EQ(ordmat_pivot(m, 1), -1);
    EXPECT_EQ(ordmat_pivot(m, 2), 2);
    ordmat_free(m);
    m = ordmat_new(4);
    ordmat_build_elim(0, 1, m);
    EXPECT_EQ(matrix_rows(m), (rows{{1, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, -1}, {0, -1, 0, 0}}));
    ordmat_free(m);
}

/* The comparator of every ordering must agree with the lexicographic comparison of M a
 * and M b, M the ordering's own matrix, on random weighted power products. */
TEST_F(Ordering, ComparatorsAgreeWithTheirMatrices)
{
    // A fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::mt19937 random(12345);
    for (int n = 1; n <= 6; n++) {
        std::vector<const char *> names = {"a", "b", "c", "d", "e", "f"};
        names.resize(n);
        struct { int code, start, end; } orderings[] = {
            {ORD_LEX, -1, -1}, {ORD_XEL, -1, -1}, {ORD_DEGLEX, -1, -1}, {ORD_DEGREVLEX, -1, -1},
            {ORD_ELIM, 0, 0}, {ORD_ELIM, 0, n / 2}, {ORD_ELIM, n / 2, n - 1}, {ORD_ELIM, n - 1, n - 1},
            {ORD_ELIM, 0, n - 1},
        };
        for (auto o : orderings) {
            ring *r = ring_new_poly(CHAR_Q, ring_q, names.data(), n, ORD_DEGREVLEX);
            int *weights = pp_new(n);
            for (int i = 1; i <= n; i++) weights[i] = 1 + (int)(random() % 3);
            ring_set_weights(r, weights);
            if (o.code == ORD_ELIM) {
                ordmat *m = ordmat_new(n);
                ordmat_build_elim(o.start, o.end, m);
                ring_set_ordering(r, m, ORD_ELIM, o.start, o.end);
            } else {
                ring_set_ordering(r, nullptr, o.code, -1, -1);
            }
            ordmat *m = ring_build_ordering(r);
            ring *general = ring_new_poly(CHAR_Q, ring_q, names.data(), n, ORD_DEGREVLEX);
            // The first ring holds weights itself, and the trials still read it, so this ring gets
            // its own copy.
            ring_set_weights(general, pp_copy(weights));
            ring_set_ordering(general, ordmat_copy(m), ORD_MATRIX, -1, -1);
            for (int trial = 0; trial < 400; trial++) {
                int *a = pp_new(n), *b = pp_new(n);
                for (int i = 1; i <= n; i++) {
                    a[i] = weights[i] * (int)(random() % 4);
                    // Every fifth trial makes b equal to a, since random pairs seldom reach
                    // CMP_EQUAL for larger n.
                    b[i] = trial % 5 == 0 ? a[i] : weights[i] * (int)(random() % 4);
                    a[0] += a[i];
                    b[0] += b[i];
                }
                int expected = CMP_EQUAL;
                // The first row whose products differ decides. For y^2 against xz under DegRevLex
                // with weights 1, row 0 gives 2 and 2, then {0, 0, -1} gives 0 and -1, so y^2 is
                // greater.
                for (int row = 0; row < n && expected == CMP_EQUAL; row++) {
                    long long va = ordmat_row_dot(m, row, a), vb = ordmat_row_dot(m, row, b);
                    if (va != vb) expected = va > vb ? CMP_FIRST : CMP_SECOND;
                }
                ASSERT_EQ(r->term_cmp(a, b, r), expected)
                    << "n " << n << " code " << o.code << " block " << o.start << ".." << o.end;
                ASSERT_EQ(general->term_cmp(a, b, general), expected) << "matrix of code " << o.code;
                pp_free(a);
                pp_free(b);
            }
            ordmat_free(m);
            ring_release(general);
            ring_release(r);
        }
    }
}

TEST_F(Ordering, ExamplesOfTheNamedOrderings)
{
    struct { int code; std::initializer_list<int> greater, smaller; } cases[] = {
        {ORD_DEGREVLEX, {0, 2, 0}, {1, 0, 1}},   /* y^2 > xz */
        {ORD_DEGLEX,    {1, 0, 1}, {0, 2, 0}},   /* xz > y^2 */
        {ORD_LEX,       {1, 0, 0}, {0, 5, 0}},   /* x > y^5 */
        {ORD_XEL,       {0, 1, 0}, {5, 0, 0}},   /* y > x^5 */
    };
    for (auto &c : cases) {
        ring *r = test_ring(CHAR_Q, "xyz", c.code);
        int *a = test_pp(c.greater), *b = test_pp(c.smaller);
        EXPECT_EQ(r->term_cmp(a, b, r), CMP_FIRST) << "code " << c.code;
        EXPECT_EQ(r->term_cmp(b, a, r), CMP_SECOND) << "code " << c.code;
        EXPECT_EQ(r->term_cmp(a, a, r), CMP_EQUAL) << "code " << c.code;
        pp_free(a);
        pp_free(b);
        ring_release(r);
    }
}

TEST_F(Ordering, TermOrderingTest)
{
    // Leading entries are read down the columns: {1, 0, -1, 1} passes although its second row
    // starts with -1. A zero column does not fail the sign test, so only the singularity test
    // rejects it.
    struct { std::vector<int> entries; int positive, singular; } cases[] = {
        {{1, 1, 1, 1}, 1, 1},     /* determinant 0 */
        {{1, 0, -1, 1}, 1, 0},    /* a term ordering */
        {{-1, 0, 0, 1}, 0, 0},    /* negative leading entry */
        {{0, 0, 0, 1}, 1, 1},     /* a zero column */
    };
    for (auto &c : cases) {
        ordmat *m = ordmat_new(2);
        for (int i = 0; i < 4; i++) ordmat_set(m, i / 2, i % 2, c.entries[i]);
        EXPECT_EQ(ordmat_leading_entries_positive(m), c.positive);
        EXPECT_EQ(ordmat_is_singular(m), c.singular);
        EXPECT_EQ(ordmat_is_term_ordering(m), c.positive && !c.singular);
        ordmat_free(m);
    }
}
