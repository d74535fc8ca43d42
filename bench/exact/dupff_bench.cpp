// Benchmarks of polynomials over Z/(32003): gcd and factorisation.
#include <benchmark/benchmark.h>

#include <random>

#include <vector>

#include "exact/dupff.h"
#include "exact/dupff_fast.h"

static DUPFF random_dupff(std::mt19937 &rng, int deg)
{
    DUPFF f = DUPFFnew(deg);
    for (int i = 0; i <= deg; i++) f->coeffs[i] = rng() % FF_current.p;
    if (f->coeffs[deg] == 0) f->coeffs[deg] = 1;
    f->deg = deg;
    return f;
}

/* gcd of two random polynomials of degree 2000 (coprime: the full remainder sequence) */
static void BM_dupff_gcd_2000(benchmark::State &state)
{
    FF F = FFctor(32003);
    FFselect(F);
    std::mt19937 rng(1);
    DUPFF f = random_dupff(rng, 2000), g = random_dupff(rng, 2000);
    for (auto _ : state) {
        DUPFF d = DUPFFgcd(f, g);
        benchmark::DoNotOptimize(d->deg);
        DUPFFfree(d);
    }
    DUPFFfree(f);
    DUPFFfree(g);
    FFdtor(F);
}
BENCHMARK(BM_dupff_gcd_2000)->Unit(benchmark::kMillisecond);

/* factorisation of a random polynomial of degree n */
static void BM_dupff_factor(benchmark::State &state)
{
    FF F = FFctor(32003);
    FFselect(F);
    std::mt19937 rng(2);
    DUPFF f = random_dupff(rng, (int)state.range(0));
    for (auto _ : state) {
        DUPFFlist l = DUPFFfactor(f);
        benchmark::DoNotOptimize(l);
        DUPFFlist_free(l);
    }
    DUPFFfree(f);
    FFdtor(F);
}
BENCHMARK(BM_dupff_factor)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

/* Products by Kronecker substitution against the schoolbook loop, by degree: the cutoff
 * DUPFF_FAST_MUL_DEGREE (exact/dupff_fast.h) sits where the first wins. */
static void BM_dupff_mul_schoolbook_vs_fast(benchmark::State &state)
{
    FF F = FFctor(32003);
    FFselect(F);
    const int n = (int)state.range(0);
    const bool fast = state.range(1) != 0;
    std::mt19937 rng(5);
    DUPFF f = random_dupff(rng, n), g = random_dupff(rng, n), out = DUPFFnew(2 * n);
    for (auto _ : state) {
        if (fast) FFpoly_mul_fast(out->coeffs, f->coeffs, n + 1, g->coeffs, n + 1);
        else DUPFFmul3(out, f, g);     /* the schoolbook loop below the cutoff */
        benchmark::DoNotOptimize(out->coeffs);
    }
    for (DUPFF x : {f, g, out}) DUPFFfree(x);
    FFdtor(F);
}
BENCHMARK(BM_dupff_mul_schoolbook_vs_fast)->ArgsProduct({{8, 16, 24, 32, 40}, {0, 1}});

/* Remainders of a product by the divisor: the power series inverse against the schoolbook
 * loop; the cutoff DUPFF_FAST_REM_DEGREE sits where the first wins. */
static void BM_dupff_rem_schoolbook_vs_fast(benchmark::State &state)
{
    FF F = FFctor(32003);
    FFselect(F);
    const int n = (int)state.range(0);
    const bool fast = state.range(1) != 0;
    std::mt19937 rng(6);
    DUPFF a = random_dupff(rng, 2 * n - 2), m = random_dupff(rng, n), work = DUPFFnew(2 * n - 2);
    std::vector<FFelem> r(n);
    for (auto _ : state) {
        if (fast) FFpoly_rem_fast(r.data(), a->coeffs, a->deg, m->coeffs, n);
        else {
            DUPFFassign(work, a);
            DUPFFrem2(work, m);     /* the schoolbook loop below the cutoff */
        }
        benchmark::DoNotOptimize(r.data());
        benchmark::DoNotOptimize(work->coeffs);
    }
    for (DUPFF x : {a, m, work}) DUPFFfree(x);
    FFdtor(F);
}
BENCHMARK(BM_dupff_rem_schoolbook_vs_fast)->ArgsProduct({{32, 64, 96, 128, 256}, {0, 1}});
