// Tests of the library's interruption hook: every long routine stops cleanly at any poll.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "case_reader.h"
#include "dupz_helpers.h"
#include "exact/dupff.h"
#include "exact/dupz_factor.h"
#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/mvpoly/mvpoly.h"
#include "exact/poll.h"
#include "exact/qmat.h"
#include "exact/solnpk.h"
#include "exact/zmat.h"
#include "test_matrices.h"


/* The poll under test: counts its calls and answers "stop" from call stop_at on, as the
 * interpreter's flag stays set once the user has asked (0: never). */
static long poll_calls = 0, stop_at = 0;
static int counting_poll(void) { return stop_at > 0 && ++poll_calls >= stop_at; }
static int counting_only(void) { return ++poll_calls, 0; }

/* Berlekamp's splitting draws from rand, so the number of polls of a run depends on its
 * state: every run starts from the same one, or a stop at the n-th poll of the full run
 * may come after a shorter run has already succeeded. */
static bool run_seeded(bool (*run)(void))
{
    srand(1);
    return run();
}

/* A routine under test: runs once and says whether it succeeded (its result checked), the
 * work it made freed either way. */
typedef bool (*routine)(void);

/* Polls of a full run, which must succeed. */
static long full_run_polls(routine run)
{
    poll_calls = 0;
    ExactSetPoll(counting_only);
    bool ok = run_seeded(run);
    ExactSetPoll(nullptr);
    EXPECT_TRUE(ok) << "the full run failed";
    return poll_calls;
}

/* Stopped at its n-th poll, the routine fails without a report (the sanitized build
 * checks that it freed what it made). */
static void expect_stops_at(routine run, long n)
{
    poll_calls = 0;
    stop_at = n;
    report_error_last = 0;
    ExactSetPoll(counting_poll);
    bool ok = run_seeded(run);
    ExactSetPoll(nullptr);
    stop_at = 0;
    EXPECT_FALSE(ok) << "stopped at poll " << n;
    EXPECT_EQ(report_error_last, 0) << "stopped at poll " << n;
}

/* Every n in polls, with nothing written on standard error meanwhile. */
static void expect_stops_at_each(routine run, const std::vector<long> &polls)
{
    testing::internal::CaptureStderr();
    for (long n : polls) expect_stops_at(run, n);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

/* Every n from 1 to the polls of a full run. */
static void expect_stops_everywhere(routine run)
{
    long total = full_run_polls(run);
    EXPECT_GT(total, 0);
    std::vector<long> polls;
    for (long n = 1; n <= total; n++) polls.push_back(n);
    expect_stops_at_each(run, polls);
}

/* --- the routines ---------------------------------------------------------------------- */

static text_coeffs swinnerton_dyer(long n)
{
    for (auto &c : read_cases("swinnerton_dyer.txt"))
        if (c.next_long() == n) return c.next_poly();
    return {};
}

/* S_n is irreducible: the factoriser answers it alone. */
static bool factor_irreducible(long n)
{
    static text_coeffs coeffs[8];
    if (coeffs[n].empty()) coeffs[n] = swinnerton_dyer(n);
    DUPZ f = dupz_of(coeffs[n]);
    DUPZfactors r = DUPZfactor(f);
    bool ok = r != nullptr && r->factors != nullptr && r->factors->next == nullptr &&
              DUPZequal(r->factors->poly, f);
    DUPZfactors_free(r);
    DUPZfree(f);
    return ok;
}
static bool factor_s5(void) { return factor_irreducible(5); }
static bool factor_s6(void) { return factor_irreducible(6); }

/* x^(p^2) - x splits over Z/(p) into every monic irreducible of degree 1 or 2. */
static bool factor_mod_p(void)
{
    const uint32_t p = 13;
    FF field = FFctor(p);
    FFselect(field);
    DUPFF f = DUPFFnew((int)(p * p));
    for (int i = 0; i <= f->maxdeg; i++) f->coeffs[i] = 0;
    f->coeffs[p * p] = 1;
    f->coeffs[1] = p - 1;
    f->deg = (int)(p * p);
    DUPFFlist list = DUPFFfactor(f);
    bool ok = list != nullptr && DUPFFlist_length(list) == (int)(p + (p * p - p) / 2);
    DUPFFlist_free(list);
    DUPFFfree(f);
    FFdtor(field);
    return ok;
}

/* (x^33000 + 2)^2 (x - 1): degree 66001, past the size from which a pass over a dense
 * record asks the poll, so making, copying and deriving it can be stopped.  Made once,
 * away from the poll, so that every run asks it as often. */
static bool squarefree_long(void)
{
    static DUPZ f = nullptr;
    if (f == nullptr) {
        exact_poll_fn poll = ExactSetPoll(nullptr);
        text_coeffs c(66002, "0");
        c[0] = "-4", c[1] = "4", c[33000] = "-4", c[33001] = "4", c[66000] = "-1", c[66001] = "1";
        f = dupz_of(c);
        ExactSetPoll(poll);
    }
    DUPZlist parts = DUPZsqfr_decomp(f);
    bool ok = DUPZlist_length(parts) == 2 && parts->poly->deg == 1 && parts->mult == 1 &&
              parts->next->poly->deg == 33000 && parts->next->mult == 2;
    DUPZlist_free(parts);
    return ok;
}

/* A term list in x, y from {coefficient, exponent of x, of y} triples. */
static mvpoly bivariate(std::initializer_list<std::array<int, 3>> terms)
{
    mv_nvars = 2;
    mvterm head, *tail = &head;
    head.next = nullptr;
    mpz_t c;
    mpz_init(c);
    for (const auto &t : terms) {
        int32_t *e = mv_exps_new();
        e[0] = t[1];
        e[1] = t[2];
        mpz_set_si(c, t[0]);
        tail = tail->next = mvterm_new(c, e, nullptr);
    }
    mpz_clear(c);
    return head.next;
}

/* The product of two irreducibles in x, y, and each times a third. */
static mvpoly bivariate_factor(int which)
{
    if (which == 0) return bivariate({{1, 3, 1}, {2, 1, 0}, {1, 0, 2}, {1, 0, 0}});     /* x^3y + 2x + y^2 + 1 */
    if (which == 1) return bivariate({{1, 1, 2}, {-3, 0, 1}, {1, 2, 0}, {2, 0, 0}});    /* xy^2 - 3y + x^2 + 2 */
    return bivariate({{1, 2, 2}, {5, 1, 0}, {-7, 0, 0}});                               /* x^2y^2 + 5x - 7 */
}

/* The factoriser of term lists, through contents, squarefree parts, images and lifting;
 * a stop is the failure MV_INTERRUPTED. */
static bool factor_bivariate(void)
{
    mvpoly A = bivariate_factor(0), B = bivariate_factor(1), P = mvpoly_mul(A, B);
    mv_failure = 0;
    mvfactors R = mvpoly_factor_ZZ(P);
    bool ok = mv_failure == 0 && mvfactors_count(R->factors) == 2;
    if (!ok) { EXPECT_EQ(mv_failure, MV_INTERRUPTED); }
    mv_failure = 0;
    mvfactors_free(R);
    for (mvpoly X : {A, B, P}) mvpoly_free(X);
    return ok;
}

/* gcd(A C, B C) = C by univariate images lifted back. */
static bool gcd_bivariate(void)
{
    mvpoly A = bivariate_factor(0), B = bivariate_factor(1), C = bivariate_factor(2);
    mvpoly AC = mvpoly_mul(A, C), BC = mvpoly_mul(B, C);
    mv_failure = 0;
    mvpoly G = mvpoly_gcd(AC, BC);
    mvpoly Q = mv_failure == 0 && G != nullptr ? mvpoly_divexact(G, C) : nullptr;
    bool ok = Q != nullptr && mvpoly_is_constant(Q);
    if (!ok) { EXPECT_EQ(mv_failure, MV_INTERRUPTED); }
    mvpoly_free(Q);
    mv_failure = 0;
    for (mvpoly X : {A, B, C, AC, BC, G}) mvpoly_free(X);
    return ok;
}

enum { SOLVE_SIZE = 24 };

/* A x = b for a random integer matrix; the answer is checked by A x = d b. */
static bool solve_padic(void)
{
    zmat *A = zmat_random(7, SOLVE_SIZE, SOLVE_SIZE, 1000), *b = zmat_random(8, SOLVE_SIZE, 1, 1000);
    zmat *B = zmat_copy(b), *X = zmat_new(SOLVE_SIZE, 1), *AX = zmat_new(SOLVE_SIZE, 1);
    mpz_t d;
    mpz_init(d);
    bool ok = SOLNPK(X, &d, A, B) == 1;
    if (ok) {
        zmat_mul(AX, A, X);
        for (int i = 0; i < SOLVE_SIZE; i++) {
            mpz_submul(AX->rows[i][0], d, b->rows[i][0]);
            ok = ok && mpz_sgn(AX->rows[i][0]) == 0;
        }
    }
    mpz_clear(d);
    for (zmat *m : {A, b, B, X, AX}) zmat_free(m);
    return ok;
}

/* Random fractions a/b with |a| <= bound and 1 <= b <= bound. */
static QQmat *QQmat_random(uint64_t seed, int rows, int cols, long bound)
{
    lcg g{seed};
    QQmat *Q = QQmat_new(rows, cols);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++) {
            long num = g.small(bound), den = g.small(bound);
            mpq_set_si(Q->rows[i][j], num, (unsigned long)(den < 0 ? -den : den) + 1);
            mpq_canonicalize(Q->rows[i][j]);
        }
    return Q;
}

/* A X = B over Q for random rationals; the answer is checked exactly. */
static bool solve_multimodular(void)
{
    const int n = SOLVE_SIZE / 2;
    QQmat *A = QQmat_random(11, n, n, 100), *B = QQmat_random(12, n, 2, 100), *X = QQmat_new(n, 2);
    bool ok = QQmat_solve_multimodular(X, A, B) == n;
    mpq_t sum, t;
    mpq_inits(sum, t, nullptr);
    for (int i = 0; ok && i < n; i++)
        for (int c = 0; c < 2; c++) {
            mpq_set_ui(sum, 0, 1);
            for (int j = 0; j < n; j++) {
                mpq_mul(t, A->rows[i][j], X->rows[j][c]);
                mpq_add(sum, sum, t);
            }
            ok = ok && mpq_equal(sum, B->rows[i][c]);
        }
    mpq_clears(sum, t, nullptr);
    QQmat_free(A);
    QQmat_free(B);
    QQmat_free(X);
    return ok;
}

/* A rank-deficient square system goes by primes: its consistent column is solved
 * with the free component 0, its other column has no solution. */
static bool solve_singular(void)
{
    const int n = SOLVE_SIZE / 2;
    QQmat *A = QQmat_random(13, n, n, 100), *B = QQmat_new(n, 2), *X = QQmat_new(n, 2);
    for (int j = 0; j < n; j++) mpq_add(A->rows[n - 1][j], A->rows[0][j], A->rows[1][j]);
    for (int i = 0; i < n; i++) {
        mpq_set(B->rows[i][0], A->rows[i][0]); /* x = e0 */
        mpq_set_si(B->rows[i][1], i == n - 1, 1);
    }
    bool ok = QQmat_solve_multimodular(X, A, B) == n - 1 && QQmat_column_unsolvable(X, 1);
    for (int i = 0; ok && i < n; i++) ok = mpq_cmp_si(X->rows[i][0], i == 0, 1) == 0;
    QQmat_free(A);
    QQmat_free(B);
    QQmat_free(X);
    return ok;
}

/* The left kernel of a 12 x 8 integer matrix has rank 4, each vector checked; the whole
 * transform (basis_only false) or the basis alone. */
static bool left_kernel_of(bool basis_only)
{
    zmat *A = zmat_random(21, 12, 8, 50), *T = nullptr;
    zmat *W = zmat_copy(A);
    int k = basis_only ? zmat_left_kernel_basis(&T, W) : zmat_left_kernel(&T, W);
    bool ok = k == 4;
    mpz_t s;
    mpz_init(s);
    for (int v = 0; ok && v < k; v++)
        for (int j = 0; j < A->ncols; j++) {
            mpz_set_ui(s, 0);
            for (int i = 0; i < A->nrows; i++) mpz_addmul(s, T->rows[v][i], A->rows[i][j]);
            ok = ok && mpz_sgn(s) == 0;
        }
    mpz_clear(s);
    zmat_free(A);
    zmat_free(W);
    zmat_free(T);
    return ok;
}
static bool left_kernel(void) { return left_kernel_of(false); }
static bool left_kernel_basis(void) { return left_kernel_of(true); }

/* Both determinant routes agree on a random matrix. */
static bool determinant(void)
{
    zmat *A = zmat_random(31, 20, 20, 10000);
    mpz_t d, e;
    mpz_inits(d, e, nullptr);
    bool ok = zmat_det(d, A) == 1 && zmat_det_multimodular(e, A) == 1 && mpz_cmp(d, e) == 0;
    mpz_clears(d, e, nullptr);
    zmat_free(A);
    return ok;
}

/* --- the tests ---------------------------------------------------------------------------- */

TEST(ExactPoll, none_installed_never_stops)
{
    ExactSetPoll(nullptr);
    EXPECT_EQ(ExactPoll(), 0);
    EXPECT_EQ(ExactSetPoll(counting_only), nullptr);
    EXPECT_EQ(ExactSetPoll(nullptr), counting_only);
}

struct poll_case { const char *name; routine run; };
static const poll_case every_poll_cases[] = {
    {"factoriser over Z, S5",     factor_s5},
    {"factoriser over Z/(13)",    factor_mod_p},
    {"squarefree split, long",    squarefree_long},
    {"factoriser in x, y",        factor_bivariate},
    {"gcd in x, y",               gcd_bivariate},
    {"p-adic solver",             solve_padic},
    {"multi-modular solver",      solve_multimodular},
    {"singular square system",    solve_singular},
    {"integer left kernel",       left_kernel},
    {"its basis alone",           left_kernel_basis},
    {"determinants",              determinant},
};

TEST(ExactPoll, every_routine_stops_cleanly_at_every_poll)
{
    for (const poll_case &c : every_poll_cases) {
        SCOPED_TRACE(c.name);
        expect_stops_everywhere(c.run);
    }
}

/* A full run of S6 takes 24 s and about 6 million polls (one per 256 nodes of the
 * recombination search), too long for one run per poll under the sanitizers: every poll
 * of the modular phase and the lifting (the first ones), then a geometric sample into
 * the recombination, up to 2^18 polls (about 1 s of it).  S5 above stops at every poll
 * up to its last one. */
TEST(ExactPoll, s6_factoriser_stops_cleanly_at_sampled_polls)
{
    /* the lattice recombination may end the run well before the last sample */
    long total = full_run_polls(factor_s6);
    std::vector<long> polls;
    for (long n = 1; n <= 64 && n <= total; n++) polls.push_back(n);
    for (long n = 128; n <= (1L << 18) && n <= total; n *= 4) polls.push_back(n);
    polls.push_back(total);
    expect_stops_at_each(factor_s6, polls);
}
