// Benchmarks of the modular gcd over Z.
#include <benchmark/benchmark.h>

#include "bench/exact/random_dupz.h"
#include "exact/dupz.h"

/* gcd of two degree-200 polynomials with 50-digit coefficients sharing a degree-100 factor */
static void BM_dupz_gcd_200(benchmark::State &state)
{
    gmp_randstate_t rs;
    gmp_randinit_default(rs);
    gmp_randseed_ui(rs, 3);
    DUPZ a = random_dupz(rs, 100, 25), b = random_dupz(rs, 100, 25), c = random_dupz(rs, 100, 25);
    DUPZ f = DUPZmul(a, c), g = DUPZmul(b, c);
    for (auto _ : state) {
        DUPZ d = DUPZgcd(f, g);
        benchmark::DoNotOptimize(d);
        DUPZfree(d);
    }
    for (DUPZ x : {a, b, c, f, g}) DUPZfree(x);
    gmp_randclear(rs);
}
BENCHMARK(BM_dupz_gcd_200)->Unit(benchmark::kMillisecond);
