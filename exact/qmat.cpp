// Matrices of rationals: creation, swaps, products and reduction modulo the current prime.
#include "exact/qmat.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "exact/alloc.h"
#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/ffmat.h"
#include "exact/poll.h"

/* --- creation and release ------------------------------------------------------ */

QQmat *QQmat_new(int nrows, int ncols)
{
    // The last test keeps the byte size of a row from wrapping around in size_t.
    if (nrows < 0 || ncols < 0 || (size_t)ncols > SIZE_MAX / sizeof(mpq_t)) return nullptr;
    QQmat *Q = (QQmat *)ExactMalloc(sizeof *Q);
    if (Q == nullptr) return nullptr;
    // Zeroed, so that a row not yet made is null, which is where QQmat_free stops.
    Q->rows = (mpq_t **)ExactCalloc((size_t)(nrows > 0 ? nrows : 1), sizeof(mpq_t *));
    Q->nrows = nrows;
    Q->ncols = ncols;
    if (Q->rows == nullptr) { ExactFree(Q); return nullptr; }
    int i = 0, j = 0;
    // i and j live outside the loops so that this can see how far creation got. Refused at i = 2,
    // j = 3, it clears the three rationals of row 2 and makes that row null; QQmat_free then
    // clears only the complete rows 0 and 1.
    ExactUnwind guard([&] {   /* GNU MP refused row i's rational j */
        for (int k = 0; k < j; k++) mpq_clear(Q->rows[i][k]);
        ExactFree(Q->rows[i]);
        Q->rows[i] = nullptr;
        QQmat_free(Q);
    });
    for (i = 0; i < nrows; i++) {
        // At least one slot even without columns: a request for 0 bytes may give null, which would
        // read as a failure.
        Q->rows[i] = (mpq_t *)ExactMalloc((size_t)(ncols > 0 ? ncols : 1) * sizeof(mpq_t));
        if (Q->rows[i] == nullptr) { QQmat_free(Q); return nullptr; }
        for (j = 0; j < ncols; j++) mpq_init(Q->rows[i][j]);
    }
    return Q;
}

void QQmat_free(QQmat *Q)
{
    if (Q == nullptr) return;
    for (int i = 0; i < Q->nrows; i++) {
        if (Q->rows[i] == nullptr) break; /* a creation that ran out of memory */
        for (int j = 0; j < Q->ncols; j++) mpq_clear(Q->rows[i][j]);
        ExactFree(Q->rows[i]);
    }
    ExactFree(Q->rows);
    ExactFree(Q);
}

/* --- elementary operations --------------------------------------------------------- */

void QQmat_swap_rows(QQmat *Q, int i, int j)
{
    if (i < 0 || j < 0 || i >= Q->nrows || j >= Q->nrows) { report_error(ERR_MATRIX_SIZE); return; }
    std::swap(Q->rows[i], Q->rows[j]);
}

void QQmat_swap_cols(QQmat *Q, int i, int j)
{
    if (i < 0 || j < 0 || i >= Q->ncols || j >= Q->ncols) { report_error(ERR_MATRIX_SIZE); return; }
    for (int r = 0; r < Q->nrows; r++) mpq_swap(Q->rows[r][i], Q->rows[r][j]);
}

// Stops at the first entry that FFfrom_mpq refuses; the entries of W before it are then already
// overwritten, so W is usable only on result 1.
int QQmat_reduce_mod_p(FFmat *W, const QQmat *Q)
{
    if (W->nrows != Q->nrows || W->ncols != Q->ncols) { report_error(ERR_MATRIX_SIZE); return 0; }
    for (int i = 0; i < Q->nrows; i++)
        for (int j = 0; j < Q->ncols; j++)
            if (!FFfrom_mpq(&W->rows[i][j], Q->rows[i][j])) return 0;
    return 1;
}

// P must be a matrix of its own, since its entries are overwritten while A and B are still being
// read. The poll is asked once per row; a stop leaves the later rows of P with their old values
// and returns without a report, so the caller has to ask ExactPoll before relying on P.
void QQmat_mul(QQmat *P, const QQmat *A, const QQmat *B)
{
    if (A->ncols != B->nrows || P->nrows != A->nrows || P->ncols != B->ncols || P == A || P == B) {
        report_error(ERR_MATRIX_SIZE);
        return;
    }
    mpq_t t;
    mpq_init(t);
    ExactUnwind guard([&] { mpq_clear(t); });
    for (int i = 0; i < P->nrows && !ExactPoll(); i++)
        for (int j = 0; j < P->ncols; j++) {
            mpq_set_ui(P->rows[i][j], 0, 1);
            for (int k = 0; k < A->ncols; k++) {
                mpq_mul(t, A->rows[i][k], B->rows[k][j]);
                mpq_add(P->rows[i][j], P->rows[i][j], t);
            }
        }
    mpq_clear(t);
}

// y needs A->nrows initialised rationals and x needs A->ncols. The two must not overlap: y[i] is
// stored before the following rows read x again.
void QQmat_mul_vec(mpq_t *y, const QQmat *A, const mpq_t *x)
{
    mpq_t t, sum;   /* one by one: GNU MP may refuse the second */
    mpq_init(t);
    ExactUnwind guard_t([&] { mpq_clear(t); });
    mpq_init(sum);
    ExactUnwind guard_sum([&] { mpq_clear(sum); });
    for (int i = 0; i < A->nrows; i++) {
        mpq_set_ui(sum, 0, 1);
        for (int k = 0; k < A->ncols; k++) {
            mpq_mul(t, A->rows[i][k], x[k]);
            mpq_add(sum, sum, t);
        }
        mpq_set(y[i], sum);
    }
    mpq_clears(t, sum, NULL);
}
