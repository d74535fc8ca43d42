// Benchmarks of sparse polynomial arithmetic: the dense product f*(f+1), f = (1+x+y+z+t)^20, and the two ways of a power.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/ordering.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "bench/bench_setup.h"

// Times sparse polynomial arithmetic in two groups over one four-variable ring, with coefficients
// in Q or modulo 32003. The first multiplies a dense power by itself plus one, optionally scaled
// so that coefficients become large or fractional. The second raises each base in a table to its
// exponent by three routes, and its benchmarks are registered while static objects are initialised
// instead of by macro. Every run does this setup before creating its ring, and frees its
// polynomials before releasing that ring.
static void algebra_setup(void)
{
    bench_values_setup();
    poly_module_init();
}

// char_code is either CHAR_Q, which comes with the shared ring_q, or a prime such as 32003, which
// is passed without a coefficient ring.
static ring *bench_ring(int char_code)
{
    static const char *const names[] = {"x", "y", "z", "t"};
    return ring_new_poly(char_code, char_code == CHAR_Q ? ring_q : nullptr, names, 4, ORD_DEGREVLEX);
}

/* 1 + x + y + z + t */
static poly *linear_sum(ring *r)
{
    poly *p = poly_from_coeff(coeff_one(r), r);
    // The sum may start at a different term after each addition, so the returned pointer has to
    // replace p.
    for (int i = 0; i < 4; i++) p = poly_add_inplace(p, poly_indet_power(i, 1, r), r);
    return p;
}

/* f = (1+x+y+z+t)^n times the coefficient num/den (1 for the plain product). */
static void dense_product(benchmark::State &state, int char_code, const char *num = "1", const char *den = "1")
{
    algebra_setup();
    ring *r = bench_ring(char_code);
    poly *base = linear_sum(r);
    // The benchmark argument is the exponent: with 20, f has C(24,4) = 10626 terms over Q.
    poly *f = poly_power(base, (int)state.range(0), r);
    mpq_t q;
    mpq_init(q);
    mpz_set_str(mpq_numref(q), num, 10);
    mpz_set_str(mpq_denref(q), den, 10);
    // GMP needs lowest terms and a positive denominator before q is used, and setting the two
    // parts directly does not ensure that.
    mpq_canonicalize(q);
    coeff scale = coeff_from_mpq(q, r);
    mpq_clear(q);
    // Scaling comes after the power, so num/den multiplies each coefficient once and is not itself
    // raised to the n-th power.
    f = poly_mul_coeff_inplace(f, scale, r);
    coeff_free(&scale, r);
    // g is built from a copy because the in-place addition changes its first operand, and f is
    // still needed as the other factor.
    poly *g = poly_add_inplace(poly_copy(f, r), poly_from_coeff(coeff_one(r), r), r);
    size_t terms = 0;
    for (auto _ : state) {
        poly *product = poly_mul(f, g, r);
        // Over Q all coefficients are positive and nothing cancels: for exponent 20 the product
        // has every monomial up to degree 40, C(44,4) = 135751 terms.
        terms = poly_len(product);
        poly_free(product, r);
    }
    state.counters["f terms"] = poly_len(f);
    state.counters["product terms"] = (double)terms;
    for (poly *p : {base, f, g}) poly_free(p, r);
    ring_release(r);
}

static void BM_dense_product_Q(benchmark::State &state)     { dense_product(state, CHAR_Q); }
static void BM_dense_product_Zp(benchmark::State &state)    { dense_product(state, 32003); }

/* Coefficients beyond 64 bits, and fractions, over Q. */
static void BM_dense_product_Q_big(benchmark::State &state)   { dense_product(state, CHAR_Q, "100000000000000000000"); }
static void BM_dense_product_Q_fractions(benchmark::State &state) { dense_product(state, CHAR_Q, "1", "3"); }

BENCHMARK(BM_dense_product_Q)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dense_product_Q_big)->Arg(12)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dense_product_Q_fractions)->Arg(12)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dense_product_Zp)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

/* --- powers -------------------------------------------------------------------------------------
 * Each power timed by repeated squaring, by repeated multiplication with the base, and as
 * poly_power chooses between them: the choice should stay close to the faster of the two.
 * The constants of its estimate (algebra/poly_power.cpp) were set on these. */

struct bench_term {
    // A small signed integer, mapped into the ring's coefficients by coeff_from_int, so -5 also
    // works modulo a prime.
    int c;
    // One exponent per ring variable. poly_of reads r->nvars entries without checking the length,
    // so all four must be given, zeros included.
    std::vector<int> exps;
};

// One power to time. The name becomes the middle part of the benchmark's name, and char_code goes
// to bench_ring unchanged.
struct power_bench_case {
    const char *name;
    int char_code;
    std::vector<bench_term> base;   /* in x, y, z, t */
    int n;
};

// The registered benchmarks keep pointers to these entries, so the table must have static
// lifetime. A new row adds three benchmarks without further changes.
static const power_bench_case power_cases[] = {
    {"(x+y+z+1)^100/Q",            CHAR_Q, {{1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {1, {0, 0, 1, 0}}, {1, {0, 0, 0, 0}}}, 100},
    {"(3x+5y+7)^400/Q",            CHAR_Q, {{3, {1, 0, 0, 0}}, {5, {0, 1, 0, 0}}, {7, {0, 0, 0, 0}}}, 400},
    {"(1+x+y+z+t)^30/Q",           CHAR_Q, {{1, {0, 0, 0, 0}}, {1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {1, {0, 0, 1, 0}}, {1, {0, 0, 0, 1}}}, 30},
    {"(1+x+y+z+t)^20/Q",           CHAR_Q, {{1, {0, 0, 0, 0}}, {1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {1, {0, 0, 1, 0}}, {1, {0, 0, 0, 1}}}, 20},
    {"(1+x+y+z+t)^20/Zp",          32003,  {{1, {0, 0, 0, 0}}, {1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {1, {0, 0, 1, 0}}, {1, {0, 0, 0, 1}}}, 20},
    {"(1+x+y+z+t)^40/Zp",          32003,  {{1, {0, 0, 0, 0}}, {1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {1, {0, 0, 1, 0}}, {1, {0, 0, 0, 1}}}, 40},
    {"(x+y+z+1)^60/Zp",            32003,  {{1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {1, {0, 0, 1, 0}}, {1, {0, 0, 0, 0}}}, 60},
    {"(x+y+1)^200/Zp",             32003,  {{1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {1, {0, 0, 0, 0}}}, 200},
    {"(x+1)^3000/Q",               CHAR_Q, {{1, {1, 0, 0, 0}}, {1, {0, 0, 0, 0}}}, 3000},
    {"(x^2+x+1)^20000/Zp",         32003,  {{1, {2, 0, 0, 0}}, {1, {1, 0, 0, 0}}, {1, {0, 0, 0, 0}}}, 20000},
    {"(x^2+..+zx+1)^25/Q",         CHAR_Q, {{1, {2, 0, 0, 0}}, {1, {0, 2, 0, 0}}, {1, {0, 0, 2, 0}}, {1, {1, 1, 0, 0}},
                                            {1, {0, 1, 1, 0}}, {1, {1, 0, 1, 0}}, {1, {0, 0, 0, 0}}}, 25},
    {"(x^2+y^2+z^2+1)^60/Q",       CHAR_Q, {{1, {2, 0, 0, 0}}, {1, {0, 2, 0, 0}}, {1, {0, 0, 2, 0}}, {1, {0, 0, 0, 0}}}, 60},
    {"(x^3+y^3+xy+1)^60/Q",        CHAR_Q, {{1, {3, 0, 0, 0}}, {1, {0, 3, 0, 0}}, {1, {1, 1, 0, 0}}, {1, {0, 0, 0, 0}}}, 60},
    {"(xy+yz+zx+1)^40/Q",          CHAR_Q, {{1, {1, 1, 0, 0}}, {1, {0, 1, 1, 0}}, {1, {1, 0, 1, 0}}, {1, {0, 0, 0, 0}}}, 40},
    {"(x^5y^2+3xy^7-5x^3-y+2)^80/Q", CHAR_Q, {{1, {5, 2, 0, 0}}, {3, {1, 7, 0, 0}}, {-5, {3, 0, 0, 0}}, {-1, {0, 1, 0, 0}},
                                            {2, {0, 0, 0, 0}}}, 80},
    {"(1+x+y+z^2+t^3+x^5)^14/Zp",  32003,  {{1, {0, 0, 0, 0}}, {1, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {2, {0, 0, 2, 0}},
                                            {3, {0, 0, 0, 3}}, {5, {5, 0, 0, 0}}}, 14},
    /* one term: the route's weighing must not cost more than the power */
    {"(3x^2y)^1000/Q",             CHAR_Q, {{3, {2, 1, 0, 0}}}, 1000},
    {"(x^2y)^1000000/Q",           CHAR_Q, {{1, {2, 1, 0, 0}}}, 1000000},
};

static poly *poly_of(const std::vector<bench_term> &terms, ring *r)
{
    // Null stands for the zero polynomial, the starting value of the sum.
    poly *p = nullptr;
    for (const bench_term &t : terms) {
        int *pp = pp_new(r->nvars);
        // Slot 0 collects the total degree while slots 1 to 4 take the exponents: x^2y becomes 3,
        // 2, 1, 0, 0.
        for (int i = 0; i < r->nvars; i++) pp[0] += pp[i + 1] = t.exps[i];
        // Each term is first made a polynomial of its own and then added, so the table may list
        // terms in any order.
        p = poly_add_inplace(p, poly_insert_term(nullptr, term_new(coeff_from_int(t.c, r), pp), r), r);
    }
    return p;
}

// The values index the routes array of the registration below, so both must keep the same order.
enum power_route { BY_SQUARES, BY_PRODUCTS, AS_CHOSEN };

static void power(benchmark::State &state, const power_bench_case *c, power_route route)
{
    algebra_setup();
    ring *r = bench_ring(c->char_code);
    poly *base = poly_of(c->base, r);
    size_t terms = 0;
    for (auto _ : state) {
        poly *p = nullptr;
        // The multiplication route can decline a base by returning false, which is reported as an
        // error for that benchmark. The other two routes return their result directly.
        if (route == BY_SQUARES) p = poly_power_by_squaring(base, c->n, r);
        else if (route == AS_CHOSEN) p = poly_power(base, c->n, r);
        else if (!poly_power_by_products(base, c->n, &p, r)) state.SkipWithError("no repeated multiplication here");
        terms = poly_len(p);
        poly_free(p, r);
    }
    state.counters["terms"] = (double)terms;
    poly_free(base, r);
    ring_release(r);
}

// The initialiser runs before main, after power_cases because that is defined earlier in the same
// source. The 18 cases with three routes each give 54 benchmarks, with names like
// "BM_power/(x+1)^3000/Q/squares".
static const bool power_benchmarks_registered = [] {
    static const char *const routes[] = {"squares", "products", "chosen"};
    for (const power_bench_case &c : power_cases)
        for (int route = BY_SQUARES; route <= AS_CHOSEN; route++)
            benchmark::RegisterBenchmark((std::string("BM_power/") + c.name + "/" + routes[route]).c_str(), power, &c,
                                         (power_route)route)
                ->Unit(benchmark::kMillisecond);
    return true;
}();
