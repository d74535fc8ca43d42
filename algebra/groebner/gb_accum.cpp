// The reduction accumulator and the full reduction of one-component elements that uses it.
#include "algebra/groebner/gb_accum.h"

#include <cstdint>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/groebner/evector.h"
#include "algebra/groebner/gb_core.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/strategy_table.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/error.h"

/* --- the accumulator ------------------------------------------------------------------------ */

static long gb_accum_capacity(int level) { return 4L << (2 * level); }

void gb_accum_init(gb_accum *a)
{
    for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
        a->bucket[i] = nullptr;
        a->length[i] = 0;
    }
}

void gb_accum_add(gb_accum *a, poly *p, long length, ring *r)
{
    if (!p) return;
    int i = 0;
    while (i < GB_ACCUM_LEVELS - 1 && length > gb_accum_capacity(i)) i++;
    for (;;) {
        a->bucket[i] = poly_add_inplace(a->bucket[i], p, r);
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

poly *gb_accum_take(gb_accum *a, ring *r)
{
    poly *sum = nullptr;
    for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
        if (a->bucket[i]) sum = poly_add_inplace(sum, a->bucket[i], r);
        a->bucket[i] = nullptr;
        a->length[i] = 0;
    }
    return sum;
}

/* --- the reducers of position 0 ---------------------------------------------------------------- */

/* A rule as the reduction reads it: the mask of its leading power product (one bit per
 * indeterminate among the first 32), the power product, and its tail's length once
 * known.  Kept in entry order, so the first hit is the rule slot 9 would find. */
struct gb_reducer {
    uint32_t  mask;
    const int *pp;
    evector  *rule;
    long      tail_length;   /* -1 until first needed */
};

static uint32_t gb_pp_mask(const int *pp)
{
    uint32_t mask = 0;
    int n = pp[-1] < 32 ? pp[-1] : 32;
    for (int i = 1; i <= n; i++)
        if (pp[i] != 0) mask |= 1u << (i - 1);
    return mask;
}

static void gb_reducers_collect(const module_rec *M, std::vector<gb_reducer> &out)
{
    if (!M->rules) return;
    for (vlist_atom *a = M->rules->first; a; a = a->next) {
        evector *r = a->value;
        if (r->lt_pos != 0 || !r->lt) continue;
        out.push_back({gb_pp_mask(r->lt->pp), r->lt->pp, r, -1});
    }
}

static gb_reducer *gb_reducers_find(std::vector<gb_reducer> &rules, const int *pp)
{
    uint32_t mask = gb_pp_mask(pp);
    for (gb_reducer &r : rules)
        if ((r.mask & ~mask) == 0 && pp_divides(r.pp, pp)) return &r;
    return nullptr;
}

/* --- the reduction ------------------------------------------------------------------------------ */

int gb_step_multiplier(term *t, const evector *rule, ring *R)
{
    if (!ring_coeffs_are_field(R)) {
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
    R->ops.div(&q, t->c, rule->lt->c, R);
    R->ops.neg_in_place(&q, R);
    R->ops.clear(&t->c);
    t->c = q;
    return !gb_failed();
}

static poly *gb_rule_tail(gb_reducer *r, ring *R)
{
    evector *rule = r->rule;
    if (!rule->tail) ev_split(rule, R);
    poly *tail = rule->tail && rule->tail->ncomps > 0 ? rule->tail->comps[0] : nullptr;
    if (r->tail_length < 0) r->tail_length = poly_len(tail);
    return tail;
}

enum { GB_POLL_STEPS = 64 };

int gb_reduce_loop_fast(module_rec *M, evector **ref)
{
    evector *e = *ref;
    ring *R = M->ring;
    const mvec *v = e->value ? e->value : e->tail;
    if (M->strategy[GB_ROLE_FIND_REDUCER] != 9 || M->strategy[GB_ROLE_REDUCE_STEP] != 10 ||
        !v || v->ncomps != 1 || (e->pending && e->pending->count > 1))
        return -1;
    if (gb_single_step && e->pending) return 0;
    int pos = 0;
    term *t = ev_pop_lt(e, &pos, R);
    if (!t) return 0;
    std::vector<gb_reducer> rules;
    gb_reducers_collect(M, rules);
    gb_accum acc;
    gb_accum_init(&acc);
    poly *rest = e->value->comps[0];
    e->value->comps[0] = nullptr;
    gb_accum_add(&acc, rest, poly_len(rest), R);
    int reduced = 0;
    for (long steps = 1; t; steps++) {
        gb_reducer *r = gb_reducers_find(rules, t->pp);
        if (r) {
            if (!gb_step_multiplier(t, r->rule, R)) {
                term_free(t, R);
                break;
            }
            poly *tail = gb_rule_tail(r, R);
            if (tail) gb_accum_add(&acc, poly_mul_term(tail, t, R), r->tail_length, R);
            term_free(t, R);
            reduced = 1;
        } else {
            ev_set_aside(e, t, 0, R);
        }
        t = nullptr;
        if (gb_single_step && e->pending) break;
        if (steps % GB_POLL_STEPS == 0 && gb_poll_interrupt()) break;
        t = gb_accum_pop_lead(&acc, R);
    }
    e->value->comps[0] = gb_accum_take(&acc, R);
    return reduced;
}
