// Exact determinants of integer matrices: by determinants modulo primes, or through
// the p-adic solver, which finds most of the determinant as a denominator.
#include "exact/zmat.h"

#include <cmath>
#include <cstdlib>

#include "exact/bigint.h"
#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/ffmat.h"
#include "exact/poll.h"
#include "exact/primes.h"
#include "exact/solnpk.h"

/* The primes of one prime source have logs adding up to about 46045: beyond this
 * Hadamard bound the multi-modular route would run out of primes. */
static const double DET_MULTIMODULAR_MAX_LOG = 45877.59;
/* Below this many nats of Hadamard bound per row the p-adic route is the faster. */
static const double DET_PADIC_LOG_PER_ROW = 3000;

/* det of the leading n x n block of A modulo the selected prime; 0 when memory
 * runs out is not told apart from a singular image, so the caller gives up on it
 * through *ok. */
static uint32_t det_mod_p(const zmat *A, int n, int *ok)
{
    FFmat *W = FFmat_new(n, n);
    if (W == nullptr) { *ok = 0; return 0; }
    const unsigned long p = FF_current.p;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) W->rows[i][j] = (uint32_t)mpz_fdiv_ui(A->rows[i][j], p);
    uint32_t det = FFmat_det(W);
    FFmat_free(W);
    return det;
}

/* Folds det(leading n x n block of A) / den modulo successive primes into the
 * symmetric residue d, until the logs of the primes exceed bound (den = null: 1).
 * Primes dividing den are skipped. Result 1, or 0 when primes or memory run out. */
static int det_by_primes(mpz_t d, const zmat *A, int n, const mpz_t den, double bound)
{
    primesource *ps = primesource_new();
    if (ps == nullptr) return 0;
    mpz_t modulus;
    mpz_init_set_ui(modulus, 1);
    mpz_set_ui(d, 0);
    int ok = 1;
    for (double sum = 0; ok && bound > sum;) {
        if (ExactPoll()) { ok = 0; break; }
        uint32_t p = primesource_next(ps);
        if (p == 0) { ok = 0; break; }
        uint32_t den_mod_p = den == nullptr ? 1 : (uint32_t)mpz_fdiv_ui(den, p);
        if (den_mod_p == 0) continue;
        FF field = FFctor(p);
        if (field == nullptr) { ok = 0; break; }
        FFselect(field);
        uint32_t image = FFdiv(det_mod_p(A, n, &ok), den_mod_p);
        ZZcrt_step(d, modulus, image, p);
        mpz_mul_ui(modulus, modulus, p);
        sum += log_unsigned(p);
        FFdtor(field);
    }
    mpz_clear(modulus);
    primesource_free(ps);
    if (!ok) mpz_set_ui(d, 0);
    return ok;
}

int zmat_det_multimodular(mpz_t d, const zmat *A)
{
    if (A->nrows != A->ncols) { report_error(ERR_MATRIX_SIZE); mpz_set_ui(d, 0); return 0; }
    return det_by_primes(d, A, A->nrows, nullptr, zmat_hadamard_log(A) + 1);
}

/* The p-adic route on A, whose rows and columns were permuted so that the leading
 * (n-1) x (n-1) block Bm is likely non-singular: with Bm y = den b for the last
 * column b, det A = (det Bm / den) * (den a_nn - sum y_i a_ni). Result 1 with d set,
 * 0 when the solver declined (Bm singular) or its answer did not check out. */
static int det_padic(mpz_t d, zmat *A)
{
    const int n = A->nrows, m = n - 1;
    zmat *y = zmat_new(m, 1), *b = zmat_new(m, 1);
    mpz_t den, schur;
    mpz_inits(den, schur, NULL);
    int ok = y != nullptr && b != nullptr;
    if (ok) {
        for (int i = 0; i < m; i++) mpz_set(b->rows[i][0], A->rows[i][m]);
        A->nrows = A->ncols = m; /* the solver sees the leading block only */
        ok = SOLNPK(y, &den, A, b);
        A->nrows = A->ncols = n;
    }
    /* check Bm y = den b exactly: the determinant rests on it */
    for (int i = 0; ok && i < m; i++) {
        mpz_mul(schur, den, A->rows[i][m]);
        for (int j = 0; j < m; j++) mpz_submul(schur, A->rows[i][j], y->rows[j][0]);
        ok = mpz_sgn(schur) == 0;
    }
    if (ok) {
        mpz_mul(schur, den, A->rows[m][m]);
        for (int i = 0; i < m; i++) mpz_submul(schur, y->rows[i][0], A->rows[m][i]);
        mpz_set_ui(d, 0);
        if (mpz_sgn(schur) != 0) {
            double bound = zmat_hadamard_log_minor(A, m) + 1 - ZZlog(den);
            ok = det_by_primes(d, A, m, den, bound);
            mpz_mul(d, d, schur);
        }
    }
    mpz_clears(den, schur, NULL);
    zmat_free(y);
    zmat_free(b);
    return ok;
}

int zmat_det(mpz_t d, zmat *A)
{
    const int n = A->nrows;
    if (n != A->ncols) { report_error(ERR_MATRIX_SIZE); mpz_set_ui(d, 0); return 0; }
    if (n == 0) { mpz_set_ui(d, 1); return 1; }
    if (n == 1) { mpz_set(d, A->rows[0][0]); return 1; }
    double H = zmat_hadamard_log(A);
    if (DET_PADIC_LOG_PER_ROW * n < H && H < DET_MULTIMODULAR_MAX_LOG) return zmat_det_multimodular(d, A);
    int r = rand() % n;
    int c = rand() % n;
    zmat_swap_rows(A, r, n - 1);
    zmat_swap_cols(A, c, n - 1);
    int ok = det_padic(d, A);
    if (ok && (r != n - 1) != (c != n - 1)) mpz_neg(d, d);
    zmat_swap_rows(A, r, n - 1);
    zmat_swap_cols(A, c, n - 1);
    if (!ok) return zmat_det_multimodular(d, A);
    return 1;
}
