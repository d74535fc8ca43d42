// Benchmarks of the univariate factoriser over Z: Swinnerton-Dyer polynomials, whose
// modular factors all split into quadratics, and products of dense random factors.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>

#include "bench/exact/random_dupz.h"
#include "exact/dupz.h"
#include "exact/dupz_factor.h"
#include "tests/exact/case_reader.h"

/* S_n from the test data (constant coefficient first), or null when it is missing. */
static DUPZ swinnerton_dyer(int n)
{
    for (auto &c : read_cases("swinnerton_dyer.txt")) {
        if (c.next_long() != n) continue;
        std::vector<std::string> coeffs = c.next_poly();
        DUPZ f = DUPZnew((int)coeffs.size() - 1);
        for (size_t i = 0; i < coeffs.size(); i++) mpz_set_str(f->coeffs[i], coeffs[i].c_str(), 10);
        f->deg = (int)coeffs.size() - 1;
        return f;
    }
    return nullptr;
}

static void factor_loop(benchmark::State &state, DUPZ f)
{
    if (f == nullptr) { state.SkipWithError("test data missing"); return; }
    for (auto _ : state) {
        DUPZfactors r = DUPZfactor(f);
        benchmark::DoNotOptimize(r);
        DUPZfactors_free(r);
    }
    DUPZfree(f);
}

/* S5 (degree 32) and S6 (degree 64): irreducible, yet split modulo every prime */
static void BM_dupz_factor_swinnerton_dyer(benchmark::State &state)
{
    factor_loop(state, swinnerton_dyer((int)state.range(0)));
}
BENCHMARK(BM_dupz_factor_swinnerton_dyer)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

/* the product of three random dense degree-60 polynomials with 30-digit coefficients */
static void BM_dupz_factor_three_dense_60(benchmark::State &state)
{
    gmp_randstate_t rs;
    gmp_randinit_default(rs);
    gmp_randseed_ui(rs, 11);
    DUPZ a = random_dupz(rs, 60, 30), b = random_dupz(rs, 60, 30), c = random_dupz(rs, 60, 30);
    DUPZ ab = DUPZmul(a, b);
    DUPZ f = DUPZmul(ab, c);
    for (DUPZ x : {a, b, c, ab}) DUPZfree(x);
    gmp_randclear(rs);
    factor_loop(state, f);
}
BENCHMARK(BM_dupz_factor_three_dense_60)->Unit(benchmark::kMillisecond);
