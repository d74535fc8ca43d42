// Products and powers of random polynomials compared term by term with results computed elsewhere.
#include "tests/algebra/poly_fixture.h"

#include <fstream>
#include <sstream>

/* The data (data/poly_products.txt, made by data/make_poly_products.py) lists cases of
 * 3 to 6 indeterminates over Q and Z/(32003), in DegRevLex and Lex: the operands and the
 * expected result with its terms in decreasing order, so the order is checked as well. */

static poly *read_poly(std::istream &in, ring *r)
{
    std::string word;
    int count = 0;
    in >> word >> count;
    term head = {0, nullptr, nullptr}, *tail = &head;
    for (int k = 0; k < count; k++) {
        std::string text;
        in >> text;
        mpq_t q;
        mpq_init(q);
        mpq_set_str(q, text.c_str(), 10);
        mpq_canonicalize(q);
        int *pp = pp_new(r->nvars);
        for (int i = 1; i <= r->nvars; i++) {
            in >> pp[i];
            pp[0] += pp[i];
        }
        tail = tail->next = term_new(coeff_from_mpq(q, r), pp);
        mpq_clear(q);
    }
    return head.next;
}

TEST_F(Polys, products_and_powers_agree_with_reference_data)
{
    std::ifstream in(std::string(ALGEBRA_TEST_DATA) + "/poly_products.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.rfind("case ", 0) != 0) continue;
        std::istringstream head(line);
        std::string word, name, order, op;
        int code = 0, nvars = 0, n = 0;
        head >> word >> name >> code >> order >> nvars >> op >> n;
        SCOPED_TRACE(line);
        std::string letters = std::string("abcdef").substr(0, nvars);
        ring *r = test_ring(code, letters.c_str(), order == "lex" ? ORD_LEX : ORD_DEGREVLEX);
        poly *f = read_poly(in, r), *g = op == "mul" ? read_poly(in, r) : nullptr;
        poly *expected = read_poly(in, r);
        poly *got = op == "mul" ? poly_mul(f, g, r) : poly_power(f, n, r);
        EXPECT_EQ(show(got, r), show(expected, r));
        for (poly *p : {f, g, expected, got}) poly_free(p, r);
        ring_release(r);
        cases++;
    }
    EXPECT_EQ(cases, 32);
}
