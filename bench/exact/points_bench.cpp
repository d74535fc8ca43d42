// Benchmarks of the ideal-of-points engines on the shared inputs zp300 (300 points of
// (Z/32003)^4) and q100 (100 rational points of Q^3), DegRevLex with x1 > x2 > ..., with
// the invariants of expected.txt checked on the result.  The peer runs in
// points_vs_peer.py.
#include <benchmark/benchmark.h>

#include <gmp.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exact/ff.h"
#include "exact/points/bm.h"

#ifndef POINTS_INPUTS
// A build may define this path itself. The default is relative, so it is resolved against the
// directory the benchmark is started from.
#define POINTS_INPUTS "../shared/bench-inputs/points"
#endif

// Returns 1 when a is the larger, -1 when b is, 0 when they are equal. Total degree decides first.
// On a tie the last exponent that differs decides, and the smaller one wins: for n = 3, (0,2,0)
// against (1,0,1) has degree 2 on both sides, the last exponents are 0 and 1, so the first is
// larger.
static int degrevlex(const int *a, const int *b, void *ctx)
{
    // The number of variables comes through ctx, so the caller's int must outlive the computation
    // that calls this.
    const int n = *(const int *)ctx;
    long da = 0, db = 0;
    for (int i = 0; i < n; i++) {
        da += a[i];
        db += b[i];
    }
    if (da != db) return da > db ? 1 : -1;
    for (int i = n - 1; i >= 0; i--)
        if (a[i] != b[i]) return a[i] < b[i] ? 1 : -1;
    return 0;
}

/* The points of an input file as canonical rationals (rows of text fields). */
static std::vector<std::vector<std::string>> read_points(const std::string &name)
{
    // A file that cannot be opened gives no lines, hence an empty result, which the callers turn
    // into N = 0 and n = 0.
    std::ifstream in(std::string(POINTS_INPUTS) + "/" + name + ".txt");
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        rows.emplace_back();
        for (std::string f; fields >> f;) rows.back().push_back(f);
    }
    return rows;
}

static std::map<std::string, std::string> read_expected()
{
    std::ifstream in(std::string(POINTS_INPUTS) + "/expected.txt");
    std::map<std::string, std::string> keys;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Only the first blank separates key from value, because a value such as "2:3 3:1" holds
        // blanks of its own.
        const size_t blank = line.find(' ');
        keys[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return keys;
}

static int degree(const int *e, int n)
{
    int d = 0;
    for (int v = 0; v < n; v++) d += e[v];
    return d;
}

/* gb_size, lm_by_degree, vdim and hvector of a finished state. */
static std::map<std::string, std::string> shape_invariants(const bm_state *S)
{
    // Ordered maps, so the texts built below list the degrees in increasing order, as the
    // comparison by string needs.
    std::map<int, int> leads, layers;
    for (int g = 0; g < S->nGB; g++) leads[degree(S->pps[S->gblist[g]], S->n)]++;
    int vdim = 0;
    // A row whose pivcol is N has no pivot among the N point columns and is not counted. The
    // others are counted by degree: with degrees 0, 1, 1, 2 the results are vdim 4 and hvector
    // "1,2,1".
    for (int r = 0; r < S->npp; r++)
        if (S->pivcol[r] != S->N) { layers[degree(S->pps[r], S->n)]++; vdim++; }
    std::string lm, hv;
    for (auto &[d, c] : leads) lm += (lm.empty() ? "" : " ") + std::to_string(d) + ":" + std::to_string(c);
    for (auto &[d, c] : layers) hv += (hv.empty() ? "" : ",") + std::to_string(c);
    return {{"gb_size", std::to_string(S->nGB)}, {"lm_by_degree", lm}, {"vdim", std::to_string(vdim)}, {"hvector", hv}};
}

/* The value of the power product e at (1, 2, ..., n). */
static void pp_at_counting(mpz_t out, const int *e, int n)
{
    // Starting from 1 gives the empty product its value. For e = (1,2,1) the factors are 1, 2, 2,
    // 3 and the result is 12.
    mpz_set_ui(out, 1);
    for (int v = 0; v < n; v++)
        for (int k = 0; k < e[v]; k++) mpz_mul_ui(out, out, (unsigned long)v + 1);
}

// Looks up each found key as name.key and stops at the first that is absent or differs. Keys
// present only in the expected map are not looked at.
static void report_mismatch(benchmark::State &state, const std::map<std::string, std::string> &expected,
                            const std::string &name, const std::map<std::string, std::string> &found)
{
    for (auto &[key, value] : found) {
        auto it = expected.find(name + "." + key);
        if (it == expected.end() || it->second != value) {
            state.SkipWithError((name + "." + key + " is " + value + ", expected " +
                                 (it == expected.end() ? "nothing" : it->second)).c_str());
            return;
        }
    }
}

static void BM_points_zp300(benchmark::State &state)
{
    auto text = read_points("zp300");
    const int N = (int)text.size(), n = N ? (int)text[0].size() : 0;
    FF F = FFctor(32003);
    FFselect(F);
    // One block holds all coordinates and rows points into it, so store must keep its size while
    // rows is in use.
    std::vector<FFelem> store((size_t)N * n);
    std::vector<FFelem *> rows(N);
    for (int i = 0; i < N; i++) {
        rows[i] = store.data() + (size_t)i * n;
        for (int v = 0; v < n; v++) rows[i][v] = (FFelem)std::stoul(text[i][v]);
    }
    // A mutable copy, since the context parameter of the order is a plain void pointer and n is
    // const.
    int nn = n;
    bm_state *S = nullptr;
    for (auto _ : state) {
        // The previous pass's state is released here rather than at the end of the pass, so the
        // last one survives the loop for the checks. The release is part of the measured time.
        bm_state_free(S);
        S = nullptr;
        if (bm_affine_FF(&S, n, N, rows.data(), degrevlex, &nn) != BM_OK) { state.SkipWithError("failed"); break; }
    }
    if (S != nullptr) {
        auto found = shape_invariants(S);
        mpz_t v;
        mpz_init(v);
        // The checksum adds up the basis elements evaluated at (1, 2, ..., n) modulo 32003: the
        // leading power product with coefficient 1, then the remaining terms.
        unsigned long sum = 0;
        for (int g = 0; g < S->nGB; g++) {
            const int t = S->gblist[g];
            pp_at_counting(v, S->pps[t], n);
            sum += mpz_fdiv_ui(v, 32003);
            for (int c = 0; c < N; c++) {
                pp_at_counting(v, S->pps[bm_column_row(S, t, c)], n);
                // The coefficients sit behind the N point columns of the row. Both factors are
                // below 32003, so the product stays under about 1.03e9 before it is reduced.
                sum += mpz_fdiv_ui(v, 32003) * S->rows[t][N + c] % 32003;
            }
        }
        mpz_clear(v);
        found["checksum"] = std::to_string(sum % 32003);
        found["dim"] = "0";
        report_mismatch(state, read_expected(), "zp300", found);
    }
    bm_state_free(S);
    FFdtor(F);
}
BENCHMARK(BM_points_zp300)->Unit(benchmark::kMillisecond);

static void BM_points_q100(benchmark::State &state)
{
    auto text = read_points("q100");
    const int N = (int)text.size(), n = N ? (int)text[0].size() : 0;
    std::vector<mpq_t *> pts(N);
    for (int i = 0; i < N; i++) {
        pts[i] = new mpq_t[n];
        for (int v = 0; v < n; v++) {
            mpq_init(pts[i][v]);
            mpq_set_str(pts[i][v], text[i][v].c_str(), 10);
            // mpq_set_str does not reduce the fraction, and GMP's rational arithmetic requires
            // canonical operands.
            mpq_canonicalize(pts[i][v]);
        }
    }
    int nn = n;
    bm_state *S = nullptr;
    bm_result *R = nullptr;
    for (auto _ : state) {
        bm_state_free(S);
        bm_result_free(R);
        S = nullptr;
        R = nullptr;
        if (bm_affine_QQ(&R, &S, n, N, pts.data(), degrevlex, &nn) != BM_OK) { state.SkipWithError("failed"); break; }
    }
    if (S != nullptr) {
        auto found = shape_invariants(S);
        mpq_t sum, term;
        mpz_t v;
        // mpq_inits also sets the values to zero, which is where the sum starts.
        mpq_inits(sum, term, NULL);
        mpz_init(v);
        for (int g = 0; g < S->nGB; g++) {
            const int t = S->gblist[g];
            pp_at_counting(v, S->pps[t], n);
            mpq_set_z(term, v);
            mpq_add(sum, sum, term);
            for (int c = 0; c < N; c++) {
                pp_at_counting(v, S->pps[bm_column_row(S, t, c)], n);
                mpq_set_z(term, v);
                // Here the coefficients are exact rationals taken from R, indexed by the basis
                // position g and not by the row t as in the state.
                mpq_mul(term, term, R->basis[g][c]);
                mpq_add(sum, sum, term);
            }
        }
        // Condenses a long integer to its digit count and its residue. The sign is dropped for the
        // count only; the floor remainder is never negative, so -12 gives "2d 999999995".
        auto digits_mod = [&](mpz_srcptr z) {
            char *s = mpz_get_str(nullptr, 10, z);
            std::string d(s);
            free(s);
            if (d[0] == '-') d = d.substr(1);
            mpz_t r;
            mpz_init(r);
            mpz_fdiv_r_ui(r, z, 1000000007UL);
            std::string out = std::to_string(d.size()) + "d " + std::to_string(mpz_get_ui(r));
            mpz_clear(r);
            return out;
        };
        found["checksum_num"] = digits_mod(mpq_numref(sum));
        found["checksum_den"] = digits_mod(mpq_denref(sum));
        found["dim"] = "0";
        mpq_clears(sum, term, NULL);
        mpz_clear(v);
        report_mismatch(state, read_expected(), "q100", found);
    }
    bm_state_free(S);
    bm_result_free(R);
    for (mpq_t *row : pts) {
        for (int v = 0; v < n; v++) mpq_clear(row[v]);
        delete[] row;
    }
}
// With a single iteration the releases at the top of the loop see only null pointers, and the time
// is that of one run.
BENCHMARK(BM_points_q100)->Unit(benchmark::kMillisecond)->Iterations(1);
