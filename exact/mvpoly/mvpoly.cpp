// Term lists over Z: records, queries, sorting by merging, sums, products, exact division.
#include "exact/mvpoly/mvpoly.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "exact/alloc.h"
#include "exact/errors.h"
#include "exact/poll.h"

int mv_nvars = -1;
int mv_failure = 0;

/* The failure of a computation that must stop: a refused request, else the poll's stop. */
static int stop_failure(void) { return ExactRefused() ? (int)ERR_NO_MEMORY : (int)MV_INTERRUPTED; }

void mv_fail(int number)
{
    /* a step that gives up while the poll asks to stop gave up because of it */
    if (mv_failure == 0) mv_failure = ExactPoll() ? stop_failure() : number;
}

int mv_stop(void)
{
    if (mv_failure == 0 && ExactPoll()) mv_failure = stop_failure();
    return mv_failure != 0;
}

int mv_next_range(int range, int *rejects)
{
    if (++*rejects < MV_REJECTS_BEFORE_DOUBLING) return range;
    *rejects = 0;
    return range < (1 << 29) ? 2 * range : range;
}

/* --- records ---------------------------------------------------------------------------- */

static size_t exps_bytes(void) { return sizeof(int32_t) * (size_t)(mv_nvars > 0 ? mv_nvars : 1); }

int32_t *mv_exps_new(void) { return (int32_t *)ExactCalloc(1, exps_bytes()); }

int32_t *mv_exps_copy(const int32_t *e)
{
    int32_t *c = (int32_t *)ExactMalloc(exps_bytes());
    if (c != nullptr) memcpy(c, e, exps_bytes());
    return c;
}

mvterm *mvterm_new(const mpz_t c, int32_t *e, mvterm *next)
{
    mvterm *t = e == nullptr ? nullptr : (mvterm *)ExactMalloc(sizeof(mvterm));
    if (t == nullptr) {
        ExactFree(e);
        return nullptr;
    }
    ExactUnwind guard([&] { ExactFree(t); ExactFree(e); });
    mpz_init_set(t->coeff, c);
    t->exps = e;
    t->next = next;
    return t;
}

static void mvterm_free(mvterm *t)
{
    mpz_clear(t->coeff);
    ExactFree(t->exps);
    ExactFree(t);
}

void mvpoly_free(mvpoly P)
{
    while (P != nullptr) {
        mvterm *next = P->next;
        mvterm_free(P);
        P = next;
    }
}

mvpoly mvpoly_copy(mvpoly P)
{
    mvterm head, *tail = &head;
    head.next = nullptr;
    ExactUnwind guard([&] { mvpoly_free(head.next); });
    /* a long list is copied in polled steps: a stop keeps the failure and leaves the terms
       copied so far, for the callers to unwind (a million terms took a second); so does a
       refused request */
    for (long i = 1; P != nullptr; P = P->next, i++) {
        if (ExactPollAt(i) || (tail->next = mvterm_new(P->coeff, mv_exps_copy(P->exps), nullptr)) == nullptr) {
            mv_fail(MV_INTERRUPTED);
            break;
        }
        tail = tail->next;
    }
    return head.next;
}

mvpoly mvpoly_reverse(mvpoly P)
{
    mvpoly R = nullptr;
    while (P != nullptr) {
        mvterm *next = P->next;
        P->next = R;
        R = P;
        P = next;
    }
    return R;
}

mvpoly mvpoly_const(const mpz_t c)
{
    return mpz_sgn(c) == 0 ? nullptr : mvterm_new(c, mv_exps_new(), nullptr);
}

mvpoly mvpoly_one(void)
{
    mpz_t one;
    mpz_init_set_ui(one, 1);
    ExactUnwind guard([&] { mpz_clear(one); });
    mvpoly P = mvpoly_const(one);
    mpz_clear(one);
    return P;
}

/* --- queries ------------------------------------------------------------------------------ */

int mvpoly_nterms(mvpoly P)
{
    int n = 0;
    for (; P != nullptr; P = P->next) n++;
    return n;
}

int mvpoly_deg_in(mvpoly P, int k)
{
    int d = 0;
    for (; P != nullptr; P = P->next)
        if (P->exps[k] > d) d = P->exps[k];
    return d;
}

std::vector<int> mvpoly_exps_in(mvpoly P, int k)
{
    std::vector<int> exps;
    for (; P != nullptr; P = P->next) exps.push_back(P->exps[k]);
    std::sort(exps.begin(), exps.end());
    exps.erase(std::unique(exps.begin(), exps.end()), exps.end());
    return exps;
}

static long exps_sum(const int32_t *e)
{
    long s = 0;
    for (int i = 0; i < mv_nvars; i++) s += e[i];
    return s;
}

int mvpoly_total_degree(mvpoly P)
{
    long d = -1;
    for (; P != nullptr; P = P->next)
        if (exps_sum(P->exps) > d) d = exps_sum(P->exps);
    return (int)d;
}

void mvpoly_max_exps(int *out, mvpoly P)
{
    for (int i = 0; i < mv_nvars; i++) out[i] = 0;
    for (; P != nullptr; P = P->next)
        for (int i = 0; i < mv_nvars; i++)
            if (P->exps[i] > out[i]) out[i] = P->exps[i];
}

void mvpoly_min_exps(int *out, mvpoly P)
{
    for (int i = 0; i < mv_nvars; i++) out[i] = P == nullptr ? 0 : P->exps[i];
    for (; P != nullptr; P = P->next)
        for (int i = 0; i < mv_nvars; i++)
            if (P->exps[i] < out[i]) out[i] = P->exps[i];
}

int mvpoly_nvars_used(mvpoly P)
{
    std::vector<int> m(mv_nvars > 0 ? mv_nvars : 1);
    mvpoly_max_exps(m.data(), P);
    int n = 0;
    for (int i = 0; i < mv_nvars; i++) n += m[i] > 0;
    return n;
}

int mvpoly_is_constant(mvpoly P)
{
    return P == nullptr || (P->next == nullptr && exps_sum(P->exps) == 0);
}

mvpoly mvpoly_coeff_in(mvpoly P, int k, int d)
{
    mvterm head, *tail = &head;
    head.next = nullptr;
    ExactUnwind guard([&] { mvpoly_free(head.next); });
    for (; P != nullptr; P = P->next) {
        if (P->exps[k] != d) continue;
        int32_t *e = mv_exps_copy(P->exps);
        if (e != nullptr) e[k] = 0;
        if ((tail->next = mvterm_new(P->coeff, e, nullptr)) == nullptr) break;   /* refused */
        tail = tail->next;
    }
    return head.next;
}

mvpoly mvpoly_lc_in(mvpoly P, int k) { return mvpoly_coeff_in(P, k, mvpoly_deg_in(P, k)); }

/* Starting from the smallest coefficient lets the gcd reach 1 early. */
void mvpoly_content(mpz_t out, mvpoly P)
{
    mpz_set_ui(out, 0);
    if (P == nullptr) return;
    mvterm *pick = P;
    for (mvterm *t = P; t != nullptr; t = t->next)
        if (mpz_sizeinbase(t->coeff, 2) < mpz_sizeinbase(pick->coeff, 2)) pick = t;
    mpz_abs(out, pick->coeff);
    for (mvterm *t = P; t != nullptr && mpz_cmp_ui(out, 1) != 0; t = t->next)
        if (t != pick) mpz_gcd(out, out, t->coeff);
}

int mvpoly_equal(mvpoly A, mvpoly B)
{
    for (; A != nullptr && B != nullptr; A = A->next, B = B->next)
        if (mpz_cmp(A->coeff, B->coeff) != 0 || mvterm_cmp_lex(A->exps, B->exps) != 0) return 0;
    return A == nullptr && B == nullptr;
}

/* --- comparators -------------------------------------------------------------------------- */

int mvterm_cmp_lex(const int32_t *a, const int32_t *b)
{
    for (int i = 0; i < mv_nvars; i++)
        if (a[i] != b[i]) return a[i] - b[i];
    return 0;
}

int mvterm_cmp_deglex(const int32_t *a, const int32_t *b)
{
    long da = exps_sum(a), db = exps_sum(b);
    if (da != db) return (int)(da - db);
    return mvterm_cmp_lex(a, b);
}

/* --- sorting and sums ------------------------------------------------------------------- */

mvpoly mvpoly_merge(mvpoly A, mvpoly B, mvterm_cmp cmp)
{
    mvterm head, *tail = &head;
    ExactUnwind guard([&] {
        tail->next = nullptr;
        for (mvpoly X : {head.next, A, B}) mvpoly_free(X);
    });
    while (A != nullptr && B != nullptr) {
        int c = cmp(A->exps, B->exps);
        if (c > 0) { tail->next = A; tail = A; A = A->next; continue; }
        if (c < 0) { tail->next = B; tail = B; B = B->next; continue; }
        mpz_add(A->coeff, A->coeff, B->coeff);
        mvterm *nextB = B->next;
        mvterm_free(B);
        B = nextB;
        mvterm *nextA = A->next;
        if (mpz_sgn(A->coeff) == 0) mvterm_free(A);
        else { tail->next = A; tail = A; }
        A = nextA;
    }
    tail->next = A != nullptr ? A : B;
    return head.next;
}

static mvpoly sort_n(mvpoly P, int n, mvterm_cmp cmp)
{
    if (n <= 1) return P;
    int first = (n - 1) / 2 + 1;
    mvterm *cut = P;
    for (int i = 1; i < first; i++) cut = cut->next;
    mvpoly second = cut->next;
    cut->next = nullptr;
    /* each callee frees what it was handed when a refusal unwinds through it */
    ExactUnwind guard([&] { mvpoly_free(P); mvpoly_free(second); });
    second = sort_n(ExactHandOver(second), n - first, cmp);
    P = sort_n(ExactHandOver(P), first, cmp);
    return mvpoly_merge(ExactHandOver(P), ExactHandOver(second), cmp);
}

mvpoly mvpoly_sort(mvpoly P, mvterm_cmp cmp) { return sort_n(P, mvpoly_nterms(P), cmp); }

mvpoly mvpoly_add(mvpoly A, mvpoly B)
{
    mvpoly SA = nullptr, SB = nullptr;
    ExactUnwind guard([&] { mvpoly_free(SA); mvpoly_free(SB); });
    SA = mvpoly_sort(mvpoly_copy(A), mvterm_cmp_lex);
    SB = mvpoly_sort(mvpoly_copy(B), mvterm_cmp_lex);
    return mvpoly_merge(ExactHandOver(SA), ExactHandOver(SB), mvterm_cmp_lex);
}

void mvpoly_add_to(mvpoly *A, mvpoly B)
{
    mvpoly S = mvpoly_add(*A, B);
    mvpoly_free(*A);
    *A = S;
}

void mvpoly_negate(mvpoly P)
{
    for (; P != nullptr; P = P->next) mpz_neg(P->coeff, P->coeff);
}

mvpoly mvpoly_mul(mvpoly A, mvpoly B)
{
    if (A == nullptr || B == nullptr) return nullptr;
    mvterm head, *tail = &head;
    head.next = nullptr;
    ExactUnwind guard([&] { mvpoly_free(head.next); });
    for (mvterm *a = A; a != nullptr; a = a->next)
        for (mvterm *b = B; b != nullptr; b = b->next) {
            int32_t *e = mv_exps_copy(a->exps);
            if (e != nullptr)
                for (int i = 0; i < mv_nvars; i++) e[i] += b->exps[i];
            if ((tail->next = mvterm_new(a->coeff, e, nullptr)) == nullptr) goto refused;
            tail = tail->next;
            mpz_mul(tail->coeff, tail->coeff, b->coeff);
        }
refused:
    return mvpoly_sort(ExactHandOver(head.next), mvterm_cmp_lex);
}

mvpoly mvpoly_mul_monomial(mvpoly P, const int *e)
{
    for (mvterm *t = P; t != nullptr; t = t->next)
        for (int i = 0; i < mv_nvars; i++) t->exps[i] += e[i];
    return P;
}

void mvpoly_divexact_z(mvpoly P, const mpz_t z)
{
    for (; P != nullptr; P = P->next) mpz_divexact(P->coeff, P->coeff, z);
}

mvpoly mvpoly_sub_mul_term(mvpoly A, mvpoly B, mvterm *t)
{
    mvterm head, *tail = &head;
    head.next = nullptr;
    ExactUnwind guard([&] { mvpoly_free(head.next); });
    for (mvterm *b = B; b != nullptr; b = b->next) {
        int32_t *e = mv_exps_copy(b->exps);
        if (e != nullptr)
            for (int i = 0; i < mv_nvars; i++) e[i] += t->exps[i];
        if ((tail->next = mvterm_new(b->coeff, e, nullptr)) == nullptr) break;   /* refused */
        tail = tail->next;
        mpz_mul(tail->coeff, tail->coeff, t->coeff);
        mpz_neg(tail->coeff, tail->coeff);
    }
    /* t B keeps B's deglex order, so one merge gives the sorted difference */
    mvpoly copy = mvpoly_copy(A);
    return mvpoly_merge(copy, ExactHandOver(head.next), mvterm_cmp_deglex);
}

/* A / t for a single term t: every term divided on its own (a constant divisor, as
 * the gcd of a squarefree polynomial and its derivative, needs no elimination). */
static mvpoly divexact_term(mvpoly A, mvterm *t)
{
    mvpoly Q = mvpoly_copy(A);
    ExactUnwind guard([&] { mvpoly_free(Q); });
    for (mvterm *q = Q; q != nullptr; q = q->next) {
        int ok = mpz_divisible_p(q->coeff, t->coeff);
        for (int i = 0; i < mv_nvars; i++) {
            q->exps[i] -= t->exps[i];
            if (q->exps[i] < 0) ok = 0;
        }
        if (!ok) { mvpoly_free(Q); return nullptr; }
        mpz_divexact(q->coeff, q->coeff, t->coeff);
    }
    return mvpoly_sort(ExactHandOver(Q), mvterm_cmp_deglex);
}

/* Exact division with the remainder addressed densely over the box of A's exponents,
 * keys packed lexicographically (variable 0 most significant) and the leading term
 * taken in lex order: one multiply-subtract per term of the quotient and of B, no lists
 * to merge. A bitmap marks the keys touched, the coefficients live in a pool reached
 * through an index per key (read only under a set bit, so never initialised), and the
 * next leading term is the highest set bit. An exact quotient keeps every product term
 * inside the box, so a quotient term pushing B out of it proves that B does not divide
 * A. Returns 0 when the box is too large for the number of terms (the caller divides on
 * lists), else 1 with *Q the quotient sorted under deglex, or null. */
static int divexact_dense(mvpoly *Q, mvpoly A, mvpoly B)
{
    const int n = mv_nvars;
    std::vector<int> top(n), btop(n);
    mvpoly_max_exps(top.data(), A);
    mvpoly_max_exps(btop.data(), B);
    std::vector<uint64_t> stride(n);
    uint64_t box = 1;
    const uint64_t limit = std::min<uint64_t>((uint64_t)1 << 24, 512 * ((uint64_t)mvpoly_nterms(A) + 16));
    for (int i = n - 1; i >= 0; i--) {
        stride[i] = box;
        box *= (uint64_t)top[i] + 1;
        if (box > limit) return 0;
    }
    *Q = nullptr;
    for (int i = 0; i < n; i++)
        if (btop[i] > top[i]) return 1;
    auto key_of = [&](const int32_t *e) {
        uint64_t key = 0;
        for (int i = 0; i < n; i++) key += (uint64_t)e[i] * stride[i];
        return key;
    };
    std::vector<uint64_t> touched((box + 63) / 64, 0);
    std::unique_ptr<uint32_t[]> slot(new uint32_t[box]);
    std::deque<__mpz_struct> pool;
    mvpoly D = nullptr;
    mvterm head, *tail = &head;
    head.next = nullptr;
    mpz_t r;
    mpz_init(r);
    ExactUnwind guard([&] {
        for (__mpz_struct &z : pool) mpz_clear(&z);
        for (mvpoly X : {D, head.next}) mvpoly_free(X);
        mpz_clear(r);
    });
    auto cell = [&](uint64_t key) -> mpz_ptr {
        uint64_t &word = touched[key / 64], bit = (uint64_t)1 << (key % 64);
        if ((word & bit) == 0) {
            word |= bit;
            slot[key] = (uint32_t)pool.size();
            pool.emplace_back();
            mpz_init(&pool.back());
        }
        return &pool[slot[key]];
    };
    for (mvterm *a = A; a != nullptr; a = a->next) mpz_add(cell(key_of(a->exps)), cell(key_of(a->exps)), a->coeff);
    D = mvpoly_sort(mvpoly_copy(B), mvterm_cmp_lex);
    std::vector<uint64_t> dkey;
    for (mvterm *d = D; d != nullptr; d = d->next) dkey.push_back(key_of(d->exps));
    int ok = D != nullptr;   /* else the copy was refused */
    const uint64_t lead = ok ? dkey[0] : 0;
    std::vector<int32_t> e(n);
    for (size_t wi = touched.size(); wi-- > 0 && ok;)
        while (touched[wi] != 0 && ok) {
            /* keys touched from here on lie below this one */
            int b = 63 - __builtin_clzll(touched[wi]);
            touched[wi] &= ~((uint64_t)1 << b);
            const uint64_t key = wi * 64 + (uint64_t)b;
            mpz_ptr w = &pool[slot[key]];
            if (mpz_sgn(w) == 0) continue;
            uint64_t rest = key;
            for (int i = 0; i < n; i++) {
                e[i] = (int32_t)(rest / stride[i]);
                rest %= stride[i];
                e[i] -= D->exps[i];
                if (e[i] < 0 || e[i] + btop[i] > top[i]) ok = 0;
            }
            if (!ok) break;
            int32_t *qe = mv_exps_new();
            if (qe != nullptr)
                for (int i = 0; i < n; i++) qe[i] = e[i];
            mvterm *q = mvterm_new(w, qe, nullptr);
            if (q == nullptr) { ok = 0; break; }   /* refused */
            tail->next = q;
            tail = q;
            mpz_fdiv_qr(q->coeff, r, w, D->coeff);
            if (mpz_sgn(r) != 0) { ok = 0; break; }
            const uint64_t base = key - lead;
            size_t i = 1;
            for (mvterm *d = D->next; d != nullptr; d = d->next, i++)
                mpz_submul(cell(base + dkey[i]), q->coeff, d->coeff);
            if (ExactPoll()) { mv_fail(MV_INTERRUPTED); ok = 0; }
        }
    for (__mpz_struct &z : pool) mpz_clear(&z);
    pool.clear();
    mvpoly_free(ExactHandOver(D));
    if (!ok) mvpoly_free(ExactHandOver(head.next));
    else *Q = mvpoly_sort(ExactHandOver(head.next), mvterm_cmp_deglex);
    mpz_clear(r);
    return 1;
}

mvpoly mvpoly_divexact(mvpoly A, mvpoly B)
{
    if (B == nullptr) { report_error(ERR_DIV_BY_ZERO); return nullptr; }
    if (A == nullptr) return nullptr;
    if (B->next == nullptr) return divexact_term(A, B);
    mvpoly dense;
    if (divexact_dense(&dense, A, B)) return dense;
    mvpoly W = nullptr, D = nullptr, Q = nullptr;
    mvterm *q = nullptr;
    mpz_t r;
    mpz_init(r);
    ExactUnwind guard([&] {
        for (mvpoly X : {W, D, Q, q}) mvpoly_free(X);
        mpz_clear(r);
    });
    W = mvpoly_sort(mvpoly_copy(A), mvterm_cmp_deglex);
    D = mvpoly_sort(mvpoly_copy(B), mvterm_cmp_deglex);
    int ok = D != nullptr;   /* else the copy was refused */
    while (W != nullptr && ok) {
        int32_t *e = mv_exps_copy(W->exps);
        for (int i = 0; e != nullptr && i < mv_nvars; i++) {
            e[i] -= D->exps[i];
            if (e[i] < 0) ok = 0;
        }
        q = mvterm_new(W->coeff, e, nullptr);
        if (q == nullptr) { ok = 0; break; }   /* refused */
        mpz_fdiv_qr(q->coeff, r, W->coeff, D->coeff);
        if (mpz_sgn(r) != 0) ok = 0;
        if (!ok) { mvterm_free(ExactHandOver(q)); break; }
        /* the leading terms cancel: subtract q D from the rest of W only */
        mvterm *lead = W;
        mvpoly rest = W->next;
        lead->next = nullptr;
        mvterm_free(lead);
        W = rest;
        mvpoly product = mvpoly_sub_mul_term(nullptr, D->next, q);   /* - q D below the lead */
        W = mvpoly_merge(ExactHandOver(W), product, mvterm_cmp_deglex);
        q->next = Q;
        Q = ExactHandOver(q);
        if (ExactPoll()) { mv_fail(MV_INTERRUPTED); ok = 0; }
    }
    mpz_clear(r);
    for (mvpoly X : {ExactHandOver(W), ExactHandOver(D)}) mvpoly_free(X);
    if (!ok) { mvpoly_free(ExactHandOver(Q)); return nullptr; }
    return mvpoly_reverse(ExactHandOver(Q));
}

mvpoly mvpoly_deriv(mvpoly P, int k)
{
    mvterm head, *tail = &head;
    head.next = nullptr;
    ExactUnwind guard([&] { mvpoly_free(head.next); });
    for (; P != nullptr; P = P->next) {
        if (P->exps[k] <= 0) continue;
        int32_t *e = mv_exps_copy(P->exps);
        if (e != nullptr) e[k]--;
        if ((tail->next = mvterm_new(P->coeff, e, nullptr)) == nullptr) break;   /* refused */
        tail = tail->next;
        mpz_mul_si(tail->coeff, tail->coeff, P->exps[k]);
    }
    return ExactHandOver(head.next);
}
