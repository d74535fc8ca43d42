// Tests of the power-product enumerator and of the ideal-of-points engines over F_p and Q.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "exact/ffmat.h"
#include "exact/points/bm.h"
#include "exact/points/gbm.h"
#include "exact/points/ppiter.h"
#include "exact/poll.h"
#include "exact/qmat.h"
#include "points_helpers.h"

/* --- enumerator --------------------------------------------------------------------------- */

static std::string vec_text(const int *e, int n)
{
    std::string s;
    // The comma goes before every entry but the first, so x in two variables reads "1,0" and an
    // empty vector gives an empty string.
    for (int i = 0; i < n; i++) s += (i ? "," : "") + std::to_string(e[i]);
    return s;
}

/* The next k power products as text ("end" once exhausted). */
static std::vector<std::string> take(ppiter *it, int k)
{
    std::vector<std::string> out;
    for (int i = 0; i < k; i++) {
        // Each call hands over a malloc'd exponent vector that is freed below, or null once
        // nothing is left. The loop goes on after a null, so a take past the end also checks that
        // the iterator keeps answering null.
        int *e = ppiter_next(it);
        out.push_back(e ? vec_text(e, it->n) : "end");
        free(e);
    }
    return out;
}

// Exclusion acts on the product returned last, so each take fixes what the next ppiter_avoid_last
// leaves out.
TEST(ppiter, increasing_order_and_exclusion)
{
    // The same int gives the number of variables and, by address, the context of the order
    // function, so it has to outlive the iterator.
    int n = 2;
    ppiter *it = ppiter_new(n, order_degrevlex, &n);
    EXPECT_EQ(take(it, 3), (std::vector<std::string>{"0,0", "0,1", "1,0"}));
    ppiter_avoid_last(it);   /* no multiple of x from now on */
    // With the multiples of x gone, just powers of y remain. y itself came before x and was not
    // excluded, so its multiples still appear.
    EXPECT_EQ(take(it, 3), (std::vector<std::string>{"0,2", "0,3", "0,4"}));
    ppiter_free(it);

    int one = 1;
    it = ppiter_new(one, order_lex, &one);
    ppiter_avoid_last(it);   /* before the first call: nothing to leave out */
    EXPECT_EQ(take(it, 4), (std::vector<std::string>{"0", "1", "2", "3"}));
    // The last product was x^3. In one variable everything above it is a multiple of it, so
    // nothing remains.
    ppiter_avoid_last(it);
    EXPECT_EQ(take(it, 3), (std::vector<std::string>{"end", "end", "end"}));
    ppiter_free(it);
}

/* The enumeration is exactly the sorted list of all power products, each once. */
TEST(ppiter, visits_every_power_product_once_in_order)
{
    // Only orders that compare the degree first fit here: the 56 products of degree at most 5 are
    // then exactly the first 56. Under lex all powers of one variable would come before the next
    // variable, and no degree bound would match a prefix.
    for (auto order : {order_degrevlex, order_deglex}) {
        int n = 3;
        std::vector<std::vector<int>> all;
        for (int a = 0; a <= 5; a++)
            for (int b = 0; a + b <= 5; b++)
                for (int c = 0; a + b + c <= 5; c++) all.push_back({a, b, c});
        // Sorting uses the same order function as the iterator, so the test checks completeness
        // and sequence relative to that function, not the function itself.
        std::sort(all.begin(), all.end(), [&](const std::vector<int> &x, const std::vector<int> &y) {
            return order(x.data(), y.data(), &n) < 0;
        });
        ppiter *it = ppiter_new(n, order, &n);
        for (size_t k = 0; k < all.size(); k++) {
            int *e = ppiter_next(it);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(vec_text(e, n), vec_text(all[k].data(), n)) << "position " << k;
            free(e);
        }
        ppiter_free(it);
    }
}

/* --- Buchberger-Moeller over F_p ------------------------------------------------------------ */

/* Rows of points as pointers into one store. */
struct ff_points {
    // The vector starts out as zeros, so tests set just the nonzero coordinates. The one spare
    // element keeps the store non-empty for any shape. The row pointers refer into this buffer, so
    // it must not be resized once they are set.
    std::vector<FFelem> store;
    std::vector<FFelem *> rows;
    ff_points(int N, int n) : store((size_t)N * n + 1), rows(N)
    {
        for (int i = 0; i < N; i++) rows[i] = store.data() + (size_t)i * n;
    }
};

// Hand-checkable results over Z/(7): the points 0 and 2 on a line, then the single point (3, 5) in
// the plane.
TEST(bm_FF, small_cases)
{
    FF F = FFctor(7);
    // The engines take no field argument; they work in the selected field, so this has to come
    // before any call to them.
    FFselect(F);
    int n = 1;
    ff_points P(2, 1);
    // Point 0 keeps its zero coordinate, so the points are 0 and 2 and the ideal is generated by
    // x(x - 2) = x^2 - 2x, which is x^2 + 5x mod 7.
    P.rows[1][0] = 2;
    bm_state *S = nullptr;
    ASSERT_EQ(bm_affine_FF(&S, n, 2, P.rows.data(), order_degrevlex, &n), BM_OK);
    ASSERT_EQ(S->nGB, 1);
    const int t = S->gblist[0];
    EXPECT_EQ(vec_text(S->pps[t], 1), "2");
    // Coefficients start at index N = 2 of a row, so 2 + 0 is the constant term and 2 + 1 the
    // coefficient of x.
    EXPECT_EQ(S->rows[t][2 + 1], 5u);                       /* x^2 + 5x */
    // A separator is 1 at its own point and 0 at the others: 1 + 3x gives 1 at 0 and 7 = 0 at 2,
    // while 4x gives 0 at 0 and 8 = 1 at 2.
    EXPECT_EQ(S->rows[bm_separator_row(S, 0)][2 + 0], 1u);  /* 1 + 3x */
    EXPECT_EQ(S->rows[bm_separator_row(S, 0)][2 + 1], 3u);
    EXPECT_EQ(S->rows[bm_separator_row(S, 1)][2 + 1], 4u);  /* 4x */
    bm_state_free(S);

    n = 2;
    ff_points Q(1, 2);
    Q.rows[0][0] = 3;
    Q.rows[0][1] = 5;
    ASSERT_EQ(bm_affine_FF(&S, n, 1, Q.rows.data(), order_degrevlex, &n), BM_OK);
    EXPECT_EQ(S->nGB, 2);   /* y - 5, x - 3 */
    // y comes before x in this order, so the generator led by y is found first.
    EXPECT_EQ(vec_text(S->pps[S->gblist[0]], 2), "0,1");
    // With N = 1 the constant term sits at index 1, and -5 is 2 mod 7.
    EXPECT_EQ(S->rows[S->gblist[0]][1], 2u);
    EXPECT_EQ(ff_result_faults(S, Q.rows.data(), order_degrevlex, &n), 0);
    bm_state_free(S);
    FFdtor(F);
}

// One pair of points is edited in place to go through equal, proportional, independent and zero,
// with the status expected at each step.
TEST(bm_FF, refused_point_sets)
{
    FF F = FFctor(7);
    FFselect(F);
    int n = 2;
    ff_points P(2, 2);
    P.rows[0][0] = 1; P.rows[0][1] = 2;
    P.rows[1][0] = 1; P.rows[1][1] = 2;
    bm_state *S = nullptr;
    EXPECT_EQ(bm_affine_FF(&S, n, 2, P.rows.data(), order_degrevlex, &n), BM_REPEATED);
    P.rows[1][0] = 3; P.rows[1][1] = 6;   /* 3 (1, 2) */
    EXPECT_EQ(bm_projective_FF(&S, n, 2, P.rows.data(), order_degrevlex, &n), BM_REPEATED);
    P.rows[1][0] = 0; P.rows[1][1] = 4;   /* (0, 4) and (1, 2) share no ratio */
    ASSERT_EQ(bm_projective_FF(&S, n, 2, P.rows.data(), order_degrevlex, &n), BM_OK);
    bm_state_free(S);
    // The second point is now (0, 0), which names no projective point and has its own status
    // rather than counting as a repetition.
    P.rows[1][1] = 0;
    EXPECT_EQ(bm_projective_FF(&S, n, 2, P.rows.data(), order_degrevlex, &n), BM_ZERO_POINT);
    // A refusal has to leave the output null, even after an earlier successful call had filled it.
    EXPECT_EQ(S, nullptr);
    FFdtor(F);
}

/* Random residues with many coincidences: sorted, the check finds a repeated (affine) or
 * proportional (projective) pair exactly when some pair of the points is one. */
TEST(bm_FF, repeated_points_found_as_by_every_pair)
{
    FF F = FFctor(5);
    FFselect(F);
    point_lcg lcg{11};
    int repeated = 0, distinct = 0;
    for (int trial = 0; trial < 200; trial++) {
        // Sizes are small against the 5 residues so that both outcomes occur. In one variable any
        // two nonzero projective points are proportional, so those trials always repeat.
        const int n = 1 + (int)lcg.next(3), N = 2 + (int)lcg.next(20), projective = trial % 2;
        ff_points P(N, n);
        for (int i = 0; i < N; i++)
            do {
                // A projective point is redrawn until it is nonzero. A zero vector would pass the
                // cross product test against every point, and the check would answer
                // BM_ZERO_POINT, which is not among the two expected results.
                for (int v = 0; v < n; v++) P.rows[i][v] = lcg.next(5);
            } while (projective && std::all_of(P.rows[i], P.rows[i] + n, [](FFelem e) { return e == 0; }));
        bool expected = false;
        for (int i = 0; i < N && !expected; i++)
            for (int j = 0; j < i && !expected; j++) {
                bool same = true;   /* a b' = b a' for every two coordinates */
                // Cross products avoid division: mod 5, (1, 2) and (3, 1) agree because 1 * 1 = 1
                // and 3 * 2 = 6 = 1, and indeed 3 (1, 2) = (3, 1). The affine case just compares
                // coordinate v, so w plays no part there.
                for (int v = 0; v < n && same; v++)
                    for (int w = 0; w < n && same; w++)
                        same = projective ? FFmul(P.rows[i][v], P.rows[j][w]) == FFmul(P.rows[j][v], P.rows[i][w])
                                          : P.rows[i][v] == P.rows[j][v];
                expected = same;
            }
        (expected ? repeated : distinct)++;
        EXPECT_EQ(bm_check_points_FF(n, N, P.rows.data(), projective), expected ? BM_REPEATED : BM_OK)
            << "trial " << trial;
    }
    // Guards against an empty success: agreement with the pairwise answer means little unless both
    // kinds of set came up often.
    EXPECT_GT(repeated, 20);
    EXPECT_GT(distinct, 20);
    FFdtor(F);
}

/* Random point sets in every shape: each result is checked exactly at the points. */
TEST(bm_FF, random_point_sets_check_exactly)
{
    struct order_case { const char *name; pp_order_fn cmp; };
    const order_case orders[] = {{"degrevlex", order_degrevlex}, {"lex", order_lex}, {"deglex", order_deglex}};
    // Over Z/(2) three variables give just 8 points, so 13 of them must repeat, while at 32003
    // repetitions are rare. The range thus covers refused and accepted sets.
    for (uint32_t p : {2u, 7u, 101u, 32003u}) {
        FF F = FFctor(p);
        FFselect(F);
        // Seeding with p makes the sets the same on every run, so the values printed on a failure
        // are enough to reproduce it.
        point_lcg gen{p};
        for (int n = 1; n <= 3; n++)
            for (int N : {1, 2, 5, 13})
                for (const order_case &o : orders)
                    for (int projective = 0; projective <= 1; projective++) {
                        ff_points P(N, n);
                        // Zero and repeated points are allowed here; the engine's status is then
                        // compared with that of the point check.
                        for (FFelem &a : P.store) a = gen.next(p);
                        bm_state *S = nullptr;
                        int st = projective ? bm_projective_FF(&S, n, N, P.rows.data(), o.cmp, &n)
                                            : bm_affine_FF(&S, n, N, P.rows.data(), o.cmp, &n);
                        int expected = bm_check_points_FF(n, N, P.rows.data(), projective);
                        EXPECT_EQ(st, expected) << p << " " << n << " " << N << " " << o.name;
                        if (st != BM_OK) continue;
                        EXPECT_EQ(ff_result_faults(S, P.rows.data(), o.cmp, &n), 0)
                            << "p " << p << " n " << n << " N " << N << " " << o.name << " projective " << projective;
                        bm_state_free(S);
                    }
        FFdtor(F);
    }
}

// A nonzero answer from the poll asks the running routine to stop.
static int always_stop(void) { return 1; }

TEST(bm_FF, interruption_frees_and_reports)
{
    FF F = FFctor(101);
    FFselect(F);
    int n = 2;
    ff_points P(20, 2);
    // Points (i, i^2) on a parabola. The first coordinates 0 to 19 differ mod 101, so the set
    // cannot be refused as repeated and the interruption is what ends the call.
    for (int i = 0; i < 20; i++) { P.rows[i][0] = i; P.rows[i][1] = i * i % 101; }
    // The previous poll is kept and put back below; otherwise always_stop would interrupt the
    // tests that run later in this process.
    exact_poll_fn old = ExactSetPoll(always_stop);
    bm_state *S = nullptr;
    EXPECT_EQ(bm_affine_FF(&S, n, 20, P.rows.data(), order_lex, &n), BM_INTERRUPTED);
    EXPECT_EQ(S, nullptr);
    ExactSetPoll(old);
    FFdtor(F);
}

/* --- over Q ------------------------------------------------------------------------------------ */

/* An N x n table of rationals read from text. */
struct q_points {
    // Each row is its own malloc'd array of n initialised rationals, owned by this struct. A row
    // added from outside must be made the same way, since the destructor clears and frees whatever
    // is in the list.
    std::vector<mpq_t *> rows;
    int n;
    // The first row sets n, so there must be at least one row and the others must be no shorter.
    q_points(const std::vector<std::vector<const char *>> &text) : n((int)text[0].size())
    {
        for (auto &row : text) {
            mpq_t *r = (mpq_t *)malloc(sizeof(mpq_t) * n);
            for (int v = 0; v < n; v++) {
                mpq_init(r[v]);
                mpq_set_str(r[v], row[v], 10);
                // Reading text does not reduce the fraction, and GMP expects canonical operands:
                // "2/4" becomes 1/2 here.
                mpq_canonicalize(r[v]);
            }
            rows.push_back(r);
        }
    }
    ~q_points()
    {
        for (mpq_t *r : rows) {
            for (int v = 0; v < n; v++) mpq_clear(r[v]);
            free(r);
        }
    }
};

static std::string q_text(const mpq_t q)
{
    // Given a null buffer, GMP allocates the string with its own allocator, malloc by default,
    // which is why free releases it.
    char *s = mpq_get_str(nullptr, 10, q);
    std::string out(s);
    free(s);
    return out;
}

// The points 0 and 2 again, now over Q, where the coefficients come out as exact fractions. Index
// 0 is the constant term and index 1 the coefficient of x.
TEST(bm_QQ, two_points_on_a_line)
{
    int n = 1;
    q_points P({{"0"}, {"2"}});
    bm_result *R = nullptr;
    bm_state *S = nullptr;
    ASSERT_EQ(bm_affine_QQ(&R, &S, n, 2, P.rows.data(), order_degrevlex, &n), BM_OK);
    ASSERT_EQ(R->nGB, 1);
    EXPECT_EQ(q_text(R->basis[0][1]), "-2");     /* x^2 - 2x */
    EXPECT_EQ(q_text(R->seps[0][0]), "1");       /* 1 - x/2 */
    EXPECT_EQ(q_text(R->seps[0][1]), "-1/2");
    EXPECT_EQ(q_text(R->seps[1][1]), "1/2");     /* x/2 */
    bm_result_free(R);
    bm_state_free(S);
}

TEST(bm_QQ, rational_and_projective_points_check_exactly)
{
    // The second set contains the origin, which is a valid affine point. The third has numerators
    // and denominators beyond 64 bits, so the answer needs true multi-precision coefficients.
    const std::vector<std::vector<std::vector<const char *>>> sets = {
        {{"1/2", "0"}, {"0", "1/3"}, {"1", "1"}},
        {{"-7/3", "5", "1/9"}, {"2", "-1/4", "3"}, {"0", "0", "0"}, {"11/6", "2/5", "-1"}, {"1", "1", "1"}},
        {{"123456789012345678901", "2"}, {"-3", "1/98765432109876543210"}, {"4", "4"}, {"5", "-5"}},
    };
    for (auto order : {order_degrevlex, order_lex}) {
        for (auto &text : sets) {
            q_points P(text);
            int n = P.n, N = (int)text.size();
            bm_result *R = nullptr;
            bm_state *S = nullptr;
            ASSERT_EQ(bm_affine_QQ(&R, &S, n, N, P.rows.data(), order, &n), BM_OK);
            EXPECT_EQ(q_result_faults(R, S, P.rows), 0);
            bm_result_free(R);
            bm_state_free(S);
        }
    }
    /* projective: integer points, checked as given (they are primitive) */
    q_points P({{"1", "1", "1"}, {"1", "2", "3"}, {"1", "-1", "2"}, {"2", "1", "0"}, {"0", "0", "1"}});
    int n = 3;
    bm_result *R = nullptr;
    bm_state *S = nullptr;
    ASSERT_EQ(bm_projective_QQ(&R, &S, n, 5, P.rows.data(), order_degrevlex, &n), BM_OK);
    EXPECT_EQ(q_result_faults(R, S, P.rows), 0);
    bm_result_free(R);
    bm_state_free(S);
}

// Equality and proportionality have to be seen on rational values, not on their text.
TEST(bm_QQ, refused_point_sets)
{
    int n = 2;
    bm_result *R = nullptr;
    bm_state *S = nullptr;
    q_points same({{"1/2", "3"}, {"2/4", "3"}});
    EXPECT_EQ(bm_affine_QQ(&R, &S, n, 2, same.rows.data(), order_degrevlex, &n), BM_REPEATED);
    // The second point is -2 times the first: -2 * 1/2 = -1 and -2 * 3 = -6.
    q_points prop({{"1/2", "3"}, {"-1", "-6"}});
    EXPECT_EQ(bm_projective_QQ(&R, &S, n, 2, prop.rows.data(), order_degrevlex, &n), BM_REPEATED);
    q_points zero({{"1", "3"}, {"0", "0"}});
    EXPECT_EQ(bm_projective_QQ(&R, &S, n, 2, zero.rows.data(), order_degrevlex, &n), BM_ZERO_POINT);
    EXPECT_EQ(R, nullptr);
    EXPECT_EQ(S, nullptr);
}

/* Points of small coordinates, one of them repeated anywhere in the list (projective:
 * scaled by -1, 2 or -1/3): the sorted check finds it as comparing every pair would, and
 * lets distinct points through. */
TEST(bm_QQ, repeated_points_found_anywhere_in_the_list)
{
    int n = 2;
    point_lcg lcg{5};
    static const char *const scales[] = {"-1", "2", "-1/3"};
    for (int trial = 0; trial < 24; trial++) {
        // Trials cycle through four cases, 0 affine repeated, 1 projective repeated, 2 affine
        // distinct and 3 projective distinct, so 24 trials run each case 6 times.
        const int N = 3 + (int)lcg.next(10), projective = trial % 2, repeat = trial % 4 < 2;
        /* (1, i) and (i + 2, 1): distinct as affine and as projective points */
        std::vector<std::string> text;
        // Two points of one kind differ by their index. (1, i) and (j + 2, 1) would be
        // proportional only if i (j + 2) = 1, impossible because j + 2 is at least 2.
        for (int i = 0; i < N; i++) {
            const bool first = lcg.next(2);
            text.push_back(first ? "1" : std::to_string(i + 2));
            text.push_back(first ? std::to_string(i) : "1");
        }
        std::vector<std::vector<const char *>> rows;
        // The rows borrow pointers into the strings, so they are built after text is complete; a
        // later push_back could move the strings and leave the pointers dangling.
        for (int i = 0; i < N; i++) rows.push_back({text[2 * i].c_str(), text[2 * i + 1].c_str()});
        q_points points(rows);
        if (repeat) {   /* a copy of point `copy` goes in at `at` */
            // The position may equal N, which appends the copy at the end.
            const int copy = (int)lcg.next(N), at = (int)lcg.next(N + 1);
            // Allocated like the rows of q_points, because after the insertion its destructor
            // frees this one too.
            mpq_t *row = (mpq_t *)malloc(sizeof(mpq_t) * n);
            mpq_t scale;
            mpq_init(scale);
            // Projective repeats fall on trials 1, 5, 9, 13, 17 and 21, whose remainders mod 3 are
            // 1, 2, 0, 1, 2, 0, so each scale is used twice.
            mpq_set_str(scale, projective ? scales[trial % 3] : "1", 10);
            mpq_canonicalize(scale);
            for (int v = 0; v < n; v++) {
                mpq_init(row[v]);
                mpq_mul(row[v], points.rows[copy][v], scale);
            }
            mpq_clear(scale);
            points.rows.insert(points.rows.begin() + at, row);
        }
        bm_result *R = nullptr;
        bm_state *S = nullptr;
        // Counted after the insertion, so a repeated set has N + 1 points.
        const int count = (int)points.rows.size();
        const int status = projective ? bm_projective_QQ(&R, &S, n, count, points.rows.data(), order_degrevlex, &n)
                                      : bm_affine_QQ(&R, &S, n, count, points.rows.data(), order_degrevlex, &n);
        EXPECT_EQ(status, repeat ? BM_REPEATED : BM_OK) << "trial " << trial;
        bm_result_free(R);
        bm_state_free(S);
    }
}

/* --- GBM ----------------------------------------------------------------------------------------- */

/* The basis of a one-variable GBM over F_p on 1 x 1 blocks (a_k) as coefficient text. */
static std::string gbm_ff_text(const std::vector<FFelem> &a)
{
    int n = 1;
    const int ns = (int)a.size();
    std::vector<int> dims(ns, 1);
    std::vector<FFmat *> mats(ns);
    std::vector<FFmat **> blocks(ns);
    std::vector<FFelem> init(ns, 1);
    std::vector<FFelem *> inits(ns);
    // Block k is the one-dimensional space on which x acts as a_k, with starting vector 1, so a
    // polynomial kills it exactly when a_k is a root. With a single variable, the address of
    // mats[k] serves as its array of matrices.
    for (int k = 0; k < ns; k++) {
        mats[k] = FFmat_new(1, 1);
        mats[k]->rows[0][0] = a[k];
        blocks[k] = &mats[k];
        inits[k] = &init[k];
    }
    gbm_state *S = nullptr;
    std::string out;
    // On any other status the text stays empty, so the caller's comparison fails.
    if (gbm_FF(&S, n, ns, dims.data(), inits.data(), blocks.data(), order_degrevlex, &n) == BM_OK) {
        for (int g = 0; g < S->nGB; g++) {
            const int t = S->gblist[g];
            out += "x^" + std::to_string(S->pps[t][0]);
            // Coefficients start at index D, and column c belongs to the power product of row
            // pivot[c]; a negative pivot marks a column without one. Zero coefficients are left
            // out, as with the x term of x^2 - 7x + 10 mod 7.
            for (int c = 0; c < S->D; c++)
                if (S->pivot[c] >= 0 && S->rows[t][S->D + c] != 0)
                    out += " + " + std::to_string(S->rows[t][S->D + c]) + "x^" + std::to_string(S->pps[S->pivot[c]][0]);
        }
    }
    gbm_state_free(S);
    for (FFmat *W : mats) FFmat_free(W);
    return out;
}

// The basis generates the polynomials vanishing at all the given values, so a repeated value adds
// nothing and {2, 2} gives the same x - 2 = x + 5 as {2} would.
TEST(gbm, one_variable_blocks_over_Fp)
{
    FF F = FFctor(7);
    FFselect(F);
    EXPECT_EQ(gbm_ff_text({3}), "x^1 + 4x^0");                 /* x - 3 */
    EXPECT_EQ(gbm_ff_text({2, 5}), "x^2 + 3x^0");              /* x^2 - 7x + 10 */
    EXPECT_EQ(gbm_ff_text({2, 2}), "x^1 + 5x^0");              /* the same ideal twice */
    FFdtor(F);
}

/* K[x,y]/(x^2, y) with basis 1, x: the basis is {y, x^2}; over Q with the blocks of the
 * points (1/2, 0), (0, 1/3) in one block each. */
TEST(gbm, two_variables_over_Q)
{
    int n = 2;
    QQmat *Mx = QQmat_new(2, 2), *My = QQmat_new(2, 2);
    // Matrices act on columns: column 0 sends 1 to x. The other entries stay zero, since x * x, y
    // * 1 and y * x all vanish in the quotient.
    mpq_set_ui(Mx->rows[1][0], 1, 1);
    // The matrices stand in the order of the variables, x first, matching the exponent positions
    // checked below.
    QQmat *blk[2] = {Mx, My};
    QQmat **mats[1] = {blk};
    int dims[1] = {2};
    mpq_t init0[2];
    mpq_init(init0[0]);
    mpq_init(init0[1]);
    // The starting vector is (1, 0), the class of 1; mpq_init has already set both entries to
    // zero.
    mpq_set_ui(init0[0], 1, 1);
    mpq_t *init[1] = {init0};
    gbm_state *S = nullptr;
    QQmat *X = nullptr;
    ASSERT_EQ(gbm_QQ(&S, &X, n, 1, dims, init, mats, order_degrevlex, &n), BM_OK);
    ASSERT_EQ(S->nGB, 2);
    EXPECT_EQ(vec_text(S->pps[S->gblist[0]], 2), "0,1");
    EXPECT_EQ(vec_text(S->pps[S->gblist[1]], 2), "2,0");
    // Both generators are plain monomials, so every lower coefficient returned in X has to be
    // zero.
    for (int j = 0; j < X->nrows; j++)
        for (int g = 0; g < X->ncols; g++) EXPECT_EQ(mpq_sgn(X->rows[j][g]), 0);
    gbm_state_free(S);
    QQmat_free(X);
    QQmat_free(Mx);
    QQmat_free(My);
    mpq_clear(init0[0]);
    mpq_clear(init0[1]);
}
