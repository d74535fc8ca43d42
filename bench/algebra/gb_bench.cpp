// Benchmarks of the Groebner engine's standard recipe on the shared inputs, against Singular's std.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/groebner/evector.h"
#include "algebra/groebner/gb_core.h"
#include "algebra/groebner/gb_recipes.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"
#include "algebra/ordering.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "bench/bench_setup.h"

/*
 * Each input folder of the shared benchmark inputs holds input.txt (a comment line, then
 * one polynomial a line in x1..xn with integer coefficients) and expected.txt (gb_size,
 * the number of elements of the reduced basis). The folder's suffix says the
 * coefficients: _zp for Z/(32003), _q for Q; the ordering is Lex when the comment line
 * names it as a word ("Lex x1 > x2 > ..."), else DegRevLex. Each benchmark computes the
 * basis once, checks its size against expected.txt, then runs Singular's std on the same
 * input (ordering lp or dp) and reports both times and their ratio.
 */
static const char *inputs_dir(void)
{
    const char *dir = std::getenv("VEMRA_BENCH_INPUTS");
    return dir ? dir : "/work/shared/bench-inputs";
}

static std::vector<std::string> read_lines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

/* ORD_LEX when the first line of input.txt has the word Lex, else ORD_DEGREVLEX. */
static int input_ordering(const std::string &folder)
{
    std::ifstream in(folder + "/input.txt");
    std::string line, word;
    std::getline(in, line);
    for (char &c : line)
        if (c == ';' || c == ',') c = ' ';
    std::stringstream words(line);
    while (words >> word)
        if (word == "Lex") return ORD_LEX;
    return ORD_DEGREVLEX;
}

static int count_indets(const std::vector<std::string> &polys)
{
    int n = 0;
    for (const std::string &p : polys)
        for (size_t i = 0; i < p.size(); i++)
            if (p[i] == 'x') n = std::max(n, std::atoi(p.c_str() + i + 1));
    return n;
}

/* One term "c*x1^2*x3" (the sign handled by the caller). */
static term *parse_term(const std::string &text, int sign, ring *r)
{
    long c = sign;
    int *pp = pp_new(r->nvars);
    std::stringstream factors(text);
    std::string f;
    while (std::getline(factors, f, '*')) {
        if (f.empty()) continue;
        if (f[0] == 'x') {
            int i = std::atoi(f.c_str() + 1);
            size_t hat = f.find('^');
            int e = hat == std::string::npos ? 1 : std::atoi(f.c_str() + hat + 1);
            pp[i] += e;
            pp[0] += e;
        } else {
            c *= std::atol(f.c_str());
        }
    }
    return term_new(coeff_from_int((int)c, r), pp);
}

static poly *parse_poly(const std::string &text, ring *r)
{
    poly *p = nullptr;
    size_t start = 0;
    int sign = 1;
    for (size_t i = 0; i <= text.size(); i++) {
        if (i < text.size() && text[i] != '+' && text[i] != '-') continue;
        if (i > start) p = poly_insert_term(p, parse_term(text.substr(start, i - start), sign, r), r);
        if (i < text.size()) sign = text[i] == '-' ? -1 : 1;
        start = i + 1;
    }
    return p;
}

static int expected_size(const std::string &folder)
{
    for (const std::string &line : read_lines(folder + "/expected.txt"))
        if (line.rfind("gb_size ", 0) == 0) return std::atoi(line.c_str() + 8);
    return -1;
}

/* Runs a Singular script that prints its real and CPU times in microseconds: those in
 * seconds, -1 when it cannot run. */
static double singular_timed(const std::string &script, double *cpu)
{
    char name[] = "/tmp/gb_bench_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return -1;
    FILE *f = fdopen(fd, "w");
    std::fputs(script.c_str(), f);
    std::fclose(f);
    std::string command = std::string("Singular -q ") + name + " 2>/dev/null";
    FILE *out = popen(command.c_str(), "r");
    double us = -1, cpu_us = -1;
    if (out) {
        if (std::fscanf(out, "%lf %lf", &us, &cpu_us) != 2) us = cpu_us = -1;
        pclose(out);
    }
    std::remove(name);
    *cpu = cpu_us < 0 ? -1 : cpu_us / 1e6;
    return us < 0 ? -1 : us / 1e6;
}

/* Singular's std on the same input: its own timers (real and CPU), in seconds; -1 when it
 * cannot run.  On a busy machine the CPU times compare better than the real ones. */
static double singular_seconds(const std::vector<std::string> &polys, int n, int char_code, int order, double *cpu)
{
    std::string script = "system(\"--ticks-per-sec\",1000000);\nring r=" +
                         std::to_string(char_code == CHAR_Q ? 0 : char_code) + ",(";
    for (int i = 1; i <= n; i++) script += (i > 1 ? ",x" : "x") + std::to_string(i);
    script += order == ORD_LEX ? "),lp;\nideal i=" : "),dp;\nideal i=";
    for (size_t k = 0; k < polys.size(); k++) script += (k ? "," : "") + polys[k];
    script += ";\nint t=rtimer; int c=timer; ideal j=std(i); print(rtimer-t); print(timer-c);\nquit;\n";
    return singular_timed(script, cpu);
}

static void gb_standard(benchmark::State &state, const char *name)
{
    bench_values_setup();
    poly_module_init();
    gb_strategies_init();
    std::string folder = std::string(inputs_dir()) + "/" + name;
    std::vector<std::string> polys = read_lines(folder + "/input.txt");
    if (polys.empty()) {
        state.SkipWithError("input missing");
        return;
    }
    int n = count_indets(polys);
    int char_code = std::string(name).ends_with("_q") ? CHAR_Q : 32003;
    std::vector<std::string> names;
    for (int i = 1; i <= n; i++) names.push_back("x" + std::to_string(i));
    std::vector<const char *> ptrs;
    for (auto &s : names) ptrs.push_back(s.c_str());
    int order = input_ordering(folder);
    ring *r = ring_new_poly(char_code, char_code == CHAR_Q ? ring_q : nullptr, ptrs.data(), n, order);
    int size = 0, zero = 0;
    double ours = 0, ours_cpu = 0;
    for (auto _ : state) {
        vlist *gens = vlist_new();
        for (const std::string &text : polys) {
            evector *e = ev_new(mvec_from_poly_at(parse_poly(text, r), 0, 1), r);
            vlist_append(gens, vlist_atom_new(e));
            ev_release(e, r);
        }
        module_rec *M = module_from_gens(gens, 1, r);
        auto start = std::chrono::steady_clock::now();
        std::clock_t cpu_start = std::clock();
        module_gb(M);
        ours_cpu = (double)(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        auto stop = std::chrono::steady_clock::now();
        ours = std::chrono::duration<double>(stop - start).count();
        state.SetIterationTime(ours);
        size = M->gbasis ? M->gbasis->count : -1;
        zero = M->stats[3];
        module_release(M, r);
    }
    ring_release(r);
    int expected = expected_size(folder);
    state.counters["gb_size"] = size;
    state.counters["expected"] = expected;
    state.counters["to_zero"] = zero;
    if (expected >= 0 && size != expected) state.SkipWithError("basis size differs from expected.txt");
    double peer_cpu = -1;
    double peer = singular_seconds(polys, n, char_code, order, &peer_cpu);
    state.counters["singular_s"] = peer;
    state.counters["cpu_s"] = ours_cpu;
    state.counters["singular_cpu_s"] = peer_cpu;
    if (peer > 0) state.counters["ratio"] = ours / peer;
    if (peer_cpu > 0) state.counters["cpu_ratio"] = ours_cpu / peer_cpu;
}

BENCHMARK_CAPTURE(gb_standard, katsura7_q, "gb_katsura7_q")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(gb_standard, katsura8_zp, "gb_katsura8_zp")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(gb_standard, katsura9_zp, "gb_katsura9_zp")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(gb_standard, cyclic6_q, "gb_cyclic6_q")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(gb_standard, cyclic7_zp, "gb_cyclic7_zp")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(gb_standard, cyclic5_lex_q, "gb_cyclic5_lex_q")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);


/*
 * Modules: the standard recipe on vectors of three components over Z/(32003) in
 * DegRevLex, with the position first (PosTo) and last (ToPos), against Singular's std
 * with the orderings (c,dp) and (dp,c).  The reductions of such vectors run through one
 * accumulator per component.  The input is a random one (in x1..x4) on which the
 * recipe makes many more pairs under PosTo than Singular needs.
 */
static const std::vector<std::vector<std::string>> module_input = {
    {"9-5*x3*x4^2", "-1+4*x1*x3", "-5*x2^2+4*x2*x4"},
    {"2*x1*x2*x3-4*x4-2*x2*x3^2-5*x3", "-1", "6"},
    {"2*x1*x2*x4", "-x2+5+2*x3^2*x4", "0"},
    {"4+x1*x2*x3+5*x4", "-5", "4*x1"},
};

static double singular_module_seconds(bool pos_first, double *cpu)
{
    std::string script = "system(\"--ticks-per-sec\",1000000);\nring r=32003,(x1,x2,x3,x4),";
    script += pos_first ? "(c,dp)" : "(dp,c)";
    script += ";\nmodule m=";
    for (size_t k = 0; k < module_input.size(); k++) {
        script += k ? ",[" : "[";
        for (size_t c = 0; c < module_input[k].size(); c++) script += (c ? "," : "") + module_input[k][c];
        script += "]";
    }
    script += ";\nint t=rtimer; int c=timer; module j=std(m); print(rtimer-t); print(timer-c);\nquit;\n";
    return singular_timed(script, cpu);
}

static void gb_module(benchmark::State &state, bool pos_first, int expected)
{
    bench_values_setup();
    poly_module_init();
    gb_strategies_init();
    const char *names[] = {"x1", "x2", "x3", "x4"};
    ring *r = ring_new_poly(32003, nullptr, names, 4, ORD_DEGREVLEX);
    r->module_order = pos_first ? 2 : 1;
    int rank = (int)module_input[0].size(), size = 0;
    double ours = 0, ours_cpu = 0;
    for (auto _ : state) {
        vlist *gens = vlist_new();
        for (const std::vector<std::string> &vector : module_input) {
            mvec *v = mvec_zero(rank);
            for (int c = 0; c < rank; c++) v->comps[c] = parse_poly(vector[c], r);
            evector *e = ev_new(v, r);
            vlist_append(gens, vlist_atom_new(e));
            ev_release(e, r);
        }
        module_rec *M = module_from_gens(gens, rank, r);
        auto start = std::chrono::steady_clock::now();
        std::clock_t cpu_start = std::clock();
        module_gb(M);
        ours_cpu = (double)(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ours);
        size = M->gbasis ? M->gbasis->count : -1;
        module_release(M, r);
    }
    ring_release(r);
    state.counters["gb_size"] = size;
    state.counters["expected"] = expected;
    if (size != expected) state.SkipWithError("basis size differs from Singular's");
    double peer_cpu = -1;
    double peer = singular_module_seconds(pos_first, &peer_cpu);
    state.counters["singular_s"] = peer;
    state.counters["cpu_s"] = ours_cpu;
    state.counters["singular_cpu_s"] = peer_cpu;
    if (peer > 0) state.counters["ratio"] = ours / peer;
    if (peer_cpu > 0) state.counters["cpu_ratio"] = ours_cpu / peer_cpu;
}

BENCHMARK_CAPTURE(gb_module, rank3_zp_PosTo, true, 33)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(gb_module, rank3_zp_ToPos, false, 15)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
