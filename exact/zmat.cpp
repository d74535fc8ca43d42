// Matrices of big integers: creation, swaps, products, reduction modulo the
// current prime and the Hadamard bound.
#include "exact/zmat.h"
#include "exact/poll.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "exact/alloc.h"
#include "exact/bigint.h"
#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/ffmat.h"

/* --- creation and release ------------------------------------------------------ */

static mpz_t *zrow_new(int ncols)
{
    // A row of no columns still asks for one element, so a null result means refused memory and
    // not an empty row.
    mpz_t *row = (mpz_t *)ExactMalloc((size_t)(ncols > 0 ? ncols : 1) * sizeof(mpz_t));
    if (row == nullptr) return nullptr;
    for (int j = 0; j < ncols; j++) mpz_init(row[j]);
    return row;
}

zmat *zmat_new(int nrows, int ncols)
{
    // The limit on ncols keeps the byte count computed in zrow_new from wrapping around.
    if (nrows < 0 || ncols < 0 || (size_t)ncols > SIZE_MAX / sizeof(mpz_t)) return nullptr;
    zmat *A = (zmat *)ExactMalloc(sizeof *A);
    if (A == nullptr) return nullptr;
    // The row pointers start out null, which is how zmat_free recognises where an incomplete
    // creation ended.
    A->rows = (mpz_t **)ExactCalloc((size_t)(nrows > 0 ? nrows : 1), sizeof(mpz_t *));
    A->nrows = nrows;
    A->ncols = ncols;
    if (A->rows == nullptr) { ExactFree(A); return nullptr; }
    for (int i = 0; i < nrows; i++) {
        A->rows[i] = zrow_new(ncols);
        // Rows before i are complete and row i is null, so zmat_free can already release this
        // partial matrix; the dimensions were set above for that reason.
        if (A->rows[i] == nullptr) { zmat_free(A); return nullptr; }
    }
    return A;
}

void zmat_free(zmat *A)
{
    if (A == nullptr) return;
    for (int i = 0; i < A->nrows; i++) {
        if (A->rows[i] == nullptr) break; /* a creation that ran out of memory */
        for (int j = 0; j < A->ncols; j++) mpz_clear(A->rows[i][j]);
        ExactFree(A->rows[i]);
    }
    ExactFree(A->rows);
    ExactFree(A);
}

/* --- elementary operations --------------------------------------------------------- */

void zmat_swap_rows(zmat *A, int i, int j)
{
    if (i < 0 || j < 0 || i >= A->nrows || j >= A->nrows) { report_error(ERR_MATRIX_SIZE); return; }
    // Only the row pointers change places, so the cost does not depend on the entries, and a row
    // pointer taken earlier follows its row to the new index.
    std::swap(A->rows[i], A->rows[j]);
}

void zmat_swap_cols(zmat *A, int i, int j)
{
    if (i < 0 || j < 0 || i >= A->ncols || j >= A->ncols) { report_error(ERR_MATRIX_SIZE); return; }
    // Swapping exchanges the integers' headers and copies no digits, however long the entries are.
    for (int r = 0; r < A->nrows; r++) mpz_swap(A->rows[r][i], A->rows[r][j]);
}

void zmat_reduce_mod_p(FFmat *W, const zmat *A)
{
    if (W->nrows != A->nrows || W->ncols != A->ncols) { report_error(ERR_MATRIX_SIZE); return; }
    const unsigned long p = FF_current.p;
    // Floor division makes the residue non-negative for negative entries too: -3 modulo 7 gives 4.
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++) W->rows[i][j] = (uint32_t)mpz_fdiv_ui(A->rows[i][j], p);
}

void zmat_from_FFmat(zmat *Z, const FFmat *W)
{
    if (W->nrows != Z->nrows || W->ncols != Z->ncols) { report_error(ERR_MATRIX_SIZE); return; }
    // Residues are taken over as they stand, not made symmetric: 6 modulo 7 becomes 6, not -1.
    for (int i = 0; i < Z->nrows; i++)
        for (int j = 0; j < Z->ncols; j++) mpz_set_ui(Z->rows[i][j], W->rows[i][j]);
}

void zmat_mul(zmat *P, const zmat *A, const zmat *B)
{
    // P is zeroed and summed in place while A and B are still being read, so it must be neither of
    // them.
    if (A->ncols != B->nrows || P->nrows != A->nrows || P->ncols != B->ncols || P == A || P == B) {
        report_error(ERR_MATRIX_SIZE);
        return;
    }
    for (int i = 0; i < P->nrows; i++)
        for (int j = 0; j < P->ncols; j++) {
            mpz_set_ui(P->rows[i][j], 0);
            for (int k = 0; k < A->ncols; k++) mpz_addmul(P->rows[i][j], A->rows[i][k], B->rows[k][j]);
        }
}

void zmat_mul_wordmat(zmat *P, const zmat *A, const FFmat *W)
{
    if (A->ncols != W->nrows || P->nrows != A->nrows || P->ncols != W->ncols || P == A) {
        report_error(ERR_MATRIX_SIZE);
        return;
    }
    for (int i = 0; i < P->nrows; i++)
        for (int j = 0; j < P->ncols; j++) {
            mpz_set_ui(P->rows[i][j], 0);
            for (int k = 0; k < A->ncols; k++) mpz_addmul_ui(P->rows[i][j], A->rows[i][k], W->rows[k][j]);
        }
}

/* --- size bounds ------------------------------------------------------------------- */

/* Log of the Euclidean norm of a row (by_rows) or column of the leading k x k block;
 * -49.5 for a zero line. Entries of at most 26 bits are squared and summed in a
 * double (exactly but for the rounding of the sum), the others through their logs. */
static double line_norm_log(const zmat *A, int line, int k, bool by_rows)
{
    // Both hold sums of squares, small directly and s as a logarithm; -99 stands for the log of an
    // empty sum.
    double s = -99, small = 0;
    for (int t = 0; t < k; t++) {
        const mpz_t &a = by_rows ? A->rows[line][t] : A->rows[t][line];
        if (mpz_sgn(a) == 0) continue;
        // The limb is the absolute value, enough for a square; below 2^26 its square is below 2^52
        // and exact in a double.
        if (mpz_size(a) == 1 && mpz_getlimbn(a, 0) < ((mp_limb_t)1 << 26)) {
            const double v = (double)mpz_getlimbn(a, 0);
            small += v * v;
        } else {
            // Working with logs keeps the square of a huge entry from overflowing a double.
            s = log_add_exp(s, 2 * ZZlog(a));
        }
    }
    if (small > 0) s = log_add_exp(s, std::log(small));
    // Halving the log takes the square root: entries 3 and 4 give small = 25, log 25 = 3.219, and
    // 1.609 = log 5 is returned.
    return s / 2;
}

double zmat_row_norm_log(const zmat *A, int i) { return line_norm_log(A, i, A->ncols, true); }

double zmat_hadamard_log_minor(const zmat *A, int k)
{
    if (A->nrows < k || A->ncols < k) return 0;
    double by_rows = 0, by_cols = 0;
    for (int t = 0; t < k && !ExactPoll(); t++) {   /* cut short, the bound is not used */
        by_rows += line_norm_log(A, t, k, true);
        by_cols += line_norm_log(A, t, k, false);
    }
    // The determinant is bounded by the product of the row norms and equally by that of the column
    // norms, so the smaller is valid. For rows (3, 4) and (0, 1) these are 5 and about 12.4; log 5
    // is returned, and the determinant is 3.
    return std::fmin(by_rows, by_cols);
}

double zmat_hadamard_log(const zmat *A)
{
    if (A->nrows != A->ncols) return 0;
    return zmat_hadamard_log_minor(A, A->nrows);
}
