// Tests of word matrices over the current prime field.
#include <gtest/gtest.h>

#include <vector>

#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/ffmat.h"
#include "test_matrices.h"

/* Creates and selects the field p for the lifetime of a test. */
struct selected_field {
    FF field;
    explicit selected_field(uint32_t p) : field(FFctor(p)) { FFselect(field); }
    ~selected_field() { FFdtor(field); }
};

static FFmat *random_words(lcg &g, int rows, int cols)
{
    FFmat *W = FFmat_new(rows, cols);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++) W->rows[i][j] = (uint32_t)(g.next() % FF_current.p);
    return W;
}

static FFmat *copy_words(const FFmat *A)
{
    FFmat *B = FFmat_new(A->nrows, A->ncols);
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++) B->rows[i][j] = A->rows[i][j];
    return B;
}

static uint32_t det_of_copy(const FFmat *A)
{
    FFmat *C = copy_words(A);
    uint32_t det = FFmat_det(C);
    FFmat_free(C);
    return det;
}

TEST(FFmat, creation)
{
    EXPECT_EQ(FFmat_new(0, 3), nullptr);
    EXPECT_EQ(FFmat_new(3, -1), nullptr);
    FFmat *I = FFmat_identity(3);
    ASSERT_NE(I, nullptr);
    EXPECT_EQ(I->rows[1][1], 1u);
    EXPECT_EQ(I->rows[1][2], 0u);
    FFmat_free(I);
}

TEST(FFmat, det_small_cases)
{
    selected_field F(7);
    struct det_case { const char *name; std::vector<std::vector<uint32_t>> rows; uint32_t det; };
    const det_case cases[] = {
        {"swap",     {{0, 1}, {1, 0}},                   6},
        {"singular", {{2, 4}, {1, 2}},                   0},
        {"1x1",      {{5}},                              5},
        {"3x3",      {{1, 2, 3}, {4, 5, 6}, {0, 1, 1}},  3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FFmat *W = FFmat_from_words(c.rows);
        EXPECT_EQ(FFmat_det(W), c.det);
        FFmat_free(W);
    }
}

TEST(FFmat, det_non_square_reports_14)
{
    selected_field F(7);
    FFmat *W = FFmat_new(2, 3);
    report_error_print = 0;
    report_error_last = 0;
    EXPECT_EQ(FFmat_det(W), 0u);
    EXPECT_EQ(report_error_last, 14);
    report_error_print = 1;
    FFmat_free(W);
}

/* det(A B) = det A det B, at primes where one reduction covers many products and
 * where the batch runs after every pivot (maxaccum 1). */
TEST(FFmat, det_of_product_and_product_shapes)
{
    for (uint32_t p : {3u, 101u, 15461u, 46337u}) {
        SCOPED_TRACE(p);
        selected_field F(p);
        lcg g{p};
        for (int n : {1, 4, 17, 40}) {
            FFmat *A = random_words(g, n, n), *B = random_words(g, n, n), *P = FFmat_new(n, n);
            FFmat_mul(P, A, B);
            uint32_t expected = FFmul(det_of_copy(A), det_of_copy(B));
            EXPECT_EQ(FFmat_det(P), expected) << "n = " << n;
            FFmat_free(A); FFmat_free(B); FFmat_free(P);
        }
    }
}

TEST(FFmat, mul_vec_agrees_with_mul_and_shapes_are_checked)
{
    selected_field F(46337);
    lcg g{5};
    FFmat *A = random_words(g, 7, 30), *x = random_words(g, 30, 1), *P = FFmat_new(7, 1);
    FFmat_mul(P, A, x);
    std::vector<uint32_t> column(30), y(7);
    for (int k = 0; k < 30; k++) column[k] = x->rows[k][0];
    FFmat_mul_vec(y.data(), A, column.data());
    for (int i = 0; i < 7; i++) EXPECT_EQ(y[i], P->rows[i][0]) << "row " << i;

    report_error_print = 0;
    report_error_last = 0;
    P->rows[0][0] = 12345;
    FFmat_mul(P, x, A); /* 30 x 1 times 7 x 30 */
    EXPECT_EQ(report_error_last, 14);
    EXPECT_EQ(P->rows[0][0], 12345u);
    report_error_print = 1;
    FFmat_free(A); FFmat_free(x); FFmat_free(P);
}

TEST(FFmat_echelon, small_cases_modulo_7)
{
    selected_field F(7);
    struct echelon_case {
        const char *name;
        std::vector<std::vector<uint32_t>> a, b;
        std::vector<uint32_t> x;  /* column 0 of X; {7} alone for the marker */
        int flags;
    };
    const echelon_case cases[] = {
        {"inconsistent",   {{1, 1}, {2, 2}}, {{1}, {3}}, {7},     2},
        {"free component", {{1, 1}, {2, 2}}, {{1}, {2}}, {1, 0},  2},
        {"regular",        {{2, 1}, {1, 1}}, {{3}, {2}}, {1, 1},  2},
        {"zero matrix",    {{0, 0}, {0, 0}}, {{0}, {0}}, {0, 0},  0},
        {"second pivot",   {{0, 3}, {0, 1}}, {{6}, {2}}, {0, 2},  2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FFmat *A = FFmat_from_words(c.a), *B = FFmat_from_words(c.b), *X = FFmat_new(2, 1);
        int piv[2] = {0, 0};
        EXPECT_EQ(FFmat_echelon(X, piv, A, B), c.flags);
        EXPECT_EQ(X->rows[0][0], c.x[0]);
        if (c.x.size() > 1) { EXPECT_EQ(X->rows[1][0], c.x[1]); }
        FFmat_free(A); FFmat_free(B); FFmat_free(X);
    }
}

/* The flags compare the pivot columns with those of earlier primes. */
TEST(FFmat_echelon, flags_follow_the_pivot_columns)
{
    int piv[2] = {0, 0};
    auto solve = [&](uint32_t p, std::vector<std::vector<uint32_t>> a) {
        selected_field F(p);
        FFmat *A = FFmat_from_words(a), *B = FFmat_from_words({{1}}), *X = FFmat_new(2, 1);
        int flags = FFmat_echelon(X, piv, A, B);
        FFmat_free(A); FFmat_free(B); FFmat_free(X);
        return flags;
    };
    EXPECT_EQ(solve(7, {{0, 1}}), FFMAT_PIVOT_NEW);
    EXPECT_EQ(solve(11, {{0, 1}}), 0);
    EXPECT_EQ(solve(13, {{2, 1}}), FFMAT_PIVOT_NEW | FFMAT_PIVOT_MISSING);
    EXPECT_EQ(piv[0], 1);
    EXPECT_EQ(piv[1], 1);
}

/* A X = B for random systems, square and not, at primes of both reduction regimes;
 * several right-hand sides share one elimination. */
TEST(FFmat_echelon, solutions_satisfy_the_system)
{
    for (uint32_t p : {2u, 5u, 32003u, 46337u}) {
        selected_field F(p);
        lcg g{p + 1};
        for (auto [m, n] : {std::pair{6, 6}, {9, 4}, {4, 9}, {40, 40}}) {
            SCOPED_TRACE(testing::Message() << "p = " << p << ", " << m << " x " << n);
            FFmat *A = random_words(g, m, n), *X0 = random_words(g, n, 3), *B = FFmat_new(m, 3);
            FFmat_mul(B, A, X0); /* consistent by construction */
            FFmat *A2 = copy_words(A), *B2 = copy_words(B), *X = FFmat_new(n, 3), *P = FFmat_new(m, 3);
            std::vector<int> piv(n, 0);
            FFmat_echelon(X, piv.data(), A2, B2);
            FFmat_mul(P, A, X);
            for (int i = 0; i < m; i++)
                for (int c = 0; c < 3; c++) ASSERT_EQ(P->rows[i][c], B->rows[i][c]) << i << "," << c;
            FFmat_free(A); FFmat_free(X0); FFmat_free(B); FFmat_free(A2); FFmat_free(B2);
            FFmat_free(X); FFmat_free(P);
        }
    }
}
