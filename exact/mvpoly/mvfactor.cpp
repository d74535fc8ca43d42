// Factorisation of term lists: over Z by contents, squarefree parts, univariate images at
// random points and two-factor lifting; over F_p for univariate polynomials.
#include <cstdlib>
#include <vector>

#include "exact/alloc.h"
#include "exact/errors.h"
#include "exact/dupz_factor.h"
#include "exact/ff.h"
#include "exact/mvpoly/mvpoly.h"
#include "exact/poll.h"

/* A failed lift refactors the rest from scratch; this many nested fresh attempts mean
 * something is wrong rather than unlucky, and the factorisation gives up. */
enum { MV_MAX_FRESH_ATTEMPTS = 64 };
// Depth of the refactor() calls now active, not a running total: each way out of refactor() lowers
// it again.
static int fresh_attempts = 0;

/* --- records ------------------------------------------------------------------------------ */

mvfactors mvfactors_new(void)
{
    mvfactors R = (mvfactors)ExactMalloc(sizeof(mvfactorsStruct));
    if (R == nullptr) return nullptr;
    // The guard acts only when the scope is left by an unwind, for instance from the allocation in
    // mpz_init_set_ui; a normal return leaves R alive.
    ExactUnwind guard([&] { ExactFree(R); });
    mpz_init_set_ui(R->content, 1);
    R->factors = nullptr;
    R->mult = 1;
    return R;
}

void mvfactors_free(mvfactors R)
{
    if (R == nullptr) return;
    mpz_clear(R->content);
    mvfactorlist_free(R->factors);
    ExactFree(R);
}

void mvfactors_mul_content(mvfactors R, const mpz_t z) { mpz_mul(R->content, R->content, z); }
// The multiplicity is a setting that applies to factors added afterwards; those already in the
// list keep theirs.
void mvfactors_set_multiplicity(mvfactors R, int m) { R->mult = m; }

// Stores a sorted copy, so F stays with the caller. The sign is normalised to a positive leading
// coefficient and is not moved into the content; a caller that needs the sign must account for it
// there.
void mvfactors_add(mvfactors R, mvpoly F)
{
    mvpoly G = mvpoly_sort(mvpoly_copy(F), mvterm_cmp_deglex);
    if (G != nullptr && mpz_sgn(G->coeff) < 0) mvpoly_negate(G);
    /* a node refused leaves the factor out: the refusal is kept for the caller */
    R->factors = mvfactorlist_append(R->factors, mvfactorlist_new(G, R->mult));
}

int mvfactors_count(mvfactorlist L)
{
    int n = 0;
    for (; L != nullptr; L = L->next) n++;
    return n;
}

// Takes ownership of F even on failure: when the node is refused, F is freed here and the caller
// must not free it again.
mvfactorlist mvfactorlist_new(mvpoly F, int m)
{
    mvfactorlist L = (mvfactorlist)ExactMalloc(sizeof(mvfactorlistStruct));
    if (L == nullptr) {
        mvpoly_free(F);
        return nullptr;
    }
    L->poly = F;
    L->mult = m;
    L->next = nullptr;
    return L;
}

// Joins the lists without copying, so L2 belongs to the result. A null L2, as from a refused node,
// leaves L1 unchanged.
mvfactorlist mvfactorlist_append(mvfactorlist L1, mvfactorlist L2)
{
    if (L1 == nullptr) return L2;
    mvfactorlist last = L1;
    while (last->next != nullptr) last = last->next;
    last->next = L2;
    return L1;
}

void mvfactorlist_free(mvfactorlist L)
{
    while (L != nullptr) {
        mvfactorlist next = L->next;
        mvpoly_free(L->poly);
        ExactFree(L);
        L = next;
    }
}

/* --- over Z ------------------------------------------------------------------------------- */

static int first_variable(mvpoly P)
{
    for (int k = 0; k < mv_nvars; k++)
        if (mvpoly_deg_in(P, k) > 0) return k;
    return -1;
}

/* The univariate factorisation, or null with the failure kept. */
static DUPZfactors dupz_factor(DUPZ U)
{
    DUPZfactors FU = DUPZfactor(U);
    if (FU == nullptr) mv_fail(ExactPoll() ? MV_INTERRUPTED : report_error_last);
    return FU;
}

// P must contain a variable, as first_variable() supplies the index for both conversions. On a
// failed factorisation the result is a record with content 1 and no factors, so callers have to
// consult the kept failure as well as the pointer.
mvfactors mvpoly_factor_univariate(mvpoly P)
{
    mvfactors R = mvfactors_new();
    if (R == nullptr) return nullptr;   /* refused */
    DUPZ U = nullptr;
    DUPZfactors FU = nullptr;
    mvpoly F = nullptr;
    ExactUnwind guard([&] {
        mvfactors_free(R);
        DUPZfree(U);
        DUPZfactors_free(FU);
        mvpoly_free(F);
    });
    int k = first_variable(P);
    U = mvpoly_to_DUPZ(P, k);
    FU = U == nullptr ? nullptr : dupz_factor(U);
    DUPZfree(ExactHandOver(U));
    if (FU == nullptr) {
        mv_fail(ERR_NO_MEMORY);   /* kept already, unless the record was refused */
        return ExactHandOver(R);
    }
    mpz_set(R->content, FU->content);
    for (DUPZlist node = FU->factors; node != nullptr; node = node->next) {
        mvfactors_set_multiplicity(R, node->mult);
        F = DUPZ_to_mvpoly(node->poly, k);
        mvfactors_add(R, F);
        mvpoly_free(ExactHandOver(F));
    }
    DUPZfactors_free(ExactHandOver(FU));
    return ExactHandOver(R);
}

// Repeated gcds peel off the parts by multiplicity, in ascending order. W holds the product of the
// distinct factors still to be placed and G what remains of their repetitions. For P = a b^2, G =
// b and W = a b; round 1 finds Y = b and records a with 1, and round 2 finds Y = 1 and records b
// with 2. The integer coefficient of a lone power is dropped, so contents must be split off first.
mvfactorlist mvpoly_squarefree(mvpoly P, int k)
{
    /* a power of x_k alone is one part, found without a gcd per multiplicity (the loop
       below took 2^31 rounds for x^2147483646) */
    if (P != nullptr && P->next == nullptr && mvpoly_nvars_used(P) == 1 && P->exps[k] > 0) {
        mpz_t one;
        mpz_init_set_ui(one, 1);
        ExactUnwind guard([&] { mpz_clear(one); });
        int32_t *e = mv_exps_new();
        if (e != nullptr) e[k] = 1;
        mvpoly x = mvterm_new(one, e, nullptr);
        mvfactorlist part = x == nullptr ? nullptr : mvfactorlist_new(x, P->exps[k]);   /* null: refused */
        mpz_clear(one);
        return part;
    }
    mvfactorlist parts = nullptr;
    mvpoly D = nullptr, G = nullptr, W = nullptr, Y = nullptr;
    ExactUnwind guard([&] {
        mvfactorlist_free(parts);
        for (mvpoly X : {D, G, W, Y}) mvpoly_free(X);
    });
    D = mvpoly_deriv(P, k);
    G = mvpoly_gcd(P, D);
    /* a gcd that failed (interrupted, or refused as too big) is no divisor */
    W = mv_stop() ? nullptr : mvpoly_divexact(P, G);
    mvpoly_free(ExactHandOver(D));
    for (int i = 1; mvpoly_deg_in(W, k) >= 1 && !mv_stop(); i++) {
        Y = mvpoly_gcd(G, W);
        if (mv_stop()) break;
        // Equal degrees mean that no factor has multiplicity exactly i, and the round only
        // advances G and W.
        if (mvpoly_deg_in(Y, k) != mvpoly_deg_in(W, k))
            parts = mvfactorlist_append(parts, mvfactorlist_new(mvpoly_divexact(W, Y), i));
        mvpoly G2 = mvpoly_divexact(G, Y);
        mvpoly_free(G);
        mvpoly_free(W);
        G = G2;
        // Y is handed over rather than copied, so that the guard does not see one polynomial under
        // two names.
        W = ExactHandOver(Y);
    }
    for (mvpoly *X : {&G, &W, &Y}) mvpoly_free(ExactHandOver(*X));
    return ExactHandOver(parts);
}

/* Draws the point of a squarefree part Q: the leading coefficient in x_k must not
 * vanish and the image U (returned) must be squarefree. */
static DUPZ choose_point(std::vector<int> &pt, mvpoly Q, int k)
{
    mvpoly L = mvpoly_lc_in(Q, k), image = nullptr;
    DUPZ U = nullptr, dU = nullptr, g = nullptr;
    mpz_t v;
    mpz_init(v);
    ExactUnwind guard([&] {
        mpz_clear(v);
        for (mvpoly X : {L, image}) mvpoly_free(X);
        for (DUPZ x : {U, dU, g}) DUPZfree(x);
    });
    std::vector<int> others(mv_nvars);
    // Marks the variables to be replaced by numbers: all except x_k, which survives in the image.
    for (int i = 0; i < mv_nvars; i++) others[i] = i != k;
    int range = 99, rejects = 0;
    while (U == nullptr && !mv_stop()) {
        for (int i = 0; i < mv_nvars; i++) pt[i] = rand() % range;
        // A vanishing leading coefficient would lower the degree of the image: y x + 1 at y = 0
        // becomes 1 and says nothing about the factors in x.
        mvpoly_eval_int(v, L, pt.data());
        if (mpz_sgn(v) != 0) {
            image = mvpoly_subst(Q, pt.data(), others.data());
            U = mvpoly_to_DUPZ(image, k);
            mvpoly_free(ExactHandOver(image));
            dU = U == nullptr ? nullptr : DUPZderiv(U);    /* null when the poll stopped it */
            g = dU == nullptr ? nullptr : DUPZgcd(U, dU);
            if (g == nullptr) mv_fail(ERR_PRIMES_EXHAUSTED);   /* or the interruption, or a refusal */
            // A repeated factor in the image rejects the point. For x^2 - y, y = 0 gives x^2 with
            // gcd x and is refused, while y = 4 gives x^2 - 4 and is accepted. Clearing U is what
            // makes the loop draw again.
            if (g == nullptr || g->deg != 0) DUPZfree(ExactHandOver(U));
            DUPZfree(ExactHandOver(dU));
            DUPZfree(ExactHandOver(g));
        }
        // Updates the drawing range after a rejected point, whichever of the two conditions
        // failed.
        if (U == nullptr) range = mv_next_range(range, &rejects);
    }
    mpz_clear(v);
    mvpoly_free(ExactHandOver(L));
    return ExactHandOver(U);
}

/* Adds every factor of a fresh factorisation of V with the current multiplicity. */
static void refactor(mvfactors R, mvpoly V)
{
    // The guard does not exist yet, so the early return below has to lower the counter itself.
    if (++fresh_attempts > MV_MAX_FRESH_ATTEMPTS) mv_fail(ERR_UNSPECIFIED);
    if (mv_stop()) { fresh_attempts--; return; }
    mvfactors F = nullptr;
    ExactUnwind guard([&] {
        fresh_attempts--;
        mvfactors_free(F);
    });
    F = mvpoly_factor_ZZ(V);
    // The multiplicities in F are not used: V comes from a squarefree part, and the one that
    // counts is already set in R.
    for (mvfactorlist node = F == nullptr ? nullptr : F->factors; node != nullptr; node = node->next)
        mvfactors_add(R, node->poly);
    mvfactors_free(ExactHandOver(F));
    fresh_attempts--;
}

/* Splits the squarefree part Q (primitive in x_k) into irreducible factors. */
static void factor_part(mvfactors R, mvpoly Q, int k)
{
    std::vector<int> pt(mv_nvars);
    DUPZ U = choose_point(pt, Q, k), h = nullptr;
    if (U == nullptr) return;
    DUPZfactors FU = nullptr;
    mvpoly V = nullptr;
    mvlift_state S = nullptr;
    ExactUnwind guard([&] {
        for (DUPZ x : {U, h}) DUPZfree(x);
        DUPZfactors_free(FU);
        mvpoly_free(V);
        mvlift_state_free(S);
    });
    FU = dupz_factor(U);
    if (FU == nullptr) { DUPZfree(ExactHandOver(U)); return; }
    // The image kept its degree in x_k and Q is primitive there, so a proper factorisation of Q
    // would show in the image. A single image factor therefore proves Q irreducible.
    if (DUPZfactors_count(FU) == 1) {
        mvfactors_add(R, Q);
        DUPZfactors_free(ExactHandOver(FU));
        DUPZfree(ExactHandOver(U));
        return;
    }
    V = mvpoly_copy(Q);
    // The last image factor is not lifted: once the others are split off, V itself is its
    // counterpart.
    for (DUPZlist node = FU->factors; node != nullptr && node->next != nullptr; node = node->next) {
        h = DUPZdiv(U, node->poly);
        S = h == nullptr ? nullptr : mvlift_state_new(V, node->poly, h, pt.data(), k);
        if (S != nullptr) mvpoly_lift_multivariate(S);
        int lifted = S != nullptr && S->status == 0 && !mv_stop();   /* a refused part is no lift */
        if (lifted) {
            mvfactors_add(R, S->f[0].current);
            mvpoly_free(V);
            // Cleared before the copy, so that an unwind during the copy cannot free the old V
            // twice.
            V = nullptr;
            V = mvpoly_copy(S->f[1].current);
            DUPZfree(U);
            U = ExactHandOver(h);
        } else DUPZfree(ExactHandOver(h));
        mvlift_state_free(ExactHandOver(S));
        if (!lifted) {
            // Factors already lifted stay in R; only the remaining V is factored again. After a
            // failure or a stop no new attempt is made.
            if (mv_failure == 0 && !mv_stop()) refactor(R, V);
            mvpoly_free(ExactHandOver(V));
            break;
        }
    }
    // V is null after a failed lift, where refactor() has dealt with it or the work was stopped.
    if (V != nullptr) mvfactors_add(R, V);
    mvpoly_free(ExactHandOver(V));
    DUPZfactors_free(ExactHandOver(FU));
    DUPZfree(ExactHandOver(U));
}

// Splits off the integer content with the sign, then the content in the first variable x_k, then
// the squarefree parts, and factors each part by itself. For -2 x^2 y + 2 y with x first, the
// content is -2, K supplies y, and the part x^2 - 1 splits into x - 1 and x + 1.
mvfactors mvpoly_factor_ZZ(mvpoly P)
{
    if (mvpoly_nvars_used(P) == 1) return mvpoly_factor_univariate(P);
    mvfactors R = mvfactors_new(), F = nullptr;
    if (R == nullptr) return nullptr;   /* refused */
    mvpoly W = nullptr, K = nullptr;
    mvfactorlist parts = nullptr;
    ExactUnwind guard([&] {
        for (mvfactors X : {R, F}) mvfactors_free(X);
        for (mvpoly X : {W, K}) mvpoly_free(X);
        mvfactorlist_free(parts);
    });
    // Zero is reported as content 0 with no factors.
    if (P == nullptr) { mpz_set_ui(R->content, 0); return ExactHandOver(R); }
    if (mvpoly_is_constant(P)) { mpz_set(R->content, P->coeff); return ExactHandOver(R); }
    W = mvpoly_sort(mvpoly_copy(P), mvterm_cmp_deglex);
    if (W == nullptr) return ExactHandOver(R);   /* refused, and kept */
    mvpoly_content(R->content, W);
    mvpoly_divexact_z(W, R->content);
    if (mpz_sgn(W->coeff) < 0) {
        mvpoly_negate(W);
        mpz_neg(R->content, R->content);
    }
    int k = first_variable(W);
    // K is free of x_k, so the recursive call below works on fewer variables and the recursion
    // ends.
    K = mvpoly_content_in(W, k);
    if (mvpoly_total_degree(K) > 0 && !mv_stop()) {
        /* K's factors all have positive leading coefficients, as W has: the content
         * stays the input's (the sign of K is not carried into it). */
        F = mvpoly_factor_ZZ(K);
        for (mvfactorlist node = F == nullptr ? nullptr : F->factors; node != nullptr; node = node->next) {
            mvfactors_set_multiplicity(R, node->mult);
            mvfactors_add(R, node->poly);
        }
        mvfactors_free(ExactHandOver(F));
        mvfactors_set_multiplicity(R, 1);
        // Dividing by K makes W primitive in x_k, which factor_part() relies on. After a stop K
        // may be no true divisor, so no division is tried.
        mvpoly W2 = mv_stop() ? nullptr : mvpoly_divexact(W, K);
        mvpoly_free(W);
        W = W2;
    }
    mvpoly_free(ExactHandOver(K));
    parts = mv_stop() ? nullptr : mvpoly_squarefree(W, k);
    for (mvfactorlist node = parts; node != nullptr && !mv_stop(); node = node->next) {
        if (node->poly == nullptr || mvpoly_deg_in(node->poly, k) == 0) continue;
        mvfactors_set_multiplicity(R, node->mult);
        factor_part(R, node->poly, k);
    }
    mvfactorlist_free(ExactHandOver(parts));
    mvpoly_free(ExactHandOver(W));
    return ExactHandOver(R);
}

/* --- over F_p ----------------------------------------------------------------------------- */

mvfactors mvpoly_factor_FF(mvpoly P, uint32_t p)
{
    // Each return after this point must release F, which the conversion and the factorisation
    // below work in.
    FF F = FFctor(p);
    if (F == nullptr) return nullptr;
    FFselect(F);
    mvfactors R = nullptr;
    DUPFF f = nullptr;
    DUPFFlist L = nullptr;
    mvpoly G = nullptr;
    ExactUnwind guard([&] {
        FFdtor(F);
        mvfactors_free(R);
        DUPFFfree(f);
        DUPFFlist_free(L);
        mvpoly_free(G);
    });
    R = mvfactors_new();
    if (R != nullptr && mvpoly_nvars_used(P) == 1) {
        int k = first_variable(P);
        int d = mvpoly_deg_in(P, k);
        f = DUPFFnew(d);
        if (f == nullptr) {   /* refused */
            FFdtor(ExactHandOver(F));
            mvfactors_free(ExactHandOver(R));
            return nullptr;
        }
        // Cleared first because the loop below adds into the coefficients: terms whose exponents
        // agree in x_k are summed.
        for (int i = 0; i <= d; i++) f->coeffs[i] = 0;
        for (mvterm *t = P; t != nullptr; t = t->next) {
            FFelem c = (FFelem)mpz_fdiv_ui(t->coeff, p);
            f->coeffs[t->exps[k]] = FFadd(f->coeffs[t->exps[k]], c);
        }
        // Leading terms may vanish modulo p, so the degree is found again. With p = 5, 5 x^3 + 2
        // x^2 + 3 drops from degree 3 to 2.
        f->deg = d;
        while (f->deg >= 0 && f->coeffs[f->deg] == 0) f->deg--;
        // The leading coefficient becomes the content, which balances making the factors monic: 2
        // x^2 + 3 modulo 5 is 2 (x + 1)(x + 4).
        mpz_set_ui(R->content, DUPFFlc(f));
        std::vector<int> dir(mv_nvars, 0);
        // A unit vector that sends the single variable of the factors back to x_k.
        dir[k] = 1;
        if (f->deg > 0) {
            L = DUPFFfactor(f);
            // A failed factorisation gives null as the result; the loop then has no nodes, and the
            // releases below still run.
            if (L == nullptr) mvfactors_free(ExactHandOver(R));
            for (DUPFFlist node = L; node != nullptr; node = node->next) {
                mvfactors_set_multiplicity(R, node->mult);
                DUPFFmake_monic(node->poly);
                G = DUPFF_to_mvpoly(node->poly, dir.data());
                mvfactors_add(R, G);
                mvpoly_free(ExactHandOver(G));
            }
            DUPFFlist_free(ExactHandOver(L));
        }
        DUPFFfree(ExactHandOver(f));
    }
    FFdtor(ExactHandOver(F));
    return ExactHandOver(R);
}
