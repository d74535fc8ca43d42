// GBM: the Buchberger-Moeller walk with image vectors of multiplication matrices.
#include "exact/points/gbm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exact/alloc.h"
#include "exact/ffmat.h"
#include "exact/points/bm.h"
#include "exact/points/rowelim.h"
#include "exact/poll.h"
#include "exact/primes.h"
#include "exact/qmat.h"

/* --- state -------------------------------------------------------------------------------- */

static gbm_state *gbm_state_new(int n, int ns, const int *dims, FFelem **init, FFmat ***mats,
                                pp_order_fn cmp, void *ctx)
{
    gbm_state *S = (gbm_state *)ExactCalloc(1, sizeof(gbm_state));
    if (S == nullptr) return nullptr;
    S->n = n;
    S->ns = ns;
    // The state borrows dims, init and mats by pointer and gbm_state_free leaves them alone, so
    // the caller must keep them alive for as long as they are read.
    S->dims = dims;
    S->init = init;
    S->mats = mats;
    S->cmp = cmp;
    S->ctx = ctx;
    // D is the length of the concatenated vector: blocks of 2 and 3 give D = 5, with the blocks
    // starting at offsets 0 and 2.
    for (int k = 0; k < ns; k++) S->D += dims[k];
    S->pivot = (int *)ExactMalloc(sizeof(int) * S->D);
    S->acc = (uint64_t *)ExactMalloc(sizeof(uint64_t) * 2 * S->D);
    if (S->pivot == nullptr || S->acc == nullptr) { gbm_state_free(S); return nullptr; }
    // -1 marks a column without a pivot; gbm_solve later takes the entries >= 0 as the row indices
    // of the standard monomials.
    for (int c = 0; c < S->D; c++) S->pivot[c] = -1;
    return S;
}

void gbm_state_free(gbm_state *S)
{
    if (S == nullptr) return;
    // Goes up to capacity and not cur, because vecs and rows are allocated for a slot before it is
    // used; pps is null in the unused ones.
    for (int i = 0; i < S->capacity; i++) {
        ExactFree(S->pps[i]);
        ExactFree(S->vecs[i]);
        ExactFree(S->rows[i]);
    }
    ExactFree(S->pps);
    ExactFree(S->vecs);
    ExactFree(S->rows);
    ExactFree(S->gblist);
    ExactFree(S->pivot);
    ExactFree(S->acc);
    ExactFree(S);
}

/* Room for slot i; 0 when memory runs out. */
static int gbm_ensure_slot(gbm_state *S, int i)
{
    if (i < S->capacity) return 1;
    const int cap = S->capacity == 0 ? 2 * S->D : 2 * S->capacity;
    int **pps = (int **)ExactRealloc(S->pps, sizeof(int *) * cap);
    // Each array is stored back as soon as it has grown, since the old block is gone by then. If a
    // later one is refused, capacity still has its old value, which every array can hold.
    if (pps != nullptr) S->pps = pps;
    FFelem **vecs = (FFelem **)ExactRealloc(S->vecs, sizeof(FFelem *) * cap);
    if (vecs != nullptr) S->vecs = vecs;
    FFelem **rows = (FFelem **)ExactRealloc(S->rows, sizeof(FFelem *) * cap);
    if (rows != nullptr) S->rows = rows;
    int *gblist = (int *)ExactRealloc(S->gblist, sizeof(int) * cap);
    if (gblist != nullptr) S->gblist = gblist;
    if (!pps || !vecs || !rows || !gblist) return 0;
    for (int k = S->capacity; k < cap; k++) {
        S->pps[k] = nullptr;
        S->vecs[k] = (FFelem *)ExactCalloc(S->D, sizeof(FFelem));
        S->rows[k] = (FFelem *)ExactCalloc(2 * (size_t)S->D, sizeof(FFelem));
        if (S->vecs[k] == nullptr || S->rows[k] == nullptr) {
            ExactFree(S->vecs[k]);
            ExactFree(S->rows[k]);
            // Slots below k are complete and slot k has just been released, so this count lets
            // gbm_state_free release exactly what exists.
            S->capacity = k;
            return 0;
        }
    }
    S->capacity = cap;
    return 1;
}

/* The first variable of e, or -1 for the power product 1. */
static int first_variable(const int *e, int n)
{
    for (int v = 0; v < n; v++)
        if (e[v] > 0) return v;
    return -1;
}

/* The first index j < upto with e = pps[j] * x_v; -1 when there is none. */
static int quotient_index(int **pps, int upto, const int *e, int v, int n)
{
    for (int j = 0; j < upto; j++) {
        const int *q = pps[j];
        // With e = (2,1) and v = 0 only q = (1,1) matches: one less in x_v, equal everywhere else.
        int same = q[v] + 1 == e[v];
        for (int w = 0; w < n && same; w++) same = w == v || q[w] == e[w];
        if (same) return j;
    }
    return -1;
}

/* vecs[i] := the vector of pps[i]; 0 when its quotient was never visited. */
static int gbm_vector(gbm_state *S, int i)
{
    FFelem *w = S->vecs[i];
    const int v = first_variable(S->pps[i], S->n);
    if (v < 0) {
        // The power product 1 has the start vectors themselves as its vector, laid end to end.
        for (int k = 0, at = 0; k < S->ns; at += S->dims[k++]) memcpy(w + at, S->init[k], sizeof(FFelem) * S->dims[k]);
        return 1;
    }
    // Only slots before i are searched, because their vectors are already filled in.
    const int j = quotient_index(S->pps, i, S->pps[i], v, S->n);
    if (j < 0) return 0;
    // The matrices act block by block: for exponents (2,1) this multiplies the vector of (1,1) by
    // the matrices of variable 0, each on its own stretch of dims[k] entries.
    for (int k = 0, at = 0; k < S->ns; at += S->dims[k++]) FFmat_mul_vec(w + at, S->mats[k][v], S->vecs[j] + at);
    return 1;
}

/* --- over a prime field ----------------------------------------------------------------------- */

int gbm_FF(gbm_state **out, int n, int ns, const int *dims, FFelem **init, FFmat ***mats,
           pp_order_fn cmp, void *ctx)
{
    *out = nullptr;
    gbm_state *S = gbm_state_new(n, ns, dims, init, mats, cmp, ctx);
    ppiter *it = S == nullptr ? nullptr : ppiter_new(n, cmp, ctx);
    if (it == nullptr) { gbm_state_free(S); return BM_NO_MEMORY; }
    int status = BM_OK;
    for (int *e; (e = ppiter_next(it)) != nullptr;) {
        // Until it is stored in pps, e belongs to this loop, so both early exits here must free
        // it; afterwards gbm_state_free does.
        if (ExactPoll()) { ExactFree(e); status = BM_INTERRUPTED; break; }
        if (!gbm_ensure_slot(S, S->cur)) { ExactFree(e); status = BM_NO_MEMORY; break; }
        const int i = S->cur++;
        S->pps[i] = e;
        if (!gbm_vector(S, i)) { status = BM_INTERNAL; break; }
        // The elimination works on a copy: vecs[i] has to stay the unreduced vector, as later
        // power products are computed from it.
        memcpy(S->rows[i], S->vecs[i], sizeof(FFelem) * S->D);
        memset(S->rows[i] + S->D, 0, sizeof(FFelem) * S->D);
        // Columns run from 0 to D-1, so D means that no pivot was found: the vector depends on the
        // earlier ones, and its power product becomes a leading term instead of a standard
        // monomial.
        if (FFrow_eliminate(S->rows, S->pivot, S->D, i, S->acc, nullptr) == S->D) {
            S->gblist[S->nGB++] = i;
            ppiter_avoid_last(it);
        } else {
            S->nstd++;
        }
    }
    // The iterator returns null both at its end and when memory runs out, so its flag has to be
    // read before it is freed.
    if (status == BM_OK && it->no_memory) status = BM_NO_MEMORY;
    ppiter_free(it);
    if (status == BM_OK && ExactPoll()) status = BM_INTERRUPTED;   /* the enumerator stopped */
    if (status != BM_OK) { gbm_state_free(S); return status; }
    *out = S;
    return BM_OK;
}

/* --- over the rationals ------------------------------------------------------------------------ */

/* The data modulo the current prime; 0 when a denominator vanishes there. */
static int reduce_data(std::vector<FFmat *> &fmats, std::vector<FFelem> &finit, int n, int ns, const int *dims,
                       mpq_t **init, QQmat ***mats)
{
    // Block k fills finit from at to at + dims[k] - 1, and its matrix for variable v is number k *
    // n + v: with n = 3, block 2 and variable 1 give 7.
    for (int k = 0, at = 0; k < ns; at += dims[k++]) {
        for (int i = 0; i < dims[k]; i++)
            if (!FFfrom_mpq(&finit[at + i], init[k][i])) return 0;
        for (int v = 0; v < n; v++)
            if (!QQmat_reduce_mod_p(fmats[(size_t)k * n + v], mats[k][v])) return 0;
    }
    return 1;
}

/* out := M_v in ns blocks applied to the concatenated vector x. */
static void blocks_mul_vec(mpq_t *out, QQmat ***mats, int v, int ns, const int *dims, mpq_t *x)
{
    for (int k = 0, at = 0; k < ns; at += dims[k++]) QQmat_mul_vec(out + at, mats[k][v], x + at);
}

/* The rational systems of the structure S: V (D x m) holds the vectors of the standard
 * monomials, B (D x nGB) minus those of the leading terms; X solves V X = B.  Result 1
 * when every column is solvable and no leading term takes a standard monomial above it,
 * 0 for a structure to reject, -1 when the solver's primes run out. */
static int gbm_solve(QQmat **Xout, const gbm_state *S, int ns, const int *dims, mpq_t **init, QQmat ***mats)
{
    const int D = S->D, n = S->n;
    std::vector<int> stdrow;
    // This collects the rows in pivot column order, not in the order of the walk: pivot = {3, -1,
    // 0} gives stdrow = {3, 0} and m = 2.
    for (int c = 0; c < D; c++)
        if (S->pivot[c] >= 0) stdrow.push_back(S->pivot[c]);
    const int m = (int)stdrow.size();
    QQmat *V = nullptr, *B = nullptr, *X = nullptr;
    mpq_t *x = (mpq_t *)ExactMalloc(sizeof(mpq_t) * D), *y = (mpq_t *)ExactMalloc(sizeof(mpq_t) * D);
    int made_x = 0, made_y = 0;   /* entries of x and of y initialised */
    ExactUnwind guard([&] {
        for (int i = 0; i < made_x; i++) mpq_clear(x[i]);
        for (int i = 0; i < made_y; i++) mpq_clear(y[i]);
        ExactFree(x);
        ExactFree(y);
        for (QQmat *Q : {V, B, X}) QQmat_free(Q);
    });
    V = QQmat_new(D, m);   /* GNU MP may refuse a rational of one */
    B = QQmat_new(D, S->nGB);
    X = QQmat_new(m, S->nGB);
    if (!V || !B || !X || !x || !y) {   /* refused: the caller's poll stops */
        for (QQmat *Q : {V, B, X}) QQmat_free(Q);
        ExactFree(x);
        ExactFree(y);
        // The pointers are emptied after the release so that the guard has nothing left to free a
        // second time.
        V = B = X = nullptr;
        x = y = nullptr;
        return -1;
    }
    std::vector<int *> stdpp(m);
    for (int j = 0; j < m; j++) stdpp[j] = S->pps[stdrow[j]];
    for (; made_x < D; made_x++) mpq_init(x[made_x]);
    for (; made_y < D; made_y++) mpq_init(y[made_y]);
    /* column j of V from column i of V, std_j = std_i * x_v */
    auto column_from = [&](int i, int v) {
        // Column i must already be filled when this is called; the result is left in y, and x is
        // overwritten.
        for (int r = 0; r < D; r++) mpq_set(x[r], V->rows[r][i]);
        blocks_mul_vec(y, mats, v, ns, dims, x);
    };
    /* columns in the order the power products were visited: a quotient comes first */
    std::vector<int> visit(m);
    for (int j = 0; j < m; j++) visit[j] = j;
    // For stdrow = {3, 0} the order becomes {1, 0}, so column 1, visited first, is computed before
    // column 0.
    std::sort(visit.begin(), visit.end(), [&](int a, int b) { return stdrow[a] < stdrow[b]; });
    int ok = 1;
    for (int k = 0; k < m && ok; k++) {
        const int j = visit[k];
        const int v = first_variable(stdpp[j], n);
        if (v < 0) {
            // This k counts blocks and hides the column counter of the outer loop; j was taken
            // from visit before that.
            for (int k = 0, at = 0; k < ns; at += dims[k++])
                for (int r = 0; r < dims[k]; r++) mpq_set(y[at + r], init[k][r]);
        } else {
            // The quotient must itself be a standard monomial, as only those have a column in V.
            // If it is not, ok = 0 leaves result at 0 and the structure is rejected.
            const int i = quotient_index(stdpp.data(), m, stdpp[j], v, n);
            if (i < 0 || i == j) { ok = 0; break; }
            column_from(i, v);
        }
        for (int r = 0; r < D; r++) mpq_set(V->rows[r][j], y[r]);
    }
    for (int g = 0; g < S->nGB && ok; g++) {
        const int *lead = S->pps[S->gblist[g]];
        const int v = first_variable(lead, n);
        const int i = v < 0 ? -1 : quotient_index(stdpp.data(), m, lead, v, n);
        if (i < 0) { ok = 0; break; }
        column_from(i, v);
        // The minus sign makes X the coefficients of a monic element: if the leading term has
        // twice the vector of 1, B holds -2 times it, X becomes -2, and the element is the leading
        // term minus 2.
        for (int r = 0; r < D; r++) mpq_neg(B->rows[r][g], y[r]);
    }
    int result = 0;
    if (ok) {
        int rank = QQmat_solve_multimodular(X, V, B);
        result = rank < 0 ? -1 : 1;
        for (int g = 0; g < S->nGB && result == 1; g++) {
            // An unsolvable column means the leading term was dependent modulo the prime but is
            // not over the rationals, so the structure does not carry over.
            if (QQmat_column_unsolvable(X, g)) { result = 0; break; }
            const int *lead = S->pps[S->gblist[g]];
            // A non-zero coefficient on a larger standard monomial would take the leading place
            // from lead, so that also rejects the structure.
            for (int j = 0; j < m && result == 1; j++)
                if (mpq_sgn(X->rows[j][g]) != 0 && S->cmp(stdpp[j], lead, S->ctx) > 0) result = 0;
        }
    }
    for (int i = 0; i < D; i++) { mpq_clear(x[i]); mpq_clear(y[i]); }
    // The counts return to 0 together with the clearing, so the guard cannot clear the same
    // rationals again.
    made_x = made_y = 0;
    ExactFree(ExactHandOver(x));
    ExactFree(ExactHandOver(y));
    QQmat_free(ExactHandOver(V));
    QQmat_free(ExactHandOver(B));
    if (result == 1) *Xout = ExactHandOver(X);
    else QQmat_free(ExactHandOver(X));
    return result;
}

// Each prime proposes a structure through gbm_FF, and gbm_solve tests it with the rational data.
// The first one accepted is returned with its coefficients in Xout; a rejected one is dropped and
// the next prime tried.
int gbm_QQ(gbm_state **Sout, QQmat **Xout, int n, int ns, const int *dims, mpq_t **init, QQmat ***mats,
           pp_order_fn cmp, void *ctx)
{
    *Sout = nullptr;
    *Xout = nullptr;
    int D = 0;
    for (int k = 0; k < ns; k++) D += dims[k];
    // The entries start out null, so the guard can free the whole vector even when only some
    // matrices were made.
    std::vector<FFmat *> fmats((size_t)ns * n);
    std::vector<FFmat **> blockmats(ns);
    std::vector<FFelem> finit(D);
    std::vector<FFelem *> blockinit(ns);
    primesource *ps = nullptr;
    FF field = nullptr;
    gbm_state *S = nullptr;
    ExactUnwind guard([&] {
        primesource_free(ps);
        for (FFmat *W : fmats) FFmat_free(W);
        FFdtor(field);
        gbm_state_free(S);
    });
    int made = 1;   /* 0 once a matrix was refused */
    for (int k = 0, at = 0; k < ns; at += dims[k++]) {
        for (int v = 0; v < n; v++) made &= (fmats[(size_t)k * n + v] = FFmat_new(dims[k], dims[k])) != nullptr;
        // blockmats and blockinit point into fmats and finit, so neither vector may be resized
        // from here on.
        blockmats[k] = fmats.data() + (size_t)k * n;
        blockinit[k] = finit.data() + at;
    }
    ps = made ? primesource_new() : nullptr;
    // BM_PRIMES_OUT is the result that stands if the source runs dry before any structure is
    // accepted.
    int status = ps == nullptr ? BM_NO_MEMORY : BM_PRIMES_OUT;
    for (uint32_t p; ps != nullptr && (p = primesource_next(ps)) != 0;) {
        if (ExactPoll()) { status = ExactRefused() ? BM_NO_MEMORY : BM_INTERRUPTED; break; }
        field = FFctor(p);
        if (field == nullptr) { status = BM_NO_MEMORY; break; }
        FFselect(field);
        // -1 stands for a prime that divides a denominator; S is still null then, and the loop
        // moves on to the next prime.
        int r = reduce_data(fmats, finit, n, ns, dims, init, mats) ? gbm_FF(&S, n, ns, dims, blockinit.data(), blockmats.data(), cmp, ctx) : -1;
        FFdtor(ExactHandOver(field));
        if (r > 0) { status = r; break; }
        if (S == nullptr) continue;
        /* the state's borrowed inputs are this prime's data: it keeps only the structure */
        S->init = nullptr;
        S->mats = nullptr;
        r = gbm_solve(Xout, S, ns, dims, init, mats);
        if (r == 1) { *Sout = ExactHandOver(S); status = BM_OK; break; }
        gbm_state_free(ExactHandOver(S));
        // gbm_solve returns -1 both for refused memory and for a solver out of primes;
        // ExactRefused tells the two apart.
        if (r < 0) { status = ExactRefused() ? BM_NO_MEMORY : BM_PRIMES_OUT; break; }
    }
    primesource_free(ExactHandOver(ps));
    for (FFmat *&W : fmats) FFmat_free(ExactHandOver(W));
    return status;
}
