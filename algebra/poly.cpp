// Sparse polynomial arithmetic: terms, the merges of sorted term lists, products and queries.
#include "algebra/poly.h"
#include "algebra/ratfun.h"

#include "algebra/coeff.h"
#include "algebra/pp.h"
#include "interp/base/pool.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/release_later.h"
#include "interp/values/poly_value.h"

#include <new>

/* The dummy term every merge appends behind; its next word is the merge's result. */
static term poly_head;

/* The term class is kept as large as the pool allows: products hold many terms at once,
 * and a term that cannot go back to its class goes to the heap. */
enum { TERM_POOL_BLOCKS = 10000 };

static void poly_init_head(void)
{
    poly_head.c = 0;
    poly_head.pp = nullptr;
    poly_head.next = nullptr;
}

/* Kept for the engines that want a hook of the polynomial layer to call. */
static void poly_noop(void) {}

void poly_module_init(void)
{
    static bool ready = false;
    if (ready) return;
    ready = true;
    poly_init_head();
    poly_noop();
    rum_prealloc(sizeof(term), TERM_POOL_BLOCKS);
    poly_values_init();
    ratfun_values_init();
}

/* --- terms ------------------------------------------------------------------------------ */

term *term_new(coeff c, int *pp)
{
    term *t = rum_new<term>();
    t->c = c;
    t->pp = pp;
    t->next = nullptr;
    return t;
}

/* What freeing a term needs of its ring: the coefficients' clear. */
typedef void (*coeff_clear_fn)(coeff *);

static inline void term_free_with(term *t, coeff_clear_fn clear)
{
    clear(&t->c);
    pp_free(t->pp);
    rum_delete(t);
}

void term_free(term *t, ring *r) { term_free_with(t, r->ops.clear); }

term *term_of_copy(coeff c, const int *pp, ring *r)
{
    return term_made(c, [pp] { return pp_copy(pp); }, r);
}

/* Copies are made by the million: the refusal's cleanup is a handler, which costs nothing
   until a refusal comes. */
term *term_copy(const term *t, ring *r)
{
    int *pp = pp_copy(t->pp);
    coeff c;
    try {
        c = coeff_copy(t->c, r);
    } catch (const std::bad_alloc &) {
        pp_free(pp);
        throw;
    }
    return term_made(c, [pp] { return pp; }, r);
}

void term_mul_inplace(term *t, const term *s, ring *r)
{
    r->ops.mul(&t->c, t->c, s->c, r);
    pp_mul_into(t->pp, s->pp);
    t->next = nullptr;
}

term *term_square(const term *t, ring *r)
{
    coeff c = coeff_mul_new(t->c, t->c, r);
    if (r->ops.is_zero(c)) {
        coeff_free(&c, r);
        return nullptr;
    }
    return term_made(c, [t] { return pp_mul(t->pp, t->pp); }, r);
}

term *term_neg_copy(const term *t, ring *r)
{
    return term_of_copy(coeff_neg_new(t->c, r), t->pp, r);
}

term *term_map(const term *t, ring *from, ring *to, const int *map)
{
    coeff c = coeff_copy(t->c, to);
    return term_made(c, [&] { return pp_remap(t->pp, from->weights, to->weights, map); }, to);
}

int term_is_pure_power(const term *t)
{
    return pp_is_pure_power(t->pp);
}

/* --- merges ------------------------------------------------------------------------------ */

static inline int term_cmp(const term *a, const term *b, ring *r)
{
    return r->term_cmp(a->pp, b->pp, r);
}

/* A coefficient sum refused memory: the terms merged so far, p's rest and q's rest are
   freed, so that both arguments are gone as on success (callers keep no pointer into them). */
static void merge_refused(term *tail, poly *p, poly *q, ring *r)
{
    tail->next = p;
    poly_free(poly_head.next, r);
    poly_free(q, r);
}

/* Terms merged or copied between two looks at the interrupt flag by the operations on
 * values (a million terms of a sum or a copy took up to a second). */
enum { COPY_POLL_TERMS = 4096 };

/* *sum := p + q, taking both.  The polled merge looks at the interrupt flag every
 * COPY_POLL_TERMS terms: on an interruption it hands every term of both, merged or not,
 * to the release after the statement's error and answers false (*sum untouched). */
template <bool polled>
static bool merge_inplace(poly *p, poly *q, poly **sum, ring *r)
{
    term *tail = &poly_head;
    try {
        for (unsigned count = 1; p && q; count++) {
            if (polled && count % COPY_POLL_TERMS == 0 && interrupt_pending()) {
                tail->next = p;
                poly_free_later(poly_head.next, r);
                poly_free_later(q, r);
                return false;
            }
            switch (term_cmp(p, q, r)) {
            case 1:
                tail = tail->next = p;
                p = p->next;
                break;
            case 2:
                tail = tail->next = q;
                q = q->next;
                break;
            default: {
                term *p_next = p->next, *q_next = q->next;
                r->ops.add(&p->c, p->c, q->c, r);
                if (r->ops.is_zero(p->c)) term_free(p, r);
                else tail = tail->next = p;
                term_free(q, r);
                p = p_next;
                q = q_next;
            }
            }
        }
    } catch (const std::bad_alloc &) {
        merge_refused(tail, p, q, r);
        throw;
    }
    tail->next = p ? p : q;
    *sum = poly_head.next;
    return true;
}

poly *poly_add_inplace(poly *p, poly *q, ring *r)
{
    poly *sum;
    merge_inplace<false>(p, q, &sum, r);
    return sum;
}

/* The partial result of a polled operation, freed on its interruption. */
static poly *poly_interrupted(poly *partial, ring *r)
{
    poly_free(partial, r);
    if (!math_error) math_error_interrupted();
    return nullptr;
}

poly *poly_add(const poly *p, const poly *q, ring *r)
{
    term head = {0, nullptr, nullptr};
    term *tail = &head;
    on_refusal release([&head, r] { poly_free(head.next, r); });   /* the terms made so far */
    for (unsigned count = 1; p && q; count++) {
        if (count % COPY_POLL_TERMS == 0 && interrupt_pending()) {
            tail->next = nullptr;
            return poly_interrupted(head.next, r);
        }
        switch (term_cmp(p, q, r)) {
        case 1:
            tail = tail->next = term_copy(p, r);
            p = p->next;
            break;
        case 2:
            tail = tail->next = term_copy(q, r);
            q = q->next;
            break;
        default: {
            coeff c = coeff_add_new(p->c, q->c, r);
            if (r->ops.is_zero(c)) coeff_free(&c, r);
            else tail = tail->next = term_of_copy(c, p->pp, r);
            p = p->next;
            q = q->next;
        }
        }
    }
    tail->next = nullptr;
    /* the copy merges nothing, so the head's tail survives it */
    const poly *left = p ? p : q;
    poly *rest = poly_copy_polled(left, r);
    if (left && !rest) return poly_interrupted(head.next, r);
    tail->next = rest;
    return head.next;
}

/* s*p, one term of it: a copy of p when s is null; null when the coefficient vanishes. */
static term *term_times(const term *p, const term *s, ring *r)
{
    if (!s) return term_copy(p, r);
    coeff c;
    r->ops.init(&c);
    r->ops.mul(&c, p->c, s->c, r);
    if (r->ops.is_zero(c)) {
        r->ops.clear(&c);
        return nullptr;
    }
    return term_made(c, [p, s] { return pp_mul(p->pp, s->pp); }, r);
}

/* The next term of s*p at or after *p, advancing *p past it; null at the end. */
static term *term_times_next(const term **p, const term *s, ring *r)
{
    term *t = nullptr;
    while (*p && !t) {
        t = term_times(*p, s, r);
        *p = (*p)->next;
    }
    return t;
}

/* Terms with huge coefficients cost a large gcd each, so a few of them already take long. */
enum { LINCOMB_POLL_TERMS = 16 };

poly *poly_lincomb_polled(const poly *p, const term *s, const poly *q, const term *t, ring *r)
{
    term head, *tail = &head;
    head.next = nullptr;
    term *a = term_times_next(&p, s, r), *b = term_times_next(&q, t, r);
    for (unsigned count = 1; a || b; count++) {
        if (count % LINCOMB_POLL_TERMS == 0 && interrupt_pending()) {
            tail->next = nullptr;
            poly_free(head.next, r);
            if (a) term_free(a, r);
            if (b) term_free(b, r);
            return nullptr;
        }
        int order = !b ? 1 : !a ? 2 : term_cmp(a, b, r);
        if (order == 1) {
            tail = tail->next = a;
            a = term_times_next(&p, s, r);
        } else if (order == 2) {
            tail = tail->next = b;
            b = term_times_next(&q, t, r);
        } else {
            r->ops.add(&a->c, a->c, b->c, r);
            term_free(b, r);
            if (r->ops.is_zero(a->c)) term_free(a, r);
            else tail = tail->next = a;
            a = term_times_next(&p, s, r);
            b = term_times_next(&q, t, r);
        }
    }
    tail->next = nullptr;
    return head.next;
}

static void merge_shifted_walk(term *&tail, poly *&p, const int *m, poly *&q, int subtract, ring *r);

/* The shifted merge of p with m*q or -(m*q): q's terms are shifted (and, for the
 * difference, negated) only when the walk reaches them. */
static poly *merge_shifted(poly *p, const int *m, poly *q, int subtract, ring *r)
{
    term *tail = &poly_head;
    if (q) pp_mul_into(q->pp, m);
    try {
        merge_shifted_walk(tail, p, m, q, subtract, r);
    } catch (const std::bad_alloc &) {
        merge_refused(tail, p, q, r);
        throw;
    }
    if (p) {
        tail->next = p;
        return poly_head.next;
    }
    tail->next = q;
    for (; q; q = q->next) {   /* q's first term is already shifted */
        if (subtract) r->ops.neg_in_place(&q->c, r);
        if (q->next) pp_mul_into(q->next->pp, m);
    }
    return poly_head.next;
}

/* The walk of merge_shifted while both lists have terms; tail, p and q follow it. */
static void merge_shifted_walk(term *&tail, poly *&p, const int *m, poly *&q, int subtract, ring *r)
{
    while (p && q) {
        int order = term_cmp(p, q, r);
        if (order == 1) {
            tail = tail->next = p;
            p = p->next;
            continue;
        }
        term *q_next = q->next;
        if (order == 2) {
            if (subtract) r->ops.neg_in_place(&q->c, r);
            tail = tail->next = q;
        } else {
            term *p_next = p->next;
            if (subtract) r->ops.sub(&p->c, p->c, q->c, r);
            else r->ops.add(&p->c, p->c, q->c, r);
            if (r->ops.is_zero(p->c)) term_free(p, r);
            else tail = tail->next = p;
            term_free(q, r);
            p = p_next;
        }
        q = q_next;
        if (q) pp_mul_into(q->pp, m);
    }
}

poly *poly_add_pp_mul_inplace(poly *p, const int *m, poly *q, ring *r)
{
    return merge_shifted(p, m, q, 0, r);
}

poly *poly_sub_pp_mul_inplace(poly *p, const int *m, poly *q, ring *r)
{
    return merge_shifted(p, m, q, 1, r);
}

poly *poly_sub_take(poly *f, poly *g, ring *r)
{
    poly_negate_inplace(g, r);
    return poly_add_inplace(f, g, r);
}

poly *poly_insert_term(poly *p, term *t, ring *r)
{
    term **link = &p;
    while (*link) {
        int order = term_cmp(t, *link, r);
        if (order == 1) break;
        if (order == 0) {
            term *hit = *link;
            r->ops.add(&hit->c, hit->c, t->c, r);
            term_free(t, r);
            if (r->ops.is_zero(hit->c)) {
                *link = hit->next;
                term_free(hit, r);
            }
            return p;
        }
        link = &(*link)->next;
    }
    t->next = *link;
    *link = t;
    return p;
}

poly *poly_insert_terms(poly *p, poly *q, ring *r)
{
    while (p) {
        term *next = p->next;
        p->next = nullptr;
        q = poly_insert_term(q, p, r);
        p = next;
    }
    return q;
}

poly *poly_sort_inplace(poly **p, ring *from, ring *to)
{
    (void)from;
    *p = poly_insert_terms(*p, nullptr, to);
    return *p;
}

/* --- products ------------------------------------------------------------------------------ */

poly *poly_mul_term_inplace(poly *p, const term *t, ring *r)
{
    for (term *s = p; s; s = s->next) {
        r->ops.mul(&s->c, s->c, t->c, r);
        pp_mul_into(s->pp, t->pp);
    }
    return p;
}

/* A refused term frees the ones made (each new term ends the chain). */
poly *poly_mul_term(const poly *p, const term *t, ring *r)
{
    term *tail = &poly_head;
    tail->next = nullptr;
    try {
        for (; p; p = p->next) {
            coeff c = coeff_mul_new(p->c, t->c, r);
            tail = tail->next = term_made(c, [p, t] { return pp_mul(p->pp, t->pp); }, r);
        }
    } catch (const std::bad_alloc &) {
        poly_free(poly_head.next, r);
        throw;
    }
    tail->next = nullptr;
    return poly_head.next;
}

poly *poly_mul_pp_inplace(poly *p, const int *m, ring *r)
{
    (void)r;
    for (term *s = p; s; s = s->next) pp_mul_into(s->pp, m);
    return p;
}

poly *poly_mul_coeff_inplace(poly *p, coeff c, ring *r)
{
    for (term *s = p; s; s = s->next) r->ops.mul(&s->c, s->c, c, r);
    return p;
}

poly *poly_drop_zero_coeffs(poly *p, ring *r)
{
    term **link = &p;
    while (*link) {
        term *t = *link;
        if (r->ops.is_zero(t->c)) {
            *link = t->next;
            term_free(t, r);
        } else {
            link = &t->next;
        }
    }
    return p;
}

/* --- sums of many polynomials ------------------------------------------------------------- */

void poly_sum_init(poly_sum *s)
{
    for (poly *&level : s->pending) level = nullptr;
}

void poly_sum_add(poly_sum *s, poly *p, ring *r)
{
    int k = 0;
    for (; k < POLY_SUM_LEVELS - 1 && s->pending[k]; k++) p = poly_add_inplace(hand_over(s->pending[k]), p, r);
    s->pending[k] = poly_add_inplace(hand_over(s->pending[k]), p, r);   /* takes both, also refused */
}

poly *poly_sum_take(poly_sum *s, ring *r)
{
    poly *total = nullptr;
    for (poly *&level : s->pending) total = poly_add_inplace(hand_over(level), total, r);
    return total;
}

void poly_sum_clear(poly_sum *s, ring *r)
{
    for (poly *&level : s->pending) level = poly_free(level, r);
}

void poly_sum_free_later(poly_sum *s, ring *r)
{
    for (poly *&level : s->pending) poly_free_later(hand_over(level), r);
}

static int poly_sum_interrupted(poly_sum *s, ring *r)
{
    poly_sum_free_later(s, r);
    if (!math_error) math_error_interrupted();
    return 0;
}

int poly_sum_add_polled(poly_sum *s, poly *p, ring *r)
{
    int k = 0;
    for (; k < POLY_SUM_LEVELS - 1 && s->pending[k]; k++)
        if (!merge_inplace<true>(hand_over(s->pending[k]), p, &p, r)) return poly_sum_interrupted(s, r);
    if (!merge_inplace<true>(hand_over(s->pending[k]), p, &s->pending[k], r)) return poly_sum_interrupted(s, r);
    return 1;
}

poly *poly_sum_take_polled(poly_sum *s, ring *r)
{
    poly *total = nullptr;
    for (poly *&level : s->pending)
        if (!merge_inplace<true>(hand_over(level), total, &total, r)) {
            poly_sum_interrupted(s, r);
            return nullptr;
        }
    return total;
}

void poly_negate_inplace(poly *p, ring *r)
{
    for (; p; p = p->next) r->ops.neg_in_place(&p->c, r);
}

/* --- creation, copy and release ---------------------------------------------------------------- */

/* A refused copy frees the terms made (each new term ends the chain). */
poly *poly_copy(const poly *p, ring *r)
{
    term head = {0, nullptr, nullptr};
    term *tail = &head;
    try {
        for (; p; p = p->next) tail = tail->next = term_copy(p, r);
    } catch (const std::bad_alloc &) {
        poly_free(head.next, r);
        throw;
    }
    return head.next;
}

poly *poly_copy_polled(const poly *p, ring *r)
{
    term head = {0, nullptr, nullptr};
    term *tail = &head;
    try {
        for (unsigned count = 1; p; p = p->next, count++) {
            if (count % COPY_POLL_TERMS == 0 && interrupt_pending()) {
                tail->next = nullptr;
                return poly_interrupted(head.next, r);
            }
            tail = tail->next = term_copy(p, r);
        }
    } catch (const std::bad_alloc &) {
        poly_free(head.next, r);
        throw;
    }
    return head.next;
}

/* A release of millions of terms takes seconds: an interruption that comes meanwhile
 * leaves the rest to the release after the statement's error. */
poly *poly_free(poly *p, ring *r)
{
    for (unsigned count = 1; p; count++) {
        if (count % COPY_POLL_TERMS == 0 && interrupt_pending()) {
            poly_free_later(p, r);
            break;
        }
        p = poly_free_head(p, r);
    }
    return nullptr;
}

/* context: the coefficients' clear, all a term's release needs of its ring.  The ring itself
 * may be gone by the time the release runs: a reduction over Q or a power under Lex works in
 * a copy of the session's ring made for it alone (gb_integer_view, lex_twin), which neither
 * counts references nor outlives the computation. */
static void poly_release(void *what, void *context)
{
    coeff_clear_fn clear = reinterpret_cast<coeff_clear_fn>(context);
    for (poly *p = static_cast<poly *>(what); p;) {
        term *rest = p->next;
        term_free_with(p, clear);
        p = rest;
    }
}

void poly_free_later(poly *p, ring *r)
{
    if (p) release_later(poly_release, p, reinterpret_cast<void *>(r->ops.clear));
}

poly *poly_free_head(poly *p, ring *r)
{
    term *rest = p->next;
    term_free(p, r);
    return rest;
}

poly *poly_from_coeff(coeff c, ring *r)
{
    if (r->ops.is_zero(c)) {
        coeff_free(&c, r);
        return nullptr;
    }
    try {   /* c is taken also when refused */
        int *pp = pp_new(r->nvars);
        try {
            return term_new(c, pp);
        } catch (const std::bad_alloc &) {
            pp_free(pp);
            throw;
        }
    } catch (const std::bad_alloc &) {
        coeff_free(&c, r);
        throw;
    }
}

poly *poly_indet_power(int i, int a, ring *r)
{
    return term_made(coeff_one(r), [i, a, r] {
        int *pp = pp_new(r->nvars);
        pp[i + 1] = a * r->weights[i + 1];
        pp[0] = pp[i + 1];
        return pp;
    }, r);
}

poly *poly_map(const poly *p, ring *from, ring *to, const int *map)
{
    poly_sum sum;
    poly_sum_init(&sum);
    on_refusal clear_sum([&] { poly_sum_clear(&sum, to); });
    for (; p; p = p->next) {
        term *t = term_map(p, from, to, map);
        if (to->ops.is_zero(t->c)) term_free(t, to);
        else if (!poly_sum_add_polled(&sum, t, to)) return nullptr;
    }
    return poly_sum_take_polled(&sum, to);
}

poly *poly_random_coeffs(const poly *p, ring *r)
{
    term head = {0, nullptr, nullptr};
    term *tail = &head;
    on_refusal free_made([&] { poly_free(head.next, r); });
    for (; p; p = p->next) {
        coeff c = coeff_random(r);
        if (r->ops.is_zero(c)) coeff_free(&c, r);
        else tail = tail->next = term_of_copy(c, p->pp, r);
    }
    return head.next;
}

/* --- queries ---------------------------------------------------------------------------------- */

static inline int term_degree(const term *t) { return t->pp ? t->pp[0] : 0; }

int poly_equal(const poly *p, const poly *q, ring *r)
{
    for (; p && q; p = p->next, q = q->next) {
        if (term_degree(p) != term_degree(q) || !pp_equal(p->pp, q->pp)) return 0;
        if (!r->ops.equal(p->c, q->c)) return 0;
    }
    return !p && !q;
}

int poly_len(const poly *p)
{
    int n = 0;
    for (; p; p = p->next) n++;
    return n;
}

int poly_deg(const poly *p)
{
    int d = 0;
    for (; p; p = p->next)
        if (term_degree(p) > d) d = term_degree(p);
    return d;
}

int poly_homog_deg(const poly *p)
{
    if (!p) return -1;
    int d = term_degree(p);
    return poly_all_deg(p, d) ? d : -2;
}

int poly_all_deg(const poly *p, int d)
{
    for (; p; p = p->next)
        if (term_degree(p) != d) return 0;
    return 1;
}

/* Row k of the grading applied to the true exponents of pp. */
static long long pp_row_degree(const int *pp, const int *row, const ring *r)
{
    long long d = 0;
    for (int j = 1; j <= r->nvars; j++) d += (long long)(pp[j] / r->weights[j]) * row[j];
    return d;
}

/* The lexicographically largest weight vector of the terms under the ring's grading;
 * on a tie the later term's vector wins. */
int *poly_mdeg(const poly *p, ring *r)
{
    const ivec_array *w = r->weight_matrix;
    int rows = w ? w->count : 0;
    int *best = ivec_new(rows), *cur = ivec_new(rows);
    for (int k = 1; k <= rows; k++) best[k] = 0;
    for (; p; p = p->next) {
        for (int k = 1; k <= rows; k++) cur[k] = (int)pp_row_degree(p->pp, w->rows[k - 1], r);
        if (ivec_cmp_lex(best, cur) != 1)
            for (int k = 1; k <= rows; k++) best[k] = cur[k];
    }
    ivec_free(cur);
    return best;
}

long poly_size(const poly *p, ring *r)
{
    long size = 0;
    for (; p; p = p->next) size += coeff_size_estimate(p->c, r) + 4L * r->nvars + 16;
    return size;
}

term *poly_last_term(poly *p)
{
    if (!p) return nullptr;
    while (p->next) p = p->next;
    return p;
}

poly *poly_reverse(poly *p)
{
    term *reversed = nullptr;
    while (p) {
        term *next = p->next;
        p->next = reversed;
        reversed = p;
        p = next;
    }
    return reversed;
}

int poly_is_zero(const poly *p) { return p == nullptr; }

int poly_is_one(const poly *p, ring *r)
{
    return p && term_degree(p) == 0 && r->ops.is_one(p->c);
}

int poly_is_term(const poly *p, ring *r)
{
    return p && !p->next && r->ops.is_one(p->c);
}

int poly_indet_index(const poly *p, ring *r)
{
    if (!p || p->next || !p->pp) return -1;
    int found = -1;
    for (int i = 1; i <= r->nvars; i++) {
        if (p->pp[i] == 0) continue;
        if (found >= 0 || p->pp[i] != r->weights[i]) return -1;
        found = i - 1;
    }
    return found;
}

/* --- exponent bounds --------------------------------------------------------------------------- */

int poly_product_fits(const poly *p, const poly *q)
{
    return (long long)poly_deg(p) + poly_deg(q) <= INT32_MAX;
}
