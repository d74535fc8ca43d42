// Tests of Chinese remaindering, rational reconstruction and the logarithms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "exact/bigint.h"
#include "exact/ff.h"
#include "exact/primes.h"

/* Owned GNU MP integer for tests. */
struct Z {
    // The mpz_t is freed in the destructor, so pass .v to the routines: a copied Z would share the
    // limbs and clear them twice.
    mpz_t v;
    Z(const char *s = "0") { mpz_init_set_str(v, s, 10); }
    ~Z() { mpz_clear(v); }
    // With a null buffer GNU MP allocates the string through its own allocator; free matches that
    // only while the default one is installed.
    std::string str() const { char *s = mpz_get_str(nullptr, 10, v); std::string r(s); free(s); return r; }
};

struct ratrecon_case { const char *name, *x, *m, *D; int result; const char *num, *den; };
// Worked case: 2 * 500001 = 1000002, which is -1 mod 1000003, hence -1/2. With the denominator
// bound 1 that fraction is ruled out and the residue itself is the answer. The bound 51 is refused
// because twice it exceeds 101.
static const ratrecon_case ratrecon_cases[] = {
    {"minus one half",        "500001", "1000003", "10", 0, "-1",     "2"},
    {"denominator bound 1",   "500001", "1000003", "1",  0, "500001", "1"},
    {"small residue",         "5",      "1000003", "10", 0, "5",      "1"},
    {"negative residue",      "999998", "1000003", "10", 0, "-5",     "1"},
    {"one third mod 101",     "34",     "101",     "10", 0, "1",      "3"},
    {"bound too large",       "34",     "101",     "51", 1, "77",     "77"},
    {"zero modulus",          "34",     "0",       "5",  1, "77",     "77"},
    {"zero bound",            "34",     "101",     "0",  1, "77",     "77"},
};

TEST(ratrecon, known_cases)
{
    for (const auto &c : ratrecon_cases) {
        SCOPED_TRACE(c.name);
        // 77 marks the outputs: where the expected result is 1, num and den must come back
        // untouched.
        Z num("77"), den("77"), x(c.x), m(c.m), D(c.D);
        EXPECT_EQ(ratrecon(num.v, den.v, D.v, x.v, m.v), c.result);
        EXPECT_EQ(num.str(), c.num);
        EXPECT_EQ(den.str(), c.den);
    }
}

/* Random fractions with large numerators and denominators, reconstructed from
 * their residues modulo a product of primes: long enough for the word steps. */
TEST(ratrecon, random_fractions_round_trip)
{
    gmp_randstate_t rs;
    gmp_randinit_default(rs);
    gmp_randseed_ui(rs, 12345);
    Z a, b, m, x, num, den, D, g;
    for (int round = 0; round < 300; round++) {
        int bits = 8 + round * 2;
        mpz_urandomb(a.v, rs, bits);
        mpz_urandomb(b.v, rs, bits);
        // Keeps the denominator in 1..2^bits, never zero and within the bound D set below.
        mpz_add_ui(b.v, b.v, 1);
        if (round & 1) mpz_neg(a.v, a.v);
        // Lowest terms are needed because num and den are compared exactly; a zero numerator
        // becomes 0/1.
        mpz_gcd(g.v, a.v, b.v);
        mpz_divexact(a.v, a.v, g.v);
        mpz_divexact(b.v, b.v, g.v);
        mpz_set_ui(D.v, 1); mpz_mul_2exp(D.v, D.v, bits);
        // The modulus ends above 16 * 4^bits, more than twice |a| * D, so only one fraction within
        // the bounds fits the residue.
        mpz_nextprime(m.v, D.v);
        mpz_mul(m.v, m.v, m.v);
        mpz_mul_2exp(m.v, m.v, 4);
        mpz_add_ui(m.v, m.v, 1);
        // Moves m up until it is coprime to b, otherwise b has no inverse and x = a/b mod m does
        // not exist.
        for (mpz_gcd(g.v, m.v, b.v); mpz_cmp_ui(g.v, 1) != 0; mpz_gcd(g.v, m.v, b.v)) mpz_add_ui(m.v, m.v, 1);
        ASSERT_NE(mpz_invert(x.v, b.v, m.v), 0);
        mpz_mul(x.v, x.v, a.v);
        mpz_mod(x.v, x.v, m.v);
        ASSERT_EQ(ratrecon(num.v, den.v, D.v, x.v, m.v), 0) << a.str() << "/" << b.str();
        EXPECT_EQ(mpz_cmp(num.v, a.v), 0) << a.str() << "/" << b.str() << " got " << num.str();
        EXPECT_EQ(mpz_cmp(den.v, b.v), 0) << a.str() << "/" << b.str() << " got " << den.str();
    }
    gmp_randclear(rs);
}

TEST(ZZcrt_step, symmetric_residues)
{
    FF F7 = FFctor(7), F11 = FFctor(11);
    Z X("123"), M("1");
    FFselect(F7);
    // Modulo M = 1 the old 123 carries no information; 5 mod 7 becomes -2 in the symmetric range.
    EXPECT_EQ(ZZcrt_step(X.v, M.v, 5, 7), 1);
    EXPECT_EQ(X.str(), "-2");
    // The step leaves advancing M to the caller.
    mpz_set_ui(M.v, 7);
    FFselect(F11);
    // -30 = -2 - 4 * 7 is 3 mod 11, and lies within half of 77. Repeating the step changes
    // nothing, so it returns 0.
    EXPECT_EQ(ZZcrt_step(X.v, M.v, 3, 11), 1);
    EXPECT_EQ(X.str(), "-30");
    EXPECT_EQ(ZZcrt_step(X.v, M.v, 3, 11), 0);
    EXPECT_EQ(X.str(), "-30");
    FFdtor(F7);
    FFdtor(F11);
}

/* Folding the residues of a number through many primes recovers it. */
TEST(ZZcrt_step, recovers_large_integers)
{
    Z target("-98765432109876543210987654321098765432109876543210"), X, M("1");
    primesource *ps = primesource_new();
    for (int i = 0; i < 14; i++) {
        uint32_t p = primesource_next(ps);
        // The field of p is selected before its step.
        FF F = FFctor(p);
        FFselect(F);
        // mpz_fdiv_ui rounds down, so the negative target still gives a residue in 0..p-1.
        ZZcrt_step(X.v, M.v, (uint32_t)mpz_fdiv_ui(target.v, p), p);
        // Only after the step, which needs the product of the earlier primes.
        mpz_mul_ui(M.v, M.v, p);
        FFdtor(F);
    }
    EXPECT_EQ(X.str(), target.str());
    primesource_free(ps);
}

TEST(ZZlog, logarithms)
{
    Z two100("1267650600228229401496703205376"), zero("0"), minus("-1000"), one("1");
    EXPECT_EQ(ZZlog(two100.v), 100 * std::log(2.0));
    EXPECT_EQ(ZZlog(zero.v), -INFINITY);
    // The sign is ignored: log|-1000|.
    EXPECT_NEAR(ZZlog(minus.v), std::log(1000.0), 1e-12);
    EXPECT_EQ(ZZlog(one.v), 0.0);
    mpq_t q;
    mpq_init(q);
    mpq_set_ui(q, 1, 8);
    EXPECT_NEAR(ZZlog_ratio(q), -3 * std::log(2.0), 1e-12);
    mpq_clear(q);
    // e^-50 is too small to alter 50.0 in a double, so equality is exact, in either argument
    // order.
    EXPECT_EQ(log_add_exp(0, 50), 50.0);
    EXPECT_EQ(log_add_exp(50, 0), 50.0);
    EXPECT_NEAR(log_add_exp(0, 0), std::log(2.0), 1e-15);
    EXPECT_NEAR(log_add_exp(1, 2), std::log(std::exp(1) + std::exp(2)), 1e-12);
    EXPECT_NEAR(log1p_small(0.001), std::log1p(0.001), 1e-15);
    EXPECT_LT(ZZcmpabs(minus.v, two100.v), 0);
    EXPECT_GT(ZZcmpabs_ui(minus.v, 999), 0);
}
