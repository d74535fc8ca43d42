// Multi-modular solver of rational systems: solutions modulo primes, Chinese
// remaindering, and rational reconstruction under a shrinking common denominator.
#include "exact/qmat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

/* The state of one solve. A prime is good when the pivot columns of A modulo p are
 * those of the best profile seen: the profile over Q is the best any prime shows
 * (a prime can only lose pivots or move them right), so a better profile proves
 * every earlier prime unlucky and restarts the accumulation. */
struct mmsolver {
    const QQmat *A, *B;       /* the system; not owned */
    uint32_t prime;           /* the last good prime, 0 before the first */
    FFmat *image_a, *image_b; /* owned; A and B modulo the prime */
    FFmat *image_x;           /* owned; n x r solutions modulo the prime */
    zmat *Z;                  /* owned; n x r symmetric residues modulo M */
    mpz_t M;                  /* product of the good primes since the last restart */
    QQmat *X;                 /* the result; not owned */
    zmat *A_scaled;           /* owned, made on demand; A with each row times row_scale */
    std::vector<int> best;    /* pivot flags of the best profile (the rank counts them) */
    std::vector<int> current; /* pivot flags of the current prime */
    zmat *system;             /* owned; [A | B] with row i times the lcm of its denominators,
                                 that lcm in the last column */
    std::vector<int64_t> words; /* the entries of system row by row when all fit a word */
};

static void mmsolver_free(mmsolver *s);

static mmsolver *mmsolver_new(QQmat *X, const QQmat *A, const QQmat *B)
{
    const int m = A->nrows, n = A->ncols, r = B->ncols;
    mmsolver *s = new mmsolver{A, B, 0, nullptr, nullptr, nullptr, nullptr, {}, X, nullptr,
                               std::vector<int>(n, 0), std::vector<int>(n, 0), nullptr, {}};
    mpz_init(s->M);
    ExactUnwind guard([&] { mmsolver_free(s); });
    /* a matrix refused stays null (mmsolver_complete) */
    s->image_a = FFmat_new(m, n);
    s->image_b = FFmat_new(m, r);
    s->image_x = FFmat_new(n, r);
    s->Z = zmat_new(n, r);
    mpz_set_ui(s->M, 1);
    return ExactHandOver(s);
}

static int mmsolver_complete(const mmsolver *s)
{
    return s->image_a != nullptr && s->image_b != nullptr && s->image_x != nullptr && s->Z != nullptr &&
           s->system != nullptr;
}

static void mmsolver_free(mmsolver *s)
{
    if (s == nullptr) return;
    FFmat_free(s->image_a);
    FFmat_free(s->image_b);
    FFmat_free(s->image_x);
    zmat_free(s->Z);
    zmat_free(s->A_scaled);
    zmat_free(s->system);
    mpz_clear(s->M);
    delete s;
}

/* --- marks and profiles ---------------------------------------------------------- */

int QQmat_column_unsolvable(const QQmat *X, int c)
{
    return X->nrows > 0 && mpz_sgn(mpq_denref(X->rows[0][c])) == 0;
}

static void mark_unsolvable(QQmat *X, int c)
{
    mpq_set_ui(X->rows[0][c], 0, 1);
    mpz_set_ui(mpq_denref(X->rows[0][c]), 0);
}

/* +1 when the current profile is better than the best (at the first column where
 * they differ it has the pivot), -1 when worse, 0 when equal. */
static int profile_compare(const std::vector<int> &current, const std::vector<int> &best)
{
    for (size_t k = 0; k < current.size(); k++)
        if (current[k] != best[k]) return current[k] ? 1 : -1;
    return 0;
}

/* Forgets everything learnt from earlier primes: they were unlucky. */
static void mmsolver_restart(mmsolver *s)
{
    s->best = s->current;
    mpz_set_ui(s->M, 1);
    for (int i = 0; i < s->Z->nrows; i++)
        for (int c = 0; c < s->Z->ncols; c++) {
            mpz_set_ui(s->Z->rows[i][c], 0);
            mpq_set_ui(s->X->rows[i][c], 0, 1); /* clears the marks too */
        }
}

/* Folds the solutions modulo the good prime p into Z; marks the columns that have
 * none modulo p. */
static void mmsolver_fold(mmsolver *s, uint32_t p)
{
    mpz_t scratch;
    mpz_init(scratch);
    ExactUnwind guard([&] { mpz_clear(scratch); });
    const uint32_t Mp = (uint32_t)mpz_fdiv_ui(s->M, p);
    for (int c = 0; c < s->Z->ncols; c++) {
        if (QQmat_column_unsolvable(s->X, c)) continue;
        if (s->image_x->rows[0][c] == p) { mark_unsolvable(s->X, c); continue; }
        for (int i = 0; i < s->Z->nrows; i++)
            ZZcrt_step_premod(s->Z->rows[i][c], s->M, s->image_x->rows[i][c], p, scratch, Mp);
    }
    mpz_mul_ui(s->M, s->M, p);
    mpz_clear(scratch);
    s->prime = p;
}

/* --- reconstruction and its check ------------------------------------------------- */

static long bits(const mpz_t z) { return (long)mpz_sizeinbase(z, 2); }

/* Column c of X from the residues modulo M, under a common denominator D that grows
 * component by component; h bounds the bits of numerators and denominators.
 * Result 0 when a component does not come out small enough, or the poll stopped it. */
static int reconstruct_column(mmsolver *s, int c, long h, mpz_t D, mpz_t t)
{
    long e_max = -999999;
    mpz_set_ui(D, 1);
    for (int i = 0; i < s->Z->nrows; i++) {
        if (ExactPoll()) return 0;   /* the solver's loop then stops for the poll */
        mpq_ptr x = s->X->rows[i][c];
        if (mpz_sgn(s->Z->rows[i][c]) == 0) { mpq_set_ui(x, 0, 1); continue; }
        long k = h - bits(D) - 1;
        mpz_mul(t, D, s->Z->rows[i][c]);
        mpz_ptr u = mpq_numref(x), v = mpq_denref(x);
        if (k < 0 || ratrecon_bits(u, v, (int)k, t, s->M) != 0) {
            mpq_set_ui(x, 0, 1); /* a refused candidate may have denominator 0: no mark */
            return 0;
        }
        if (bits(u) + 2 > h) return 0;
        e_max = std::max(e_max, bits(u) - bits(v) - bits(D) + 1);
        /* x = u / (v D) in lowest terms; the common denominator becomes D v */
        mpz_gcd(t, u, D);
        mpz_divexact(u, u, t);
        mpz_divexact(t, D, t);
        mpz_mul(D, D, v);
        mpz_mul(v, v, t);
        if (bits(D) >= h || bits(D) + e_max >= h) return 0;
    }
    return 1;
}

static int mmsolver_reconstruct(mmsolver *s)
{
    const long b = bits(s->M);
    if (b < 40) return 0;
    const long h = b / 2 - 20;
    mpz_t D, t;
    mpz_inits(D, t, NULL);
    ExactUnwind guard([&] { mpz_clears(D, t, NULL); });
    int ok = 1;
    for (int c = 0; ok && c < s->Z->ncols; c++) {
        if (QQmat_column_unsolvable(s->X, c)) continue;
        if (s->image_x->rows[0][c] == s->prime) { mark_unsolvable(s->X, c); continue; }
        ok = reconstruct_column(s, c, h, D, t);
    }
    mpz_clears(D, t, NULL);
    return ok;
}

/* A with row i multiplied by the lcm l_i of its denominators, l_i in column n. */
static zmat *scale_rows(const QQmat *A)
{
    const int n = A->ncols;
    zmat *S = zmat_new(A->nrows, n + 1);
    if (S == nullptr) return nullptr;
    ExactUnwind guard([&] { zmat_free(S); });
    for (int i = 0; i < A->nrows; i++) {
        if (ExactPoll()) {   /* the caller takes the poll's answer for a refusal's */
            zmat_free(ExactHandOver(S));
            return nullptr;
        }
        mpz_ptr l = S->rows[i][n];
        mpz_set_ui(l, 1);
        for (int j = 0; j < n; j++) mpz_lcm(l, l, mpq_denref(A->rows[i][j]));
        for (int j = 0; j < n; j++) {
            mpz_divexact(S->rows[i][j], l, mpq_denref(A->rows[i][j]));
            mpz_mul(S->rows[i][j], S->rows[i][j], mpq_numref(A->rows[i][j]));
        }
    }
    return ExactHandOver(S);
}

/* 1 when column c of X solves the system exactly. Reconstruction gives the smallest
 * fractions that fit the residues, which are the solution only with high
 * probability: this makes sure. N is an n x 1 scratch, D, t, rhs scratch integers.
 * 0 also when the poll stopped it. */
static int check_column(mmsolver *s, int c, zmat *N, mpz_t D, mpz_t t, mpz_t rhs)
{
    const int n = s->A->ncols;
    mpz_set_ui(D, 1);
    for (int j = 0; j < n; j++) mpz_lcm(D, D, mpq_denref(s->X->rows[j][c]));
    for (int j = 0; j < n; j++) {
        mpz_divexact(N->rows[j][0], D, mpq_denref(s->X->rows[j][c]));
        mpz_mul(N->rows[j][0], N->rows[j][0], mpq_numref(s->X->rows[j][c]));
    }
    for (int i = 0; i < s->A->nrows; i++) {
        if (ExactPoll()) return 0;
        /* l_i D (A x)_i den(b_i) against l_i D num(b_i) */
        mpz_set_ui(t, 0);
        for (int j = 0; j < n; j++) mpz_addmul(t, s->A_scaled->rows[i][j], N->rows[j][0]);
        mpz_mul(t, t, mpq_denref(s->B->rows[i][c]));
        mpz_mul(rhs, s->A_scaled->rows[i][n], D);
        mpz_mul(rhs, rhs, mpq_numref(s->B->rows[i][c]));
        if (mpz_cmp(t, rhs) != 0) return 0;
    }
    return 1;
}

static int mmsolver_check(mmsolver *s)
{
    if (s->A_scaled == nullptr && (s->A_scaled = scale_rows(s->A)) == nullptr) return 0;
    zmat *N = zmat_new(s->A->ncols, 1);
    if (N == nullptr) return 0;
    mpz_t D, t, rhs;
    mpz_inits(D, t, rhs, NULL);
    ExactUnwind guard([&] {
        mpz_clears(D, t, rhs, NULL);
        zmat_free(N);
    });
    int ok = 1;
    for (int c = 0; ok && c < s->X->ncols; c++)
        if (!QQmat_column_unsolvable(s->X, c)) ok = check_column(s, c, N, D, t, rhs);
    mpz_clears(D, t, rhs, NULL);
    zmat_free(ExactHandOver(N));
    return ok;
}

/* --- the solver ---------------------------------------------------------------------- */

double QQmat_log_bound(const QQmat *A)
{
    long largest = 0;
    mpz_t l;
    mpz_init(l);
    ExactUnwind guard([&] { mpz_clear(l); });
    for (int i = 0; i < A->nrows; i++) {
        long size = 0;
        mpz_set_ui(l, 1);
        for (int j = 0; j < A->ncols; j++) {
            mpq_srcptr a = A->rows[i][j];
            if (mpq_sgn(a) == 0) continue;
            mpz_lcm(l, l, mpq_denref(a));
            size = std::max(size, bits(mpq_numref(a)) - bits(mpq_denref(a)) + 1);
        }
        largest = std::max(largest, bits(l) + size + 1);
    }
    mpz_clear(l);
    return (double)largest * std::log(2.0) + std::log((double)std::max(A->ncols, 1));
}

/* The solution of a system without rows, columns or right-hand sides: zero. */
static int solve_degenerate(QQmat *X)
{
    for (int i = 0; i < X->nrows; i++)
        for (int c = 0; c < X->ncols; c++) mpq_set_ui(X->rows[i][c], 0, 1);
    return 0;
}

/* [A | B] with every row times the lcm of its denominators, that lcm in column n + r:
 * reduced modulo each prime instead of the rationals. Scaling a row by a unit modulo p
 * changes neither the pivot columns nor the solutions there, and p divides a
 * denominator of the row exactly when it divides the lcm. */
static zmat *scale_system(const QQmat *A, const QQmat *B)
{
    const int n = A->ncols, r = B->ncols;
    zmat *S = zmat_new(A->nrows, n + r + 1);
    if (S == nullptr) return nullptr;
    ExactUnwind guard([&] { zmat_free(S); });
    for (int i = 0; i < A->nrows; i++) {
        mpz_ptr l = S->rows[i][n + r];
        mpz_set_ui(l, 1);
        for (int j = 0; j < n + r; j++) mpz_lcm(l, l, mpq_denref(j < n ? A->rows[i][j] : B->rows[i][j - n]));
        for (int j = 0; j < n + r; j++) {
            mpq_srcptr q = j < n ? A->rows[i][j] : B->rows[i][j - n];
            mpz_divexact(S->rows[i][j], l, mpq_denref(q));
            mpz_mul(S->rows[i][j], S->rows[i][j], mpq_numref(q));
        }
    }
    return ExactHandOver(S);
}

/* The entries of S as words, or an empty array when one does not fit. */
static std::vector<int64_t> system_words(const zmat *S)
{
    std::vector<int64_t> words;
    words.reserve((size_t)S->nrows * S->ncols);
    for (int i = 0; i < S->nrows; i++)
        for (int j = 0; j < S->ncols; j++) {
            if (!mpz_fits_slong_p(S->rows[i][j])) return {};
            words.push_back(mpz_get_si(S->rows[i][j]));
        }
    return words;
}

/* Entry (i, j) of the scaled system modulo p, non-negative. */
static uint32_t system_residue(const mmsolver *s, int i, int j, uint32_t p)
{
    if (s->words.empty()) return (uint32_t)mpz_fdiv_ui(s->system->rows[i][j], p);
    int64_t v = s->words[(size_t)i * s->system->ncols + j] % (int64_t)p;
    return (uint32_t)(v < 0 ? v + p : v);
}

/* Reduces the system modulo the selected prime p and solves it there. Result 1 for
 * a usable prime (s->current then holds its profile), 0 when p divides a
 * denominator or the poll stopped the elimination. */
static int mmsolver_image(mmsolver *s)
{
    const uint32_t p = FF_current.p;
    const int n = s->A->ncols, r = s->B->ncols;
    for (int i = 0; i < s->A->nrows; i++)
        if (system_residue(s, i, n + r, p) == 0) return 0;
    for (int i = 0; i < s->A->nrows; i++) {
        for (int j = 0; j < n; j++) s->image_a->rows[i][j] = system_residue(s, i, j, p);
        for (int c = 0; c < r; c++) s->image_b->rows[i][c] = system_residue(s, i, n + c, p);
    }
    std::fill(s->current.begin(), s->current.end(), 0);
    FFmat_echelon(s->image_x, s->current.data(), s->image_a, s->image_b);
    return !ExactPoll();   /* an elimination cut short is no image */
}

/* Takes primes until the reconstruction succeeds and checks out. Result 1, or 0
 * when the primes or memory run out. */
static int mmsolver_run(mmsolver *s, double L)
{
    primesource *ps = primesource_new();
    if (ps == nullptr) return 0;
    ExactUnwind guard([&] { primesource_free(ps); });
    double sum = 0;
    int countdown = 3, period = 3, started = 0, solved = 0;
    while (!solved && !ExactPoll()) {
        uint32_t p = primesource_next(ps);
        if (p == 0) break;
        FFselect_prime(p);
        int usable = mmsolver_image(s), verdict = 0;
        if (usable) verdict = started ? profile_compare(s->current, s->best) : 1;
        if (verdict > 0) {
            mmsolver_restart(s);
            sum = 0;
            countdown = period = 3;
            started = 1;
        }
        if (usable && verdict >= 0) {
            mmsolver_fold(s, p);
            sum += log_unsigned(p);
            if (--countdown == 0) countdown = ++period;
        }
        if (usable && verdict >= 0 && countdown == period && sum > 2 * L + 40)
            solved = mmsolver_reconstruct(s) && mmsolver_check(s);
    }
    primesource_free(ExactHandOver(ps));
    return solved;
}

/* --- the p-adic route ------------------------------------------------------------------ */

/* Word primes tried before a square system goes the multi-modular way. */
enum { SOLVE_PADIC_PRIMES = 2 };

/* Bi := column c of B times the row scales l_i (column n of S) and times the lcm
 * e of the denominators of that column of B, so that it is integral. */
static void scaled_column(zmat *Bi, mpz_t e, const zmat *S, const QQmat *B, int c, mpz_t t)
{
    const int n = S->ncols - 1;
    mpz_set_ui(e, 1);
    for (int i = 0; i < B->nrows; i++) mpz_lcm(e, e, mpq_denref(B->rows[i][c]));
    for (int i = 0; i < B->nrows; i++) {
        mpz_divexact(t, e, mpq_denref(B->rows[i][c]));
        mpz_mul(t, t, mpq_numref(B->rows[i][c]));
        mpz_mul(Bi->rows[i][c], t, S->rows[i][n]);
    }
}

/* X := Y / (d e) column by column, in lowest terms; 0 when the poll stopped it (each
   component's gcd is of the size of the whole lifting). */
static int solution_from_lifting(QQmat *X, const zmat *Y, mpz_t *d, const mpz_t *e)
{
    for (int c = 0; c < X->ncols; c++) {
        mpz_mul(d[c], d[c], e[c]);
        for (int i = 0; i < X->nrows; i++) {
            if (ExactPoll()) return 0;
            mpz_set(mpq_numref(X->rows[i][c]), Y->rows[i][c]);
            mpz_set(mpq_denref(X->rows[i][c]), d[c]);
            mpq_canonicalize(X->rows[i][c]);
        }
    }
    return 1;
}

/* Solves a square system that is non-singular modulo a word prime by p-adic lifting
 * (dixon.h) on A with its rows scaled to integers: A_s x = diag(l) b. Result 1 with X
 * written; 0 when A is singular modulo the primes tried or the lifting declined (the
 * caller solves by primes); -1 when memory runs out or the poll stops it. */
static int solve_padic(QQmat *X, const QQmat *A, const QQmat *B)
{
    const int n = A->ncols, r = B->ncols;
    /* aux: row 0 the denominators of the lifting, row 1 the lcms e, row 2 scratch */
    zmat *S = nullptr, *Bi = nullptr, *Y = nullptr, *aux = nullptr;
    WPlu F = {};
    ExactUnwind guard([&] {
        WPlu_clear(&F);
        for (zmat *Z : {S, Bi, Y, aux}) zmat_free(Z);
    });
    S = scale_rows(A);
    Bi = zmat_new(n, r);
    Y = zmat_new(n, r);
    aux = zmat_new(3, r);
    int result = -1;
    if (S != nullptr && Bi != nullptr && Y != nullptr && aux != nullptr) {
        zmat As = {S->rows, n, n}; /* the leading block: A with its rows scaled */
        result = WPlu_find(&F, &As, SOLVE_PADIC_PRIMES, zmat_hadamard_log(&As));
        for (int c = 0; result > 0 && c < r; c++) scaled_column(Bi, aux->rows[1][c], S, B, c, aux->rows[2][c]);
        if (result > 0) result = ZZdixon_solve(Y, aux->rows[0], &As, Bi, &F);
        if (result > 0 && !solution_from_lifting(X, Y, aux->rows[0], aux->rows[1])) result = -1;
    }
    WPlu_clear(&F);
    for (zmat **Z : {&S, &Bi, &Y, &aux}) zmat_free(ExactHandOver(*Z));
    return result;
}

int QQmat_solve_multimodular(QQmat *X, const QQmat *A, const QQmat *B)
{
    if (A->nrows != B->nrows || X->nrows != A->ncols || X->ncols != B->ncols) {
        report_error(ERR_MATRIX_SIZE);
        return -1;
    }
    if (A->nrows == 0 || A->ncols == 0 || B->ncols == 0) return solve_degenerate(X);
    if (A->nrows == A->ncols) {
        /* a non-singular system has one solution, whichever way it is found */
        int solved = solve_padic(X, A, B);
        if (solved != 0) return solved > 0 ? A->ncols : -1;
    }
    mmsolver *s = mmsolver_new(X, A, B);
    ExactUnwind guard([&] { mmsolver_free(s); });
    if (s->image_a != nullptr) s->system = scale_system(A, B);
    if (s->system != nullptr) s->words = system_words(s->system);
    int rank = -1;
    if (mmsolver_complete(s) && mmsolver_run(s, QQmat_log_bound(A)))
        rank = (int)std::count(s->best.begin(), s->best.end(), 1);
    mmsolver_free(ExactHandOver(s));
    return rank;
}
