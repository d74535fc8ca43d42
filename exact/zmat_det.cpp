// Exact determinants of integer matrices: by determinants modulo primes, or through
// p-adic lifting, which finds most of the determinant as a denominator.
#include "exact/zmat.h"

#include <cmath>
#include <cstdlib>

#include "exact/alloc.h"
#include "exact/bigint.h"
#include "exact/dixon.h"
#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/ffmat.h"
#include "exact/poll.h"
#include "exact/primes.h"
#include "exact/wordprime.h"

/* The primes of one prime source have logs adding up to about 46045: beyond this
 * Hadamard bound the multi-modular route would run out of primes. */
static const double DET_MULTIMODULAR_MAX_LOG = 45877.59;
/* Below this many nats of Hadamard bound per row the p-adic route is the faster. */
static const double DET_PADIC_LOG_PER_ROW = 3000;

/* det A modulo the selected prime; *ok := 0 when memory runs out or the poll cut the
 * elimination short (a zero result does not tell those apart from a singular image). */
static uint32_t det_mod_p(const zmat *A, int *ok)
{
    const int n = A->nrows;
    FFmat *W = FFmat_new(n, n);
    if (W == nullptr) { *ok = 0; return 0; }
    zmat_reduce_mod_p(W, A);
    uint32_t det = FFmat_det(W);
    FFmat_free(W);
    if (ExactPoll()) *ok = 0;
    return det;
}

/* Folds det A modulo successive primes into the symmetric residue d, until the logs
 * of the primes exceed bound. Result 1, or 0 when primes or memory run out. */
static int det_by_primes(mpz_t d, const zmat *A, double bound)
{
    primesource *ps = primesource_new();
    if (ps == nullptr) return 0;
    mpz_t modulus;
    mpz_init(modulus);
    ExactUnwind guard([&] {
        mpz_clear(modulus);
        primesource_free(ps);
    });
    mpz_set_ui(modulus, 1);
    mpz_set_ui(d, 0);
    int ok = 1;
    for (double sum = 0; ok && bound > sum;) {
        if (ExactPoll()) { ok = 0; break; }
        uint32_t p = primesource_next(ps);
        if (p == 0) { ok = 0; break; }
        FFselect_prime(p);
        ZZcrt_step(d, modulus, det_mod_p(A, &ok), p);
        mpz_mul_ui(modulus, modulus, p);
        sum += log_unsigned(p);
    }
    mpz_clear(modulus);
    primesource_free(ExactHandOver(ps));
    if (!ok) mpz_set_ui(d, 0);
    return ok;
}

int zmat_det_multimodular(mpz_t d, const zmat *A)
{
    if (A->nrows != A->ncols) { report_error(ERR_MATRIX_SIZE); mpz_set_ui(d, 0); return 0; }
    return det_by_primes(d, A, zmat_hadamard_log(A) + 1);
}

/* X := the residue modulo M p that is X modulo M and r modulo p, in the symmetric
 * range, for a word prime p not dividing M. */
static void crt_step_word(mpz_t X, const mpz_t M, uint64_t r, uint64_t p, mpz_t t)
{
    const uint64_t x = mpz_fdiv_ui(X, p), m = mpz_fdiv_ui(M, p);
    const uint64_t k = WPmul(WPsub(r, x, p), WPinv(m, p), p);
    mpz_addmul_ui(X, M, k);
    mpz_mul_ui(t, M, p);
    mpz_tdiv_q_2exp(t, t, 1);
    if (mpz_cmp(X, t) > 0) mpz_submul_ui(X, M, p);
}

/* q := det Bm / den from its residues modulo word primes, the first from the
 * factorisation F that the solve used, the next ones downwards from F's prime, until
 * their logs exceed bound. Primes dividing den are skipped. Result 1, or 0 when
 * memory runs out or the poll stops it. */
static int det_quotient_by_word_primes(mpz_t q, const zmat *Bm, const mpz_t den, double bound, const WPlu *F)
{
    mpz_t modulus, t;
    mpz_inits(modulus, t, NULL);
    ExactUnwind guard([&] { mpz_clears(modulus, t, NULL); });
    mpz_set_ui(modulus, 1);
    mpz_set_ui(q, 0);
    uint64_t p = F->p, det = WPlu_det(F);
    int ok = 1;
    for (double sum = 0;;) {
        const uint64_t den_mod_p = mpz_fdiv_ui(den, p);
        if (den_mod_p != 0) {
            crt_step_word(q, modulus, WPmul(det, WPinv(den_mod_p, p), p), p, t);
            mpz_mul_ui(modulus, modulus, p);
            sum += std::log((double)p);
        }
        if (sum >= bound) break;
        if (ExactPoll() || (p = WPprevprime(p)) == 0) { ok = 0; break; }
        WPlu G;
        const int found = WPlu_factor(&G, Bm, p);
        if (found < 0) { ok = 0; break; }
        det = found > 0 ? WPlu_det(&G) : 0;
        WPlu_clear(&G);
    }
    mpz_clears(modulus, t, NULL);
    return ok;
}

/* Word primes tried on the leading block before the p-adic route gives up on it. */
enum { DET_PADIC_PRIMES = 3 };

/* The p-adic route on A, whose rows and columns were permuted so that the leading
 * (n-1) x (n-1) block Bm is likely non-singular: with Bm y = den b for the last
 * column b, det A = (det Bm / den) * (den a_nn - sum y_i a_ni). Bm is factored modulo
 * a word prime, y lifted from it (dixon.h), and det Bm / den taken modulo that prime
 * and further ones. Result 1 with d set, 0 when Bm is singular modulo the primes
 * tried or the answer did not check out. */
static int det_padic(mpz_t d, zmat *A)
{
    const int n = A->nrows, m = n - 1;
    zmat *y = zmat_new(m, 1), *b = zmat_new(m, 1);
    mpz_t den, schur;
    mpz_inits(den, schur, NULL);
    WPlu F = {};
    ExactUnwind guard([&] {
        A->nrows = A->ncols = n;   /* the caller's matrix whole again */
        WPlu_clear(&F);
        mpz_clears(den, schur, NULL);
        zmat_free(y);
        zmat_free(b);
    });
    int ok = y != nullptr && b != nullptr;   /* else refused */
    if (ok) {
        for (int i = 0; i < m; i++) mpz_set(b->rows[i][0], A->rows[i][m]);
        A->nrows = A->ncols = m; /* the solver sees the leading block only */
        ok = WPlu_find(&F, A, DET_PADIC_PRIMES, zmat_hadamard_log(A)) > 0 && ZZdixon_solve(y, &den, A, b, &F) > 0;
        A->nrows = A->ncols = n;
    }
    /* check Bm y = den b exactly: the determinant rests on it (seconds for large y) */
    for (int i = 0; ok && i < m && (ok = !ExactPoll()); i++) {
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
            A->nrows = A->ncols = m;
            ok = det_quotient_by_word_primes(d, A, den, bound, &F);
            A->nrows = A->ncols = n;
            mpz_mul(d, d, schur);
        }
    }
    WPlu_clear(&F);
    mpz_clears(den, schur, NULL);
    zmat_free(ExactHandOver(y));
    zmat_free(ExactHandOver(b));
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
    int ok;
    {
        ExactUnwind guard([&] {   /* A is returned unchanged also when refused */
            zmat_swap_rows(A, r, n - 1);
            zmat_swap_cols(A, c, n - 1);
        });
        ok = det_padic(d, A);
    }
    if (ok && (r != n - 1) != (c != n - 1)) mpz_neg(d, d);
    zmat_swap_rows(A, r, n - 1);
    zmat_swap_cols(A, c, n - 1);
    if (!ok) return zmat_det_multimodular(d, A);
    return 1;
}
