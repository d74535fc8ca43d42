// Groebner strategies that follow syzygies: syzygy tracking, companion chains, truncated and
// Hilbert-driven steps, and the product rule.
#include "algebra/groebner/gb_core.h"
#include "algebra/groebner/gb_syz.h"
#include "algebra/groebner/strategy_table.h"

#include "algebra/bignum.h"
#include "algebra/coeff.h"
#include "algebra/groebner/gb_accum.h"
#include "algebra/groebner/evector.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/vlist.h"
#include "algebra/hilbert/module_series.h"
#include "algebra/hilbert/sppoly.h"
#include "algebra/hilbert/unipoly.h"
#include "algebra/mterm.h"
#include "algebra/mvec.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/base/error.h"
#include "interp/base/frontend.h"
#include "interp/base/pool.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

/* --- series-driven degrees ---------------------------------------------------------------- */

int gb_hilbert_next_degree(module_rec *M, int d, int *degree)
{
    *degree = d;
    if (!M->pseries || !M->pseries->num) return 0;
    SpPoly *S = module_pseries(M);
    if (!S) return 0;
    const unipoly *E = M->pseries->num;
    int top = S->num->degree > E->degree ? S->num->degree : E->degree;
    int64_t c = 0;
    for (int a = d < 0 ? 0 : d; a <= top; a++) {
        c = unipoly_coeff_diff_at(S->num, E, a);
        if (c != 0) {
            *degree = a;
            break;
        }
    }
    sppoly_free(S);
    return c > INT_MAX ? INT_MAX : c < INT_MIN ? INT_MIN : (int)c;
}

int gb_syz_step(module_rec *M, int d)
{
    if (!M->syz) return 0;
    if (module_pseries_trunc(M, d - 1) < 0 || module_pseries_trunc(M->syz, d) < 0) return 0;
    if (!M->pseries || !M->syz->pseries) return 0;
    int64_t c = unipoly_coeff_sum_at(M->pseries->num, M->syz->pseries->num, d);
    return c > INT_MAX ? INT_MAX : c < INT_MIN ? INT_MIN : (int)c;
}

/* --- helpers ------------------------------------------------------------------------------- */

/* The syz vector of e: taken when e is not shared, else copied. */
static mvec *gb_syz_of(evector *e, ring *r)
{
    if (e->refcount != 1) return mvec_copy(e->syz, r);
    mvec *z = e->syz;
    e->syz = nullptr;
    return z;
}

static int gb_has_syz(const evector *e)
{
    return e->syz && !mvec_is_zero(e->syz);
}

/* Fresh lists, and a new companion of one component per generator whose gens is empty. */
static void gb_fresh_lists(module_rec *M)
{
    ring *R = M->ring;
    ev_release(M->cv, R);
    M->cv = nullptr;
    vlist_free(&M->gbasis, R);
    vlist_free(&M->rules, R);
    vlist_free(&M->min_gens, R);
    M->gbasis = vlist_new();
    M->rules = vlist_new();
    M->min_gens = vlist_new();
}

static void gb_start_lists(module_rec *M)
{
    ring *R = M->ring;
    gb_fresh_lists(M);
    module_rec *old = M->syz;
    M->syz = nullptr;
    module_release(old, R);
    M->syz = module_new(module_gens_count(M), R);
    M->syz->gens = vlist_new();
    M->syz->parent = M;
}

/* The index (1-based) of the first indeterminate of pp; n + 1 for the power product 1. */
static int gb_pp_first_indet(const int *pp)
{
    int n = pp_count(pp);
    for (int i = 1; i <= n; i++)
        if (pp[i] != 0) return i;
    return n + 1;
}

/* --- pair to element (s1) and reduction step (s6) ----------------------------------------- */

static evector *gb_pair_svector_syz(module_rec *M, gb_pair *p)       /* 8 */
{
    evector *e = gb_svector_syz(p, M->ring);
    if (e) e->flag = 1;
    return e;
}

/* The syzygy of a step, syz(cv) + t' * syz(rule) with t' the step's multiplier.  The
 * product t' * syz(rule) is made before the value changes: with huge coefficients it alone
 * may take seconds, and it is the part that polls.  On an interruption the step is given
 * up: t, popped from cv's value by the caller, goes back there, and cv is as it was before
 * the step.  Once the value step succeeds the product is merged into syz(cv) in place:
 * syz(cv) grows with every step, and copying it each time cost more than the step. */
static void gb_reduce_step_syz(module_rec *M, evector **ref, term *t, evector *r)   /* 11 */
{
    ring *R = M->ring;
    evector *cv = *ref;
    if (cv->flag != 1 || !r->syz) {
        gb_reduce_value(cv, t, r, R);
        return;
    }
    if (!r->tail) ev_split(r, R);
    term *m = term_copy(t, R);
    mvec *syz = nullptr;
    if (r->tail && gb_step_multiplier(m, r, R, ring_coeffs_are_field(R))) {
        syz = mvec_lincomb_polled(nullptr, nullptr, r->syz, m, R);
        if (!syz) mvec_add_term_at(cv->value, term_copy(t, R), r->lt_pos, R);
    }
    term_free(m, R);
    if (!syz) return;
    if (!gb_reduce_value(cv, t, r, R)) {
        mvec_free(syz, R);
        return;
    }
    cv->syz = cv->syz ? mvec_add_take(hand_over(cv->syz), syz, R) : syz;
}

/* --- the syzygy of a fraction-free reduction over Q ------------------------------------------
 * Made step by step, the syzygy costs a gcd for every coefficient of every product of the
 * rule's rational syzygy by the step's rational factor, and another for every sum.  The
 * reduction over Q runs fraction-free (gb_accum.cpp), and so does its syzygy: the steps'
 * multiples are summed as scale * Z with integer Z, each rule's syzygy taken as content *
 * (an integer vector Zr, made once per reduction).  A step with rational factor f (head
 * over the rule's leading coefficient, negated) adds f * content * m * Zr: with
 * f * content / scale = p / q, Z := q * Z + p * m * Zr and scale := scale / q, the factor q
 * waiting in the sums' buckets.  The sum turns rational once, at the end, and is added to
 * the element's syzygy: the same vector as the steps one by one give.  Ctrl-C stops the
 * follower with its reduction, which then leaves the element as it was. */

struct gb_syz_q_rule {
    mpq_t content;
    mvec *integers;   /* coefficients of the integer view */
};

struct gb_syz_q_follow {
    ring *R;
    ring  Z;
    mpq_t scale;      /* of the sums */
    mpq_t factor;
    mpz_t work;
    size_t content_bits = 64;
    std::vector<gb_q_accum *> sums;   /* one per component */
    std::vector<poly *> finished;     /* owned: the rational sums, once finished */
    bool  used = false;
    int   width = 0;
    shift_list *shifts = nullptr;     /* borrowed: of the first of the widest vectors added */
    std::unordered_map<const evector *, gb_syz_q_rule> rules;
};

gb_syz_q_follow *gb_syz_q_follow_new(ring *R)
{
    gb_syz_q_follow *z = new gb_syz_q_follow;
    z->R = R;
    z->Z = gb_integer_view(R);
    int made = 0;   /* a rational's denominator takes memory at once */
    try {
        mpq_init(z->scale);
        made++;
        mpq_init(z->factor);
    } catch (const std::bad_alloc &) {
        if (made) mpq_clear(z->scale);
        delete z;
        throw;
    }
    mpz_init(z->work);
    return z;
}

/* The integer form of the rule's syzygy, made on its first use in this reduction; null
 * when Ctrl-C stopped the making (nothing kept).  The entry joins the table whole (a refused
 * allocation frees what was made, or leaves an entry that gb_syz_q_follow_end frees). */
static gb_syz_q_rule *gb_syz_q_rule_of(gb_syz_q_follow *z, const evector *rule)
{
    auto known = z->rules.find(rule);
    if (known != z->rules.end()) return &known->second;
    const mvec *v = rule->syz;
    mpz_t l, g;
    mpz_inits(l, g, nullptr);
    mvec *integers = nullptr;
    on_refusal drop([&] {
        mvec_free(integers, &z->Z);
        mpz_clears(l, g, nullptr);
    });
    if (gb_q_content(nullptr, v, l, g)) {
        integers = mvec_zero(v->ncomps);
        for (int c = 0; c < v->ncomps && !gb_failed(); c++)
            integers->comps[c] = gb_q_poly_integers(v->comps[c], l, g, &z->Z);
    }
    gb_syz_q_rule *form = nullptr;
    if (integers && !gb_failed()) {
        form = &z->rules[rule];   /* zeroed, which the end frees as it frees a whole one */
        form->integers = hand_over(integers);
        mpq_init(form->content);
        mpq_set_num(form->content, g);
        mpq_set_den(form->content, l);
        mpq_canonicalize(form->content);
    } else {
        mvec_free(integers, &z->Z);
        integers = nullptr;
    }
    mpz_clears(l, g, nullptr);
    return form;
}

/* f grown for f * x or f / x (bigint_reserve): a refusal then leaves it whole, and the
   follower's end frees it once. */
static void room_for_product(mpq_ptr f, mpq_srcptr x)
{
    size_t wide = std::max(mpz_size(mpq_numref(x)), mpz_size(mpq_denref(x)));
    bigint_reserve(mpq_numref(f), mpz_size(mpq_numref(f)) + wide);
    bigint_reserve(mpq_denref(f), mpz_size(mpq_denref(f)) + wide);
}

void gb_syz_q_follow_step(gb_syz_q_follow *z, const evector *rule, const term *head, mpq_srcptr scale)
{
    const mvec *v = rule->syz;
    if (!v) return;
    gb_syz_q_rule *form = gb_syz_q_rule_of(z, rule);
    if (!form) return;
    mpq_ptr f = z->factor;
    mpq_set_z(f, (mpz_srcptr)head->c);
    room_for_product(f, scale);
    mpq_mul(f, f, scale);
    room_for_product(f, (mpq_srcptr)rule->lt->c);
    mpq_div(f, f, (mpq_srcptr)rule->lt->c);
    mpq_neg(f, f);
    room_for_product(f, form->content);
    mpq_mul(f, f, form->content);
    if (z->used) {
        room_for_product(f, z->scale);
        mpq_div(f, f, z->scale);
    } else {
        mpq_swap(z->scale, f);
        mpq_set_ui(f, 1, 1);
    }
    if (!z->used || v->ncomps > z->width) {
        z->width = v->ncomps;
        z->shifts = v->shifts;
    }
    z->used = true;
    if ((int)z->sums.size() < v->ncomps) z->sums.reserve(v->ncomps);   /* a push then never fails */
    while ((int)z->sums.size() < v->ncomps) z->sums.push_back(gb_q_accum_new(&z->Z, z->R));
    if (mpz_cmp_ui(mpq_denref(f), 1) != 0) {
        for (gb_q_accum *sum : z->sums) gb_q_accum_scale(sum, mpq_denref(f));
        bigint_reserve(mpq_denref(z->scale), mpz_size(mpq_denref(z->scale)) + mpz_size(mpq_denref(f)));
        mpz_mul(mpq_denref(z->scale), mpq_denref(z->scale), mpq_denref(f));
        mpq_canonicalize(z->scale);
    }
    term *m = term_made((coeff)bigint_copy(mpq_numref(f)), [&] { return pp_div(head->pp, rule->lt->pp); }, &z->Z);
    on_refusal drop([&] {
        if (m) term_free(m, &z->Z);
    });
    for (int c = 0; c < v->ncomps; c++) {
        const poly *zr = form->integers->comps[c];
        if (!zr) continue;
        /* counted on the product, just made and so mostly in cache */
        poly *product = poly_mul_term(zr, m, &z->Z);
        gb_q_accum_add(z->sums[c], product, poly_len(product));   /* takes product, also refused */
    }
    term_free(hand_over(m), &z->Z);
    if (mpz_sizeinbase(mpq_denref(z->scale), 2) > z->content_bits) {
        gb_q_accums_take_content(z->sums.data(), z->sums.size(), z->scale, z->work);
        z->content_bits = 4 * mpz_sizeinbase(mpq_denref(z->scale), 2) + 256;
    }
}

bool gb_syz_q_follow_finish(gb_syz_q_follow *z)
{
    z->finished.reserve(z->sums.size());   /* so that a push never fails: a sum is kept or not */
    for (gb_q_accum *sum : z->sums) {
        poly *p = gb_q_accum_take(sum);
        if (gb_failed()) {   /* Ctrl-C: the integers of p, half settled */
            poly_free(p, &z->Z);
            return false;
        }
        p = gb_q_poly_to_rationals(p, z->scale, z->R, &z->Z);   /* takes p, also refused */
        if (gb_failed()) return false;
        z->finished.push_back(p);
    }
    return true;
}

/* The finished sums added to e's syzygy vector, each leaving z as it goes in. */
static void gb_syz_q_follow_add_to(gb_syz_q_follow *z, evector *e)
{
    mvec *v = gb_syz_widen(e, z->width, z->shifts);
    for (size_t c = 0; c < z->finished.size(); c++)   /* takes both, also refused */
        v->comps[c] = poly_add_inplace(hand_over(v->comps[c]), hand_over(z->finished[c]), z->R);
}

void gb_syz_q_follow_end(gb_syz_q_follow *z, evector *e)
{
    if (!z) return;
    try {
        if (e && z->used) gb_syz_q_follow_add_to(z, e);
    } catch (const std::bad_alloc &) {
        gb_syz_q_follow_end(z, nullptr);
        throw;
    }
    for (poly *p : z->finished) poly_free(p, z->R);
    for (gb_q_accum *sum : z->sums) gb_q_accum_free(sum);
    for (auto &entry : z->rules) {
        mvec_free(entry.second.integers, &z->Z);
        mpq_clear(entry.second.content);
    }
    mpq_clears(z->scale, z->factor, nullptr);
    mpz_clear(z->work);
    delete z;
}

/* --- zero results (s3) ---------------------------------------------------------------------- */

static void gb_zero_elem_to_syz_shifted(module_rec *M, evector *e)   /* 5 */
{
    ring *R = M->ring;
    evector *z = nullptr;
    on_refusal drop([&] {   /* e was to be taken: it goes, with the syzygy made of it */
        ev_release(z, R);
        ev_release(e, R);
    });
    if (e->flag == 1 && gb_has_syz(e) && M->syz) {
        mvec *v = gb_syz_of(e, R);
        try {
            mvec_set_shifts(v, M->syz->shifts, R);
        } catch (const std::bad_alloc &) {
            mvec_free(v, R);
            throw;
        }
        z = ev_new(v, R);   /* takes v, also when refused */
        gb_call_queue(M->syz, z);
        ev_release(hand_over(z), R);
    }
    ev_release(hand_over(e), R);
}

static void gb_zero_elem_to_syz(module_rec *M, evector *e)           /* 30 */
{
    ring *R = M->ring;
    evector *z = nullptr;
    on_refusal drop([&] {   /* e was to be taken: it goes, with the syzygy made of it */
        ev_release(z, R);
        ev_release(e, R);
    });
    if (e->flag == 1 && gb_has_syz(e) && M->syz) {
        z = ev_new(gb_syz_of(e, R), R);
        if (!M->syz->gens) M->syz->gens = vlist_new();
        vlist_append(M->syz->gens, vlist_atom_new(z));
        gb_call_queue(M->syz, z);
        ev_release(hand_over(z), R);
    }
    ev_release(hand_over(e), R);
}

static void gb_zero_elem_to_syz_b(module_rec *M, evector *e)         /* 44 */
{
    ring *R = M->ring;
    evector *z = nullptr;
    on_refusal drop([&] {   /* e was to be taken: it goes, with the syzygy made of it */
        ev_release(z, R);
        ev_release(e, R);
    });
    if (gb_has_syz(e) && M->syz) {
        z = ev_new(gb_syz_of(e, R), R);
        if (!M->syz->gens) M->syz->gens = vlist_new();
        vlist_append(M->syz->gens, vlist_atom_new(z));
        ev_release(hand_over(z), R);
    }
    ev_release(hand_over(e), R);
}

/* --- adding to the basis (s4) ---------------------------------------------------------------- */

enum { SLOT_ADD_TO_BASIS = 16 };

/* The plain addition of slot 16, whatever the record's own s4. */
static void gb_add_basis(module_rec *M, evector *e)
{
    gb_strategy_table[SLOT_ADD_TO_BASIS].fn.element(M, e);
}

/* A new minimal generator: a fresh unit syz vector of the companion, which gains a component. */
static void gb_mark_min_gen_syz(module_rec *M, evector *e)
{
    if (!M->syz) M->syz = module_syz_new(M);
    M->syz->rank++;
    if (!M->min_gens) M->min_gens = vlist_new();
    int k = M->min_gens->count;
    mvec_free(hand_over(e->syz), M->ring);   /* e's holder frees it when the new one is refused */
    e->syz = M->syz_comps_num <= k ? mvec_zero(0) : mvec_unit(k + 1 < M->syz_comps_num ? k + 1 : M->syz_comps_num, k, M->ring);
    vlist_append(M->min_gens, vlist_atom_new(e));
}

static void gb_add_min_gen_syz(module_rec *M, evector *e)            /* 32 */
{
    if (e->flag == 0) gb_mark_min_gen_syz(M, e);
    gb_add_basis(M, e);
}

static void gb_add_min_gen_syz_shift(module_rec *M, evector *e)      /* 31 */
{
    if (e->flag == 0) {
        if (!e->lt) ev_split(e, M->ring);
        gb_mark_min_gen_syz(M, e);
        if (e->lt) shift_list_append_pp(&M->syz->shifts, e->lt->pp);
    }
    gb_add_basis(M, e);
}

static void gb_add_min_gen_syz_hd(module_rec *M, evector *e)         /* 35 */
{
    if (!e->lt) ev_split(e, M->ring);
    int d = ev_degree(e);
    if (e->flag == 1) {
        if (M->discrepancy > 0 && --M->discrepancy == 0) {
            if (M->syz) M->syz->stats[5] += gb_drop_gens_to_degree(M->syz, d);
            M->stats[0] += gb_drop_pairs_to_degree(M, d);
            M->discrepancy = -1;
        }
        gb_add_basis(M, e);
        return;
    }
    if (e->flag == 0) {
        gb_mark_min_gen_syz(M, e);
        if (e->lt) shift_list_append_pp(&M->syz->shifts, e->lt->pp);
    }
    module_rec *P = M->parent;
    if (P && P->discrepancy > 0 && --P->discrepancy == 0) {
        M->stats[5] += gb_drop_gens_to_degree(M, d);
        P->stats[0] += gb_drop_pairs_to_degree(P, d);
        P->discrepancy = -1;
    }
    gb_add_basis(M, e);
}

static void gb_add_min_gen_hd(module_rec *M, evector *e)             /* 47 */
{
    if (!e->lt) ev_split(e, M->ring);
    if (M->discrepancy > 0 && e->lt && gb_pp_first_indet(e->lt->pp) > M->elim_indets) M->discrepancy--;
    if (e->flag == 0) {
        if (!M->min_gens) M->min_gens = vlist_new();
        vlist_append(M->min_gens, vlist_atom_new(e));
    }
    gb_add_basis(M, e);
}

/* --- steps (s0) -------------------------------------------------------------------------------- */

static int gb_step_inputs_first_b(module_rec *M)                     /* 45 */
{
    return gb_step_inputs_first_with(M, gb_take_pending_b);
}

static int gb_step_trunc(module_rec *M)                              /* 33 */
{
    if (M->cv) return gb_process_current(M);
    int d = gb_trunc_degree(M);
    if (d == INT_MAX) return 0;
    if (M->discrepancy >= 0) {
        if (d < M->deg_trunc) {
            M->stats[0] += gb_drop_pairs_to_degree(M, d);
            M->stats[5] += gb_drop_gens_to_degree(M, d);
            return 1;
        }
        if (M->discrepancy == 0) return 0;
    }
    gb_take_next(M);
    return 1;
}

static int gb_step_pending_by_degree(module_rec *M)
{
    if (M->cv) return gb_process_current(M);
    if (!gb_has_inputs(M)) return 0;
    gb_take_next(M);
    return 1;
}

static int gb_step_trunc_syz(module_rec *M)                          /* 37 */
{
    if (M->cv) return gb_process_current(M);
    module_rec *S = M->syz;
    if (!S) return gb_step_trunc(M);
    int b = gb_trunc_degree(M);
    if (gb_has_inputs(S) && gb_trunc_degree(S) <= b) return gb_step_pending_by_degree(S);
    if (!gb_has_inputs(S) && b == INT_MAX) return 0;
    gb_take_next(M);
    return 1;
}

/* The series decides how many elements the degree still lacks; pairs and inputs of the
 * degrees that are complete are dropped. */
static int gb_hilbert_common(module_rec *M, int d)
{
    if (M->discrepancy <= 0) {
        int a = d;
        int c = gb_hilbert_next_degree(M, d, &a);
        if (gb_failed()) return 0;
        M->discrepancy = c;
        if (c == 0) {
            gb_drop_all_pairs(M);
            gb_drop_all_pending(M);
            M->discrepancy = -1;
            return 0;
        }
        gb_drop_pairs_to_degree(M, a - 1);
        gb_drop_gens_to_degree(M, a - 1);
    }
    if (!M->ips && !gb_has_inputs(M)) return 0;
    gb_take_next(M);
    return 1;
}

static int gb_step_hilbert(module_rec *M)                            /* 55 */
{
    if (M->cv) return gb_process_current(M);
    int d = gb_trunc_degree(M);
    if (d == INT_MAX) return 0;
    if (!gb_has_inputs(M) && !M->ips) return 0;
    return gb_hilbert_common(M, d);
}

int gb_chain_degree(const module_rec *M)
{
    int best = INT_MAX;
    for (const module_rec *C = M; C; C = C->syz) {
        int d = gb_current_degree(C);
        if (d < best) best = d;
    }
    return best;
}

int gb_chain_trunc_degree(const module_rec *M)
{
    int best = INT_MAX;
    for (const module_rec *C = M; C; C = C->res_trunc > 0 ? C->syz : nullptr) {
        int d = gb_trunc_degree(C);
        if (d < best) best = d;
    }
    return best;
}

static int gb_step_hilbert_chain(module_rec *M)                      /* 46 */
{
    if (M->cv) return gb_process_current(M);
    if (!gb_has_inputs(M) && !M->ips) return 0;
    int d = gb_chain_degree(M);
    if (d == INT_MAX) return 0;
    return gb_hilbert_common(M, d);
}

/* The records of the chain from M down to its deepest companion; the deepest moves first. */
static std::vector<module_rec *> gb_chain_levels(module_rec *M)
{
    std::vector<module_rec *> levels;
    for (module_rec *C = M; C; C = C->syz) levels.push_back(C);
    return levels;
}

int gb_chain_at_degree(module_rec *M, int d)
{
    std::vector<module_rec *> levels = gb_chain_levels(M);
    for (int i = (int)levels.size() - 1; i >= 0; i--) {
        module_rec *C = levels[i];
        if (gb_current_degree(C) == d) {
            gb_take_next(C);
            return 1;
        }
    }
    return 0;
}

static int gb_chain_level_b(module_rec *C, int d)
{
    if (gb_current_degree(C) != d) return 0;
    if (gb_pair_degree(C) > d) {
        gb_take_gen(C);
        return 1;
    }
    if (C->discrepancy >= 0) {
        gb_take_pair(C);
        return 1;
    }
    C->discrepancy = gb_syz_step(C, d);
    if (gb_failed()) return 0;
    if (C->discrepancy != 0) {
        gb_take_pair(C);
        return 1;
    }
    C->stats[0] += gb_drop_pairs_to_degree(C, d);
    if (C->syz) C->syz->stats[5] += gb_drop_gens_to_degree(C->syz, d);
    C->discrepancy = -1;
    return 0;
}

int gb_chain_at_degree_b(module_rec *M, int d)
{
    std::vector<module_rec *> levels = gb_chain_levels(M);
    for (int i = (int)levels.size() - 1; i >= 0; i--) {
        if (gb_chain_level_b(levels[i], d)) return 1;
        if (gb_failed()) return 0;
    }
    return 0;
}

static int gb_step_chain(module_rec *M)                              /* 3 */
{
    if (M->cv) return gb_process_current(M);
    int d = gb_chain_trunc_degree(M);
    if (d == INT_MAX) return 0;
    return gb_chain_at_degree(M, d);
}

static int gb_step_chain2(module_rec *M)                             /* 40 */
{
    if (M->cv) return gb_process_current(M);
    int d = gb_chain_degree(M);
    if (d == INT_MAX) return 0;
    return gb_chain_at_degree(M, d);
}

/* Repeats until some level moves; a level whose degree turned out complete drops its rest,
 * so the loop ends. */
static int gb_step_chain_loop_by(module_rec *M, int (*degree)(const module_rec *))
{
    if (M->cv) return gb_process_current(M);
    for (;;) {
        if (gb_poll_interrupt()) return 0;
        int d = degree(M);
        if (d == INT_MAX) return 0;
        if (gb_chain_at_degree_b(M, d)) return 1;
        if (gb_failed()) return 0;
    }
}

static int gb_step_chain_loop(module_rec *M)                         /* 34 */
{
    return gb_step_chain_loop_by(M, gb_chain_trunc_degree);
}

static int gb_step_chain2_loop(module_rec *M)                        /* 41 */
{
    return gb_step_chain_loop_by(M, gb_chain_degree);
}

/* --- starts (s14) ------------------------------------------------------------------------------- */

static int gb_start_b(module_rec *M)                                 /* 43 */
{
    gb_start_lists(M);
    gb_queue_gens_syz(M);
    return 0;
}

static int gb_start_syz(module_rec *M)                               /* 48 */
{
    gb_start_lists(M);
    shift_list_release(hand_over(M->syz->shifts));
    M->syz->shifts = vlist_lead_pps(M->gens, M->ring);
    gb_queue_gens_syz(M);
    return 0;
}

static int gb_start_nonzero(module_rec *M)                           /* 56 */
{
    gb_fresh_lists(M);
    gb_queue_gens_syz(M);
    return 0;
}

static int gb_cv_init_syz(module_rec *M)                             /* 57 */
{
    if (!M->cv) return 0;
    mvec_free(hand_over(M->cv->syz), M->ring);
    M->cv->syz = mvec_zero(module_gens_count(M));
    M->cv->flag = 1;
    return 0;
}

/* --- the product rule (s5) ------------------------------------------------------------------------ */

/* The last product rule made: it lives until the next one is made or the run that made it
 * ends (gb_product_rule_release), never beyond its ring. */
static evector *gb_cached_rule = nullptr;
static ring *gb_cached_ring = nullptr;

void gb_product_rule_release(void)
{
    if (gb_cached_rule) ev_release(gb_cached_rule, gb_cached_ring);
    gb_cached_rule = nullptr;
    gb_cached_ring = nullptr;
}

static evector *gb_rule_product_of(module_rec *M, int pos, int *&q, int *&target, term *&lead, poly *&tails);

static evector *gb_Get_Rule_Product(module_rec *M, const int *pp, int pos)   /* 49 */
{
    if (!M->rules) return nullptr;
    ring *R = M->ring;
    int *q = pp_copy(pp);
    int *target = nullptr;
    term *lead = nullptr;
    poly *tails = nullptr;
    try {
        target = mterm_from_pp(q);
        return gb_rule_product_of(M, pos, q, target, lead, tails);
    } catch (const std::bad_alloc &) {
        mterm_free(target);
        pp_free(q);
        if (lead) term_free(lead, R);
        poly_free(tails, R);
        throw;
    }
}

/* The product of the rules that divide q one after another, for gb_Get_Rule_Product, which
 * holds q, target, lead and tails (and frees them when a refusal passes). */
static evector *gb_rule_product_of(module_rec *M, int pos, int *&q, int *&target, term *&lead, poly *&tails)
{
    ring *R = M->ring;
    int k = 0;
    evector *first = nullptr;
    for (vlist_atom *a = M->rules->first; a; a = a->next) {
        evector *r = a->value;
        if (r->lt_pos != pos || !r->lt) continue;
        if (!r->lt_mterm) r->lt_mterm = mterm_from_pp(r->lt->pp);
        for (;;) {
            if ((r->lt_mterm[0] & ~target[0]) != 0 || !mterm_divides(target, r->lt_mterm)) break;
            if (pp_div_into(q, r->lt->pp) < 0) break;
            mterm_free(target);
            target = nullptr;
            target = mterm_from_pp(q);
            if (!r->tail) ev_split(r, R);
            poly *tail = r->tail && pos < r->tail->ncomps ? r->tail->comps[pos] : nullptr;
            if (k == 0) {
                first = r;
                lead = term_copy(r->lt, R);
                tails = poly_copy(tail, R);
            } else {
                term_mul_inplace(lead, r->lt, R);
                poly *product = poly_mul(tails, tail, R);
                poly_free(tails, R);
                tails = product;
            }
            k++;
            /* A rule of leading power product 1 divides once: q does not shrink. */
            if (pp_is_one(r->lt->pp) || gb_poll_interrupt()) break;
        }
        if (gb_failed()) break;
    }
    mterm_free(target);
    target = nullptr;
    pp_free(q);
    q = nullptr;
    if (gb_failed()) {
        if (lead) term_free(lead, R);
        poly_free(tails, R);
        lead = tails = nullptr;
        return nullptr;
    }
    if (k <= 1) {
        if (lead) term_free(lead, R);
        poly_free(tails, R);
        lead = tails = nullptr;
        return first;
    }
    if (M->rank != 1) {
        term_free(lead, R);
        poly_free(tails, R);
        lead = tails = nullptr;
        msg_print("gb_Get_Rule_Product: available only for rank = 1\n", fe_internal_error);
        return nullptr;
    }
    gb_product_rule_release();
    if (k % 2 == 0) R->ops.neg_in_place(&lead->c, R);
    int *lead_mterm = mterm_from_pp(lead->pp);
    mvec *tail;
    try {
        tail = mvec_from_poly_at(tails, 0, 1);
    } catch (const std::bad_alloc &) {
        mterm_free(lead_mterm);
        throw;
    }
    tails = nullptr;   /* the vector holds it */
    evector *rule;
    try {
        rule = ev_new_split(hand_over(lead), pos, tail, R);   /* takes both also when refused */
    } catch (const std::bad_alloc &) {
        mterm_free(lead_mterm);
        throw;
    }
    rule->lt_mterm = lead_mterm;
    gb_cached_rule = rule;
    gb_cached_ring = R;
    return gb_cached_rule;
}

/* --- the table ----------------------------------------------------------------------------------- */

struct gb_syz_row {
    int            slot;
    gb_strategy_fn fn;
};

static const gb_syz_row gb_syz_rows[] = {
    {3,  {.record = gb_step_chain}},
    {5,  {.element = gb_zero_elem_to_syz_shifted}},
    {8,  {.pair_to_elem = gb_pair_svector_syz}},
    {11, {.reduce_step = gb_reduce_step_syz}},
    {30, {.element = gb_zero_elem_to_syz}},
    {31, {.element = gb_add_min_gen_syz_shift}},
    {32, {.element = gb_add_min_gen_syz}},
    {33, {.record = gb_step_trunc}},
    {34, {.record = gb_step_chain_loop}},
    {35, {.element = gb_add_min_gen_syz_hd}},
    {37, {.record = gb_step_trunc_syz}},
    {40, {.record = gb_step_chain2}},
    {41, {.record = gb_step_chain2_loop}},
    {43, {.record = gb_start_b}},
    {44, {.element = gb_zero_elem_to_syz_b}},
    {45, {.record = gb_step_inputs_first_b}},
    {46, {.record = gb_step_hilbert_chain}},
    {47, {.element = gb_add_min_gen_hd}},
    {48, {.record = gb_start_syz}},
    {49, {.find_reducer = gb_Get_Rule_Product}},
    {55, {.record = gb_step_hilbert}},
    {56, {.record = gb_start_nonzero}},
    {57, {.record = gb_cv_init_syz}},
};

void gb_syz_strategies_init(void)
{
    for (const gb_syz_row &row : gb_syz_rows) gb_strategy_table[row.slot].fn = row.fn;
}
