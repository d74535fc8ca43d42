// Syzygies, intersections, GCD and LCM, the product rule and rational functions: edge cases
// and reference data.
#include "tests/algebra/poly_fixture.h"

#include <fstream>
#include <sstream>

#include "algebra/groebner/evector.h"
#include "algebra/groebner/gb_core.h"
#include "algebra/groebner/gb_recipes.h"
#include "algebra/groebner/gb_syz.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/strategy_table.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"
#include "algebra/ratfun.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"

// Checks syzygies, intersections, GCD, LCM, the product rule and rational functions, first on
// small hand-computed cases and then on cases read from a data file. Tests build polynomials with
// mk or read_data_poly, wrap them as one-component vectors when a module is needed, and compare
// printed text or test containment both ways. Failures are reported through the global math_error,
// so a test that provokes one must take it before the next computation. Two tests also raise the
// global interrupt_flag and have to lower it again. Polynomials and modules are released before
// their ring.
class Syzygies : public Polys {
protected:
    void SetUp() override
    {
        Polys::SetUp();
        static const char *const codes[] = {"CANNOT_COMPUTE", "CIP", "INTERRUPTED"};
        error_codes_install(codes);
    }
};

// The polynomials are copied, so the caller still owns and frees its own. The list goes to
// module_from_gens and is not freed here; the caller releases the module.
static module_rec *ideal_of(ring *r, std::initializer_list<poly *> gens)
{
    vlist *list = vlist_new();
    for (poly *p : gens) vlist_append_copy(list, mvec_from_poly_at(poly_copy(p, r), 0, 1), r);
    return module_from_gens(list, 1, r);
}

// Results fixed only up to a unit can be compared as text once the leading coefficient is 1: over
// Z/(7), 5x + 5 is multiplied by 3, the inverse of 5, and prints as x + 1. It works on a copy, so
// p keeps its coefficients, and zero (null) skips the inverse. The leading coefficient must be
// invertible in the ring.
static std::string monic_text(const poly *p, ring *r)
{
    poly *q = poly_copy(p, r);
    if (q) {
        coeff c = coeff_inverse_new(q->c, r);
        q = poly_mul_coeff_inplace(q, c, r);
        coeff_free(&c, r);
    }
    std::string s = show(q, r);
    poly_free(q, r);
    return s;
}

TEST_F(Syzygies, gcd_and_lcm_over_a_prime_field)
{
    ring *r = test_ring(7, "xy");
    // f = x^2 - 1 = (x - 1)(x + 1) and g = x - 1, so the gcd is g up to a unit.
    poly *f = mk(r, {{1, {2, 0}}, {-1, {0, 0}}}), *g = mk(r, {{1, {1, 0}}, {-1, {0, 0}}});
    poly *h = poly_gcd(f, g, r);
    EXPECT_EQ(monic_text(h, r), monic_text(g, r));
    poly *x = mk(r, {{1, {1, 0}}}), *y = mk(r, {{1, {0, 1}}}), *xy = mk(r, {{1, {1, 1}}});
    poly *l = poly_lcm(x, y, r);
    EXPECT_EQ(monic_text(l, r), show(xy, r));
    // 5 is a unit modulo 7, so the gcd with it is trivial; the test wants exactly 1, not just some
    // constant.
    poly *five = mk(r, {{5, {0, 0}}});
    poly *one = poly_gcd(f, five, r);
    EXPECT_TRUE(poly_is_one(one, r));
    // Zero is the null polynomial: gcd(0, f) is f and lcm(0, f) is 0. The gcd must be a new
    // polynomial, because f and copy are both freed below.
    poly *copy = poly_gcd(nullptr, f, r);
    EXPECT_TRUE(poly_equal(copy, f, r));
    EXPECT_EQ(poly_lcm(nullptr, f, r), nullptr);
    for (poly *p : {f, g, h, x, y, xy, l, five, one, copy}) poly_free(p, r);
    ring_release(r);
}

/* Over Z the lcm is f*g divided exactly by the gcd: division with remainder would need
 * inverses of leading coefficients that Z lacks.  Polynomials in x, y as in the data files;
 * poly_lcm does not normalise, so the sign is free. */
struct lcm_case {
    const char *name;
    int         char_code;
    // Text form: the letter p, the number of terms, then for each term its coefficient and the
    // exponents of x and y. "p 2 2 1 0 2 0 0" is 2x + 2.
    const char *f, *g, *lcm;
};
// Worked rows: 6x and 4x^2 have gcd 2x, so the lcm is 24x^3 / 2x = 12x^2. In the row beyond range,
// f*g would hold x^(2^30 + 2^30) = x^(2^31), one more than INT_MAX, while the lcm needs only
// x^(2^30) y.
static const lcm_case lcm_cases[] = {
    {"indeterminates over Z",   CHAR_Z, "p 1 1 1 0",         "p 1 1 0 1",          "p 1 1 1 1"},
    {"contents 2 and 3",        CHAR_Z, "p 2 2 1 0 2 0 0",   "p 2 3 1 0 -3 0 0",   "p 2 6 2 0 -6 0 0"},
    {"contents 6 and 4",        CHAR_Z, "p 1 6 1 0",         "p 1 4 2 0",          "p 1 12 2 0"},
    {"a constant",              CHAR_Z, "p 1 -2 1 0",        "p 1 3 0 0",          "p 1 6 1 0"},
    {"a common factor",         CHAR_Z, "p 2 4 2 0 -4 0 0",  "p 2 6 1 0 -6 0 0",   "p 2 12 2 0 -12 0 0"},
    /* f*g would leave the exponent range: f * (g/gcd) instead */
    {"product beyond range",    CHAR_Z, "p 1 2 1073741824 0", "p 1 3 1073741824 1", "p 1 6 1073741824 1"},
    {"over Q",                  CHAR_Q, "p 2 2 1 0 2 0 0",   "p 2 3 1 0 -3 0 0",   "p 2 6 2 0 -6 0 0"},
};

TEST_F(Syzygies, lcm_over_z_and_q_divides_exactly)
{
    for (const lcm_case &c : lcm_cases) {
        SCOPED_TRACE(c.name);
        ring *r = test_ring(c.char_code, "xy");
        // The three texts are joined into one stream, since read_data_poly takes the next
        // polynomial from wherever the stream stands; the order f, g, lcm must match the reads
        // below.
        std::istringstream in(std::string(c.f) + " " + c.g + " " + c.lcm);
        poly *f = read_data_poly(in, r), *g = read_data_poly(in, r), *want = read_data_poly(in, r);
        poly *l = poly_lcm(f, g, r);
        EXPECT_EQ(math_error, nullptr);
        poly *negated = poly_copy(want, r);
        poly_negate_inplace(negated, r);
        // Only a change of sign is tolerated; a result off by any other constant fails, over Q as
        // well.
        EXPECT_TRUE(poly_equal(l, want, r) || poly_equal(l, negated, r)) << show(l, r);
        for (poly *p : {f, g, want, negated, l}) poly_free(p, r);
        ring_release(r);
    }
}

/* f*g leaves the exponent range in every case.  Where the LCM does too, GCD and LCM are
 * refused before the Groebner computation, which for x^N against x^10 + y reduces for
 * half a minute: with the interrupt flag raised, a refusal that came only after that work
 * would be an interruption.  Where the LCM fits, both are computed. */
TEST_F(Syzygies, gcd_and_lcm_near_the_exponent_range)
{
    const int N = INT_MAX;
    ring *r = test_ring(7, "xy");
    // With N = INT_MAX, x^N against the coprime x^10 + y would need degree N + 10. In the second
    // case the exponent of x alone would reach N - 5 + 10 = N + 5. In the last, x^N + x^(N-10) y =
    // x^(N-10) (x^10 + y), so g divides f and the lcm is f itself, of degree N.
    struct gcd_case {
        const char *what;
        poly *f, *g;
        poly *gcd;   /* null: refused */
    } cases[] = {
        {"coprime, the degrees tell", mk(r, {{1, {N, 0}}}), mk(r, {{1, {10, 0}}, {1, {0, 1}}}), nullptr},
        {"coprime, only each indeterminate tells", mk(r, {{1, {N - 5, 5}}}),
         mk(r, {{1, {10, 0}}, {1, {0, 10}}}), nullptr},
        {"a power of x in common", mk(r, {{1, {N, 0}}}), mk(r, {{1, {10, 0}}}), mk(r, {{1, {10, 0}}})},
        {"a binomial in common", mk(r, {{1, {N, 0}}, {1, {N - 10, 1}}}), mk(r, {{1, {10, 0}}, {1, {0, 1}}}),
         mk(r, {{1, {10, 0}}, {1, {0, 1}}})},
    };
    for (const gcd_case &c : cases) {
        // The flag is raised just for the cases that must be refused; the others have to compute
        // and would be interrupted by it.
        interrupt_flag = c.gcd ? 0 : 1;
        poly *h = poly_gcd(c.f, c.g, r);
        // Taken between the two calls so that the error of poly_gcd neither lingers into poly_lcm
        // nor gets mistaken for its error.
        pending_error e = take_pending_error();
        poly *l = poly_lcm(c.f, c.g, r);
        pending_error el = take_pending_error();
        // Lowered before the checks, so that the flag does not reach later work.
        interrupt_flag = 0;
        if (!c.gcd) {
            EXPECT_EQ(e.code, "TOO_BIG") << c.what;
            EXPECT_EQ(el.code, "TOO_BIG") << c.what;
        } else {
            EXPECT_EQ(e.code, "") << c.what;
            EXPECT_EQ(monic_text(h, r), show(c.gcd, r)) << c.what;
            EXPECT_EQ(el.code, "") << c.what;
            // In both computed cases g divides f up to a unit or shares all but a power of x with
            // it, so the lcm has the degree of f.
            EXPECT_EQ(poly_deg(l), N) << c.what;
        }
        for (poly *p : {c.f, c.g, c.gcd, h, l}) poly_free(p, r);
    }
    ring_release(r);
}

/* LCM (and GCD over Z/(p), which stands on it) is refused before the work, over Z, Q and
 * Z/(p) alike, when an indeterminate that both arguments involve has a degree beyond 2^24
 * in one of them, its monomial factor set aside: with the interrupt flag raised, a
 * refusal that came only after some work would be an interruption.  A monomial factor, or
 * an indeterminate of one argument only, costs nothing and is answered. */
TEST_F(Syzygies, lcm_of_a_huge_degree_in_a_shared_indeterminate_is_refused_at_once)
{
    const int N = 1 << 30, B = 1 << 24;
    struct huge_case {
        const char *name;
        // Kept as term lists, not polynomials, because each case is built anew in the ring of
        // every characteristic.
        std::initializer_list<test_term> f, g;
        int degree;           /* of the lcm; 0: refused */
        bool mod_p = true;    /* over Z/(2) too (at the bound, its reductions take minutes) */
    };
    // In the first case, setting aside the monomials x y z and x y^2 leaves x with degree 2 and N
    // - 1, and N - 1 = 2^30 - 1 is beyond 2^24. The next two cases sit on either side of the
    // bound: B + 1 is refused, B is computed. For coprime arguments the degrees add up: x^N y + 1
    // and y + 1 give (N + 1) + 1 = N + 2.
    const huge_case cases[] = {
        {"x y z (y^2 + x^2 z) and x y^2 (x^(N-1) z + y)", {{1, {1, 3, 1}}, {1, {3, 1, 2}}}, {{1, {N, 2, 1}}, {1, {1, 3, 0}}}, 0},
        {"x^(B + 1) + y and x + 1", {{1, {B + 1, 0, 0}}, {1, {0, 1, 0}}}, {{1, {1, 0, 0}}, {1, {0, 0, 0}}}, 0},
        {"x^B + y and x + 1, at the bound", {{1, {B, 0, 0}}, {1, {0, 1, 0}}}, {{1, {1, 0, 0}}, {1, {0, 0, 0}}}, B + 1, false},
        {"a monomial: x^N and y", {{1, {N, 0, 0}}}, {{1, {0, 1, 0}}}, N + 1},
        {"x^N + 1 and x", {{1, {N, 0, 0}}, {1, {0, 0, 0}}}, {{1, {1, 0, 0}}}, N + 1},
        {"x^N y + 1 and y + 1: x in one only", {{1, {N, 1, 0}}, {1, {0, 0, 0}}}, {{1, {0, 1, 0}}, {1, {0, 0, 0}}}, N + 2},
    };
    for (int code : {2, (int)CHAR_Q, (int)CHAR_Z}) {
        ring *r = test_ring(code, "xyz");
        for (const huge_case &c : cases) {
            if (code == 2 && !c.mod_p) continue;
            SCOPED_TRACE(std::string(c.name) + ", characteristic code " + std::to_string(code));
            poly *f = mk(r, c.f), *g = mk(r, c.g);
            interrupt_flag = c.degree == 0;
            poly *l = poly_lcm(f, g, r);
            pending_error e = take_pending_error();
            // Over Q and Z the gcd is not asked for, so h stays null and the second take finds
            // nothing new.
            poly *h = code == 2 ? poly_gcd(f, g, r) : nullptr;
            pending_error eh = take_pending_error();
            interrupt_flag = 0;
            if (c.degree == 0) {
                // The detail is compared too, so a refusal for another reason under the same code
                // would fail.
                EXPECT_EQ(e.code + " " + e.detail, "TOO_BIG (degree of the arguments)");
                if (code == 2) {
                    EXPECT_EQ(eh.code + " " + eh.detail, "TOO_BIG (degree of the arguments)");
                }
            } else {
                EXPECT_EQ(e.code, "");
                EXPECT_EQ(poly_deg(l), c.degree);
            }
            for (poly *p : {f, g, l, h}) poly_free(p, r);
        }
        ring_release(r);
    }
}

TEST_F(Syzygies, intersection_of_principal_ideals_and_of_an_ideal_with_itself)
{
    ring *r = test_ring(101, "xy");
    poly *x = mk(r, {{1, {1, 0}}}), *y = mk(r, {{1, {0, 1}}}), *xy = mk(r, {{1, {1, 1}}});
    module_rec *A = ideal_of(r, {x}), *B = ideal_of(r, {y});
    module_rec *C = module_intersect(A, B, r);
    ASSERT_NE(C, nullptr);
    // The intersection of (x) and (y) is (xy), and it must come back as a single generator,
    // without redundant ones.
    ASSERT_EQ(module_gens_count(C), 1);
    mvec *v = ev_value(C->gens->first->value, r);
    EXPECT_EQ(monic_text(v->comps[0], r), show(xy, r));
    mvec_free(v, r);
    /* I with itself generates I again. */
    poly *f = mk(r, {{1, {2, 0}}, {-1, {0, 1}}}), *g = mk(r, {{1, {1, 1}}, {-1, {0, 0}}});
    // Two separate modules with equal generators, x^2 - y and xy - 1, so the intersection gets
    // distinct objects and each is released once.
    module_rec *I = ideal_of(r, {f, g}), *J = ideal_of(r, {f, g});
    module_rec *K = module_intersect(I, J, r);
    ASSERT_NE(K, nullptr);
    // Containment is tested in both directions because the generators of K may differ from f and g
    // while spanning the same ideal.
    EXPECT_TRUE(module_contains_vlist(K->gens, I));
    EXPECT_TRUE(module_contains_vlist(I->gens, K));
    /* Different ranks: none. */
    module_rec *F = module_free_of_rank(2, r);
    // A has rank 1 and F rank 2; the answer is a null pointer, not an empty module.
    EXPECT_EQ(module_intersect(A, F, r), nullptr);
    for (module_rec *M : {A, B, C, I, J, K, F}) module_release(M, r);
    for (poly *p : {x, y, xy, f, g}) poly_free(p, r);
    ring_release(r);
}

TEST_F(Syzygies, syzygy_recipe_on_two_indeterminates_and_refusal_while_computing)
{
    ring *r = test_ring(CHAR_Q, "xy");
    poly *x = mk(r, {{1, {1, 0}}}), *y = mk(r, {{1, {0, 1}}});
    module_rec *M = ideal_of(r, {x, y});
    // The second argument is the number of generators, hence of components in each syzygy.
    module_syz_compute(M, 2);
    ASSERT_EQ(math_error, nullptr);
    ASSERT_NE(M->syz, nullptr);
    ASSERT_EQ(module_gens_count(M->syz), 1);
    mvec *z = ev_value(M->syz->gens->first->value, r);
    // The one relation between x and y is y*x - x*y = 0, so the generator is (y, -x). The second
    // component is negated before printing to compare it with x; the test fixes sign and scale as
    // well.
    EXPECT_EQ(show(z->comps[0], r), show(y, r));
    poly_negate_inplace(z->comps[1], r);
    EXPECT_EQ(show(z->comps[1], r), show(x, r));
    mvec_free(z, r);
    /* A computation stepped halfway blocks the recipe. */
    module_rec *N = ideal_of(r, {x, y});
    static const int recipe[15] = {1, 7, 15, 4, 16, 9, 10, 20, 22, 25, 27, 19, 0, 39, 42};
    // The slots are filled in by hand so that a single gb_one_move can start the computation and
    // leave it unfinished.
    std::copy(recipe, recipe + 15, N->strategy);
    gb_one_move(N);
    module_syz_compute(N, 2);
    ASSERT_NE(math_error, nullptr);
    object_release(math_error_take());
    module_release(M, r);
    module_release(N, r);
    poly_free(x, r);
    poly_free(y, r);
    ring_release(r);
}

TEST_F(Syzygies, product_rule_multiplies_the_rules_that_divide)
{
    ring *r = test_ring(CHAR_Q, "xy");
    poly *a = mk(r, {{1, {1, 0}}, {-1, {0, 0}}}), *b = mk(r, {{1, {0, 1}}, {-2, {0, 0}}});
    module_rec *M = ideal_of(r, {a, b});
    // A start slot and a few others are enough: gb_ctx_start prepares the rules from a and b, and
    // the reducer in slot 49 is then called directly, without any engine move.
    static const int init[15] = {52, 0, 15, 0, 0, 9, 10, 20, 0, 0, 0, 0, 0, 0, 53};
    std::copy(init, init + 15, M->strategy);
    gb_ctx_start(M);
    // The function gets a pointer to the second element: from there come the total degree 2 and
    // the exponents 1 and 1, so this is xy. The element in front is the number of indeterminates,
    // 2 in all three arrays.
    int xy[4] = {2, 2, 1, 1};
    evector *rule = gb_strategy_table[49].fn.find_reducer(M, xy + 1, 0);
    ASSERT_NE(rule, nullptr);
    mvec *v = ev_value(rule, r);
    // The rules send x to 1 and y to 2, so xy goes to 1 * 2 = 2; as a vector with leading
    // coefficient -1 this is -xy + 2.
    poly *want = mk(r, {{-1, {1, 1}}, {2, {0, 0}}});
    EXPECT_EQ(show(v->comps[0], r), show(want, r));
    mvec_free(v, r);
    /* One rule alone is that rule; none at all gives none. */
    int x1[4] = {2, 1, 1, 0};
    // Pointers are compared: when a single rule divides, the stored rule itself is returned and no
    // product is built.
    EXPECT_EQ(gb_strategy_table[49].fn.find_reducer(M, x1 + 1, 0), M->rules->first->value);
    int one[4] = {2, 0, 0, 0};
    EXPECT_EQ(gb_strategy_table[49].fn.find_reducer(M, one + 1, 0), nullptr);
    // Called once the product rule is no longer used, and before the module and ring go.
    gb_product_rule_release();
    module_release(M, r);
    for (poly *p : {a, b, want}) poly_free(p, r);
    ring_release(r);
}

TEST_F(Syzygies, rational_function_normal_forms)
{
    ring *r = test_ring(CHAR_Q, "xy");
    poly *two_x2 = mk(r, {{2, {1, 0}}, {2, {0, 0}}}), *four = mk(r, {{4, {1, 0}}, {4, {0, 0}}});
    ratfun *f = ratfun_new(two_x2, four, r);
    // (2x + 2) / (4x + 4) cancels to 1/2: the denominator becomes 1 and the numerator carries the
    // constant.
    EXPECT_EQ(show(f->num, r), "1/2*[0,0]");
    EXPECT_TRUE(poly_is_one(f->den, r));
    ratfun *zero = ratfun_new(nullptr, four, r);
    EXPECT_EQ(zero->num, nullptr);
    EXPECT_TRUE(poly_is_one(zero->den, r));
    poly *x = mk(r, {{1, {1, 0}}}), *y = mk(r, {{1, {0, 1}}});
    ratfun *q = ratfun_new(x, y, r);
    // A negative exponent inverts first: (x/y)^(-2) = y^2 / x^2, so the numerator is y^2.
    ratfun *p = ratfun_power(q, -2, r);
    poly *y2 = poly_square(y, r);
    EXPECT_EQ(show(p->num, r), show(y2, r));
    poly_free(y2, r);
    ratfun *p0 = ratfun_power(q, 0, r);
    EXPECT_TRUE(poly_is_one(p0->num, r) && poly_is_one(p0->den, r));
    // ratfun_make receives fresh polynomials that are not freed here, hence the copy of x; the
    // arguments of ratfun_new stay with the test and are freed below.
    ratfun *inv = ratfun_make(mk(r, {{1, {0, 0}}}), poly_copy(x, r), r);
    // Index 0 is x: the derivative of 1/x is -1/x^2, whose numerator is -1.
    ratfun *d = ratfun_derivative(inv, 0, r);
    EXPECT_EQ(show(d->num, r), "-1*[0,0]");
    for (ratfun *g : {f, zero, q, p, p0, inv, d}) ratfun_free(g, r);
    for (poly *g : {two_x2, four, x, y}) poly_free(g, r);
    ring_release(r);
}

/* --- reference data ---------------------------------------------------------------------------- */
/* data/syz_reference.txt, made by data/make_syz_reference.py (Singular and SymPy). */

static vlist *read_ideal(std::istream &in, int n, ring *r)
{
    vlist *list = vlist_new();
    for (int i = 0; i < n; i++) vlist_append_copy(list, mvec_from_poly_at(read_data_poly(in, r), 0, 1), r);
    return list;
}

/* Every vector of a in the module of b and back; empty lists stand for zero. */
static void expect_same_module(vlist *a, vlist *b, int rank, ring *r)
{
    // Copies go into the modules because a and b are still needed for the containment tests and
    // belong to the caller.
    module_rec *A = module_from_gens(vlist_copy(a, r), rank, r);
    module_rec *B = module_from_gens(vlist_copy(b, r), rank, r);
    // With one list empty, both modules must be zero; an empty list against a nonzero one fails
    // here.
    if (a->count == 0 || b->count == 0) {
        EXPECT_TRUE(module_is_zero(A, r) && module_is_zero(B, r));
    } else {
        EXPECT_TRUE(module_contains_vlist(a, B));
        EXPECT_TRUE(module_contains_vlist(b, A));
    }
    EXPECT_EQ(math_error, nullptr);
    module_release(A, r);
    module_release(B, r);
}

// Reads the generators, then a word and the number of syzygies, then for each a word, its length n
// and n polynomials. A failing ASSERT returns from this helper alone, so the caller goes on and
// the case stays uncounted.
static void syz_case(std::istream &in, ring *r, int ngens, int *checked)
{
    vlist *gens = read_ideal(in, ngens, r);
    std::string word;
    int count = 0;
    in >> word >> count;
    vlist *expected = vlist_new();
    for (int k = 0; k < count; k++) {
        int n = 0;
        in >> word >> n;
        mvec *v = mvec_zero(n);
        for (int i = 0; i < n; i++) v->comps[i] = read_data_poly(in, r);
        vlist_append_copy(expected, v, r);
    }
    module_rec *M = module_from_gens(gens, 1, r);
    module_syz_compute(M, ngens);
    ASSERT_EQ(math_error, nullptr);
    // No syzygy module, or one without a list, counts as the zero module. The list is borrowed
    // from M, so M is released last and is the only one to free it.
    vlist *ours = M->syz && M->syz->gens ? M->syz->gens : nullptr;
    vlist *empty = vlist_new();
    // Vectors may have fewer than ngens components; both lists are padded to that length so they
    // can be compared in rank ngens.
    vlist_extend_components(ours ? ours : empty, ngens, nullptr);
    vlist_extend_components(expected, ngens, nullptr);
    expect_same_module(ours ? ours : empty, expected, ngens, r);
    vlist_free(&empty, r);
    vlist_free(&expected, r);
    module_release(M, r);
    (*checked)++;
}

static void intersect_case(std::istream &in, ring *r, int na, int nb, int *checked)
{
    module_rec *A = module_from_gens(read_ideal(in, na, r), 1, r);
    module_rec *B = module_from_gens(read_ideal(in, nb, r), 1, r);
    std::string word;
    int count = 0;
    in >> word >> count;
    vlist *expected = read_ideal(in, count, r);
    module_rec *C = module_intersect(A, B, r);
    // Both ideals have rank 1, so null would be a failure, and C is dereferenced next.
    ASSERT_NE(C, nullptr);
    expect_same_module(C->gens, expected, 1, r);
    vlist_free(&expected, r);
    for (module_rec *M : {A, B, C}) module_release(M, r);
    (*checked)++;
}

static void gcd_case(std::istream &in, ring *r, int *checked)
{
    // Declarators are initialised from left to right, so the reads follow the file: f, g, then the
    // expected gcd.
    poly *f = read_data_poly(in, r), *g = read_data_poly(in, r), *want = read_data_poly(in, r);
    poly *h = poly_gcd(f, g, r);
    EXPECT_EQ(monic_text(h, r), monic_text(want, r));
    for (poly *p : {f, g, want, h}) poly_free(p, r);
    (*checked)++;
}

static void ratfun_case(std::istream &in, ring *r, const std::string &op, int *checked)
{
    poly *parts[4];
    for (poly *&p : parts) p = read_data_poly(in, r);
    poly *num = read_data_poly(in, r), *den = read_data_poly(in, r);
    ratfun *a = ratfun_new(parts[0], parts[1], r), *b = ratfun_new(parts[2], parts[3], r);
    // parts holds a = parts[0]/parts[1] and b = parts[2]/parts[3]. An operation other than the
    // four named squares a; b is still read and built then, which keeps the stream in step.
    ratfun *c = op == "add" ? ratfun_add(a, b, r) : op == "sub" ? ratfun_sub(a, b, r)
              : op == "mul" ? ratfun_mul(a, b, r) : op == "div" ? ratfun_div(a, b, r)
              : ratfun_power(a, 2, r);
    ASSERT_NE(c, nullptr);
    // Printed without making anything monic: numerator and denominator must match the reference in
    // scale and sign, so this also checks the normal form.
    EXPECT_EQ(show(c->num, r), show(num, r));
    EXPECT_EQ(show(c->den, r), show(den, r));
    for (ratfun *f : {a, b, c}) ratfun_free(f, r);
    for (poly *p : parts) poly_free(p, r);
    poly_free(num, r);
    poly_free(den, r);
    (*checked)++;
}

TEST_F(Syzygies, agree_with_reference_data)
{
    std::ifstream in(std::string(ALGEBRA_TEST_DATA) + "/syz_reference.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        // Bodies are read with >>, which can leave the rest of a line behind; such remains and
        // other text between cases are skipped until the next header.
        if (line.rfind("case ", 0) != 0) continue;
        std::istringstream head(line);
        std::string word, kind, op;
        int code = 0, nvars = 0, n1 = 0, n2 = 0;
        head >> word >> kind >> code >> nvars;
        SCOPED_TRACE(line);
        // The first nvars letters name the indeterminates, so a case can have at most three.
        ring *r = test_ring(code, std::string("abc").substr(0, nvars).c_str());
        if (kind == "syz") {
            head >> n1;
            syz_case(in, r, n1, &checked);
        } else if (kind == "intersect") {
            head >> n1 >> n2;
            intersect_case(in, r, n1, n2, &checked);
        } else if (kind == "gcd") {
            gcd_case(in, r, &checked);
        } else {
            head >> op;
            ratfun_case(in, r, op, &checked);
        }
        ring_release(r);
    }
    // A missing data line, or a case abandoned by a failed ASSERT in its helper, shows up as a
    // lower count.
    EXPECT_EQ(checked, 112);
}
