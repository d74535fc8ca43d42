// p-adic lifting over one word-size prime: the factorisation P A = L U modulo the
// prime by dot products, triangular solves, integer products in blocks of word
// arithmetic, and the rational reconstruction of the lifted solution.
#include "exact/dixon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "exact/alloc.h"
#include "exact/bigint.h"
#include "exact/errors.h"
#include "exact/poll.h"
#include "exact/wordprime.h"
#include "exact/zmat.h"

/* --- factorisation ----------------------------------------------------------------- */

void WPlu_clear(WPlu *F)
{
    ExactFree(F->lu);
    ExactFree(F->pivot_inverse);
    ExactFree(F->perm);
    ExactFree(F->scratch);
    *F = WPlu{};
}

/* The factorisation is left-looking (Crout): every entry of L and U is one dot
 * product of a row of L and a column of U, summed in 128 bits and reduced once. U
 * is built column by column in ut (ut[j*n + t] = U[t][j]) so that those columns are
 * contiguous, and copied into the upper triangle of lu at the end. */

/* Column k of L (unscaled) below and on the diagonal: a[i][k] - L[i][0..k) U[0..k)[k]. */
static void crout_column(WPlu *F, const uint64_t *ut, int k)
{
    const int n = F->n;
    const uint64_t p = F->p, *u = ut + (size_t)k * n;
    for (int i = k; i < n; i++) {
        uint64_t *row = F->lu + (size_t)i * n;
        row[k] = WPsub(row[k], WPdot(row, u, k, p), p);
    }
}

/* Brings the first row with a non-zero entry in column k to row k. Result 0 when none. */
static int crout_pivot(WPlu *F, int k)
{
    const int n = F->n;
    int r = k;
    while (r < n && F->lu[(size_t)r * n + k] == 0) r++;
    if (r == n) return 0;
    if (r != k) {
        std::swap_ranges(F->lu + (size_t)r * n, F->lu + (size_t)(r + 1) * n, F->lu + (size_t)k * n);
        std::swap(F->perm[r], F->perm[k]);
        F->odd ^= 1;
    }
    F->pivot_inverse[k] = WPinv(F->lu[(size_t)k * n + k], F->p);
    return 1;
}

/* L[i][k] for i > k, and row k of U right of the diagonal into ut. */
static void crout_finish(WPlu *F, uint64_t *ut, int k)
{
    const int n = F->n;
    const uint64_t p = F->p, inverse = F->pivot_inverse[k];
    uint64_t *lk = F->lu + (size_t)k * n;
    ut[(size_t)k * n + k] = lk[k];
    for (int i = k + 1; i < n; i++) {
        uint64_t *row = F->lu + (size_t)i * n;
        row[k] = WPmul(row[k], inverse, p);
    }
    for (int j = k + 1; j < n; j++) ut[(size_t)j * n + k] = WPsub(lk[j], WPdot(lk, ut + (size_t)j * n, k, p), p);
}

int WPlu_factor(WPlu *F, const zmat *A, uint64_t p)
{
    const int n = A->nrows;
    *F = WPlu{p, n, nullptr, nullptr, nullptr, 0, nullptr};
    F->scratch = (uint64_t *)ExactMalloc((size_t)n * sizeof(uint64_t));
    F->lu = (uint64_t *)ExactMalloc((size_t)n * n * sizeof(uint64_t));
    F->pivot_inverse = (uint64_t *)ExactMalloc((size_t)n * sizeof(uint64_t));
    F->perm = (int *)ExactMalloc((size_t)n * sizeof(int));
    uint64_t *ut = (uint64_t *)ExactMalloc((size_t)n * n * sizeof(uint64_t));
    int result = F->lu != nullptr && F->pivot_inverse != nullptr && F->perm != nullptr && F->scratch != nullptr &&
                 ut != nullptr ? 1 : -1;
    for (int i = 0; result > 0 && i < n; i++) {
        F->perm[i] = i;
        for (int j = 0; j < n; j++) F->lu[(size_t)i * n + j] = mpz_fdiv_ui(A->rows[i][j], p);
    }
    for (int k = 0; result > 0 && k < n; k++) {
        if (ExactPoll()) { result = -1; break; }
        crout_column(F, ut, k);
        if (!crout_pivot(F, k)) { result = 0; break; }
        crout_finish(F, ut, k);
    }
    for (int j = 0; result > 0 && j < n; j++)
        for (int t = 0; t <= j; t++) F->lu[(size_t)t * n + j] = ut[(size_t)j * n + t];
    ExactFree(ut);
    if (result <= 0) WPlu_clear(F);
    return result;
}

int WPlu_find(WPlu *F, const zmat *A, int tries, double log_bound)
{
    uint64_t p = (uint64_t)1 << WP_MAX_BITS;
    double tried = 0;
    *F = WPlu{};
    for (int t = 0; t < tries && tried <= log_bound; t++) {
        p = WPprevprime(p);
        int found = WPlu_factor(F, A, p);
        if (found != 0) return found;
        tried += std::log((double)p);
    }
    return 0;
}

uint64_t WPlu_det(const WPlu *F)
{
    uint64_t det = 1;
    for (int k = 0; k < F->n; k++) det = WPmul(det, F->lu[(size_t)k * F->n + k], F->p);
    return F->odd && det != 0 ? F->p - det : det;
}

void WPlu_solve(const WPlu *F, uint64_t *x, const uint64_t *r)
{
    const int n = F->n;
    const uint64_t p = F->p;
    uint64_t *y = F->scratch;
    for (int k = 0; k < n; k++) y[k] = r[F->perm[k]];
    for (int i = 1; i < n; i++) y[i] = WPsub(y[i], WPdot(F->lu + (size_t)i * n, y, i, p), p);
    for (int i = n - 1; i >= 0; i--) {
        const uint64_t *row = F->lu + (size_t)i * n;
        uint64_t s = WPdot(row + i + 1, y + i + 1, n - 1 - i, p);
        y[i] = WPmul(WPsub(y[i], s, p), F->pivot_inverse[i], p);
    }
    std::copy(y, y + n, x);
}

/* --- integer products in blocks ------------------------------------------------------- */

/* A as signed words when every entry has at most 62 bits, with the number of
 * products by digits (below 2^60) that a signed 128-bit sum takes without overflow;
 * otherwise words is empty and the products go through GNU MP entry by entry. */
struct wordrows {
    std::vector<int64_t> words;  /* n*n entries, row by row */
    int block;                   /* products summed in 128 bits before one GNU MP step */
};

static void wordrows_make(wordrows *W, const zmat *A)
{
    size_t bits = 1;
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++) bits = std::max(bits, mpz_sizeinbase(A->rows[i][j], 2));
    W->block = 0;
    if (bits > (size_t)WP_MAX_BITS) return;
    /* |a y| < 2^(bits + 60): 2^(64 - bits) of them stay well below 2^126 */
    W->block = bits > 34 ? 1 << (64 - bits) : 1 << 30;
    W->words.resize((size_t)A->nrows * A->ncols);
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++) W->words[(size_t)i * A->ncols + j] = mpz_get_si(A->rows[i][j]);
}

/* z := z + s for a signed 128-bit s, through a read-only view of its limbs. */
static void mpz_add_int128(mpz_t z, __int128 s)
{
    unsigned __int128 m = s < 0 ? -(unsigned __int128)s : (unsigned __int128)s;
    mp_limb_t limbs[2] = {(mp_limb_t)m, (mp_limb_t)(m >> 64)};
    int size = limbs[1] != 0 ? 2 : limbs[0] != 0 ? 1 : 0;
    mpz_t view;
    mpz_roinit_n(view, limbs, s < 0 ? -size : size);
    mpz_add(z, z, view);
}

/* r := (r - A y) / p, exactly: A y = r modulo p by the choice of y. */
static void residual_step(mpz_t *r, const zmat *A, const wordrows *W, const uint64_t *y, uint64_t p, mpz_t t)
{
    const int n = A->ncols;
    for (int i = 0; i < A->nrows; i++) {
        mpz_set_ui(t, 0);
        if (W->block > 0) {
            const int64_t *a = W->words.data() + (size_t)i * n;
            for (int j = 0; j < n;) {
                const int stop = (int)std::min<long>(n, (long)j + W->block);
                __int128 s = 0;
                for (; j < stop; j++) s += (__int128)a[j] * (int64_t)y[j];
                mpz_add_int128(t, s);
            }
        } else {
            for (int j = 0; j < n; j++) mpz_addmul_ui(t, A->rows[i][j], y[j]);
        }
        mpz_sub(r[i], r[i], t);
        mpz_divexact_ui(r[i], r[i], p);
    }
}

/* --- bounds and reconstruction ------------------------------------------------------ */

/* Logs of the squared Euclidean norms of the rows (-99 for a zero row). */
static std::vector<double> row_norm_logs(const zmat *A)
{
    std::vector<double> logs(A->nrows);
    for (int i = 0; i < A->nrows && !ExactPoll(); i++) logs[i] = 2 * zmat_row_norm_log(A, i);
    return logs;   /* cut short by the poll: the caller asks it again */
}

/* Digits modulo p needed for column c of B: by Cramer the solution is det A_i / det A,
 * with |det A| below e^H (Hadamard) and |det A_i| below the product of the norms of the
 * rows of [A | b]. Reconstruction needs p^steps above 2 N D with a little room. */
static int lifting_steps(const std::vector<double> &row_logs, double H, const zmat *B, int c, uint64_t p)
{
    double N = 0;
    for (int i = 0; i < B->nrows; i++) {
        double s = row_logs[i];
        if (mpz_sgn(B->rows[i][c]) != 0) s = log_add_exp(s, 2 * ZZlog(B->rows[i][c]));
        N += s / 2;
    }
    const double bits = std::max(N, 0.0) / std::log(2.0) + std::max(H, 0.0) / std::log(2.0) + 8;
    return (int)(bits / std::floor(std::log2((double)p))) + 1;
}

/* z := sum digits[t] p^t for t < k, by Horner's rule. */
static void from_digits(mpz_t z, uint64_t p, int k, const uint64_t *digits)
{
    mpz_set_ui(z, 0);
    for (int t = k - 1; t >= 0; t--) {
        mpz_mul_ui(z, z, p);
        mpz_add_ui(z, z, digits[t]);
    }
}

/* Column c of X over d from the digits: component i is rebuilt from z_i d modulo M, whose
 * denominator divides det A / d, and the common denominator d grows by it. Result 1; 0
 * when a component does not come out (not expected: the bounds hold); -1 when the poll
 * stopped it. */
static int reconstruct_column(zmat *X, int c, mpz_t d, const std::vector<uint64_t> &digits, int steps,
                              uint64_t p, long den_bits)
{
    const int n = X->nrows;
    zmat *uv = zmat_new(n, 2);
    if (uv == nullptr) return 0;   /* refused */
    mpz_t M, z;
    mpz_inits(M, z, NULL);
    ExactUnwind guard([&] {
        mpz_clears(M, z, NULL);
        zmat_free(uv);
    });
    mpz_ui_pow_ui(M, p, (unsigned long)steps);
    mpz_set_ui(d, 1);
    int ok = 1;
    for (int i = 0; ok > 0 && i < n; i++) {
        /* a component's reconstruction works on numbers of the whole lifting's size: with
           hundreds of them it is seconds of the solver's last work */
        if (ExactPoll()) { ok = -1; break; }
        from_digits(z, p, steps, &digits[(size_t)i * steps]);
        mpz_mul(z, z, d);
        mpz_mod(z, z, M);
        long k = den_bits - (long)mpz_sizeinbase(d, 2) + 1;
        ok = k >= 0 && ratrecon_bits(uv->rows[i][0], uv->rows[i][1], (int)k, z, M) == 0;
        mpz_mul(uv->rows[i][1], uv->rows[i][1], d);
        mpz_set(d, uv->rows[i][1]);
    }
    for (int i = 0; ok > 0 && i < n; i++) {
        mpz_divexact(z, d, uv->rows[i][1]);
        mpz_mul(X->rows[i][c], uv->rows[i][0], z);
    }
    mpz_clears(M, z, NULL);
    zmat_free(ExactHandOver(uv));
    return ok;
}

/* --- the solver ------------------------------------------------------------------------ */

/* Lifts column c of B: digit t of component i at digits[i*steps + t]. Result 0 when
 * the poll stopped it. */
static int lift_column(std::vector<uint64_t> &digits, int steps, const zmat *A, const wordrows *W,
                       const zmat *B, int c, const WPlu *F)
{
    const int n = A->nrows;
    std::vector<uint64_t> residue(n), y(n);
    mpz_t *r = (mpz_t *)ExactMalloc((size_t)n * sizeof(mpz_t));
    if (r == nullptr) return 0;   /* refused, and the caller's poll says so */
    int made = 0;
    mpz_t t;
    mpz_init(t);
    ExactUnwind guard([&] {
        mpz_clear(t);
        for (int i = 0; i < made; i++) mpz_clear(r[i]);
        ExactFree(r);
    });
    for (; made < n; made++) mpz_init_set(r[made], B->rows[made][c]);
    int ok = 1;
    for (int s = 0; ok && s < steps; s++) {
        if (ExactPoll()) { ok = 0; break; }
        for (int i = 0; i < n; i++) residue[i] = mpz_fdiv_ui(r[i], F->p);
        WPlu_solve(F, y.data(), residue.data());
        for (int i = 0; i < n; i++) digits[(size_t)i * steps + s] = y[i];
        residual_step(r, A, W, y.data(), F->p, t);
    }
    mpz_clear(t);
    for (int i = 0; i < n; i++) mpz_clear(r[i]);
    ExactFree(ExactHandOver(r));
    return ok;
}

int ZZdixon_solve(zmat *X, mpz_t *d, const zmat *A, const zmat *B, const WPlu *F)
{
    const int n = A->nrows;
    if (A->ncols != n || F->n != n || B->nrows != n || X->nrows != n || X->ncols != B->ncols) {
        report_error(ERR_MATRIX_SIZE);
        return 0;
    }
    wordrows W;
    wordrows_make(&W, A);
    const std::vector<double> row_logs = row_norm_logs(A);
    const double H = zmat_hadamard_log(A);
    if (ExactPoll()) return -1;
    const long den_bits = (long)(std::max(H, 0.0) / std::log(2.0)) + 2;
    std::vector<uint64_t> digits;
    for (int c = 0; c < B->ncols; c++) {
        const int steps = lifting_steps(row_logs, H, B, c, F->p);
        digits.assign((size_t)n * steps, 0);
        if (!lift_column(digits, steps, A, &W, B, c, F)) return -1;
        int made = reconstruct_column(X, c, d[c], digits, steps, F->p, den_bits);
        if (made <= 0) return made;
    }
    return 1;
}
