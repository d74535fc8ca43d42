// Integer left kernels: unimodular row reduction column by column, recording the
// row operations, so that the rows reduced to zero give a lattice basis.
#include "exact/zmat.h"

#include <cstdlib>
#include <vector>

#include "exact/bigint.h"
#include "exact/poll.h"

int zmat_pivot_row(const zmat *A, int c, const int *used)
{
    int count = 0, largest = -1;
    for (int i = 0; i < A->nrows; i++) {
        if (used[i] || mpz_sgn(A->rows[i][c]) == 0) continue;
        count++;
        if (largest < 0 || ZZcmpabs(A->rows[i][c], A->rows[largest][c]) > 0) largest = i;
    }
    if (count <= 1) return largest;
    /* a random smaller pivot keeps the entries and the recorded multipliers small */
    int t = rand() % (count - 1) + 1;
    for (int i = 0; i < A->nrows; i++) {
        if (used[i] || mpz_sgn(A->rows[i][c]) == 0 || i == largest) continue;
        if (--t == 0) return i;
    }
    return -1; /* not reached */
}

static void row_negate(mpz_t *row, int from, int to)
{
    for (int j = from; j < to; j++) mpz_neg(row[j], row[j]);
}

static void row_submul(mpz_t *row, mpz_t *pivot_row, const mpz_t q, int from, int to)
{
    for (int j = from; j < to; j++) mpz_submul(row[j], q, pivot_row[j]);
}

/* One pass over column c with pivot row pr: makes the pivot positive and replaces
 * every other unused entry by its remainder, recording the operations in T.
 * Result 1 when nothing changed (pr is then the column's only non-zero entry). */
static int kernel_reduce_pass(zmat *A, zmat *T, int c, int pr, const int *used, mpz_t q)
{
    const int n = A->ncols, m = A->nrows;
    if (mpz_sgn(A->rows[pr][c]) < 0) {
        row_negate(A->rows[pr], c, n);
        row_negate(T->rows[pr], 0, m);
    }
    int done = 1;
    for (int i = 0; i < m; i++) {
        if (i == pr || used[i]) continue;
        mpz_fdiv_qr(q, A->rows[i][c], A->rows[i][c], A->rows[pr][c]);
        if (mpz_sgn(q) == 0) continue;
        done = 0;
        row_submul(T->rows[i], T->rows[pr], q, 0, m);
        row_submul(A->rows[i], A->rows[pr], q, c + 1, n);
    }
    return done;
}

int zmat_left_kernel(zmat **T, zmat *A)
{
    const int m = A->nrows, n = A->ncols;
    *T = zmat_new(m, m);
    if (*T == nullptr) return -1;
    for (int i = 0; i < m; i++) mpz_set_ui((*T)->rows[i][i], 1);
    std::vector<int> used(m, 0);
    int remaining = m;
    mpz_t q;
    mpz_init(q);
    for (int c = 0; c < n && remaining > 0; c++) {
        if (ExactPoll()) {
            mpz_clear(q);
            zmat_free(*T);
            *T = nullptr;
            return -1;
        }
        int pr = zmat_pivot_row(A, c, used.data());
        if (pr < 0) continue;
        while (!kernel_reduce_pass(A, *T, c, pr, used.data(), q)) pr = zmat_pivot_row(A, c, used.data());
        used[pr] = 1;
        remaining--;
    }
    mpz_clear(q);
    /* the unused rows of A are zero: their rows of T, moved to the front, are the basis */
    for (int j = 0, i = 0; j < remaining; j++, i++) {
        while (used[i]) i++;
        zmat_swap_rows(*T, j, i);
    }
    return remaining;
}
