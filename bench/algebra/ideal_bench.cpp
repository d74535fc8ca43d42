// Benchmarks of ideal records: the power of the maximal ideal of Q[a,b,c,d,e,f].
#include <benchmark/benchmark.h>

#include "algebra/groebner/module_rec.h"
#include "algebra/ordering.h"
#include "algebra/poly.h"
#include "bench/bench_setup.h"

/* (a, b, c, d, e, f)^8: 1287 generators, every product of 8 indeterminates once. The
 * deduplication of equal products is what the power spends its time on. */
static void BM_maximal_ideal_power_8(benchmark::State &state)
{
    bench_values_setup();
    poly_module_init();
    static const char *const names[] = {"a", "b", "c", "d", "e", "f"};
    ring *r = ring_new_poly(CHAR_Q, ring_q, names, 6, ORD_DEGREVLEX);
    vlist *gens = vlist_new();
    for (int i = 0; i < 6; i++) vlist_append_copy(gens, mvec_from_poly_at(poly_indet_power(i, 1, r), 0, 1), r);
    module_rec *I = module_from_gens(gens, 1, r);
    int count = 0;
    for (auto _ : state) {
        module_rec *power = module_power(I, 8, r);
        count = module_gens_count(power);
        module_release(power, r);
    }
    if (count != 1287) state.SkipWithError("wrong number of generators");
    state.counters["generators"] = count;
    module_release(I, r);
    ring_release(r);
}
BENCHMARK(BM_maximal_ideal_power_8)->Unit(benchmark::kMillisecond);
