// Benchmarks of exact linear algebra: integer determinants, rational solving and
// integer left kernels of random matrices.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "exact/qmat.h"
#include "exact/zmat.h"

/* 64-bit linear congruential generator for reproducible entries in [-bound, bound]. */
static long next_entry(uint64_t &state, long bound)
{
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (long)((state >> 33) % (uint64_t)(2 * bound + 1)) - bound;
}

static zmat *random_zmat(uint64_t seed, int rows, int cols, long bound)
{
    zmat *A = zmat_new(rows, cols);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++) mpz_set_si(A->rows[i][j], next_entry(seed, bound));
    return A;
}

static QQmat *random_QQmat(uint64_t seed, int rows, int cols, long bound)
{
    QQmat *Q = QQmat_new(rows, cols);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++) mpq_set_si(Q->rows[i][j], next_entry(seed, bound), 1);
    return Q;
}

/* det of an n x n matrix with entries in [-100, 100]: the p-adic route. */
static void BM_zmat_det(benchmark::State &state)
{
    const int n = (int)state.range(0);
    zmat *A = random_zmat(1, n, n, 100);
    mpz_t d;
    mpz_init(d);
    for (auto _ : state) {
        zmat_det(d, A);
        benchmark::DoNotOptimize(d);
    }
    mpz_clear(d);
    zmat_free(A);
}
BENCHMARK(BM_zmat_det)->Arg(50)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

/* The same determinants by primes alone, to compare the routes. */
static void BM_zmat_det_multimodular(benchmark::State &state)
{
    const int n = (int)state.range(0);
    zmat *A = random_zmat(1, n, n, 100);
    mpz_t d;
    mpz_init(d);
    for (auto _ : state) {
        zmat_det_multimodular(d, A);
        benchmark::DoNotOptimize(d);
    }
    mpz_clear(d);
    zmat_free(A);
}
BENCHMARK(BM_zmat_det_multimodular)->Arg(50)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

/* A x = b for an n x n integer system with entries in [-100, 100] and one column. */
static void BM_QQmat_solve(benchmark::State &state)
{
    const int n = (int)state.range(0);
    QQmat *A = random_QQmat(2, n, n, 100), *B = random_QQmat(3, n, 1, 100), *X = QQmat_new(n, 1);
    for (auto _ : state) benchmark::DoNotOptimize(QQmat_solve_multimodular(X, A, B));
    QQmat_free(A);
    QQmat_free(B);
    QQmat_free(X);
}
BENCHMARK(BM_QQmat_solve)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

/* The integer left kernel of a 50 x 60 matrix (rows x columns as given): the whole
 * transform (range 2 = 0) or the basis alone, as LinKer takes it (range 2 = 1). */
static void BM_zmat_left_kernel(benchmark::State &state)
{
    const int rows = (int)state.range(0), cols = (int)state.range(1);
    const bool basis_only = state.range(2) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        zmat *work = random_zmat(4, rows, cols, 100), *T = nullptr;
        state.ResumeTiming();
        benchmark::DoNotOptimize(basis_only ? zmat_left_kernel_basis(&T, work) : zmat_left_kernel(&T, work));
        state.PauseTiming();
        zmat_free(T);
        zmat_free(work);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_zmat_left_kernel)->Args({50, 60, 0})->Args({60, 50, 0})->Args({60, 50, 1})->Unit(benchmark::kMillisecond);
