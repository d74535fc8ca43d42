// Products and powers of random polynomials compared term by term with results computed elsewhere.
#include "tests/algebra/poly_fixture.h"

#include <fstream>
#include <sstream>

/* The data (data/poly_products.txt, made by data/make_poly_products.py) lists cases of
 * 3 to 6 indeterminates over Q and Z/(32003), in DegRevLex and Lex: the operands and the
 * expected result with its terms in decreasing order, so the order is checked as well. */

TEST_F(Polys, products_and_powers_agree_with_reference_data)
{
    // ALGEBRA_TEST_DATA must expand to a string literal or something else std::string can be built
    // from. A file that can't be opened ends the test at the assertion below.
    std::ifstream in(std::string(ALGEBRA_TEST_DATA) + "/poly_products.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        // Only a line that begins with "case " starts a case; rfind with position 0 looks nowhere
        // else. The polynomials of a case are read from the same stream further down, so this loop
        // normally sees just headers and the lines between cases.
        if (line.rfind("case ", 0) != 0) continue;
        std::istringstream head(line);
        std::string word, name, order, op;
        int code = 0, nvars = 0, n = 0;
        head >> word >> name >> code >> order >> nvars >> op >> n;
        SCOPED_TRACE(line);
        // The ring takes its indeterminates from the first nvars letters: nvars = 3 gives "abc".
        // More than six would still give six letters, so a larger case needs a longer string here.
        std::string letters = std::string("abcdef").substr(0, nvars);
        ring *r = test_ring(code, letters.c_str(), order == "lex" ? ORD_LEX : ORD_DEGREVLEX);
        // The reads must keep the order of the data: f, then g for a product only, then the
        // expected result. Reading g for a power would swallow the expected polynomial and shift
        // every later read. For a power, n is the exponent and g stays null.
        poly *f = read_data_poly(in, r, true), *g = op == "mul" ? read_data_poly(in, r, true) : nullptr;
        poly *expected = read_data_poly(in, r, true);
        poly *got = op == "mul" ? poly_mul(f, g, r) : poly_power(f, n, r);
        EXPECT_EQ(show(got, r), show(expected, r));
        // For a power g is null here, so poly_free is also called on the zero polynomial.
        for (poly *p : {f, g, expected, got}) poly_free(p, r);
        ring_release(r);
        cases++;
    }
    // Without this count the test would pass on an empty file, or when no header is recognised,
    // because the loop would compare nothing. Adding or removing cases in the data means changing
    // the number here.
    EXPECT_EQ(cases, 32);
}

/* A polynomial in x, y from terms {coefficient text, {e_x, e_y}}. */
static poly *big_poly(ring *r, std::initializer_list<std::pair<const char *, std::pair<int, int>>> terms)
{
    // A null pointer is the zero polynomial, and poly_insert_term puts each term in its place, so
    // the caller may list terms in any order.
    poly *p = nullptr;
    for (auto &[text, exps] : terms) {
        mpq_t q;
        mpq_init(q);
        mpq_set_str(q, text, 10);
        // mpq_set_str doesn't reduce what it reads, and GNU MP arithmetic expects lowest terms
        // with a positive denominator: "2/4" has to become 1/2 before the coefficient is built.
        mpq_canonicalize(q);
        int *pp = pp_new(2);
        pp[1] = exps.first;
        pp[2] = exps.second;
        // Exponents start at index 1 and slot 0 holds the total degree, so x^2*y is stored as {3,
        // 2, 1}. The plain sum is right only while both indeterminates have weight 1.
        pp[0] = pp[1] + pp[2];
        p = poly_insert_term(p, term_new(coeff_from_mpq(q, r), pp), r);
        mpq_clear(q);
    }
    return p;
}

/* Over Z and Q, the factors made integral are summed as 128-bit integers when no sum can
 * overflow them, as GNU MP integers otherwise: the cases sit on both sides of that line
 * (products beyond 64 bits, 2^63, 2^64, cancellation, fractions, squares, a factor
 * times itself). The expected products were computed with SymPy. */
TEST_F(Polys, integer_products_are_exact_on_both_sides_of_the_128_bit_bound)
{
    using terms = std::initializer_list<std::pair<const char *, std::pair<int, int>>>;
    // An initializer_list merely refers to an array held elsewhere. Initialising the cases array
    // directly with braces makes those arrays live as long as it does; assigning a braced list to
    // a member later would leave it dangling.
    struct product_case {
        terms f, g, expected;
        bool integers;   /* the case has integer coefficients only, so runs over Z too */
    };
    // With 2^60 the top product is 2^120. With 2^62 it is 2^124, and the middle term is 3*2^62 -
    // 5*2^62 = -2^63. With -2^63 twice in each factor, both cross products are 2^126 and their sum
    // 2^127 is one more than a signed 128-bit integer holds, though each product fits. With 2^64
    // the factors themselves exceed 64 bits.
    const product_case cases[] = {
        {{{"1152921504606846976", {1, 0}}, {"3", {0, 0}}}, {{"1152921504606846976", {0, 1}}, {"-5", {0, 0}}},
         {{"1329227995784915872903807060280344576", {1, 1}}, {"-5764607523034234880", {1, 0}},
          {"3458764513820540928", {0, 1}}, {"-15", {0, 0}}}, true},
        {{{"4611686018427387904", {1, 0}}, {"3", {0, 0}}}, {{"4611686018427387904", {1, 0}}, {"-5", {0, 0}}},
         {{"21267647932558653966460912964485513216", {2, 0}}, {"-9223372036854775808", {1, 0}}, {"-15", {0, 0}}}, true},
        {{{"-4611686018427387904", {1, 0}}, {"-1", {0, 0}}}, {{"1", {1, 0}}, {"1", {0, 0}}},
         {{"-4611686018427387904", {2, 0}}, {"-4611686018427387905", {1, 0}}, {"-1", {0, 0}}}, true},
        {{{"-9223372036854775808", {1, 0}}, {"1", {0, 0}}}, {{"1", {0, 0}}, {"1", {0, 1}}},
         {{"-9223372036854775808", {1, 1}}, {"-9223372036854775808", {1, 0}}, {"1", {0, 1}}, {"1", {0, 0}}}, true},
        {{{"1", {1, 0}}, {"1", {0, 1}}}, {{"1", {1, 0}}, {"-1", {0, 1}}}, {{"1", {2, 0}}, {"-1", {0, 2}}}, true},
        {{{"18446744073709551616", {1, 0}}, {"1", {0, 0}}}, {{"18446744073709551616", {1, 0}}, {"-1", {0, 0}}},
         {{"340282366920938463463374607431768211456", {2, 0}}, {"-1", {0, 0}}}, true},
        {{{"-9223372036854775808", {1, 0}}, {"-9223372036854775808", {0, 1}}},
         {{"-9223372036854775808", {0, 1}}, {"-9223372036854775808", {1, 0}}},
         {{"85070591730234615865843651857942052864", {2, 0}}, {"170141183460469231731687303715884105728", {1, 1}},
          {"85070591730234615865843651857942052864", {0, 2}}}, true},
        {{{"1/2", {1, 0}}, {"1", {0, 0}}}, {{"2", {1, 0}}, {"2", {0, 0}}},
         {{"1", {2, 0}}, {"3", {1, 0}}, {"2", {0, 0}}}, false},
        {{{"-2/3", {1, 0}}, {"5/6", {0, 1}}, {"7", {0, 0}}}, {{"3/4", {1, 0}}, {"-1/10", {0, 1}}},
         {{"-1/2", {2, 0}}, {"83/120", {1, 1}}, {"21/4", {1, 0}}, {"-1/12", {0, 2}}, {"-7/10", {0, 1}}}, false},
        {{{"1/18446744073709551616", {1, 0}}, {"18446744073709551616", {0, 0}}},
         {{"1/3", {1, 0}}, {"-18446744073709551616/5", {0, 0}}},
         {{"1/55340232221128654848", {2, 0}}, {"92233720368547758077/15", {1, 0}},
          {"-340282366920938463463374607431768211456/5", {0, 0}}}, false},
    };
    for (int code : {CHAR_Q, CHAR_Z}) {
        ring *r = test_ring(code, "xy");
        for (const product_case &c : cases) {
            // Coefficients such as 1/2 don't exist over Z, so those cases run over Q only.
            if (!c.integers && code == CHAR_Z) continue;
            poly *f = big_poly(r, c.f), *g = big_poly(r, c.g), *expected = big_poly(r, c.expected);
            poly *got = poly_mul(f, g, r);
            EXPECT_EQ(show(got, r), show(expected, r)) << "code " << code << ": " << show(f, r) << " times " << show(g, r);
            for (poly *p : {f, g, expected, got}) poly_free(p, r);
        }
        poly *f = big_poly(r, {{"-3", {1, 0}}, {"2", {0, 1}}, {"1", {0, 0}}});
        // Passing f as both factors checks that poly_mul copes with aliased arguments. The cross
        // terms come from two equal products: -12 is 2 * (-3) * 2.
        poly *itself = poly_mul(f, f, r), *square = poly_square(f, r);
        EXPECT_EQ(show(itself, r), "9*[2,0] + -12*[1,1] + 4*[0,2] + -6*[1,0] + 4*[0,1] + 1*[0,0]");
        EXPECT_EQ(show(square, r), show(itself, r));
        for (poly *p : {f, itself, square}) poly_free(p, r);
        // The cross terms walk up in size: -6*2^60 still fits in a signed 64-bit integer, -6*2^61
        // doesn't, and 2*2^126 = 2^127 is beyond signed 128 bits.
        const terms squares[][2] = {
            {{{"1152921504606846976", {1, 0}}, {"-3", {0, 1}}},
             {{"1329227995784915872903807060280344576", {2, 0}}, {"-6917529027641081856", {1, 1}}, {"9", {0, 2}}}},
            {{{"2305843009213693952", {1, 0}}, {"-3", {0, 1}}},
             {{"5316911983139663491615228241121378304", {2, 0}}, {"-13835058055282163712", {1, 1}}, {"9", {0, 2}}}},
            {{{"-9223372036854775808", {1, 0}}, {"-9223372036854775808", {0, 1}}},
             {{"85070591730234615865843651857942052864", {2, 0}}, {"170141183460469231731687303715884105728", {1, 1}},
              {"85070591730234615865843651857942052864", {0, 2}}}},
        };
        if (code == CHAR_Q) {
            // The denominators 2 and 3 have to be cleared and restored: the xy coefficient is 2 *
            // 1/2 * (-2/3) = -2/3, the y coefficient 2 * (-2/3) * 5 = -20/3.
            poly *f = big_poly(r, {{"1/2", {1, 0}}, {"-2/3", {0, 1}}, {"5", {0, 0}}});
            poly *got = poly_square(f, r);
            EXPECT_EQ(show(got, r), "1/4*[2,0] + -2/3*[1,1] + 4/9*[0,2] + 5*[1,0] + -20/3*[0,1] + 25*[0,0]");
            for (poly *p : {f, got}) poly_free(p, r);
        }
        for (auto &sq : squares) {
            poly *f = big_poly(r, sq[0]), *expected = big_poly(r, sq[1]);
            poly *got = poly_square(f, r);
            EXPECT_EQ(show(got, r), show(expected, r)) << "code " << code << ": square of " << show(f, r);
            for (poly *p : {f, expected, got}) poly_free(p, r);
        }
        ring_release(r);
    }
}
