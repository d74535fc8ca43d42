// Two-factor lifting: from two coprime univariate images to two factors in every
// variable, one variable at a time, by bivariate Hensel lifting at random points and
// sparse interpolation solved over Q.
#include <cstdlib>
#include <vector>

#include "exact/alloc.h"
#include "exact/errors.h"
#include "exact/mvpoly/mvpoly.h"
#include "exact/qmat.h"

/* Points tried for one row of the interpolation before the split is given up (and the
 * caller starts afresh): images that stay non-coprime or lifts that keep losing degree
 * mean that the split, not the point, is bad. */
enum { MV_MAX_POINT_TRIES = 1000 };

/* --- the state ------------------------------------------------------------------------ */

static int *ints_new(void) { return (int *)ExactCalloc((size_t)(mv_nvars > 0 ? mv_nvars : 1), sizeof(int)); }

mvlift_state mvlift_state_new(mvpoly P, DUPZ g, DUPZ h, const int *pt, int k)
{
    mvlift_state S = (mvlift_state)ExactCalloc(1, sizeof(mvlift_stateStruct));
    if (S == nullptr) return nullptr;
    ExactUnwind guard([&] { mvlift_state_free(S); });
    S->P = P;
    S->k = k;
    S->j = -1;
    S->maxexps = ints_new();
    S->pt = ints_new();
    S->mask = ints_new();
    if (S->maxexps == nullptr || S->pt == nullptr || S->mask == nullptr) {
        mvlift_state_free(ExactHandOver(S));
        return nullptr;
    }
    mvpoly_max_exps(S->maxexps, P);
    for (int i = 0; i < mv_nvars; i++) {
        S->pt[i] = pt[i];
        S->mask[i] = i == k || S->maxexps[i] == 0;
    }
    DUPZ images[2] = {g, h};
    for (int i = 0; i < 2; i++) {
        S->f[i].current = DUPZ_to_mvpoly(images[i], k);
        S->f[i].lc = mvpoly_lc_in(P, k);
    }
    S->status = -1;   /* a factor refused stays null: the caller tests mv_stop() */
    return ExactHandOver(S);
}

void mvlift_state_free(mvlift_state S)
{
    if (S == nullptr) return;
    for (mvlift_factor &f : S->f) {
        if (f.image != nullptr) DUPZfree(f.image);
        for (mvpoly X : {f.current, f.lc, f.support, f.lifted}) mvpoly_free(X);
    }
    mvpoly_free(S->Plc);
    mvpoly_free(S->lc_j);
    ExactFree(S->maxexps);
    ExactFree(S->pt);
    ExactFree(S->mask);
    ExactFree(S);
}

/* --- points ------------------------------------------------------------------------------- */

void mvpoly_eval_point_random(mvlift_state S)
{
    if (S->lc_j == nullptr || S->lc_j_var != S->j) {
        mvpoly_free(S->lc_j);
        S->lc_j = nullptr;   /* freed once only if the new one is refused */
        S->lc_j = mvpoly_lc_in(S->P, S->j);
        S->lc_j_var = S->j;
    }
    mvpoly L1 = S->f[0].lc, L2 = S->lc_j;     /* f[0].lc is lc_k(P) */
    mpz_t v1, v2;
    mpz_inits(v1, v2, NULL);
    ExactUnwind guard([&] { mpz_clears(v1, v2, NULL); });
    int range = 199, rejects = 0;
    while (!mv_stop()) {
        for (int i = 0; i < mv_nvars; i++)
            if (S->mask[i] != 0) S->pt[i] = rand() % range;
        mvpoly_eval_int(v1, L1, S->pt);
        mvpoly_eval_int(v2, L2, S->pt);
        if (mpz_sgn(v1) != 0 && mpz_sgn(v2) != 0) break;
        range = mv_next_range(range, &rejects);
    }
    mpz_clears(v1, v2, NULL);
}

/* 1 when the image of P in every variable keeps its degree at the point. */
static int point_keeps_degrees(mvlift_state S)
{
    for (int i = 0; i < mv_nvars; i++) {
        if (S->maxexps[i] == 0) continue;
        DUPZ img = mvpoly_image_DUPZ(S->P, i, S->pt);
        int ok = img != nullptr && img->deg == S->maxexps[i];
        DUPZfree(img);
        if (!ok) return 0;
    }
    return 1;
}

/* --- bivariate lifting ------------------------------------------------------------------- */

/* *dst += a src, growing *dst when src does not fit. */
static void add_scaled(DUPZ *dst, DUPZ src, const mpz_t a)
{
    if (src->deg < 0) return;
    DUPZ d = *dst;
    if (d->maxdeg < src->deg) {
        DUPZ grown = DUPZnew(src->deg);
        if (grown == nullptr) return;   /* refused: the caller's failure check drops the array */
        ExactUnwind guard([&] { DUPZfree(grown); });
        DUPZassign(grown, d);
        DUPZfree(d);
        *dst = d = grown;
    }
    for (int e = d->deg + 1; e <= src->deg; e++) mpz_set_ui(d->coeffs[e], 0);
    if (d->deg < src->deg) d->deg = src->deg;
    for (int e = 0; e <= src->deg; e++) mpz_addmul(d->coeffs[e], a, src->coeffs[e]);
    while (d->deg >= 0 && mpz_sgn(d->coeffs[d->deg]) == 0) d->deg--;
}

/* T[0..n] := the coefficients of sum T[m] y^m at y = x + a, in place. */
static void taylor_shift_array(std::vector<DUPZ> &T, const mpz_t a)
{
    if (mpz_sgn(a) == 0) return;
    int n = (int)T.size() - 1;
    /* quadratic in the degree: the poll stops it, and the caller's failure check drops
       the half-shifted array */
    for (int i = n - 1; i >= 0 && !mv_stop(); i--)
        for (int m = i; m < n; m++) add_scaled(&T[m], T[m + 1], a);
}

static void free_array(std::vector<DUPZ> &T)
{
    for (DUPZ f : T)
        if (f != nullptr) DUPZfree(f);
    T.clear();
}

/* The correction of one factor at order m: the solution u of u f + w g = E with the
 * leading coefficient imposed by Lm (Lm null: none), as
 *   floor((floor(rem(E cof lc(f), f) / d0) + Lm f) / lc(f)).
 * The remainder is taken over Q by pseudo-division: the factor lc(f)^e that makes the
 * quotient integral is divided out with d0. */
static DUPZ correction(DUPZ E, DUPZ cof, DUPZ f, const mpz_t d0, const mpz_t *Lm)
{
    const mpz_srcptr lc = f->coeffs[f->deg];
    DUPZ Y = DUPZmul(E, cof), r = nullptr, t = nullptr;
    if (Y == nullptr) return nullptr;   /* refused */
    mpz_t scale;
    mpz_init(scale);
    ExactUnwind guard([&] {
        for (DUPZ x : {Y, r, t}) DUPZfree(x);
        mpz_clear(scale);
    });
    if (Y->deg >= 0) DUPZmul_mpz(Y, lc);
    int e = Y->deg >= f->deg ? Y->deg - f->deg + 1 : 0;
    mpz_pow_ui(scale, lc, (unsigned long)e);
    if (Y->deg >= 0) DUPZmul_mpz(Y, scale);
    r = DUPZrem(Y, f);
    mpz_mul(scale, scale, d0);
    if (r != nullptr) DUPZdiv_mpz(r, scale);
    if (r != nullptr && Lm != nullptr && mpz_sgn(*Lm) != 0) {
        t = DUPZcopy(f);
        if (t != nullptr) DUPZmul_mpz(t, *Lm);
        DUPZ s = t == nullptr ? nullptr : DUPZadd(r, t);
        DUPZfree(ExactHandOver(r));
        DUPZfree(ExactHandOver(t));
        r = s;
    }
    if (r != nullptr) DUPZdiv_mpz(r, lc);
    mpz_clear(scale);
    DUPZfree(ExactHandOver(Y));
    return ExactHandOver(r);
}

/* The term list of sum U[m]_e x_k^e x_j^m. */
static mvpoly bivariate_from_array(const std::vector<DUPZ> &U, int k, int j)
{
    mvterm head, *tail = &head;
    head.next = nullptr;
    ExactUnwind guard([&] { mvpoly_free(head.next); });
    for (int m = (int)U.size() - 1; m >= 0; m--)
        for (int e = U[m]->deg; e >= 0; e--) {
            if (mpz_sgn(U[m]->coeffs[e]) == 0) continue;
            int32_t *x = mv_exps_new();
            if (x != nullptr) {
                x[k] = e;
                x[j] = m;
            }
            if ((tail->next = mvterm_new(U[m]->coeffs[e], x, nullptr)) == nullptr) goto refused;
            tail = tail->next;
        }
refused:
    return mvpoly_sort(ExactHandOver(head.next), mvterm_cmp_lex);
}

/* The images made primitive, then scaled to the leading coefficient v; 0 when they
 * cannot be. An image of a primitive polynomial may have an integer content (the
 * cofactor of the first univariate factor carries the whole content of the image), and
 * only without it does the leading coefficient of each image divide v. */
static int scaled_images(DUPZ out[2], mvlift_state S, const mpz_t v)
{
    mpz_t q, content;
    mpz_inits(q, content, NULL);
    ExactUnwind guard([&] { mpz_clears(q, content, NULL); });
    int ok = 1;
    for (int i = 0; i < 2; i++) {
        out[i] = DUPZcopy(S->f[i].image);
        if (out[i] == nullptr || out[i]->deg <= 0) { ok = 0; continue; }
        DUPZcontent(content, out[i]);
        mpz_abs(content, content);
        DUPZdiv_mpz(out[i], content);
        mpz_fdiv_qr(q, content, v, out[i]->coeffs[out[i]->deg]);
        if (mpz_sgn(content) != 0) ok = 0;
        else DUPZmul_mpz(out[i], q);
    }
    mpz_clears(q, content, NULL);
    return ok;
}

int mvpoly_hensel_lift(mvlift_state S)
{
    const int k = S->k, j = S->j;
    mpz_t v, a, d0;
    mpz_inits(v, a, d0, NULL);
    DUPZ f[2] = {nullptr, nullptr};
    std::vector<DUPZ> T, U[2];
    DUPZ Lk[2] = {nullptr, nullptr}, s = nullptr, t = nullptr, d = nullptr, E = nullptr, prod = nullptr;
    ExactUnwind guard([&] {
        for (DUPZ x : {f[0], f[1], Lk[0], Lk[1], s, t, d, E, prod}) DUPZfree(x);
        free_array(T);
        free_array(U[0]);
        free_array(U[1]);
        mpz_clears(v, a, d0, NULL);
    });
    mpz_set_si(a, S->pt[j]);
    mvpoly_eval_int(v, S->f[0].lc, S->pt);             /* lc_k(P) */
    if (S->Plc == nullptr) S->Plc = mvpoly_mul(S->P, S->f[0].lc);
    int ok = scaled_images(f, S, v);
    if (!ok) S->status = 1;       /* no new point can mend the images */
    int n = 0;
    if (ok) {
        T = mvpoly_image_bivariate(S->Plc, k, j, S->pt);
        n = (int)T.size() - 1;
        ok = n == mvpoly_deg_in(S->Plc, j) && !mv_stop();   /* a refused image is no image */
    }
    if (ok) {
        taylor_shift_array(T, a);
        for (int i = 0; i < 2; i++) {
            Lk[i] = mvpoly_image_DUPZ(S->f[i].lc, j, S->pt);
            if (Lk[i] != nullptr) DUPZtaylor_shift(Lk[i], a);
        }
        s = DUPZnew(f[1]->deg - 1);
        t = DUPZnew(f[0]->deg - 1);
        ok = !mv_stop() && s != nullptr && t != nullptr;
    }
    if (ok) {
        d = DUPZdiophantine_QQ(s, t, f[0], f[1]);
        if (d == nullptr) {
            if (!mv_stop()) mv_fail(ERR_PRIMES_EXHAUSTED);
            ok = 0;
        }
        else {
            if (d->deg != 0) report_error(ERR_HENSEL_NOT_COPRIME);
            if (d->deg >= 0) mpz_set(d0, d->coeffs[0]);
            if (mpz_sgn(d0) == 0) ok = 0;
        }
    }
    if (ok) {
        /* room for every order first: a push refused would lose its record */
        for (int i = 0; i < 2; i++) {
            U[i].reserve((size_t)n + 1);
            U[i].push_back(DUPZcopy(f[i]));
        }
        DUPZ cof[2] = {t, s};
        /* a record refused stands null, and the refusal stops the loop (mv_stop) */
        for (int m = 1; m <= n && !mv_stop() && U[0].back() != nullptr && U[1].back() != nullptr; m++) {
            E = DUPZcopy(T[m]);
            for (int i = 1; i < m && E != nullptr; i++) {
                prod = DUPZmul(U[0][i], U[1][m - i]);
                DUPZ diff = prod == nullptr ? nullptr : DUPZsub(E, prod);
                DUPZfree(ExactHandOver(E));
                DUPZfree(ExactHandOver(prod));
                E = diff;
            }
            for (int i = 0; i < 2; i++)
                U[i].push_back(E == nullptr ? nullptr
                                            : correction(E, cof[i], f[i], d0,
                                                         m <= Lk[i]->deg ? &Lk[i]->coeffs[m] : nullptr));
            DUPZfree(ExactHandOver(E));
        }
        ok = !mv_stop();
    }
    if (ok) {
        mpz_neg(a, a);
        for (int i = 0; i < 2; i++) {
            taylor_shift_array(U[i], a);
            mvpoly_free(S->f[i].lifted);
            S->f[i].lifted = nullptr;
            S->f[i].lifted = bivariate_from_array(U[i], k, j);
        }
    }
    for (DUPZ *x : {&f[0], &f[1], &Lk[0], &Lk[1], &s, &t, &d}) DUPZfree(ExactHandOver(*x));
    free_array(T);
    free_array(U[0]);
    free_array(U[1]);
    mpz_clears(v, a, d0, NULL);
    return ok;
}

/* --- the driver ---------------------------------------------------------------------------- */

/* The distinct monomials of P with the exponent of x_k set to 0, coefficient 1. */
static mvpoly support_without(mvpoly P, int k)
{
    mvpoly M = mvpoly_copy(P);
    ExactUnwind guard([&] { mvpoly_free(M); });
    for (mvterm *t = M; t != nullptr; t = t->next) {
        t->exps[k] = 0;
        mpz_set_ui(t->coeff, 1);
    }
    M = mvpoly_sort(ExactHandOver(M), mvterm_cmp_lex);
    for (mvterm *t = M; t != nullptr; t = t->next) mpz_set_ui(t->coeff, 1);
    return M;
}

/* Fills row q of A and B from the current point and the lifted first factor; 0 when a
 * term of the lift lies outside the columns (the lift is then wrong). */
static int fill_row(QQmat *A, QQmat *B, int q, mvlift_state S, int r, int dk)
{
    mpz_t z;
    mpz_init(z);
    mpq_t c;
    mpq_init(c);
    ExactUnwind guard([&] {
        mpz_clear(z);
        mpq_clear(c);
    });
    int i = 0;
    for (mvterm *m = S->f[0].support; m != nullptr; m = m->next, i++) {
        mvpoly_pp_value(z, m->exps, S->pt);
        mpq_set_z(A->rows[q][i], z);
    }
    int ok = 1;
    for (mvterm *t = S->f[0].lifted; t != nullptr && ok; t = t->next) {
        int e = t->exps[S->k], f = t->exps[S->j];
        if (e > dk || f > r) { ok = 0; break; }
        mpq_ptr cell = B->rows[q][(r + 1) * e + f];
        mpq_set_z(c, t->coeff);
        mpq_add(cell, cell, c);
    }
    mpz_clear(z);
    mpq_clear(c);
    return ok;
}


/* The first factor := sum of X[i][z] (monomial i) x_k^(z div (r+1)) x_j^(z mod (r+1));
 * 0 when an entry is not an integer. */
static int build_first_factor(mvlift_state S, QQmat *X, int r)
{
    int integral = 1;
    mvterm head, *tail = &head;
    head.next = nullptr;
    ExactUnwind guard([&] { mvpoly_free(head.next); });
    int i = 0;
    for (mvterm *m = S->f[0].support; m != nullptr; m = m->next, i++)
        for (int z = 0; z < X->ncols; z++) {
            mpq_ptr x = X->rows[i][z];
            if (mpq_sgn(x) == 0) continue;
            if (mpz_cmp_ui(mpq_denref(x), 1) != 0) integral = 0;
            int32_t *e = mv_exps_copy(m->exps);
            if (e != nullptr) {
                e[S->k] = z / (r + 1);
                e[S->j] = z % (r + 1);
            }
            if ((tail->next = mvterm_new(mpq_numref(x), e, nullptr)) == nullptr) goto refused;
            tail = tail->next;
        }
refused:
    mvpoly_free(S->f[0].current);
    S->f[0].current = nullptr;
    S->f[0].current = mvpoly_sort(ExactHandOver(head.next), mvterm_cmp_lex);
    return integral;
}

/* Draws a new point and takes the images of the current factors there: 1 when they
 * are coprime. */
static int coprime_images_at_new_point(mvlift_state S)
{
    mvpoly_eval_point_random(S);
    for (mvlift_factor &f : S->f) {
        if (f.image != nullptr) DUPZfree(f.image);
        f.image = nullptr;
        f.image = mvpoly_image_DUPZ(f.current, S->k, S->pt);
        if (f.image == nullptr) return 0;   /* refused, kept by mv_stop */
    }
    DUPZ g = DUPZgcd(S->f[0].image, S->f[1].image);
    if (g == nullptr) { mv_fail(ERR_PRIMES_EXHAUSTED); return 0; }
    int coprime = g->deg <= 0;
    DUPZfree(g);
    return coprime;
}

/* QQmat_solve_multimodular(X, A, B) for an invertible A, solving only for the columns
 * of B that are not zero: the others, of which the generous column count leaves many,
 * have the solution zero, which X (all zeros) holds already. */
static int solve_nonzero_columns(QQmat *X, const QQmat *A, const QQmat *B)
{
    std::vector<int> cols;
    for (int z = 0; z < B->ncols; z++)
        for (int q = 0; q < B->nrows; q++)
            if (mpq_sgn(B->rows[q][z]) != 0) { cols.push_back(z); break; }
    if (cols.empty()) cols.push_back(0);
    QQmat *B2 = nullptr, *X2 = nullptr;
    ExactUnwind guard([&] {
        QQmat_free(B2);
        QQmat_free(X2);
    });
    B2 = QQmat_new(B->nrows, (int)cols.size());
    X2 = QQmat_new(X->nrows, (int)cols.size());
    if (B2 == nullptr || X2 == nullptr) {   /* refused */
        QQmat_free(ExactHandOver(B2));
        QQmat_free(ExactHandOver(X2));
        return -1;
    }
    for (int q = 0; q < B->nrows; q++)
        for (size_t t = 0; t < cols.size(); t++) mpq_set(B2->rows[q][t], B->rows[q][cols[t]]);
    int rank = QQmat_solve_multimodular(X2, A, B2);
    if (rank == X->nrows)
        for (int i = 0; i < X->nrows; i++)
            for (size_t t = 0; t < cols.size(); t++) mpq_swap(X->rows[i][cols[t]], X2->rows[i][t]);
    QQmat_free(ExactHandOver(B2));
    QQmat_free(ExactHandOver(X2));
    return rank;
}

/* Solves the interpolation of variable j and makes the new first factor; 0 when the
 * system must be redrawn (rank below n), else 1 (status set on failure). */
static int interpolate(mvlift_state S)
{
    const int k = S->k, j = S->j;
    mvpoly_free(S->f[0].support);
    S->f[0].support = nullptr;
    S->f[0].support = support_without(S->f[0].current, k);
    const int n = mvpoly_nterms(S->f[0].support);
    const int r = 2 * S->maxexps[j];
    const int dk = mvpoly_deg_in(S->f[0].current, k);
    const int c = (r + 1) * (dk + 1);
    QQmat *A = nullptr, *B = nullptr, *X = nullptr;
    ExactUnwind guard([&] {
        for (QQmat *M : {A, B, X}) QQmat_free(M);
    });
    A = QQmat_new(n, n);
    B = QQmat_new(n, c);
    X = QQmat_new(n, c);
    int good = A != nullptr && B != nullptr && X != nullptr;   /* else refused */
    for (int q = 0; q < n && good && !mv_stop(); q++) {
        int lifted = 0;
        for (int tries = 0; !lifted && tries < MV_MAX_POINT_TRIES && S->status == 0 && !mv_stop(); tries++)
            lifted = coprime_images_at_new_point(S) && mvpoly_hensel_lift(S);
        good = lifted && S->status == 0 && fill_row(A, B, q, S, r, dk);
    }
    int done = 1;
    if (mv_failure != 0) S->status = 1;
    else if (!good) S->status = 1;
    else {
        int rank = solve_nonzero_columns(X, A, B);
        if (rank < 0) { mv_fail(ERR_PRIMES_EXHAUSTED); S->status = 1; }
        else if (rank != n) done = 0;
        else S->status = build_first_factor(S, X, r) ? 0 : 1;
    }
    for (QQmat **M : {&A, &B, &X}) QQmat_free(ExactHandOver(*M));
    return done;
}

/* The second factor from the quotient of P lc_k(P) by the first, the variables not yet
 * lifted at the point; 0 when a division is not exact. */
static int second_factor(mvlift_state S)
{
    int *rest = ints_new();
    if (rest == nullptr) return 0;   /* refused */
    mvpoly Q = nullptr, H = nullptr, G = nullptr, K = nullptr, lc = nullptr, lcG = nullptr, scale = nullptr,
           second = nullptr;
    ExactUnwind guard([&] {
        for (mvpoly X : {Q, H, G, K, lc, lcG, scale, second}) mvpoly_free(X);
        ExactFree(rest);
    });
    for (int i = 0; i < mv_nvars; i++) rest[i] = S->mask[i] == 0;
    Q = mvpoly_subst(S->Plc, S->pt, rest);
    H = mv_stop() ? nullptr : mvpoly_divexact(Q, S->f[0].current);
    if (H != nullptr) {
        K = mvpoly_content_in(H, S->k);
        G = mv_stop() ? nullptr : mvpoly_divexact(H, K);
        mvpoly_free(ExactHandOver(K));
    }
    if (G != nullptr) {
        lc = mvpoly_subst(S->f[1].lc, S->pt, rest);
        lcG = mvpoly_lc_in(G, S->k);
        scale = mv_stop() ? nullptr : mvpoly_divexact(lc, lcG);
        if (scale != nullptr) second = mvpoly_mul(G, scale);
        for (mvpoly *X : {&lc, &lcG, &scale}) mvpoly_free(ExactHandOver(*X));
    }
    for (mvpoly *X : {&Q, &H, &G}) mvpoly_free(ExactHandOver(*X));
    ExactFree(ExactHandOver(rest));
    if (second == nullptr || mv_stop()) {
        mvpoly_free(ExactHandOver(second));
        return 0;
    }
    mvpoly_free(S->f[1].current);
    S->f[1].current = ExactHandOver(second);
    return 1;
}

/* Each current factor divided by its content in x_k. */
static void make_primitive(mvlift_state S)
{
    for (mvlift_factor &f : S->f) {
        mvpoly K = mvpoly_content_in(f.current, S->k);
        ExactUnwind guard([&] { mvpoly_free(K); });
        mvpoly F = mv_stop() ? nullptr : mvpoly_divexact(f.current, K);
        mvpoly_free(ExactHandOver(K));
        if (F == nullptr) { S->status = 1; continue; }
        mvpoly_free(f.current);
        f.current = F;
    }
}

void mvpoly_lift_multivariate(mvlift_state S)
{
    for (;;) {
        if (S->status == -1) S->status = point_keeps_degrees(S) ? 0 : 1;
        if (S->status != 0) return;
        if (mv_stop()) { S->status = 1; return; }
        int j = 0;
        while (j < mv_nvars && S->mask[j] != 0) j++;
        if (j == mv_nvars) {
            make_primitive(S);
            return;
        }
        S->j = j;
        if (!interpolate(S)) continue;       /* singular system: new points */
        if (S->status != 0) return;
        S->mask[j] = 1;
        if (!second_factor(S)) S->status = 1;
        if (S->status != 0) return;
    }
}
