// Tests of rational matrices and of the multi-modular solver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/ffmat.h"
#include "exact/qmat.h"
#include "test_matrices.h"

/* Column c of X as text, "none" for a column marked unsolvable. */
static std::string solution_text(const QQmat *X, int c)
{
    // The mark is tested first, so the entries of an unsolvable column are never formatted.
    return QQmat_column_unsolvable(X, c) ? "none" : QQmat_column_text(X, c);
}

TEST(QQmat, reduction_modulo_p_and_products)
{
    FF F = FFctor(7);
    // QQmat_reduce_mod_p takes no prime as an argument, so 7 must be selected before it is called.
    FFselect(F);
    QQmat *Q = QQmat_from_text({{"-1/2", "3"}, {"1/7", "0"}});
    FFmat *W = FFmat_new(2, 2);
    EXPECT_EQ(QQmat_reduce_mod_p(W, Q), 0); /* 7 divides a denominator */
    // -1/2 is 3 modulo 7, since 2 * 3 = 6 = -1; this entry is expected even though the call
    // returns 0.
    EXPECT_EQ(W->rows[0][0], 3u);
    QQmat *P = QQmat_new(2, 2);
    QQmat_mul(P, Q, Q);
    // -1/2 * -1/2 + 3 * 1/7 = 19/28, and 1/7 * -1/2 + 0 * 1/7 = -1/14.
    EXPECT_EQ(QQmat_column_text(P, 0), "[19/28, -1/14]");
    QQmat_swap_rows(Q, 0, 1);
    QQmat_swap_cols(Q, 0, 1);
    // After both swaps the matrix is [[0, 1/7], [3, -1/2]].
    EXPECT_EQ(QQmat_column_text(Q, 0), "[0, 3]");
    report_error_print = 0;
    report_error_last = 0;
    // Column 2 is one past the last column, so the call must report 14.
    QQmat_swap_cols(Q, 0, 2);
    EXPECT_EQ(report_error_last, 14);
    report_error_print = 1;
    QQmat_free(Q); QQmat_free(P); FFmat_free(W); FFdtor(F);
}

TEST(QQmat, log_bound)
{
    QQmat *Q = QQmat_from_text({{"2"}});
    /* one row: bits(1) + (bits(2) - bits(1) + 1) + 1 = 4 */
    EXPECT_NEAR(QQmat_log_bound(Q), 4 * std::log(2.0), 1e-12);
    QQmat *Z = QQmat_new(2, 3);
    // The bound stays finite for a matrix of zeros: 2 ln 2 + ln 3 = ln 12.
    EXPECT_NEAR(QQmat_log_bound(Z), 2 * std::log(2.0) + std::log(3.0), 1e-12);
    QQmat_free(Q); QQmat_free(Z);
}

struct solve_case {
    const char *name;
    text_rows a, b;
    // Rank of a, which the solver returns even when no column of b has a solution.
    int rank;
    // Must hold an entry for each column of b, because the test indexes it by column number.
    std::vector<const char *> solutions; /* one per column of b */
};

// Free unknowns are expected to be 0, so x + y = 3 gives [3, 0]. Columns are judged one by one: in
// the mixed case (1, 2, 0) has a solution and (1, 3, 0) has none, as row 2 of a is twice row 1.
// Modulo 15461 the matrix of the "first prime" case becomes [0, 1], which moves its pivot from the
// first column to the second.
static const solve_case solve_cases[] = {
    {"2x = 1",            {{"2"}},                    {{"1"}},           1, {"[1/2]"}},
    {"no solution",       {{"1", "1"}, {"1", "1"}},   {{"1"}, {"2"}},    1, {"none"}},
    {"free component",    {{"1", "1"}},               {{"3"}},           1, {"[3, 0]"}},
    {"zero system",       {{"0", "0"}, {"0", "0"}},   {{"0"}, {"0"}},    0, {"[0, 0]"}},
    {"zero matrix",       {{"0", "0"}},               {{"1"}},           0, {"none"}},
    {"first prime",       {{"15461", "1"}},           {{"1"}},           1, {"[1/15461, 0]"}},
    {"two primes",        {{"239109167", "0"}, {"0", "1"}}, {{"1"}, {"1"}}, 2, {"[1/239109167, 1]"}},
    {"3x3",               {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "10"}}, {{"1"}, {"1"}, {"1"}},
                          3, {"[-1, 1, 0]"}},
    {"rational entries",  {{"1/2", "1/3"}, {"1/4", "1/5"}}, {{"1", "0"}, {"0", "1"}},
                          2, {"[12, -15]", "[-20, 30]"}},
    {"mixed columns",     {{"1", "2"}, {"2", "4"}, {"0", "0"}}, {{"1", "1"}, {"2", "3"}, {"0", "0"}},
                          1, {"[1, 0]", "none"}},
    {"huge solution",     {{"1", "0"}, {"0", "100000000000000000000000000000000000000000000000001"}},
                          {{"123456789012345678901234567890123456789"}, {"1"}},
                          2, {"[123456789012345678901234567890123456789, "
                              "1/100000000000000000000000000000000000000000000000001]"}},
};

TEST(QQmat_solve_multimodular, known_cases)
{
    for (const auto &c : solve_cases) {
        SCOPED_TRACE(c.name);
        QQmat *A = QQmat_from_text(c.a), *B = QQmat_from_text(c.b);
        // One row for each unknown and one column for each right-hand side.
        QQmat *X = QQmat_new(A->ncols, B->ncols);
        EXPECT_EQ(QQmat_solve_multimodular(X, A, B), c.rank);
        for (int col = 0; col < B->ncols; col++) EXPECT_EQ(solution_text(X, col), c.solutions[col]);
        QQmat_free(A); QQmat_free(B); QQmat_free(X);
    }
}

TEST(QQmat_solve_multimodular, shapes)
{
    // A has 3 columns but X only 2 rows. The mismatch must give -1, which cannot be confused with
    // a rank of 0.
    QQmat *A = QQmat_new(2, 3), *B = QQmat_new(2, 1), *X = QQmat_new(2, 1);
    report_error_print = 0;
    report_error_last = 0;
    EXPECT_EQ(QQmat_solve_multimodular(X, A, B), -1);
    EXPECT_EQ(report_error_last, 14);
    report_error_print = 1;
    QQmat *E = QQmat_new(0, 3), *EB = QQmat_new(0, 1), *EX = QQmat_new(3, 1);
    // A leftover 5 shows that the solver overwrites X even when there are no equations.
    mpq_set_ui(EX->rows[1][0], 5, 1);
    EXPECT_EQ(QQmat_solve_multimodular(EX, E, EB), 0);
    EXPECT_EQ(QQmat_column_text(EX, 0), "[0, 0, 0]");
    QQmat_free(A); QQmat_free(B); QQmat_free(X);
    QQmat_free(E); QQmat_free(EB); QQmat_free(EX);
}

/* A X = B exactly for random systems, square and not, integral and rational,
 * consistent by construction (B = A X0) so that every column has a solution. */
TEST(QQmat_solve_multimodular, random_systems_are_solved_exactly)
{
    lcg g{2024};
    struct shape { int m, n, r; long bound; bool rational; };
    const shape shapes[] = {
        {1, 1, 1, 5, false}, {4, 4, 2, 100, false}, {6, 3, 1, 100, false},
        {3, 6, 2, 100, false}, {5, 5, 1, 3, true}, {20, 20, 1, 100, false},
        {12, 9, 3, 1000000, true},
    };
    for (const auto &s : shapes) {
        SCOPED_TRACE(testing::Message() << s.m << " x " << s.n << ", " << s.r << " columns");
        QQmat *A = QQmat_new(s.m, s.n), *X0 = QQmat_new(s.n, s.r);
        for (int i = 0; i < s.m; i++)
            for (int j = 0; j < s.n; j++) {
                // The denominator is 1 to 9 for rational systems and 1 for integral ones, so it is
                // never 0.
                mpq_set_si(A->rows[i][j], g.small(s.bound), s.rational ? 1 + g.next() % 9 : 1);
                // mpq_set_si does not reduce, while mpq arithmetic and mpq_equal expect lowest
                // terms, so a 4/6 has to become 2/3 first.
                mpq_canonicalize(A->rows[i][j]);
            }
        for (int i = 0; i < s.n; i++)
            for (int c = 0; c < s.r; c++) {
                mpq_set_si(X0->rows[i][c], g.small(1000), 1 + g.next() % 50);
                mpq_canonicalize(X0->rows[i][c]);
            }
        QQmat *B = QQmat_new(s.m, s.r), *X = QQmat_new(s.n, s.r), *AX = QQmat_new(s.m, s.r);
        QQmat_mul(B, A, X0);
        int rank = QQmat_solve_multimodular(X, A, B);
        EXPECT_EQ(rank, std::min(s.m, s.n)); /* random matrices have full rank */
        // Stops the test before the product below, which would mean nothing for a column without a
        // solution.
        for (int c = 0; c < s.r; c++) ASSERT_FALSE(QQmat_column_unsolvable(X, c));
        // X is multiplied back rather than compared with X0, because a 3 x 6 system has many
        // solutions and the solver may find another one.
        QQmat_mul(AX, A, X);
        for (int i = 0; i < s.m; i++)
            for (int c = 0; c < s.r; c++)
                EXPECT_TRUE(mpq_equal(AX->rows[i][c], B->rows[i][c])) << "row " << i << ", column " << c;
        QQmat_free(A); QQmat_free(X0); QQmat_free(B); QQmat_free(X); QQmat_free(AX);
    }
}

/* The inverse of the 3x3 Hilbert matrix: A X = I. */
TEST(QQmat_solve_multimodular, hilbert_inverse)
{
    QQmat *A = QQmat_from_text({{"1", "1/2", "1/3"}, {"1/2", "1/3", "1/4"}, {"1/3", "1/4", "1/5"}});
    QQmat *I = QQmat_from_text({{"1", "0", "0"}, {"0", "1", "0"}, {"0", "0", "1"}});
    QQmat *X = QQmat_new(3, 3);
    EXPECT_EQ(QQmat_solve_multimodular(X, A, I), 3);
    // Row 1 of A times this column is 9 - 36/2 + 30/3 = 1, and row 2 gives 9/2 - 36/3 + 30/4 = 0.
    EXPECT_EQ(QQmat_column_text(X, 0), "[9, -36, 30]");
    EXPECT_EQ(QQmat_column_text(X, 1), "[-36, 192, -180]");
    EXPECT_EQ(QQmat_column_text(X, 2), "[30, -180, 180]");
    QQmat_free(A); QQmat_free(I); QQmat_free(X);
}
