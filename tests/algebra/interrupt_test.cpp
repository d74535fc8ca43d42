// Interrupted polynomial arithmetic and decimal conversion: null with INTERRUPTED pending, work freed.
#include "tests/algebra/poly_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "algebra/mvec.h"
#include "interp/base/interrupt.h"

/* The interrupt flag is set from another thread after a delay, as the signal handler
 * sets it while a computation runs; the tests' work lasts well beyond the delay.  The
 * sanitized build checks that nothing of the interrupted work is left. */
class Interrupted : public Polys {
protected:
    std::thread setter;

    void interrupt_after(int milliseconds)
    {
        setter = std::thread([milliseconds] {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            interrupt_flag = 1;
        });
    }
    void TearDown() override
    {
        if (setter.joinable()) setter.join();
        interrupt_flag = 0;
        Polys::TearDown();
    }
    /* The pending error is INTERRUPTED, without a detail. */
    static void expect_interrupted(void)
    {
        pending_error e = take_pending_error();
        EXPECT_EQ(e.code, "INTERRUPTED");
        EXPECT_EQ(e.detail, "");
    }
};

static void install_interrupted_code(void)
{
    static const char *const codes[] = {"INTERRUPTED"};
    error_codes_install(codes);
}

/* (1 + x + y + z + t)^d times c, a dense polynomial of many terms. */
static poly *dense(ring *r, int d, long c)
{
    poly *base = mk(r, {{c, {0, 0, 0, 0}}, {c, {1, 0, 0, 0}}, {c, {0, 1, 0, 0}}, {c, {0, 0, 1, 0}}, {c, {0, 0, 0, 1}}});
    poly *f = poly_power(base, d, r);
    poly_free(base, r);
    return f;
}

/* Each way a product sums its terms: 128-bit integers, GNU MP integers (huge
 * coefficients) and the ring's own operations (residues). */
TEST_F(Interrupted, products_and_squares_stop_and_free_their_tables)
{
    install_interrupted_code();
    struct product_case { const char *name; int char_code; long c; bool square; };
    const product_case cases[] = {
        {"product, 128-bit sums", CHAR_Q, 1, false},
        {"square, 128-bit sums",  CHAR_Q, 1, true},
        {"product, GNU MP sums",  CHAR_Q, 1000000007, false},
        {"square, residues",      32003, 1, true},
    };
    for (const product_case &c : cases) {
        SCOPED_TRACE(c.name);
        scoped_ring r(test_ring(c.char_code, "xyzt"));
        poly *f = dense(r, c.c == 1 ? 24 : 16, c.c);
        interrupt_after(50);
        poly *p = c.square ? poly_square(f, r) : poly_mul(f, f, r);
        setter.join();
        EXPECT_EQ(p, nullptr);
        expect_interrupted();
        interrupt_flag = 0;
        poly_free(p, r);
        poly_free(f, r);
    }
}

/* A sparse product (the heap merge of packed exponents) stops as well. */
TEST_F(Interrupted, sparse_products_stop_and_free_their_heap)
{
    install_interrupted_code();
    scoped_ring r(test_ring(CHAR_Q, "xyzt"));
    poly *a = mk(r, {{1, {0, 0, 0, 0}}, {1, {1, 0, 0, 0}}, {2, {0, 2, 0, 0}}, {3, {0, 0, 3, 0}}, {5, {0, 0, 0, 5}}});
    poly *b = mk(r, {{1, {0, 0, 0, 0}}, {1, {0, 0, 0, 1}}, {2, {0, 0, 2, 0}}, {3, {0, 3, 0, 0}}, {5, {5, 0, 0, 0}}});
    poly *f = poly_power(a, 16, r), *g = poly_power(b, 16, r);
    interrupt_after(50);
    EXPECT_EQ(poly_mul(f, g, r), nullptr);
    setter.join();
    expect_interrupted();
    for (poly *p : {a, b, f, g}) poly_free(p, r);
}

TEST_F(Interrupted, powers_division_substitution_and_dense_polynomials_stop)
{
    install_interrupted_code();
    scoped_ring r(test_ring(CHAR_Q, "xyzt"));
    poly *sum = mk(r, {{1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {3, {0, 0, 1, 0}}, {1, {0, 0, 0, 1}}});

    interrupt_after(50);
    EXPECT_EQ(poly_power(sum, 200, r), nullptr);
    setter.join();
    expect_interrupted();
    interrupt_flag = 0;

    /* x^3000000 divided by x - 1 takes 3000000 steps */
    poly *f = mk(r, {{1, {3000000, 0, 0, 0}}}), *g = mk(r, {{1, {1, 0, 0, 0}}, {-1, {0, 0, 0, 0}}});
    poly *quotient = nullptr, *remainder = nullptr;
    interrupt_after(50);
    EXPECT_EQ(poly_div_rem(f, g, &quotient, &remainder, r), 0);
    setter.join();
    EXPECT_EQ(quotient, nullptr);
    EXPECT_EQ(remainder, nullptr);
    expect_interrupted();
    interrupt_flag = 0;

    /* large enough that the substitution outlasts the 50 ms before the interrupt */
    subst *s = subst_new(r);
    subst_set(s, 0, poly_copy(sum, r), r);
    poly *image_of = dense(r, 20, 1);
    interrupt_after(50);
    EXPECT_EQ(poly_subst(image_of, s, r), nullptr);
    setter.join();
    expect_interrupted();
    interrupt_flag = 0;

    interrupt_after(50);
    EXPECT_EQ(poly_all_pps_of_degree(400, r), nullptr);
    setter.join();
    expect_interrupted();

    subst_free(s, r);
    for (poly *p : {sum, f, g, image_of}) poly_free(p, r);
}

/* A power by repeated multiplication with its base stops as well, whether it sums
 * residues or GNU MP integers, and frees the arrays of the power along the way (each
 * runs for seconds). */
TEST_F(Interrupted, powers_by_repeated_products_stop)
{
    install_interrupted_code();
    struct power_case { const char *name; int char_code; int n; };
    const power_case cases[] = {
        {"residues",        32003,  300},
        {"GNU MP integers", CHAR_Q, 200},
    };
    for (const power_case &c : cases) {
        SCOPED_TRACE(c.name);
        scoped_ring r(test_ring(c.char_code, "xyzt"));
        poly *sum = mk(r, {{1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {3, {0, 0, 1, 0}}, {1, {0, 0, 0, 1}}});
        poly *power = sum;
        interrupt_after(50);
        EXPECT_EQ(poly_power_by_products(sum, c.n, &power, r), 1);
        setter.join();
        EXPECT_EQ(power, nullptr);
        expect_interrupted();
        interrupt_flag = 0;
        poly_free(sum, r);
    }
}

/* s*p + t*q, the step of a reduction that must be given up whole: the merge stops at a
 * pending interruption, frees what it made and leaves its arguments alone.  Without one it
 * agrees with the products and the sum, cancelling terms and vanishing products (Z/(6))
 * dropped. */
TEST_F(Interrupted, linear_combinations_agree_with_sums_and_give_up_whole)
{
    struct lincomb_case { const char *name; int char_code; long cs, ct; };
    const lincomb_case cases[] = {
        {"over Q",             CHAR_Q, 3, -2},
        {"cancelling over Q",  CHAR_Q, 1, -1},
        {"vanishing over Z/6", 6, 2, 3},
    };
    for (const lincomb_case &c : cases) {
        SCOPED_TRACE(c.name);
        scoped_ring r(test_ring(c.char_code, "xyzt"));
        poly *p = dense(r, 6, 1), *q = dense(r, 5, 1), *x = mk(r, {{1, {1, 0, 0, 0}}});
        q = poly_mul_term_inplace(q, x, r);
        term *s = mk(r, {{c.cs, {0, 1, 0, 0}}}), *t = mk(r, {{c.ct, {0, 2, 0, 0}}});
        poly *sp = poly_drop_zero_coeffs(poly_mul_term(p, s, r), r);
        poly *tq = poly_drop_zero_coeffs(poly_mul_term(q, t, r), r);
        poly *expected = poly_add_inplace(sp, tq, r);
        const std::string p_text = show(p, r), q_text = show(q, r);
        poly *got = poly_lincomb_polled(p, s, q, t, r);
        EXPECT_EQ(show(got, r), show(expected, r));
        poly_free(got, r);
        got = poly_lincomb_polled(p, nullptr, q, t, r);
        poly *unit = poly_drop_zero_coeffs(poly_mul_term(q, t, r), r);
        unit = poly_add_inplace(poly_copy(p, r), unit, r);
        EXPECT_EQ(show(got, r), show(unit, r));
        poly_free(got, r);
        poly_free(unit, r);

        interrupt_flag = 1;
        EXPECT_EQ(poly_lincomb_polled(p, s, q, t, r), nullptr);
        mvec *a = mvec_from_poly_at(poly_copy(p, r), 1, 2), *b = mvec_from_poly_at(poly_copy(q, r), 0, 3);
        EXPECT_EQ(mvec_lincomb_polled(a, s, b, t, r), nullptr);
        interrupt_flag = 0;
        EXPECT_EQ(show(p, r), p_text);
        EXPECT_EQ(show(q, r), q_text);
        mvec *sum = mvec_lincomb_polled(a, s, b, t, r);
        ASSERT_NE(sum, nullptr);
        EXPECT_EQ(sum->ncomps, 3);
        EXPECT_EQ(show(sum->comps[1], r), show(sp = poly_drop_zero_coeffs(poly_mul_term(p, s, r), r), r));
        for (mvec *v : {a, b, sum}) mvec_free(v, r);
        for (poly *f : {p, q, x, expected, sp, (poly *)s, (poly *)t}) poly_free(f, r);
    }
}

/* --- decimal digits ----------------------------------------------------------------------- */

static std::string gmp_digits(mpz_srcptr z)
{
    char *text = mpz_get_str(nullptr, 10, z);
    std::string digits(text);
    void (*free_function)(void *, size_t);
    mp_get_memory_functions(nullptr, nullptr, &free_function);
    free_function(text, digits.size() + 1);
    return digits;
}

/* Small steps (pieces of 1000 digits, reciprocals past 20000 bits) on numbers of many
 * of them: zeros and nines filling whole pieces, negative numbers, powers that make the
 * quotients land on both sides of the exact one; and the real sizes once. */
TEST_F(Interrupted, decimal_digits_in_pieces_agree_with_one_conversion)
{
    struct digits_case { const char *name; unsigned long base, exponent; long add; bool negative; };
    const digits_case cases[] = {
        {"10^1001, just past one piece",  10, 1001, 0, false},
        {"10^300000 + 1, zero pieces",    10, 300000, 1, false},
        {"10^300000 - 1, nine pieces",    10, 300000, -1, true},
        {"7^400000",                      7, 400000, 0, true},
        {"3^500000 + 12345",              3, 500000, 12345, false},
        {"2^1000000 - 1",                 2, 1000000, -1, false},
    };
    for (const digits_case &c : cases) {
        SCOPED_TRACE(c.name);
        mpz_t z;
        mpz_init(z);
        mpz_ui_pow_ui(z, c.base, c.exponent);
        if (c.add >= 0) mpz_add_ui(z, z, (unsigned long)c.add);
        else mpz_sub_ui(z, z, (unsigned long)-c.add);
        if (c.negative) mpz_neg(z, z);
        for (size_t piece : {(size_t)1000, (size_t)1 << 20}) {
            char *ours = bigint_decimal_in_pieces(z, piece, piece == 1000 ? 20000 : 1UL << 27);
            ASSERT_NE(ours, nullptr);
            EXPECT_TRUE(gmp_digits(z) == ours) << "pieces of " << piece;
            string_free(ours);
        }
        mpz_clear(z);
    }
}

TEST_F(Interrupted, decimal_digits_stop_at_an_interruption)
{
    mpz_t z;
    mpz_init(z);
    mpz_ui_pow_ui(z, 3, 3000000);
    interrupt_after(50);
    EXPECT_EQ(bigint_decimal_in_pieces(z, 100, 2000), nullptr);
    mpz_clear(z);
}
