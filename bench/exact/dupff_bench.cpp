// Benchmarks of polynomials over Z/(32003): gcd and factorisation.
#include <benchmark/benchmark.h>

#include <random>

#include "exact/dupff.h"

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
