// Benchmarks of sparse polynomial arithmetic: the dense product f*(f+1), f = (1+x+y+z+t)^20.
#include <benchmark/benchmark.h>

#include "algebra/coeff.h"
#include "algebra/ordering.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "bench/bench_setup.h"

static void algebra_setup(void)
{
    bench_values_setup();
    poly_module_init();
}

static ring *bench_ring(int char_code)
{
    static const char *const names[] = {"x", "y", "z", "t"};
    return ring_new_poly(char_code, char_code == CHAR_Q ? ring_q : nullptr, names, 4, ORD_DEGREVLEX);
}

/* 1 + x + y + z + t */
static poly *linear_sum(ring *r)
{
    poly *p = poly_from_coeff(coeff_one(r), r);
    for (int i = 0; i < 4; i++) p = poly_add_inplace(p, poly_indet_power(i, 1, r), r);
    return p;
}

/* f = (1+x+y+z+t)^n times the coefficient num/den (1 for the plain product). */
static void dense_product(benchmark::State &state, int char_code, const char *num = "1", const char *den = "1")
{
    algebra_setup();
    ring *r = bench_ring(char_code);
    poly *base = linear_sum(r);
    poly *f = poly_power(base, (int)state.range(0), r);
    mpq_t q;
    mpq_init(q);
    mpz_set_str(mpq_numref(q), num, 10);
    mpz_set_str(mpq_denref(q), den, 10);
    mpq_canonicalize(q);
    coeff scale = coeff_from_mpq(q, r);
    mpq_clear(q);
    f = poly_mul_coeff_inplace(f, scale, r);
    coeff_free(&scale, r);
    poly *g = poly_add_inplace(poly_copy(f, r), poly_from_coeff(coeff_one(r), r), r);
    size_t terms = 0;
    for (auto _ : state) {
        poly *product = poly_mul(f, g, r);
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
