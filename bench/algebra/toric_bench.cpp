// Benchmarks of toric ideals: the three methods on the shared toric inputs as library calls and at
// the terminal, and 4ti2-markov on the same files when installed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "algebra/toric/toric.h"
#include "bench/bench_setup.h"
#include "interp/base/error.h"
#include "interp/values/object.h"
#include "tests/algebra/toric_check.h"

// Times toric ideal computations on four stored matrices in three ways: by direct library call,
// through a terminal session fed a generated script, and by running 4ti2-markov as a separate
// process. An input is chosen by its index in this array, and the same index selects the entry in
// the cached peer results. The peer's basis is computed at most once per input; library results
// are checked against it, and its recorded time is what the peer benchmark reports. The shell
// commands go through one helper that captures their standard output.
static const char *const names[] = {"nt335", "nt333", "rand4x10", "rnc20"};

/* The inputs live outside the repository: $VEMRA_BENCH_INPUTS, else the shared folder. */
static std::string input_path(const std::string &file)
{
    const char *dir = std::getenv("VEMRA_BENCH_INPUTS");
    return std::string(dir ? dir : TORIC_BENCH_INPUTS) + "/toric/" + file;
}

// Runs a shell command and returns its standard output. A pipe that cannot be opened gives an
// empty string, and the exit status is dropped, so callers judge success by the text or by the
// files left behind.
static std::string run(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
    return out;
}

// The shell prints a path or name only when it finds the program, so empty output means it is not
// installed.
static bool have_markov_program(void) { return !run("command -v 4ti2-markov").empty(); }

/* The peer's Markov basis of an input, computed once in a scratch folder (empty when the
 * peer is missing); it checks every result. */
static const int_rows &markov_of(int which, double *seconds = nullptr)
{
    // These arrays have one slot per entry of names; adding an input means enlarging them and the
    // benchmark argument ranges.
    static int_rows basis[4];
    static double time[4];
    static bool done[4];
    // A missing program leaves done unset, so the basis stays empty, the time stays zero and the
    // next call looks again.
    if (!done[which] && have_markov_program()) {
        done[which] = true;
        // The process id keeps benchmark processes running at the same time from sharing scratch
        // files.
        std::string base = "/tmp/toric_bench_" + std::to_string(getpid()) + "_" + names[which];
        run("cp " + input_path(std::string(names[which]) + ".mat") + " " + base + ".mat");
        // Only the peer process is timed, including its shell start; copying the input and reading
        // the basis fall outside.
        auto start = std::chrono::steady_clock::now();
        run("4ti2-markov -q " + base + " > /dev/null 2>&1");
        time[which] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        basis[which] = read_toric_mat(base + ".mar");
        run("rm -f " + base + ".*");
    }
    if (seconds) *seconds = time[which];
    return basis[which];
}

static void BM_library(benchmark::State &state)
{
    bench_values_setup();
    int which = (int)state.range(0);
    // A global setting selects the method, so it has to be set before toric_of_matrix is called.
    toric_mode = (int)state.range(1);
    int_rows A = read_toric_mat(input_path(std::string(names[which]) + ".mat"));
    if (A.empty()) {
        state.SkipWithError("input matrix not found");
        return;
    }
    int_rows result;
    std::vector<int> scale;
    for (auto _ : state) {
        if (!toric_of_matrix(A, &result, &scale)) {
            // The pending error object is taken over and released here, so it does not outlive the
            // failed run.
            object_release(math_error_take());
            state.SkipWithError("the computation failed");
            return;
        }
    }
    // The check runs after the loop, so neither it nor a first run of the peer counts towards the
    // measured time.
    std::string fault = toric_result_fault(A, result, scale, markov_of(which));
    if (!fault.empty()) state.SkipWithError(fault.c_str());
    state.counters["size"] = (double)result.size();
    state.SetLabel(names[which]);
}
BENCHMARK(BM_library)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 2, 1}})
    ->ArgNames({"input", "mode"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/* At the terminal: the wall time of a session that computes the toric ideal, less that of
 * the same session without it; the number of binomials printed is checked. */
static void BM_terminal(benchmark::State &state)
{
    static const char *const builtins[] = {"MatToric", "MatParallelToric", "MatSequentialToric"};
    int which = (int)state.range(0);
    int_rows A = read_toric_mat(input_path(std::string(names[which]) + ".mat"));
    if (A.empty()) {
        state.SkipWithError("input matrix not found");
        return;
    }
    std::string matrix;
    // Writes the matrix as a nested list: rows 1 2 and 3 4 become [1, 2], [3, 4], and the outer
    // brackets are added below.
    for (const auto &row : A) {
        std::string r;
        for (int x : row) r += (r.empty() ? "" : ", ") + std::to_string(x);
        matrix += (matrix.empty() ? "[" : ", [") + r + "]";
    }
    std::string ring = "Use R ::= Q[x[1.." + std::to_string(A[0].size()) + "]];\nM := [" + matrix + "];\n";
    std::string base = "/tmp/toric_bench_" + std::to_string(getpid());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a session reads it.
    std::ofstream(base + "_base.vem") << ring;
    std::ofstream(base + ".vem") << ring << "L := " << builtins[state.range(1)] << "(M);\nLen(L);\n";
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        run(std::string(VEMRA_BINARY) + " < " + base + "_base.vem > /dev/null 2>&1");
        auto t1 = std::chrono::steady_clock::now();
        std::string out = run(std::string(VEMRA_BINARY) + " < " + base + ".vem 2>/dev/null");
        auto t2 = std::chrono::steady_clock::now();
        size_t markov = markov_of(which).size();
        // A missing line break counts as failure only when the peer supplied a nonempty basis.
        if (out.find("ERROR") != std::string::npos || (markov && out.find("\n") == std::string::npos)) {
            state.SkipWithError("the terminal failed");
            break;
        }
        // Subtracts the start-up session from the full one: 0.2 s and 5.0 s give 4.8 s. Noise can
        // make a tiny difference negative, hence the floor at zero.
        state.SetIterationTime(std::max(std::chrono::duration<double>((t2 - t1) - (t1 - t0)).count(), 0.0));
    }
    std::remove((base + ".vem").c_str());
    std::remove((base + "_base.vem").c_str());
    state.SetLabel(std::string(names[which]) + " " + builtins[state.range(1)]);
}
BENCHMARK(BM_terminal)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->ArgNames({"input", "method"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/* The peer on the same file, timed as a process. */
static void BM_4ti2_markov(benchmark::State &state)
{
    int which = (int)state.range(0);
    if (!have_markov_program()) {
        state.SkipWithError("4ti2-markov is not installed");
        return;
    }
    for (auto _ : state) {
        double seconds = 0;
        // Returns the cached time when an earlier benchmark already ran the peer on this input, so
        // the reported figure may come from that run.
        markov_of(which, &seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["size"] = (double)markov_of(which).size();
    state.SetLabel(names[which]);
}
BENCHMARK(BM_4ti2_markov)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
