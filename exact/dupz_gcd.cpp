// Modular algorithms on integer polynomials: gcd by images and Chinese remaindering,
// rational reconstruction of polynomials, extended gcd over Q, squarefree decomposition.
#include <cstdlib>
#include <initializer_list>

#include "exact/alloc.h"
#include "exact/bigint.h"
#include "exact/dupz.h"
#include "exact/errors.h"
#include "exact/ff.h"
#include "exact/poll.h"
#include "exact/primes.h"

/* ---------------------------------------------------------------------------------- */
/* Chinese remaindering and rational reconstruction of polynomials                      */

int DUPZcra_step(DUPZ X, const mpz_t M, DUPFF img, uint32_t p)
{
    if (X->maxdeg < img->deg) { report_error(ERR_DEST_TOO_SMALL); return 1; }
    for (int i = X->deg + 1; i <= img->deg; i++) mpz_set_ui(X->coeffs[i], 0);
    if (X->deg < img->deg) X->deg = img->deg;
    mpz_t scratch;
    mpz_init(scratch);
    ExactUnwind guard([&] { mpz_clear(scratch); });
    uint32_t Mp = (uint32_t)mpz_fdiv_ui(M, p);
    int changed = 0;
    for (int i = 0; i <= X->deg && !ExactPollAt(i + 1); i++)
        changed |= ZZcrt_step_premod(X->coeffs[i], M, i <= img->deg ? img->coeffs[i] : 0, p, scratch, Mp);
    mpz_clear(scratch);
    return changed;
}

int DUPZratrecon(DUPZ dst, mpz_t den, DUPZ img, const mpz_t M)
{
    size_t b = mpz_sizeinbase(M, 2);
    if (b <= 21) return 0;
    if (dst->maxdeg < img->deg) { report_error(ERR_DEST_TOO_SMALL); return 0; }
    DUPZ dens = DUPZnew(img->deg);          /* the denominator of each coefficient */
    mpz_t B;
    mpz_init(B);
    ExactUnwind guard([&] {
        DUPZfree(dens);
        mpz_clear(B);
    });
    mpz_setbit(B, b / 2);
    mpz_set_ui(den, 1);
    int ok = dens != nullptr;
    for (int i = 0; ok && i <= img->deg; i++) {
        mpz_set_ui(dst->coeffs[i], 0);
        mpz_set_ui(dens->coeffs[i], 1);
        ratrecon(dst->coeffs[i], dens->coeffs[i], B, img->coeffs[i], M);
        mpz_lcm(den, den, dens->coeffs[i]);
        ok = mpz_sizeinbase(dens->coeffs[i], 2) <= b / 2 - 10 && mpz_cmp(den, B) <= 0;
    }
    for (int i = 0; ok && i <= img->deg; i++) {
        mpz_divexact(B, den, dens->coeffs[i]);
        mpz_mul(dst->coeffs[i], dst->coeffs[i], B);
    }
    if (ok) dst->deg = img->deg;
    mpz_clear(B);
    DUPZfree(ExactHandOver(dens));
    return ok;
}

/* ---------------------------------------------------------------------------------- */
/* Modular gcd                                                                          */

/* The next usable prime above q (one dividing neither leading coefficient), or 0
 * with error 15 reported when none is left. */
static uint32_t next_good_prime(uint32_t q, const mpz_t lc1, const mpz_t lc2)
{
    do {
        q = nextprime_small(q);
        if (q == 0) { report_error(ERR_PRIMES_EXHAUSTED); return 0; }
    } while (mpz_divisible_ui_p(lc1, q) || mpz_divisible_ui_p(lc2, q));
    return q;
}

/* Index of the lowest non-zero coefficient. */
static int lowest_index(DUPZ f)
{
    int i = 0;
    while (i < f->deg && mpz_sgn(f->coeffs[i]) == 0) i++;
    return i;
}

static int is_unit(const mpz_t c) { return mpz_cmpabs_ui(c, 1) == 0; }

/* Chooses between t, u and their reversals the side whose leading coefficients
 * promise the smaller bound; sets clc to that bound. Returns 1 when reversed. */
static int choose_orientation(DUPZ t, DUPZ u, mpz_t clc)
{
    mpz_set_ui(clc, 1);
    mpz_t *lt = &t->coeffs[t->deg], *lu = &u->coeffs[u->deg];
    if (is_unit(*lt) || is_unit(*lu)) return 0;
    mpz_t ctc;
    mpz_init_set_ui(ctc, 1);
    ExactUnwind guard([&] { mpz_clear(ctc); });
    int reverse = 1;
    if (!is_unit(t->coeffs[0]) && !is_unit(u->coeffs[0])) {
        mpz_gcd(clc, *lt, *lu);
        mpz_gcd(ctc, t->coeffs[0], u->coeffs[0]);
        reverse = mpz_cmp(clc, ctc) > 0;
    }
    if (reverse) {
        DUPZreverse(t);
        DUPZreverse(u);
        mpz_set(clc, ctc);
    }
    mpz_clear(ctc);
    return reverse;
}

/* Records of the modular loop. */
struct gcd_work {
    DUPFF A, B;      /* images of t and u */
    DUPZ W;          /* trial division */
    DUPZ G;          /* the gcd's residues modulo M */
    mpz_t M, clc, content;
};

/* True when G, made primitive, divides both t and u; G is left primitive then,
 * and unchanged otherwise. */
static int gcd_candidate_divides(gcd_work *w, DUPZ t, DUPZ u)
{
    DUPZcontent(w->content, w->G);
    DUPZdiv_mpz(w->G, w->content);
    DUPZassign(w->W, t);
    DUPZexact_rem(w->W, w->G);
    int divides = w->W->deg < 0;
    if (divides) {
        DUPZassign(w->W, u);
        DUPZexact_rem(w->W, w->G);
        divides = w->W->deg < 0;
    }
    if (!divides) DUPZmul_mpz(w->G, w->content);
    return divides;
}

/* One prime's image of the gcd folded into G. Returns 1 when G is final. */
static int gcd_fold_image(gcd_work *w, DUPZ t, DUPZ u, uint32_t q)
{
    FF F = FFctor(q);
    if (F == nullptr) return 0;   /* refused: the caller's loop asks the poll again */
    ExactUnwind guard([&] { FFdtor(F); });
    FFselect(F);
    DUPZ_to_DUPFF3(w->A, t);
    DUPZ_to_DUPFF3(w->B, u);
    DUPFFgcd2(w->A, w->B);
    int done = 0;
    if (ExactPoll()) {
        /* stopped: the image is unspecified, and the caller's loop asks the poll again */
    } else if (w->A->deg == 0) {
        mpz_set_ui(w->G->coeffs[0], 1);
        w->G->deg = 0;
        done = 1;
    } else if (!(w->G->deg > 0 && w->A->deg > w->G->deg)) {      /* else an unlucky prime */
        FFelem want = (FFelem)mpz_fdiv_ui(w->clc, q);
        if (DUPFFlc(w->A) != want) DUPFFmul_const(w->A, FFdiv(want, DUPFFlc(w->A)));
        if (w->A->deg < w->G->deg) { mpz_set_ui(w->M, 1); w->G->deg = -1; }   /* earlier primes unlucky */
        int changed = DUPZcra_step(w->G, w->M, w->A, q);
        mpz_mul_ui(w->M, w->M, q);
        done = !changed && mpz_cmp(w->clc, w->M) <= 0 && gcd_candidate_divides(w, t, u);
    }
    FFdtor(ExactHandOver(F));
    return done;
}

/* The gcd of the primitive t and u (both of positive degree, non-zero constant
 * terms) into G, up to sign. 0 when the primes ran out. */
static int gcd_primitive(DUPZ G, DUPZ t, DUPZ u)
{
    int cap = t->deg > u->deg ? t->deg : u->deg;
    gcd_work w = {DUPFFnew(cap), DUPFFnew(cap), DUPZnew(cap), G, {}, {}, {}};
    if (w.A == nullptr || w.B == nullptr || w.W == nullptr) {
        DUPFFfree(w.A);
        DUPFFfree(w.B);
        DUPZfree(w.W);
        return 0;
    }
    mpz_inits(w.M, w.clc, w.content, NULL);
    ExactUnwind guard([&] {
        DUPFFfree(w.A);
        DUPFFfree(w.B);
        DUPZfree(w.W);
        mpz_clears(w.M, w.clc, w.content, NULL);
    });
    mpz_set_ui(w.M, 1);
    G->deg = -1;
    int reversed = choose_orientation(t, u, w.clc), ok = 1;
    uint32_t q = (uint32_t)(t->deg + u->deg < 999 ? t->deg + u->deg : 999);
    for (;;) {
        /* each image costs a pass over the coefficients and a gcd modulo q */
        if (ExactPoll()) { ok = 0; break; }
        q = next_good_prime(q, t->coeffs[t->deg], u->coeffs[u->deg]);
        if (q == 0) { ok = 0; break; }
        if (gcd_fold_image(&w, t, u, q)) break;
    }
    if (reversed) { DUPZreverse(t); DUPZreverse(u); if (ok) DUPZreverse(G); }
    DUPFFfree(ExactHandOver(w.A));
    DUPFFfree(ExactHandOver(w.B));
    DUPZfree(ExactHandOver(w.W));
    mpz_clears(w.M, w.clc, w.content, NULL);
    return ok;
}

int DUPZgcd3(DUPZ dst, DUPZ f, DUPZ g)
{
    if (dst->maxdeg < 0) { report_error(ERR_DEST_TOO_SMALL); return 0; }
    if (f->deg < 0) { DUPZassign(dst, g); return 1; }
    if (g->deg < 0) { DUPZassign(dst, f); return 1; }
    int st = lowest_index(f), su = lowest_index(g), s = st < su ? st : su;
    DUPZ t = nullptr, u = nullptr, G = nullptr;
    mpz_t ct, cu, v;
    mpz_inits(ct, cu, v, NULL);
    ExactUnwind guard([&] {
        mpz_clears(ct, cu, v, NULL);
        for (DUPZ x : {t, u, G}) DUPZfree(x);
    });
    t = DUPZcopy(f);
    u = DUPZcopy(g);
    G = DUPZnew(f->deg < g->deg ? f->deg : g->deg);
    if (t == nullptr || u == nullptr || G == nullptr) {     /* stopped, or refused */
        for (DUPZ *x : {&t, &u, &G}) DUPZfree(ExactHandOver(*x));
        mpz_clears(ct, cu, v, NULL);
        dst->deg = -1;
        return 0;
    }
    DUPZshift(t, -st);
    DUPZshift(u, -su);
    DUPZcontent(ct, t);
    DUPZcontent(cu, u);
    DUPZdiv_mpz(t, ct);
    DUPZdiv_mpz(u, cu);
    mpz_gcd(v, ct, cu);
    int ok = !ExactPoll();
    if (!ok) {
    } else if (t->deg == 0 || u->deg == 0) {
        mpz_set_ui(G->coeffs[0], 1);
        G->deg = 0;
    } else {
        ok = gcd_primitive(G, t, u);
    }
    if (ok) {
        if (mpz_sgn(G->coeffs[G->deg]) < 0) mpz_neg(v, v);
        DUPZmul_mpz(G, v);
        ok = !ExactPoll();
    }
    if (ok) {
        if (dst->maxdeg < G->deg + s) { report_error(ERR_DEST_TOO_SMALL); ok = 0; }
        else { DUPZassign(dst, G); DUPZshift(dst, s); }
    }
    if (!ok) dst->deg = -1;
    mpz_clears(ct, cu, v, NULL);
    for (DUPZ *x : {&t, &u, &G}) DUPZfree(ExactHandOver(*x));
    return ok;
}

DUPZ DUPZgcd(DUPZ f, DUPZ g)
{
    if (f->deg < 0) return DUPZcopy(g);
    if (g->deg < 0) return DUPZcopy(f);
    DUPZ r = DUPZnew(f->deg < g->deg ? f->deg : g->deg);
    if (r == nullptr) return nullptr;
    ExactUnwind guard([&] { DUPZfree(r); });
    if (!DUPZgcd3(r, f, g)) DUPZfree(ExactHandOver(r));
    return ExactHandOver(r);
}

/* ---------------------------------------------------------------------------------- */
/* Extended gcd over Q                                                                  */

/* The records of the diophantine solver. */
struct dioph_work {
    DUPZ G, s, t;          /* residues modulo M of the gcd and its cofactors */
    DUPZ R, S, T, W1, W2;  /* reconstruction and check */
    mpz_t M, dR, dS, dT, L, factor;
};

/* f divisible by R over Z. */
static int divides(DUPZ R, DUPZ f)
{
    DUPZ w = DUPZcopy(f);
    if (w == nullptr) return 0;   /* refused */
    ExactUnwind guard([&] { DUPZfree(w); });
    DUPZexact_rem(w, R);
    int ok = w->deg < 0;
    DUPZfree(ExactHandOver(w));
    return ok;
}

/* R *= L / d when that is not 1. */
static void scale_to(DUPZ R, const mpz_t L, const mpz_t d, mpz_t factor)
{
    mpz_divexact(factor, L, d);
    DUPZmul_mpz(R, factor);
}

/* Tries to reconstruct the gcd and cofactors over Q from the residues; 1 on a
 * checked success. */
static int dioph_reconstruct(dioph_work *w, DUPZ f, DUPZ g)
{
    if (!DUPZratrecon(w->R, w->dR, w->G, w->M)) return 0;
    if (!divides(w->R, f) || !divides(w->R, g)) return 0;
    if (!DUPZratrecon(w->S, w->dS, w->s, w->M) || !DUPZratrecon(w->T, w->dT, w->t, w->M)) return 0;
    mpz_lcm(w->L, w->dR, w->dS);
    mpz_lcm(w->L, w->L, w->dT);
    scale_to(w->R, w->L, w->dR, w->factor);
    scale_to(w->S, w->L, w->dS, w->factor);
    scale_to(w->T, w->L, w->dT, w->factor);
    DUPZmul3(w->W1, f, w->S);
    DUPZmul3(w->W2, g, w->T);
    DUPZadd3(w->W1, w->W1, w->W2);
    return DUPZequal(w->W1, w->R);
}

/* One prime's images folded in; the counters decide when to reconstruct.
 * Returns 1 when the answer is in w. */
static int dioph_fold_image(dioph_work *w, DUPZ f, DUPZ g, uint32_t q, int *n_used, int *n_wait)
{
    FF F = FFctor(q);
    if (F == nullptr) return 0;   /* refused: the caller's loop asks the poll again */
    DUPFF A = nullptr, B = nullptr, sq = nullptr, tq = nullptr, h = nullptr;
    ExactUnwind guard([&] {
        for (DUPFF x : {A, B, h, sq, tq}) DUPFFfree(x);
        FFdtor(F);
    });
    FFselect(F);
    A = DUPZ_to_DUPFF(f);
    B = DUPZ_to_DUPFF(g);
    if (A != nullptr && B != nullptr) h = DUPFFexgcd(&sq, &tq, A, B);
    if (h == nullptr || sq == nullptr || tq == nullptr || ExactPoll()) {   /* refused, or stopped */
        for (DUPFF *x : {&A, &B, &h, &sq, &tq}) DUPFFfree(ExactHandOver(*x));
        FFdtor(ExactHandOver(F));
        return 0;
    }
    int unlucky = w->G->deg >= 0 && h->deg > w->G->deg;
    if (!unlucky) {
        FFelem lc = DUPFFlc(h);
        if (lc != 1) { DUPFFdiv_const(h, lc); DUPFFdiv_const(sq, lc); DUPFFdiv_const(tq, lc); }
        if (h->deg < w->G->deg) { *n_used = *n_wait = 0; mpz_set_ui(w->M, 1); w->G->deg = -1; }
        DUPZcra_step(w->G, w->M, h, q);
        DUPZcra_step(w->s, w->M, sq, q);
        DUPZcra_step(w->t, w->M, tq, q);
        mpz_mul_ui(w->M, w->M, q);
    }
    for (DUPFF *x : {&A, &B, &h, &sq, &tq}) DUPFFfree(ExactHandOver(*x));
    FFdtor(ExactHandOver(F));
    if (unlucky || (*n_wait) * (*n_wait) < *n_used) return 0;
    *n_wait = 0;
    return dioph_reconstruct(w, f, g);
}

/* Res(a, b) in the current field by the remainder sequence, for deg a, deg b >= 0
 * (a and b are destroyed): Res(a, b) = (-1)^(mn) lc(b)^(m - deg r) Res(b, r) with r the
 * remainder of a by b, m = deg a, n = deg b; 0 when they have a common factor. */
static FFelem resultant_mod_p(DUPFF a, DUPFF b)
{
    const uint32_t p = FF_current.p;
    FFelem res = 1;
    while (b->deg > 0) {
        int m = a->deg, n = b->deg;
        FFelem lc = DUPFFlc(b);
        DUPFFrem2(a, b);
        if (a->deg < 0) return 0;
        if ((m & 1) && (n & 1)) res = res == 0 ? 0 : p - res;
        res = FFmul(res, FFpow(lc, m - a->deg));
        DUPFFswap(a, b);
    }
    if (b->deg < 0) return 0;
    return FFmul(res, FFpow(DUPFFlc(b), a->deg));
}

/* The extended gcd of coprime f and g without rational reconstruction: the Bezout
 * cofactors times the resultant, S f + T g = Res(f, g), are integers, so their images
 * (s_q Res_q, t_q Res_q) are combined until they stop changing and the identity holds
 * over Z; the common factor of Res, S and T then goes, leaving the least denominator L
 * of the cofactors over Q, L > 0 (the answer of the reconstruction, which is unique).
 * About half the primes of a reconstruction, which needs twice the size of numerators
 * and denominators. Null when a prime's image is not coprime before any image was (f
 * and g may share a factor: the caller reconstructs), or when the primes run out. */
static DUPZ diophantine_coprime(DUPZ s, DUPZ t, DUPZ f, DUPZ g)
{
    /* small primes keep the field's tables in the first-level cache */
    const uint32_t DIOPHANTINE_FIRST_PRIME = 1000;
    int df = f->deg, dg = g->deg;
    DUPZ S = DUPZnew(dg - 1), T = DUPZnew(df - 1), R = DUPZnew(0), W1 = DUPZnew(df + dg - 1),
         W2 = DUPZnew(df + dg - 1);
    DUPFF rq = DUPFFnew(0), A = nullptr, B = nullptr, h = nullptr, sq = nullptr, tq = nullptr;
    FF F = nullptr;
    mpz_t M, c;
    mpz_inits(M, c, NULL);
    ExactUnwind guard([&] {
        for (DUPZ X : {S, T, R, W1, W2}) DUPZfree(X);
        for (DUPFF x : {rq, A, B, h, sq, tq}) DUPFFfree(x);
        FFdtor(F);
        mpz_clears(M, c, NULL);
    });
    mpz_set_ui(M, 1);
    int good = 0, bad = 0, done = 0;
    /* a record refused: no loop, and the null result the callers take as a failure */
    if (S != nullptr && T != nullptr && R != nullptr && W1 != nullptr && W2 != nullptr && rq != nullptr)
        S->deg = T->deg = R->deg = -1;
    else done = -1;
    uint32_t q = DIOPHANTINE_FIRST_PRIME;
    while (!done && !ExactPoll()) {
        q = next_good_prime(q, f->coeffs[df], g->coeffs[dg]);
        if (q == 0) break;
        F = FFctor(q);
        if (F == nullptr) break;
        FFselect(F);
        A = DUPZ_to_DUPFF(f);
        B = DUPZ_to_DUPFF(g);
        if (A != nullptr && B != nullptr) h = DUPFFexgcd(&sq, &tq, A, B);
        if (h == nullptr || sq == nullptr || tq == nullptr) break;   /* refused */
        FFelem res = h->deg == 0 ? resultant_mod_p(A, B) : 0;
        int changed = 0;
        if (res == 0) bad++;
        else {
            good++;
            FFelem scale = FFdiv(res, h->coeffs[0]);
            DUPFFmul_const(sq, scale);
            DUPFFmul_const(tq, scale);
            rq->coeffs[0] = res;
            rq->deg = 0;
            changed |= DUPZcra_step(S, M, sq, q);
            changed |= DUPZcra_step(T, M, tq, q);
            changed |= DUPZcra_step(R, M, rq, q);
            mpz_mul_ui(M, M, q);
        }
        for (DUPFF *x : {&A, &B, &h, &sq, &tq}) DUPFFfree(ExactHandOver(*x));
        FFdtor(ExactHandOver(F));
        if (bad > 0 && good == 0) break;
        if (res == 0 || changed || good < 2 || R->deg < 0 || mpz_sgn(R->coeffs[0]) == 0) continue;
        DUPZmul3(W1, f, S);
        DUPZmul3(W2, g, T);
        DUPZadd3(W1, W1, W2);
        done = DUPZequal(W1, R);
    }
    DUPZ result = nullptr;
    if (done > 0) {
        mpz_set(c, R->coeffs[0]);
        for (DUPZ X : {S, T})
            for (int i = 0; i <= X->deg; i++) mpz_gcd(c, c, X->coeffs[i]);
        if (mpz_sgn(R->coeffs[0]) < 0) mpz_neg(c, c);
        for (DUPZ X : {S, T, R})
            for (int i = 0; i <= X->deg; i++) mpz_divexact(X->coeffs[i], X->coeffs[i], c);
        DUPZassign(s, S);
        DUPZassign(t, T);
        result = ExactHandOver(R);
    }
    for (DUPZ *X : {&S, &T, &R, &W1, &W2}) DUPZfree(ExactHandOver(*X));
    for (DUPFF *x : {&rq, &A, &B, &h, &sq, &tq}) DUPFFfree(ExactHandOver(*x));
    FFdtor(ExactHandOver(F));
    mpz_clears(M, c, NULL);
    return result;
}

DUPZ DUPZdiophantine_QQ(DUPZ s, DUPZ t, DUPZ f, DUPZ g)
{
    int df = f->deg, dg = g->deg, dmin = df < dg ? df : dg;
    if (s->maxdeg < dg - 1 || t->maxdeg < df - 1) { report_error(ERR_DEST_TOO_SMALL); return DUPZnew(-1); }
    if (df > 0 && dg > 0) {
        DUPZ R = diophantine_coprime(s, t, f, g);
        if (R != nullptr) return R;
        s->deg = t->deg = -1;
    }
    dioph_work w = {DUPZnew(dmin), s, t, DUPZnew(dmin), DUPZnew(dg - 1), DUPZnew(df - 1),
                    DUPZnew(df + dg - 1), DUPZnew(df + dg - 1), {}, {}, {}, {}, {}, {}};
    mpz_inits(w.M, w.dR, w.dS, w.dT, w.L, w.factor, NULL);
    ExactUnwind guard([&] {
        for (DUPZ x : {w.G, w.R, w.S, w.T, w.W1, w.W2}) DUPZfree(x);
        mpz_clears(w.M, w.dR, w.dS, w.dT, w.L, w.factor, NULL);
    });
    mpz_set_ui(w.M, 1);
    s->deg = t->deg = -1;
    int n_used = 0, n_wait = 0, found = 0;
    for (DUPZ x : {w.G, w.R, w.S, w.T, w.W1, w.W2})
        if (x == nullptr) found = -1;   /* refused: no loop, and a null result */
    uint32_t q = (uint32_t)(df + dg < 999 ? df + dg : 999);
    while (!found && !ExactPoll()) {
        q = next_good_prime(q, f->coeffs[df], g->coeffs[dg]);
        if (q == 0) break;
        n_used++;
        n_wait++;
        found = dioph_fold_image(&w, f, g, q, &n_used, &n_wait);
    }
    DUPZ result = nullptr;
    if (found > 0) {
        DUPZassign(s, w.S);
        DUPZassign(t, w.T);
        result = ExactHandOver(w.R);
    }
    for (DUPZ *x : {&w.G, &w.R, &w.S, &w.T, &w.W1, &w.W2}) DUPZfree(ExactHandOver(*x));
    mpz_clears(w.M, w.dR, w.dS, w.dT, w.L, w.factor, NULL);
    return result;
}

/* ---------------------------------------------------------------------------------- */
/* Squarefree decomposition                                                             */

/* f = f / g, the division exact; 0 (f unchanged) when the poll stopped it. */
static int divide_in_place(DUPZ f, DUPZ g)
{
    DUPZ q = DUPZdiv(f, g);
    if (q == nullptr || ExactPoll()) { DUPZfree(q); return 0; }   /* stopped, or refused */
    DUPZswap(f, q);
    DUPZfree(q);
    return 1;
}

/* Appends part with positive leading coefficient. */
static void append_part(DUPZlist *list, DUPZ part, int mult)
{
    if (mpz_sgn(part->coeffs[part->deg]) < 0) DUPZnegate(part);
    *list = DUPZlist_append(*list, DUPZlist_new(part, mult));
}

/* The parts of multiplicity 1, 2, ... from w = g / gcd(g, g') and c = gcd(g, g');
 * 0 when a gcd failed. */
static int sqfr_parts(DUPZ w, DUPZ c, DUPZlist *list)
{
    for (int i = 1; w->deg > 0; i++) {
        /* a round per multiplicity: y^65536 took 65536 gcds without a look at the poll */
        if (ExactPoll()) return 0;
        DUPZ y = DUPZgcd(w, c);
        if (y == nullptr) return 0;
        ExactUnwind guard([&] { DUPZfree(y); });
        if (y->deg != w->deg) {
            DUPZ part = DUPZdiv(w, y);
            if (part == nullptr || ExactPoll()) { DUPZfree(part); DUPZfree(ExactHandOver(y)); return 0; }
            append_part(list, part, i);
        }
        DUPZswap(w, y);
        DUPZfree(ExactHandOver(y));
        if (!divide_in_place(c, w)) return 0;
    }
    return 1;
}

DUPZlist DUPZsqfr_decomp(DUPZ f)
{
    if (f->deg < 1) return nullptr;
    DUPZ g = DUPZcopy(f), d = nullptr, c = g == nullptr ? nullptr : DUPZnew(f->deg), w = nullptr;
    DUPZlist list = nullptr;
    mpz_t content;
    mpz_init(content);
    ExactUnwind guard([&] {
        DUPZlist_free(list);
        for (DUPZ x : {g, d, c, w}) DUPZfree(x);
        mpz_clear(content);
    });
    int ok = c != nullptr;
    if (ok) {
        DUPZcontent(content, g);
        DUPZdiv_mpz(g, content);
        d = ExactPoll() ? nullptr : DUPZderiv(g);
        ok = d != nullptr && DUPZgcd3(c, d, g);
    }
    if (ok && c->deg == 0) {
        append_part(&list, ExactHandOver(g), 1);
        ok = list != nullptr;   /* else refused */
    } else if (ok) {
        w = DUPZdiv(g, c);
        ok = w != nullptr && !ExactPoll() && sqfr_parts(w, c, &list);
        DUPZfree(ExactHandOver(w));
    }
    if (!ok) DUPZlist_free(ExactHandOver(list));
    for (DUPZ *x : {&g, &d, &c}) DUPZfree(ExactHandOver(*x));
    mpz_clear(content);
    return ExactHandOver(list);
}

int DUPZsquarefree_test(DUPZ f)
{
    DUPZ d = DUPZderiv(f), c = nullptr;
    ExactUnwind guard([&] { DUPZfree(d); });
    c = d == nullptr ? nullptr : DUPZgcd(f, d);
    int squarefree = c != nullptr && c->deg == 0;
    DUPZfree(ExactHandOver(d));
    DUPZfree(c);
    return squarefree;
}
