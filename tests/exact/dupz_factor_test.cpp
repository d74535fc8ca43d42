// Tests of the univariate factoriser over Z.
#include <gtest/gtest.h>

#include <set>

#include "case_reader.h"
#include "dupz_helpers.h"
#include "exact/dupz_factor.h"

// Checks factorisation over the integers with known cases, cyclotomic products, Swinnerton-Dyer
// polynomials, large coefficients and stored reference results. Most tests go through
// factor_checked, which requires a silent run and multiplies the result back together, and then
// compare the factors themselves. Coefficients are compared as decimal text with the constant term
// first, so signs and contents count as well as degrees. The tests free the results and the inputs
// themselves.
#define STDERR_OF(stmt) ([&] { testing::internal::CaptureStderr(); stmt; return testing::internal::GetCapturedStderr(); }())

// Keeps the list order, so a comparison with this type also checks the order in which factors are
// returned; tests that do not care about order use sets.
typedef std::vector<std::pair<text_coeffs, int>> factor_vec;

static factor_vec factors_of(DUPZfactors r)
{
    factor_vec v;
    for (DUPZlist n = r->factors; n != nullptr; n = n->next) v.push_back({text_of(n->poly), n->mult});
    return v;
}

/* content * product of factor^mult equals f exactly, and every factor is primitive
 * with a positive leading coefficient. */
static void expect_product(DUPZ f, DUPZfactors r)
{
    // Starting from a constant gives one coefficient slot, which the content then overwrites, so
    // the sign and content are in the product before the factors.
    DUPZ prod = DUPZnew_const(1);
    mpz_set(prod->coeffs[0], r->content);
    mpz_t c;
    mpz_init(c);
    for (DUPZlist n = r->factors; n != nullptr; n = n->next) {
        DUPZcontent(c, n->poly);
        EXPECT_EQ(mpz_cmp_ui(c, 1), 0) << show(n->poly);
        EXPECT_GT(mpz_sgn(n->poly->coeffs[n->poly->deg]), 0) << show(n->poly);
        for (int i = 0; i < n->mult; i++) {
            DUPZ next = DUPZmul(prod, n->poly);
            DUPZfree(prod);
            prod = next;
        }
    }
    mpz_clear(c);
    // For f = 0 the product is a stored coefficient 0 at degree 0, while zero is represented by
    // deg -1; without this step the comparison would be between two different forms.
    if (mpz_sgn(r->content) == 0) prod->deg = -1;
    EXPECT_TRUE(DUPZequal(prod, f)) << show(prod) << " vs " << show(f);
    DUPZfree(prod);
}

/* Factors f, checking the product and that nothing is reported. */
static DUPZfactors factor_checked(DUPZ f)
{
    DUPZfactors r = nullptr;
    // The macro's lambda captures by reference, so r is set here and can be used afterwards.
    EXPECT_EQ(STDERR_OF(r = DUPZfactor(f)), "");
    EXPECT_NE(r, nullptr);
    if (r != nullptr) expect_product(f, r);
    return r;
}

struct factor_case { const char *name; text_coeffs f; const char *content; factor_vec factors; };
// Row order matters where there are several factors: 6 - 6x^2 is -6 (x + 1)(x - 1), with root -1
// listed before root 1, and 4x^3 - 4x gives the roots -1, 0, 1. Constants and zero have no
// factors, only a content. x^4 + 1 is irreducible over the integers although it splits modulo
// every prime.
static const factor_case factor_cases[] = {
    {"small roots in ascending order", {"6", "0", "-6"}, "-6", {{{"1", "1"}, 1}, {{"-1", "1"}, 1}}},
    {"reciprocal root",                {"-1", "-1", "2"}, "1", {{{"-1", "1"}, 1}, {{"1", "2"}, 1}}},
    {"irreducible by one prime",       {"1", "0", "1"}, "1", {{{"1", "0", "1"}, 1}}},
    {"repeated factor",                {"1", "0", "2", "0", "1"}, "1", {{{"1", "0", "1"}, 2}}},
    {"constant",                       {"-5"}, "-5", {}},
    {"zero",                           {}, "0", {}},
    {"x^4 + 1 lifted and whole",       {"1", "0", "0", "0", "1"}, "1", {{{"1", "0", "0", "0", "1"}, 1}}},
    {"root zero and content",          {"0", "-4", "0", "4"}, "4", {{{"1", "1"}, 1}, {{"0", "1"}, 1}, {{"-1", "1"}, 1}}},
};

TEST(DUPZfactor, known_cases)
{
    for (const auto &c : factor_cases) {
        SCOPED_TRACE(c.name);
        DUPZ f = dupz_of(c.f);
        DUPZfactors r = factor_checked(f);
        // Given a null buffer, GMP allocates the string, so it must be released after the
        // comparison.
        char *content = mpz_get_str(nullptr, 10, r->content);
        EXPECT_STREQ(content, c.content);
        free(content);
        EXPECT_EQ(factors_of(r), c.factors);
        DUPZfactors_free(r);
        DUPZfree(f);
    }
}

TEST(DUPZfactors, add_makes_factors_positive)
{
    DUPZfactors r = DUPZfactors_new();
    DUPZfactors_set_multiplicity(r, 3);
    DUPZ h = dupz_of({"2", "-1"});
    // h = 2 - x enters with the current multiplicity 3. Since (2 - x)^3 = -(x - 2)^3, the stored
    // factor is x - 2 and the content becomes -1.
    DUPZfactors_add(r, h);
    EXPECT_EQ(factors_of(r), factor_vec({{{"-2", "1"}, 3}}));
    EXPECT_EQ(mpz_cmp_si(r->content, -1), 0);
    // Multiplicity is counted: one stored factor of multiplicity 3 gives 3.
    EXPECT_EQ(DUPZfactors_count(r), 3);
    DUPZfree(h);
    DUPZfactors_free(r);
}

/* x^n - 1 is the product of the cyclotomic polynomials of the divisors of n. */
TEST(DUPZfactor, x_to_the_n_minus_one)
{
    for (int n = 1; n <= 60; n++) {
        SCOPED_TRACE(n);
        text_coeffs c(n + 1, "0");
        c[0] = "-1";
        c[n] = "1";
        DUPZ f = dupz_of(c);
        DUPZfactors r = factor_checked(f);
        std::multiset<int> degrees, expected;
        for (DUPZlist l = r->factors; l != nullptr; l = l->next) degrees.insert(l->poly->deg);
        for (int d = 1; d <= n; d++) {
            if (n % d) continue;
            int phi = 0;
            // Counts the i up to d that are coprime to d, which is the degree of the d-th
            // cyclotomic polynomial. For n = 6 the divisors 1, 2, 3, 6 give the degrees 1, 1, 2,
            // 2.
            for (int i = 1; i <= d; i++) phi += std::__gcd(i, d) == 1;
            expected.insert(phi);
        }
        EXPECT_EQ(degrees, expected);
        DUPZfactors_free(r);
        DUPZfree(f);
    }
}

// The minimal polynomial of the sum of the square roots of 2, 3 and 5; S4 adds the square root of
// 7. Modulo a prime their factors have degree at most 2, so many modular factors must be
// recombined into one true factor.
static const text_coeffs S3 = {"576", "0", "-960", "0", "352", "0", "-40", "0", "1"};
static const text_coeffs S4 = {"46225", "0", "-5596840", "0", "13950764", "0", "-7453176", "0", "1513334",
                               "0", "-141912", "0", "6476", "0", "-136", "0", "1"};

TEST(DUPZfactor, swinnerton_dyer_products)
{
    DUPZ s3 = dupz_of(S3), s4 = dupz_of(S4), f = DUPZmul(s3, s4);
    DUPZfactors r = factor_checked(f);
    EXPECT_EQ(factors_of(r), factor_vec({{S3, 1}, {S4, 1}}));
    DUPZfactors_free(r);
    for (DUPZ x : {s3, s4, f}) DUPZfree(x);
}

/* S5 splits into 16 quadratics or linears modulo every prime, yet is irreducible. */
TEST(DUPZfactor, swinnerton_dyer_irreducible)
{
    for (auto &c : read_cases("swinnerton_dyer.txt")) {
        long n = c.next_long();
        // n precedes the polynomial in a case and has to be read first.
        if (n > 5) continue;
        SCOPED_TRACE(n);
        DUPZ f = dupz_of(c.next_poly());
        DUPZfactors r = factor_checked(f);
        EXPECT_EQ(factors_of(r), factor_vec({{text_of(f), 1}}));
        DUPZfactors_free(r);
        DUPZfree(f);
    }
}

/* S3 S4 S5 splits into 28 factors modulo every prime: past 2^12 subsets of a size the
 * lattice recombination takes over, and its factors come in the search's order (by
 * number of lifted factors). */
TEST(DUPZfactor, swinnerton_dyer_products_by_lattice)
{
    text_coeffs S5;
    for (auto &c : read_cases("swinnerton_dyer.txt"))
        if (c.next_long() == 5) S5 = c.next_poly();
    // Without this check a missing case would leave S5 empty, which dupz_of turns into zero, and
    // the product would be zero as well.
    ASSERT_FALSE(S5.empty());
    DUPZ s3 = dupz_of(S3), s4 = dupz_of(S4), s5 = dupz_of(S5);
    DUPZ s34 = DUPZmul(s3, s4), f = DUPZmul(s34, s5);
    DUPZfactors r = factor_checked(f);
    // With quadratic modular factors the three take 4, 8 and 16 of the 28, which gives the
    // expected order S3, S4, S5.
    EXPECT_EQ(factors_of(r), factor_vec({{S3, 1}, {S4, 1}, {S5, 1}}));
    DUPZfactors_free(r);
    for (DUPZ x : {s3, s4, s5, s34, f}) DUPZfree(x);
}

/* Large leading coefficients, large contents and repeated factors together. */
TEST(DUPZfactor, large_leading_coefficients)
{
    DUPZ a = dupz_of({"7", "-3", "0", "0", "0", "1000000007"}), b = dupz_of({"-5", "1", "999999999999"});
    DUPZ c = dupz_of({"123456789123456789", "1", "0", "-987654321987654321"});
    DUPZ ab = DUPZmul(a, b), abb = DUPZmul(ab, b), f = DUPZmul(abb, c);
    mpz_t k;
    mpz_init_set_str(k, "-360", 10);
    DUPZmul_mpz(f, k);
    mpz_clear(k);
    DUPZfactors r = factor_checked(f);
    // c has a negative leading coefficient, so its factor is reported as -c, and that sign turns
    // the content -360 into 360.
    EXPECT_EQ(mpz_cmp_si(r->content, 360), 0);
    std::set<std::pair<text_coeffs, int>> got, expected = {{text_of(a), 1}, {text_of(b), 2}};
    // Done only now because f had to be built from the original c.
    DUPZnegate(c);
    expected.insert({text_of(c), 1});
    for (auto &x : factors_of(r)) got.insert(x);
    EXPECT_EQ(got, expected);
    DUPZfactors_free(r);
    for (DUPZ x : {a, b, c, ab, abb, f}) DUPZfree(x);
}

TEST(DUPZfactor, agrees_with_pari_gp)
{
    auto cases = read_cases("dupz_cases.txt");
    int count = 0;
    for (auto &c : cases) {
        if (c.kind != "Z") continue;
        SCOPED_TRACE("dupz_cases.txt line " + std::to_string(c.line));
        DUPZ f = dupz_of(c.next_poly());
        std::multiset<std::pair<text_coeffs, int>> expected, got;
        for (long k = c.next_long(); k > 0; k--) {
            text_coeffs p = c.next_poly();
            int m = (int)c.next_long();
            // Constant entries are left out since the factoriser reports them through the content,
            // which factor_checked has already covered by multiplying back.
            if (p.size() > 1) expected.insert({p, m});
        }
        DUPZfactors r = factor_checked(f);
        for (auto &x : factors_of(r)) got.insert(x);
        EXPECT_EQ(got, expected);
        DUPZfactors_free(r);
        DUPZfree(f);
        count++;
    }
    EXPECT_GE(count, 200);
}
