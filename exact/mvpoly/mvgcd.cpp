// Greatest common divisors of term lists over Z: contents split off, then univariate gcds
// at random points lifted back by the two-factor lifting and accepted when they divide.
#include <cstdlib>
#include <vector>

#include "exact/alloc.h"
#include "exact/errors.h"
#include "exact/mvpoly/mvpoly.h"

/* A failed univariate gcd (primes exhausted, or stopped by the poll) is kept as the
 * failure and answered by 1, so that the caller's loops unwind; by null when even that is
 * refused, or when f or g is a record that was refused. */
static DUPZ dupz_gcd(DUPZ f, DUPZ g)
{
    DUPZ h = f == nullptr || g == nullptr ? nullptr : DUPZgcd(f, g);
    if (h != nullptr) return h;
    mv_fail(ERR_PRIMES_EXHAUSTED);
    return DUPZnew_const(1);
}

/* --- contents --------------------------------------------------------------------------- */

/* 1 when P is the constant c (c = 1 or -1 here). */
static int is_constant_si(mvpoly P, long c)
{
    return P != nullptr && mvpoly_is_constant(P) && mpz_cmp_si(P->coeff, c) == 0;
}

mvpoly mvpoly_content_in(mvpoly P, int k)
{
    /* the exponents P has in x_k, from the highest */
    const std::vector<int> degrees = mvpoly_exps_in(P, k);
    mvpoly G = nullptr, C = nullptr;
    ExactUnwind guard([&] { mvpoly_free(G); mvpoly_free(C); });
    for (auto d = degrees.rbegin(); d != degrees.rend() && !mv_stop(); ++d) {
        C = mvpoly_coeff_in(P, k, *d);
        if (C == nullptr) continue;
        /* gcd(1, C) and gcd(-1, C) are 1 for a non-zero C: nothing below can change it */
        if (is_constant_si(G, 1) || is_constant_si(G, -1)) {
            mvpoly_free(ExactHandOver(C));
            mpz_set_ui(G->coeff, 1);
            break;
        }
        mvpoly H = mvpoly_gcd(G, C);
        mvpoly_free(G);
        mvpoly_free(ExactHandOver(C));
        G = H;
    }
    if (mv_stop()) {     /* cut short: 1, a harmless divisor, for the callers to unwind */
        mvpoly_free(ExactHandOver(G));
        G = mvpoly_one();   /* null when refused: the callers test mv_stop() */
    }
    return ExactHandOver(G);
}

/* The constant gcd of the integer contents, positive. */
static mvpoly constant_gcd(mvpoly a, mvpoly b)
{
    mpz_t ca, cb;
    mpz_inits(ca, cb, NULL);
    ExactUnwind guard([&] { mpz_clears(ca, cb, NULL); });
    mvpoly_content(ca, a);
    mvpoly_content(cb, b);
    mpz_gcd(ca, ca, cb);
    mvpoly G = mvpoly_const(ca);
    mpz_clears(ca, cb, NULL);
    return G;
}

/* Replaces *A by its content in x_i. */
static void replace_by_content(mvpoly *A, int i)
{
    mvpoly K = mvpoly_content_in(*A, i);
    mvpoly_free(*A);
    *A = K;
}

mvpoly mvpoly_gcd(mvpoly a, mvpoly b)
{
    if (a == nullptr) return mvpoly_copy(b);
    if (b == nullptr) return mvpoly_copy(a);
    if (mvpoly_is_constant(a) || mvpoly_is_constant(b)) return constant_gcd(a, b);
    mvpoly A = nullptr, B = nullptr, G = nullptr, t = nullptr;
    mpz_t cA, cB;
    mpz_inits(cA, cB, NULL);
    ExactUnwind guard([&] {
        for (mvpoly X : {A, B, G, t}) mvpoly_free(X);
        mpz_clears(cA, cB, NULL);
    });
    A = mvpoly_copy(a);
    B = mvpoly_copy(b);
    mvpoly_content(cA, A);
    mvpoly_content(cB, B);
    mvpoly_divexact_z(A, cA);
    mvpoly_divexact_z(B, cB);
    mpz_gcd(cA, cA, cB);
    std::vector<int> mA(mv_nvars), mB(mv_nvars), m(mv_nvars);
    mvpoly_min_exps(mA.data(), A);
    mvpoly_min_exps(mB.data(), B);
    for (int i = 0; i < mv_nvars; i++) {
        m[i] = mA[i] < mB[i] ? mA[i] : mB[i];
        mA[i] = -mA[i];
        mB[i] = -mB[i];
    }
    mvpoly_mul_monomial(A, mA.data());
    mvpoly_mul_monomial(B, mB.data());
    /* a variable in one argument only cannot be in the gcd: take the content there */
    std::vector<int> xA(mv_nvars), xB(mv_nvars);
    mvpoly_max_exps(xA.data(), A);
    mvpoly_max_exps(xB.data(), B);
    for (int i = 0; i < mv_nvars && !mv_stop(); i++) {
        if ((xA[i] > 0) == (xB[i] > 0)) continue;
        if (xA[i] > 0) replace_by_content(&A, i);
        else replace_by_content(&B, i);
        mvpoly_max_exps(xA.data(), A);
        mvpoly_max_exps(xB.data(), B);
        i = -1;
    }
    G = mv_stop() ? mvpoly_one() : mvpoly_gcd_primitive(A, B);
    mvpoly_free(ExactHandOver(A));
    mvpoly_free(ExactHandOver(B));
    int32_t *e = mv_exps_new();
    for (int i = 0; e != nullptr && i < mv_nvars; i++) e[i] = m[i];
    t = mvterm_new(cA, e, nullptr);
    mvpoly R = mvpoly_mul(G, t);   /* zero when a part was refused, which the caller discards */
    mvpoly_free(ExactHandOver(t));
    mvpoly_free(ExactHandOver(G));
    mpz_clears(cA, cB, NULL);
    return R;
}

mvpoly mvpoly_gcd_univariate(mvpoly A, mvpoly B)
{
    int k = 0;
    while (k < mv_nvars && mvpoly_deg_in(A, k) == 0) k++;
    DUPZ fa = nullptr, fb = nullptr, g = nullptr;
    ExactUnwind guard([&] {
        for (DUPZ x : {fa, fb, g}) DUPZfree(x);
    });
    fa = mvpoly_to_DUPZ(A, k);
    fb = mvpoly_to_DUPZ(B, k);
    g = dupz_gcd(fa, fb);
    mvpoly G = g == nullptr ? nullptr : DUPZ_to_mvpoly(g, k);   /* null: refused */
    for (DUPZ x : {fa, fb, g}) DUPZfree(x);
    fa = fb = g = nullptr;
    return G;
}

mvpoly mvpoly_gcd_primitive(mvpoly A, mvpoly B)
{
    int used = mvpoly_nvars_used(A);
    if (used == 0) return mvpoly_one();
    if (used == 1) return mvpoly_gcd_univariate(A, B);
    int k = 0;
    while (mvpoly_deg_in(A, k) == 0 || mvpoly_deg_in(B, k) == 0) k++;
    int dA = mvpoly_deg_in(A, k), dB = mvpoly_deg_in(B, k);
    mvpoly cA = nullptr, cB = nullptr, A1 = nullptr, B1 = nullptr, cg = nullptr, R = nullptr;
    DUPZ IA = nullptr, IB = nullptr;
    ExactUnwind guard([&] {
        for (mvpoly X : {cA, cB, A1, B1, cg, R}) mvpoly_free(X);
        DUPZfree(IA);
        DUPZfree(IB);
    });
    cA = mvpoly_content_in(A, k);
    cB = mvpoly_content_in(B, k);
    if (!mv_stop()) {   /* else a content may be the null of a refusal, no divisor */
        A1 = mvpoly_divexact(A, cA);
        B1 = mvpoly_divexact(B, cB);
        cg = mvpoly_gcd(cA, cB);
    }
    std::vector<int> pt(mv_nvars);
    int range = 99, rejects = 0;
    while (R == nullptr && !mv_stop()) {
        for (int i = 0; i < mv_nvars; i++) pt[i] = rand() % range;
        IA = mvpoly_image_DUPZ(A1, k, pt.data());
        IB = mvpoly_image_DUPZ(B1, k, pt.data());
        if (IA != nullptr && IB != nullptr && IA->deg == dA && IB->deg == dB)
            R = mvpoly_gcd_at_point(A1, B1, IA, IB, k, pt.data());
        DUPZfree(ExactHandOver(IA));
        DUPZfree(ExactHandOver(IB));
        if (R == nullptr) range = mv_next_range(range, &rejects);
    }
    mvpoly G = mvpoly_mul(cg, R);
    for (mvpoly X : {cA, cB, A1, B1, cg, R}) mvpoly_free(X);
    cA = cB = A1 = B1 = cg = R = nullptr;
    return G;
}

/* a copy of x when y divides by it, else null */
static mvpoly copy_if_divides(mvpoly x, mvpoly y)
{
    mvpoly q = mvpoly_divexact(y, x);
    if (q == nullptr) return nullptr;
    mvpoly_free(q);
    return mvpoly_copy(x);
}

mvpoly mvpoly_gcd_at_point(mvpoly a, mvpoly b, DUPZ IA, DUPZ IB, int k, const int *pt)
{
    DUPZ g = dupz_gcd(IA, IB);
    if (g == nullptr) return nullptr;   /* refused: kept as the failure */
    if (g->deg == 0 || mv_failure != 0) { DUPZfree(g); return mvpoly_one(); }
    if (g->deg == IA->deg) { DUPZfree(g); return copy_if_divides(a, b); }
    if (g->deg == IB->deg) { DUPZfree(g); return copy_if_divides(b, a); }
    DUPZ Q = nullptr, rem = nullptr, H = nullptr;
    mvpoly P = nullptr, F = nullptr;
    mvlift_state S = nullptr;
    ExactUnwind guard([&] {
        for (DUPZ x : {g, Q, rem, H}) DUPZfree(x);
        for (mvpoly X : {P, F}) mvpoly_free(X);
        mvlift_state_free(S);
    });
    Q = DUPZnew(IA->deg);
    rem = DUPZnew(IA->deg);
    if (Q != nullptr && rem != nullptr) DUPZdiv4(Q, rem, IA, g);
    DUPZfree(ExactHandOver(rem));
    H = Q == nullptr ? nullptr : DUPZdiv(IB, g);
    if (H == nullptr || mv_stop()) {          /* a large record stopped by the poll, or refused */
        mv_fail(ERR_NO_MEMORY);
        for (DUPZ x : {g, Q, H}) DUPZfree(x);
        g = Q = H = nullptr;
        return nullptr;
    }
    P = mvpoly_copy(a);
    /* A sum whose cofactor image lost degree (the leading terms of a and b cancel, as in
       (y - x)^2 + (y^2 - x^2)) is no image of P's factorisation: its lifting always fails,
       and every point retried failed the same way. Another multiple of b is taken then;
       only one can cancel. */
    const int32_t cofactor_deg = Q->deg;
    for (;;) {
        DUPZ c = dupz_gcd(Q, g);
        int common = c != nullptr && (c->deg > 0 || Q->deg < cofactor_deg);
        DUPZfree(c);
        if (!common || mv_stop()) break;
        DUPZ Q2 = DUPZadd(Q, H);
        if (Q2 == nullptr) { mv_fail(ERR_NO_MEMORY); break; }
        DUPZfree(Q);
        Q = Q2;
        mvpoly_add_to(&P, b);
    }
    if (!mv_stop()) {
        S = mvlift_state_new(P, g, Q, pt, k);
        if (S != nullptr) mvpoly_lift_multivariate(S);
        if (S != nullptr && S->status == 0) {
            F = S->f[0].current;
            S->f[0].current = nullptr;
        }
        mvlift_state_free(ExactHandOver(S));
    }
    if (F != nullptr) {
        mvpoly q = mvpoly_divexact(b, F);
        if (q == nullptr) mvpoly_free(ExactHandOver(F));
        mvpoly_free(q);
    }
    for (DUPZ x : {g, Q, H}) DUPZfree(x);
    g = Q = H = nullptr;
    mvpoly_free(ExactHandOver(P));
    return ExactHandOver(F);
}
