// Powers of polynomials: the size bound that refuses them, and one result whichever way a power is computed.
#include "tests/algebra/poly_fixture.h"

#include <string>
#include <vector>

/* A term of a base: its coefficient as text (integers beyond a word, fractions) and its
 * true exponents. */
struct text_term {
    const char *coefficient;
    std::vector<int> exps;
};

static poly *from_text(ring *r, const std::vector<text_term> &terms)
{
    poly *p = nullptr;
    for (const text_term &t : terms) {
        mpq_t q;
        mpq_init(q);
        mpq_set_str(q, t.coefficient, 10);
        mpq_canonicalize(q);
        int *pp = pp_new(r->nvars);
        for (size_t i = 0; i < t.exps.size(); i++) {
            pp[i + 1] = t.exps[i] * r->weights[i + 1];
            pp[0] += pp[i + 1];
        }
        p = poly_add_inplace(p, poly_insert_term(nullptr, term_new(coeff_from_mpq(q, r), pp), r), r);
        mpq_clear(q);
    }
    return p;
}

/* p times itself, n - 1 products: the power by the product alone. */
static poly *repeated_product(const poly *p, int n, ring *r)
{
    poly *power = poly_copy(p, r);
    for (int j = 1; j < n; j++) {
        poly *next = poly_mul(power, p, r);
        poly_free(power, r);
        power = next;
    }
    return power;
}

/* A power is computed by repeated squaring or by repeated multiplication with the base,
 * whichever is estimated to cost less; each way must give the product of the factors,
 * term by term and in the ring's order.  The cases reach every kind of sum of the
 * repeated multiplication: residues summed in 64 and in 128 bits, zero divisors that
 * empty a power midway, integers that outgrow a machine word during the power, base
 * values beyond a word, fractions; and every packed ordering, keys of two words, weights,
 * and a base of too many terms for it. */
TEST_F(Polys, a_power_is_the_product_of_its_factors)
{
    struct power_case {
        const char *name;
        int char_code;
        const char *letters;
        int order;
        std::vector<int> weights;   /* empty: all 1 */
        std::vector<text_term> base;
        int n;
        bool products = true;   /* the repeated multiplication applies */
    };
    std::vector<text_term> many_terms;
    for (int k = 0; k <= 70; k++) many_terms.push_back({k % 3 ? "1" : "-2", {k, 70 - k}});
    /* sixteen products of residues near 2^31 overflow 64 bits */
    std::vector<std::string> large;
    std::vector<text_term> near_modulus;
    for (int k = 0; k < 16; k++) large.push_back(std::to_string(2147483646 - 3 * k));
    for (int k = 0; k < 16; k++) near_modulus.push_back({large[k].c_str(), {k / 4, k % 4}});
    const power_case cases[] = {
        {"simplex over Q", CHAR_Q, "xyz", ORD_DEGREVLEX, {}, {{"1", {1, 0, 0}}, {"1", {0, 1, 0}}, {"1", {0, 0, 1}}, {"1", {0, 0, 0}}}, 30},
        {"fractions over Q", CHAR_Q, "xy", ORD_DEGREVLEX, {}, {{"1/2", {1, 0}}, {"-1/3", {0, 1}}, {"1/6", {0, 0}}}, 17},
        {"words outgrown over Z", CHAR_Z, "xyz", ORD_DEGREVLEX, {}, {{"1", {1, 0, 0}}, {"-1", {0, 1, 0}}, {"1", {0, 0, 1}}}, 45},
        {"values beyond a word", CHAR_Z, "xy", ORD_DEGREVLEX, {}, {{"1180591620717411303424", {1, 0}}, {"-3", {0, 1}}, {"18446744073709551617", {0, 0}}}, 7},
        {"colliding products", CHAR_Q, "xy", ORD_DEGREVLEX, {}, {{"1", {3, 0}}, {"1", {0, 3}}, {"-2", {1, 1}}, {"1", {0, 0}}}, 20},
        {"univariate", CHAR_Q, "x", ORD_DEGREVLEX, {}, {{"3", {1}}, {"-7", {0}}}, 70},
        {"residues", 32003, "xyz", ORD_DEGREVLEX, {}, {{"1", {1, 0, 0}}, {"31999", {0, 1, 0}}, {"5", {0, 0, 2}}, {"1", {0, 0, 0}}}, 40},
        {"residues near 2^31, 128-bit sums", 2147483647, "xy", ORD_DEGREVLEX, {}, near_modulus, 5},
        {"zero divisors", 6, "xy", ORD_DEGREVLEX, {}, {{"2", {1, 0}}, {"3", {0, 1}}, {"1", {0, 0}}}, 9},
        {"a power that vanishes", 4, "x", ORD_DEGREVLEX, {}, {{"2", {1}}, {"2", {0}}}, 5},
        {"Lex", CHAR_Q, "xyz", ORD_LEX, {}, {{"1", {1, 0, 0}}, {"2", {0, 2, 0}}, {"-1", {0, 0, 3}}, {"1", {0, 0, 0}}}, 12},
        {"Xel", CHAR_Q, "xyz", ORD_XEL, {}, {{"1", {1, 0, 0}}, {"2", {0, 2, 0}}, {"-1", {0, 0, 3}}, {"1", {0, 0, 0}}}, 12},
        {"DegLex", 101, "xyz", ORD_DEGLEX, {}, {{"1", {2, 1, 0}}, {"-3", {0, 0, 1}}, {"1", {0, 0, 0}}}, 15},
        {"weights", CHAR_Q, "xy", ORD_DEGREVLEX, {2, 3}, {{"1", {1, 0}}, {"1", {0, 1}}, {"-1", {0, 0}}}, 11},
        {"two-word keys", CHAR_Q, "abcdefghijklmnop", ORD_DEGREVLEX, {},
         {{"1", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {"1", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
          {"1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}, {"1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}, 10},
        {"a monomial", CHAR_Z, "xy", ORD_DEGREVLEX, {}, {{"-3", {1, 2}}}, 41},
        {"a weighted term over Q", CHAR_Q, "xy", ORD_DEGREVLEX, {2, 3}, {{"-2/3", {1, 2}}}, 5},
        {"a term that vanishes", 4, "xy", ORD_DEGREVLEX, {}, {{"2", {1, 1}}}, 2},
        {"more terms than the repeated product takes", CHAR_Q, "xy", ORD_DEGREVLEX, {}, many_terms, 3, false},
    };
    for (const power_case &c : cases) {
        SCOPED_TRACE(c.name);
        scoped_ring r(test_ring(c.char_code, c.letters, c.order));
        if (!c.weights.empty()) {
            int *weights = pp_new(r.r->nvars);
            for (int i = 0; i < r.r->nvars; i++) weights[i + 1] = c.weights[i];
            ring_set_weights(r, weights);
        }
        poly *p = from_text(r, c.base), *product = repeated_product(p, c.n, r);
        std::string expected = show(product, r);
        poly *chosen = poly_power(p, c.n, r), *squares = poly_power_by_squaring(p, c.n, r), *products = nullptr;
        EXPECT_EQ(show(chosen, r), expected);
        EXPECT_EQ(show(squares, r), expected);
        EXPECT_EQ(poly_power_by_products(p, c.n, &products, r), c.products);
        if (c.products) EXPECT_EQ(show(products, r), expected);
        for (poly *f : {p, product, chosen, squares, products}) poly_free(f, r);
    }
}

/* A power is refused only when both bounds on its terms pass 2^24: the ways to choose the
 * factors among the base's k terms, C(n + k - 1, k - 1), and the power products the
 * exponents can make, the product of n times the spread of each exponent, plus 1.  Each
 * boundary is met from both sides. */
TEST_F(Polys, the_size_of_a_power_is_bounded_by_the_lesser_count)
{
    scoped_ring uni(test_ring(CHAR_Q, "x")), bi(test_ring(CHAR_Q, "xy"));
    std::vector<text_term> hundred;
    for (int k = 0; k <= 100; k++) hundred.push_back({"1", {k}});
    poly *dense = from_text(uni, hundred);                                          /* 101 terms, spread 100 */
    poly *binomial = from_text(uni, {{"1", {1}}, {"1", {0}}});                      /* spread 1 */
    poly *trinomial = from_text(bi, {{"1", {1, 0}}, {"1", {0, 1}}, {"1", {0, 0}}}); /* C(n + 2, 2) < (n + 1)^2 */
    poly *shifted = from_text(uni, {{"1", {7}}, {"1", {6}}, {"1", {5}}});         /* spread 2 */
    struct bound_case { const char *name; poly *p; ring *r; int n; bool fits; };
    const bound_case cases[] = {
        {"101 terms to the 5th: 501 terms", dense, uni, 5, true},
        {"101 terms, 100n + 1 = 2^24 - 15", dense, uni, 167772, true},
        {"101 terms, 100n + 1 = 2^24 + 85", dense, uni, 167773, false},
        {"x + 1 to the 2^24 - 1", binomial, uni, (1 << 24) - 1, true},
        {"x + 1 to the 2^24", binomial, uni, 1 << 24, false},
        {"x + y + 1, C(5793, 2) < 2^24", trinomial, bi, 5791, true},
        {"x + y + 1, C(5794, 2) > 2^24", trinomial, bi, 5792, false},
        {"x^7 + x^6 + x^5, the spread and not the degree", shifted, uni, (1 << 23) - 1, true},
        {"x^7 + x^6 + x^5, one more", shifted, uni, 1 << 23, false},
    };
    for (const bound_case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(poly_power_fits(c.p, c.n, c.r), c.fits);
    }
    poly_free(dense, uni);
    poly_free(binomial, uni);
    poly_free(trinomial, bi);
    poly_free(shifted, uni);
}

/* The spread counts true exponents: with x of weight 2, x^4 + x^2 + 1 spreads 4, not 8. */
TEST_F(Polys, the_size_bound_reads_exponents_through_the_weights)
{
    scoped_ring r(test_ring(CHAR_Q, "xy"));
    int *weights = pp_new(2);
    weights[1] = 2;
    weights[2] = 1;
    ring_set_weights(r, weights);
    poly *p = from_text(r, {{"1", {4, 0}}, {"1", {2, 0}}, {"1", {0, 0}}});
    EXPECT_TRUE(poly_power_fits(p, (1 << 22) - 1, r));
    EXPECT_FALSE(poly_power_fits(p, 1 << 22, r));
    poly_free(p, r);
}
