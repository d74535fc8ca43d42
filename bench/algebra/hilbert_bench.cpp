// Benchmarks of series numerators: 1000 random monomials in 16 indeterminates, as a library call,
// at the terminal, and in Macaulay2 when it is installed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "algebra/hilbert/hilbert.h"
#include "algebra/mterm.h"
#include "algebra/pp.h"
#include "bench/bench_setup.h"

/* The inputs live outside the repository: $VEMRA_BENCH_INPUTS, else the shared folder. */
static std::string input_path(const char *file)
{
    const char *dir = std::getenv("VEMRA_BENCH_INPUTS");
    // The names passed in are relative to a hilbert subfolder, which both the variable's folder
    // and the fallback must hold.
    return std::string(dir ? dir : HILBERT_BENCH_INPUTS) + "/hilbert/" + file;
}

// One exponent row per generator, with the numerator they should give. Callers must test ok before
// using the rest, since a failed load leaves n at 0 or the lists incomplete.
struct bench_input {
    int n = 0;
    std::vector<std::vector<int>> rows;
    std::vector<long long> expected;   /* coefficients of t^0, t^1, ... */
    bool ok = false;
};

// Parses both files on the first call and hands out the same object afterwards, so parsing cost
// falls outside the timed loops, which start after a call to this.
static const bench_input &input(void)
{
    static bench_input in;
    static bool read = false;
    if (read) return in;
    // Set before the files are opened, so a failed load is not tried again and ok stays false for
    // the whole process.
    read = true;
    std::ifstream gens(input_path("rand1000.txt")), expected(input_path("expected.txt"));
    std::string line;
    while (std::getline(gens, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::vector<int> row;
        for (int e; s >> e;) row.push_back(e);
        // The last row read decides n. Rows must all have the same length, because generators_text
        // indexes every row up to n.
        in.n = (int)row.size();
        in.rows.push_back(row);
    }
    while (std::getline(expected, line)) {
        // The trailing space belongs to the key, so what follows it is the bare list: "1,0,-3"
        // becomes {1, 0, -3}, meaning 1 - 3t^2.
        const std::string key = "rand1000.hs_numerator ";
        if (line.compare(0, key.size(), key) != 0) continue;
        std::istringstream s(line.substr(key.size()));
        for (std::string c; std::getline(s, c, ',');) in.expected.push_back(std::stoll(c));
    }
    in.ok = in.rows.size() == 1000 && !in.expected.empty();
    return in;
}

// Passing p as both operands gives twice the coefficient, hence the halving: 3 + 3 = 6, then 3.
// Inner zeros are kept, so index i stands for t^i as in bench_input::expected.
static std::vector<long long> dense_of(const unipoly *p)
{
    std::vector<long long> c;
    for (int i = 0; i <= p->degree; i++) c.push_back(unipoly_coeff_sum_at(p, p, i) / 2);
    return c;
}

// The timed loop covers building the term list and the dense conversion as well as the numerator
// itself.
static void BM_numerator_library(benchmark::State &state)
{
    bench_values_setup();
    hilbert_init(1);
    const bench_input &in = input();
    if (!in.ok) {
        state.SkipWithError("rand1000.txt or expected.txt not found");
        return;
    }
    std::vector<long long> got;
    for (auto _ : state) {
        MTList *list = mtlist_new((int)in.rows.size(), in.n);
        for (const auto &row : in.rows) {
            int *p = pp_from_array(row.data(), in.n);
            mtlist_append(list, mterm_from_pp(p));
            pp_free(p);
        }
        unipoly *num = hilbert_numerator_sized(list);
        got = dense_of(num);
        unipoly_free(num);
    }
    // Compared once after the loop, so the check is not timed and looks at the last iteration's
    // result.
    if (got != in.expected) state.SkipWithError("numerator differs from expected.txt");
}
BENCHMARK(BM_numerator_library)->Unit(benchmark::kMillisecond);

/* --- separate processes: the terminal program and the peer ---------------------------------- */

static std::string run(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    // A pipe that cannot be opened looks the same to callers as a command that printed nothing.
    if (!pipe) return out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
    return out;
}

// The process id keeps simultaneous runs apart and the suffix keeps one process's scripts apart.
// Callers remove the file themselves.
static std::string write_script(const char *suffix, const std::string &text)
{
    std::string path = std::string("/tmp/hilbert_bench_") + std::to_string(getpid()) + suffix;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a command reads it.
    std::ofstream(path) << text;
    return path;
}

/* The generators as products of powers, indeterminate i written open + i + close, the
 * constant as one; comma-separated. */
static std::string generators_text(const char *open, const char *close, const char *one)
{
    const bench_input &in = input();
    std::string text;
    for (size_t g = 0; g < in.rows.size(); g++) {
        std::string mono;
        // Zero exponents are left out: with "x[" and "]" the row 2 0 1 becomes x[1]^2*x[3]^1.
        for (int j = 0; j < in.n; j++)
            if (in.rows[g][j])
                mono += (mono.empty() ? "" : "*") + (open + std::to_string(j + 1)) + close + "^" + std::to_string(in.rows[g][j]);
        // A row of zeros leaves mono empty and would put a gap between two commas, so the constant
        // is written instead.
        text += (g ? ", " : "") + (mono.empty() ? std::string(one) : mono);
    }
    return text;
}

/* The expected numerator as the terminal prints its pairs. */
static std::string expected_pairs(void)
{
    std::string text;
    const auto &c = input().expected;
    // Zero coefficients are skipped but degrees still count them: {1, 0, -3} gives "[1, [0]], [-3,
    // [2]]".
    for (size_t i = 0; i < c.size(); i++)
        if (c[i] != 0) text += (text.empty() ? "" : ", ") + ("[" + std::to_string(c[i]) + ", [" + std::to_string(i) + "]]");
    return text;
}

static double seconds_of(const std::string &command, std::string *out)
{
    // run returns only after pclose has waited for the command, so the time includes starting the
    // shell and the program.
    auto start = std::chrono::steady_clock::now();
    *out = run(command);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/* At the terminal: the wall time of a session that reads the generators and computes the
 * series, less that of the same session without the series statement. */
static void BM_numerator_terminal(benchmark::State &state)
{
    const bench_input &in = input();
    if (!in.ok) {
        state.SkipWithError("rand1000.txt or expected.txt not found");
        return;
    }
    std::string script = "Use R ::= Q[x[1.." + std::to_string(in.n) + "]];\nL := [" +
                         generators_text("x[", "]", "1") + "];\n";
    std::string baseline = write_script("_base.vem", script);
    // Only this script has the series statement; S[1] prints the numerator that is looked for in
    // the output below.
    std::string path = write_script(".vem", script + "S := UVPoincareQuotient(L);\nS[1];\n");
    for (auto _ : state) {
        std::string out, ignored;
        double without = seconds_of(std::string(VEMRA_BINARY) + " < " + baseline + " 2>&1", &ignored);
        double with = seconds_of(std::string(VEMRA_BINARY) + " < " + path + " 2>&1", &out);
        if (out.find(expected_pairs()) == std::string::npos) {
            state.SkipWithError("the terminal's numerator differs from expected.txt");
            // Leaving by break rather than return lets the two scripts still be removed.
            break;
        }
        // Noise between two sessions can make the difference negative, so it is clamped: 1.5 s
        // with and 0.5 s without report 1.0 s, while 0.50 and 0.52 report 0.
        state.SetIterationTime(std::max(with - without, 0.0));
    }
    std::remove(path.c_str());
    std::remove(baseline.c_str());
}
// Manual time is needed because the loop body runs both sessions, and only their difference should
// count.
BENCHMARK(BM_numerator_terminal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

/* The peer: Macaulay2's poincare of the same ideal, timed inside Macaulay2. */
static void BM_numerator_macaulay2(benchmark::State &state)
{
    const bench_input &in = input();
    if (!in.ok || run("command -v M2").empty()) {
        state.SkipWithError("Macaulay2 (M2) is not installed");
        return;
    }
    // The script prints one "seconds" line and a "term degree coefficient" line for each term,
    // which the loop below reads back. The constant is 1_R so that it is an element of the ring.
    std::string script = "R = QQ[x_1..x_" + std::to_string(in.n) + "];\nI = monomialIdeal(" +
                         generators_text("x_", "", "1_R") + ");\n"
                         "t = cpuTime(); N = poincare comodule ideal I; t = cpuTime() - t;\n"
              "print(\"seconds \" | toString t);\n"
              "scan(listForm N, p -> print(\"term \" | toString first first p | \" \" | toString last p));\n";
    std::string path = write_script(".m2", script);
    for (auto _ : state) {
        std::string out = run("M2 --script " + path + " 2>&1");
        size_t at = out.find("seconds ");
        std::vector<long long> dense;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            long long degree, c;
            // Skips the seconds line and other output, and negative degrees, which could not index
            // dense.
            if (std::sscanf(line.c_str(), "term %lld %lld", &degree, &c) != 2 || degree < 0) continue;
            // Terms may arrive in any order; growing on demand fills missing degrees with 0, so a
            // first line "term 2 -3" gives {0, 0, -3}.
            if ((long long)dense.size() <= degree) dense.resize(degree + 1, 0);
            dense[degree] = c;
        }
        if (at == std::string::npos || dense != in.expected) {
            state.SkipWithError("Macaulay2's numerator differs from expected.txt");
            break;
        }
        // The 8 steps over "seconds " to the number. Macaulay2's startup and its parsing of the
        // ideal are outside this time.
        state.SetIterationTime(std::atof(out.c_str() + at + 8));
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_numerator_macaulay2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
