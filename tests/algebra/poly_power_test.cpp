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

/* r under the ordering matrix of n*n entries, row by row. */
static void set_matrix_ordering(ring *r, const std::vector<int> &entries)
{
    int n = r->nvars;
    ordmat *m = ordmat_new(n);
    for (int k = 0; k < n * n; k++) ordmat_set(m, k / n, k % n, entries[k]);
    ring_set_ordering(r, m, ORD_MATRIX, -1, -1);
}

/* A power is computed by repeated squaring or by repeated multiplication with the base,
 * whichever is estimated to cost less; each way must give the product of the factors,
 * term by term and in the ring's order.  The cases reach every kind of sum of the
 * repeated multiplication: residues summed in 64 and in 128 bits, zero divisors that
 * empty a power midway, integers that outgrow a machine word during the power, base
 * values beyond a word, fractions; and every packed ordering, keys of two words, weights,
 * and a base of too many terms for it.  Under an ordering matrix, an elimination ordering
 * and DegRevLex with keys of three words, both ways run under Lex and sort the result;
 * over Z/(2) and Z/(3) an exponent divisible by the characteristic takes the shortcut of
 * its p-th powers. */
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
        std::vector<int> matrix = {};   /* ORD_MATRIX: its entries, row by row */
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
        {"an ordering matrix", 32003, "xyzwu", ORD_MATRIX, {},
         {{"15369", {7, 0, 4, 0, 0}}, {"-28267", {0, 3, 0, 0, 0}}, {"3664", {0, 0, 0, 15, 0}}, {"-23712", {0, 0, 0, 5, 0}},
          {"-2796", {0, 0, 0, 0, 17}}, {"-29727", {0, 0, 0, 0, 12}}}, 9, true,
         {2, 1, 3, 3, 1, 1, -2, 0, -1, 1, 2, -1, -2, -2, 1, -2, 1, -1, 0, 1, 0, -1, 1, -2, -2}},
        {"an ordering matrix over Q, weights", CHAR_Q, "xyz", ORD_MATRIX, {1, 2, 1},
         {{"1/2", {3, 0, 1}}, {"-3", {0, 2, 0}}, {"5/7", {0, 0, 4}}, {"1", {0, 0, 0}}}, 13, true, {2, 1, 3, 1, -2, 0, 0, 1, -1}},
        {"an ordering matrix, too many terms to repeat", CHAR_Q, "xy", ORD_MATRIX, {}, many_terms, 3, false, {1, 2, 0, -1}},
        {"an elimination ordering", CHAR_Q, "xyz", ORD_ELIM, {}, {{"1", {1, 0, 0}}, {"2", {0, 2, 0}}, {"-1", {0, 0, 1}}, {"1", {0, 0, 0}}}, 8},
        {"DegRevLex with keys of three words", CHAR_Q, "xyzwuvst", ORD_DEGREVLEX, {},
         {{"-13/4", {300, 0, 0, 0, 0, 200, 0, 0}}, {"-8", {0, 100, 0, 0, 0, 0, 0, 0}}, {"3", {0, 0, 150, 0, 0, 0, 0, 7}},
          {"-1/2", {0, 0, 0, 0, 0, 8, 0, 0}}, {"2", {0, 0, 0, 0, 0, 0, 0, 0}}}, 12},
        {"Z/(2), the 64th power of p-th powers", 2, "xyz", ORD_DEGREVLEX, {}, {{"1", {1, 0, 0}}, {"1", {0, 1, 1}}, {"1", {0, 0, 2}}, {"1", {0, 0, 0}}}, 64},
        {"Z/(3), n = 2 * 3^3", 3, "xy", ORD_LEX, {}, {{"1", {1, 0}}, {"2", {0, 1}}, {"1", {0, 0}}}, 54},
    };
    for (const power_case &c : cases) {
        SCOPED_TRACE(c.name);
        scoped_ring r(test_ring(c.char_code, c.letters, c.order <= ORD_DEGREVLEX ? c.order : ORD_DEGREVLEX));
        if (c.order == ORD_MATRIX) set_matrix_ordering(r, c.matrix);
        if (c.order == ORD_ELIM) {   /* x first */
            ordmat *m = ordmat_new(r.r->nvars);
            ordmat_build_elim(0, 0, m);
            ring_set_ordering(r, m, ORD_ELIM, 0, 0);
        }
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

/* Powers near the size bound.  Those whose results fit answer with their length, and the
 * power is checked against the repeated product, or over Z/(p), n = p^k * m, against its
 * closed form: p^m by the repeated product with every exponent times p^k.  The others
 * stay refused. */
TEST_F(Polys, powers_near_the_size_bound_answer_when_they_fit)
{
    std::vector<text_term> quadratic = {{"1", {2, 0, 0}}, {"1", {0, 2, 0}}, {"1", {0, 0, 2}},
                                        {"1", {1, 1, 0}}, {"1", {0, 1, 1}}, {"1", {1, 0, 1}}};
    std::vector<text_term> binary_form, seven = {{"1", {0, 0, 0, 0, 0, 0}}};
    for (int k = 0; k <= 21; k++) binary_form.push_back({k % 2 ? "3" : "1", {k, 21 - k}});
    for (int i = 0; i < 6; i++) {
        std::vector<int> e(6, 0);
        e[i] = 1;
        seven.push_back({"1", e});
    }
    const std::vector<text_term> sum3 = {{"1", {1, 0, 0}}, {"1", {0, 1, 0}}, {"1", {0, 0, 1}}, {"1", {0, 0, 0}}};
    const std::vector<text_term> x_plus_1 = {{"1", {1}}, {"1", {0}}}, xy1 = {{"1", {1, 0}}, {"1", {0, 1}}, {"1", {0, 0}}};
    struct size_case {
        const char *name;
        int char_code;
        const char *letters;
        std::vector<text_term> base;
        int n;
        int length;   /* 0: refused */
        int m = 0;    /* over Z/(p): the power checked by its closed form from p^m */
    };
    const size_case cases[] = {
        {"Q, a quadratic form to the 128th: the degrees bound it", CHAR_Q, "xyz", quadratic, 128, 33153},
        {"Q, a binary form of degree 21 to the 199th", CHAR_Q, "xy", binary_form, 199, 4180},
        {"Z/(2), seven terms to the 64th", 2, "xyzwuv", seven, 64, 7, 1},
        {"Z/(2), x + y + 1 to the 2^20", 2, "xy", xy1, 1 << 20, 3, 1},
        {"Z/(2), x + 1 to the 2^30", 2, "x", x_plus_1, 1 << 30, 2, 1},
        {"Z/(3), x + 1 to the 3^19", 3, "x", x_plus_1, 1162261467, 2, 1},
        {"Z/(2), x + y + 1 to the 3 * 2^20", 2, "xy", xy1, 3 << 20, 9, 3},
        {"Z/(32003), x + y + z + 1 to the 2 * 32003", 32003, "xyz", sum3, 64006, 10, 2},
        {"Q, x + y + z + 1 to the 100000th", CHAR_Q, "xyz", sum3, 100000, 0},
        {"Q, the quadratic form to the 6000th", CHAR_Q, "xyz", quadratic, 6000, 0},
        {"Z/(2), an odd exponent", 2, "xyz", sum3, (1 << 20) + 1, 0},
        {"Z/(4), no shortcut for a composite modulus", 4, "x", x_plus_1, 1 << 24, 0},
        {"Z/(2), exponents beyond the int range", 2, "x", {{"1", {2}}, {"1", {0}}}, 1 << 30, 0},
    };
    for (const size_case &c : cases) {
        SCOPED_TRACE(c.name);
        scoped_ring r(test_ring(c.char_code, c.letters));
        poly *p = from_text(r, c.base);
        EXPECT_EQ(poly_power_fits(p, c.n, r), c.length > 0);
        if (c.length > 0) {
            poly *power = poly_power(p, c.n, r), *expected = repeated_product(p, c.m ? c.m : c.n, r);
            for (term *t = c.m ? expected : nullptr; t; t = t->next)
                for (int i = 0; i <= r.r->nvars; i++) t->pp[i] *= c.n / c.m;
            EXPECT_EQ(poly_len(power), c.length);
            EXPECT_EQ(show(power, r), show(expected, r));
            poly_free(power, r);
            poly_free(expected, r);
        }
        poly_free(p, r);
    }
}
