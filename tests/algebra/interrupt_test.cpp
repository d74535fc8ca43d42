// Interrupted polynomial arithmetic and decimal conversion: null with INTERRUPTED pending, work freed.
#include "tests/algebra/poly_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "algebra/mvec.h"
#include "interp/base/interrupt.h"
#include "interp/base/release_later.h"
#include "tests/algebra/interrupt_setter.h"

/* The interrupt flag is raised from another thread after 10 ms of the test's work, as the
 * signal handler raises it while a computation runs; each computation lasts more than a
 * tenth of a second in a plain build on a fast machine.  The sanitized build checks that
 * nothing of the interrupted work is left. */
class Interrupted : public Polys {
protected:
    static constexpr int DELAY_MS = 10;

    void TearDown() override
    {
        interrupt_flag = 0;
        release_later_run();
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

/* Every power product of degree at most d, with coefficient 1: a product of two sums at
 * most their number of terms in a slot, far from the 126 bits where 128-bit sums end. */
static poly *simplex(ring *r, int d)
{
    poly *f = nullptr;
    for (int k = 0; k <= d; k++) f = poly_add_inplace(f, poly_all_pps_of_degree(k, r), r);
    return f;
}

/* Each way a product sums its terms: 128-bit integers, GNU MP integers (huge
 * coefficients) and the ring's own operations (residues). */
TEST_F(Interrupted, products_and_squares_stop_and_free_their_tables)
{
    install_interrupted_code();
    struct product_case { const char *name; int char_code; long c; bool square; };
    const product_case cases[] = {
        {"product, 128-bit sums", CHAR_Q, 0, false},
        {"square, 128-bit sums",  CHAR_Q, 0, true},
        {"product, GNU MP sums",  CHAR_Q, 1000000007, false},
        {"square, residues",      32003, 1, true},
    };
    for (const product_case &c : cases) {
        SCOPED_TRACE(c.name);
        scoped_ring r(test_ring(c.char_code, "xyzt"));
        poly *f = c.c == 0 ? simplex(r, 30) : dense(r, c.c == 1 ? 36 : 20, c.c);
        interrupt_setter setter(DELAY_MS);
        poly *p = c.square ? poly_square(f, r) : poly_mul(f, f, r);
        EXPECT_TRUE(setter.came_in_time()) << TOO_SHORT;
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
    interrupt_setter setter(DELAY_MS);
    poly *p = poly_mul(f, g, r);
    EXPECT_TRUE(setter.came_in_time()) << TOO_SHORT;
    EXPECT_EQ(p, nullptr);
    expect_interrupted();
    for (poly *p : {a, b, f, g}) poly_free(p, r);
}

TEST_F(Interrupted, powers_division_substitution_and_dense_polynomials_stop)
{
    install_interrupted_code();
    scoped_ring r(test_ring(CHAR_Q, "xyzt"));
    poly *sum = mk(r, {{1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {3, {0, 0, 1, 0}}, {1, {0, 0, 0, 1}}});

    interrupt_setter power_setter(DELAY_MS);
    poly *power = poly_power(sum, 200, r);
    EXPECT_TRUE(power_setter.came_in_time()) << TOO_SHORT;
    EXPECT_EQ(power, nullptr);
    expect_interrupted();
    interrupt_flag = 0;

    /* x^10000000 divided by x - 1 takes 10000000 steps */
    poly *f = mk(r, {{1, {10000000, 0, 0, 0}}}), *g = mk(r, {{1, {1, 0, 0, 0}}, {-1, {0, 0, 0, 0}}});
    poly *quotient = nullptr, *remainder = nullptr;
    interrupt_setter division_setter(DELAY_MS);
    int divided = poly_div_rem(f, g, &quotient, &remainder, r);
    EXPECT_TRUE(division_setter.came_in_time()) << TOO_SHORT;
    EXPECT_EQ(divided, 0);
    EXPECT_EQ(quotient, nullptr);
    EXPECT_EQ(remainder, nullptr);
    expect_interrupted();
    interrupt_flag = 0;

    subst *s = subst_new(r);
    subst_set(s, 0, poly_copy(sum, r), r);
    poly *image_of = dense(r, 24, 1);
    interrupt_setter subst_setter(DELAY_MS);
    poly *image = poly_subst(image_of, s, r);
    EXPECT_TRUE(subst_setter.came_in_time()) << TOO_SHORT;
    EXPECT_EQ(image, nullptr);
    expect_interrupted();
    interrupt_flag = 0;

    interrupt_setter dense_setter(DELAY_MS);
    poly *all = poly_all_pps_of_degree(400, r);
    EXPECT_TRUE(dense_setter.came_in_time()) << TOO_SHORT;
    EXPECT_EQ(all, nullptr);
    expect_interrupted();

    subst_free(s, r);
    for (poly *p : {sum, f, g, image_of}) poly_free(p, r);
}

/* A sum of many pieces stops in the middle of a merge, and a dense polynomial in its sums:
 * what they hold is not freed then (millions of terms take seconds), but once the error
 * has been printed, by the top level's release, which needs nothing of their ring: a ring
 * made for the computation alone is gone by then (here `many`). */
TEST_F(Interrupted, sums_stop_in_a_merge_and_free_their_terms_after_the_error)
{
    install_interrupted_code();
    scoped_ring r(test_ring(CHAR_Q, "xyzt"));
    const int held = r.r->refcount;
    poly_sum sum;
    poly_sum_init(&sum);
    EXPECT_EQ(poly_sum_add_polled(&sum, poly_all_pps_of_degree(60, r), r), 1);
    poly *next = poly_all_pps_of_degree(61, r);
    interrupt_flag = 1;   /* the merge below has ten thousand terms to pass */
    EXPECT_EQ(poly_sum_add_polled(&sum, next, r), 0);
    expect_interrupted();
    for (poly *level : sum.pending) EXPECT_EQ(level, nullptr);
    EXPECT_EQ(r.r->refcount, held);
    EXPECT_EQ(poly_sum_take_polled(&sum, r), nullptr);
    interrupt_flag = 0;

    ring *many = test_ring(CHAR_Q, "abcdefgh");
    interrupt_setter setter(DELAY_MS);
    poly *dense = poly_all_pps_of_degree(30, many);
    EXPECT_TRUE(setter.came_in_time()) << TOO_SHORT;
    EXPECT_EQ(dense, nullptr);
    expect_interrupted();
    ring_release(many);   /* freed: the release holds no reference */
    release_later_run();
    EXPECT_EQ(r.r->refcount, held);
}

/* A power by repeated multiplication with its base stops as well, whether it sums
 * residues or GNU MP integers, and frees the arrays of the power along the way (each
 * runs for seconds); under an ordering matrix, where it runs under Lex, too. */
TEST_F(Interrupted, powers_by_repeated_products_stop)
{
    install_interrupted_code();
    struct power_case { const char *name; int char_code; int n; bool matrix = false; };
    const power_case cases[] = {
        {"residues",        32003,  300},
        {"GNU MP integers", CHAR_Q, 200},
        {"residues, an ordering matrix", 32003, 300, true},
    };
    for (const power_case &c : cases) {
        SCOPED_TRACE(c.name);
        scoped_ring r(test_ring(c.char_code, "xyzt"));
        if (c.matrix) {
            ordmat *m = ordmat_new(4);
            const int rows[4][4] = {{1, 2, 1, 3}, {0, 1, -1, 0}, {0, 0, 1, -1}, {0, 0, 0, -1}};
            for (int i = 0; i < 16; i++) ordmat_set(m, i / 4, i % 4, rows[i / 4][i % 4]);
            ring_set_ordering(r, m, ORD_MATRIX, -1, -1);
        }
        poly *sum = mk(r, {{1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {3, {0, 0, 1, 0}}, {1, {0, 0, 0, 1}}});
        poly *power = sum;
        interrupt_setter setter(DELAY_MS);
        EXPECT_EQ(poly_power_by_products(sum, c.n, &power, r), 1);
        EXPECT_TRUE(setter.came_in_time()) << TOO_SHORT;
        EXPECT_EQ(power, nullptr);
        expect_interrupted();
        interrupt_flag = 0;
        poly_free(sum, r);
    }
}

/* The comparator of the sort below: counts its calls and raises the interrupt flag at
 * the call `raise_at`, so that the sort is interrupted at a chosen point. */
static long comparisons, raise_at;
static int counted_degrevlex(const int *a, const int *b, ring *r)
{
    if (++comparisons == raise_at) interrupt_flag = 1;
    return term_cmp_degrevlex(a, b, r);
}

/* Terms made under another ordering are sorted in runs, then merged: an interruption in
 * either gives every term back once (the sanitized build sees a term lost or freed twice)
 * and INTERRUPTED.  Uninterrupted, the sort restores the ring's order.  Every power
 * product of degree 150 in x, y, z has the same degree, so every comparison of this
 * DegRevLex ring reaches the comparator. */
TEST_F(Interrupted, sorting_terms_stops_in_its_runs_and_in_its_merges)
{
    install_interrupted_code();
    scoped_ring r(test_ring(CHAR_Q, "xyz"));
    r.r->term_cmp = counted_degrevlex;
    poly *sorted = poly_all_pps_of_degree(150, r);   /* 11,476 terms */
    const std::string expected = show(sorted, r);
    auto shuffled = [&]() {
        std::vector<term *> terms;
        for (const term *t = sorted; t; t = t->next) terms.push_back(term_copy(t, r));
        std::srand(54);
        for (size_t i = terms.size() - 1; i > 0; i--) std::swap(terms[i], terms[(size_t)std::rand() % (i + 1)]);
        for (size_t i = 0; i + 1 < terms.size(); i++) terms[i]->next = terms[i + 1];
        terms.back()->next = nullptr;
        return terms.front();
    };
    comparisons = 0;
    raise_at = -1;
    poly *whole = poly_sort_terms(shuffled(), r);
    EXPECT_EQ(show(whole, r), expected);
    const long total = comparisons;
    /* the merges of 11,476 terms compare fewer than 3 * 11,476 times: 5,000 before the end
       is within them, and more than one poll (every 4,096 terms) before it */
    for (long at : {1L, total - 5000}) {
        SCOPED_TRACE("interrupted at comparison " + std::to_string(at) + " of " + std::to_string(total));
        comparisons = 0;
        raise_at = at;
        EXPECT_EQ(poly_sort_terms(shuffled(), r), nullptr);
        expect_interrupted();
        interrupt_flag = 0;
    }
    r.r->term_cmp = term_cmp_degrevlex;
    poly_free(whole, r);
    poly_free(sorted, r);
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
    mpz_ui_pow_ui(z, 3, 10000000);
    interrupt_setter setter(Interrupted::DELAY_MS);
    char *digits = bigint_decimal_in_pieces(z, 100, 2000);
    EXPECT_TRUE(setter.came_in_time()) << TOO_SHORT;
    EXPECT_EQ(digits, nullptr);
    if (digits) string_free(digits);
    mpz_clear(z);
}
