// Term orders on exponent vectors and exact checks of ideal-of-points results, shared by
// the tests of the point engines.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <vector>

#include "exact/ff.h"
#include "exact/points/bm.h"

/* The context of the orders is a pointer to the number of variables. */
static inline long vec_deg(const int *a, int n)
{
    long d = 0;
    for (int i = 0; i < n; i++) d += a[i];
    return d;
}

static inline int order_lex(const int *a, const int *b, void *ctx)
{
    const int n = *(const int *)ctx;
    for (int i = 0; i < n; i++)
        if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
    return 0;
}

static inline int order_deglex(const int *a, const int *b, void *ctx)
{
    const int n = *(const int *)ctx;
    const long da = vec_deg(a, n), db = vec_deg(b, n);
    if (da != db) return da > db ? 1 : -1;
    return order_lex(a, b, ctx);
}

static inline int order_degrevlex(const int *a, const int *b, void *ctx)
{
    const int n = *(const int *)ctx;
    const long da = vec_deg(a, n), db = vec_deg(b, n);
    if (da != db) return da > db ? 1 : -1;
    for (int i = n - 1; i >= 0; i--)
        if (a[i] != b[i]) return a[i] < b[i] ? 1 : -1;
    return 0;
}

/* A small deterministic generator for point sets. */
struct point_lcg {
    uint64_t s;
    uint32_t next(uint32_t bound)
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return (uint32_t)((s >> 33) % bound);
    }
};

/* --- exact checks over F_p ------------------------------------------------------------------- */

static inline FFelem ff_pp_at(const int *e, const FFelem *a, int n)
{
    FFelem v = 1;
    for (int i = 0; i < n; i++)
        for (int k = 0; k < e[i]; k++) v = FFmul(v, a[i]);
    return v;
}

/* The value at point a of the polynomial of row r (with its own power product when lead). */
static inline FFelem ff_row_value(const bm_state *S, int r, int lead, const FFelem *a)
{
    FFelem v = lead ? ff_pp_at(S->pps[r], a, S->n) : 0;
    for (int c = 0; c < S->N; c++) {
        const FFelem k = S->rows[r][S->N + c];
        if (k == 0) continue;
        v = FFadd(v, FFmul(k, ff_pp_at(S->pps[bm_column_row(S, r, c)], a, S->n)));
    }
    return v;
}

/* The number of failed conditions: basis elements vanish at every point, separators are
 * 1 at their point and 0 elsewhere, no leading term divides another, and every other
 * term of a basis element is a standard monomial below its leading term. */
static inline int ff_result_faults(const bm_state *S, FFelem **pts, int (*cmp)(const int *, const int *, void *), void *ctx)
{
    int faults = 0;
    const int n = S->n, N = S->N;
    for (int g = 0; g < S->nGB; g++) {
        const int t = S->gblist[g];
        for (int m = 0; m < N; m++) faults += ff_row_value(S, t, 1, pts[m]) != 0;
        for (int h = 0; h < S->nGB; h++)
            if (h != g && ppvec_divides(S->pps[S->gblist[h]], S->pps[t], n)) faults++;
        for (int c = 0; c < N; c++) {
            if (S->rows[t][N + c] == 0) continue;
            const int j = bm_column_row(S, t, c);
            if (j < 0 || S->pivcol[j] == N || cmp(S->pps[j], S->pps[t], ctx) >= 0) faults++;
        }
    }
    for (int m = 0; m < N; m++)
        for (int k = 0; k < N; k++) faults += ff_row_value(S, bm_separator_row(S, m), 0, pts[k]) != (m == k ? 1u : 0u);
    return faults;
}

/* --- exact checks over Q ---------------------------------------------------------------------------- */

static inline void q_pp_at(mpq_t out, const int *e, const mpq_t *a, int n)
{
    mpq_set_ui(out, 1, 1);
    for (int i = 0; i < n; i++)
        for (int k = 0; k < e[i]; k++) mpq_mul(out, out, a[i]);
}

/* The polynomial of entries coef (over the columns of row r, plus pps[r] when lead)
 * at the point a. */
static inline void q_value(mpq_t out, const bm_state *S, int r, int lead, const mpq_t *coef, const mpq_t *a)
{
    mpq_t t;
    mpq_init(t);
    mpq_set_ui(out, 0, 1);
    if (lead) q_pp_at(out, S->pps[r], a, S->n);
    for (int c = 0; c < S->N; c++) {
        if (mpq_sgn(coef[c]) == 0) continue;
        q_pp_at(t, S->pps[bm_column_row(S, r, c)], a, S->n);
        mpq_mul(t, t, coef[c]);
        mpq_add(out, out, t);
    }
    mpq_clear(t);
}

/* Failed conditions of a rational result at the points (projective points as given
 * scaled to primitive integer vectors by the caller). */
static inline int q_result_faults(const bm_result *R, const bm_state *S, const std::vector<mpq_t *> &pts)
{
    int faults = 0;
    mpq_t v;
    mpq_init(v);
    for (int g = 0; g < R->nGB; g++)
        for (int m = 0; m < S->N; m++) {
            q_value(v, S, S->gblist[g], 1, R->basis[g], pts[m]);
            faults += mpq_sgn(v) != 0;
        }
    for (int m = 0; m < S->N; m++)
        for (int k = 0; k < S->N; k++) {
            q_value(v, S, bm_separator_row(S, m), 0, R->seps[m], pts[k]);
            faults += mpq_cmp_ui(v, m == k ? 1 : 0, 1) != 0;
        }
    mpq_clear(v);
    return faults;
}

