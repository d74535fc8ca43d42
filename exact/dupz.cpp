// Dense univariate polynomials over the integers: records, arithmetic, divisions,
// conversions to and from prime-field images, content, derivative, shifts.
#include "exact/dupz.h"

#include <cstdlib>

#include "exact/alloc.h"
#include "exact/errors.h"
#include "exact/poll.h"

/* ---------------------------------------------------------------------------------- */
/* Records                                                                              */

/* A pass over a record of this many coefficients or more asks the poll as it goes:
 * making or copying ten million coefficients takes the better part of a second (mostly
 * page faults).  A smaller record is never cut short, so the many callers that work on
 * small records (lifting, recombination) need not expect a stop. */
enum { DUPZ_POLLED_SIZE = 1 << 16 };

/* Whether the pass over a record of degree d stops at index i. */
static inline int stop_at(int d, long i) { return d >= DUPZ_POLLED_SIZE && ExactPollAt(i); }

/* Work counter of a product or division: asks the poll once some 2^14 coefficient steps
 * have been done, whatever the degrees (one step of a long divisor, or many of a linear
 * one). */
static inline int work_stops(long *work, int step)
{
    *work += step;
    if (*work < (1L << 14)) return 0;
    *work = 0;
    return ExactPoll();
}

/* Initialises rec with maxdeg+1 zero coefficients; 0 when memory is refused or when the
 * poll stops a large record. */
static int init_record(DUPZ rec, int maxdeg)
{
    rec->maxdeg = maxdeg < 0 ? -1 : maxdeg;
    rec->deg = -1;
    rec->coeffs = nullptr;
    if (maxdeg < 0) return 1;
    rec->coeffs = (mpz_t *)ExactMalloc(((size_t)maxdeg + 1) * sizeof(mpz_t));
    if (rec->coeffs == nullptr) { rec->maxdeg = -1; return 0; }
    for (int i = 0; i <= maxdeg; i++) {
        if (stop_at(maxdeg, i)) {
            while (--i >= 0) mpz_clear(rec->coeffs[i]);
            ExactFree(rec->coeffs);
            rec->coeffs = nullptr;
            rec->maxdeg = -1;
            return 0;
        }
        mpz_init(rec->coeffs[i]);
    }
    return 1;
}

void DUPZinit(DUPZ rec, int maxdeg) { init_record(rec, maxdeg); }

DUPZ DUPZnew(int maxdeg)
{
    DUPZ f = (DUPZ)ExactMalloc(sizeof *f);
    if (f == nullptr) return nullptr;
    if (!init_record(f, maxdeg)) { ExactFree(f); return nullptr; }
    return f;
}

DUPZ DUPZnew_const(long c)
{
    DUPZ f = DUPZnew(0);
    if (f == nullptr) return nullptr;
    ExactUnwind guard([&] { DUPZfree(f); });
    mpz_set_si(f->coeffs[0], c);
    f->deg = 0;
    return f;
}

void DUPZfree(DUPZ f)
{
    if (f == nullptr) return;
    for (int i = 0; i <= f->maxdeg; i++) mpz_clear(f->coeffs[i]);
    ExactFree(f->coeffs);
    ExactFree(f);
}

void DUPZswap(DUPZ f, DUPZ g)
{
    DUPZstruct t = *f;
    *f = *g;
    *g = t;
}

DUPZ DUPZcopy(DUPZ f)
{
    DUPZ c = DUPZnew(f->deg);
    if (c == nullptr) return nullptr;
    ExactUnwind guard([&] { DUPZfree(c); });
    for (int i = 0; i <= f->deg; i++) {
        if (stop_at(f->deg, i)) { DUPZfree(ExactHandOver(c)); return nullptr; }
        mpz_set(c->coeffs[i], f->coeffs[i]);
    }
    c->deg = f->deg;
    return ExactHandOver(c);
}

void DUPZassign(DUPZ dst, DUPZ src)
{
    if (dst == src) return;
    if (dst->maxdeg < src->deg) { report_error(ERR_DEST_TOO_SMALL); dst->deg = -1; return; }
    for (int i = 0; i <= src->deg; i++)
        if (stop_at(src->deg, i)) { dst->deg = -1; return; }
        else mpz_set(dst->coeffs[i], src->coeffs[i]);
    dst->deg = src->deg;
}

int DUPZdeg(DUPZ f) { return f->deg; }

/* Lowers the degree past zero leading coefficients. */
static void strip_zeros(DUPZ f)
{
    while (f->deg >= 0 && mpz_sgn(f->coeffs[f->deg]) == 0) f->deg--;
}

int DUPZequal(DUPZ f, DUPZ g)
{
    if (f->deg < g->deg) { DUPZ t = f; f = g; g = t; }
    for (int i = f->deg; i > g->deg; i--)
        if (mpz_sgn(f->coeffs[i]) != 0) return 0;
    for (int i = g->deg; i >= 0; i--)
        if (mpz_cmp(f->coeffs[i], g->coeffs[i]) != 0) return 0;
    return 1;
}

/* ---------------------------------------------------------------------------------- */
/* Shape changes                                                                        */

void DUPZshift(DUPZ f, int n)
{
    if (f->deg < 0 || n == 0) return;
    int d = f->deg + n;
    if (d < 0) { f->deg = -1; return; }
    if (d > f->maxdeg) { report_error(ERR_DEST_TOO_SMALL); return; }
    if (n > 0) {
        for (int i = f->deg; i >= 0; i--) mpz_swap(f->coeffs[i + n], f->coeffs[i]);
        for (int i = 0; i < n; i++) mpz_set_ui(f->coeffs[i], 0);
    } else {
        for (int i = 0; i <= d; i++) mpz_swap(f->coeffs[i], f->coeffs[i - n]);
    }
    f->deg = d;
}

void DUPZreverse(DUPZ f)
{
    if (f->deg < 0) return;
    if (mpz_sgn(f->coeffs[0]) == 0) { report_error(ERR_REVERSE_ZERO_TC); return; }
    for (int i = 0, j = f->deg; i < j; i++, j--) mpz_swap(f->coeffs[i], f->coeffs[j]);
}

void DUPZnegate(DUPZ f)
{
    for (int i = 0; i <= f->deg; i++) mpz_neg(f->coeffs[i], f->coeffs[i]);
}

/* ---------------------------------------------------------------------------------- */
/* Sum, difference, product                                                             */

/* Degree of f + g (negate: f - g), past cancelled leading coefficients. */
static int sum_degree(DUPZ f, DUPZ g, int negate)
{
    if (f->deg != g->deg) return f->deg > g->deg ? f->deg : g->deg;
    int d = f->deg;
    for (; d >= 0; d--) {
        int cancels = negate ? mpz_cmp(f->coeffs[d], g->coeffs[d]) == 0
                             : mpz_cmpabs(f->coeffs[d], g->coeffs[d]) == 0 &&
                                   mpz_sgn(f->coeffs[d]) == -mpz_sgn(g->coeffs[d]);
        if (!cancels) break;
    }
    return d;
}

/* dst = f +- g from the top down, so dst may be f or g. */
static void add_or_sub3(DUPZ dst, DUPZ f, DUPZ g, int negate)
{
    int d = sum_degree(f, g, negate);
    if (dst->maxdeg < d) { report_error(ERR_DEST_TOO_SMALL); return; }
    for (int i = d; i >= 0; i--) {
        if (i > g->deg) mpz_set(dst->coeffs[i], f->coeffs[i]);
        else if (i > f->deg) {
            if (negate) mpz_neg(dst->coeffs[i], g->coeffs[i]);
            else        mpz_set(dst->coeffs[i], g->coeffs[i]);
        } else if (negate) mpz_sub(dst->coeffs[i], f->coeffs[i], g->coeffs[i]);
        else               mpz_add(dst->coeffs[i], f->coeffs[i], g->coeffs[i]);
    }
    dst->deg = d;
}

void DUPZadd3(DUPZ dst, DUPZ f, DUPZ g) { add_or_sub3(dst, f, g, 0); }
void DUPZsub3(DUPZ dst, DUPZ f, DUPZ g) { add_or_sub3(dst, f, g, 1); }

/* r := op(r, f, g) for a new r of capacity maxdeg; null when refused. */
static DUPZ new_result(int maxdeg, DUPZ f, DUPZ g, void (*op)(DUPZ, DUPZ, DUPZ))
{
    DUPZ r = DUPZnew(maxdeg);
    if (r == nullptr) return nullptr;
    ExactUnwind guard([&] { DUPZfree(r); });
    op(r, f, g);
    return ExactHandOver(r);
}

DUPZ DUPZadd(DUPZ f, DUPZ g) { return new_result(f->deg > g->deg ? f->deg : g->deg, f, g, DUPZadd3); }
DUPZ DUPZsub(DUPZ f, DUPZ g) { return new_result(f->deg > g->deg ? f->deg : g->deg, f, g, DUPZsub3); }

void DUPZmul3(DUPZ dst, DUPZ f, DUPZ g)
{
    if (f->deg < 0 || g->deg < 0) { dst->deg = -1; return; }
    if (dst->maxdeg < f->deg + g->deg) { report_error(ERR_DEST_TOO_SMALL); dst->deg = -1; return; }
    if (dst == f && dst == g) { DUPZsquare(dst); return; }
    /* a refusal leaves dst a valid record of unspecified value */
    if (dst == g) { DUPZ t = f; f = g; g = t; }
    int df = f->deg, dg = g->deg;
    for (int i = df + 1; i <= df + dg; i++) mpz_set_ui(dst->coeffs[i], 0);
    mpz_t fi;
    mpz_init(fi);
    ExactUnwind guard([&] { mpz_clear(fi); });
    long work = 0;
    /* from the top down: dst_i is free once f_i is saved, so dst may be f */
    for (int i = df; i >= 0; i--) {
        if (work_stops(&work, dg + 1)) { mpz_clear(fi); dst->deg = -1; return; }
        mpz_set(fi, f->coeffs[i]);
        mpz_set_ui(dst->coeffs[i], 0);
        if (mpz_sgn(fi) == 0) continue;
        for (int j = dg; j >= 0; j--) mpz_addmul(dst->coeffs[i + j], fi, g->coeffs[j]);
    }
    mpz_clear(fi);
    dst->deg = df + dg;
}

DUPZ DUPZmul(DUPZ f, DUPZ g)
{
    if (f->deg < 0 || g->deg < 0) return DUPZnew(-1);
    return new_result(f->deg + g->deg, f, g, DUPZmul3);
}

void DUPZsquare(DUPZ f)
{
    DUPZ c = DUPZcopy(f);
    if (c == nullptr) { f->deg = -1; return; }   /* refused, or stopped */
    ExactUnwind guard([&] { DUPZfree(c); });
    DUPZmul3(f, c, c);
    DUPZfree(ExactHandOver(c));
}

/* ---------------------------------------------------------------------------------- */
/* Scalars                                                                              */

void DUPZmul_mpz(DUPZ f, const mpz_t c)
{
    if (mpz_cmp_ui(c, 1) == 0) return;
    for (int i = 0; i <= f->deg && !stop_at(f->deg, i); i++) mpz_mul(f->coeffs[i], f->coeffs[i], c);
}

void DUPZdiv_mpz(DUPZ f, const mpz_t c)
{
    if (mpz_sgn(c) == 0) { report_error(ERR_DIV_BY_ZERO); return; }
    if (mpz_cmp_ui(c, 1) == 0) return;
    for (int i = 0; i <= f->deg && !stop_at(f->deg, i); i++) mpz_fdiv_q(f->coeffs[i], f->coeffs[i], c);
    strip_zeros(f);
}

void DUPZmod_mpz(DUPZ f, const mpz_t m)
{
    for (int i = 0; i <= f->deg; i++) mpz_fdiv_r(f->coeffs[i], f->coeffs[i], m);
    strip_zeros(f);
}

void DUPZmul_const_mod(DUPZ dst, DUPZ f, const mpz_t c, const mpz_t m)
{
    if (dst->maxdeg < f->deg) { report_error(ERR_DEST_TOO_SMALL); return; }
    for (int i = 0; i <= f->deg; i++) {
        mpz_fdiv_r(dst->coeffs[i], f->coeffs[i], m);
        mpz_mul(dst->coeffs[i], dst->coeffs[i], c);
        mpz_fdiv_r(dst->coeffs[i], dst->coeffs[i], m);
    }
    dst->deg = f->deg;
    strip_zeros(dst);
}

/* ---------------------------------------------------------------------------------- */
/* Row operations                                                                       */

void DUPZaddmul_shift(DUPZ f, DUPZ g, int k, const mpz_t c)
{
    if (g->deg < 0 || mpz_sgn(c) == 0) return;
    int top = k + g->deg;
    if (f->maxdeg < top) { report_error(ERR_DEST_TOO_SMALL); return; }
    for (int i = f->deg + 1; i <= top; i++) mpz_set_ui(f->coeffs[i], 0);
    if (f->deg < top) f->deg = top;
    for (int j = 0; j <= g->deg; j++) mpz_addmul(f->coeffs[k + j], c, g->coeffs[j]);
    strip_zeros(f);
}

void DUPZsubmul_shift(DUPZ f, DUPZ g, int k, const mpz_t c)
{
    mpz_t minus;
    mpz_init(minus);
    ExactUnwind guard([&] { mpz_clear(minus); });
    mpz_neg(minus, c);
    DUPZaddmul_shift(f, g, k, minus);
    mpz_clear(minus);
}

/* f -= c x^k g for k + deg g <= deg f, without touching the degree. */
static void submul_below(DUPZ f, DUPZ g, int k, const mpz_t c)
{
    for (int j = 0; j <= g->deg; j++) mpz_submul(f->coeffs[k + j], c, g->coeffs[j]);
}

/* ---------------------------------------------------------------------------------- */
/* Divisions                                                                            */

void DUPZexact_rem(DUPZ f, DUPZ g)
{
    if (g->deg < 0) { report_error(ERR_DIV_BY_ZERO); return; }
    mpz_t q, r;
    mpz_inits(q, r, NULL);
    ExactUnwind guard([&] { mpz_clears(q, r, NULL); });
    long work = 0;
    while (f->deg >= g->deg && !work_stops(&work, g->deg + 1)) {
        mpz_tdiv_qr(q, r, f->coeffs[f->deg], g->coeffs[g->deg]);
        submul_below(f, g, f->deg - g->deg, q);
        strip_zeros(f);
        if (mpz_sgn(r) != 0) break;
    }
    mpz_clears(q, r, NULL);
}

void DUPZdiv4(DUPZ q, DUPZ r, DUPZ f, DUPZ g)
{
    if (q == r || q == g || r == g) { report_error(ERR_DIV4_SHARING); return; }
    if (g->deg < 0) { report_error(ERR_DIV_BY_ZERO); return; }
    if (f->deg < 0) { q->deg = -1; r->deg = -1; return; }
    int df = f->deg, dg = g->deg;
    if (df < dg) {
        if (r->maxdeg < df) { report_error(ERR_DEST_TOO_SMALL); return; }
        DUPZassign(r, f);
        q->deg = -1;
        return;
    }
    if (q->maxdeg < df - dg) { report_error(ERR_DEST_TOO_SMALL); return; }
    DUPZ work = DUPZcopy(f);
    if (work == nullptr) { q->deg = r->deg = -1; return; }   /* refused, or stopped */
    mpz_t rem;
    mpz_init(rem);
    ExactUnwind guard([&] {
        DUPZfree(work);
        mpz_clear(rem);
    });
    for (int i = 0; i <= df - dg && !stop_at(df - dg, i); i++) mpz_set_ui(q->coeffs[i], 0);
    q->deg = df - dg;
    long steps = 0;
    for (int k = work->deg - dg; k >= 0; k = work->deg - dg) {
        if (work_stops(&steps, dg + 1)) { q->deg = -1; break; }
        mpz_fdiv_qr(q->coeffs[k], rem, work->coeffs[work->deg], g->coeffs[dg]);
        submul_below(work, g, k, q->coeffs[k]);
        strip_zeros(work);
        if (mpz_sgn(rem) != 0) break;
    }
    DUPZassign(r, work);
    mpz_clear(rem);
    DUPZfree(ExactHandOver(work));
}

DUPZ DUPZdiv(DUPZ f, DUPZ g)
{
    if (g->deg < 0) { report_error(ERR_DIV_BY_ZERO); return DUPZnew(-1); }
    if (f->deg < 0) return DUPZnew(-1);
    DUPZ q = DUPZnew(f->deg - g->deg), r = q == nullptr ? nullptr : DUPZnew(f->deg);
    if (r == nullptr) { DUPZfree(q); return nullptr; }
    ExactUnwind guard([&] { DUPZfree(q); DUPZfree(r); });
    DUPZdiv4(q, r, f, g);
    DUPZfree(ExactHandOver(r));
    return ExactHandOver(q);
}

DUPZ DUPZrem(DUPZ f, DUPZ g)
{
    if (g->deg < 0) { report_error(ERR_DIV_BY_ZERO); return DUPZnew(-1); }
    if (f->deg < 0) return DUPZnew(-1);
    /* room for an early stop, whose remainder keeps the dividend's degree */
    DUPZ q = DUPZnew(f->deg - g->deg), r = q == nullptr ? nullptr : DUPZnew(f->deg);
    if (r == nullptr) { DUPZfree(q); return nullptr; }
    ExactUnwind guard([&] { DUPZfree(q); DUPZfree(r); });
    DUPZdiv4(q, r, f, g);
    DUPZfree(ExactHandOver(q));
    return ExactHandOver(r);
}

/* Reduces the top coefficients of f mod m until one is non-zero. */
static void reduce_top_mod(DUPZ f, const mpz_t m)
{
    while (f->deg >= 0) {
        mpz_fdiv_r(f->coeffs[f->deg], f->coeffs[f->deg], m);
        if (mpz_sgn(f->coeffs[f->deg]) != 0) return;
        f->deg--;
    }
}

void DUPZrem_monic_mod(DUPZ f, DUPZ g, const mpz_t m)
{
    mpz_t c;
    mpz_init(c);
    ExactUnwind guard([&] { mpz_clear(c); });
    for (reduce_top_mod(f, m); f->deg >= g->deg; reduce_top_mod(f, m)) {
        mpz_set(c, f->coeffs[f->deg]);
        submul_below(f, g, f->deg - g->deg, c);    /* g monic: the top cancels */
    }
    DUPZmod_mpz(f, m);
    mpz_clear(c);
}

void DUPZquo_monic_mod(DUPZ f, DUPZ g, const mpz_t m)
{
    int df = f->deg, dg = g->deg;
    if (df < dg) { f->deg = -1; return; }
    for (int k = df - dg; k >= 0; k--) {
        mpz_t *qk = &f->coeffs[k + dg];
        mpz_fdiv_r(*qk, *qk, m);
        for (int j = 0; j < dg; j++) mpz_submul(f->coeffs[k + j], *qk, g->coeffs[j]);
    }
    for (int k = 0; k <= df - dg; k++) mpz_swap(f->coeffs[k], f->coeffs[k + dg]);
    f->deg = df - dg;
    strip_zeros(f);
}

/* ---------------------------------------------------------------------------------- */
/* Conversions                                                                          */

/* The image degree of f mod the current prime. */
static int image_degree(DUPZ f)
{
    int d = f->deg;
    while (d >= 0 && mpz_divisible_ui_p(f->coeffs[d], FF_current.p)) d--;
    return d;
}

void DUPZ_to_DUPFF3(DUPFF dst, DUPZ f)
{
    int d = image_degree(f);
    if (dst->maxdeg < d) { report_error(ERR_DEST_TOO_SMALL); return; }
    for (int i = 0; i <= d; i++)
        if (stop_at(d, i)) { dst->deg = -1; return; }
        else dst->coeffs[i] = (FFelem)mpz_fdiv_ui(f->coeffs[i], FF_current.p);
    dst->deg = d;
}

DUPFF DUPZ_to_DUPFF(DUPZ f)
{
    DUPFF r = DUPFFnew(image_degree(f));
    if (r != nullptr) DUPZ_to_DUPFF3(r, f);
    return r;
}

void DUPFF_to_DUPZ3(DUPZ dst, DUPFF f)
{
    if (dst->maxdeg < f->deg) { report_error(ERR_DEST_TOO_SMALL); return; }
    for (int i = 0; i <= f->deg; i++) mpz_set_ui(dst->coeffs[i], f->coeffs[i]);
    dst->deg = f->deg;
}

DUPZ DUPFF_to_DUPZ(DUPFF f)
{
    DUPZ r = DUPZnew(f->deg);
    if (r == nullptr) return nullptr;
    ExactUnwind guard([&] { DUPZfree(r); });
    DUPFF_to_DUPZ3(r, f);
    return ExactHandOver(r);
}

/* ---------------------------------------------------------------------------------- */
/* Content, derivative, shift, evaluation                                               */

void DUPZcontent(mpz_t c, DUPZ f)
{
    if (f->deg < 0) { mpz_set_ui(c, 0); return; }
    /* start from the shortest coefficient: the gcds then stay short */
    int start = 0;
    size_t bits = mpz_sizeinbase(f->coeffs[0], 2);
    for (int i = 1; i <= f->deg; i++)
        if (mpz_sgn(f->coeffs[i]) != 0 && mpz_sizeinbase(f->coeffs[i], 2) < bits) {
            start = i;
            bits = mpz_sizeinbase(f->coeffs[i], 2);
        }
    mpz_set(c, f->coeffs[start]);
    for (int i = 0; i <= f->deg && mpz_cmp_ui(c, 1) != 0; i++) {
        if (stop_at(f->deg, i)) { mpz_set_ui(c, 1); return; }    /* a harmless divisor */
        if (i != start && mpz_sgn(f->coeffs[i]) != 0) mpz_gcd(c, c, f->coeffs[i]);
    }
}

void DUPZderiv3(DUPZ dst, DUPZ f)
{
    if (f->deg <= 0) { dst->deg = -1; return; }
    if (dst->maxdeg < f->deg - 1) { report_error(ERR_DEST_TOO_SMALL); return; }
    for (int i = 1; i <= f->deg; i++)
        if (stop_at(f->deg, i)) { dst->deg = -1; return; }
        else mpz_mul_ui(dst->coeffs[i - 1], f->coeffs[i], (unsigned long)i);
    dst->deg = f->deg - 1;
}

DUPZ DUPZderiv(DUPZ f)
{
    DUPZ d = DUPZnew(f->deg - 1);
    if (d == nullptr) return nullptr;
    ExactUnwind guard([&] { DUPZfree(d); });
    DUPZderiv3(d, f);
    if (d->deg < 0 && f->deg > 0) DUPZfree(ExactHandOver(d));   /* stopped */
    return ExactHandOver(d);
}

void DUPZtaylor_shift(DUPZ f, const mpz_t a)
{
    /* quadratic in the degree: a stop leaves f half shifted, which the caller's own
       check of the poll discards */
    for (int i = f->deg - 1; i >= 0 && !ExactPoll(); i--)
        for (int k = i; k < f->deg; k++) mpz_addmul(f->coeffs[k], a, f->coeffs[k + 1]);
}

void DUPZeval_small(mpz_t r, DUPZ f, long a)
{
    mpz_set_ui(r, 0);
    /* the value grows a few bits a step: a long polynomial takes time quadratic in its
       degree, and a stop leaves r unspecified for the caller's check of the poll */
    for (int i = f->deg; i >= 0 && !stop_at(f->deg, i); i--) {
        mpz_mul_si(r, r, a);
        mpz_add(r, r, f->coeffs[i]);
    }
}

/* ---------------------------------------------------------------------------------- */
/* Factor lists                                                                         */

DUPZlist DUPZlist_new(DUPZ f, int mult)
{
    DUPZlist node = f == nullptr ? nullptr : (DUPZlist)ExactMalloc(sizeof *node);
    if (node == nullptr) {   /* refused now, or when f was made */
        DUPZfree(f);
        return nullptr;
    }
    node->poly = f;
    node->mult = mult;
    node->next = nullptr;
    return node;
}

void DUPZlist_free_node(DUPZlist node)
{
    DUPZfree(node->poly);
    ExactFree(node);
}

void DUPZlist_free(DUPZlist list)
{
    while (list != nullptr) {
        DUPZlist next = list->next;
        DUPZlist_free_node(list);
        list = next;
    }
}

DUPZlist DUPZlist_append(DUPZlist list, DUPZlist tail)
{
    if (list == nullptr) return tail;
    DUPZlist last = list;
    while (last->next != nullptr) last = last->next;
    last->next = tail;
    return list;
}

int DUPZlist_count_from(DUPZlist list, int start)
{
    for (; list != nullptr; list = list->next) start++;
    return start;
}

int DUPZlist_length(DUPZlist list) { return DUPZlist_count_from(list, 0); }
