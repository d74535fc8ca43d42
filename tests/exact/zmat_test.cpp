// Tests of integer matrices: elementary operations, exact determinants by both
// routes and integer left kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/zmat.h"
#include "case_reader.h"
#include "test_matrices.h"

struct small_det_case { uint64_t seed; int n; long bound; const char *det; };
struct big_det_case { uint64_t seed; int n; int digits; const char *det; };
struct rank_case { uint64_t seed; int rows, cols; long bound; int rank; };
#include "data/linalg_cases.inc"

/* Silences the library's reports for one test and tells the last number. */
struct quiet_reports {
    quiet_reports() { report_error_print = 0; report_error_last = 0; }
    ~quiet_reports() { report_error_print = 1; }
    int last() const { return report_error_last; }
};

struct mpz_holder {
    mpz_t z;
    mpz_holder() { mpz_init(z); }
    ~mpz_holder() { mpz_clear(z); }
    std::string text() const { return mpz_text(z); }
};

/* --- elementary operations --------------------------------------------------------- */

TEST(zmat, swaps_and_their_bounds)
{
    zmat *A = zmat_from_text({{"1", "2", "3"}, {"4", "5", "6"}});
    zmat_swap_rows(A, 0, 1);
    zmat_swap_cols(A, 0, 2);
    EXPECT_EQ(zmat_text(A), "[[6, 5, 4], [3, 2, 1]]");
    quiet_reports quiet;
    zmat_swap_rows(A, 0, 2);
    EXPECT_EQ(quiet.last(), 14);
    zmat_swap_cols(A, -1, 0);
    EXPECT_EQ(zmat_text(A), "[[6, 5, 4], [3, 2, 1]]");
    zmat_free(A);
}

TEST(zmat, products_and_shape_errors)
{
    zmat *A = zmat_from_text({{"1", "-2"}, {"3", "4"}, {"0", "5"}});
    zmat *B = zmat_from_text({{"7", "0", "1"}, {"-1", "2", "100000000000000000000"}});
    zmat *P = zmat_new(3, 3);
    zmat_mul(P, A, B);
    EXPECT_EQ(zmat_text(P), "[[9, -4, -199999999999999999999], [17, 8, 400000000000000000003], "
                            "[-5, 10, 500000000000000000000]]");
    quiet_reports quiet;
    zmat *Q = zmat_new(2, 2);
    zmat_mul(Q, A, B);
    EXPECT_EQ(quiet.last(), 14);
    EXPECT_EQ(zmat_text(Q), "[[0, 0], [0, 0]]");
    zmat_free(A); zmat_free(B); zmat_free(P); zmat_free(Q);
}

TEST(zmat, reduction_modulo_p_is_non_negative)
{
    FF F = FFctor(7);
    FFselect(F);
    zmat *A = zmat_from_text({{"-1", "15"}, {"-100000000000000000000", "7"}});
    FFmat *W = FFmat_new(2, 2);
    zmat_reduce_mod_p(W, A);
    EXPECT_EQ(W->rows[0][0], 6u);
    EXPECT_EQ(W->rows[0][1], 1u);
    EXPECT_EQ(W->rows[1][0], 5u); /* 10^20 = 2 mod 7 */
    EXPECT_EQ(W->rows[1][1], 0u);
    zmat *Z = zmat_new(2, 2);
    zmat_from_FFmat(Z, W);
    EXPECT_EQ(zmat_text(Z), "[[6, 1], [5, 0]]");
    zmat_free(A); zmat_free(Z); FFmat_free(W); FFdtor(F);
}

TEST(zmat, hadamard_bound)
{
    zmat *I = zmat_from_text({{"1", "0"}, {"0", "1"}});
    EXPECT_NEAR(zmat_hadamard_log(I), 0, 1e-12);
    zmat *R = zmat_from_text({{"3", "4"}, {"0", "1"}});
    /* rows: 5 * 1; columns: 3 * sqrt(17) */
    EXPECT_NEAR(zmat_hadamard_log(R), std::log(5.0), 1e-9);
    EXPECT_NEAR(zmat_hadamard_log_minor(R, 1), std::log(3.0), 1e-9);
    zmat *N = zmat_new(2, 3);
    EXPECT_EQ(zmat_hadamard_log(N), 0);
    EXPECT_EQ(zmat_hadamard_log_minor(N, 3), 0);
    zmat_free(I); zmat_free(R); zmat_free(N);
}

/* --- determinants ------------------------------------------------------------------ */

TEST(zmat_det, small_cases)
{
    struct det_case { const char *name; text_rows rows; const char *det; };
    const det_case cases[] = {
        {"1x1",         {{"-17"}},                                          "-17"},
        {"swap",        {{"0", "1"}, {"1", "0"}},                           "-1"},
        {"singular",    {{"1", "2"}, {"2", "4"}},                           "0"},
        {"zero row",    {{"5", "7", "1"}, {"0", "0", "0"}, {"1", "2", "3"}}, "0"},
        {"4x4",         {{"3", "1", "4", "1"}, {"5", "9", "2", "6"},
                         {"5", "3", "5", "8"}, {"9", "7", "9", "3"}},       "98"},
        {"unimodular",  {{"2", "3"}, {"1", "2"}},                           "1"},
        {"zero matrix", {{"0", "0"}, {"0", "0"}},                           "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zmat *A = zmat_from_text(c.rows), *copy = zmat_copy(A);
        /* the p-adic route chooses rows and columns at random: try several choices */
        for (int round = 0; round < 8; round++) {
            mpz_holder d, dm;
            EXPECT_EQ(zmat_det(d.z, A), 1);
            EXPECT_EQ(d.text(), c.det);
            EXPECT_TRUE(zmat_equal(A, copy)) << "changed to " << zmat_text(A);
            EXPECT_EQ(zmat_det_multimodular(dm.z, A), 1);
            EXPECT_EQ(dm.text(), c.det);
        }
        zmat_free(A); zmat_free(copy);
    }
}

TEST(zmat_det, empty_matrix_is_one_and_non_square_reports_14)
{
    mpz_holder d;
    zmat *E = zmat_new(0, 0);
    EXPECT_EQ(zmat_det(d.z, E), 1);
    EXPECT_EQ(d.text(), "1");
    quiet_reports quiet;
    zmat *N = zmat_new(2, 3);
    mpz_set_ui(d.z, 5);
    EXPECT_EQ(zmat_det(d.z, N), 0);
    EXPECT_EQ(quiet.last(), 14);
    EXPECT_EQ(d.text(), "0");
    zmat_free(E); zmat_free(N);
}

/* Random matrices with entries in [-100, 100], determinants from SymPy. */
TEST(zmat_det, random_matrices_agree_with_sympy)
{
    for (const auto &c : small_det_cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", n = " << c.n);
        zmat *A = zmat_random(c.seed, c.n, c.n, c.bound);
        mpz_holder d, dm;
        EXPECT_EQ(zmat_det(d.z, A), 1);
        EXPECT_EQ(d.text(), c.det);
        EXPECT_EQ(zmat_det_multimodular(dm.z, A), 1);
        EXPECT_EQ(dm.text(), c.det);
        zmat_free(A);
    }
}

/* Entries of 1300 and 1400 digits: the multi-modular route for the small ones, the
 * p-adic route for 15 x 15 (whose bound exceeds the primes of one source). */
TEST(zmat_det, huge_entries_agree_with_sympy)
{
    for (const auto &c : big_det_cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", n = " << c.n);
        zmat *A = zmat_random_big(c.seed, c.n, c.digits);
        mpz_holder d;
        EXPECT_EQ(zmat_det(d.z, A), 1);
        EXPECT_EQ(d.text(), c.det);
        if (zmat_hadamard_log(A) < 45000) {
            mpz_holder dm;
            EXPECT_EQ(zmat_det_multimodular(dm.z, A), 1);
            EXPECT_EQ(dm.text(), c.det);
        }
        zmat_free(A);
    }
}

/* det(A B) = det A det B on random matrices, also singular products. */
TEST(zmat_det, determinant_of_a_product)
{
    lcg g{77};
    for (int n : {2, 3, 7, 12}) {
        for (int inner : {n, n - 1}) {
            SCOPED_TRACE(testing::Message() << "n = " << n << ", inner " << inner);
            zmat *A = zmat_random(g.next(), n, inner, 50), *B = zmat_random(g.next(), inner, n, 50);
            zmat *P = zmat_new(n, n);
            zmat_mul(P, A, B);
            mpz_holder dp, da, db;
            zmat_det(dp.z, P);
            if (inner == n) {
                zmat_det(da.z, A);
                zmat_det(db.z, B);
                mpz_mul(da.z, da.z, db.z);
            } /* else rank below n: 0 */
            EXPECT_EQ(dp.text(), da.text());
            zmat_free(A); zmat_free(B); zmat_free(P);
        }
    }
}

/* 10^10000 entries: the bound passes the primes of one source. */
TEST(zmat_det, entries_of_ten_thousand_digits)
{
    mpz_holder big, expected, d;
    mpz_ui_pow_ui(big.z, 10, 10000);
    zmat *A = zmat_new(2, 2);
    mpz_set(A->rows[0][0], big.z);
    mpz_set(A->rows[1][1], big.z);
    mpz_set_ui(A->rows[0][1], 1);
    mpz_set_ui(A->rows[1][0], 1);
    mpz_mul(expected.z, big.z, big.z);
    mpz_sub_ui(expected.z, expected.z, 1);
    for (int round = 0; round < 4; round++) {
        EXPECT_EQ(zmat_det(d.z, A), 1);
        EXPECT_EQ(mpz_cmp(d.z, expected.z), 0);
    }
    /* the multi-modular route alone runs out of primes and says so */
    quiet_reports quiet;
    EXPECT_EQ(zmat_det_multimodular(d.z, A), 0);
    EXPECT_EQ(quiet.last(), 15);
    EXPECT_EQ(d.text(), "0");
    zmat_free(A);
}

/* --- left kernels ------------------------------------------------------------------ */

/* Checks that T is unimodular, that its first k rows times A are 0 and that k is
 * the number of rows minus the rank: then they are a basis of the lattice. */
static void expect_kernel_basis(const zmat *A, int rank)
{
    zmat *work = zmat_copy(A), *T = nullptr;
    int k = zmat_left_kernel(&T, work);
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(k, A->nrows - rank);
    zmat *TA = zmat_new(A->nrows, A->ncols);
    zmat_mul(TA, T, A);
    for (int i = 0; i < k; i++)
        for (int j = 0; j < A->ncols; j++)
            EXPECT_EQ(mpz_sgn(TA->rows[i][j]), 0) << "row " << i << " of " << zmat_text(T);
    mpz_holder d;
    zmat_det(d.z, T);
    EXPECT_EQ(mpz_cmpabs_ui(d.z, 1), 0) << "det T = " << d.text();
    zmat_free(work); zmat_free(T); zmat_free(TA);
}

TEST(zmat_left_kernel, small_cases)
{
    struct kernel_case { const char *name; text_rows rows; int rank; };
    const kernel_case cases[] = {
        {"column 2 4 6",   {{"2"}, {"4"}, {"6"}},                  1},
        {"full row rank",  {{"1", "2", "3"}, {"0", "1", "4"}},     2},
        {"zero matrix",    {{"0", "0"}, {"0", "0"}, {"0", "0"}},    0},
        {"dependent rows", {{"2", "3"}, {"4", "6"}, {"6", "9"}},    1},
        {"one row",        {{"0", "5"}},                            1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zmat *A = zmat_from_text(c.rows);
        expect_kernel_basis(A, c.rank);
        zmat_free(A);
    }
}

TEST(zmat_left_kernel, gcd_row_of_a_column)
{
    zmat *A = zmat_from_text({{"2"}, {"4"}, {"6"}}), *T = nullptr;
    EXPECT_EQ(zmat_left_kernel(&T, A), 2);
    /* the row of T outside the kernel maps A to the gcd of its entries */
    mpz_holder g;
    for (int j = 0; j < 3; j++)
        mpz_addmul_ui(g.z, T->rows[2][j], j == 0 ? 2 : j == 1 ? 4 : 6);
    EXPECT_EQ(mpz_cmpabs_ui(g.z, 2), 0);
    zmat_free(A); zmat_free(T);
}

/* Random matrices of known rank (SymPy), square, tall and wide. */
TEST(zmat_left_kernel, random_matrices_give_saturated_bases)
{
    for (const auto &c : rank_cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.rows << " x " << c.cols);
        zmat *A = zmat_random(c.seed, c.rows, c.cols, c.bound);
        expect_kernel_basis(A, c.rank);
        zmat_free(A);
    }
}

/* A = P Q with P m x r: the rank is at most r, and the kernel must not lose the
 * vectors that only a saturated basis holds (here A = 3 times such a product). */
TEST(zmat_left_kernel, products_of_low_rank)
{
    lcg g{4242};
    for (auto [m, r, n] : {std::tuple{8, 3, 6}, {12, 5, 12}, {6, 2, 9}}) {
        SCOPED_TRACE(testing::Message() << m << " x " << n << " of rank " << r);
        zmat *P = zmat_random(g.next(), m, r, 9), *Q = zmat_random(g.next(), r, n, 9);
        zmat *A = zmat_new(m, n);
        zmat_mul(A, P, Q);
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++) mpz_mul_ui(A->rows[i][j], A->rows[i][j], 3);
        /* the rank is r unless the random factors were degenerate; the kernel
         * dimension tells it, and the basis checks do not depend on it */
        zmat *work = zmat_copy(A), *T = nullptr;
        int k = zmat_left_kernel(&T, work);
        zmat_free(work); zmat_free(T);
        EXPECT_EQ(k, m - r);
        expect_kernel_basis(A, m - k);
        zmat_free(P); zmat_free(Q); zmat_free(A);
    }
}

/* --- kernels against the previous reduction ------------------------------------------ */

struct kernel_case {
    uint64_t seed;
    int rows, cols, digits, k;
    long bound;
    std::vector<std::string> basis; /* k rows of space-separated integers */
};

static std::vector<kernel_case> read_kernel_cases()
{
    std::vector<kernel_case> cases;
    for (case_line &l : read_cases("kernel_bases.txt")) {
        if (l.kind != "case") { cases.back().basis.push_back(l.text()); continue; }
        kernel_case c{};
        c.seed = (uint64_t)l.next_long();
        c.rows = (int)l.next_long();
        c.cols = (int)l.next_long();
        c.bound = l.next_long();
        c.digits = (int)l.next_long();
        c.k = (int)l.next_long();
        cases.push_back(c);
    }
    return cases;
}

static zmat *kernel_case_matrix(const kernel_case &c)
{
    if (c.digits == 0) return zmat_random(c.seed, c.rows, c.cols, c.bound);
    lcg g{c.seed};
    zmat *A = zmat_new(c.rows, c.cols);
    for (int i = 0; i < c.rows; i++)
        for (int j = 0; j < c.cols; j++) {
            if (c.bound == 0 || i == 0) g.big(A->rows[i][j], c.digits);
            else mpz_set_si(A->rows[i][j], g.small(c.bound));
        }
    return A;
}

static std::string row_words(const zmat *T, int r)
{
    std::string text;
    for (int j = 0; j < T->ncols; j++) text += (j ? " " : "") + mpz_text(T->rows[r][j]);
    return text;
}

/* The reduction's pivots follow rand(), so a basis is only reproducible from the same
 * seed: both the whole transform and the basis alone must give, row for row, what
 * the reduction on big integers alone gave. The cases of 30 to 150 digits start on
 * words and change to big integers in the middle of a pass (entries beyond the widest
 * words, or a quotient beyond one word after a first row of big entries), or never
 * start on words; the replay of the basis rows changes likewise. */
TEST(zmat_left_kernel, bases_of_the_reduction_on_big_integers)
{
    const std::vector<kernel_case> cases = read_kernel_cases();
    ASSERT_EQ(cases.size(), 11u);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.rows << " x " << c.cols);
        zmat *A = kernel_case_matrix(c), *T = nullptr, *K = nullptr;
        srand((unsigned)c.seed);
        ASSERT_EQ(zmat_left_kernel(&T, A), c.k);
        for (int r = 0; r < c.k; r++) EXPECT_EQ(row_words(T, r), c.basis[r]) << "row " << r << " of T";
        zmat_free(A);
        A = kernel_case_matrix(c);
        srand((unsigned)c.seed);
        ASSERT_EQ(zmat_left_kernel_basis(&K, A), c.k);
        for (int r = 0; r < c.k; r++) EXPECT_EQ(row_words(K, r), c.basis[r]) << "basis row " << r;
        EXPECT_TRUE(c.k > 0 || K == nullptr);
        zmat_free(A); zmat_free(T); zmat_free(K);
    }
}

/* A quotient of 40 bits against a pivot row whose other entry has 94 bits: the word
 * reduction must make room before that row operation. The reduced matrix and the
 * whole transform are those of the reduction on big integers alone (srand(5)). */
TEST(zmat_left_kernel, a_long_quotient_on_a_wide_row)
{
    zmat *A = zmat_from_text({{"9903520314283042199193006137", "3"},
                              {"9007199254740999", "9903520314283042199192993793"},
                              {"9903520314292049398447747136", "9903520314283042199192993796"}});
    zmat *T = nullptr;
    srand(5);
    ASSERT_EQ(zmat_left_kernel(&T, A), 1);
    EXPECT_EQ(zmat_text(A), "[[0, 0], [0, 7544593431955145148841102462037045222308559496822129588], "
                            "[13, -3489921922129823942968312501159996637926049313767695017]]");
    EXPECT_EQ(zmat_text(T), "[[1, 1, -1], [0, 761809254945542261419057472, -692861481133923], "
                            "[0, -352392059730494756362027765, 320498711271443]]");
    zmat_free(A);
    zmat_free(T);
}
