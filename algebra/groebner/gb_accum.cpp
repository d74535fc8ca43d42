// The reduction accumulator, the reducers, the reduction loop over Z/(p), Z and the machine
// families, and the full reduction's choice of loop (over Q: gb_accum_q.cpp; packed over Z/(p):
// gb_accum_packed.cpp).
#include "algebra/groebner/gb_accum_internal.h"

#include <cstdint>
#include <new>
#include <vector>

/* --- the packed rule and the kernels a ring uses -------------------------------------------- */

ev_flat *gb_flat_make(const mvec *tail)
{
    int ncomps = tail ? tail->ncomps : 0;
    long count = 0;
    int width = 1;
    for (int c = 0; c < ncomps; c++) {
        const poly *p = tail->comps[c];
        count += poly_len(p);
        if (p) width = p->pp[-1] + 1;
    }
    size_t bytes = sizeof(ev_flat) + (size_t)(ncomps + 1) * sizeof(long) + (size_t)count * sizeof(coeff) +
                   (size_t)count * width * sizeof(int);
    ev_flat *f = (ev_flat *)mem_malloc(bytes);
    f->source = tail;
    f->first = ncomps ? tail->comps[0] : nullptr;
    f->ncomps = ncomps;
    f->bounds = (long *)(f + 1);
    f->count = count;
    f->width = width;
    f->lead = nullptr;
    f->packed = nullptr;
    f->unpackable = false;
    f->lead_inverse = 0;
    f->monic = nullptr;
    f->coeffs = (coeff *)(f->bounds + ncomps + 1);
    f->exps = (int *)(f->coeffs + count);
    int *out = f->exps;
    long k = 0;
    f->bounds[0] = 0;
    for (int c = 0; c < ncomps; c++) {
        for (const poly *p = tail->comps[c]; p; p = p->next, k++, out += width) {
            f->coeffs[k] = p->c;
            for (int i = 0; i < width; i++) out[i] = p->pp[i];
        }
        f->bounds[c + 1] = k;
    }
    return f;
}

void gb_flat_free(ev_flat *f)
{
    if (!f) return;
    if (f->lead) {
        bigint_free(f->lead);
        for (long k = 0; k < f->count; k++) bigint_free((mpz_ptr)f->coeffs[k]);
    }
    if (f->monic) {
        for (long k = 0; k < f->count; k++) bigrat_free(f->monic[k]);
        mem_free(f->monic);
    }
    mem_free(f->packed);
    mem_free(f);
}

/* t * (component c of the packed tail). */
template <class Coeffs>
static poly *gb_mul_term(const ev_flat *f, int c, const term *t, ring *r, long *length)
{
    if constexpr (std::is_same_v<Coeffs, coeffs_zp>) {
        zp_fixed_factor factor(t->c, r);
        return gb_mul_flat(f, c, t->pp, [&](coeff x) { return factor.times(x); }, r, length);
    } else {
        return gb_mul_flat(f, c, t->pp, [&](coeff x) { return Coeffs::mul(x, t->c, r); }, r, length);
    }
}

/* The kernels a ring uses, chosen once per reduction. */
struct gb_kernels {
    poly *(*merge)(poly *p, poly *q, ring *r);
    poly *(*mul_term)(const ev_flat *f, int c, const term *t, ring *r, long *length);
};

static gb_kernels gb_kernels_for(const ring *r)
{
    if (r->char_code >= 2) return {gb_merge_for<coeffs_zp>(r), gb_mul_term<coeffs_zp>};
    return {gb_merge_for<coeffs_ring>(r), gb_mul_term<coeffs_ring>};
}

/* --- the accumulator ------------------------------------------------------------------------ */

void gb_accum_init(gb_accum *a, ring *r)
{
    for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
        a->bucket[i] = nullptr;
        a->length[i] = 0;
    }
    a->merge = gb_kernels_for(r).merge;
}

void gb_accum_add(gb_accum *a, poly *p, long length, ring *r)
{
    if (!p) return;
    int i = 0;
    while (i < GB_ACCUM_LEVELS - 1 && length > gb_accum_capacity(i)) i++;
    for (;;) {
        a->bucket[i] = a->merge(hand_over(a->bucket[i]), p, r);   /* takes both, also refused */
        a->length[i] += length;
        if (a->length[i] <= gb_accum_capacity(i) || i == GB_ACCUM_LEVELS - 1) return;
        p = a->bucket[i];
        length = a->length[i];
        a->bucket[i] = nullptr;
        a->length[i] = 0;
        i++;
    }
}

term *gb_accum_pop_lead(gb_accum *a, ring *r)
{
    for (;;) {
        int best = -1;
        for (int i = 0; i < GB_ACCUM_LEVELS; i++)
            if (a->bucket[i] &&
                (best < 0 || r->term_cmp(a->bucket[i]->pp, a->bucket[best]->pp, r) == 1))
                best = i;
        if (best < 0) return nullptr;
        term *lead = a->bucket[best];
        a->bucket[best] = lead->next;
        a->length[best]--;
        lead->next = nullptr;
        /* Each bucket is strictly decreasing: only its head can equal the lead. */
        for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
            term *h = a->bucket[i];
            if (!h || r->term_cmp(h->pp, lead->pp, r) != 0) continue;
            r->ops.add(&lead->c, lead->c, h->c, r);
            a->bucket[i] = h->next;
            a->length[i]--;
            term_free(h, r);
        }
        if (!r->ops.is_zero(lead->c)) return lead;
        term_free(lead, r);
    }
}

void gb_accum_discard(gb_accum *a, ring *r)
{
    for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
        poly_free(a->bucket[i], r);
        a->bucket[i] = nullptr;
        a->length[i] = 0;
    }
}

poly *gb_accum_take(gb_accum *a, ring *r)
{
    poly *sum = nullptr;
    for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
        if (a->bucket[i]) sum = a->merge(sum, hand_over(a->bucket[i]), r);
        a->length[i] = 0;
    }
    return sum;
}

/* --- the reducers ------------------------------------------------------------------------------ */

/* The reducers of the rules list last collected, one list per position of the leading
 * term: collecting them for every reduction would walk the scattered atoms of the whole
 * list each time.  Valid while the list keeps its stamp (it has only grown at the end:
 * the new atoms follow last) and no leading term of a vector a list may hold has changed
 * (ev_lt_stamp). */
struct gb_reducer_cache {
    const vlist   *rules = nullptr;   /* borrowed; compared, never read unless valid */
    unsigned long  stamp = 0;
    unsigned long  lt_stamp = 0;
    int            count = 0;
    vlist_atom    *last = nullptr;    /* the last atom collected */
    gb_reducer_lists items;
};
static gb_reducer_cache gb_reducers;

void gb_reducers_forget(void)
{
    gb_reducers.rules = nullptr;
    gb_reducers.count = 0;
    gb_reducers.last = nullptr;
    gb_reducer_lists().swap(gb_reducers.items);   /* its blocks too: they were the run's */
}

static void gb_reducers_append(gb_reducer_cache &cache, vlist_atom *from)
{
    for (vlist_atom *a = from; a; a = a->next) {
        evector *r = a->value;
        if (r->lt && r->lt_pos >= 0) {   /* counted once it is in: a refused push leaves it out */
            if ((size_t)r->lt_pos >= cache.items.size()) cache.items.resize(r->lt_pos + 1);
            cache.items[r->lt_pos].push_back({gb_pp_mask(r->lt->pp), r->lt->pp, r});
        }
        cache.last = a;
        cache.count++;
    }
}

static gb_reducer_cache &gb_reducers_collect(const module_rec *M)
{
    gb_reducer_cache &cache = gb_reducers;
    const vlist *rules = M->rules;
    bool valid = rules && cache.rules == rules && cache.stamp == rules->stamp &&
                 cache.lt_stamp == ev_lt_stamp && cache.count <= rules->count;
    if (!valid) {
        cache.rules = rules;
        cache.stamp = rules ? rules->stamp : 0;
        cache.lt_stamp = ev_lt_stamp;
        cache.count = 0;
        cache.last = nullptr;
        for (std::vector<gb_reducer> &list : cache.items) list.clear();
        if (rules && rules->count) gb_reducers_append(cache, rules->first);
    } else if (cache.count < rules->count) {
        gb_reducers_append(cache, cache.count ? cache.last->next : rules->first);
    }
    return cache;
}

/* --- the reduction ------------------------------------------------------------------------------ */

int gb_step_multiplier(term *t, const evector *rule, ring *R, int field)
{
    if (!field) {
        coeff rem = coeff_rem_new(t->c, rule->lt->c, R);
        int exact = coeff_is_zero(rem, R);
        coeff_free(&rem, R);
        if (!exact) {
            math_error_set(error_by_name("CANNOT_DIV"));
            return 0;
        }
    }
    pp_div_to(t->pp, t->pp, rule->lt->pp);
    coeff q;
    R->ops.init(&q);
    try {
        R->ops.div(&q, t->c, rule->lt->c, R);
    } catch (const std::bad_alloc &) {
        R->ops.clear(&q);
        throw;
    }
    R->ops.neg_in_place(&q, R);
    R->ops.clear(&t->c);
    t->c = q;
    return !gb_failed();
}

int gb_reduce_value(evector *cv, term *t, evector *rule, ring *R)
{
    if (!rule->tail) ev_split(rule, R);
    if (!rule->tail || !gb_step_multiplier(t, rule, R, ring_coeffs_are_field(R))) return 0;
    mvec *product = mvec_mul_term(rule->tail, t, R);
    if (!cv->value) {
        try {
            cv->value = mvec_zero(product->ncomps);
        } catch (const std::bad_alloc &) {
            mvec_free(product, R);
            throw;
        }
    }
    cv->value = mvec_add_take(hand_over(cv->value), product, R);   /* takes both, also refused */
    return 1;
}

/* --- the rest of a vector under reduction (the shared part: gb_accum_internal.h) ---------------- */

struct gb_plain_sum {   /* Z/(p), Z and the machine families */
    gb_accum a;
    ring    *r;
    void  init(ring *R, ring *) { r = R, gb_accum_init(&a, R); }
    void  add(poly *p, long length) { gb_accum_add(&a, p, length, r); }
    term *pop() { return gb_accum_pop_lead(&a, r); }
    poly *take() { return gb_accum_take(&a, r); }
    void  clear() {}
    void  discard() { gb_accum_discard(&a, r); }
};

/* The syzygy vector of an element reduced by slot 11 (made from a pair): every step by a
 * rule carrying a syzygy vector adds the step's multiplier times that vector.  The
 * products are summed per component and added to the element's vector at the end, which
 * gives the same sum; the vector that results has the components and the shift list the
 * additions one by one would give it (the first of the widest vectors). */
struct gb_syz_follow {
    bool                  on = false;
    bool                  used = false;
    int                   width = 0;
    shift_list           *shifts = nullptr;   /* borrowed */
    gb_rest<gb_plain_sum> rest;
};

static void gb_syz_follow_init(gb_syz_follow &z, const module_rec *M, const evector *e)
{
    z.on = M->strategy[GB_ROLE_REDUCE_STEP] == 11 && e->flag == 1;
    if (!z.on) return;
    z.rest.R = z.rest.Z = M->ring;
    if (e->syz) {
        z.used = true;
        z.width = e->syz->ncomps;
        z.shifts = e->syz->shifts;
    }
}

/* + t * (the rule's syzygy vector), t the step's multiplier in the ring's coefficients. */
static void gb_syz_follow_add(gb_syz_follow &z, const evector *rule, const term *t)
{
    const mvec *v = rule->syz;
    if (!z.on || !v) return;
    if (!z.used || v->ncomps > z.width) {
        z.width = v->ncomps;
        z.shifts = v->shifts;
    }
    z.used = true;
    gb_rest_grow(z.rest, v->ncomps);
    for (int c = 0; c < v->ncomps; c++) {
        if (!v->comps[c]) continue;
        /* counted on the product, just made and so mostly in cache, not on the rule's vector */
        poly *product = poly_mul_term(v->comps[c], t, z.rest.R);
        z.rest.sums[c].add(product, poly_len(product));
    }
}

mvec *gb_syz_widen(evector *e, int width, shift_list *shifts)
{
    if (!e->syz) {
        e->syz = mvec_zero(width);
        e->syz->shifts = shift_list_ref(shifts);
    }
    mvec *v = e->syz;
    if (v->ncomps < width) {   /* a wider vector was added: the sum is that vector */
        mvec_grow(v, width, nullptr);
        shift_list_release(v->shifts);
        v->shifts = shift_list_ref(shifts);
    }
    return v;
}

static void gb_syz_follow_take(gb_syz_follow &z, evector *e)
{
    if (!z.used) return;
    ring *R = z.rest.R;
    mvec *v = gb_syz_widen(e, z.width, z.shifts);
    for (size_t c = 0; c < z.rest.sums.size(); c++) {
        poly *sum = z.rest.sums[c].take();
        v->comps[c] = poly_add_inplace(hand_over(v->comps[c]), sum, R);
        z.rest.sums[c].clear();
    }
}

/* The reduction loop over Z/(p), Z and the machine families: t is the head taken out of e
 * at position pos, e's value holds the rest. */
int gb_reduce_terms(module_rec *M, evector *e, term *t, int pos, gb_reducer_lists &rules)
{
    ring *R = M->ring;
    gb_kernels kernels = gb_kernels_for(R);
    int field = ring_coeffs_are_field(R);
    gb_rest<gb_plain_sum> rest;
    gb_syz_follow syz;
    int reduced = 0;
    try {
        gb_rest_init(rest, e->value, R, R);
        gb_syz_follow_init(syz, M, e);
        for (long steps = 1; t; steps++) {
            gb_reducer *r = gb_reducers_find(rules, t->pp, pos);
            if (r) {
                if (!gb_step_multiplier(t, r->rule, R, field)) break;
                const ev_flat *f = gb_rule_tail(r, R);
                gb_rest_fit(rest, f, r->rule);
                for (int c = 0; c < f->ncomps && !gb_failed(); c++) {
                    if (f->bounds[c] == f->bounds[c + 1]) continue;
                    long length = 0;
                    poly *product = kernels.mul_term(f, c, t, R, &length);
                    gb_rest_add(rest, c, product, length);
                }
                if (!gb_failed()) gb_syz_follow_add(syz, r->rule, t);
                term_free(t, R);
                t = nullptr;
                if (gb_failed()) break;
                reduced = 1;
            } else {
                term *aside = t;
                t = nullptr;
                ev_set_aside(e, aside, pos, R);
            }
            if (gb_reduce_pauses(e, steps)) break;
            t = gb_rest_pop(rest, &pos);
        }
        if (t) term_free(t, R);   /* a refused multiplier */
        t = nullptr;
        gb_rest_take(rest, e->value);
        gb_syz_follow_take(syz, e);
    } catch (const std::bad_alloc &) {
        if (t) term_free(t, R);
        gb_rest_discard(rest);
        gb_rest_discard(syz.rest);
        throw;
    }
    return reduced;
}

/* Undoes ev_pop_lt: the head t (taken) goes back where it was popped from. */
static void gb_unpop_lt(evector *e, term *t, int pos, bool split, ring *R)
{
    if (split) {
        e->tail = e->value;
        e->value = nullptr;
        term_free(t, R);
    } else {
        mvec_add_term_at(e->value, t, pos, R);
    }
}

int gb_reduce_loop_fast(module_rec *M, evector **ref)
{
    evector *e = *ref;
    ring *R = M->ring;
    const mvec *v = e->value ? e->value : e->tail;
    int step = M->strategy[GB_ROLE_REDUCE_STEP];
    if (M->strategy[GB_ROLE_FIND_REDUCER] != 9 || (step != 10 && step != 11) || !v) return -1;
    if (gb_single_step && e->pending) return 0;
    int pos = 0;
    bool split = e->tail && !e->value;
    term *t = ev_pop_lt(e, &pos, R);
    if (!t) return 0;
    gb_reducer_cache *rules;
    gb_syz_q_follow *syz = nullptr;
    try {
        rules = &gb_reducers_collect(M);
        if (R->char_code == CHAR_Q && step == 11 && e->flag == 1) syz = gb_syz_q_follow_new(R);
    } catch (const std::bad_alloc &) {
        term_free(t, R);
        throw;
    }
    if (R->char_code == CHAR_Q) {
        int reduced;
        try {
            reduced = gb_reduce_terms_q(M, e, t, pos, rules->items, syz);
            gb_syz_q_follow_end(hand_over(syz), reduced < 0 ? nullptr : e);   /* frees it, also refused */
        } catch (const std::bad_alloc &) {   /* e is whole without its head, which goes */
            gb_syz_q_follow_end(syz, nullptr);
            term_free(t, R);
            throw;
        }
        if (reduced >= 0) {
            term_free(t, R);
            return reduced;
        }
        gb_unpop_lt(e, t, pos, split, R);   /* given up: e as it was, to be reduced anew */
        return 0;
    }
    if (step == 10 && R->char_code >= 2 && R->char_code < (1 << 30) && ring_coeffs_are_field(R)) {
        int reduced = gb_reduce_terms_zp_packed(M, e, t, pos, rules->items);
        if (reduced >= 0) return reduced;
    }
    return gb_reduce_terms(M, e, t, pos, rules->items);
}
