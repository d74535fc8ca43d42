// Tests of the LLL reduction: a textbook basis, and short vectors hidden in a knapsack.
#include <gtest/gtest.h>

#include <vector>

#include "exact/lattice/lll.h"

// Runs ZZlll on small integer bases held as arrays of GMP integers and checks the basis it leaves
// behind. The struct owns the rows and the n + 1 entries of d, and its destructor clears them, so
// a test can stop at a failed assertion without leaking. ZZlll overwrites the rows in place, so
// at() reads the reduced basis after the call.
struct lattice {
    int n, m;
    std::vector<mpz_t *> rows;
    std::vector<long> flat;
    mpz_t *d;
    lattice(int n_, int m_, std::vector<long> entries) : n(n_), m(m_), flat(entries)
    {
        for (int i = 0; i < n; i++) {
            mpz_t *r = new mpz_t[m];
            for (int j = 0; j < m; j++) mpz_init_set_si(r[j], entries[i * m + j]);
            rows.push_back(r);
        }
        d = new mpz_t[n + 1];
        for (int i = 0; i <= n; i++) mpz_init(d[i]);
    }
    ~lattice()
    {
        for (mpz_t *r : rows) {
            for (int j = 0; j < m; j++) mpz_clear(r[j]);
            delete[] r;
        }
        for (int i = 0; i <= n; i++) mpz_clear(d[i]);
        delete[] d;
    }
    long at(int i, int j) { return mpz_get_si(rows[i][j]); }
};

TEST(lll, textbook_basis)
{
    // The determinant of these rows is -10 + 12 - 5 = -3, which is why d[3] must be 9 afterwards.
    lattice L(3, 3, {1, 1, 1, -1, 0, 2, 3, 5, 6});
    ASSERT_EQ(ZZlll(L.rows.data(), 3, 3, L.d), 0);
    std::vector<long> got;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) got.push_back(L.at(i, j));
    EXPECT_EQ(got, (std::vector<long>{0, 1, 0, 1, 0, 1, -1, 0, 2}));
    EXPECT_EQ(mpz_get_si(L.d[3]), 9);   /* the squared volume is kept */
}

TEST(lll, dependent_rows_are_refused)
{
    lattice L(2, 2, {1, 2, 2, 4});
    EXPECT_EQ(ZZlll(L.rows.data(), 2, 2, L.d), -1);
}

/* A knapsack: 3 + 5 + 11 = 19 among {3, 5, 7, 11, 13} scaled by 1000; the first
 * reduced row is the 0/1 solution (with the zero residual). */
TEST(lll, finds_the_knapsack_solution)
{
    const long w[] = {3, 5, 7, 11, 13}, target = 19, scale = 1000;
    std::vector<long> e;
    // Taking the rows of 3, 5 and 11 and subtracting the last row gives 2 - 1 = 1 for a chosen
    // weight, -1 for the others and 1000 * (19 - 19) = 0 in the last column.
    for (int i = 0; i < 5; i++) {
        for (int j = 0; j < 5; j++) e.push_back(i == j ? 2 : 0);
        e.push_back(w[i] * scale);
    }
    for (int j = 0; j < 5; j++) e.push_back(1);
    e.push_back(target * scale);
    lattice L(6, 6, e);
    ASSERT_EQ(ZZlll(L.rows.data(), 6, 6, L.d), 0);
    bool found = false;
    for (int i = 0; i < 6; i++) {
        // A nonzero last entry is a multiple of 1000 and means the chosen weights miss the target.
        if (L.at(i, 5) != 0) continue;
        std::vector<long> v;
        for (int j = 0; j < 5; j++) v.push_back(L.at(i, j) * (L.at(i, 0) < 0 ? -1 : 1));
        if (v == std::vector<long>{-1, -1, 1, -1, 1} || v == std::vector<long>{1, 1, -1, 1, -1}) found = true;
    }
    EXPECT_TRUE(found);
}
