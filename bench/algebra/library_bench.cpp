// Benchmarks of the package library's Groebner functions against the engine calls they make:
// ReducedGBasis of katsura-7 over Q against GB_DoAll with the standard recipe, and Syz of
// cyclic-5 over Z/(32003) against GB_DoAll with the syzygy recipe. The library should add
// little to what the engine spends (at most a fifth).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_setup.h"

/* The inputs live outside the repository: $VEMRA_BENCH_INPUTS, else the shared folder. */
static std::string input_path(const char *folder)
{
    const char *dir = std::getenv("VEMRA_BENCH_INPUTS");
    return std::string(dir ? dir : LIBRARY_BENCH_INPUTS) + "/" + folder + "/input.txt";
}

/* The polynomials of input.txt (one a line in x1..xn) as a LIST literal in x[1]..x[n]; the
   number of indeterminates goes to *n. Empty when the file is missing. */
static std::string list_literal(const char *folder, int *n)
{
    std::ifstream in(input_path(folder));
    std::string line, list;
    *n = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::string poly;
        for (size_t i = 0; i < line.size(); i++) {
            if (line[i] != 'x') {
                poly += line[i];
                continue;
            }
            size_t j = i + 1;
            while (j < line.size() && std::isdigit((unsigned char)line[j])) j++;
            *n = std::max(*n, std::atoi(line.c_str() + i + 1));
            poly += "x[" + line.substr(i + 1, j - i - 1) + "]";
            i = j - 1;
        }
        list += (list.empty() ? "" : ", ") + poly;
    }
    return "[" + list + "]";
}

/* Defines the ring and L (the generators) for one input; false when it cannot be read. */
static bool load(const char *folder, const char *coeffs)
{
    bench_interpreter_setup(nullptr);
    int n = 0;
    std::string list = list_literal(folder, &n);
    if (n == 0) return false;
    std::string text = std::string("Use BenchR ::= ") + coeffs + "[x[1.." + std::to_string(n) +
                       "]]; L := " + list + ";";
    return interp_source_string(text.c_str()) == 0;
}

/* The INT held by a variable of the top-level memory, or -1. */
static long variable_int(const char *name)
{
    object *v = env_get(local_memory, name);
    long out = v && v->type == OBJ_INT ? (long)v->value : -1;
    object_release(v);
    return out;
}

/* The machine is shared: each figure is the least of a few repetitions. */
static double least(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

static const char *STANDARD_KFL = "[1,7,15,4,16,9,10,20,22,25,27,19,0,39,42]";
static const char *SYZYGY_KFL = "[45,8,15,44,16,9,11,20,21,25,27,19,0,39,43]";

/* Runs a statement per iteration on a fresh ideal of L, then checks the INT it leaves in K. */
static void run(benchmark::State &state, const char *folder, const char *coeffs,
                const std::string &statement, long expected)
{
    if (!load(folder, coeffs)) {
        state.SkipWithError("input.txt not found");
        return;
    }
    for (auto _ : state) interp_source_string(statement.c_str());
    long k = variable_int("K");
    if (k != expected) state.SkipWithError(("wrong result: " + std::to_string(k)).c_str());
}

static void BM_katsura7_q_GB_DoAll(benchmark::State &state)
{
    run(state, "gb_katsura7_q", "Q",
        std::string("I := Cast(L, IDEAL); I.KFL := ") + STANDARD_KFL +
            "; N := GB_DoAll(I); K := Len(I.GBasis);",
        74);
}
BENCHMARK(BM_katsura7_q_GB_DoAll)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", least);

static void BM_katsura7_q_ReducedGBasis(benchmark::State &state)
{
    run(state, "gb_katsura7_q", "Q", "K := Len(ReducedGBasis(Cast(L, IDEAL)));", 74);
}
BENCHMARK(BM_katsura7_q_ReducedGBasis)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ComputeStatistics("min", least);

static void BM_cyclic5_zp_syzygy_recipe(benchmark::State &state)
{
    run(state, "syz_cyclic5_zp", "Z/(32003)",
        std::string("S := Cast(L, IDEAL); S.KFL := ") + SYZYGY_KFL +
            "; N := GB_DoAll(S); K := Len(S.Syz.Gens);",
        107);
}
BENCHMARK(BM_cyclic5_zp_syzygy_recipe)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", least);

static void BM_cyclic5_zp_Syz(benchmark::State &state)
{
    run(state, "syz_cyclic5_zp", "Z/(32003)", "Z := Syz(Cast(L, IDEAL)); K := Len(Z.Gens);", 107);
}
BENCHMARK(BM_cyclic5_zp_Syz)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", least);
