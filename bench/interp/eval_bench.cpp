// Benchmarks of the evaluator: an interpreted counting loop and a recursive user function.
#include <benchmark/benchmark.h>

#include "bench/bench_setup.h"

static void interpreter_setup(void)
{
    bench_interpreter_setup(
        "Define Fib(N) If N < 2 Then Return N EndIf; Return Fib(N - 1) + Fib(N - 2); EndDefine;");
}

/* A million passes of a For loop whose body is one assignment of a sum. */
static void BM_CountingLoop(benchmark::State &state)
{
    interpreter_setup();
    for (auto _ : state)
        interp_source_string("S := 0; For I := 1 To 1000000 Do S := S + I EndFor;");
}
BENCHMARK(BM_CountingLoop)->Unit(benchmark::kMillisecond);

/* Fib(25): about 250000 calls of a user function, each with a condition and two calls. */
static void BM_RecursiveFib(benchmark::State &state)
{
    interpreter_setup();
    for (auto _ : state)
        interp_source_string("F := Fib(25);");
}
BENCHMARK(BM_RecursiveFib)->Unit(benchmark::kMillisecond);
