// Dense univariate polynomials over the current prime field: records, arithmetic,
// division with delayed reduction, gcds and powers modulo a polynomial.
#include "exact/dupff.h"

#include <cstdlib>
#include <cstring>

#include "exact/alloc.h"
#include "exact/dupff_fast.h"
#include "exact/errors.h"
#include "exact/poll.h"

/* ---------------------------------------------------------------------------------- */
/* Records                                                                              */

DUPFF DUPFFnew(int maxdeg)
{
    DUPFF f = (DUPFF)ExactMalloc(sizeof *f);
    if (f == nullptr) return nullptr;
    f->maxdeg = maxdeg < 0 ? -1 : maxdeg;
    f->deg = -1;
    f->coeffs = nullptr;
    if (maxdeg >= 0) {
        f->coeffs = (FFelem *)ExactMalloc(((size_t)maxdeg + 1) * sizeof(FFelem));
        if (f->coeffs == nullptr) { ExactFree(f); return nullptr; }
    }
    return f;
}

void DUPFFfree(DUPFF f)
{
    if (f == nullptr) return;
    ExactFree(f->coeffs);
    ExactFree(f);
}

void DUPFFswap(DUPFF f, DUPFF g)
{
    DUPFFstruct t = *f;
    *f = *g;
    *g = t;
}

DUPFF DUPFFcopy(DUPFF f)
{
    DUPFF c = DUPFFnew(f->deg);
    if (c == nullptr) return nullptr;
    c->deg = f->deg;
    if (f->deg >= 0) memcpy(c->coeffs, f->coeffs, ((size_t)f->deg + 1) * sizeof(FFelem));
    return c;
}

void DUPFFassign(DUPFF dst, DUPFF src)
{
    if (dst == src) return;
    if (dst->maxdeg < src->deg) { report_error(ERR_DEST_TOO_SMALL); dst->deg = -1; return; }
    dst->deg = src->deg;
    if (src->deg >= 0) memmove(dst->coeffs, src->coeffs, ((size_t)src->deg + 1) * sizeof(FFelem));
}

/* Lowers the degree past zero leading coefficients. */
static void strip_zeros(DUPFF f)
{
    while (f->deg >= 0 && f->coeffs[f->deg] == 0) f->deg--;
}

void DUPFFset_coeffs(DUPFF f, const FFelem *coeffs, int count)
{
    if (count - 1 > f->maxdeg) { report_error(ERR_DEST_TOO_SMALL); f->deg = -1; return; }
    for (int i = 0; i < count; i++) f->coeffs[i] = coeffs[i] % FF_current.p;
    f->deg = count - 1;
    strip_zeros(f);
}

/* ---------------------------------------------------------------------------------- */
/* Queries                                                                              */

int DUPFFdeg(DUPFF f) { return f->deg; }

FFelem DUPFFlc(DUPFF f) { return f->deg < 0 ? 0 : f->coeffs[f->deg]; }

int DUPFFequal(DUPFF f, DUPFF g)
{
    if (f->deg < g->deg) { DUPFF t = f; f = g; g = t; }
    for (int i = f->deg; i > g->deg; i--)
        if (f->coeffs[i] != 0) return 0;
    for (int i = g->deg; i >= 0; i--)
        if (f->coeffs[i] != g->coeffs[i]) return 0;
    return 1;
}

FFelem DUPFFeval(DUPFF f, FFelem x)
{
    FFelem v = 0;
    for (int i = f->deg; i >= 0; i--) v = FFadd(FFmul(v, x), f->coeffs[i]);
    return v;
}

/* ---------------------------------------------------------------------------------- */
/* Scalars                                                                              */

void DUPFFmul_const(DUPFF f, FFelem c)
{
    if (c == 0) { f->deg = -1; return; }
    if (c == 1) return;
    for (int i = 0; i <= f->deg; i++) f->coeffs[i] = FFmul(f->coeffs[i], c);
}

void DUPFFdiv_const(DUPFF f, FFelem c)
{
    if (c == 0) { report_error(ERR_DIV_BY_ZERO); return; }
    if (c == 1) return;
    DUPFFmul_const(f, FFdiv(1, c));
}

void DUPFFmake_monic(DUPFF f) { DUPFFdiv_const(f, DUPFFlc(f)); }

/* ---------------------------------------------------------------------------------- */
/* Sum and difference                                                                   */

/* Coefficient i of f, 0 above its degree. */
static inline FFelem coeff_at(DUPFF f, int i) { return i <= f->deg ? f->coeffs[i] : 0; }

/* Degree of f + sign*g: past cancelled leading coefficients when the degrees agree. */
static int sum_degree(DUPFF f, DUPFF g, int negate)
{
    if (f->deg != g->deg) return f->deg > g->deg ? f->deg : g->deg;
    int d = f->deg;
    while (d >= 0 && (negate ? FFsub(f->coeffs[d], g->coeffs[d]) : FFadd(f->coeffs[d], g->coeffs[d])) == 0)
        d--;
    return d;
}

/* dst = f + g or f - g, written from the top down so dst may be f or g. */
static void add_or_sub3(DUPFF dst, DUPFF f, DUPFF g, int negate)
{
    int d = sum_degree(f, g, negate);
    if (dst->maxdeg < d) { report_error(ERR_DEST_TOO_SMALL); dst->deg = -1; return; }
    for (int i = d; i >= 0; i--)
        dst->coeffs[i] = negate ? FFsub(coeff_at(f, i), coeff_at(g, i)) : FFadd(coeff_at(f, i), coeff_at(g, i));
    dst->deg = d;
}

void DUPFFadd3(DUPFF dst, DUPFF f, DUPFF g) { add_or_sub3(dst, f, g, 0); }
void DUPFFsub3(DUPFF dst, DUPFF f, DUPFF g) { add_or_sub3(dst, f, g, 1); }

static DUPFF add_or_sub(DUPFF f, DUPFF g, int negate)
{
    DUPFF r = DUPFFnew(sum_degree(f, g, negate));
    if (r != nullptr) add_or_sub3(r, f, g, negate);
    return r;
}

DUPFF DUPFFadd(DUPFF f, DUPFF g) { return add_or_sub(f, g, 0); }
DUPFF DUPFFsub(DUPFF f, DUPFF g) { return add_or_sub(f, g, 1); }

/* ---------------------------------------------------------------------------------- */
/* Product and powers                                                                   */

/* Sum of f_j g_(i-j) for j = lo..hi mod p. Products are added unreduced in groups
 * of maxaccum; between groups one subtraction of reduce keeps the sum in 32 bits. */
static FFelem product_coeff(const FFelem *f, const FFelem *g, int i, int lo, int hi, int delayed)
{
    uint32_t acc = 0, p = FF_current.p;
    int j = lo;
    if (delayed) {
        int group = (int)FF_current.maxaccum;
        for (; j + group <= hi + 1; j += group) {
            for (int k = j; k < j + group; k++) acc += f[k] * g[i - k];
            if (acc >= FF_current.reduce) acc -= FF_current.reduce;
        }
    }
    for (; j <= hi; j++) acc += f[j] * g[i - j];
    return acc % p;
}

void DUPFFmul3(DUPFF dst, DUPFF f, DUPFF g)
{
    int da = f->deg, db = g->deg;
    if (da < 0 || db < 0) { dst->deg = -1; return; }
    if (dst->maxdeg < da + db) { report_error(ERR_DEST_TOO_SMALL); dst->deg = -1; return; }
    if (da >= DUPFF_FAST_MUL_DEGREE && db >= DUPFF_FAST_MUL_DEGREE) {
        FFelem *out = (FFelem *)ExactMalloc(((size_t)da + db + 1) * sizeof(FFelem));
        if (out == nullptr) { dst->deg = -1; return; }   /* refused */
        FFpoly_mul_fast(out, f->coeffs, da + 1, g->coeffs, db + 1);
        if (ExactRefused()) dst->deg = -1;   /* its scratch refused: out unspecified */
        else {
            memcpy(dst->coeffs, out, ((size_t)da + db + 1) * sizeof(FFelem));
            dst->deg = da + db;
        }
        ExactFree(out);
        return;
    }
    int delayed = da > (int)FF_current.maxaccum && db > (int)FF_current.maxaccum;
    /* from the top down: coefficient i reads only indices up to i */
    for (int i = da + db; i >= 0; i--) {
        int lo = i - db > 0 ? i - db : 0, hi = i < da ? i : da;
        dst->coeffs[i] = product_coeff(f->coeffs, g->coeffs, i, lo, hi, delayed);
    }
    dst->deg = da + db;
}

DUPFF DUPFFmul(DUPFF f, DUPFF g)
{
    if (f->deg < 0 || g->deg < 0) return DUPFFnew(-1);
    DUPFF r = DUPFFnew(f->deg + g->deg);
    if (r != nullptr) DUPFFmul3(r, f, g);
    return r;
}

/* Coefficient i of f^2 through the log tables: the cross products once, doubled,
 * plus the middle term. */
static FFelem square_coeff(const FFelem *f, int i, int deg)
{
    const uint32_t *lg = FF_current.log_table, *ex = FF_current.exp_table;
    uint32_t p = FF_current.p, sum = 0;
    for (int j = i - deg > 0 ? i - deg : 0; j < i - j; j++) {
        if (f[j] == 0 || f[i - j] == 0) continue;
        sum += ex[lg[f[j]] + lg[f[i - j]]];
        if (sum >= p) sum -= p;
    }
    sum += sum;
    if (sum >= p) sum -= p;
    if ((i & 1) == 0 && f[i / 2] != 0) {
        sum += ex[2 * lg[f[i / 2]]];
        if (sum >= p) sum -= p;
    }
    return sum;
}

void DUPFFsquare(DUPFF f)
{
    if (f->deg < 0) return;
    if (f->maxdeg < 2 * f->deg) { report_error(ERR_DEST_TOO_SMALL); return; }
    /* F_2 has no tables; high degrees multiply faster */
    if (FF_current.log_table == nullptr || f->deg >= DUPFF_FAST_MUL_DEGREE) { DUPFFmul3(f, f, f); return; }
    for (int i = 2 * f->deg; i >= 0; i--) f->coeffs[i] = square_coeff(f->coeffs, i, f->deg);
    f->deg *= 2;
}

void DUPFFexpt3_rec(DUPFF dst, DUPFF f, int n)
{
    if (n == 1) { DUPFFassign(dst, f); return; }
    DUPFFexpt3_rec(dst, f, n / 2);
    DUPFFsquare(dst);
    if (n & 1) DUPFFmul3(dst, dst, f);
}

void DUPFFexpt3(DUPFF dst, DUPFF f, int n)
{
    if (f->deg < 0 || n < 0) {
        if (f->deg < 0 && n == 0) report_error(ERR_ZERO_POWER_ZERO);
        dst->deg = -1;
        return;
    }
    if ((int64_t)dst->maxdeg < (int64_t)n * f->deg) { report_error(ERR_DEST_TOO_SMALL); dst->deg = -1; return; }
    if (n == 0) { dst->coeffs[0] = 1; dst->deg = 0; return; }
    if (n == 1) { DUPFFassign(dst, f); return; }
    if (dst != f) { DUPFFexpt3_rec(dst, f, n); return; }
    DUPFF base = DUPFFcopy(f);
    if (base == nullptr) { dst->deg = -1; return; }
    DUPFFexpt3_rec(dst, base, n);
    DUPFFfree(base);
}

DUPFF DUPFFexpt(DUPFF f, int n)
{
    if (f->deg < 0 || n < 0) {
        if (f->deg < 0 && n == 0) report_error(ERR_ZERO_POWER_ZERO);
        return DUPFFnew(-1);
    }
    if ((int64_t)n * f->deg > INT32_MAX - 1) { report_error(ERR_NO_MEMORY); return nullptr; }
    DUPFF r = DUPFFnew(n * f->deg);
    if (r != nullptr) DUPFFexpt3(r, f, n);
    return r;
}

/* ---------------------------------------------------------------------------------- */
/* Row operations                                                                       */

void DUPFFrow_addmul(FFelem *dst, const FFelem *src, int first, int last, FFelem c)
{
    if (c == 0) return;
    uint32_t p = FF_current.p;
    if (FF_current.log_table == nullptr) {
        for (int i = first; i <= last; i++) dst[i] = (uint32_t)(((uint64_t)c * src[i] + dst[i]) % p);
        return;
    }
    const uint32_t *lg = FF_current.log_table, *ex = FF_current.exp_table;
    uint32_t logc = lg[c];
    for (int i = first; i <= last; i++) {
        if (src[i] == 0) continue;
        uint32_t s = dst[i] + ex[logc + lg[src[i]]];
        dst[i] = s >= p ? s - p : s;
    }
}

void DUPFFaddmul_shift(DUPFF dst, DUPFF src, int k, FFelem c)
{
    if (src->deg < 0 || c == 0) return;
    int top = k + src->deg;
    if (dst->maxdeg < top) { report_error(ERR_DEST_TOO_SMALL); return; }
    for (int i = dst->deg + 1; i <= top; i++) dst->coeffs[i] = 0;
    if (dst->deg < top) dst->deg = top;
    DUPFFrow_addmul(dst->coeffs + k, src->coeffs, 0, src->deg, c);
    strip_zeros(dst);
}

/* ---------------------------------------------------------------------------------- */
/* Division                                                                             */

/* Subtracts reduce from every word of w[first..last] that reached it. */
static void reduce_words(uint32_t *w, int first, int last)
{
    uint32_t red = FF_current.reduce;
    for (int i = first; i <= last; i++)
        if (w[i] >= red) w[i] -= red;
}

/* The quotient steps of the division of w (degree df, words unreduced) by g into q.
 * Each step adds (p - q_j) g_k unreduced; after every maxaccum non-zero steps the
 * words still to be touched are brought back below reduce, so no sum overflows. */
static void divide_words(uint32_t *w, int df, DUPFF q, DUPFF g)
{
    uint32_t p = FF_current.p, c = FFdiv(1, DUPFFlc(g));
    int dg = g->deg, steps = 0;
    for (int j = df - dg; j >= 0; j--) {
        uint32_t lead = w[j + dg] % p;
        q->coeffs[j] = lead == 0 ? 0 : FFmul(lead, c);
        if (lead == 0) continue;
        uint32_t m = p - q->coeffs[j];
        for (int k = 0; k < dg; k++) w[j + k] += m * g->coeffs[k];
        if (++steps == (int)FF_current.maxaccum) {
            reduce_words(w, j, j + dg - 1);
            steps = 0;
        }
    }
}

void DUPFFdiv4(DUPFF q, DUPFF r, DUPFF f, DUPFF g)
{
    if (q == r || q == g || r == g) { report_error(ERR_DIV4_SHARING); return; }
    if (g->deg < 0) { report_error(ERR_DIV_BY_ZERO); return; }
    int df = f->deg, dg = g->deg;
    if (df < dg) { DUPFFassign(r, f); q->deg = -1; return; }
    if (q->maxdeg < df - dg) { report_error(ERR_DEST_TOO_SMALL); return; }
    uint32_t *w = r->maxdeg >= df ? r->coeffs : (uint32_t *)ExactMalloc(((size_t)df + 1) * sizeof(uint32_t));
    if (w == nullptr) { q->deg = r->deg = -1; return; }   /* refused */
    if (w != f->coeffs) memcpy(w, f->coeffs, ((size_t)df + 1) * sizeof(uint32_t));
    divide_words(w, df, q, g);
    q->deg = df - dg;
    int rdeg = -1;
    for (int i = dg - 1; i >= 0; i--) {
        w[i] %= FF_current.p;
        if (rdeg < 0 && w[i] != 0) rdeg = i;
    }
    if (rdeg > r->maxdeg) report_error(ERR_DEST_TOO_SMALL);
    else {
        if (w != r->coeffs && rdeg >= 0) memcpy(r->coeffs, w, ((size_t)rdeg + 1) * sizeof(uint32_t));
        r->deg = rdeg;
    }
    if (w != r->coeffs) ExactFree(w);     /* on every path */
}

DUPFF DUPFFdiv(DUPFF f, DUPFF g)
{
    if (g->deg < 0) { report_error(ERR_DIV_BY_ZERO); return DUPFFnew(-1); }
    if (f->deg < 0) return DUPFFnew(-1);
    DUPFF q = DUPFFnew(f->deg - g->deg), r = DUPFFnew(g->deg - 1);
    if (q != nullptr && r != nullptr) DUPFFdiv4(q, r, f, g);
    DUPFFfree(r);
    return q;
}

DUPFF DUPFFrem(DUPFF f, DUPFF g)
{
    if (g->deg < 0) { report_error(ERR_DIV_BY_ZERO); return DUPFFnew(-1); }
    if (f->deg < 0) return DUPFFnew(-1);
    DUPFF q = DUPFFnew(f->deg - g->deg), r = DUPFFnew(g->deg - 1);
    if (q != nullptr && r != nullptr) DUPFFdiv4(q, r, f, g);
    DUPFFfree(q);
    return r;
}

/* A divisor with at most this many non-zero terms below its top divides term by term:
 * (deg f - deg g) times that many steps, where the fast remainder multiplies images of
 * the whole length (x^(10^7) - 1 by x^(10^6 + 1) - 1 took seconds per step). */
enum { SPARSE_DIVISOR_TERMS = 32 };

/* The positions of g's non-zero terms below its top, or false when there are more. */
static bool sparse_terms(DUPFF g, int *at, int *count)
{
    *count = 0;
    for (int j = 0; j < g->deg; j++) {
        if (g->coeffs[j] == 0) continue;
        if (*count == SPARSE_DIVISOR_TERMS) return false;
        at[(*count)++] = j;
    }
    return true;
}

void DUPFFrem2(DUPFF f, DUPFF g)
{
    if (g->deg < 0) { report_error(ERR_DIV_BY_ZERO); return; }
    int dg = g->deg, at[SPARSE_DIVISOR_TERMS], terms;
    if (f->deg >= dg && dg >= DUPFF_FAST_REM_DEGREE && sparse_terms(g, at, &terms)) {
        uint32_t p = FF_current.p, c = FFdiv(1, DUPFFlc(g));
        for (int i = f->deg; i >= dg && !ExactPollAt(i); i--) {
            if (f->coeffs[i] == 0) continue;
            FFelem m = p - FFmul(f->coeffs[i], c);
            for (int t = 0; t < terms; t++) {
                FFelem *x = &f->coeffs[i - dg + at[t]];
                *x = FFadd(*x, FFmul(m, g->coeffs[at[t]]));
            }
        }
        f->deg = dg - 1;    /* what is left above was cancelled (or a stop leaves it) */
        strip_zeros(f);
        return;
    }
    if (dg >= DUPFF_FAST_REM_DEGREE && f->deg >= dg) {
        FFelem *r = (FFelem *)ExactMalloc((size_t)dg * sizeof(FFelem));
        if (r == nullptr) { f->deg = -1; return; }   /* refused */
        FFpoly_rem_fast(r, f->coeffs, f->deg, g->coeffs, dg);
        /* a stop leaves r unspecified, and f the zero polynomial */
        if (ExactPoll()) f->deg = -1;
        else {
            memcpy(f->coeffs, r, (size_t)dg * sizeof(FFelem));
            f->deg = dg - 1;
            strip_zeros(f);
        }
        ExactFree(r);
        return;
    }
    uint32_t p = FF_current.p, c = FFdiv(1, DUPFFlc(g));
    /* a short divisor of a long dividend: up to a few hundred million steps; a stop
       leaves f a valid record of unspecified value */
    for (int i = f->deg; i >= dg && !ExactPollAt(i); i--) {
        if (f->coeffs[i] == 0) continue;
        /* the leading term cancels exactly */
        DUPFFrow_addmul(f->coeffs + (i - dg), g->coeffs, 0, dg, p - FFmul(f->coeffs[i], c));
    }
    if (f->deg >= dg) f->deg = dg - 1;
    strip_zeros(f);
}

/* ---------------------------------------------------------------------------------- */
/* Greatest common divisor                                                              */

void DUPFFgcd2(DUPFF f, DUPFF g)
{
    if (f->deg < g->deg) DUPFFswap(f, g);
    /* quadratic in the degree: a stop leaves f and g unspecified for the caller's check */
    while (g->deg > 0 && !ExactPoll()) {
        DUPFFrem2(f, g);
        DUPFFswap(f, g);
    }
    if (g->deg == 0) DUPFFswap(f, g);
}

DUPFF DUPFFgcd(DUPFF f, DUPFF g)
{
    if (f->deg < 0) return DUPFFcopy(g);
    if (g->deg < 0 || f->deg == 0) return DUPFFcopy(f);
    if (g->deg == 0) return DUPFFcopy(g);
    DUPFF a = DUPFFcopy(f), b = DUPFFcopy(g);
    if (a == nullptr || b == nullptr) { DUPFFfree(a); DUPFFfree(b); return nullptr; }
    DUPFFgcd2(a, b);
    DUPFFfree(b);
    return a;
}

/* A remainder with its cofactors: r = s f + t g. */
struct exgcd_row { DUPFF r, s, t; };

static void exgcd_row_swap(exgcd_row *a, exgcd_row *b)
{
    exgcd_row t = *a;
    *a = *b;
    *b = t;
}

static void exgcd_row_free(exgcd_row *a)
{
    DUPFFfree(a->r);
    DUPFFfree(a->s);
    DUPFFfree(a->t);
}

/* The remainder of a by b, the same steps applied to a's cofactors. */
static void exgcd_reduce(exgcd_row *a, const exgcd_row *b)
{
    uint32_t p = FF_current.p, c = FFdiv(1, DUPFFlc(b->r));
    while (a->r->deg >= b->r->deg) {
        int k = a->r->deg - b->r->deg;
        FFelem m = p - FFmul(DUPFFlc(a->r), c);
        DUPFFaddmul_shift(a->r, b->r, k, m);
        DUPFFaddmul_shift(a->s, b->s, k, m);
        DUPFFaddmul_shift(a->t, b->t, k, m);
    }
}

/* A new constant polynomial c (zero when c = 0) of the given capacity. */
static DUPFF constant_poly(FFelem c, int maxdeg)
{
    DUPFF f = DUPFFnew(maxdeg);
    if (f != nullptr && c != 0) { f->coeffs[0] = c; f->deg = 0; }
    return f;
}

DUPFF DUPFFexgcd(DUPFF *s, DUPFF *t, DUPFF f, DUPFF g)
{
    if (f->deg < 0 || g->deg < 0) {
        *s = constant_poly(f->deg < 0 ? 0 : 1, 0);
        *t = constant_poly(f->deg < 0 ? 1 : 0, 0);
        return DUPFFcopy(f->deg < 0 ? g : f);
    }
    int cap = f->deg + g->deg;
    exgcd_row a = {DUPFFcopy(f), constant_poly(1, cap), constant_poly(0, cap)};
    exgcd_row b = {DUPFFcopy(g), constant_poly(0, cap), constant_poly(1, cap)};
    if (!a.r || !a.s || !a.t || !b.r || !b.s || !b.t) {   /* refused */
        exgcd_row_free(&a);
        exgcd_row_free(&b);
        *s = *t = nullptr;
        return nullptr;
    }
    if (a.r->deg < b.r->deg) exgcd_row_swap(&a, &b);
    while (b.r->deg > 0 && !ExactPoll()) {     /* as in DUPFFgcd2 */
        exgcd_reduce(&a, &b);
        exgcd_row_swap(&a, &b);
    }
    if (b.r->deg == 0) exgcd_row_swap(&a, &b);
    *s = a.s;
    *t = a.t;
    DUPFF gcd = a.r;
    exgcd_row_free(&b);
    return gcd;
}

/* ---------------------------------------------------------------------------------- */
/* Modular products                                                                     */

void DUPFFmulmod(DUPFF dst, DUPFF f, DUPFF g, DUPFF m)
{
    if (dst == m) { report_error(ERR_ARG_ALIASING); return; }
    if (f->deg >= 0 && g->deg >= 0 && dst->maxdeg < f->deg + g->deg) {
        report_error(ERR_DEST_TOO_SMALL);
        dst->deg = -1;
        return;
    }
    DUPFFmul3(dst, f, g);
    DUPFFrem2(dst, m);
}

void DUPFFexpt3mod(DUPFF dst, DUPFF f, int n, DUPFF m)
{
    if (n <= 0) { report_error(ERR_EXPTMOD_POWER); dst->deg = -1; return; }
    if (dst->maxdeg < 2 * m->deg - 2) { report_error(ERR_DEST_TOO_SMALL); dst->deg = -1; return; }
    if (n == 1) { DUPFFassign(dst, f); return; }
    DUPFFexpt3mod(dst, f, n / 2, m);
    /* a product modulo m of a degree of thousands takes a tenth of a second, and a power
       a dozen of them: stopped by the poll, dst is zero, and the caller's poll stops too */
    if (ExactPoll()) { dst->deg = -1; return; }
    DUPFFmulmod(dst, dst, dst, m);
    if (n & 1) DUPFFmulmod(dst, dst, f, m);
}
