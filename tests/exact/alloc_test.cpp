// Tests of the library's allocation hook: a refused request is kept and stops the
// computation, and every routine refused at each of its requests in turn frees what it took.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_set>

#include "exact/alloc.h"
#include "exact/dupff.h"
#include "exact/dupz_factor.h"
#include "exact/errors.h"
#include "exact/mvpoly/mvpoly.h"
#include "exact/poll.h"

/* A hook that counts the requests, refuses them from the refuse_from-th on, and knows
 * the blocks it handed out that are still taken. */
static long hook_requests = 0, hook_refuse_from = 0;
static std::unordered_set<void *> hook_taken;

static bool hook_refuses(void) { return ++hook_requests >= hook_refuse_from && hook_refuse_from > 0; }

static void *hook_malloc(size_t bytes)
{
    if (hook_refuses()) return nullptr;
    void *block = malloc(bytes ? bytes : 1);
    hook_taken.insert(block);
    return block;
}

static void *hook_realloc(void *block, size_t bytes)
{
    if (hook_refuses()) return nullptr;
    void *grown = realloc(block, bytes ? bytes : 1);
    hook_taken.erase(block);
    hook_taken.insert(grown);
    return grown;
}

static void hook_free(void *block)
{
    hook_taken.erase(block);
    free(block);
}

class alloc_hook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ExactSetAlloc(hook_malloc, hook_realloc, hook_free);
        ExactClearRefused();
        hook_refuse_from = 0;
        report_error_print = 0;
    }
    void TearDown() override
    {
        ExactSetAlloc(nullptr, nullptr, nullptr);
        ExactClearRefused();
        report_error_print = 1;
    }

    /* Runs compute with the requests from the n-th on refused (none for 0); the requests
     * it made. The refusal is forgotten after it. */
    static long run_refused(const std::function<void()> &compute, long n)
    {
        srand(1);
        hook_requests = 0;
        hook_refuse_from = n;
        compute();
        hook_refuse_from = 0;
        const long made = hook_requests;
        EXPECT_EQ(ExactRefused() != 0, n > 0 && made >= n) << "refused at " << n;
        ExactClearRefused();
        return made;
    }

    /* compute (which frees its answer) refused at each request in turn: no block stays. */
    static void refuse_each_request(const char *name, const std::function<void()> &compute)
    {
        SCOPED_TRACE(name);
        run_refused(compute, 0);   /* the tables of the primes it meets are cached for good */
        const long made = run_refused(compute, 0);
        ASSERT_GT(made, 0);
        for (long n = 1; n <= made; n++) {
            const size_t before = hook_taken.size();
            run_refused(compute, n);
            if (hook_taken.size() != before) {
                ADD_FAILURE() << hook_taken.size() - before << " blocks kept, refused at " << n << " of " << made;
                return;
            }
        }
    }
};

TEST_F(alloc_hook, a_refusal_is_kept_reported_once_and_stops_the_loops)
{
    void *kept = ExactMalloc(16);
    ASSERT_NE(kept, nullptr);
    std::memcpy(kept, "kept", 5);
    report_error_print = 1;
    testing::internal::CaptureStderr();
    hook_requests = 0;
    hook_refuse_from = 1;
    EXPECT_EQ(ExactMalloc(8), nullptr);
    EXPECT_EQ(ExactRealloc(kept, 64), nullptr);
    hook_refuse_from = 0;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: memory space exhausted\n");
    EXPECT_STREQ((char *)kept, "kept");   /* a refused reallocation leaves the block */
    EXPECT_TRUE(ExactRefused());
    EXPECT_TRUE(ExactPoll());
    ExactClearRefused();
    EXPECT_FALSE(ExactPoll());
    EXPECT_EQ(ExactCalloc((size_t)1 << 40, (size_t)1 << 40), nullptr);   /* the size overflows */
    EXPECT_TRUE(ExactRefused());
    ExactFree(kept);
}

/* The inputs come from the library's own operations before the refusals; the routines run
 * on them with GNU MP never refused, so that each refusal takes a routine's null path. */
TEST_F(alloc_hook, routines_refused_at_each_request_free_what_they_took)
{
    /* x^4 - 10x^2 + 1, x^3 - 2 and 2x^2 + 3x + 5, constant first */
    static const long ca[] = {1, 0, -10, 0, 1}, cb[] = {-2, 0, 0, 1}, cc[] = {5, 3, 2};
    auto dupz = [](const long *coeffs, int deg) {
        DUPZ h = DUPZnew(deg);
        for (int i = 0; i <= deg; i++) mpz_set_si(h->coeffs[i], coeffs[i]);
        h->deg = deg;
        return h;
    };
    DUPZ a = dupz(ca, 4), b = dupz(cb, 3), c = dupz(cc, 2);
    DUPZ ab = DUPZmul(a, b), f = DUPZmul(ab, c), g = DUPZmul(a, c);
    refuse_each_request("univariate factorisation over Z", [f] { DUPZfactors_free(DUPZfactor(f)); });
    refuse_each_request("univariate gcd over Z", [f, g] { DUPZfree(DUPZgcd(f, g)); });
    FF F = FFctor(101);
    FFselect(F);
    DUPFF fp = DUPZ_to_DUPFF(f);
    refuse_each_request("factorisation over Z/(101)", [fp] { DUPFFlist_free(DUPFFfactor(fp)); });

    mv_nvars = 3;
    mpz_t one;
    mpz_init_set_ui(one, 1);
    auto variable = [&](int v, int e) {
        int32_t *x = mv_exps_new();
        x[v] = e;
        return mvterm_new(one, x, nullptr);
    };
    mvpoly x = variable(0, 1), y2 = variable(1, 2), z = variable(2, 1), c1 = mvpoly_one();
    mvpoly p1 = mvpoly_add(x, y2), p2 = mvpoly_add(p1, c1), p3 = mvpoly_add(x, z), p4 = mvpoly_mul(p2, p3),
           p5 = mvpoly_mul(p4, p2);
    refuse_each_request("multivariate factorisation over Z", [p5] {
        mv_failure = 0;
        mvfactors_free(mvpoly_factor_ZZ(p5));
        mv_failure = 0;
    });
    refuse_each_request("multivariate gcd over Z", [p4, p5] {
        mv_failure = 0;
        mvpoly_free(mvpoly_gcd(p4, p5));
        mv_failure = 0;
    });
    for (mvpoly P : {x, y2, z, c1, p1, p2, p3, p4, p5}) mvpoly_free(P);
    mpz_clear(one);
    DUPFFfree(fp);
    FFdtor(F);
    for (DUPZ h : {a, b, c, ab, f, g}) DUPZfree(h);
}
