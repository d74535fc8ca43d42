// Tests of word-size prime fields and the p-adic lifting over them: primes, field
// operations, factorisations modulo a prime, lifted solutions, and square systems
// against exact solutions kept as data (data/make_dixon_cases.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exact/dixon.h"
#include "exact/qmat.h"
#include "exact/wordprime.h"
#include "exact/zmat.h"
#include "case_reader.h"
#include "test_matrices.h"

/* --- primes and field operations ---------------------------------------------------- */

TEST(wordprime, primality_and_neighbours)
{
    struct prime_case { const char *name; uint64_t n; int prime; };
    const prime_case cases[] = {
        {"zero", 0, 0}, {"one", 1, 0}, {"two", 2, 1}, {"four", 4, 0}, {"37", 37, 1},
        {"Mersenne 2^61 - 1", (1ULL << 61) - 1, 1},
        {"2^61 + 1, a multiple of 3", (1ULL << 61) + 1, 0},
        {"strong pseudoprime to the bases 2 to 23", 3825123056546413051ULL, 0},
        {"square of a prime", 1000003ULL * 1000003ULL, 0},
        {"largest prime below 2^60", 1152921504606846883ULL, 1},
    };
    for (const auto &c : cases) EXPECT_EQ(WPisprime(c.n), c.prime) << c.name;
    EXPECT_EQ(WPprevprime(1ULL << 60), 1152921504606846883ULL);
    EXPECT_EQ(WPprevprime(1152921504606846883ULL), 1152921504606846869ULL);
    EXPECT_EQ(WPprevprime(3), 2u);
    EXPECT_EQ(WPprevprime(2), 0u);
}

TEST(wordprime, inverses_and_dot_products)
{
    const uint64_t p = 1152921504606846883ULL;
    lcg g{7};
    for (int t = 0; t < 100; t++) {
        uint64_t a = (g.next() << 31 ^ g.next()) % (p - 1) + 1;
        EXPECT_EQ(WPmul(a, WPinv(a, p), p), 1u) << a;
    }
    EXPECT_EQ(WPinv(1, p), 1u);
    EXPECT_EQ(WPinv(p - 1, p), p - 1);
    /* long enough to be reduced in several blocks; the largest residues */
    std::vector<uint64_t> a(700, p - 1), b(700, p - 1);
    mpz_t sum, term;
    mpz_inits(sum, term, NULL);
    for (int len : {0, 1, 255, 256, 700}) {
        mpz_set_ui(sum, 0);
        for (int j = 0; j < len; j++) {
            mpz_set_ui(term, a[j]);
            mpz_mul_ui(term, term, b[j]);
            mpz_add(sum, sum, term);
        }
        EXPECT_EQ(WPdot(a.data(), b.data(), len, p), mpz_fdiv_ui(sum, p)) << "length " << len;
    }
    mpz_clears(sum, term, NULL);
}

/* --- factorisations modulo a prime ------------------------------------------------------- */

TEST(WPlu, solves_and_determinants_modulo_the_prime)
{
    const uint64_t p = WPprevprime(1ULL << 60);
    for (int n : {1, 2, 7, 40}) {
        SCOPED_TRACE(testing::Message() << n << " x " << n);
        zmat *A = zmat_random(100 + n, n, n, 1000);
        if (n == 2) mpz_set_ui(A->rows[0][0], 0); /* a pivot that needs a row exchange */
        WPlu F;
        ASSERT_EQ(WPlu_factor(&F, A, p), 1);
        std::vector<uint64_t> r(n), x(n);
        lcg g{5};
        for (auto &v : r) v = (g.next() << 29 ^ g.next()) % p;
        WPlu_solve(&F, x.data(), r.data());
        for (int i = 0; i < n; i++) {
            mpz_t s;
            mpz_init(s);
            for (int j = 0; j < n; j++) mpz_addmul_ui(s, A->rows[i][j], x[j]);
            EXPECT_EQ(mpz_fdiv_ui(s, p), r[i]) << "row " << i;
            mpz_clear(s);
        }
        mpz_t d;
        mpz_init(d);
        zmat_det(d, A);
        EXPECT_EQ(WPlu_det(&F), mpz_fdiv_ui(d, p));
        mpz_clear(d);
        WPlu_clear(&F);
        zmat_free(A);
    }
    zmat *S = zmat_from_text({{"1", "2", "3"}, {"2", "4", "6"}, {"0", "1", "1"}});
    WPlu F;
    EXPECT_EQ(WPlu_factor(&F, S, p), 0);
    EXPECT_EQ(WPlu_find(&F, S, 3, 1e9), 0);
    WPlu_clear(&F);
    zmat_free(S);
}

/* --- lifted solutions ------------------------------------------------------------------- */

/* A X = diag(d) B exactly, d > 0, and d the least common denominator: no prime
 * divides d and every entry of its column. */
static void expect_lifted_solution(const zmat *A, const zmat *B, const zmat *X, mpz_t *d)
{
    const int n = A->nrows;
    mpz_t s, g;
    mpz_inits(s, g, NULL);
    for (int c = 0; c < B->ncols; c++) {
        EXPECT_GT(mpz_sgn(d[c]), 0);
        mpz_set(g, d[c]);
        for (int i = 0; i < n; i++) {
            mpz_gcd(g, g, X->rows[i][c]);
            mpz_mul(s, d[c], B->rows[i][c]);
            for (int j = 0; j < n; j++) mpz_submul(s, A->rows[i][j], X->rows[j][c]);
            EXPECT_EQ(mpz_sgn(s), 0) << "row " << i << ", column " << c;
        }
        EXPECT_EQ(mpz_cmp_ui(g, 1), 0) << "column " << c << ": the denominator is not the least";
    }
    mpz_clears(s, g, NULL);
}

/* Small and large entries (the product by the digits in one word sum, in several
 * blocks, and through GNU MP), several right-hand sides, large right-hand sides. */
TEST(ZZdixon_solve, random_systems_are_solved_exactly)
{
    struct shape { int n, digits, r; };
    const shape shapes[] = {{1, 3, 1}, {5, 3, 3}, {30, 3, 2}, {24, 18, 1}, {12, 40, 2}, {60, 2, 1}};
    lcg g{314};
    for (const auto &s : shapes) {
        SCOPED_TRACE(testing::Message() << s.n << " x " << s.n << " of " << s.digits << " digits, " << s.r
                                        << " columns");
        zmat *A = zmat_new(s.n, s.n), *B = zmat_new(s.n, s.r), *X = zmat_new(s.n, s.r);
        for (int i = 0; i < s.n; i++) {
            for (int j = 0; j < s.n; j++) g.big(A->rows[i][j], s.digits);
            for (int c = 0; c < s.r; c++) g.big(B->rows[i][c], 50);
        }
        std::vector<mpz_t> d(s.r);
        for (auto &z : d) mpz_init(z);
        WPlu F;
        ASSERT_EQ(WPlu_find(&F, A, 3, zmat_hadamard_log(A)), 1);
        ASSERT_EQ(ZZdixon_solve(X, d.data(), A, B, &F), 1);
        expect_lifted_solution(A, B, X, d.data());
        WPlu_clear(&F);
        for (auto &z : d) mpz_clear(z);
        zmat_free(A); zmat_free(B); zmat_free(X);
    }
}

/* --- square systems through the rational solver --------------------------------------------- */

struct dixon_case {
    uint64_t seed;
    int n, rational, singular, rank;
    long bound;
    std::vector<std::string> columns;
};

static std::vector<dixon_case> read_dixon_cases()
{
    std::vector<dixon_case> cases;
    for (case_line &l : read_cases("dixon_cases.txt")) {
        if (l.kind != "case") { cases.back().columns.push_back(l.text()); continue; }
        dixon_case c{};
        c.seed = (uint64_t)l.next_long();
        c.n = (int)l.next_long();
        c.bound = l.next_long();
        c.rational = (int)l.next_long();
        c.singular = (int)l.next_long();
        c.rank = (int)l.next_long();
        cases.push_back(c);
    }
    return cases;
}

/* The system of make_dixon_cases.py: A with entries in [-bound, bound], over 1..9 when
 * rational, its last row the sum of the first two when singular; column 0 of B is
 * A e0 + A e1, column 1 random. */
static void dixon_system(const dixon_case &c, QQmat *A, QQmat *B)
{
    lcg g{c.seed};
    for (int i = 0; i < c.n; i++)
        for (int j = 0; j < c.n; j++) {
            long v = g.small(c.bound);
            mpq_set_si(A->rows[i][j], v, c.rational ? 1 + g.next() % 9 : 1);
            mpq_canonicalize(A->rows[i][j]);
        }
    if (c.singular)
        for (int j = 0; j < c.n; j++) mpq_add(A->rows[c.n - 1][j], A->rows[0][j], A->rows[1][j]);
    for (int i = 0; i < c.n; i++) {
        mpq_set_si(B->rows[i][1], g.small(1000), 1);
        mpq_set(B->rows[i][0], A->rows[i][0]);
        if (c.n > 1) mpq_add(B->rows[i][0], B->rows[i][0], A->rows[i][1]);
    }
}

/* Regular systems go the p-adic way and singular ones the multi-modular way: the
 * same solutions either way, the free components 0, and none for an inconsistent
 * column. */
TEST(QQmat_solve_multimodular, square_systems_match_exact_fractions)
{
    const std::vector<dixon_case> cases = read_dixon_cases();
    ASSERT_EQ(cases.size(), 12u);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.n << " x " << c.n);
        QQmat *A = QQmat_new(c.n, c.n), *B = QQmat_new(c.n, 2), *X = QQmat_new(c.n, 2);
        dixon_system(c, A, B);
        EXPECT_EQ(QQmat_solve_multimodular(X, A, B), c.rank);
        for (int col = 0; col < 2; col++) {
            std::string got = "none";
            if (!QQmat_column_unsolvable(X, col)) {
                got.clear();
                for (int i = 0; i < c.n; i++) got += (i ? " " : "") + mpq_text(X->rows[i][col]);
            }
            EXPECT_EQ(got, c.columns[col]) << "column " << col;
        }
        QQmat_free(A); QQmat_free(B); QQmat_free(X);
    }
}
