// Benchmarks of the operators on values: factorials, products of big integers, determinants.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "algebra/bignum.h"
#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/matrix.h"
#include "interp/values/olist.h"
#include "interp/ops/ops.h"
#include "bench/bench_setup.h"

static object *bigint_of(const std::string &digits)
{
    mpz_ptr z = bigint_new();
    mpz_set_str(z, digits.c_str(), 10);
    return object_new_bigint(z);
}

static void BM_factorial_20000(benchmark::State &state)
{
    bench_values_setup();
    object *n = object_new_int(20000);
    for (auto _ : state) object_release(ops_factorial(n));
    object_release(n);
}
BENCHMARK(BM_factorial_20000)->Unit(benchmark::kMillisecond);

/* Two 1000-digit integers multiplied 100000 times, as a loop of the language does. */
static void BM_product_1000_digits_100000_times(benchmark::State &state)
{
    bench_values_setup();
    object *a = bigint_of(std::string(1000, '7')), *b = bigint_of(std::string(1000, '3'));
    for (auto _ : state)
        for (int i = 0; i < 100000; i++) object_release(ops_multiply(a, b));
    object_release(a);
    object_release(b);
}
BENCHMARK(BM_product_1000_digits_100000_times)->Unit(benchmark::kMillisecond);

/* A 9 x 9 integer matrix without zeros, so that the expansion skips nothing. */
static olist *dense_matrix(int n)
{
    olist *rows = olist_new(n);
    for (int i = 1; i <= n; i++) {
        olist *row = olist_new(n);
        for (int j = 1; j <= n; j++) olist_put(row, j, object_new_bigint(bigint_from_int((i * j * 7 + i + 3 * j) % 19 + 1)));
        olist_put(rows, i, object_new_list(row));
    }
    return rows;
}

static void BM_det_9x9_cofactor(benchmark::State &state)
{
    bench_values_setup();
    olist *m = dense_matrix(9);
    for (auto _ : state) object_release(matrix_det_cofactor(m));
    olist_free(m);
}
BENCHMARK(BM_det_9x9_cofactor)->Unit(benchmark::kMillisecond);

/* An n x n matrix of pseudo-random RAT entries a/b, |a| <= 100 and 1 <= b <= 100 (the
 * INT values among them as the interpreter makes them). */
static olist *random_rational_matrix(int n)
{
    uint64_t state = 12345;
    auto next = [&state](int bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (int)((state >> 33) % (uint64_t)bound);
    };
    olist *rows = olist_new(n);
    for (int i = 1; i <= n; i++) {
        olist *row = olist_new(n);
        for (int j = 1; j <= n; j++) {
            mpq_ptr q = bigrat_new();
            mpq_set_si(q, next(201) - 100, (unsigned long)next(100) + 1);
            mpq_canonicalize(q);
            olist_put(row, j, object_simplify(object_new_rat(q)));
        }
        olist_put(rows, i, object_new_list(row));
    }
    return rows;
}

static void BM_det_random_rational(benchmark::State &state)
{
    bench_values_setup();
    olist *m = random_rational_matrix((int)state.range(0));
    for (auto _ : state) object_release(matrix_det(m));
    olist_free(m);
}
BENCHMARK(BM_det_random_rational)->Arg(12)->Arg(30)->Unit(benchmark::kMillisecond);
