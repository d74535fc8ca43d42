// Benchmarks of the modular gcd over Z.
#include <benchmark/benchmark.h>

#include "exact/dupz.h"

static DUPZ random_dupz(gmp_randstate_t rs, int deg, int digits)
{
    DUPZ f = DUPZnew(deg);
    mpz_t bound;
    mpz_init(bound);
    mpz_ui_pow_ui(bound, 10, (unsigned long)digits);
    for (int i = 0; i <= deg; i++) {
        mpz_urandomm(f->coeffs[i], rs, bound);
        if (i & 1) mpz_neg(f->coeffs[i], f->coeffs[i]);
    }
    if (mpz_sgn(f->coeffs[deg]) == 0) mpz_set_ui(f->coeffs[deg], 1);
    f->deg = deg;
    mpz_clear(bound);
    return f;
}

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
