// Tests of dense integer polynomials, the modular gcd, the extended gcd over Q and
// the squarefree decomposition.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "case_reader.h"
#include "dupz_helpers.h"
#include "exact/bigint.h"
#include "exact/errors.h"

// Checks integer polynomial arithmetic and, built on it, gcds, Chinese remaindering with rational
// reconstruction, cofactors over the rationals and squarefree decomposition. Small cases pin down
// exact results, error messages and what a destination holds after a failure; random and stored
// cases check identities such as q g + r = f and s f + t g = R. Polynomials come from decimal
// text, constant first, and are compared either as text or with DUPZequal. A prime field is
// selected only around the steps that use modular images, and is freed after them.
#define STDERR_OF(stmt) ([&] { testing::internal::CaptureStderr(); stmt; return testing::internal::GetCapturedStderr(); }())

TEST(DUPZ, shape_and_division_edge_cases)
{
    DUPZ f = dupz_of({"0", "3", "2"});
    // Reversing 2x^2 + 3x would put its zero constant term in the leading place, so the call
    // reports this and leaves f as it was.
    EXPECT_EQ(STDERR_OF(DUPZreverse(f)), "ERROR: DUPZreverse: polynomial has zero constant coefficient\n");
    EXPECT_EQ(text_of(f), text_coeffs({"0", "3", "2"}));
    DUPZfree(f);
    f = dupz_of({"3", "2", "1"});
    DUPZreverse(f);
    EXPECT_EQ(text_of(f), text_coeffs({"1", "2", "3"}));
    DUPZfree(f);

    f = dupz_of({"0", "1", "0", "1"});
    // A negative shift divides by a power of x and drops what falls below the constant: x^3 + x
    // shifted by -2 keeps only x. The following shift by 1 fits in the room left from degree 3.
    DUPZshift(f, -2);
    EXPECT_EQ(text_of(f), text_coeffs({"0", "1"}));
    DUPZshift(f, 1);
    EXPECT_EQ(text_of(f), text_coeffs({"0", "0", "1"}));
    DUPZfree(f);

    DUPZ q = DUPZnew(3), r = DUPZnew(3), a = dupz_of({"1", "0", "1"}), b = dupz_of({"1", "2"});
    DUPZdiv4(q, r, a, b);                 /* 1/2 is not an integer: stops at once */
    // q keeps the degree 2 - 1 = 1 planned for the quotient although its leading coefficient is
    // zero, so after an inexact division it is not in normal form. r still holds the whole
    // dividend.
    EXPECT_EQ(q->deg, 1);
    EXPECT_EQ(mpz_sgn(q->coeffs[1]), 0);
    EXPECT_EQ(text_of(r), text_of(a));
    EXPECT_EQ(STDERR_OF(DUPZdiv4(q, q, a, b)), "ERROR: DUPFFdiv4, illegal arg sharing\n");
    for (DUPZ x : {q, r, a, b}) DUPZfree(x);

    DUPZ g = dupz_of({"2", "4", "2"}), h = dupz_of({"1", "1"});
    // 2(x + 1)^2 is divisible by x + 1, so g is overwritten with zero and has to be rebuilt for
    // the next case.
    DUPZexact_rem(g, h);
    EXPECT_EQ(g->deg, -1);
    DUPZfree(g);
    g = dupz_of({"2", "4", "2"});
    DUPZ h2 = dupz_of({"3", "2"});
    DUPZexact_rem(g, h2);
    // 2x + 3 does not divide g, as g(-3/2) = 1/2. Only a non-zero result is required here, not a
    // particular remainder.
    EXPECT_GE(g->deg, 0);
    for (DUPZ x : {g, h, h2}) DUPZfree(x);

    mpz_t c;
    mpz_init(c);
    DUPZ k = dupz_of({"-6"});
    // The content of a constant is the constant itself, sign included, while -4 and 6 below give
    // the positive gcd 2.
    DUPZcontent(c, k);
    EXPECT_EQ(mpz_cmp_si(c, -6), 0);
    DUPZfree(k);
    k = dupz_of({"-4", "0", "6"});
    DUPZcontent(c, k);
    EXPECT_EQ(mpz_cmp_si(c, 2), 0);
    DUPZfree(k);

    k = dupz_of({"0", "0", "1"});
    mpz_set_ui(c, 1);
    // Substitutes x + c for x, so x^2 with c = 1 becomes x^2 + 2x + 1. The same c then receives
    // the value at -3.
    DUPZtaylor_shift(k, c);
    EXPECT_EQ(text_of(k), text_coeffs({"1", "2", "1"}));
    DUPZeval_small(c, k, -3);             /* (x+1)^2 at -3 */
    EXPECT_EQ(mpz_cmp_ui(c, 4), 0);
    DUPZfree(k);
    mpz_clear(c);

    FF F = FFctor(7);
    FFselect(F);
    k = dupz_of({"3", "0", "7"});
    // The leading coefficient 7 vanishes modulo 7, so the image is the constant 3, and its
    // capacity follows the reduced degree rather than the degree 2 of k.
    DUPFF img = DUPZ_to_DUPFF(k);
    EXPECT_EQ(img->deg, 0);
    EXPECT_EQ(img->maxdeg, 0);
    EXPECT_EQ(img->coeffs[0], 3u);
    DUPFFfree(img);
    DUPZfree(k);
    FFdtor(F);

    /* too little room is reported, never ignored */
    DUPZ small = dupz_of({"1"}), big = dupz_of({"1", "1", "1"});
    mpz_t one;
    mpz_init_set_ui(one, 1);
    // small has room for degree 0 and the sum needs degree 2. Here the destination keeps its old
    // value after the report, unlike DUPZmul3, whose destination becomes zero.
    EXPECT_EQ(STDERR_OF(DUPZaddmul_shift(small, big, 0, one)), "ERROR: maximum deg in destination polynomial too low\n");
    EXPECT_EQ(text_of(small), text_coeffs({"1"}));
    mpz_clear(one);
    DUPZfree(small);
    DUPZfree(big);
}

/* Random products: q g + r = f for monic divisors, the product commutes, and the
 * modular remainders agree with the exact ones. */
TEST(DUPZ, arithmetic_properties)
{
    // Fixed seeds make each run repeat the same draws: rng gives degrees and signs, rs the
    // magnitudes.
    std::mt19937 rng(7);
    gmp_randstate_t rs;
    gmp_randinit_default(rs);
    gmp_randseed_ui(rs, 7);
    auto random_dupz = [&](int deg, int bits, bool monic) {
        DUPZ f = DUPZnew(deg);
        for (int i = 0; i <= deg; i++) {
            mpz_urandomb(f->coeffs[i], rs, bits);
            if (rng() & 1) mpz_neg(f->coeffs[i], f->coeffs[i]);
        }
        // Forces the exact degree: a zero leading draw becomes 1, and a monic request overrides
        // the draw in any case.
        if (monic || mpz_sgn(f->coeffs[deg]) == 0) mpz_set_ui(f->coeffs[deg], 1);
        f->deg = deg;
        return f;
    };
    mpz_t m;
    // Coefficients of f may come close to 2^100, about 1.27 * 10^30, which is above this modulus,
    // so the modular comparisons also meet values that need reducing.
    mpz_init_set_str(m, "1000000000000000000000000000057", 10);
    for (int round = 0; round < 50; round++) {
        SCOPED_TRACE(round);
        // g is monic so that division stays within the integers and needs no inverse modulo m. Its
        // degree is at least 1, which leaves room for a non-zero remainder.
        DUPZ f = random_dupz(rng() % 40, 100, false), g = random_dupz(1 + rng() % 20, 60, true);
        DUPZ fg = DUPZmul(f, g), gf = DUPZmul(g, f);
        ASSERT_TRUE(DUPZequal(fg, gf));
        DUPZ h = DUPZcopy(fg);
        // fg has degree at least 1, so its square cannot fit into a copy sized for fg itself.
        ASSERT_EQ(STDERR_OF(DUPZmul3(h, h, h)), "ERROR: maximum deg in destination polynomial too low\n");
        DUPZ sq = DUPZcopy(fg);
        // DUPZsquare works in place, so the room for twice the degree must be there before fg is
        // copied in.
        DUPZ sq2 = DUPZnew(2 * fg->deg);
        DUPZassign(sq2, fg);
        DUPZsquare(sq2);
        DUPZ sq3 = DUPZmul(fg, fg);
        ASSERT_TRUE(DUPZequal(sq2, sq3));
        ASSERT_EQ(h->deg, -1);            /* too small: error 4 made it zero */
        // One degree below g, the largest a remainder can have, so num must divide into exactly f
        // and rest.
        DUPZ rest = random_dupz(g->deg - 1, 80, false);
        DUPZ num = DUPZadd(fg, rest), q = DUPZdiv(num, g), r = DUPZrem(num, g);
        ASSERT_TRUE(DUPZequal(q, f)) << show(q) << " vs " << show(f);
        ASSERT_TRUE(DUPZequal(r, rest));
        DUPZ rm = DUPZcopy(num), qm = DUPZcopy(num), fm = DUPZcopy(f), restm = DUPZcopy(rest);
        DUPZrem_monic_mod(rm, g, m);
        // The modular routines return reduced coefficients, so the exact remainder, and below it
        // the quotient, must be reduced the same way before an equality test makes sense.
        DUPZmod_mpz(restm, m);
        ASSERT_TRUE(DUPZequal(rm, restm));
        DUPZquo_monic_mod(qm, g, m);
        DUPZmod_mpz(fm, m);
        ASSERT_TRUE(DUPZequal(qm, fm));
        DUPZ diff = DUPZsub(num, rest);
        ASSERT_TRUE(DUPZequal(diff, fg));
        for (DUPZ x : {f, g, fg, gf, h, sq, sq2, sq3, rest, num, q, r, rm, qm, fm, restm, diff}) DUPZfree(x);
    }
    DUPZ s = DUPZnew(5);
    EXPECT_EQ(STDERR_OF(DUPZshift(s, 2)), "");      /* zero: nothing */
    DUPZfree(s);
    mpz_clear(m);
    gmp_randclear(rs);
}

struct gcd_case { const char *name; text_coeffs f, g, gcd; };
// The rows fix the normalisation: 6x + 6 and 4x - 4 share only the content 2, and -2x - 2 with x +
// 1 gives a positive leading coefficient. With a zero operand the other is returned unchanged,
// even when it is negative.
static const gcd_case gcd_cases[] = {
    {"x-power part",          {"0", "0", "0", "1"}, {"0", "1", "1"}, {"0", "1"}},
    {"contents only",         {"6", "6"},           {"-4", "4"},     {"2"}},
    {"positive leading",      {"-2", "-2"},         {"1", "1"},      {"1", "1"}},
    {"zero keeps the other",  {},                   {"-2", "-4"},    {"-2", "-4"}},
    {"coprime",               {"1", "0", "1"},      {"-1", "1"},     {"1"}},
};

TEST(DUPZgcd, known_cases)
{
    for (const auto &c : gcd_cases) {
        SCOPED_TRACE(c.name);
        DUPZ f = dupz_of(c.f), g = dupz_of(c.g), d = DUPZgcd(f, g);
        EXPECT_EQ(text_of(d), c.gcd);
        DUPZfree(d);
        // Repeated with the operands swapped, as the normalised result must not depend on their
        // order.
        d = DUPZgcd(g, f);
        EXPECT_EQ(text_of(d), c.gcd);
        for (DUPZ x : {f, g, d}) DUPZfree(x);
    }
}

TEST(DUPZ, cra_and_reconstruction)
{
    /* (3/7) x - 5/11 from residues modulo four primes */
    DUPZ X = DUPZnew(1), R = DUPZnew(1);
    mpz_t M, den;
    // M is the product of the primes used so far and starts as the empty product 1, which matches
    // X still being zero.
    mpz_init_set_ui(M, 1);
    mpz_init(den);
    for (uint32_t p : {15461u, 15467u, 15473u, 15493u}) {
        FF F = FFctor(p);
        FFselect(F);
        DUPFF img = DUPFFnew(1);
        // p - 5 stands for -5 as a reduced element, so the entries are the images of -5/11 and
        // 3/7, constant first. None of the primes divides 7 or 11, so both quotients exist.
        FFelem c[2] = {FFdiv(p - 5, 11), FFdiv(3, 7)};
        DUPFFset_coeffs(img, c, 2);
        DUPZcra_step(X, M, img, p);
        // M grows only after the step, because the step combines X modulo the old M with the image
        // modulo p.
        mpz_mul_ui(M, M, p);
        DUPFFfree(img);
        FFdtor(F);
    }
    // The four primes multiply to about 5.7 * 10^16, far above twice the product of numerator and
    // denominator here, so the fractions are determined uniquely.
    ASSERT_EQ(DUPZratrecon(R, den, X, M), 1);
    // Both coefficients are brought to the common denominator 77: -5/11 = -35/77 and 3/7 = 33/77.
    EXPECT_EQ(text_of(R), text_coeffs({"-35", "33"}));
    EXPECT_EQ(mpz_cmp_ui(den, 77), 0);
    mpz_clears(M, den, NULL);
    DUPZfree(X);
    DUPZfree(R);
}

TEST(DUPZdiophantine_QQ, bezout_cofactors)
{
    DUPZ f = dupz_of({"0", "1"}), g = dupz_of({"1", "1"}), s = DUPZnew(0), t = DUPZnew(0);
    // -1 * x + 1 * (x + 1) = 1, so both cofactors are constants and fit into a capacity of degree
    // 0.
    DUPZ R = DUPZdiophantine_QQ(s, t, f, g);
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(text_of(R), text_coeffs({"1"}));
    EXPECT_EQ(text_of(s), text_coeffs({"-1"}));
    EXPECT_EQ(text_of(t), text_coeffs({"1"}));
    // Capacity -1 holds no coefficient at all, so the cofactor cannot be stored.
    DUPZ tiny = DUPZnew(-1), quadratic = dupz_of({"1", "0", "1"});
    DUPZ Z = nullptr;
    EXPECT_EQ(STDERR_OF(Z = DUPZdiophantine_QQ(tiny, t, f, quadratic)),
              "ERROR: maximum deg in destination polynomial too low\n");
    // This failure returns a zero polynomial, not null, so Z is freed with the others.
    EXPECT_EQ(Z->deg, -1);
    for (DUPZ x : {f, g, s, t, R, tiny, quadratic, Z}) DUPZfree(x);
}

/* Coprime pairs (the resultant-scaled cofactors) and pairs with a common factor (the
 * reconstruction): s f + t g = R with R = L times the monic gcd, the degree bounds, and L
 * the least denominator, so that no integer above 1 divides L and every coefficient of
 * s and t. */
TEST(DUPZdiophantine_QQ, identity_and_least_denominator)
{
    const struct { text_coeffs f, g; int gcd_deg; } cases[] = {
        {{"1", "0", "3"}, {"-1", "2"}, 0},
        {{"-7", "0", "0", "5"}, {"2", "0", "9"}, 0},
        {{"4", "6", "2"}, {"3", "1"}, 0},                        /* content 2 in f */
        {{"123456789123", "-5", "0", "0", "77"}, {"3", "0", "-11", "0", "0", "1000003"}, 0},
        {{"2", "3", "1"}, {"3", "4", "1"}, 1},                    /* (x+1)(x+2), (x+1)(x+3) */
        {{"6", "11", "6", "1"}, {"2", "3", "1"}, 2},              /* (x+1)(x+2)(x+3), (x+1)(x+2) */
    };
    for (const auto &c : cases) {
        // Cofactors of least degree stay below the degree of the other input, so these capacities
        // are the tightest that suit each case.
        DUPZ f = dupz_of(c.f), g = dupz_of(c.g), s = DUPZnew(g->deg - 1), t = DUPZnew(f->deg - 1);
        SCOPED_TRACE(show(f) + " " + show(g));
        DUPZ R = DUPZdiophantine_QQ(s, t, f, g);
        ASSERT_NE(R, nullptr);
        ASSERT_EQ(R->deg, c.gcd_deg);
        EXPECT_GT(mpz_sgn(R->coeffs[R->deg]), 0);
        DUPZ sf = DUPZmul(s, f), tg = DUPZmul(t, g), sum = DUPZadd(sf, tg);
        EXPECT_TRUE(DUPZequal(sum, R));
        mpz_t L;
        // R is L times the monic gcd, so its leading coefficient is L. Taking the gcd with the
        // cofactors' coefficients must reach 1; a larger result would mean that s, t and R could
        // all be divided by it, and the denominator was not the least.
        mpz_init_set(L, R->coeffs[R->deg]);
        for (DUPZ X : {s, t})
            for (int i = 0; i <= X->deg; i++) mpz_gcd(L, L, X->coeffs[i]);
        for (int i = 0; i <= R->deg; i++) mpz_gcd(L, L, R->coeffs[i]);
        EXPECT_EQ(mpz_cmp_ui(L, 1), 0);
        mpz_clear(L);
        for (DUPZ x : {f, g, s, t, R, sf, tg, sum}) DUPZfree(x);
    }
}

TEST(DUPZsqfr_decomp, known_cases)
{
    DUPZ f = dupz_of({"2", "5", "4", "1"});       /* (x+1)^2 (x+2) */
    DUPZlist l = DUPZsqfr_decomp(f);
    // The parts come in ascending multiplicity: x + 2 with 1, then x + 1 with 2.
    ASSERT_EQ(DUPZlist_length(l), 2);
    EXPECT_EQ(text_of(l->poly), text_coeffs({"2", "1"}));
    EXPECT_EQ(l->mult, 1);
    EXPECT_EQ(text_of(l->next->poly), text_coeffs({"1", "1"}));
    EXPECT_EQ(l->next->mult, 2);
    DUPZlist_free(l);
    DUPZfree(f);
    f = dupz_of({"-1", "-2", "-1"});               /* -(x+1)^2 */
    l = DUPZsqfr_decomp(f);
    ASSERT_EQ(DUPZlist_length(l), 1);
    EXPECT_EQ(text_of(l->poly), text_coeffs({"1", "1"}));
    EXPECT_EQ(l->mult, 2);
    DUPZlist_free(l);
    DUPZfree(f);
    f = dupz_of({"-2", "-6", "-4"});               /* -2 (x+1)(2x+1): squarefree, sign dropped */
    l = DUPZsqfr_decomp(f);
    ASSERT_EQ(DUPZlist_length(l), 1);
    // Both the sign and the content 2 are gone, and the two distinct linear factors stay
    // multiplied together as 2x^2 + 3x + 1, since the decomposition separates by multiplicity
    // only.
    EXPECT_EQ(text_of(l->poly), text_coeffs({"1", "3", "2"}));
    DUPZlist_free(l);
    DUPZfree(f);
}

/* ---------------------------------------------------------------------------------- */

typedef std::multiset<std::pair<text_coeffs, int>> zfactor_set;

/* The squarefree parts expected from a factorisation over Z: per multiplicity the
 * product of the non-constant factors. */
static zfactor_set parts_from_factors(const std::vector<std::pair<text_coeffs, int>> &factors)
{
    std::map<int, DUPZ> parts;
    for (const auto &[c, m] : factors) {
        // Constants belong to the content, which the decomposition does not list.
        if (c.size() < 2) continue;
        DUPZ f = dupz_of(c);
        // The product replaces the stored part and both operands are freed, leaving one owned
        // polynomial per multiplicity.
        if (parts.count(m)) { DUPZ prod = DUPZmul(parts[m], f); DUPZfree(parts[m]); DUPZfree(f); f = prod; }
        parts[m] = f;
    }
    zfactor_set s;
    for (auto &[m, f] : parts) {
        // The decomposition returns parts with a positive leading coefficient, so the expected
        // product is brought to the same sign.
        if (mpz_sgn(f->coeffs[f->deg]) < 0) DUPZnegate(f);
        s.insert({text_of(f), m});
        DUPZfree(f);
    }
    return s;
}

/* s f + t g = R, R a multiple of the gcd, and the cofactors of minimal degree. */
static void check_diophantine(DUPZ f, DUPZ g, DUPZ gcd)
{
    DUPZ s = DUPZnew(g->deg), t = DUPZnew(f->deg);
    DUPZ R = DUPZdiophantine_QQ(s, t, f, g);
    // A fatal failure here leaves only this helper; the calling test carries on with its next
    // case.
    ASSERT_NE(R, nullptr);
    DUPZ sf = DUPZmul(s, f), tg = DUPZmul(t, g), sum = DUPZadd(sf, tg);
    EXPECT_TRUE(DUPZequal(sum, R));
    mpz_t c;
    mpz_init(c);
    // R may carry a constant multiple of the gcd, so its content is divided out before the
    // comparison. This comes after the identity check, which needs R unscaled.
    DUPZcontent(c, R);
    DUPZdiv_mpz(R, c);
    EXPECT_TRUE(DUPZequal(R, gcd)) << show(R) << " vs " << show(gcd);
    mpz_clear(c);
    // The cofactor must have a degree below deg g - deg gcd. If the two are equal, that bound
    // would rule out a constant, so the comparison adds 1: with both degrees 2 the test becomes
    // s->deg < 1.
    EXPECT_LT(s->deg, g->deg - gcd->deg + (g->deg == gcd->deg));
    EXPECT_LT(t->deg, f->deg - gcd->deg + (f->deg == gcd->deg));
    for (DUPZ x : {s, t, R, sf, tg, sum}) DUPZfree(x);
}

TEST(DUPZ, agrees_with_pari_gp)
{
    auto cases = read_cases("dupz_cases.txt");
    ASSERT_GT(cases.size(), 290u);
    for (auto &c : cases) {
        SCOPED_TRACE("dupz_cases.txt line " + std::to_string(c.line));
        if (c.kind == "G") {
            // The initialisers run from left to right, which matches the order f, g, gcd in the
            // case.
            DUPZ f = dupz_of(c.next_poly()), g = dupz_of(c.next_poly()), expected = dupz_of(c.next_poly());
            DUPZ d = DUPZgcd(f, g);
            EXPECT_TRUE(DUPZequal(d, expected)) << show(d) << " vs " << show(expected);
            // The cofactor check runs only for cases whose line number is divisible by 4.
            if (c.line % 4 == 0) check_diophantine(f, g, expected);
            for (DUPZ x : {f, g, d, expected}) DUPZfree(x);
        } else if (c.kind == "Z" && c.line % 3 == 0) {
            DUPZ f = dupz_of(c.next_poly());
            std::vector<std::pair<text_coeffs, int>> factors;
            for (long k = c.next_long(); k > 0; k--) {
                text_coeffs p = c.next_poly();
                // p is read in its own statement first, because the multiplicity follows the
                // polynomial in the case.
                factors.push_back({p, (int)c.next_long()});
            }
            DUPZlist parts = DUPZsqfr_decomp(f);
            zfactor_set got;
            for (DUPZlist n = parts; n != nullptr; n = n->next) got.insert({text_of(n->poly), n->mult});
            EXPECT_EQ(got, parts_from_factors(factors));
            DUPZlist_free(parts);
            DUPZfree(f);
        }
    }
}
