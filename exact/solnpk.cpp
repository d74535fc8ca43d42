// p-adic solver of non-singular integer systems: one inverse modulo a prime, lifting
// one digit modulo p^2 per step, and rational reconstruction of the solution.
#include "exact/solnpk.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "exact/bigint.h"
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
    mpz_t *part = (mpz_t *)malloc((size_t)k * sizeof(mpz_t));
    if (part == nullptr) { mpz_set_ui(z, 0); return; } /* not reached for the solver's sizes */
    for (int i = 0; i < k; i++) mpz_init_set_ui(part[i], digits[i]);
    mpz_t power;
    mpz_init_set_ui(power, base);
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
    free(part);
}

/* --- the solver ---------------------------------------------------------------------- */

/* Words and matrices of one solve; all owned. */
struct padic_work {
    FF field;                  /* the prime chosen, selected */
    FFmat *inverse;            /* A^-1 mod p */
    FFmat *a_low, *a_high;     /* A mod p^2 as two digits */
    FFmat *b_low, *b_high;     /* the residual mod p^2 as two digits */
    FFmat *y0, *y1, *c, *t;    /* columns of the lifting step */
    FFmat *y;                  /* the digit mod p^2 of the step */
    zmat *ay;                  /* A y over the integers */
    std::vector<uint32_t> digits; /* n x steps: digit t of component i at i*steps + t */
};

static void padic_work_free(padic_work *w)
{
    if (w->field != nullptr) FFdtor(w->field);
    FFmat *mats[] = {w->inverse, w->a_low, w->a_high, w->b_low, w->b_high, w->y0, w->y1, w->c, w->t, w->y};
    for (FFmat *m : mats) FFmat_free(m);
    zmat_free(w->ay);
}

static FFmat *reduce_copy(const zmat *A)
{
    FFmat *W = FFmat_new(A->nrows, A->ncols);
    if (W != nullptr) zmat_reduce_mod_p(W, A);
    return W;
}

/* Selects a prime not dividing det A into w->field; the logs of the primes tried
 * add up to the Hadamard bound H at most, but one prime is always tried. Result 1,
 * or 0 when A is singular or primes or memory ran out. */
static int padic_choose_prime(padic_work *w, const zmat *A, double H)
{
    primesource *ps = primesource_new();
    if (ps == nullptr) return 0;
    double s = 0;
    do {
        uint32_t p = primesource_next(ps);
        if (p == 0 || (w->field = FFctor(p)) == nullptr) break;
        FFselect(w->field);
        FFmat *W = reduce_copy(A);
        uint32_t det = W == nullptr ? 0 : FFmat_det(W);
        FFmat_free(W);
        if (det != 0) break;
        s += log_unsigned(p);
        FFdtor(w->field);
        w->field = nullptr;
    } while (H > s);
    primesource_free(ps);
    return w->field != nullptr;
}

/* A^-1 mod p, A split mod p^2, and the step's columns. Result 0 when memory ran out. */
static int padic_prepare(padic_work *w, const zmat *A)
{
    const int n = A->nrows;
    FFmat *image = reduce_copy(A), *identity = FFmat_identity(n);
    w->inverse = FFmat_new(n, n);
    std::vector<int> piv(n, 0);
    int ok = image != nullptr && identity != nullptr && w->inverse != nullptr;
    if (ok) FFmat_echelon(w->inverse, piv.data(), image, identity);
    FFmat_free(image);
    FFmat_free(identity);
    w->a_low = FFmat_new(n, n);
    w->a_high = FFmat_new(n, n);
    FFmat **columns[] = {&w->b_low, &w->b_high, &w->y0, &w->y1, &w->c, &w->t, &w->y};
    for (FFmat **col : columns) *col = FFmat_new(n, 1);
    w->ay = zmat_new(n, 1);
    for (FFmat **col : columns) ok = ok && *col != nullptr;
    ok = ok && w->a_low != nullptr && w->a_high != nullptr && w->ay != nullptr;
    if (ok) zmat_split_padic(w->a_low, w->a_high, A);
    return ok;
}

/* One lifting step: y := A^-1 B mod p^2, stored as digit `step`; B := (B - A y) / p^2. */
static void padic_step(padic_work *w, const zmat *A, zmat *B, int step, int steps)
{
    const int n = A->nrows;
    const uint32_t p = FF_current.p, p2 = p * p;
    zmat_split_padic(w->b_low, w->b_high, B);
    FFmat_mul(w->y0, w->inverse, w->b_low);
    /* c := (B - A y0) / p mod p, from A = a_low + p a_high and B = b_low + p b_high */
    FFmat_mul_mod_p2(w->c, w->a_low, w->y0);
    FFmat_mul(w->t, w->a_high, w->y0);
    for (int i = 0; i < n; i++) {
        uint32_t carry = w->c->rows[i][0] / p;
        uint32_t v = (w->b_high->rows[i][0] + p - carry) % p;
        w->c->rows[i][0] = (v + p - w->t->rows[i][0]) % p;
    }
    FFmat_mul(w->y1, w->inverse, w->c);
    for (int i = 0; i < n; i++) {
        uint32_t digit = w->y0->rows[i][0] + p * w->y1->rows[i][0];
        w->y->rows[i][0] = digit;
        w->digits[(size_t)i * steps + step] = digit;
    }
    zmat_mul_wordmat(w->ay, A, w->y);
    for (int i = 0; i < n; i++) {
        mpz_sub(B->rows[i][0], B->rows[i][0], w->ay->rows[i][0]);
        mpz_divexact_ui(B->rows[i][0], B->rows[i][0], p2);
    }
}

/* X[i] / d := the rationals whose p-adic expansions are the digits, under a common
 * denominator that grows component by component. Result 0 when a reconstruction
 * fails (the bound was too small). */
static int padic_reconstruct(zmat *X, mpz_t d, const padic_work *w, uint32_t p, int n, int steps)
{
    zmat *uv = zmat_new(n, 2); /* numerator and denominator of each component */
    if (uv == nullptr) return 0;
    mpz_t M, z;
    mpz_inits(M, z, NULL);
    mpz_ui_pow_ui(M, (unsigned long)p * p, (unsigned long)steps);
    const int h_bits = (int)(mpz_sizeinbase(M, 2) / 2) + 1; /* bits of 2^(bits(M) div 2) */
    mpz_set_ui(d, 1);
    int ok = 1;
    for (int i = 0; ok && i < n; i++) {
        ZZfrom_digits(z, p * p, steps, &w->digits[(size_t)i * steps]);
        mpz_mul(z, z, d);
        mpz_mod(z, z, M);
        int k = h_bits - (int)mpz_sizeinbase(d, 2);
        ok = k >= 0 && ratrecon_bits(uv->rows[i][0], uv->rows[i][1], k, z, M) == 0;
        mpz_mul(uv->rows[i][1], uv->rows[i][1], d);
        mpz_set(d, uv->rows[i][1]);
    }
    for (int i = 0; ok && i < n; i++) {
        mpz_divexact(z, d, uv->rows[i][1]);
        mpz_mul(X->rows[i][0], uv->rows[i][0], z);
    }
    mpz_clears(M, z, NULL);
    zmat_free(uv);
    return ok;
}

/* Largest bit size of an entry of the column B. */
static size_t column_bits(const zmat *B)
{
    size_t w = 1;
    for (int i = 0; i < B->nrows; i++) {
        size_t b = mpz_sizeinbase(B->rows[i][0], 2);
        if (b > w) w = b;
    }
    return w;
}

int SOLNPK(zmat *X, mpz_t *d, const zmat *A, zmat *B)
{
    const int n = A->nrows;
    if (A->ncols != n || B->nrows != n || X->nrows != n || X->ncols != B->ncols) {
        report_error(ERR_MATRIX_SIZE);
        return 0;
    }
    if (B->ncols != 1 || n == 0) return 0; /* one right-hand column only */
    double H = zmat_hadamard_log(A);
    padic_work w = {};
    int ok = padic_choose_prime(&w, A, H);
    if (ok) ok = padic_prepare(&w, A);
    if (ok) {
        /* Cramer: denominators below e^H and numerators below n 2^w e^H; the
         * reconstruction under a denominator bound near sqrt(M) needs M above
         * 64 n^2 2^(2w) e^(2H) */
        const uint32_t p = FF_current.p;
        double lb = 2 * ((double)column_bits(B) + 3) * std::log(2.0) + 2 * std::log((double)n) + 2 * H;
        const int steps = (int)(lb / log_unsigned(p) + 2) / 2;
        w.digits.assign((size_t)n * steps, 0);
        for (int t = 0; ok && t < steps; t++) {
            if (ExactPoll()) ok = 0;
            else padic_step(&w, A, B, t, steps);
        }
        if (ok) ok = padic_reconstruct(X, d[0], &w, p, n, steps);
    }
    padic_work_free(&w);
    return ok;
}
