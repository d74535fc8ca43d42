// Tests of Factor, GCD and EvalPoly on ring polynomials: results checked against other
// systems' answers kept as data, and the front ends' own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/algebra/algebra_fixture.h"
#include "tests/exact/case_reader.h"

#include "algebra/bignum.h"
#include "algebra/poly.h"
#include "exact/glue/factor_glue.h"

/* --- building and reading polynomials --------------------------------------------------- */

/* The polynomial of the next term list of a case line (coefficients rational). */
static poly *read_poly(case_line &c, ring *r)
{
    // Reads a term count, then for each term a coefficient followed by one exponent per ring
    // variable. With two variables x and y, "2 3/2 1 0 -1 0 2" is 3/2 x - y^2. The count comes
    // first so that several polynomials can follow one another on a line. The caller frees the
    // result with poly_free.
    long count = c.next_long();
    poly_sum sum;
    poly_sum_init(&sum);
    for (long i = 0; i < count; i++) {
        mpq_t q;
        mpq_init(q);
        mpq_set_str(q, c.next().c_str(), 10);
        // mpq_set_str keeps a fraction as written, and GMP arithmetic needs lowest terms: "2/4"
        // becomes 1/2 here.
        mpq_canonicalize(q);
        std::vector<int> e(r->nvars);
        for (int &x : e) x = (int)c.next_long();
        // Modulo p just the numerator is taken, so the coefficients of those cases must be
        // integers.
        coeff k = r->char_code >= 2 ? coeff_from_mpz(mpq_numref(q), r) : coeff_from_mpq(q, r);
        poly_sum_add(&sum, term_new(k, pp_from_array(e.data(), r->nvars)), r);
        mpq_clear(q);
    }
    return poly_sum_take(&sum, r);
}

/* The next term list as an integer term list: scaled to be primitive with a positive
 * deglex-leading coefficient (the normal form of a factor); null for a constant. */
static mvpoly read_normal_factor(case_line &c, ring *r)
{
    poly *f = read_poly(c, r);
    mpz_t d;
    mpz_init(d);
    // Multiplying by the common denominator makes the coefficients integers without changing the
    // factor up to a constant: x/2 + y/3 has d = 6 and becomes 3x + 2y.
    poly_common_denominator(d, f, r);
    mvpoly P = mvpoly_sort(poly_to_mvpoly_scaled(f, r, d), mvterm_cmp_deglex);
    poly_free(f, r);
    mpz_clear(d);
    // Leaving here for a constant, the zero polynomial included, also guarantees that P has a head
    // term when its sign is read below.
    if (mvpoly_is_constant(P)) { mvpoly_free(P); return nullptr; }
    mpz_t content;
    mpz_init(content);
    mvpoly_content(content, P);
    // A negative divisor flips the signs in the same division that removes the content: -4x + 6y
    // has content 2, is divided by -2 and becomes 2x - 3y. This relies on the deglex sort above,
    // which puts the leading term at the head.
    if (mpz_sgn(P->coeff) < 0) mpz_neg(content, content);
    mvpoly_divexact_z(P, content);
    mpz_clear(content);
    return P;
}

// Writes the terms in list order, so two equal polynomials give the same text only when sorted the
// same way. In two variables 3x^2y - 1 reads " 3^2,1 -1^0,0"; the zero polynomial gives no text at
// all. The number of exponents comes from the library's mv_nvars, not from a ring argument.
static std::string text(mvpoly P)
{
    std::string s;
    for (mvterm *t = P; t != nullptr; t = t->next) {
        char *c = mpz_get_str(nullptr, 10, t->coeff);
        s += std::string(" ") + c;
        // GMP allocated the digits itself, by default with malloc, so they are released with free.
        free(c);
        for (int i = 0; i < mv_nvars; i++) s += (i ? "," : "^") + std::to_string(t->exps[i]);
    }
    return s;
}

// Multiplies m times starting from 1, freeing each intermediate product; m = 0 gives 1. P stays
// the caller's, which matters to read_result, as it frees the factor itself afterwards.
static mvpoly power(mvpoly P, int m)
{
    mvpoly R = mvpoly_one();
    for (int i = 0; i < m; i++) {
        mvpoly S = mvpoly_mul(R, P);
        mvpoly_free(R);
        R = S;
    }
    return R;
}

/* One factorisation as the test reads it. */
struct factorisation {
    // Sorted by read_result, so that comparing with an equally sorted expectation does not depend
    // on the order in which factors are found.
    std::vector<std::pair<std::string, int>> factors;   /* normal form text, multiplicity */
    // The caller must mpq_init this before read_result and mpq_clear it afterwards; the struct
    // does neither.
    mpq_t content;
    // Allocated by read_result and freed by the test. The content is not multiplied in.
    mvpoly product = nullptr;                            /* product of factor^mult, lex */
    bool normal = true;                                  /* every factor in normal form */
};

/* Reads a Factor result: pairs [factor, mult], a constant pair being the content. */
static void read_result(factorisation &out, object *list, ring *r)
{
    // A result without a constant pair therefore has content 1.
    mpq_set_ui(out.content, 1, 1);
    out.product = mvpoly_one();
    // Fatal assertions can only be used in functions returning void, hence the result through a
    // reference.
    ASSERT_EQ(list->type, OBJ_LIST);
    olist *pairs = (olist *)list->value;
    // olist positions count from 1, for the list of pairs as well as inside a pair.
    for (int i = 1; i <= pairs->count; i++) {
        olist *p = (olist *)olist_get(pairs, i)->value;
        object *f = olist_get(p, 1), *m = olist_get(p, 2);
        ASSERT_EQ(f->type, OBJ_POLY);
        ASSERT_EQ(m->type, OBJ_INT);
        mpz_t d;
        mpz_init(d);
        poly_common_denominator(d, (poly *)f->value, r);
        mvpoly F = mvpoly_sort(poly_to_mvpoly_scaled((poly *)f->value, r, d), mvterm_cmp_deglex);
        if (mvpoly_is_constant(F)) {
            EXPECT_EQ(i, pairs->count) << "the content comes last";
            EXPECT_EQ((int)m->value, 1);
            // The zero polynomial is a null term list, so it has no coefficient to read; its
            // content is set to 0 directly.
            if (F == nullptr) mpq_set_ui(out.content, 0, 1);
            else {
                // The constant was scaled by d, so F / d restores it: 3/4 arrives as F = 3 and d =
                // 4. Setting the two parts separately does not reduce the fraction, hence the
                // canonicalize.
                mpq_set_num(out.content, F->coeff);
                mpq_set_den(out.content, d);
                mpq_canonicalize(out.content);
            }
        } else {
            mpz_t content;
            mpz_init(content);
            mvpoly_content(content, F);
            // In characteristic 0 a factor must be primitive with a positive leading coefficient,
            // so 2x + 2 and -x + 1 both clear the flag. Modulo p it must be monic instead, as a
            // residue has no sign. The deglex sort makes F->coeff the leading coefficient.
            if (r->char_code < 2 && (mpz_cmp_ui(content, 1) != 0 || mpz_sgn(F->coeff) < 0)) out.normal = false;
            if (r->char_code >= 2 && mpz_cmp_ui(F->coeff, 1) != 0) out.normal = false;
            mpz_clear(content);
            out.factors.push_back({text(F), (int)m->value});
            mvpoly P = power(F, (int)m->value), S = mvpoly_mul(out.product, P);
            mvpoly_free(P);
            mvpoly_free(out.product);
            out.product = S;
        }
        mvpoly_free(F);
        mpz_clear(d);
    }
    std::sort(out.factors.begin(), out.factors.end());
}

// Fixture for the three comparisons with stored answers. The base class is set up first, then the
// error code names are installed from a static table, which stays valid after SetUp returns.
class factor_glue : public Algebra {
protected:
    void SetUp() override
    {
        Algebra::SetUp();
        static const char *const codes[] = {"CANNOT_COMPUTE", "UNAVAILABLE", "INTERNAL"};
        error_codes_install(codes);
    }
    static std::string error_text(object *v)
    {
        std::string s = v->type == OBJ_ERROR ? (const char *)v->value : "no error";
        object_release(v);
        return s;
    }
};

// Variable names for test_ring, indexed by the number of variables in the case: 2 gives "xy".
// Entry 0 only fills the place, and the largest valid index is 4.
static const char *const letters[] = {"", "x", "xy", "xyz", "xyzw"};

/* --- against Singular and PARI ----------------------------------------------------------- */

TEST_F(factor_glue, factor_matches_singular)
{
    // Counted and compared with a fixed total at the end; otherwise a truncated data file, or a
    // changed line tag, would let the test pass with nothing checked. Adding cases means raising
    // the total.
    int seen = 0;
    for (case_line &c : read_cases("mvfactor_cases.txt")) {
        if (c.kind != "F") continue;
        SCOPED_TRACE("mvfactor_cases.txt line " + std::to_string(c.line));
        seen++;
        // After the tag come the domain, the number of variables, the input, the number of
        // factors, and then each factor with its multiplicity.
        std::string kind = c.next();
        int n = (int)c.next_long();
        ring *r = test_ring(kind == "Q" ? CHAR_Q : CHAR_Z, letters[n]);
        poly *f = read_poly(c, r);
        std::vector<std::pair<std::string, int>> expected;
        for (long i = 0, count = c.next_long(); i < count; i++) {
            mvpoly F = read_normal_factor(c, r);
            // The multiplicity is read even when the factor was a constant and is dropped, since
            // the next factor starts right after it.
            int m = (int)c.next_long();
            if (F != nullptr) expected.push_back({text(F), m});
            mvpoly_free(F);
        }
        std::sort(expected.begin(), expected.end());
        factorisation got;
        mpq_init(got.content);
        object *result = poly_factor(f, r);
        read_result(got, result, r);
        EXPECT_TRUE(got.normal);
        EXPECT_EQ(got.factors, expected);
        /* content * product = f: f d den(content) = num(content) d product */
        mpz_t d;
        mpz_init(d);
        poly_common_denominator(d, f, r);
        // Both sides are brought to integers before they are compared. For f = x/2 + 1/3, d is 6
        // and this is 3x + 2; content 1/6 then makes it 18x + 12. The other side is the product 3x
        // + 2 times the numerator 1 times the denominator 6, again 18x + 12. The lex order matches
        // that of the product.
        mvpoly lhs = mvpoly_sort(poly_to_mvpoly_scaled(f, r, d), mvterm_cmp_lex);
        mpz_mul(d, d, mpq_denref(got.content));
        mvpoly rhs = got.product;
        for (mvterm *t = rhs; t != nullptr; t = t->next) mpz_mul(t->coeff, t->coeff, mpq_numref(got.content));
        for (mvterm *t = lhs; t != nullptr; t = t->next) mpz_mul(t->coeff, t->coeff, mpq_denref(got.content));
        mpz_t dd;
        mpz_init(dd);
        // The denominator of f is computed again because d has been multiplied by the content's
        // denominator in the meantime.
        poly_common_denominator(dd, f, r);
        for (mvterm *t = rhs; t != nullptr; t = t->next) mpz_mul(t->coeff, t->coeff, dd);
        EXPECT_TRUE(mvpoly_equal(lhs, rhs)) << "content times product differs from the input";
        mpz_clears(d, dd, NULL);
        mvpoly_free(lhs);
        mvpoly_free(rhs);
        mpq_clear(got.content);
        object_release(result);
        poly_free(f, r);
        ring_release(r);
    }
    EXPECT_EQ(seen, 300);
}

TEST_F(factor_glue, gcd_matches_singular)
{
    int seen = 0;
    for (case_line &c : read_cases("mvfactor_cases.txt")) {
        if (c.kind != "G") continue;
        SCOPED_TRACE("mvfactor_cases.txt line " + std::to_string(c.line));
        seen++;
        int n = (int)c.next_long();
        ring *r = test_ring(CHAR_Z, letters[n]);
        // The declarators are evaluated from left to right, so f is the first polynomial on the
        // line and g the second.
        poly *f = read_poly(c, r), *g = read_poly(c, r);
        mvpoly expected = read_normal_factor(c, r);
        object *h = poly_gcd_QQ(f, g, r);
        ASSERT_EQ(h->type, OBJ_POLY);
        mvpoly H = mvpoly_sort(poly_to_mvpoly((poly *)h->value, r), mvterm_cmp_deglex);
        mvpoly F = poly_to_mvpoly(f, r), G = poly_to_mvpoly(g, r);
        mpz_t cf, cg, ch;
        mpz_inits(cf, cg, ch, NULL);
        mvpoly_content(cf, F);
        mvpoly_content(cg, G);
        // The gcd over the integers carries the gcd of both contents: for 4x + 4 and 6x + 6 the
        // contents 4 and 6 give 2, so H must be 2x + 2. The stored answer is primitive, so the
        // content is checked here and divided out before the texts are compared.
        mpz_gcd(cf, cf, cg);
        mvpoly_content(ch, H);
        EXPECT_EQ(mpz_cmp(ch, cf), 0) << "integer content of the gcd";
        // The sign goes into ch only after the comparison above, which needs the plain content. A
        // zero gcd has neither a leading coefficient nor anything to divide, hence the null tests.
        if (H != nullptr && mpz_sgn(H->coeff) < 0) mpz_neg(ch, ch);
        if (H != nullptr) mvpoly_divexact_z(H, ch);
        EXPECT_EQ(text(H), text(expected));
        mpz_clears(cf, cg, ch, NULL);
        for (mvpoly X : {H, F, G, expected}) mvpoly_free(X);
        object_release(h);
        poly_free(f, r);
        poly_free(g, r);
        ring_release(r);
    }
    EXPECT_EQ(seen, 201);
}

TEST_F(factor_glue, factor_mod_p_matches_pari)
{
    int seen = 0;
    for (case_line &c : read_cases("mvfactor_cases.txt")) {
        if (c.kind != "P") continue;
        SCOPED_TRACE("mvfactor_cases.txt line " + std::to_string(c.line));
        seen++;
        // The line holds the prime, the input in x, the number of factors, and each factor with
        // its multiplicity.
        int p = (int)c.next_long();
        ring *r = test_ring(p, "x");
        poly *f = read_poly(c, r);
        std::vector<std::pair<std::string, int>> expected;
        for (long i = 0, count = c.next_long(); i < count; i++) {
            poly *F = read_poly(c, r);
            // Stored factors are taken as they stand, without normalising, so the data must list
            // them monic to match the library's.
            mvpoly P = mvpoly_sort(poly_to_mvpoly(F, r), mvterm_cmp_deglex);
            expected.push_back({text(P), (int)c.next_long()});
            mvpoly_free(P);
            poly_free(F, r);
        }
        std::sort(expected.begin(), expected.end());
        factorisation got;
        mpq_init(got.content);
        object *result = poly_factor(f, r);
        read_result(got, result, r);
        EXPECT_TRUE(got.normal) << "factors over Z/(p) are monic";
        EXPECT_EQ(got.factors, expected);
        // With monic factors the whole leading coefficient of f is left to the content. f->c reads
        // the head term, so a case's input must not be zero.
        EXPECT_EQ(mpz_cmp_ui(mpq_numref(got.content), (unsigned long)f->c), 0) << "the content is lc f";
        mpq_clear(got.content);
        mvpoly_free(got.product);
        object_release(result);
        poly_free(f, r);
        ring_release(r);
    }
    EXPECT_EQ(seen, 72);
}
