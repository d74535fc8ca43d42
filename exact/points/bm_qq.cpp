// Buchberger-Moeller over the rationals: one structure replayed modulo many primes,
// coefficients by Chinese remaindering and reconstruction, accepted by a size bound.
#include "exact/points/bm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exact/alloc.h"
#include "exact/bigint.h"
#include "exact/poll.h"
#include "exact/primes.h"

/* --- the images gathered over the primes ------------------------------------------------ */

/* Entries are numbered separators first (point by point, column by column), then basis
 * elements (element by element, column by column). */
struct bm_images {
    int     N;
    int     nGB;
    int     ndets;       /* degree layers with a determinant */
    mpz_t  *dets;        /* CRT images of the products of the pivots per layer */
    mpz_t  *residues;    /* (N + nGB) * N CRT images of the augmented entries */
    mpq_t  *values;      /* the same count of reconstructed rationals */
    char   *known;       /* 1 where values holds a reconstruction */
    mpz_t   common;      /* lcm of the denominators reconstructed so far */
    mpz_t   detmod;      /* the modulus of the determinant images (every prime used) */
    uint64_t *pending;   /* per entry its residue modulo batch, primes not yet in M */
    uint64_t  batch;     /* the product of those primes, 1 when there are none */
    int     resume;      /* entry index where the last attempt failed */
    long    threshold;   /* bits of the modulus below which no attempt is made */
    size_t  made;        /* entries of residues and values initialised */
};

static void images_free(bm_images *I);

/* Null when refused. */
static bm_images *images_new(int N, int nGB, int ndets)
{
    bm_images *I = (bm_images *)ExactCalloc(1, sizeof(bm_images));
    if (I == nullptr) return nullptr;
    const size_t count = (size_t)(N + nGB) * N;
    I->N = N;
    I->nGB = nGB;
    I->threshold = 2;
    mpz_inits(I->common, I->detmod, NULL);
    I->batch = 1;
    I->pending = (uint64_t *)ExactCalloc(count ? count : 1, sizeof(uint64_t));
    I->dets = (mpz_t *)ExactMalloc(sizeof(mpz_t) * ndets);
    I->residues = (mpz_t *)ExactMalloc(sizeof(mpz_t) * (count ? count : 1));
    I->values = (mpq_t *)ExactMalloc(sizeof(mpq_t) * (count ? count : 1));
    I->known = (char *)ExactCalloc(count ? count : 1, 1);
    if (!I->pending || !I->dets || !I->residues || !I->values || !I->known) {
        images_free(I);
        return nullptr;
    }
    for (int d = 0; d < ndets; d++) mpz_init(I->dets[d]);
    I->ndets = ndets;
    ExactUnwind guard([&] { images_free(I); });
    for (; I->made < count; I->made++) {
        mpz_init(I->residues[I->made]);
        mpq_init(I->values[I->made]);
    }
    mpz_set_ui(I->common, 1);
    mpz_set_ui(I->detmod, 1);
    return ExactHandOver(I);
}

static void images_free(bm_images *I)
{
    if (I == nullptr) return;
    const size_t count = I->made;
    for (int d = 0; d < I->ndets; d++) mpz_clear(I->dets[d]);
    mpz_clear(I->common);
    mpz_clear(I->detmod);
    ExactFree(I->pending);
    for (size_t k = 0; k < count; k++) {
        mpz_clear(I->residues[k]);
        mpq_clear(I->values[k]);
    }
    ExactFree(I->dets);
    ExactFree(I->residues);
    ExactFree(I->values);
    ExactFree(I->known);
    ExactFree(I);
}

/* The row of entry k's polynomial and its column. */
static int entry_row(const bm_state *S, int k)
{
    const int N = S->N, owner = k / N;
    return owner < N ? bm_separator_row(S, owner) : S->gblist[owner - N];
}

static int layer_of_row(const bm_state *S, int r)
{
    if (!S->projective) return 0;
    int d = 0;
    for (int v = 0; v < S->n; v++) d += S->pps[r][v];
    return d;
}

/* --- reconstruction ------------------------------------------------------------------------ */

/* Entry k from its residue modulo M with the known determinant of its layer; this
 * prime's image must agree.  0 on failure. */
static int recon_known_den(bm_images *I, const bm_state *S, int k, const mpz_t M, FFelem image, mpz_t t)
{
    const int layer = layer_of_row(S, entry_row(S, k));
    const mpz_t &d = I->dets[layer];
    const uint32_t p = FF_current.p;
    mpz_mul(t, I->residues[k], d);
    mpz_mod(t, t, M);
    mpz_tdiv_q_2exp(mpq_denref(I->values[k]), M, 1);
    if (mpz_cmp(t, mpq_denref(I->values[k])) > 0) mpz_sub(t, t, M);
    const FFelem dp = S->dets[layer];
    if (FFmul(image, dp) != (FFelem)mpz_fdiv_ui(t, p)) return 0;
    if (mpz_sgn(d) == 0) return 0;
    mpz_set(mpq_numref(I->values[k]), t);
    mpz_set(mpq_denref(I->values[k]), d);
    mpq_canonicalize(I->values[k]);
    return 1;
}

/* 1 when the stored rational of entry k agrees with this prime's image. */
static int stored_agrees(const bm_images *I, int k, FFelem image)
{
    if (!I->known[k]) return 0;
    const uint32_t p = FF_current.p;
    const FFelem den = (FFelem)mpz_fdiv_ui(mpq_denref(I->values[k]), p);
    return den != 0 && FFmul(image, den) == (FFelem)mpz_fdiv_ui(mpq_numref(I->values[k]), p);
}

/* Entry k over the common denominator of the entries found so far: the symmetric
 * residue of its multiple, when small enough to be determined by the modulus. */
static int recon_common_den(bm_images *I, int k, const mpz_t M, mpz_t t)
{
    mpz_mul(t, I->residues[k], I->common);
    mpz_mod(t, t, M);
    mpz_sub(mpq_numref(I->values[k]), t, M);
    if (mpz_cmpabs(mpq_numref(I->values[k]), t) < 0) mpz_swap(t, mpq_numref(I->values[k]));
    if (mpz_sizeinbase(t, 2) + mpz_sizeinbase(I->common, 2) + 1 >= mpz_sizeinbase(M, 2)) return 0;
    /* left uncancelled: the result is put in lowest terms once, at the end */
    mpz_set(mpq_numref(I->values[k]), t);
    mpz_set(mpq_denref(I->values[k]), I->common);
    return 1;
}

/* Entries of one computation mostly share their denominators: the common one is tried
 * first, rational reconstruction only when it does not fit. */
static int recon_rational(bm_images *I, int k, const mpz_t M, const mpz_t D, FFelem image, int second_pass, mpz_t t)
{
    if (second_pass && stored_agrees(I, k, image)) return 1;
    I->known[k] = 1;
    if (recon_common_den(I, k, M, t) && stored_agrees(I, k, image)) return 1;
    if (ratrecon(mpq_numref(I->values[k]), mpq_denref(I->values[k]), D, I->residues[k], M) != 0) {
        I->known[k] = 0;
        return 0;
    }
    I->known[k] = stored_agrees(I, k, image);
    if (I->known[k]) mpz_lcm(I->common, I->common, mpq_denref(I->values[k]));
    return I->known[k];
}

static FFelem entry_image(const bm_state *S, int k)
{
    return S->rows[entry_row(S, k)][S->N + k % S->N];
}

/* Every entry, resuming at the one that failed last; 0 (resume moved) on failure. */
static int reconstruct(bm_images *I, const bm_state *S, const mpz_t M, int known_den)
{
    const int count = (I->N + I->nGB) * I->N;
    mpz_t D, t;
    mpz_inits(D, t, NULL);
    ExactUnwind guard([&] { mpz_clears(D, t, NULL); });
    mpz_setbit(D, mpz_sizeinbase(M, 2) / 2);
    int ok = 1;
    for (int pass = 0; pass < 2 && ok; pass++) {
        const int from = pass == 0 ? I->resume : 0, to = pass == 0 ? count : I->resume;
        for (int k = from; k < to && ok; k++) {
            if (ExactPoll()) { ok = 0; break; }   /* the caller's loop over primes stops */
            const FFelem image = entry_image(S, k);
            if (known_den) ok = recon_known_den(I, S, k, M, image, t), I->known[k] = ok;
            else ok = recon_rational(I, k, M, D, image, pass == 1, t);
            if (!ok) I->resume = k;
        }
    }
    mpz_clears(D, t, NULL);
    return ok;
}

/* --- the size bound -------------------------------------------------------------------------- */

static const double LOG_ZERO = -1e20;

/* For each visited power product the largest log of its absolute value at a point. */
static std::vector<double> pp_log_maxima(const bm_state *S, mpz_t **pts)
{
    const int n = S->n, N = S->N;
    std::vector<double> logs((size_t)N * n), best(S->npp, LOG_ZERO);
    for (int i = 0; i < N; i++)
        for (int v = 0; v < n; v++) logs[(size_t)i * n + v] = mpz_sgn(pts[i][v]) == 0 ? LOG_ZERO : ZZlog(pts[i][v]);
    for (int r = 0; r < S->npp; r++)
        for (int i = 0; i < N; i++) {
            double s = 0;
            for (int v = 0; v < n; v++)
                if (S->pps[r][v] > 0) s += S->pps[r][v] * logs[(size_t)i * n + v];
            if (s > best[r]) best[r] = s;
        }
    return best;
}

/* Log bound of a reconstructed polynomial at the points (entries first .. first+N-1 of
 * row r; lead: whether its own power product is a term). */
static double poly_bound(const bm_images *I, const bm_state *S, const std::vector<double> &ppmax,
                         int r, int first, int lead, int known_den, mpz_t lcm)
{
    const int N = S->N;
    double m = lead ? ppmax[r] : LOG_ZERO;
    mpz_set_ui(lcm, 1);
    for (int c = 0; c < N; c++) {
        const mpq_t &q = I->values[first + c];
        if (mpq_sgn(q) == 0) continue;
        const int j = bm_column_row(S, r, c);
        if (j < 0) return HUGE_VAL;
        const double v = ZZlog_ratio(q) + ppmax[j];
        if (v > m) m = v;
        if (!known_den && !mpz_divisible_p(lcm, mpq_denref(q))) mpz_lcm(lcm, lcm, mpq_denref(q));
    }
    double den_log = known_den ? ZZlog(I->dets[layer_of_row(S, r)]) : ZZlog(lcm);
    if (den_log < 0) den_log = 0;
    return m + std::log((double)N + 1) + den_log;
}

/* 1 when the bound shows the reconstruction exact; resets the threshold. */
static int bound_check(bm_images *I, const bm_state *S, const mpz_t M, mpz_t **pts, int known_den)
{
    const int N = S->N;
    std::vector<double> ppmax = pp_log_maxima(S, pts);
    mpz_t lcm;
    mpz_init(lcm);
    ExactUnwind guard([&] { mpz_clear(lcm); });
    double bound = 0;
    for (int m = 0; m < N; m++)
        bound = std::fmax(bound, poly_bound(I, S, ppmax, bm_separator_row(S, m), m * N, 0, known_den, lcm));
    for (int g = 0; g < S->nGB; g++)
        bound = std::fmax(bound, poly_bound(I, S, ppmax, S->gblist[g], (N + g) * N, 1, known_den, lcm));
    I->threshold = bound / std::log(2.0) < 1e15 ? (long)(bound / std::log(2.0)) : (long)1e15;
    const int exact = bound < std::log((double)FF_current.p) + ZZlog(M);
    mpz_clear(lcm);
    return exact;
}

/* --- the loop over primes ----------------------------------------------------------------- */

/*
 * Chinese remaindering in batches: the images of a few primes are first combined in
 * one machine word (their product stays below 2^62), and only then folded into the big
 * residues, so that each big residue is read and written once per batch instead of once
 * per prime.
 */
enum { BATCH_LIMIT_BITS = 46 };   /* below 2^46 one more prime (< 2^16) still fits */

static uint64_t mulmod64(uint64_t a, uint64_t b, uint64_t m) { return (uint64_t)((unsigned __int128)a * b % m); }

/* This prime's images join the batch. */
static void images_to_batch(bm_images *I, const bm_state *S)
{
    const uint32_t p = FF_current.p;
    const int count = (I->N + I->nGB) * I->N;
    const FFelem inv = FFdiv(1, (FFelem)(I->batch % p));   /* batch^-1 mod p */
    for (int k = 0; k < count; k++) {
        const FFelem image = entry_image(S, k);
        const FFelem have = (FFelem)(I->pending[k] % p);
        const FFelem d = FFmul(FFsub(image, have), inv);
        I->pending[k] += I->batch * d;
    }
    I->batch *= p;
}

/* Folds the batch into the residues modulo M: X + M d with d in the symmetric range. */
static void batch_flush(bm_images *I, mpz_t M)
{
    if (I->batch == 1) return;
    const uint64_t Q = I->batch;
    const int count = (I->N + I->nGB) * I->N;
    if (mpz_cmp_ui(M, 1) == 0) {
        for (int k = 0; k < count; k++) mpz_set_ui(I->residues[k], I->pending[k]);
    } else {
        mpz_t t;
        mpz_init(t);
        {
            ExactUnwind guard([&] { mpz_clear(t); });
            mpz_set_ui(t, Q);
            mpz_invert(t, M, t);
        }
        const uint64_t Minv = mpz_get_ui(t);
        mpz_clear(t);
        const size_t want = mpz_size(M) + 2;
        for (int k = 0; k < count; k++) {
            mpz_ptr X = I->residues[k];
            if ((size_t)X->_mp_alloc < want) mpz_realloc2(X, 2 * want * GMP_NUMB_BITS);
            const uint64_t Xq = mpz_fdiv_ui(X, Q);
            const uint64_t diff = I->pending[k] >= Xq ? I->pending[k] - Xq : Q - (Xq - I->pending[k]);
            const uint64_t d = mulmod64(diff, Minv, Q);
            if (d <= Q / 2) mpz_addmul_ui(X, M, d);
            else mpz_submul_ui(X, M, Q - d);
        }
    }
    mpz_mul_ui(M, M, Q);
    memset(I->pending, 0, sizeof(uint64_t) * count);
    I->batch = 1;
}

/* Folds the determinants in; 1 when one of them changed. */
static int dets_crt(bm_images *I, const bm_state *S)
{
    const mpz_srcptr M = I->detmod;
    const uint32_t p = FF_current.p;
    int changed = 0;
    for (int d = 0; d < I->ndets; d++) {
        if (mpz_sgn(I->dets[d]) == 0 && mpz_cmp_ui(M, 1) != 0) continue;
        if (S->dets[d] == 0) { mpz_set_ui(I->dets[d], 0); continue; }
        changed |= ZZcrt_step(I->dets[d], M, S->dets[d], p);
    }
    return changed;
}

/* The result record from the accepted images; null when refused. */
/* lowest_terms 0: the caller cancels (the entries may be uncancelled). */
static bm_result *result_from_images(const bm_images *I, int lowest_terms)
{
    const int N = I->N;
    bm_result *R = (bm_result *)ExactCalloc(1, sizeof(bm_result));
    if (R == nullptr) return nullptr;
    R->N = N;
    R->nGB = I->nGB;
    R->seps = (mpq_t **)ExactCalloc(N ? N : 1, sizeof(mpq_t *));
    R->basis = (mpq_t **)ExactCalloc(I->nGB ? I->nGB : 1, sizeof(mpq_t *));
    mpq_t *row = nullptr;
    int made = 0;   /* rationals of row initialised */
    ExactUnwind guard([&] {
        for (int c = 0; c < made; c++) mpq_clear(row[c]);
        ExactFree(row);
        bm_result_free(R);
    });
    for (int k = 0; k < N + I->nGB; k++) {
        if (R->seps == nullptr || R->basis == nullptr || (row = (mpq_t *)ExactMalloc(sizeof(mpq_t) * N)) == nullptr) {
            bm_result_free(ExactHandOver(R));   /* refused */
            return nullptr;
        }
        for (int c = 0; c < N; c++) {
            mpq_init(row[c]);
            made = c + 1;
            mpq_set(row[c], I->values[(size_t)k * N + c]);
            if (lowest_terms) mpq_canonicalize(row[c]);
        }
        if (k < N) R->seps[k] = row;
        else R->basis[k - N] = row;
        row = nullptr;
        made = 0;
    }
    return ExactHandOver(R);
}

void bm_result_free(bm_result *R)
{
    if (R == nullptr) return;
    for (int k = 0; k < R->N + R->nGB; k++) {
        mpq_t *row = k < R->N ? (R->seps ? R->seps[k] : nullptr) : (R->basis ? R->basis[k - R->N] : nullptr);
        if (row == nullptr) continue;   /* a record refused while it was made */
        for (int c = 0; c < R->N; c++) mpq_clear(row[c]);
        ExactFree(row);
    }
    ExactFree(R->seps);
    ExactFree(R->basis);
    ExactFree(R);
}

/* Residues of the integer points modulo the current prime. */
static void reduce_points(FFelem **res, mpz_t **pts, int n, int N)
{
    const uint32_t p = FF_current.p;
    for (int i = 0; i < N; i++)
        for (int v = 0; v < n; v++) res[i][v] = (FFelem)mpz_fdiv_ui(pts[i][v], p);
}

/* One prime: 1 when the reconstruction was accepted, 0 to go on, or -(BM_ status). */
static int bm_one_prime(bm_images **Ip, bm_state *S, mpz_t M, mpz_t **pts, FFelem **res)
{
    reduce_points(res, pts, S->n, S->N);
    const int check = bm_check_points_FF(S->n, S->N, res, S->projective);
    if (check == BM_NO_MEMORY || check == BM_INTERRUPTED) return -check;
    if (check != BM_OK) return 0;
    const int r = bm_run(S, res);
    if (r == -1) return 0;
    const int status = bm_status_of_walk(r);
    if (status != BM_OK) return -status;
    if (r > 0 || *Ip == nullptr) {
        images_free(*Ip);
        *Ip = images_new(S->N, S->nGB, S->nlayers + 1);
        if (*Ip == nullptr) return -BM_NO_MEMORY;
        mpz_set_ui(M, 1);
    }
    bm_images *I = *Ip;
    const int changed = dets_crt(I, S);
    mpz_mul_ui(I->detmod, I->detmod, FF_current.p);
    /* attempts between batches, this prime serving as the check */
    if (I->batch == 1 && (long)mpz_sizeinbase(M, 2) > I->threshold && mpz_cmp_ui(M, 1) != 0) {
        const int known_den = !changed;
        if (reconstruct(I, S, M, known_den) && bound_check(I, S, M, pts, known_den)) return 1;
    }
    images_to_batch(I, S);
    if (I->batch >= ((uint64_t)1 << BATCH_LIMIT_BITS)) batch_flush(I, M);
    return 0;
}

/* The computation on integer points; *R and *S on BM_OK. */
static int bm_multimodular(bm_result **R, bm_state **Sout, int n, int N, mpz_t **pts, pp_order_fn cmp,
                           void *ctx, int projective)
{
    bm_state *S = bm_state_new(N, n, cmp, ctx);
    if (S == nullptr) return BM_NO_MEMORY;
    S->projective = projective;
    bm_images *I = nullptr;
    FF field = nullptr;
    mpz_t M;
    mpz_init(M);
    ExactUnwind guard([&] {
        bm_state_free(S);
        images_free(I);
        FFdtor(field);
        mpz_clear(M);
    });
    std::vector<FFelem> store((size_t)N * n);
    std::vector<FFelem *> res(N);
    for (int i = 0; i < N; i++) res[i] = store.data() + (size_t)i * n;
    mpz_set_ui(M, 1);
    uint32_t p = (uint32_t)std::min<long>((long)N * N + 99, 20000);
    int status = BM_OK;
    for (;;) {
        if (ExactPoll()) { status = ExactRefused() ? BM_NO_MEMORY : BM_INTERRUPTED; break; }
        p = nextprime_small(p);
        if (p == 0) { status = BM_PRIMES_OUT; break; }
        field = FFctor(p);
        if (field == nullptr) { status = BM_NO_MEMORY; break; }
        FFselect(field);
        const int r = bm_one_prime(&I, S, M, pts, res.data());
        FFdtor(ExactHandOver(field));
        if (r < 0) { status = -r; break; }
        if (r == 1) break;
    }
    if (status == BM_OK && (*R = result_from_images(I, projective)) == nullptr) status = BM_NO_MEMORY;
    if (status == BM_OK) *Sout = ExactHandOver(S);
    else bm_state_free(ExactHandOver(S));
    images_free(ExactHandOver(I));
    mpz_clear(M);
    return status;
}

/* --- entry points ----------------------------------------------------------------------------- */

static void int_table_free(mpz_t **t, int N, int n);

/* An N x n table of integers, all 0; null when refused. */
static mpz_t **int_table_new(int N, int n)
{
    mpz_t **t = (mpz_t **)ExactMalloc(sizeof(mpz_t *) * (size_t)std::max(N, 1));
    for (int i = 0; t != nullptr && i < N; i++) {
        t[i] = (mpz_t *)ExactMalloc(sizeof(mpz_t) * (n ? n : 1));
        if (t[i] == nullptr) {   /* refused */
            int_table_free(t, i, n);
            return nullptr;
        }
        for (int v = 0; v < n; v++) mpz_init(t[i][v]);
    }
    return t;
}

static void int_table_free(mpz_t **t, int N, int n)
{
    if (t == nullptr) return;
    for (int i = 0; i < N; i++) {
        for (int v = 0; v < n; v++) mpz_clear(t[i][v]);
        ExactFree(t[i]);
    }
    ExactFree(t);
}

/* out := the product of L[v]^e[v]. */
static void scale_power(mpz_t out, mpz_t *L, const int *e, int n)
{
    mpz_t t;
    mpz_init(t);
    ExactUnwind guard([&] { mpz_clear(t); });
    mpz_set_ui(out, 1);
    for (int v = 0; v < n; v++)
        if (e[v] > 0 && mpz_cmp_ui(L[v], 1) != 0) {
            mpz_pow_ui(t, L[v], (unsigned long)e[v]);
            mpz_mul(out, out, t);
        }
    mpz_clear(t);
}

/*
 * The points were computed with x_v scaled by L[v], which maps every power product to a
 * multiple of itself: the structure is the same, the separators of the true points are
 * s(L x), and the basis elements g(L x) divided by the factor of their leading term.
 */
static int unscale(bm_result *R, const bm_state *S, mpz_t *L)
{
    const int N = S->N, n = S->n;
    mpz_t *pw = (mpz_t *)ExactMalloc(sizeof(mpz_t) * (S->npp ? S->npp : 1));
    if (pw == nullptr) return 0;   /* refused */
    int made = 0;
    ExactUnwind guard([&] {
        for (int r = 0; r < made; r++) mpz_clear(pw[r]);
        ExactFree(pw);
    });
    for (int r = 0; r < S->npp; r++) {
        mpz_init(pw[r]);
        made = r + 1;
        scale_power(pw[r], L, S->pps[r], n);
    }
    for (int k = 0; k < N + R->nGB; k++) {
        mpq_t *row = k < N ? R->seps[k] : R->basis[k - N];
        const int r = k < N ? bm_separator_row(S, k) : S->gblist[k - N];
        for (int c = 0; c < N; c++) {
            if (mpq_sgn(row[c]) == 0) { mpq_set_ui(row[c], 0, 1); continue; }
            mpz_mul(mpq_numref(row[c]), mpq_numref(row[c]), pw[bm_column_row(S, r, c)]);
            if (k >= N) mpz_mul(mpq_denref(row[c]), mpq_denref(row[c]), pw[r]);
            mpq_canonicalize(row[c]);
        }
    }
    for (int r = 0; r < S->npp; r++) mpz_clear(pw[r]);
    ExactFree(ExactHandOver(pw));
    return 1;
}

/* Rows of n GNU MP numbers, compared entry by entry. */
template <class Number, class Source, int (*compare)(Source, Source)>
struct number_rows {
    Number **rows;
    int n;
    static int cmp(int a, int b, const void *table)
    {
        const number_rows *t = static_cast<const number_rows *>(table);
        for (int v = 0; v < t->n; v++)
            if (int c = compare(t->rows[a][v], t->rows[b][v])) return c;
        return 0;
    }
};
typedef number_rows<mpq_t, mpq_srcptr, mpq_cmp> rational_rows;
typedef number_rows<mpz_t, mpz_srcptr, mpz_cmp> integer_rows;

int bm_affine_QQ(bm_result **R, bm_state **S, int n, int N, mpq_t **pts, pp_order_fn cmp, void *ctx)
{
    *R = nullptr;
    *S = nullptr;
    const rational_rows points = {pts, n};
    if (int repeat = bm_rows_repeat(N, rational_rows::cmp, &points)) return repeat < 0 ? BM_INTERRUPTED : BM_REPEATED;
    mpz_t *L = (mpz_t *)ExactMalloc(sizeof(mpz_t) * (n > 0 ? n : 1));
    mpz_t **ipts = int_table_new(N, n);
    if (L == nullptr || ipts == nullptr) {   /* refused */
        ExactFree(L);
        int_table_free(ipts, N, n);
        return BM_NO_MEMORY;
    }
    for (int v = 0; v < n; v++) mpz_init(L[v]);
    ExactUnwind guard([&] {
        bm_result_free(*R);
        bm_state_free(*S);
        *R = nullptr;
        *S = nullptr;
        int_table_free(ipts, N, n);
        for (int v = 0; v < n; v++) mpz_clear(L[v]);
        ExactFree(L);
    });
    for (int v = 0; v < n; v++) {
        mpz_set_ui(L[v], 1);
        for (int i = 0; i < N; i++) mpz_lcm(L[v], L[v], mpq_denref(pts[i][v]));
    }
    for (int i = 0; i < N; i++)
        for (int v = 0; v < n; v++) {
            mpz_divexact(ipts[i][v], L[v], mpq_denref(pts[i][v]));
            mpz_mul(ipts[i][v], ipts[i][v], mpq_numref(pts[i][v]));
        }
    int status = bm_multimodular(R, S, n, N, ipts, cmp, ctx, 0);
    if (status == BM_OK && !unscale(*R, *S, L)) {   /* refused */
        bm_result_free(*R);
        bm_state_free(*S);
        *R = nullptr;
        *S = nullptr;
        status = BM_NO_MEMORY;
    }
    int_table_free(ExactHandOver(ipts), N, n);
    for (int v = 0; v < n; v++) mpz_clear(L[v]);
    ExactFree(ExactHandOver(L));
    return status;
}

/* The point as a primitive integer vector; 0 for the zero point. */
static int primitive_vector(mpz_t *out, mpq_t *pt, int n)
{
    mpz_t l, g;
    mpz_inits(l, g, NULL);
    ExactUnwind guard([&] { mpz_clears(l, g, NULL); });
    mpz_set_ui(l, 1);
    for (int v = 0; v < n; v++) mpz_lcm(l, l, mpq_denref(pt[v]));
    for (int v = 0; v < n; v++) {
        mpz_divexact(out[v], l, mpq_denref(pt[v]));
        mpz_mul(out[v], out[v], mpq_numref(pt[v]));
        mpz_gcd(g, g, out[v]);
    }
    const int nonzero = mpz_sgn(g) != 0;
    for (int v = 0; v < n && nonzero; v++) mpz_divexact(out[v], out[v], g);
    mpz_clears(l, g, NULL);
    return nonzero;
}

/* Two primitive integer vectors are proportional exactly when they are equal up to
 * their sign: the points are compared with their first non-zero coordinate made
 * positive (a copy: the computation keeps the points as given). */
static int proportional_points(mpz_t **ipts, int n, int N)
{
    mpz_t **signed_pts = int_table_new(N, n);
    if (signed_pts == nullptr) return BM_NO_MEMORY;   /* refused */
    ExactUnwind guard([&] { int_table_free(signed_pts, N, n); });
    for (int i = 0; i < N; i++) {
        int k = 0;
        while (mpz_sgn(ipts[i][k]) == 0) k++;
        const int sign = mpz_sgn(ipts[i][k]);
        for (int v = 0; v < n; v++) {
            if (sign < 0) mpz_neg(signed_pts[i][v], ipts[i][v]);
            else mpz_set(signed_pts[i][v], ipts[i][v]);
        }
    }
    const integer_rows points = {signed_pts, n};
    const int repeat = bm_rows_repeat(N, integer_rows::cmp, &points);
    int_table_free(ExactHandOver(signed_pts), N, n);
    return repeat < 0 ? BM_INTERRUPTED : repeat ? BM_REPEATED : BM_OK;
}

int bm_projective_QQ(bm_result **R, bm_state **S, int n, int N, mpq_t **pts, pp_order_fn cmp, void *ctx)
{
    *R = nullptr;
    *S = nullptr;
    mpz_t **ipts = int_table_new(N, n);
    if (ipts == nullptr) return BM_NO_MEMORY;   /* refused */
    ExactUnwind guard([&] { int_table_free(ipts, N, n); });
    int status = BM_OK;
    for (int i = 0; i < N && status == BM_OK; i++)
        if (!primitive_vector(ipts[i], pts[i], n)) status = BM_ZERO_POINT;
    if (status == BM_OK) status = proportional_points(ipts, n, N);
    if (status == BM_OK) status = bm_multimodular(R, S, n, N, ipts, cmp, ctx, 1);
    int_table_free(ExactHandOver(ipts), N, n);
    return status;
}
