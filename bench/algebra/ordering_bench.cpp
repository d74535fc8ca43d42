// Benchmarks of term orderings: sorting 10^6 random power products in 8 indeterminates
// with a ring's comparator, DegRevLex against a general ordering matrix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "algebra/ordering.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "bench/bench_setup.h"

// Times std::sort on one fixed set of random power products, once with the ring's built-in
// DegRevLex comparator and once after a dense matrix ordering has replaced it. Both benchmarks
// build the same ring and pass it to a shared sorting loop, which calls whatever comparator the
// ring currently holds, so the matrix must be installed before the loop starts.
enum { BENCH_INDETS = 8, BENCH_PPS = 1000000 };

static ring *bench_ring(void)
{
    bench_values_setup();
    static const char *const names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    return ring_new_poly(CHAR_Q, ring_q, names, BENCH_INDETS, ORD_DEGREVLEX);
}

/* Exponents 0..9, the same sequence for every run. */
static std::vector<int *> random_pps(void)
{
    std::mt19937 random(2024);
    std::vector<int *> pps(BENCH_PPS);
    for (int *&p : pps) {
        p = pp_new(BENCH_INDETS);
        // The exponents sit in p[1..8] and p[0] gathers their sum, the total degree: 3, 0, 9 and
        // five zeros give p[0] = 12.
        for (int i = 1; i <= BENCH_INDETS; i++) p[0] += p[i] = (int)(random() % 10);
    }
    return pps;
}

/* A dense matrix with positive first row, lower rows mixing signs; non-singular. */
static ordmat *general_matrix(void)
{
    ordmat *m = ordmat_new(BENCH_INDETS);
    // Row 0 is 1 2 3 1 2 3 1 2; row 1 is 0 2 -1 0 1 -1 0 1, with the 2 on the diagonal.
    for (int r = 0; r < BENCH_INDETS; r++)
        for (int j = 0; j < BENCH_INDETS; j++)
            ordmat_set(m, r, j, r == 0 ? 1 + j % 3 : (j == r ? 2 : ((r + j) % 3) - 1));
    return m;
}

static void sort_pps(benchmark::State &state, ring *r)
{
    std::vector<int *> pps = random_pps(), work;
    for (auto _ : state) {
        state.PauseTiming();
        // Only pointers are copied, outside the timed part. Without this, later iterations would
        // sort data already in order.
        work = pps;
        state.ResumeTiming();
        // True for CMP_FIRST alone, so equal terms compare false both ways, as std::sort requires.
        std::sort(work.begin(), work.end(),
                  [r](const int *a, const int *b) { return r->term_cmp(a, b, r) == CMP_FIRST; });
        benchmark::DoNotOptimize(work.data());
    }
    for (int *p : pps) pp_free(p);
    state.SetItemsProcessed(state.iterations() * BENCH_PPS);
}

static void BM_sort_degrevlex(benchmark::State &state)
{
    ring *r = bench_ring();
    sort_pps(state, r);
    ring_release(r);
}

static void BM_sort_matrix(benchmark::State &state)
{
    ring *r = bench_ring();
    ordmat *m = general_matrix();
    if (ordmat_is_singular(m)) state.SkipWithError("singular matrix");
    ring_set_ordering(r, m, ORD_MATRIX, -1, -1);
    sort_pps(state, r);
    ring_release(r);
}

BENCHMARK(BM_sort_degrevlex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_matrix)->Unit(benchmark::kMillisecond);
