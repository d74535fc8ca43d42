// Benchmarks of factorisation and gcd on the shared inputs the peers are measured on:
// univariate over Z and Z/(32003) (ufactor), multivariate over Z (mfactor) and
// multivariate gcds (mgcd). Each run checks the factor degrees against expected.txt;
// bench/factor_peers.sh times the best peer on the same inputs in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "exact/dupff.h"
#include "exact/dupz.h"
#include "exact/dupz_factor.h"
#include "exact/ff.h"
#include "exact/mvpoly/mvpoly.h"

// Times factorisation and gcd on polynomials read from text files, then compares the shape of the
// last result with a recorded answer. Univariate inputs carry their modulus and run over the
// integers or a prime field; multivariate ones carry their variable names and go through a small
// parser. The comparison uses only degrees, multiplicities or term counts, not the factors
// themselves. Both the parser and the multivariate engine depend on the global variable count,
// which is set while a file is read.
static std::string inputs_dir(void)
{
    const char *dir = std::getenv("VEMRA_BENCH_INPUTS");
    return dir ? dir : "/work/shared/bench-inputs";
}

// Returns the lines that are neither empty nor comments starting with '#'. A file that cannot be
// opened gives an empty vector, which callers treat as missing input.
static std::vector<std::string> read_lines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

/* The value of key in a folder's expected.txt ("" when missing). */
static std::string expected(const std::string &folder, const std::string &key)
{
    // rfind with position 0 is a prefix test. The space after the key stops a key from matching a
    // longer one that begins the same way.
    for (const std::string &line : read_lines(inputs_dir() + "/" + folder + "/expected.txt"))
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

/* "d^m d^m ..." sorted by degree, as expected.txt writes factor degrees. */
static std::string degree_text(std::vector<std::pair<int, int>> degs)
{
    // Pairs sort by degree and then multiplicity, so the order in which the factoriser lists them
    // does not matter: (3,1), (1,2) gives "1^2 3^1".
    std::sort(degs.begin(), degs.end());
    std::string s;
    for (auto &d : degs) s += (s.empty() ? "" : " ") + std::to_string(d.first) + "^" + std::to_string(d.second);
    return s;
}

/* --- univariate ------------------------------------------------------------------------ */

static void ufactor(benchmark::State &state, const char *name)
{
    std::vector<std::string> lines = read_lines(inputs_dir() + "/ufactor/" + name + ".txt");
    if (lines.size() < 2) { state.SkipWithError("input missing"); return; }
    // The first line is the modulus, with 0 meaning the integers.
    const uint32_t p = (uint32_t)std::stoul(lines[0]);
    // The other lines are coefficients, constant term first. Five lines are a modulus and four
    // coefficients, so the degree is 3.
    const int deg = (int)lines.size() - 2;
    DUPZ f = DUPZnew(deg);
    for (int i = 0; i <= deg; i++) mpz_set_str(f->coeffs[i], lines[i + 1].c_str(), 10);
    f->deg = deg;
    std::vector<std::pair<int, int>> degs;
    if (p == 0) {
        for (auto _ : state) {
            DUPZfactors r = DUPZfactor(f);
            // Cleared on each run, so the list describes one factorisation however many iterations
            // are made.
            degs.clear();
            for (DUPZlist l = r->factors; l != nullptr; l = l->next) degs.push_back({l->poly->deg, l->mult});
            DUPZfactors_free(r);
        }
    } else {
        FF F = FFctor(p);
        // The field must be selected before the conversion and the factorisation, since neither
        // takes it as an argument.
        FFselect(F);
        DUPFF g = DUPZ_to_DUPFF(f);
        for (auto _ : state) {
            DUPFFlist r = DUPFFfactor(g);
            degs.clear();
            for (DUPFFlist l = r; l != nullptr; l = l->next) degs.push_back({l->poly->deg, l->mult});
            DUPFFlist_free(r);
        }
        // The polynomial is freed while its field still exists.
        DUPFFfree(g);
        FFdtor(F);
    }
    DUPZfree(f);
    // A missing expected value is an empty string, so it also shows up as a mismatch.
    if (degree_text(degs) != expected("ufactor", std::string(name) + ".factor_degrees"))
        state.SkipWithError(("wrong factor degrees: " + degree_text(degs)).c_str());
}

/* --- multivariate ----------------------------------------------------------------------- */

/* "3*x^2*y-4*z+1" in the variables named by vars. */
static mvpoly parse_mvpoly(const std::string &text, const std::vector<std::string> &vars)
{
    // A dummy head on the stack lets the first term be linked like the others; only head.next is
    // passed on.
    mvterm head, *tail = &head;
    head.next = nullptr;
    size_t i = 0;
    mpz_t c;
    mpz_init(c);
    while (i < text.size()) {
        int sign = 1;
        // Takes the sign in front of a term, if there is one; a first term without a sign counts
        // as positive.
        if (text[i] == '+' || text[i] == '-') sign = text[i++] == '-' ? -1 : 1;
        // The next sign ends the term, so "3*x^2*y-4*z+1" splits into 3*x^2*y, 4*z and 1. This
        // relies on exponents having no sign.
        size_t end = text.find_first_of("+-", i);
        std::string piece = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? text.size() : end;
        // The coefficient starts as the sign and is multiplied by each numeric factor: -4*z gives
        // -1 and then -4, while a bare -z stays at -1.
        mpz_set_si(c, sign);
        int32_t *e = mv_exps_new();
        size_t at = 0;
        while (at < piece.size()) {
            size_t star = piece.find('*', at);
            std::string factor = piece.substr(at, star == std::string::npos ? std::string::npos : star - at);
            at = star == std::string::npos ? piece.size() : star + 1;
            size_t hat = factor.find('^');
            std::string base = factor.substr(0, hat);
            // A factor that is not a listed variable is read as a decimal integer of any size.
            auto v = std::find(vars.begin(), vars.end(), base);
            if (v == vars.end()) {
                mpz_t k;
                mpz_init_set_str(k, base.c_str(), 10);
                mpz_mul(c, c, k);
                // Exponents add up, so a repeated variable such as x*x^2 ends with exponent 3.
                mpz_clear(k);
            } else e[v - vars.begin()] += hat == std::string::npos ? 1 : std::stoi(factor.substr(hat + 1));
        }
        tail->next = mvterm_new(c, e, nullptr);
        tail = tail->next;
    }
    mpz_clear(c);
    // Terms are linked in the order they were written, so they are sorted lexicographically before
    // the polynomial is handed out.
    return mvpoly_sort(head.next, mvterm_cmp_lex);
}

/* The polynomials of an mfactor or mgcd input; mv_nvars set from its variable line. */
static std::vector<mvpoly> read_mvpolys(const std::string &path)
{
    std::vector<std::string> lines = read_lines(path);
    std::vector<mvpoly> polys;
    if (lines.empty()) return polys;
    std::vector<std::string> vars;
    std::string v;
    // The added space ends the last name, which would otherwise never be stored.
    for (char ch : lines[0] + " ") {
        if (ch != ' ') { v += ch; continue; }
        if (!v.empty()) vars.push_back(v);
        v.clear();
    }
    // Must be set before any term is parsed, because mv_exps_new is called without a length. It is
    // global, so reading another file replaces it.
    mv_nvars = (int)vars.size();
    for (size_t i = 1; i < lines.size(); i++) polys.push_back(parse_mvpoly(lines[i], vars));
    return polys;
}

static void mfactor(benchmark::State &state, const char *name)
{
    std::vector<mvpoly> polys = read_mvpolys(inputs_dir() + "/mfactor/" + name + ".txt");
    if (polys.empty()) { state.SkipWithError("input missing"); return; }
    std::vector<std::pair<int, int>> degs;
    // A fixed seed makes any use of rand repeat from one benchmark run to the next. It is set
    // once, so later iterations carry on the sequence.
    srand(1);
    for (auto _ : state) {
        // The failure flag is global; clearing it keeps an earlier run from affecting this one.
        mv_failure = 0;
        mvfactors R = mvpoly_factor_ZZ(polys[0]);
        degs.clear();
        for (mvfactorlist l = R->factors; l != nullptr; l = l->next)
            degs.push_back({mvpoly_total_degree(l->poly), l->mult});
        mvfactors_free(R);
    }
    for (mvpoly P : polys) mvpoly_free(P);
    if (degree_text(degs) != expected("mfactor", std::string(name) + ".factor_degrees"))
        state.SkipWithError(("wrong factor degrees: " + degree_text(degs)).c_str());
}

static void mgcd(benchmark::State &state, const char *name)
{
    std::vector<mvpoly> polys = read_mvpolys(inputs_dir() + "/mgcd/" + name + ".txt");
    if (polys.size() < 2) { state.SkipWithError("input missing"); return; }
    // No gcd has these values, so a loop that never ran cannot match the expected numbers.
    int degree = -1, terms = -1;
    srand(1);
    for (auto _ : state) {
        mv_failure = 0;
        mvpoly G = mvpoly_gcd(polys[0], polys[1]);
        degree = mvpoly_total_degree(G);
        terms = mvpoly_nterms(G);
        mvpoly_free(G);
    }
    for (mvpoly P : polys) mvpoly_free(P);
    // Two separate keys are checked, for example g3.gcd_total_degree and g3.gcd_terms, and either
    // mismatch rejects the result.
    if (std::to_string(degree) != expected("mgcd", std::string(name) + ".gcd_total_degree") ||
        std::to_string(terms) != expected("mgcd", std::string(name) + ".gcd_terms"))
        state.SkipWithError("wrong gcd");
}

// The second argument labels the benchmark and the string picks both the input file and its key in
// expected.txt, here ufactor/sd5.txt and sd5.factor_degrees.
BENCHMARK_CAPTURE(ufactor, sd5, "sd5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ufactor, sd6, "sd6")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ufactor, sd7, "sd7")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ufactor, prod3, "prod3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ufactor, modp1000, "modp1000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mfactor, kt, "kt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mfactor, rand3, "rand3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mfactor, rand4, "rand4")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mgcd, g3, "g3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mgcd, g4, "g4")->Unit(benchmark::kMillisecond);
