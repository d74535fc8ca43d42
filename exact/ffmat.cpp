// Matrices of words over the current prime field: creation, products with delayed
// reduction, determinant and Gauss-Jordan elimination with pivot bookkeeping.
#include "exact/ffmat.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "exact/alloc.h"
#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/poll.h"

/* --- creation and release ------------------------------------------------------ */

FFmat *FFmat_new(int nrows, int ncols)
{
    if (nrows <= 0 || ncols <= 0) return nullptr;
    if ((size_t)ncols > SIZE_MAX / sizeof(uint32_t)) return nullptr;
    FFmat *W = (FFmat *)ExactMalloc(sizeof *W);
    if (W == nullptr) return nullptr;
    W->rows = (uint32_t **)ExactCalloc((size_t)nrows, sizeof(uint32_t *));
    W->nrows = nrows;
    W->ncols = ncols;
    if (W->rows == nullptr) { ExactFree(W); return nullptr; }
    for (int i = 0; i < nrows; i++) {
        W->rows[i] = (uint32_t *)ExactMalloc((size_t)ncols * sizeof(uint32_t));
        if (W->rows[i] == nullptr) { FFmat_free(W); return nullptr; }
    }
    return W;
}

FFmat *FFmat_identity(int n)
{
    FFmat *W = FFmat_new(n, n);
    if (W == nullptr) return nullptr;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) W->rows[i][j] = (i == j);
    return W;
}

void FFmat_free(FFmat *W)
{
    if (W == nullptr) return;
    for (int i = 0; i < W->nrows; i++) ExactFree(W->rows[i]); /* ExactFree(nullptr) after a failed new */
    ExactFree(W->rows);
    ExactFree(W);
}

/* --- delayed reduction ----------------------------------------------------------- */

/* Brings entries from..to-1 of a row that reached FF_current.reduce back below it;
 * called after every FF_current.maxaccum products added to them. */
static void row_trim(uint32_t *row, int from, int to)
{
    const uint32_t reduce = FF_current.reduce;
    for (int c = from; c < to; c++)
        if (row[c] >= reduce) row[c] -= reduce;
}

static void row_reduce(uint32_t *row, int from, int to)
{
    const uint32_t p = FF_current.p;
    for (int c = from; c < to; c++) row[c] %= p;
}

/* row[c] += f * pivot_row[c] for c in from..to-1, without reduction: f < p and the
 * pivot row reduced, so each call adds less than p^2 to an entry. */
static void row_addmul(uint32_t *row, const uint32_t *pivot_row, uint32_t f, int from, int to)
{
    for (int c = from; c < to; c++) row[c] += f * pivot_row[c];
}

/* row := f * row for entries from..to-1, reducing each entry before the field's
 * multiplication (its tables are indexed by residues only). */
static void row_scale(uint32_t *row, uint32_t f, int from, int to)
{
    const uint32_t p = FF_current.p;
    for (int c = from; c < to; c++) row[c] = FFmul(row[c] % p, f);
}

/* --- products -------------------------------------------------------------------- */

void FFmat_mul(FFmat *P, const FFmat *A, const FFmat *B)
{
    if (A->ncols != B->nrows || P->nrows != A->nrows || P->ncols != B->ncols) {
        report_error(ERR_MATRIX_SIZE);
        return;
    }
    const uint32_t maxaccum = FF_current.maxaccum;
    const int n = B->ncols;
    /* row i of P accumulates A[i][k] times row k of B: the same sums as entry by
     * entry, in an order that reads B row by row */
    for (int i = 0; i < A->nrows && !ExactPoll(); i++) {
        uint32_t *acc = P->rows[i];
        for (int j = 0; j < n; j++) acc[j] = 0;
        uint32_t count = 0;
        for (int k = 0; k < A->ncols; k++) {
            row_addmul(acc, B->rows[k], A->rows[i][k], 0, n);
            if (++count == maxaccum) { row_trim(acc, 0, n); count = 0; }
        }
        row_reduce(acc, 0, n);
    }
}

void FFmat_mul_vec(uint32_t *y, const FFmat *A, const uint32_t *x)
{
    const uint32_t maxaccum = FF_current.maxaccum, reduce = FF_current.reduce;
    for (int i = 0; i < A->nrows; i++) {
        const uint32_t *row = A->rows[i];
        uint32_t sum = 0, count = 0;
        for (int k = 0; k < A->ncols; k++) {
            sum += row[k] * x[k];
            if (++count == maxaccum) {
                if (sum >= reduce) sum -= reduce;
                count = 0;
            }
        }
        y[i] = sum % FF_current.p;
    }
}

/* --- determinant ------------------------------------------------------------------- */

uint32_t FFmat_det(FFmat *A)
{
    if (A->nrows != A->ncols) { report_error(ERR_MATRIX_SIZE); return 0; }
    const int n = A->nrows;
    const uint32_t p = FF_current.p;
    uint32_t result = 1, counter = 0;
    for (int j = 0; j < n; j++) {
        if (ExactPoll()) return 0;
        int k = j;
        while (k < n && A->rows[k][j] % p == 0) k++;
        if (k == n) return 0;
        std::swap(A->rows[k], A->rows[j]);
        uint32_t *pivot_row = A->rows[j];
        row_reduce(pivot_row, j, n);
        result = FFmul(result, pivot_row[j]);
        if (k != j && result != 0) result = p - result;
        const uint32_t m = p - FFdiv(1, pivot_row[j]);
        for (int l = j + 1; l < n; l++) {
            uint32_t e = A->rows[l][j] % p;
            if (e == 0) continue;
            row_addmul(A->rows[l], pivot_row, FFmul(e, m), j + 1, n);
        }
        if (++counter == FF_current.maxaccum) {
            for (int l = j + 1; l < n; l++) row_trim(A->rows[l], j + 1, n);
            counter = 0;
        }
    }
    return result;
}

/* --- Gauss-Jordan elimination ---------------------------------------------------------- */

/* Clears column k outside pivot row j in A (columns k+1.. updated) and adds the
 * same multiples of row j of B to B. Row j is scaled and reduced. */
static void echelon_eliminate(FFmat *A, FFmat *B, int j, int k)
{
    const uint32_t p = FF_current.p;
    for (int i = 0; i < A->nrows; i++) {
        if (i == j) continue;
        uint32_t e = A->rows[i][k] % p;
        A->rows[i][k] = 0;
        if (e == 0) continue;
        row_addmul(B->rows[i], B->rows[j], p - e, 0, B->ncols);
        row_addmul(A->rows[i], A->rows[j], p - e, k + 1, A->ncols);
    }
}

/* Writes the solution of column c of B, or the inconsistency marker, into X.
 * pivots[d] is the pivot column of row d, for d < rank. */
static void echelon_back_substitute(FFmat *X, FFmat *B, const std::vector<int> &pivots, int c)
{
    const uint32_t p = FF_current.p;
    const int rank = (int)pivots.size();
    for (int l = rank; l < B->nrows; l++) {
        if (B->rows[l][c] % p != 0) { X->rows[0][c] = p; return; }
    }
    int d = rank - 1;
    for (int comp = X->nrows - 1; comp >= 0; comp--) {
        if (d >= 0 && pivots[d] == comp) X->rows[comp][c] = B->rows[d--][c] % p;
        else X->rows[comp][c] = 0;
    }
}

int FFmat_echelon(FFmat *X, int *piv, FFmat *A, FFmat *B)
{
    if (A->nrows != B->nrows || X->nrows != A->ncols || X->ncols != B->ncols) {
        report_error(ERR_MATRIX_SIZE);
        return 0;
    }
    const int m = A->nrows, n = A->ncols;
    const uint32_t p = FF_current.p;
    int flags = 0, j = 0;
    uint32_t counter = 0;
    std::vector<int> pivots;
    for (int k = 0; k < n && !ExactPoll(); k++) {
        int l = j;
        while (l < m && (A->rows[l][k] %= p) == 0) l++;
        if (l == m) {
            if (piv[k]) flags |= FFMAT_PIVOT_MISSING;
            continue;
        }
        if (!piv[k]) { piv[k] = 1; flags |= FFMAT_PIVOT_NEW; }
        pivots.push_back(k);
        std::swap(A->rows[l], A->rows[j]);
        std::swap(B->rows[l], B->rows[j]);
        const uint32_t inverse = FFdiv(1, A->rows[j][k]);
        row_scale(A->rows[j], inverse, k, n);
        row_scale(B->rows[j], inverse, 0, B->ncols);
        echelon_eliminate(A, B, j, k);
        j++;
        if (++counter == FF_current.maxaccum) {
            for (int i = 0; i < m; i++) {
                row_trim(B->rows[i], 0, B->ncols);
                row_trim(A->rows[i], k + 1, n);
            }
            counter = 0;
        }
    }
    for (int c = 0; c < B->ncols; c++) echelon_back_substitute(X, B, pivots, c);
    return flags;
}

/* --- kernels ------------------------------------------------------------------------ */

FFmat *FFmat_transpose(const FFmat *W)
{
    FFmat *T = FFmat_new(W->ncols, W->nrows);
    if (T == nullptr) return nullptr;
    for (int i = 0; i < W->nrows; i++)
        for (int j = 0; j < W->ncols; j++) T->rows[j][i] = W->rows[i][j];
    return T;
}

/* Eliminates column k with pivot row l, whose entries k+1.. become x_k in terms of
 * the later unknowns (scaled by -1/pivot); other rows get that substitution. */
static void kernel_eliminate(FFmat *W, int l, int k)
{
    const uint32_t p = FF_current.p, n = W->ncols;
    row_scale(W->rows[l], p - FFdiv(1, W->rows[l][k]), k + 1, n);
    for (int r = 0; r < W->nrows; r++) {
        uint32_t d = W->rows[r][k];
        if (r == l || d == 0) continue;
        W->rows[r][k] = 0;
        row_addmul(W->rows[r], W->rows[l], d, k + 1, n);
    }
}

FFmat *FFmat_kernel(FFmat *W)
{
    const int m = W->nrows, n = W->ncols;
    const uint32_t p = FF_current.p;
    std::vector<int> used(m, 0), pivot_row(n, -1);
    int free_count = 0;
    uint32_t counter = 0;
    for (int k = 0; k < n; k++) {
        if (ExactPoll()) return nullptr;
        for (int r = 0; r < m; r++) W->rows[r][k] %= p;
        int l = 0;
        while (l < m && (used[l] || W->rows[l][k] == 0)) l++;
        if (l == m) { free_count++; continue; }
        kernel_eliminate(W, l, k);
        used[l] = 1;
        pivot_row[k] = l;
        if (++counter == FF_current.maxaccum) {
            for (int r = 0; r < m; r++) row_trim(W->rows[r], k + 1, n);
            counter = 0;
        }
    }
    FFmat *K = free_count == 0 ? nullptr : FFmat_new(free_count, n);
    if (K == nullptr) return nullptr;
    for (int l = 0, v = 0; l < n; l++) {
        if (pivot_row[l] >= 0) continue;
        for (int j = 0; j < n; j++)
            K->rows[v][j] = j == l ? 1 : pivot_row[j] < 0 ? 0 : W->rows[pivot_row[j]][l] % p;
        v++;
    }
    return K;
}
