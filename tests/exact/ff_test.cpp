// Tests of prime fields and their element operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/primes.h"

TEST(FFctor, refuses_non_primes_and_large_primes)
{
    for (uint32_t p : {46349u, 9u, 0u, 1u, 65537u}) {
        SCOPED_TRACE(p);
        testing::internal::CaptureStderr();
        EXPECT_EQ(FFctor(p), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "ERROR: argument to FFctor not an odd prime or greater than 65535\n");
    }
    FF F2 = FFctor(2);
    ASSERT_NE(F2, nullptr);
    EXPECT_EQ(F2->log_table, nullptr);
    EXPECT_EQ(F2->exp_table, nullptr);
    FFdtor(F2);
}

TEST(FFprimroot, smallest_roots)
{
    struct { uint32_t p, g; } cases[] = {{2, 1}, {3, 2}, {5, 2}, {7, 3}, {32003, 2}, {46337, 3}, {9, 0}, {46349, 0}};
    for (const auto &c : cases) EXPECT_EQ(FFprimroot(c.p), c.g) << c.p;
}

/* For every element: the tables invert each other, products and inverses agree
 * with plain word arithmetic, and maxaccum products stay below 2^32. */
TEST(FF, tables_and_inverses)
{
    for (uint32_t p : {2u, 3u, 7u, 32003u, 46337u}) {
        SCOPED_TRACE(p);
        FF F = FFctor(p);
        ASSERT_NE(F, nullptr);
        FFselect(F);
        EXPECT_EQ(FFchar(F), p);
        EXPECT_LT((uint64_t)F->reduce, 1ull << 31);
        EXPECT_EQ(F->reduce % p, 0u);
        EXPECT_LE((uint64_t)F->maxaccum * (p - 1) * (p - 1) + F->reduce, 0xFFFFFFFFull);
        if (p > 32768) { EXPECT_EQ(F->maxaccum, 1u); }
        if (F->log_table != nullptr) {
            for (uint32_t k = 0; k < 2 * p - 2; k++) ASSERT_EQ(FFlog(FFexp(k)), k % (p - 1));
        }
        for (uint32_t a = 1; a < p; a++) {
            FFelem inv = FFdiv(1, a);
            ASSERT_EQ((uint64_t)a * inv % p, 1u) << a;
            ASSERT_EQ(FFpow(a, -1), inv);
            ASSERT_EQ(FFdiv_euclid(1, a, p), inv);
            ASSERT_EQ(FFmul(a, p - 1), p - a);
            ASSERT_EQ(FFpow(a, (int)p - 1), 1u);
        }
        FFdtor(F);
    }
}

/* Fields of one prime share tables kept after the last field goes: the tables of a
 * field stay right while others of its prime come and go, and more fields alive at once
 * than the tables kept (they then own theirs) and the turnover of hundreds of primes
 * leave every field's arithmetic right. */
TEST(FF, tables_shared_and_kept)
{
    FF a = FFctor(32003), b = FFctor(32003);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    FFdtor(a);
    FFselect(b);
    EXPECT_EQ(FFmul(12345, FFdiv(1, 12345)), 1u);
    EXPECT_EQ(FFmul(31999, 31999), (uint32_t)((uint64_t)31999 * 31999 % 32003));
    std::vector<FF> alive;
    for (uint32_t p = 3; alive.size() < 700; p = nextprime_small(p)) alive.push_back(FFctor(p));
    for (FF F : alive) {
        FFselect(F);
        const uint32_t p = FFchar(F);
        for (uint32_t x : {2u, p / 2, p - 1}) ASSERT_EQ((uint64_t)x * FFdiv(1, x) % p, 1u) << p;
    }
    for (FF F : alive) FFdtor(F);
    for (uint32_t p = 44000; (p = nextprime_small(p)) != 0;) {
        FF F = FFctor(p);
        FFselect(F);
        ASSERT_EQ(FFmul(p - 2, FFdiv(1, p - 2)), 1u) << p;
        ASSERT_EQ(FFexp(FFlog(p - 3)), p - 3) << p;
        FFdtor(F);
    }
    FFselect(b);
    EXPECT_EQ(FFmul(2, 16002), 1u);
    FFdtor(b);
}

TEST(FF, small_field_cases)
{
    FF F = FFctor(7);
    FFselect(F);
    EXPECT_EQ(FFmul(3, 5), 1u);
    EXPECT_EQ(FFdiv(1, 3), 5u);
    EXPECT_EQ(FFpow(3, -1), 5u);
    EXPECT_EQ(FFpow(0, 0), 1u);
    EXPECT_EQ(FFpow(3, 1000000), 4u);   /* 3^(10^6 mod 6) = 3^4 */
    EXPECT_EQ(FFadd(4, 5), 2u);
    EXPECT_EQ(FFsub(2, 5), 4u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FFdiv(4, 0), 0u);
    EXPECT_EQ(FFpow(0, -2), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: division by zero\nERROR: division by zero\n");

    mpq_t q;
    mpq_init(q);
    FFelem out = 99;
    mpq_set_si(q, 1, 7);
    EXPECT_EQ(FFfrom_mpq(&out, q), 0);
    EXPECT_EQ(out, 99u);
    mpq_set_si(q, -1, 2);
    EXPECT_EQ(FFfrom_mpq(&out, q), 1);
    EXPECT_EQ(out, 3u);
    mpq_clear(q);
    FFdtor(F);
}
