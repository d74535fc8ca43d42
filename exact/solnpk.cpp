// p-adic solver of non-singular integer systems on the word-prime lifting of
// dixon.h, and the digit helpers modulo p^2 of small primes.
#include "exact/solnpk.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "exact/alloc.h"
#include "exact/bigint.h"
#include "exact/dixon.h"
#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/ffmat.h"
#include "exact/poll.h"
#include "exact/primes.h"
#include "exact/zmat.h"

/* --- digits modulo p^2 ------------------------------------------------------------- */

void zmat_split_padic(FFmat *L, FFmat *H, const zmat *Z)
{
    if (L->nrows < Z->nrows || L->ncols < Z->ncols || H->nrows < Z->nrows || H->ncols < Z->ncols) {
        report_error(ERR_MATRIX_SIZE);
        return;
    }
    const uint32_t p = FF_current.p;
    for (int i = 0; i < Z->nrows; i++)
        for (int j = 0; j < Z->ncols; j++) {
            uint32_t t = (uint32_t)mpz_fdiv_ui(Z->rows[i][j], (unsigned long)p * p);
            H->rows[i][j] = t / p;
            L->rows[i][j] = t % p;
        }
}

void FFmat_mul_mod_p2(FFmat *P, const FFmat *A, const FFmat *B)
{
    if (A->ncols != B->nrows || P->nrows != A->nrows || P->ncols != B->ncols) {
        report_error(ERR_MATRIX_SIZE);
        return;
    }
    /* p^2 < 2^31: a sum below p^2 plus one product stays below 2^32 */
    const uint32_t p2 = FF_current.p * FF_current.p;
    for (int i = 0; i < P->nrows; i++)
        for (int j = 0; j < P->ncols; j++) {
            uint32_t sum = 0;
            for (int k = 0; k < A->ncols; k++) {
                sum += A->rows[i][k] * B->rows[k][j];
                if (sum >= p2) sum -= p2;
            }
            P->rows[i][j] = sum;
        }
}

void ZZfrom_digits(mpz_t z, uint32_t base, int k, const uint32_t *digits)
{
    if (k <= 0) { mpz_set_ui(z, 0); return; }
    mpz_t *part = (mpz_t *)ExactMalloc((size_t)k * sizeof(mpz_t));
    if (part == nullptr) { mpz_set_ui(z, 0); return; } /* refused: the caller discards z */
    int made = 0;
    mpz_t power;
    mpz_init(power);
    ExactUnwind guard([&] {
        for (int i = 0; i < made; i++) mpz_clear(part[i]);
        ExactFree(part);
        mpz_clear(power);
    });
    for (; made < k; made++) mpz_init_set_ui(part[made], digits[made]);
    mpz_set_ui(power, base);
    /* balanced: numbers of similar size are multiplied, which GNU MP does fast */
    for (int count = k; count > 1;) {
        int half = 0;
        for (int i = 0; i + 1 < count; i += 2, half++) {
            mpz_mul(part[i + 1], part[i + 1], power);
            mpz_add(part[half], part[i], part[i + 1]);
        }
        if (count % 2) mpz_swap(part[half++], part[count - 1]);
        count = half;
        if (count > 1) mpz_mul(power, power, power);
    }
    mpz_swap(z, part[0]);
    for (int i = 0; i < k; i++) mpz_clear(part[i]);
    mpz_clear(power);
    ExactFree(ExactHandOver(part));
}

/* --- the solver ---------------------------------------------------------------------- */

/* Word primes tried before A is taken for singular: a non-singular A whose determinant
 * all of them divide is then solved by the caller's other route. */
enum { SOLNPK_PRIMES = 3 };

int SOLNPK(zmat *X, mpz_t *d, const zmat *A, zmat *B)
{
    const int n = A->nrows;
    if (A->ncols != n || B->nrows != n || X->nrows != n || X->ncols != B->ncols) {
        report_error(ERR_MATRIX_SIZE);
        return 0;
    }
    if (B->ncols != 1 || n == 0) return 0; /* one right-hand column only */
    WPlu F = {};
    ExactUnwind guard([&] { WPlu_clear(&F); });
    int ok = WPlu_find(&F, A, SOLNPK_PRIMES, zmat_hadamard_log(A));
    if (ok > 0) ok = ZZdixon_solve(X, d, A, B, &F);
    WPlu_clear(&F);
    return ok > 0;
}
