// Tests of the p-adic solver and its digit helpers.
#include <gtest/gtest.h>

#include <vector>

#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/ffmat.h"
#include "exact/solnpk.h"
#include "test_matrices.h"

// Solves integer systems A x = b and checks the results mostly by exact multiplication. SOLNPK
// gives integer numerators X and a positive common denominator d, so A X = d b must hold, and it
// returns 0 when it has no solution to give. The digit helpers are tested separately on small
// hand-computed values. mpz_value ties a GMP integer to a scope; it must not be copied, since both
// copies would clear the same memory.
struct mpz_value {
    mpz_t z;
    mpz_value() { mpz_init(z); }
    ~mpz_value() { mpz_clear(z); }
};

/* Solves A x = b with SOLNPK and checks A X = d b exactly; returns SOLNPK's result. */
static int solve_and_check(const zmat *A, const zmat *b)
{
    const int n = A->nrows;
    // SOLNPK gets a copy because the check below needs b itself, whatever the solver does to its
    // argument.
    zmat *B = zmat_copy(b), *X = zmat_new(n, 1), *AX = zmat_new(n, 1);
    mpz_value d;
    int solved = SOLNPK(X, &d.z, A, B);
    if (solved) {
        EXPECT_GT(mpz_sgn(d.z), 0);
        zmat_mul(AX, A, X);
        for (int i = 0; i < n; i++) {
            // Turns row i of A X into A X - d b, which is 0 for a correct solution; for 2 x = 3
            // that is 2 * 3 - 2 * 3.
            mpz_submul(AX->rows[i][0], d.z, b->rows[i][0]);
            EXPECT_EQ(mpz_sgn(AX->rows[i][0]), 0) << "row " << i << ", X = " << zmat_text(X)
                                                  << ", d = " << mpz_text(d.z);
        }
    }
    zmat_free(B); zmat_free(X); zmat_free(AX);
    return solved;
}

TEST(SOLNPK, two_times_x_is_three)
{
    zmat *A = zmat_from_text({{"2"}}), *B = zmat_from_text({{"3"}}), *X = zmat_new(1, 1);
    mpz_value d;
    EXPECT_EQ(SOLNPK(X, &d.z, A, B), 1);
    EXPECT_EQ(mpz_text(d.z), "2");
    EXPECT_EQ(zmat_text(X), "[[3]]");
    zmat_free(A); zmat_free(B); zmat_free(X);
}

TEST(SOLNPK, small_cases)
{
    struct solve_case { const char *name; text_rows a, b; int solved; };
    const solve_case cases[] = {
        {"identity (bound 0)", {{"1", "0"}, {"0", "1"}}, {{"5"}, {"-7"}}, 1},
        {"singular",           {{"1", "2"}, {"2", "4"}}, {{"1"}, {"1"}},  0},
        {"zero matrix",        {{"0", "0"}, {"0", "0"}}, {{"1"}, {"1"}},  0},
        {"zero right side",    {{"3", "1"}, {"1", "2"}}, {{"0"}, {"0"}},  1},
        {"big right side",     {{"1", "1"}, {"0", "1"}},
                               {{"100000000000000000000000000000000000000001"}, {"-3"}}, 1},
        {"big denominator",    {{"1000000007", "1"}, {"0", "999999937"}}, {{"1"}, {"1"}}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zmat *A = zmat_from_text(c.a), *b = zmat_from_text(c.b);
        EXPECT_EQ(solve_and_check(A, b), c.solved);
        zmat_free(A); zmat_free(b);
    }
}

/* Random non-singular systems, with right-hand sides much larger than the matrix. */
TEST(SOLNPK, random_systems)
{
    lcg g{99};
    for (int n : {1, 2, 5, 20, 45}) {
        for (long bound : {1L, 100L, 1000000000L}) {
            SCOPED_TRACE(testing::Message() << "n = " << n << ", entries up to " << bound);
            zmat *A = zmat_random(g.next(), n, n, bound), *b = zmat_new(n, 1);
            // All systems draw from the same g, so changing the sizes, the bounds or this order
            // changes the later systems.
            for (int i = 0; i < n; i++) g.big(b->rows[i][0], 30);
            int solved = solve_and_check(A, b);
            if (bound > 1) { EXPECT_EQ(solved, 1); } /* singular only by bad luck with -1..1 */
            zmat_free(A); zmat_free(b);
        }
    }
}

TEST(SOLNPK, more_than_one_column_fails_and_shapes_are_checked)
{
    zmat *A = zmat_from_text({{"2", "1"}, {"1", "1"}}), *B = zmat_new(2, 2), *X = zmat_new(2, 2);
    mpz_t ds[2];
    mpz_init(ds[0]);
    mpz_init(ds[1]);
    // The shapes agree here, so it is the second column that makes the call fail.
    EXPECT_EQ(SOLNPK(X, ds, A, B), 0);
    report_error_print = 0;
    // Cleared first so that the 14 below can only come from the call with X3, whose 3 rows do not
    // match the 2 columns of A.
    report_error_last = 0;
    zmat *X3 = zmat_new(3, 2);
    EXPECT_EQ(SOLNPK(X3, ds, A, B), 0);
    EXPECT_EQ(report_error_last, 14);
    // The switch is global, so it is set back for the tests that follow.
    report_error_print = 1;
    mpz_clear(ds[0]);
    mpz_clear(ds[1]);
    zmat_free(A); zmat_free(B); zmat_free(X); zmat_free(X3);
}

TEST(SOLNPK, digit_helpers)
{
    mpz_value z;
    const uint32_t digits[] = {3, 0, 7, 1, 9};
    // Digits come lowest first: 3 + 0 * 10 + 7 * 100 + 1 * 1000 + 9 * 10000 = 91703.
    ZZfrom_digits(z.z, 10, 5, digits);
    EXPECT_EQ(mpz_text(z.z), "91703");
    ZZfrom_digits(z.z, 1000, 4, digits);
    EXPECT_EQ(mpz_text(z.z), "1007000003");
    ZZfrom_digits(z.z, 7, 1, digits);
    EXPECT_EQ(mpz_text(z.z), "3");

    FF F = FFctor(11);
    // The split and the product below take no prime as an argument, so 11 must be selected before
    // them.
    FFselect(F);
    zmat *Z = zmat_from_text({{"-1", "121", "130"}});
    FFmat *L = FFmat_new(1, 3), *H = FFmat_new(1, 3);
    zmat_split_padic(L, H, Z);
    /* -1 = 120 = 10 + 11 * 10; 121 = 0; 130 = 9 + 11 * 0 */
    EXPECT_EQ(L->rows[0][0], 10u); EXPECT_EQ(H->rows[0][0], 10u);
    EXPECT_EQ(L->rows[0][1], 0u);  EXPECT_EQ(H->rows[0][1], 0u);
    EXPECT_EQ(L->rows[0][2], 9u);  EXPECT_EQ(H->rows[0][2], 0u);

    FFmat *A = FFmat_from_words({{10, 10}, {3, 0}}), *x = FFmat_from_words({{10}, {5}}), *P = FFmat_new(2, 1);
    FFmat_mul_mod_p2(P, A, x);
    // 10 * 10 + 10 * 5 = 150 leaves 29 modulo 121; reduction modulo 11 would give 7 here, and 8
    // instead of 30 in the next row.
    EXPECT_EQ(P->rows[0][0], 150u % 121u);
    EXPECT_EQ(P->rows[1][0], 30u);
    zmat_free(Z); FFmat_free(L); FFmat_free(H); FFmat_free(A); FFmat_free(x); FFmat_free(P); FFdtor(F);
}
