// Toric ideals, test sets and non-negative solutions, checked against stored Markov bases
// and exhaustive enumeration.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <new>
#include <random>

#include "algebra/toric/toric.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"
#include "interp/values/object.h"
#include "tests/algebra/algebra_fixture.h"
#include "tests/algebra/toric_check.h"
#include "tests/interp/base/live_bytes.h"

namespace {

class Toric : public Algebra {
protected:
    void TearDown() override
    {
        toric_mode = 0;
        toric_hd_threshold = 3000000;
        toric_index_min = 512;
        interrupt_flag = 0;
        object_release(math_error_take());
    }
};

const std::vector<toric_instance> &instances()
{
    static std::vector<toric_instance> all = read_toric_instances(std::string(ALGEBRA_TEST_DATA) + "/toric/markov.txt");
    return all;
}

/* Every method (and the lock-step one with the Hilbert-driven step forced) gives a basis
 * in the kernel that reduces every Markov move of the stored basis to zero. */
TEST_F(Toric, EveryMethodGeneratesTheStoredMarkovBasis)
{
    ASSERT_EQ(instances().size(), 35u);
    struct method { int mode; long threshold; const char *name; };
    const method methods[] = {{0, 3000000, "elimination"}, {1, 3000000, "lock-step"},
                              {2, 3000000, "sequential"}, {1, 0, "lock-step, Hilbert-driven"}};
    for (const method &m : methods) {
        for (const toric_instance &t : instances()) {
            toric_mode = m.mode;
            toric_hd_threshold = m.threshold;
            int_rows result;
            std::vector<int> scale;
            testing::internal::CaptureStderr();
            bool ok = toric_of_matrix(t.matrix, &result, &scale);
            std::string err = testing::internal::GetCapturedStderr();
            ASSERT_TRUE(ok) << t.name << " by " << m.name;
            EXPECT_EQ(toric_result_fault(t.matrix, result, scale, t.markov), "") << t.name << " by " << m.name;
            EXPECT_GE(result.size(), t.markov.size()) << t.name << " by " << m.name;
            if (m.threshold == 0 && t.name == "nt333") { EXPECT_NE(err.find("HD Deg:"), std::string::npos); }
        }
    }
}

/* The lexicographically first solution by enumerating every bounded vector in order. */
bool first_solution_by_enumeration(const int_rows &A, const std::vector<int> &b, std::vector<int> *x)
{
    size_t n = A[0].size();
    int bound = 0;
    for (int v : b) bound = std::max(bound, v);
    std::vector<int> cur(n, 0);
    for (;;) {
        bool zero_column_used = false, solves = true;
        for (size_t i = 0; i < n; ++i) {
            bool zero = true;
            for (const auto &row : A) zero = zero && row[i] == 0;
            if (zero && cur[i]) zero_column_used = true;
        }
        for (size_t j = 0; j < A.size() && solves; ++j) {
            long long s = 0;
            for (size_t i = 0; i < n; ++i) s += (long long)A[j][i] * cur[i];
            solves = s == b[j];
        }
        if (solves && !zero_column_used) {
            *x = cur;
            return true;
        }
        size_t i = n;   /* next vector in lexicographic order, entries 0..bound */
        while (i > 0 && cur[i - 1] == bound) cur[--i] = 0;
        if (i == 0) return false;
        ++cur[i - 1];
    }
}

TEST_F(Toric, NonNegSolIsTheFirstSolutionOfExhaustiveEnumeration)
{
    std::mt19937 rng(1212);
    int found = 0;
    for (int round = 0; round < 300; ++round) {
        int m = 1 + rng() % 2, n = 1 + rng() % 4;
        int_rows A(m, std::vector<int>(n));
        for (auto &row : A)
            for (int &x : row) x = rng() % 4;
        std::vector<int> b(m);
        for (int &x : b) x = rng() % 7;
        std::vector<int> got, want;
        int answer = nonneg_solution(A, b, &got);
        bool exists = first_solution_by_enumeration(A, b, &want);
        ASSERT_EQ(answer, exists ? 1 : 0) << "round " << round;
        if (exists) { EXPECT_EQ(got, want) << "round " << round; }
        found += exists;
    }
    EXPECT_GT(found, 50);
    EXPECT_LT(found, 300);
}

TEST_F(Toric, NonNegSolNeedsEveryRemainderZero)
{
    struct nns_case { int_rows A; std::vector<int> b; int answer; std::vector<int> x; };
    const nns_case cases[] = {
        {{{1, 2}}, {3}, 1, {1, 1}},
        {{{2}}, {3}, 0, {}},
        {{{0, 0}}, {0}, 1, {0, 0}},
        {{{1, 0}, {0, 1}}, {1, -1}, 0, {}},   /* a negative right side has no solution */
        {{{1, 1}, {1, 1}}, {2, 1}, 0, {}},    /* the sum of the remainders is not enough */
    };
    for (const auto &c : cases) {
        std::vector<int> x;
        EXPECT_EQ(nonneg_solution(c.A, c.b, &x), c.answer);
        EXPECT_EQ(x, c.x);
    }
}

TEST_F(Toric, TestSetOrientationsAndDegreeBound)
{
    int_rows out;
    /* lex orients by the first non-zero entry, xel by the last */
    ASSERT_TRUE(toric_testset_compute(3, {{0, -1, 1}}, TESTSET_LEX, {}, 0, &out));
    EXPECT_EQ(out, int_rows({{0, 1, -1}}));
    ASSERT_TRUE(toric_testset_compute(3, {{0, -1, 1}}, TESTSET_XEL, {}, 0, &out));
    EXPECT_EQ(out, int_rows({{0, -1, 1}}));
    /* equal weighted degrees: the last negative entry decides */
    ASSERT_TRUE(toric_testset_compute(3, {{2, -1, -1}}, TESTSET_WEIGHTED, {1, 1, 1}, 0, &out));
    EXPECT_EQ(out, int_rows({{2, -1, -1}}));
    /* the bound keeps degree one only; a negative bound keeps nothing */
    ASSERT_TRUE(toric_testset_compute(4, {{1, -1, 0, 0}, {0, 2, -1, -1}}, TESTSET_LEX, {}, 1, &out));
    EXPECT_EQ(out, int_rows({{1, -1, 0, 0}}));
    ASSERT_TRUE(toric_testset_compute(2, {{1, -1}}, TESTSET_LEX, {}, -1, &out));
    EXPECT_TRUE(out.empty());
}

/* Exact output lists pinned on medium inputs (lattice bases drawn once, kept in the data):
 * the order of pairs, reducers and table slots decides every printed list, so a faster
 * search must give these lists vector for vector. Blocks of pinned.txt:
 *     input NAME N / N grading weights / COUNT / COUNT generator rows
 *     toric MODE MATRIX_INPUT THRESHOLD   or   testset KIND BOUND   / COUNT / COUNT rows
 * a case uses the last input above it (the test sets take the weights as theirs). Each case
 * runs twice: as it comes, and with the reducer index built from the smallest tables on. */
TEST_F(Toric, EveryMethodKeepsItsPinnedOutputs)
{
    std::ifstream in(std::string(ALGEBRA_TEST_DATA) + "/toric/pinned.txt");
    ASSERT_TRUE(in.good());
    auto read_rows = [&](int n) {
        int count = 0;
        in >> count;
        int_rows rows(count, std::vector<int>(n));
        for (auto &row : rows)
            for (int &x : row) in >> x;
        return rows;
    };
    std::string word, name;
    int n = 0, cases = 0;
    std::vector<int> weights;
    int_rows gens;
    while (in >> word) {
        if (word == "input") {
            in >> name >> n;
            weights.assign(n, 0);
            for (int &w : weights) in >> w;
            gens = read_rows(n);
            continue;
        }
        int kind = 0, matrix = 0, bound = 0;
        std::string what;
        if (word == "toric") {
            in >> toric_mode >> matrix >> toric_hd_threshold;
            what = name + " mode " + std::to_string(toric_mode) + (matrix ? "" : " binomials") +
                   " threshold " + std::to_string(toric_hd_threshold);
        } else {
            in >> kind >> bound;
            what = name + " test set " + std::to_string(kind) + " bound " + std::to_string(bound);
        }
        int_rows want = read_rows(n);
        ASSERT_TRUE(in.good()) << what;
        for (int index_min : {512, 2}) {
            toric_index_min = index_min;
            int_rows out;
            testing::internal::CaptureStderr();
            bool ok = word == "toric" ? toric_compute(n, gens, matrix, {}, weights, &out)
                                      : toric_testset_compute(n, gens, kind, weights, bound, &out);
            testing::internal::GetCapturedStderr();
            ASSERT_TRUE(ok) << what << ", index from " << index_min;
            EXPECT_EQ(out, want) << what << ", index from " << index_min;
        }
        ++cases;
    }
    EXPECT_EQ(cases, 33);
}

/* Elements whose leads a new lead divides leave the table, the last generator filling each
 * hole; the lead index follows by renaming slots instead of being rebuilt. A stale slot
 * would show as a partner or reducer missed or misplaced, so every method must give the
 * same basis with the index from the second generator on as without it (the same kernel
 * basis both times: it is drawn with rand()). */
TEST_F(Toric, TheLeadIndexFollowsRemovals)
{
    for (int mode : {0, 1, 2}) {
        for (const toric_instance &t : instances()) {
            toric_mode = mode;
            int_rows plain, indexed;
            std::vector<int> scale;
            toric_index_min = 512;
            srand(7);
            ASSERT_TRUE(toric_of_matrix(t.matrix, &plain, &scale)) << t.name << " mode " << mode;
            toric_index_min = 2;
            srand(7);
            ASSERT_TRUE(toric_of_matrix(t.matrix, &indexed, &scale)) << t.name << " mode " << mode;
            EXPECT_EQ(indexed, plain) << t.name << " mode " << mode;
        }
    }
}

TEST_F(Toric, BinomialInputIsDeterministic)
{
    /* the twisted cubic from two of its binomials, saturated by z (coordinate 3) */
    const int_rows gens = {{1, -2, 1, 0}, {0, 1, -2, 1}};
    for (int mode : {0, 1, 2}) {
        toric_mode = mode;
        int_rows out;
        ASSERT_TRUE(toric_compute(4, gens, false, {3}, {1, 1, 1, 1}, &out)) << mode;
        EXPECT_EQ(toric_result_fault({{3, 2, 1, 0}, {0, 1, 2, 3}}, out, {1, 1, 1, 1},
                                     {{1, -2, 1, 0}, {0, 1, -2, 1}, {1, -1, -1, 1}}), "") << mode;
        EXPECT_EQ(out.size(), 3u) << mode;
    }
}

/* Refused memory at each request in turn, a computation unwinds with all it took given
 * back (its tables, pair lists and the arena's chunks of biterms), and the next one
 * answers as before. */
TEST_F(Toric, EveryMethodRefusedAtEachRequestGivesEverythingBack)
{
    const int_rows gens = {{1, -2, 1, 0}, {0, 1, -2, 1}};
    auto toric = [&gens](int mode) {
        return [&gens, mode](int_rows *out) {
            toric_mode = mode;
            return toric_compute(4, gens, false, {3}, {1, 1, 1, 1}, out);
        };
    };
    struct method {
        const char *name;
        std::function<bool(int_rows *)> run;
    };
    const method methods[] = {
        {"elimination", toric(0)},
        {"lock-step", toric(1)},
        {"sequential", toric(2)},
        {"test set", [&gens](int_rows *out) { return toric_testset_compute(4, gens, TESTSET_LEX, {}, 0, out); }},
    };
    for (const method &m : methods) {
        int_rows fresh;
        long made = 0;
        for (int warm = 0; warm < 2; warm++) {   /* the first run fills the caches for good */
            mem_refuse_from(LONG_MAX);
            ASSERT_TRUE(m.run(&fresh)) << m.name;
            made = mem_requests_counted();
            mem_refuse_from(0);
        }
        ASSERT_GT(made, 0) << m.name;
        for (long k = 1; k <= made; k++) {
            long before = live_bytes();
            bool refused = false;
            {
                int_rows out;
                mem_refuse_from(k);
                try {
                    refused = !m.run(&out);
                } catch (const std::bad_alloc &) {
                    refused = true;
                }
                mem_refuse_from(0);
            }
            object_release(math_error_take());
            EXPECT_TRUE(refused) << m.name << " refused at " << k;
            ASSERT_EQ(live_bytes() - before, 0) << m.name << " refused at " << k << " of " << made;
        }
        int_rows again;
        ASSERT_TRUE(m.run(&again)) << m.name;
        EXPECT_EQ(again, fresh) << m.name;
    }
}

TEST_F(Toric, OverflowAndInterruptAnswerWithAnErrorAndFreeEverything)
{
    int_rows out;
    /* the trailing term of the second is reduced by the first: -4 * 10^9 leaves the int range */
    EXPECT_FALSE(toric_testset_compute(3, {{0, 1, -2000000000}, {1, -2000000000, 0}}, TESTSET_LEX, {}, 0, &out));
    EXPECT_NE(math_error, nullptr);
    object_release(math_error_take());
    /* every entry fits, the degree does not: the lead x1 reduces the second to
     * (0, 1.1e9, 1.1e9, -1, 0, ...), spread over more entries than one step of four */
    for (int n : {5, 9}) {
        std::vector<int> lead(n, 0), far(n, 0);
        lead[0] = 1;
        lead[2] = -1100000000;
        far[0] = 1;
        far[1] = 1100000000;
        far[n - 1] = -1;
        EXPECT_FALSE(toric_testset_compute(n, {lead, far}, TESTSET_LEX, {}, 0, &out)) << n;
        EXPECT_NE(math_error, nullptr) << n;
        object_release(math_error_take());
    }
    for (int mode : {0, 1, 2}) {
        toric_mode = mode;
        interrupt_flag = 1;
        std::vector<int> scale;
        EXPECT_FALSE(toric_of_matrix(instances()[3].matrix, &out, &scale)) << mode;
        EXPECT_NE(math_error, nullptr);
        object_release(math_error_take());
        interrupt_flag = 0;
    }
}

}  // namespace
