// Buchberger-Moeller over the current prime field: the walks over power products.
#include "exact/points/bm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exact/alloc.h"
#include "exact/poll.h"
#include "exact/points/rowelim.h"

/* --- state --------------------------------------------------------------------------- */

static FFelem *new_row(int N) { return (FFelem *)ExactCalloc(2 * (size_t)N, sizeof(FFelem)); }

bm_state *bm_state_new(int N, int n, pp_order_fn cmp, void *ctx)
{
    bm_state *S = (bm_state *)ExactCalloc(1, sizeof(bm_state));
    if (S == nullptr) return nullptr;
    S->N = N;
    S->n = n;
    S->capacity = 2 * N;
    S->cmp = cmp;
    S->ctx = ctx;
    S->dets = (FFelem *)ExactCalloc(S->capacity + 1, sizeof(FFelem));
    S->gblist = (int *)ExactMalloc(sizeof(int) * S->capacity);
    S->pivot = (int *)ExactMalloc(sizeof(int) * N);
    S->pivcol = (int *)ExactMalloc(sizeof(int) * S->capacity);
    S->pps = (int **)ExactCalloc(S->capacity, sizeof(int *));
    S->rows = (FFelem **)ExactCalloc(S->capacity, sizeof(FFelem *));
    S->acc = (uint64_t *)ExactMalloc(sizeof(uint64_t) * 2 * N);
    int ok = S->dets && S->gblist && S->pivot && S->pivcol && S->pps && S->rows && S->acc;
    for (int i = 0; ok && i < S->capacity; i++) S->pivcol[i] = N;   /* rows made when first used */
    for (int c = 0; ok && c < N; c++) S->pivot[c] = -1;
    if (!ok) {
        bm_state_free(S);
        return nullptr;
    }
    return S;
}

void bm_state_free(bm_state *S)
{
    if (S == nullptr) return;
    for (int i = 0; i < S->capacity; i++) {
        if (S->pps != nullptr) ExactFree(S->pps[i]);
        if (S->rows != nullptr) ExactFree(S->rows[i]);
    }
    ExactFree(S->dets);
    ExactFree(S->gblist);
    ExactFree(S->pivot);
    ExactFree(S->sep);
    ExactFree(S->pivcol);
    ExactFree(S->pps);
    ExactFree(S->rows);
    ExactFree(S->acc);
    ExactFree(S);
}

/* Doubles the row slots; 0 when memory runs out (the state stays usable). */
static int bm_state_grow(bm_state *S)
{
    const int old = S->capacity, cap = 2 * old;
    FFelem *dets = (FFelem *)ExactRealloc(S->dets, sizeof(FFelem) * (cap + 1));
    if (dets != nullptr) S->dets = dets;
    int *gblist = (int *)ExactRealloc(S->gblist, sizeof(int) * cap);
    if (gblist != nullptr) S->gblist = gblist;
    int *pivcol = (int *)ExactRealloc(S->pivcol, sizeof(int) * cap);
    if (pivcol != nullptr) S->pivcol = pivcol;
    int **pps = (int **)ExactRealloc(S->pps, sizeof(int *) * cap);
    if (pps != nullptr) S->pps = pps;
    FFelem **rows = (FFelem **)ExactRealloc(S->rows, sizeof(FFelem *) * cap);
    if (rows != nullptr) S->rows = rows;
    if (!dets || !gblist || !pivcol || !pps || !rows) return 0;
    for (int i = old; i < cap; i++) {
        S->pivcol[i] = S->N;
        S->pps[i] = nullptr;
        S->rows[i] = nullptr;
    }
    for (int i = old + 1; i <= cap; i++) S->dets[i] = 0;
    S->capacity = cap;
    return 1;
}

/* Room for row i, made when first asked for: 2N rows of 2N words made at once took
 * longer than the work on the first of them, and as long again to give back when that
 * work was interrupted.  0 when memory runs out. */
static int bm_ensure_row(bm_state *S, int i)
{
    if (i >= S->capacity && !bm_state_grow(S)) return 0;
    return S->rows[i] != nullptr || (S->rows[i] = new_row(S->N)) != nullptr;
}

/* Forgets the power products of an earlier run. */
static void bm_forget(bm_state *S)
{
    for (int i = 0; i < S->capacity; i++) {
        ExactFree(S->pps[i]);
        S->pps[i] = nullptr;
        S->pivcol[i] = S->N;
    }
    S->npp = 0;
    S->nGB = 0;
    ExactFree(S->sep);
    S->sep = nullptr;
}

static void bm_reset_pivots(bm_state *S)
{
    for (int c = 0; c < S->N; c++) S->pivot[c] = -1;
}

/* --- evaluation ---------------------------------------------------------------------- */

static int vec_degree(const int *e, int n)
{
    long long d = 0;
    for (int v = 0; v < n; v++) d += e[v];
    return (int)d;
}

/* The value of the power product e at the point a.  Logarithms are summed in 64 bits,
 * so no exponent of the int range overflows the sum. */
static FFelem bm_pp_value(const int *e, const FFelem *a, int n)
{
    if (FF_current.log_table == nullptr) {   /* p = 2: a power of 0 or 1 */
        for (int v = 0; v < n; v++)
            if (e[v] > 0 && a[v] == 0) return 0;
        return 1;
    }
    uint64_t logsum = 0;
    for (int v = 0; v < n; v++) {
        if (e[v] == 0) continue;
        if (a[v] == 0) return 0;
        logsum += (uint64_t)e[v] * FFlog(a[v]);
    }
    return FFexp((uint32_t)(logsum % (FF_current.p - 1)));
}

/* Row i := the values of its power product at the points, augmented part 0. */
static void bm_evaluate(bm_state *S, int i, FFelem **pts)
{
    FFelem *row = S->rows[i];
    for (int c = 0; c < S->N; c++) row[c] = bm_pp_value(S->pps[i], pts[c], S->n);
    memset(row + S->N, 0, sizeof(FFelem) * S->N);
}

/* Evaluates and reduces row i; records its pivot column and a zero row as a basis
 * element. */
static int bm_process_row(bm_state *S, int i, FFelem **pts, FFelem *det)
{
    bm_evaluate(S, i, pts);
    int c = FFrow_eliminate(S->rows, S->pivot, S->N, i, S->acc, det);
    S->pivcol[i] = c;
    if (c == S->N) S->gblist[S->nGB++] = i;
    return c;
}

/* --- walks -------------------------------------------------------------------------------- */

enum { WALK_STOP = -3, WALK_NO_MEMORY = -4, WALK_NO_SEPARATOR = -5 };

/* 1 when the degree-layer walk visits the power products in increasing order for this
 * comparator: always in one variable; otherwise when the largest variable to the N
 * lies below the smallest to the N+1. */
static int bm_order_probe(pp_order_fn cmp, void *ctx, int n, int N)
{
    if (n == 1) return 1;
    std::vector<int> a(n, 0), b(n, 0);
    int largest = 0, smallest = 0;
    for (int v = 1; v < n; v++) {
        a.assign(n, 0);
        b.assign(n, 0);
        a[v] = 1;
        b[largest] = 1;
        if (cmp(a.data(), b.data(), ctx) > 0) largest = v;
        b.assign(n, 0);
        b[smallest] = 1;
        if (cmp(a.data(), b.data(), ctx) < 0) smallest = v;
    }
    a.assign(n, 0);
    b.assign(n, 0);
    a[largest] = N;
    b[smallest] = N + 1;
    return cmp(a.data(), b.data(), ctx) < 0;
}

/* The next degree layer from the standard rows of [lo, hi): each power product of the
 * next degree once, from its quotient by its first variable, unless a leading term found
 * so far divides it; sorted.  Result the end of the new layer (hi when it is empty), or
 * WALK_NO_MEMORY. */
static int bm_next_layer(bm_state *S, int lo, int hi)
{
    const int n = S->n;
    int next = hi;
    for (int v = 0; v < n; v++)
        for (int i = lo; i < hi; i++) {
            if (S->pivcol[i] == S->N) continue;
            const int *e = S->pps[i];
            int ok = 1;
            for (int w = 0; w < v && ok; w++) ok = e[w] == 0;
            if (!ok) continue;
            int *cand = (int *)ExactMalloc(sizeof(int) * n);
            if (cand == nullptr || !bm_ensure_row(S, next)) { ExactFree(cand); return WALK_NO_MEMORY; }
            memcpy(cand, e, sizeof(int) * n);
            cand[v]++;
            for (int k = 0; k < S->nGB && ok; k++) ok = !ppvec_divides(S->pps[S->gblist[k]], cand, n);
            if (!ok) { ExactFree(cand); continue; }
            ExactFree(S->pps[next]);
            S->pps[next++] = cand;
        }
    pp_order_fn cmp = S->cmp;
    void *ctx = S->ctx;
    std::sort(S->pps + hi, S->pps + next, [cmp, ctx](const int *a, const int *b) { return cmp(a, b, ctx) < 0; });
    return next;
}

/* The number of pairs of variables and the index of pair (v, w), v < w. */
static int pair_index(int v, int w, int n) { return v * n - v * (v + 1) / 2 + (w - v - 1); }

/* Marks the pairs a leading term covers: a pure power every pair of its variable, a
 * term in exactly two variables their pair. */
static void cover_pairs(std::vector<char> &covered, const int *e, int n)
{
    int vars[2], k = 0;
    for (int v = 0; v < n; v++)
        if (e[v] > 0) {
            if (k == 2) return;
            vars[k++] = v;
        }
    if (k == 1) {
        for (int w = 0; w < n; w++)
            if (w != vars[0]) covered[pair_index(std::min(w, vars[0]), std::max(w, vars[0]), n)] = 1;
    } else if (k == 2) {
        covered[pair_index(vars[0], vars[1], n)] = 1;
    }
}

/* 0 when some variable v gives a full chain through the standard monomials L of the
 * layer [lo, hi) (all of degree d): x_v^d in L, and at each lower exponent e of v some
 * monomial of L reached from a marked one by trading x_w for x_v; else 1. */
static int bm_chain_test(const bm_state *S, int lo, int hi)
{
    const int n = S->n;
    if (n == 1) return 1;
    std::vector<const int *> L;
    for (int i = lo; i < hi; i++)
        if (S->pivcol[i] != S->N) L.push_back(S->pps[i]);
    if (L.empty()) return 1;
    const int d = vec_degree(L[0], n);
    auto find = [&](const std::vector<int> &e) -> int {
        for (size_t k = 0; k < L.size(); k++)
            if (std::equal(e.begin(), e.end(), L[k])) return (int)k;
        return -1;
    };
    for (int v = 0; v < n; v++) {
        std::vector<int> e(n, 0);
        e[v] = d;
        int top = find(e);
        if (top < 0) continue;
        std::vector<char> marked(L.size(), 0);
        marked[top] = 1;
        int full = 1;
        for (int level = d - 1; level >= 0 && full; level--) {
            int any = 0;
            for (size_t k = 0; k < L.size(); k++) {
                const int *s = L[k];
                if (s[v] != level) continue;
                for (int w = 0; w < n && !marked[k]; w++) {
                    if (w == v || s[w] == 0) continue;
                    std::vector<int> t(s, s + n);
                    t[v]++;
                    t[w]--;
                    int j = find(t);
                    if (j >= 0 && marked[j]) marked[k] = 1;
                }
                any |= marked[k];
            }
            full = any;
        }
        if (full) return 0;
    }
    return 1;
}

/* The separator rows: for each column the first row with that pivot column whose
 * values have exactly one non-zero entry.  Result 1 when a row index grew against the
 * stored one (or the first time), 0 when nothing changed, -1 when one shrank,
 * WALK_NO_SEPARATOR when a column has none. */
static int bm_extract(bm_state *S)
{
    const int N = S->N;
    int first = S->sep == nullptr, result = first ? 1 : 0;
    if (first && (S->sep = (int *)ExactMalloc(sizeof(int) * N)) == nullptr) return WALK_NO_MEMORY;
    for (int c = 0; c < N; c++) {
        int found = -1;
        for (int r = 0; r < S->npp && found < 0; r++) {
            if (S->pivcol[r] != c) continue;
            int nonzero = 0;
            for (int j = 0; j < N; j++) nonzero += S->rows[r][j] != 0;
            if (nonzero == 1) found = r;
        }
        if (found < 0) return WALK_NO_SEPARATOR;
        if (first || result == 1) {
            S->sep[c] = found;
        } else if (found < S->sep[c]) {
            return -1;
        } else if (found > S->sep[c]) {
            S->sep[c] = found;
            result = 1;
        }
    }
    return result;
}

/* Starts a fresh walk: row 0 is the power product 1. */
static int bm_start(bm_state *S)
{
    bm_forget(S);
    bm_reset_pivots(S);
    S->dets[0] = 1;
    S->nlayers = 0;
    S->pps[0] = (int *)ExactCalloc(S->n > 0 ? S->n : 1, sizeof(int));
    return S->pps[0] != nullptr && bm_ensure_row(S, 0);
}

/* The end of an affine walk: -2 when a column has no pivot (the points are not
 * separated), else 1. */
static int bm_affine_finish(bm_state *S, int rows)
{
    S->npp = rows;
    if (!FFrows_back_substitute(S->rows, S->pivot, S->N, S->acc)) return WALK_STOP;
    for (int c = 0; c < S->N; c++)
        if (S->pivot[c] < 0) { S->pivcol[0] = S->N; return -2; }
    return 1;
}

static int bm_walk_layers(bm_state *S, FFelem **pts)
{
    if (!bm_start(S)) return WALK_NO_MEMORY;
    int lo = 0, hi = 1;
    while (lo < hi) {
        for (int i = lo; i < hi; i++) {
            if (ExactPoll()) { S->npp = hi; return WALK_STOP; }
            bm_process_row(S, i, pts, &S->dets[0]);
        }
        int next = bm_next_layer(S, lo, hi);
        if (next < 0) { S->npp = hi; return next; }
        lo = hi;
        hi = next;
    }
    return bm_affine_finish(S, hi);
}

static int bm_walk_enumerator(bm_state *S, FFelem **pts)
{
    if (!bm_start(S)) return WALK_NO_MEMORY;
    ExactFree(S->pps[0]);
    S->pps[0] = nullptr;
    ppiter *it = ppiter_new(S->n, S->cmp, S->ctx);
    if (it == nullptr) return WALK_NO_MEMORY;
    int rows = 0, status = 0;
    for (int *e; (e = ppiter_next(it)) != nullptr;) {
        if (ExactPoll()) { ExactFree(e); status = WALK_STOP; break; }
        if (!bm_ensure_row(S, rows)) { ExactFree(e); status = WALK_NO_MEMORY; break; }
        S->pps[rows] = e;
        if (bm_process_row(S, rows++, pts, &S->dets[0]) == S->N) ppiter_avoid_last(it);
    }
    if (status == 0 && it->no_memory) status = WALK_NO_MEMORY;
    ppiter_free(it);
    if (status == 0 && ExactPoll()) status = WALK_STOP;   /* the enumerator stopped, not ran out */
    if (status != 0) { S->npp = rows; return status; }
    return bm_affine_finish(S, rows);
}

/* Degree layer by degree layer, each eliminated on its own, until every pair of
 * variables is covered by leading terms, a layer separates all points and the chain
 * test passes. */
static int bm_walk_projective(bm_state *S, FFelem **pts)
{
    if (!bm_start(S)) return WALK_NO_MEMORY;
    const int n = S->n;
    std::vector<char> covered(n * (n - 1) / 2 + 1, 0);
    int lo = 0, hi = 1, layer = 0;
    for (;;) {
        bm_reset_pivots(S);
        S->dets[layer] = 1;
        int nonzero = 0;
        for (int i = lo; i < hi; i++) {
            if (ExactPoll()) { S->npp = hi; return WALK_STOP; }
            if (bm_process_row(S, i, pts, &S->dets[layer]) == S->N) cover_pairs(covered, S->pps[i], n);
            else nonzero++;
        }
        if (!FFrows_back_substitute(S->rows, S->pivot, S->N, S->acc)) { S->npp = hi; return WALK_STOP; }
        int all = 1;
        for (int k = 0; k < n * (n - 1) / 2; k++) all &= covered[k];
        if (all && nonzero == S->N && bm_chain_test(S, lo, hi) == 1) break;
        int next = bm_next_layer(S, lo, hi);
        if (next < 0) { S->npp = hi; return next; }
        if (next == hi) break;
        lo = hi;
        hi = next;
        layer++;
    }
    S->npp = hi;
    S->nlayers = layer;
    int r = bm_extract(S);
    return r < 0 ? (r == -1 ? 1 : r) : 1;
}

static int bm_fresh_walk(bm_state *S, FFelem **pts)
{
    if (S->projective) return bm_walk_projective(S, pts);
    if (bm_order_probe(S->cmp, S->ctx, S->n, S->N)) return bm_walk_layers(S, pts);
    return bm_walk_enumerator(S, pts);
}

/* --- replay ---------------------------------------------------------------------------- */

int bm_run(bm_state *S, FFelem **pts)
{
    if (S->npp == 0) return bm_fresh_walk(S, pts);
    bm_reset_pivots(S);
    S->dets[0] = 1;
    int layer = 0;
    S->nGB = 0;
    for (int i = 0; i < S->npp; i++) {
        if (ExactPoll()) return WALK_STOP;
        if (S->projective && i > 0 && vec_degree(S->pps[i], S->n) > vec_degree(S->pps[i - 1], S->n)) {
            if (!FFrows_back_substitute(S->rows, S->pivot, S->N, S->acc)) return WALK_STOP;
            layer = vec_degree(S->pps[i], S->n);
            S->dets[layer] = 1;
            bm_reset_pivots(S);
        }
        const int expected = S->pivcol[i];
        const int c = bm_process_row(S, i, pts, &S->dets[layer]);
        if (c > expected) {   /* an unlucky prime: the structure stays for the next one */
            S->pivcol[i] = expected;
            return -1;
        }
        if (c < expected) return bm_fresh_walk(S, pts);
    }
    if (!FFrows_back_substitute(S->rows, S->pivot, S->N, S->acc)) return WALK_STOP;
    if (!S->projective) return 0;
    S->nlayers = layer;
    return bm_extract(S);
}

/* --- entry points ------------------------------------------------------------------------ */

int bm_rows_repeat(int N, int (*cmp)(int a, int b, const void *rows), const void *rows)
{
    std::vector<int> order((size_t)N);
    for (int i = 0; i < N; i++) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return cmp(a, b, rows) < 0; });
    for (int i = 1; i < N; i++) {
        if (ExactPollAt(i)) return -1;
        if (cmp(order[i - 1], order[i], rows) == 0) return 1;
    }
    return 0;
}

/* Rows of n residues, compared entry by entry. */
struct residue_rows {
    FFelem *const *rows;
    int n;
};

static int residue_rows_cmp(int a, int b, const void *table)
{
    const residue_rows *t = static_cast<const residue_rows *>(table);
    for (int v = 0; v < t->n; v++)
        if (t->rows[a][v] != t->rows[b][v]) return t->rows[a][v] < t->rows[b][v] ? -1 : 1;
    return 0;
}

/* Two non-zero points are proportional exactly when they are equal once each is divided
 * by its first non-zero coordinate. */
int bm_check_points_FF(int n, int N, FFelem **pts, int projective)
{
    for (int i = 0; i < N; i++) {
        int zero = 1;
        for (int v = 0; v < n; v++) zero &= pts[i][v] == 0;
        if (projective && zero) return BM_ZERO_POINT;
    }
    FFelem *scaled = nullptr;
    std::vector<FFelem *> rows;
    if (projective) {
        scaled = (FFelem *)ExactMalloc(sizeof(FFelem) * ((size_t)N * n + 1));
        if (scaled == nullptr) return BM_NO_MEMORY;
        rows.resize((size_t)N);
        for (int i = 0; i < N; i++) {
            rows[i] = scaled + (size_t)i * n;
            int k = 0;
            while (pts[i][k] == 0) k++;
            const FFelem inverse = FFdiv(1, pts[i][k]);
            for (int v = 0; v < n; v++) rows[i][v] = FFmul(pts[i][v], inverse);
        }
    }
    const residue_rows table = {projective ? rows.data() : pts, n};
    const int repeat = bm_rows_repeat(N, residue_rows_cmp, &table);
    ExactFree(scaled);
    return repeat < 0 ? BM_INTERRUPTED : repeat ? BM_REPEATED : BM_OK;
}

int bm_status_of_walk(int r)
{
    switch (r) {
    case WALK_STOP:         return BM_INTERRUPTED;
    case WALK_NO_MEMORY:    return BM_NO_MEMORY;
    case -2:
    case WALK_NO_SEPARATOR: return BM_INTERNAL;
    default:                return BM_OK;
    }
}

static int bm_entry_FF(bm_state **out, int n, int N, FFelem **pts, pp_order_fn cmp, void *ctx, int projective)
{
    *out = nullptr;
    int status = bm_check_points_FF(n, N, pts, projective);
    if (status != BM_OK) return status;
    bm_state *S = bm_state_new(N, n, cmp, ctx);
    if (S == nullptr) return BM_NO_MEMORY;
    *out = S;   /* the caller's: a refusal thrown through the run leaves it there to be freed */
    S->projective = projective;
    status = bm_status_of_walk(bm_run(S, pts));
    if (status != BM_OK) {
        bm_state_free(S);
        *out = nullptr;
        return status;
    }
    return BM_OK;
}

int bm_affine_FF(bm_state **S, int n, int N, FFelem **pts, pp_order_fn cmp, void *ctx)
{
    return bm_entry_FF(S, n, N, pts, cmp, ctx, 0);
}

int bm_projective_FF(bm_state **S, int n, int N, FFelem **pts, pp_order_fn cmp, void *ctx)
{
    return bm_entry_FF(S, n, N, pts, cmp, ctx, 1);
}

/* --- reading ---------------------------------------------------------------------------- */

int bm_column_row(const bm_state *S, int r, int c)
{
    if (!S->projective) return S->pivot[c];
    const int d = vec_degree(S->pps[r], S->n);
    int last = r;
    while (last + 1 < S->npp && vec_degree(S->pps[last + 1], S->n) == d) last++;
    for (int j = last; j >= 0; j--)
        if (S->pivcol[j] == c) return j;
    return -1;
}

int bm_separator_row(const bm_state *S, int m) { return S->projective ? S->sep[m] : S->pivot[m]; }
