// Products on packed exponents against the general table product, term by term, on random inputs.
#include "tests/algebra/poly_fixture.h"

#include <random>

/* A random polynomial: `count` terms with true exponents in 0..top, coefficients of up to
 * `digits` decimal digits (a sign, and over Q a denominator when `fractions`). */
struct random_shape {
    int  count;
    int  top;
    int  digits;
    bool fractions;
};

static poly *random_poly(std::mt19937_64 &gen, ring *r, const random_shape &shape)
{
    poly *p = nullptr;
    for (int k = 0; k < shape.count; k++) {
        std::string num = gen() % 2 ? "-" : "";
        for (int d = 0; d < shape.digits; d++) num += (char)('0' + (d == 0 ? 1 + gen() % 9 : gen() % 10));
        std::string text = num + (shape.fractions ? "/" + std::to_string(1 + gen() % 12) : "");
        mpq_t q;
        mpq_init(q);
        mpq_set_str(q, text.c_str(), 10);
        mpq_canonicalize(q);
        coeff c = coeff_from_mpq(q, r);
        mpq_clear(q);
        if (coeff_is_zero(c, r)) {
            coeff_free(&c, r);
            continue;
        }
        int *pp = pp_new(r->nvars);
        for (int i = 1; i <= r->nvars; i++) {
            pp[i] = (gen() % 3 == 0 ? 0 : (int)(gen() % (shape.top + 1))) * r->weights[i];
            pp[0] += pp[i];
        }
        p = poly_insert_term(p, term_new(c, pp), r);
    }
    return poly_drop_zero_coeffs(p, r);
}

/* The first difference between two polynomials, term by term: coefficient, entries and
 * degree word; empty when they agree. */
static std::string first_difference(const poly *a, const poly *b, ring *r)
{
    for (int k = 0; a || b; k++, a = a->next, b = b->next) {
        std::string at = "term " + std::to_string(k) + ": ";
        if (!a || !b) return at + (a ? "missing" : "extra");
        if (!r->ops.equal(a->c, b->c)) return at + "coefficient";
        if (!pp_equal(a->pp, b->pp) || a->pp[0] != b->pp[0]) return at + "power product";
    }
    return "";
}

struct route_case {
    const char  *name;
    int          char_code;
    const char  *letters;
    int          order;
    random_shape left, right;
    int          weight_of_y;
};

/* Dense shapes (many terms, small exponents) take the chunked accumulator, sparse ones
 * (few terms, wide exponents) the heap merge, with one or two key words; over Z/(p) for
 * the smallest primes, 32003 and the largest modulus, a composite modulus (zero
 * divisors), and over Z and Q with 128-bit and GNU MP sums; small and large results. */
TEST_F(Polys, packed_products_agree_with_the_table_product_term_by_term)
{
    const random_shape dense = {70, 2, 2, false}, sparse = {40, 40, 2, false}, wide = {30, 30, 1, false};
    const route_case cases[] = {
        {"Z/(2) dense degrevlex",     2,      "xyzt",  ORD_DEGREVLEX, {160, 2, 1, false}, {160, 2, 1, false}, 1},
        {"Z/(2) sparse lex",          2,      "xyztu", ORD_LEX,       sparse, sparse, 1},
        {"Z/(3) dense deglex",        3,      "xyzt",  ORD_DEGLEX,    dense, dense, 1},
        {"Z/(3) sparse xel",          3,      "xyztu", ORD_XEL,       sparse, sparse, 1},
        {"Z/(32003) dense degrevlex", 32003,  "xyzt",  ORD_DEGREVLEX, dense, {500, 3, 5, false}, 1},
        {"Z/(32003) sparse degrevlex",32003,  "xyztu", ORD_DEGREVLEX, sparse, {200, 40, 5, false}, 1},
        {"Z/(32749) dense lex",       32749,  "xyzt",  ORD_LEX,       dense, dense, 1},
        {"Z/(32749) sparse deglex",   32749,  "xyztu", ORD_DEGLEX,    sparse, sparse, 1},
        {"Z/(32749) two key words",   32749,  "abcdefghijkl", ORD_DEGREVLEX, wide, wide, 1},
        {"Z/(6) zero divisors",       6,      "xyz",   ORD_DEGREVLEX, dense, dense, 1},
        {"Z/(32003) weighted",        32003,  "xyz",   ORD_DEGREVLEX, dense, sparse, 3},
        {"Z 128-bit dense",           CHAR_Z, "xyzt",  ORD_DEGREVLEX, dense, dense, 1},
        {"Z GNU MP sparse",           CHAR_Z, "xyztu", ORD_LEX,       {40, 40, 30, false}, sparse, 1},
        {"Q fractions dense",         CHAR_Q, "xyzt",  ORD_DEGLEX,    {70, 2, 3, true}, dense, 1},
        {"Q GNU MP dense",            CHAR_Q, "xyzt",  ORD_DEGREVLEX, {70, 2, 25, true}, dense, 1},
        {"Q fractions sparse",        CHAR_Q, "xyztu", ORD_DEGREVLEX, {40, 40, 4, true}, sparse, 1},
        {"Q two key words",           CHAR_Q, "abcdefghijkl", ORD_LEX, wide, wide, 2},
        /* results past the pool's bulk threshold: terms, power products and limbs from slabs */
        {"Z/(32003) large dense",     32003,  "xyzt",  ORD_DEGREVLEX, {1200, 6, 5, false}, {1200, 6, 5, false}, 1},
        {"Q large sparse",            CHAR_Q, "xyztu", ORD_DEGREVLEX, {250, 40, 25, true}, {250, 40, 3, false}, 1},
    };
    std::mt19937_64 gen(32003);
    for (const route_case &c : cases) {
        SCOPED_TRACE(c.name);
        scoped_ring r(test_ring(c.char_code, c.letters, c.order));
        r.r->weights[2] = c.weight_of_y;
        for (int round = 0; round < 4; round++) {
            poly *f = random_poly(gen, r, c.left), *g = random_poly(gen, r, c.right);
            poly *packed = poly_mul(f, g, r), *table = poly_mul_table(f, g, r);
            EXPECT_EQ(first_difference(packed, table, r), "") << "round " << round;
            poly *twice = poly_square(f, r), *square = poly_square_table(f, r);
            EXPECT_EQ(first_difference(twice, square, r), "") << "round " << round;
            for (poly *p : {f, g, packed, table, twice, square}) poly_free(p, r);
        }
    }
}
