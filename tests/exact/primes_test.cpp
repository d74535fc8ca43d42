// Tests of small primes and the prime source.
#include <gtest/gtest.h>

#include "exact/errors.h"
#include "exact/primes.h"

// Checks the prime functions against literal values, against trial division and against each
// other. nextprime_small and prevprime_small look strictly above and below their argument and
// answer 0 when they have no prime to give. The source test walks a single primesource from its
// first value to exhaustion, so each of its steps depends on the calls before it.
TEST(isprime_small, known_values)
{
    struct { uint32_t n; int prime; } cases[] = {
        {0, 0}, {1, 0}, {4, 0}, {9, 0}, {10, 0}, {2, 1}, {3, 1}, {5, 1}, {7, 1}, {11, 1},
        {746331041u, 0},     /* strong pseudoprime to bases 2, 5 and 7 */
        {3215031751u, 0}, {65537, 1}, {46337, 1}, {46341, 0}, {4294967291u, 1},
        {25326001u, 0},      /* strong pseudoprime to bases 2, 3 and 5 */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(isprime_small(c.n), c.prime);
    }
}

TEST(isprime_small, agrees_with_trial_division_below_50000)
{
    for (uint32_t n = 0; n < 50000; n++) {
        // Starts at 0 for 0 and 1, which skips the loop; for 9 it drops to 0 at d = 3 and stops.
        int prime = n >= 2;
        for (uint32_t d = 2; d * d <= n && prime; d++) prime = n % d != 0;
        ASSERT_EQ(isprime_small(n), prime) << n;
    }
}

TEST(nextprime_small, neighbours)
{
    EXPECT_EQ(nextprime_small(46337), 0u);
    EXPECT_EQ(nextprime_small(46336), 46337u);
    EXPECT_EQ(nextprime_small(29), 31u);
    EXPECT_EQ(nextprime_small(0), 2u);
    EXPECT_EQ(nextprime_small(2), 3u);
    EXPECT_EQ(nextprime_small(3), 5u);
    EXPECT_EQ(nextprime_small(4294967295u), 0u);
    EXPECT_EQ(prevprime_small(8), 7u);
    EXPECT_EQ(prevprime_small(31), 29u);
    EXPECT_EQ(prevprime_small(2), 0u);
    EXPECT_EQ(prevprime_small(3), 2u);
    /* every step lands on the next prime, none skipped */
    for (uint32_t n = 0; n < 46337; n++) {
        uint32_t q = nextprime_small(n);
        ASSERT_TRUE(isprime_small(q)) << n;
        ASSERT_EQ(prevprime_small(q + 1), q) << n;
        for (uint32_t k = n + 1; k < q; k++) ASSERT_FALSE(isprime_small(k)) << n;
    }
}

TEST(primesource, order_and_end)
{
    primesource *ps = primesource_new();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(primesource_next(ps), 15461u);
    int ascending = 1;
    uint32_t last = 15461, p;
    // Ends at the first value that is not larger, which stays in p for the check against 15443.
    while ((p = primesource_next(ps)) > last) { last = p; ascending++; }
    EXPECT_EQ(last, 46337u);
    EXPECT_EQ(ascending, 2987);
    EXPECT_EQ(p, 15443u);
    int descending = 1;
    // A 0 would never equal 2, so the assertion is what ends the loop if the source runs out
    // early.
    while ((p = primesource_next(ps)) != 2) { ASSERT_NE(p, 0u); descending++; }
    EXPECT_EQ(descending + 1, 1804);
    for (int i = 0; i < 2; i++) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(primesource_next(ps), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: CRA failed: prime list exhausted\n");
    }
    primesource_free(ps);
}
