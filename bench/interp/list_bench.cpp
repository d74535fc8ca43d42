// Benchmarks of list changes: appending to a list in a variable (changed in place) against
// appending to a list in a record field (copied and assigned back at every step).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_setup.h"

static void interpreter_setup(void)
{
    bench_interpreter_setup(nullptr);
}

static std::string append_loop(const char *target, long n)
{
    return "For I := 1 To " + std::to_string(n) + " Do Append(" + target + ", I) EndFor;";
}

/* The variable holds the only reference: each Append is one slot written. */
static void BM_AppendToVariable(benchmark::State &state)
{
    interpreter_setup();
    std::string loop = append_loop("L", state.range(0));
    for (auto _ : state) {
        interp_source_string("L := [];");
        interp_source_string(loop.c_str());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AppendToVariable)->RangeMultiplier(4)->Range(1000, 64000)->Complexity()
    ->Unit(benchmark::kMillisecond);

/* A field is not a variable: every Append copies the list, so the loop is quadratic. */
static void BM_AppendToField(benchmark::State &state)
{
    interpreter_setup();
    std::string loop = append_loop("R.L", state.range(0));
    for (auto _ : state) {
        interp_source_string("R := Record[L = []];");
        interp_source_string(loop.c_str());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AppendToField)->RangeMultiplier(4)->Range(1000, 16000)->Complexity()
    ->Unit(benchmark::kMillisecond);
