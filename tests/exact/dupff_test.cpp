// Tests of dense polynomials over the current prime field and their factorisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "case_reader.h"
#include "exact/dupff.h"
#include "exact/errors.h"

// Exercises dense polynomial arithmetic, gcds and factorisation over a prime field chosen at run
// time, using algebraic identities, hand-worked edge cases and stored reference cases. The
// arithmetic calls take no field argument and work in the selected one, so a test keeps a
// field_scope alive for as long as its polynomials are in use. Inputs are coefficient vectors with
// the constant term first; results are turned back into such vectors, made monic where they are
// fixed only up to a unit. Polynomials and factor lists are released by hand, often in one loop at
// the end of a block.
typedef std::vector<FFelem> coeff_vec;

/* Selects a new field for the scope of a test. */
struct field_scope {
    FF F;
    explicit field_scope(uint32_t p) : F(FFctor(p)) { FFselect(F); }
    // Selects no earlier field itself, so the scopes in these tests follow one another and are not
    // nested.
    ~field_scope() { FFdtor(F); }
};

// extra raises the capacity, not the degree: {1, 1, 1} with extra 10 is allocated for degree 12
// but holds a polynomial of degree 2.
static DUPFF poly_of(const coeff_vec &c, int extra = 0)
{
    DUPFF f = DUPFFnew((int)c.size() - 1 + extra);
    DUPFFset_coeffs(f, c.data(), (int)c.size());
    return f;
}

static DUPFF poly_of_text(const std::vector<std::string> &c)
{
    coeff_vec v;
    for (const auto &x : c) v.push_back((FFelem)std::stoul(x));
    return poly_of(v);
}

// Slots above deg are spare capacity and are left out. Zero has deg -1, which makes the range, and
// so the vector, empty.
static coeff_vec coeffs_of(DUPFF f) { return coeff_vec(f->coeffs, f->coeffs + f->deg + 1); }

// Works on a copy, so the caller's polynomial keeps its leading coefficient. Zero has no leading
// coefficient to divide by and is passed through as an empty vector.
static coeff_vec monic(DUPFF f)
{
    DUPFF c = DUPFFcopy(f);
    if (c->deg >= 0) DUPFFmake_monic(c);
    coeff_vec v = coeffs_of(c);
    DUPFFfree(c);
    return v;
}

/* Captures standard error around a statement. */
#define STDERR_OF(stmt) ([&] { testing::internal::CaptureStderr(); stmt; return testing::internal::GetCapturedStderr(); }())

// The degree is exactly deg, because a leading draw of 0 is replaced by 1; deg 0 therefore gives a
// non-zero constant. The field must already be selected, since the draws are reduced modulo its p.
static DUPFF random_poly(std::mt19937 &rng, int deg)
{
    coeff_vec c(deg + 1);
    for (auto &x : c) x = rng() % FF_current.p;
    if (c[deg] == 0) c[deg] = 1;
    return poly_of(c);
}

/* ---------------------------------------------------------------------------------- */

TEST(DUPFF, arithmetic_edge_cases)
{
    field_scope field(7);
    DUPFF a = poly_of({1, 0, 1}), b = poly_of({1, 0, 6});
    // Modulo 7 the leading terms cancel, 1 + 6 = 0, and the constants give 1 + 1 = 2. The capacity
    // of the sum is expected to match the reduced degree too, not the degree of the inputs.
    DUPFF s = DUPFFadd(a, b);
    EXPECT_EQ(s->deg, 0);
    EXPECT_EQ(s->maxdeg, 0);
    EXPECT_EQ(coeffs_of(s), coeff_vec({2}));
    DUPFF d = DUPFFsub(a, a);
    EXPECT_EQ(d->deg, -1);

    DUPFF q = DUPFFnew(5), r = DUPFFnew(5), f = poly_of({1, 2}), g = poly_of({1, 1, 1});
    EXPECT_EQ(STDERR_OF(DUPFFdiv4(q, q, a, b)), "ERROR: DUPFFdiv4, illegal arg sharing\n");
    // The dividend has degree 1 and the divisor degree 2, so the quotient is zero and the
    // remainder is the dividend itself.
    DUPFFdiv4(q, r, f, g);
    EXPECT_EQ(q->deg, -1);
    EXPECT_EQ(coeffs_of(r), coeffs_of(f));

    DUPFF z = DUPFFnew(0), e = nullptr;
    // The report comes with a usable zero polynomial rather than a null pointer, so the result
    // still has to be freed.
    EXPECT_EQ(STDERR_OF(e = DUPFFexpt(z, 0)), "ERROR: zero to power zero\n");
    EXPECT_EQ(e->deg, -1);
    DUPFFfree(e);
    // A negative exponent also gives zero, but without a message.
    EXPECT_EQ(STDERR_OF(e = DUPFFexpt(a, -1)), "");
    EXPECT_EQ(e->deg, -1);
    DUPFFfree(e);

    DUPFF dst = DUPFFnew(10);
    EXPECT_EQ(STDERR_OF(DUPFFexpt3mod(dst, f, 0, g)), "ERROR: DUPFFexpt3mod: power not positive\n");
    EXPECT_EQ(dst->deg, -1);
    // The spare room for degree 12 is well above the degree 2 of f * f, so the message below is
    // about m being both destination and modulus, not about capacity.
    DUPFF m = poly_of({1, 1, 1}, 10);
    EXPECT_EQ(STDERR_OF(DUPFFmulmod(m, f, f, m)), "ERROR: Illegal argument aliasing\n");
    EXPECT_EQ(STDERR_OF(DUPFFdiv_const(f, 0)), "ERROR: division by zero\n");
    EXPECT_EQ(coeffs_of(f), coeff_vec({1, 2}));
    // f * f has degree 2 and small has room for degree 1 only; after the report the destination
    // must be zero, not a truncated product.
    DUPFF small = DUPFFnew(1);
    EXPECT_EQ(STDERR_OF(DUPFFmul3(small, f, f)), "ERROR: maximum deg in destination polynomial too low\n");
    EXPECT_EQ(small->deg, -1);

    /* coprime inputs give a non-zero constant gcd */
    DUPFF c = DUPFFgcd(f, g);
    // f = 2x + 1 has the root 3 modulo 7, while g(3) = 13 = 6, so they share no factor. The
    // constant's value is left open because a gcd is determined only up to a unit.
    EXPECT_EQ(c->deg, 0);
    EXPECT_NE(c->coeffs[0], 0u);
    for (DUPFF x : {a, b, s, d, q, r, f, g, z, dst, m, small, c}) DUPFFfree(x);
}

/* Products, squares and divisions agree with each other for the fields with the
 * largest and smallest maxaccum, also aliased. */
TEST(DUPFF, products_and_division_properties)
{
    for (uint32_t p : {2u, 3u, 32003u, 46337u}) {
        SCOPED_TRACE(p);
        field_scope field(p);
        std::mt19937 rng(p);
        for (int round = 0; round < 30; round++) {
            DUPFF f = random_poly(rng, rng() % 120), g = random_poly(rng, rng() % 90);
            DUPFF fg = DUPFFmul(f, g), gf = DUPFFmul(g, f);
            ASSERT_TRUE(DUPFFequal(fg, gf));
            /* f*g = q*g + r with q = f, r = 0; and (fg + h) = f*g + h for short h */
            DUPFF h = random_poly(rng, g->deg > 0 ? (int)(rng() % g->deg) : 0);
            // A constant divisor leaves no remainder, so h has to be zero here; lowering deg to -1
            // turns the drawn constant into the zero polynomial.
            if (g->deg == 0) h->deg = -1;
            // h has a lower degree than g, so fgh keeps the degree of fg, and by uniqueness of
            // division its quotient and remainder by g must be f and h.
            DUPFF fgh = DUPFFadd(fg, h), q = DUPFFnew(fgh->deg), r = DUPFFnew(fgh->deg);
            DUPFFdiv4(q, r, fgh, g);
            ASSERT_TRUE(DUPFFequal(q, f));
            ASSERT_TRUE(DUPFFequal(r, h));
            /* in-place remainder, and quotient into the dividend */
            DUPFF w = DUPFFcopy(fgh);
            DUPFFrem2(w, g);
            ASSERT_TRUE(DUPFFequal(w, h));
            DUPFFdiv4(fgh, r, fgh, g);
            ASSERT_TRUE(DUPFFequal(fgh, f));
            /* squaring: in place, through mul3 aliased, and as a power */
            DUPFF sq = DUPFFnew(2 * f->deg), sq2 = DUPFFnew(2 * f->deg);
            // The square is written over its operand, so the destination is allocated for twice
            // the degree before f is copied in.
            DUPFFassign(sq, f);
            DUPFFsquare(sq);
            DUPFFassign(sq2, f);
            DUPFFmul3(sq2, sq2, sq2);
            DUPFF ff = DUPFFmul(f, f), e2 = DUPFFexpt(f, 2);
            ASSERT_TRUE(DUPFFequal(sq, ff));
            ASSERT_TRUE(DUPFFequal(sq2, ff));
            ASSERT_TRUE(DUPFFequal(e2, ff));
            // Evaluating at a point respects products, so f^2 at the point equals the square of
            // the value of f. Taking 5 % p keeps the point a reduced element: 1 for p = 2, 2 for p
            // = 3.
            ASSERT_EQ(DUPFFeval(ff, 5 % p), FFmul(DUPFFeval(f, 5 % p), DUPFFeval(f, 5 % p)));
            for (DUPFF x : {f, g, fg, gf, h, fgh, q, r, w, sq, sq2, ff, e2}) DUPFFfree(x);
        }
    }
}

/* A long divisor with few terms (x^n - 1 and the like) divides term by term; one term more
 * than that path takes goes through the series inverse.  f = q g + h gives back h, the
 * top cancelled exactly, for p = 2 as for the largest primes. */
TEST(DUPFF, remainders_by_sparse_long_divisors)
{
    struct sparse_case { int deg, terms, quotient_deg; };
    const sparse_case cases[] = {{96, 1, 500}, {1000, 2, 3000}, {5000, 31, 20}, {4000, 32, 4000}, {3000, 33, 2000}};
    for (uint32_t p : {2u, 32003u, 46337u}) {
        field_scope field(p);
        std::mt19937 rng(p);
        for (const sparse_case &c : cases) {
            SCOPED_TRACE("p " + std::to_string(p) + ", degree " + std::to_string(c.deg) + ", " +
                         std::to_string(c.terms) + " terms below the top");
            coeff_vec gc(c.deg + 1, 0);
            // The value lies between 1 and p - 1, so the degree is exact; for p = 2 the draw is
            // taken modulo 1 and the result is 1.
            gc[c.deg] = 1 + rng() % (p - 1);
            // The first draw fixes a non-zero constant term. Later ones may hit a position already
            // filled, so terms is an upper limit on the terms below the top, not an exact count.
            for (int t = 0; t < c.terms; t++) gc[t == 0 ? 0 : rng() % c.deg] = 1 + rng() % (p - 1);
            // h gets degree c.deg - 1, the largest a remainder can have, so each coefficient slot
            // of the result is checked.
            DUPFF g = poly_of(gc), q = random_poly(rng, c.quotient_deg), h = random_poly(rng, c.deg - 1);
            DUPFF qg = DUPFFmul(q, g), f = DUPFFadd(qg, h);
            DUPFFrem2(f, g);
            EXPECT_TRUE(DUPFFequal(f, h));
            for (DUPFF x : {g, q, h, qg, f}) DUPFFfree(x);
        }
    }
}

/* gcd(a c, b c) = c for coprime a, b; the extended gcd's identity; powers mod m. */
TEST(DUPFF, gcd_properties)
{
    for (uint32_t p : {2u, 5u, 32003u, 46337u}) {
        SCOPED_TRACE(p);
        field_scope field(p);
        std::mt19937 rng(p + 1);
        for (int round = 0; round < 30; round++) {
            // a and b have degree at least 1, which makes b usable as a modulus further down; c
            // may be a constant.
            DUPFF a = random_poly(rng, 1 + rng() % 60), b = random_poly(rng, 1 + rng() % 60),
                  c = random_poly(rng, rng() % 30);
            DUPFF g0 = DUPFFgcd(a, b);
            // gcd(a c, b c) equals c only when a and b are coprime, so a round with a common
            // factor is freed and skipped.
            if (g0->deg != 0) { for (DUPFF x : {a, b, c, g0}) DUPFFfree(x); continue; }
            DUPFF ac = DUPFFmul(a, c), bc = DUPFFmul(b, c), s, t;
            DUPFF g = DUPFFgcd(ac, bc);
            ASSERT_EQ(monic(g), monic(c)) << "round " << round;
            // s and t come back as new polynomials through the pointers and are freed with the
            // rest. The identity is checked before anything is made monic, as scaling x alone
            // would break it.
            DUPFF x = DUPFFexgcd(&s, &t, ac, bc);
            DUPFF sf = DUPFFmul(s, ac), tg = DUPFFmul(t, bc), sum = DUPFFadd(sf, tg);
            ASSERT_TRUE(DUPFFequal(sum, x));
            ASSERT_EQ(monic(x), monic(c));
            /* a^n mod b by squaring equals repeated multiplication */
            DUPFF am = DUPFFrem(a, b), e = DUPFFnew(2 * b->deg), slow = DUPFFnew(2 * b->deg);
            // n starts at 1 because DUPFFexpt3mod refuses an exponent of zero.
            int n = 1 + rng() % 40;
            DUPFFexpt3mod(e, am, n, b);
            DUPFFassign(slow, am);
            // slow already holds the first power, so n - 1 products follow: two for n = 3. The
            // destination may share an operand, but not the modulus.
            for (int i = 1; i < n; i++) DUPFFmulmod(slow, slow, am, b);
            ASSERT_TRUE(DUPFFequal(e, slow)) << n;
            for (DUPFF y : {a, b, c, g0, ac, bc, g, x, s, t, sf, tg, sum, am, e, slow}) DUPFFfree(y);
        }
    }
}

/* ---------------------------------------------------------------------------------- */

typedef std::multiset<std::pair<coeff_vec, int>> factor_set;

// A multiset ignores the order of the list yet still counts equal entries. Factors are made monic
// because a factorisation fixes them only up to units.
static factor_set factors_of(DUPFFlist list)
{
    factor_set s;
    for (; list != nullptr; list = list->next) s.insert({monic(list->poly), list->mult});
    return s;
}

/* The squarefree parts expected from a factorisation: the product of the factors
 * of each multiplicity. */
static factor_set sqfr_of(const factor_set &factors)
{
    std::map<int, DUPFF> parts;
    for (const auto &[c, m] : factors) {
        DUPFF f = poly_of(c);
        // Both operands are freed once multiplied, so a map entry owns exactly one polynomial.
        // Factors x + 1 and x + 2, both of multiplicity 1, end up as one part.
        if (parts.count(m)) { DUPFF prod = DUPFFmul(parts[m], f); DUPFFfree(parts[m]); DUPFFfree(f); f = prod; }
        parts[m] = f;
    }
    factor_set s;
    for (auto &[m, f] : parts) { s.insert({coeffs_of(f), m}); DUPFFfree(f); }
    return s;
}

TEST(DUPFF, agrees_with_pari_gp)
{
    auto cases = read_cases("dupff_cases.txt");
    // Keeps a missing or shortened case file from passing with nothing checked.
    ASSERT_GT(cases.size(), 250u);
    for (auto &c : cases) {
        SCOPED_TRACE("dupff_cases.txt line " + std::to_string(c.line));
        // The prime comes first in a case and must be selected before its polynomials are built.
        field_scope field((uint32_t)c.next_long());
        if (c.kind == "G") {
            // Declarators are initialised from left to right, so the polynomials are read in the
            // order f, g, G, S, T; reordering them would misread the case.
            DUPFF f = poly_of_text(c.next_poly()), g = poly_of_text(c.next_poly()), G = poly_of_text(c.next_poly()),
                  S = poly_of_text(c.next_poly()), T = poly_of_text(c.next_poly()), s, t;
            DUPFF gcd = DUPFFgcd(f, g);
            EXPECT_EQ(monic(gcd), coeffs_of(G));
            DUPFF x = DUPFFexgcd(&s, &t, f, g);
            // lc is saved before x is scaled, and the same constant divides x, s and t, which
            // preserves s f + t g = x.
            FFelem lc = DUPFFlc(x);
            DUPFFdiv_const(x, lc);
            DUPFFdiv_const(s, lc);
            DUPFFdiv_const(t, lc);
            EXPECT_EQ(coeffs_of(x), coeffs_of(G));
            EXPECT_EQ(coeffs_of(s), coeffs_of(S));
            EXPECT_EQ(coeffs_of(t), coeffs_of(T));
            for (DUPFF y : {f, g, G, S, T, gcd, x, s, t}) DUPFFfree(y);
        } else if (c.kind == "F") {
            DUPFF f = poly_of_text(c.next_poly());
            factor_set expected;
            for (long k = c.next_long(); k > 0; k--) {
                DUPFF h = poly_of_text(c.next_poly());
                expected.insert({coeffs_of(h), (int)c.next_long()});
                DUPFFfree(h);
            }
            DUPFFlist factors = DUPFFfactor(f);
            EXPECT_EQ(factors_of(factors), expected);
            DUPFFlist parts = DUPFFsqfr_decomp(f);
            EXPECT_EQ(factors_of(parts), sqfr_of(expected));
            // An empty factor set counts as squarefree, which fits the answer expected for
            // constants.
            bool squarefree = std::all_of(expected.begin(), expected.end(), [](auto &e) { return e.second == 1; });
            EXPECT_EQ(DUPFFsquarefree_test(f), squarefree ? 1 : 0);
            DUPFFlist_free(factors);
            DUPFFlist_free(parts);
            DUPFFfree(f);
        }
    }
}

TEST(DUPFFfactor, edge_cases)
{
    {
        field_scope field(3);
        // Modulo 3 the middle coefficients vanish and leave x^3 + 1, whose derivative is zero, so
        // the derivative alone cannot reveal the multiplicity.
        DUPFF f = poly_of({1, 3, 3, 1});   /* (x+1)^3 */
        DUPFFlist l = DUPFFfactor(f);
        ASSERT_EQ(DUPFFlist_length(l), 1);
        EXPECT_EQ(monic(l->poly), coeff_vec({1, 1}));
        EXPECT_EQ(l->mult, 3);
        DUPFFlist_free(l);
        DUPFFfree(f);
        DUPFF c = poly_of({2});
        EXPECT_EQ(DUPFFsqfr_decomp(c), nullptr);
        EXPECT_EQ(DUPFFsquarefree_test(c), 1);
        DUPFFfree(c);
    }
    {
        field_scope field(5);
        // By Fermat's little theorem the four non-zero elements are the roots, so it splits into x
        // + 1 to x + 4.
        DUPFF f = poly_of({4, 0, 0, 0, 1});   /* x^4 - 1 */
        DUPFFlist l = DUPFFfactor(f);
        EXPECT_EQ(factors_of(l), factor_set({{{1, 1}, 1}, {{2, 1}, 1}, {{3, 1}, 1}, {{4, 1}, 1}}));
        DUPFFlist_free(l);
        DUPFFfree(f);
    }
    {
        field_scope field(2);
        // x^4 + 1 is (x + 1)^4 modulo 2. Its derivative is zero, and so is that of its square root
        // x^2 + 1, so the root has to be taken twice.
        DUPFF f = poly_of({1, 0, 0, 0, 1});
        DUPFFlist l = DUPFFsqfr_decomp(f);
        EXPECT_EQ(factors_of(l), factor_set({{{1, 1}, 4}}));
        DUPFFlist_free(l);
        DUPFFfree(f);
    }
}

TEST(DUPFFlist, sort_is_stable_the_other_way)
{
    field_scope field(7);
    // The multiplicities 1, 2 and 3 serve as tags for the original positions. Sorting puts the
    // linear polynomial, tag 2, first and reverses the two quadratics, giving 2, 3, 1.
    DUPFFlist l = DUPFFlist_new(poly_of({1, 1, 1}), 1);
    DUPFFlist_append(l, DUPFFlist_new(poly_of({1, 1}), 2));
    DUPFFlist_append(l, DUPFFlist_new(poly_of({2, 1, 1}), 3));
    // The head can change, so the returned list must replace l.
    l = DUPFFlist_sort(l);
    std::vector<int> mults;
    for (DUPFFlist n = l; n != nullptr; n = n->next) mults.push_back(n->mult);
    EXPECT_EQ(mults, std::vector<int>({2, 3, 1}));
    DUPFFlist_free(l);
}

/* The Berlekamp matrix of a degree-32768 polynomial would take 4 GB: refused with
 * a report and a failure value, never answered as irreducible. */
TEST(DUPFFfactor, refuses_degree_32768)
{
    field_scope field(32003);
    coeff_vec c(32769, 0);
    c[0] = 1; c[1] = 1; c[32768] = 1;
    DUPFF f = poly_of(c);
    // The pointer starts as a non-null dummy that is not dereferenced, so finding null afterwards
    // proves that the call stored it.
    FFelem *M = reinterpret_cast<FFelem *>(1);
    DUPFFberlekamp_matrix(&M, f);
    EXPECT_EQ(M, nullptr);
    DUPFFlist l = reinterpret_cast<DUPFFlist>(1);
    EXPECT_EQ(STDERR_OF(l = DUPFFberlekamp_split(f)), "ERROR: memory space exhausted\n");
    EXPECT_EQ(l, nullptr);
    DUPFFfree(f);
}
