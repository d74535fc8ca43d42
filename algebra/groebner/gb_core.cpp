// The Groebner engine core: running a record's step strategy and the processing the steps share.
#include "algebra/groebner/gb_core.h"

#include <new>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/groebner/evector.h"
#include "algebra/groebner/gb_accum.h"
#include "algebra/groebner/gb_syz.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/strategy_table.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"

int gb_single_step = 0;

int gb_failed(void)
{
    return math_error != nullptr;
}

static int gb_stopped_by_interrupt = 0;

int gb_interrupted(void)
{
    return gb_stopped_by_interrupt && math_error != nullptr;
}

int gb_poll_interrupt(void)
{
    if (!interrupt_pending()) return 0;
    if (!math_error) math_error_set(error_by_name("INTERRUPTED"));
    gb_stopped_by_interrupt = 1;
    return 1;
}

/* --- running ------------------------------------------------------------------------ */

int gb_ctx_start(module_rec *M)
{
    int result = gb_call_start(M);
    M->started = 1;
    return result;
}

/* What a move and a run do first: start the record once, read its single-step flag;
 * 0 when the start failed. */
static int gb_begin(module_rec *M)
{
    gb_stopped_by_interrupt = 0;
    if (!M->started) {
        gb_ctx_start(M);
        if (gb_failed()) return 0;
    }
    gb_single_step = (M->flags & MODULE_SINGLE_STEP) != 0;
    return 1;
}

/* A run cut short by a refused allocation gives its work back before the refusal travels
 * on: the record is still alive here (its holder may be a frame about to unwind). */
int gb_one_move(module_rec *M)
{
    gb_run_enter(M);
    int result = 0;
    try {
        result = gb_begin(M) ? gb_call_step(M) : 0;
    } catch (const std::bad_alloc &) {
        gb_runs_abandon(gb_runs_count - 1);
        throw;
    }
    gb_product_rule_release();
    gb_packed_release(GB_PACKED_KEPT_TERMS);
    gb_run_leave();
    return result;
}

int gb_run(module_rec *M)
{
    gb_run_enter(M);
    int steps = 0;
    try {
        for (bool begun = gb_begin(M); begun;) {
            if (gb_poll_interrupt()) break;
            if (!gb_call_step(M)) break;
            if (gb_failed()) break;
            steps++;
        }
    } catch (const std::bad_alloc &) {
        gb_runs_abandon(gb_runs_count - 1);
        throw;
    }
    gb_product_rule_release();
    gb_packed_release(GB_PACKED_KEPT_TERMS);
    gb_run_leave();
    return steps;
}

/* --- runs that memory cut short -------------------------------------------------------- */

enum { GB_RUNS_KEPT = 64 };   /* runs nest a few deep: deeper ones are counted, not kept */
static module_rec *gb_runs[GB_RUNS_KEPT];   /* borrowed: the records being run, innermost last */
int gb_runs_count = 0;

void gb_run_enter(module_rec *M)
{
    if (gb_runs_count < GB_RUNS_KEPT) gb_runs[gb_runs_count] = M;
    gb_runs_count++;
}

void gb_run_leave(void) { gb_runs_count--; }

/* The frames that were changing the record's lists, chains and vectors have left them
 * whole on their way out (each frees what it held alone), so the work is freed the usual
 * way: the record is one whose computation never began. */
static void gb_free_work(module_rec *M)
{
    gb_ctx_free(M);
    vlist_free(&M->gbasis, M->ring);
    vlist_free(&M->min_gens, M->ring);
    module_rec *companion = M->syz;
    M->syz = nullptr;
    module_release(companion, M->ring);
    M->started = 0;
    M->discrepancy = -1;
}

void gb_runs_abandon(int level)
{
    if (gb_runs_count <= level) return;
    gb_product_rule_release();
    for (int i = gb_runs_count - 1; i >= level; i--)
        if (i < GB_RUNS_KEPT) gb_free_work(gb_runs[i]);
    gb_runs_count = level;
    gb_reducers_forget();
    gb_packed_release(0);
}

void gb_ctx_free(module_rec *M)
{
    vlist_free(&M->rules, M->ring);
    vlist_free(&M->ivs, M->ring);
    gb_pairs_free(&M->ips, M->ring);
    gb_pair_index_free(M);
    ev_release(M->cv, M->ring);
    M->cv = nullptr;
}

void gb_ctx_copy_strategies(module_rec *dst, const module_rec *src)
{
    for (int i = 0; i < 15; i++) dst->strategy[i] = src->strategy[i];
}

/* The copy's pairs must point at the copy's own elements: a copy taken in the middle of
 * a computation goes on independently of its original.  Elements that the rules list
 * and the pairs share are matched through their position in the original rules; a pair
 * element found nowhere in the copied lists (it left the basis) gets a copy of its own,
 * shared by every pair that refers to it. */
void gb_ctx_copy(module_rec *dst, const module_rec *src)
{
    gb_ctx_copy_strategies(dst, src);
    dst->rules = vlist_copy(src->rules, src->ring);
    dst->ivs = vlist_copy(src->ivs, src->ring);
    dst->cv = src->cv ? ev_copy(src->cv, src->ring) : nullptr;
    dst->ips = nullptr;
    struct mapping { evector *from, *to; };
    std::vector<mapping> map;
    auto pair_up = [&map](const vlist *from, const vlist *to) {
        if (!from || !to) return;
        vlist_atom *a = from->first, *b = to->first;
        for (; a && b; a = a->next, b = b->next) map.push_back({a->value, b->value});
    };
    pair_up(src->gbasis, dst->gbasis);     /* new pairs are made with basis entries */
    pair_up(src->rules, dst->rules);
    auto lookup = [&](evector *e) -> evector * {
        for (const mapping &m : map)
            if (m.from == e) return m.to;
        evector *copy = ev_copy(e, src->ring);
        copy->number = e->number;
        map.push_back({e, copy});
        copy->refcount = 0;           /* the pairs below take the references */
        return copy;
    };
    gb_pair **tail = &dst->ips;
    for (const mapping &m : map) m.to->number = m.from->number;
    /* The elements are looked up before the pair is copied: a refused copy then leaves
     * every count as it was, and the chain made so far whole. */
    for (const gb_pair *p = src->ips; p; p = p->next) {
        evector *a = lookup(p->a), *b = lookup(p->b);
        gb_pair *q = gb_pair_copy(p);
        q->a->refcount--;
        q->b->refcount--;
        q->a = a;
        q->b = b;
        a->refcount++;
        b->refcount++;
        *tail = q;
        tail = &q->next;
    }
}

void gb_ctx_reset(module_rec *M)
{
    M->started = 0;
    for (int i = 0; i < 15; i++) M->strategy[i] = 0;
}

int gb_is_computing(const module_rec *M)
{
    return (M->ivs && M->ivs->count > 0) || M->ips != nullptr;
}

/* --- processing ---------------------------------------------------------------------- */

/* Whole or reducing: nothing in value and nothing set aside.  A split element (a rule
 * handed back as input) always has its leading term. */
int gb_elem_is_zero(const evector *e)
{
    if (e->tail && !e->value) return e->lt == nullptr;
    return (!e->value || mvec_is_zero(e->value)) && !e->pending;
}

void gb_process_cv(module_rec *M, evector *e)
{
    try {
        gb_call_reduce(M, &e);
    } catch (const std::bad_alloc &) {   /* the reduction left e whole: it goes */
        ev_release(e, M->ring);
        throw;
    }
    if (gb_failed()) {
        /* An interrupted reduction leaves e in a resumable form: it stays the current
         * vector.  Any other failure drops it. */
        if (e && gb_interrupted()) {
            ev_release(M->cv, M->ring);
            M->cv = e;
        } else {
            ev_release(e, M->ring);
        }
        return;
    }
    if (gb_elem_is_zero(e)) {
        ev_release(M->cv, M->ring);
        M->cv = nullptr;
        M->stats[e->flag == 1 ? 3 : 8]++;
        gb_call_drop(M, e);
        return;
    }
    if (gb_call_finished(M, e) == 1) {
        ev_release(M->cv, M->ring);
        M->cv = nullptr;
        int flag = e->flag;
        gb_call_add(M, e);
        M->stats[flag == 1 ? 2 : 7]++;
        return;
    }
    gb_call_keep_cv(M, e);
    ev_release(e, M->ring);
}

/* p has just left the pending pairs: an S-vector cut short by Ctrl-C puts it back first, so
 * that the next run takes it again. */
void gb_process_pair(module_rec *M, gb_pair *p)
{
    evector *e;
    try {
        e = gb_call_pair_to_elem(M, p);
    } catch (const std::bad_alloc &) {
        gb_pair_free(&p, M->ring);
        throw;
    }
    if (!e && gb_interrupted()) {   /* the chain holds p again, also when its index is refused */
        gb_pending_push_front(M, p);
        return;
    }
    try {
        if (e) gb_process_cv(M, e);
    } catch (const std::bad_alloc &) {
        gb_pair_free(&p, M->ring);
        throw;
    }
    gb_pair_free(&p, M->ring);
}

void gb_take_pair(module_rec *M)
{
    gb_pair *p = gb_pending_pop(M);
    if (p) gb_process_pair(M, p);
}

static evector *gb_pop_input(module_rec *M)
{
    if (!M->ivs || M->ivs->count == 0) return nullptr;
    return vlist_pop_value(M->ivs, M->ring);
}

void gb_take_pending(module_rec *M)
{
    evector *e = gb_pop_input(M);
    if (!e) return;
    if (!gb_elem_is_zero(e)) gb_call_add(M, e);
    else ev_release(e, M->ring);
}

/* The current vector is handed to gb_process_cv with the record's reference. */
int gb_process_current(module_rec *M)
{
    evector *e = M->cv;
    M->cv = nullptr;
    gb_process_cv(M, e);
    return 1;
}

int gb_has_inputs(const module_rec *M)
{
    return M->ivs && M->ivs->count > 0;
}

/* The inputs-first step whatever the way an input is taken: the current vector, else an
 * input, else a pair; 0 when nothing is left. */
int gb_step_inputs_first_with(module_rec *M, void (*take_input)(module_rec *))
{
    if (M->cv) return gb_process_current(M);
    if (gb_has_inputs(M)) {
        take_input(M);
        return 1;
    }
    if (M->ips) {
        gb_take_pair(M);
        return 1;
    }
    return 0;
}

/* e in hand, shared with the record's generators: a private copy, or e released when the
   copy is refused. */
static void gb_unshare_or_release(module_rec *M, evector **e)
{
    try {
        ev_unshare(e, M->ring);
    } catch (const std::bad_alloc &) {
        ev_release(*e, M->ring);
        throw;
    }
}

void gb_take_pending_b(module_rec *M)
{
    evector *e = gb_pop_input(M);
    if (!e) return;
    gb_unshare_or_release(M, &e);
    if (e->flag == 1) gb_process_cv(M, e);
    else if (!gb_elem_is_zero(e)) gb_call_add(M, e);
    else gb_call_drop(M, e);
}

void gb_take_gen(module_rec *M)
{
    evector *e = gb_pop_input(M);
    if (!e) return;
    gb_unshare_or_release(M, &e);
    gb_process_cv(M, e);
}

void gb_take_next(module_rec *M)
{
    if (gb_next_is_pair(M)) gb_take_pair(M);
    else gb_take_gen(M);
}

/* --- degrees ------------------------------------------------------------------------- */

static int gb_elem_degree(const evector *e)
{
    return e->lt ? e->lt->pp[0] : 0;
}

int gb_pending_degree(const module_rec *M)
{
    if (!M->ivs || M->ivs->count == 0) return INT_MAX;
    return gb_elem_degree(M->ivs->first->value);
}

int gb_pair_degree(const module_rec *M)
{
    return M->ips ? gb_pair_deg(M->ips) : INT_MAX;
}

int gb_next_is_pair(const module_rec *M)
{
    if (!M->ips) return 0;
    if (!M->ivs || M->ivs->count == 0) return 1;
    return gb_pair_degree(M) <= gb_pending_degree(M);
}

int gb_current_degree(const module_rec *M)
{
    int a = gb_pending_degree(M), b = gb_pair_degree(M);
    return a < b ? a : b;
}

int gb_trunc_degree(const module_rec *M)
{
    int d = gb_current_degree(M);
    int bound = M->deg_trunc < M->reg_trunc ? M->deg_trunc : M->reg_trunc;
    return d > bound ? INT_MAX : d;
}

int gb_drop_pairs_to_degree(module_rec *M, int d)
{
    int n = 0;
    while (M->ips && gb_pair_deg(M->ips) <= d) {
        gb_pair *p = gb_pending_pop(M);
        gb_pair_free(&p, M->ring);
        n++;
    }
    return n;
}

int gb_drop_gens_to_degree(module_rec *M, int d)
{
    int n = 0;
    while (M->ivs && M->ivs->count > 0 && gb_elem_degree(M->ivs->first->value) <= d) {
        ev_release(vlist_pop_value(M->ivs, M->ring), M->ring);
        n++;
    }
    return n;
}

int gb_drop_all_pairs(module_rec *M)
{
    int n = gb_pairs_count(M->ips);
    gb_pairs_free(&M->ips, M->ring);
    gb_pair_index_free(M);
    return n;
}

int gb_drop_all_pending(module_rec *M)
{
    int n = 0;
    while (M->ivs && M->ivs->count > 0) {
        ev_release(vlist_pop_value(M->ivs, M->ring), M->ring);
        n++;
    }
    return n;
}

void gb_queue_gens(module_rec *M)
{
    vlist_free(&M->ivs, M->ring);
    M->ivs = vlist_new();
    if (!M->gens) return;
    for (vlist_atom *a = M->gens->first; a; a = a->next) {
        gb_call_queue(M, a->value);
        if (gb_failed()) return;
    }
}

void gb_queue_gens_syz(module_rec *M)
{
    vlist_free(&M->ivs, M->ring);
    M->ivs = vlist_new();
    if (!M->gens) return;
    int m = M->syz_comps_num < M->gens->count ? M->syz_comps_num : M->gens->count;
    int i = 0;
    for (vlist_atom *a = M->gens->first; a; a = a->next, i++) {
        evector *copy = ev_copy(a->value, M->ring);
        try {
            mvec_free(copy->syz, M->ring);
            copy->syz = nullptr;
            copy->syz = i < m ? mvec_unit(m, i, M->ring) : mvec_zero(m);
            gb_call_queue(M, copy);
        } catch (const std::bad_alloc &) {
            ev_release(copy, M->ring);
            throw;
        }
        ev_release(copy, M->ring);
        if (gb_failed()) return;
    }
}

/* --- S-vectors and combinations --------------------------------------------------------- */

/* The two multipliers of a pair: (1/lc(a)) * cof_a and (-1/lc(b)) * cof_b.  0 with the
 * ring's error pending when it refuses an inverse. */
static int gb_pair_multipliers(const gb_pair *p, term **ta, term **tb, ring *r)
{
    coeff ia = coeff_inverse_new(p->a->lt->c, r);
    if (gb_failed()) {
        coeff_free(&ia, r);
        return 0;
    }
    coeff ib;
    try {
        ib = coeff_inverse_new(p->b->lt->c, r);
    } catch (const std::bad_alloc &) {
        coeff_free(&ia, r);
        throw;
    }
    if (gb_failed()) {
        coeff_free(&ia, r);
        coeff_free(&ib, r);
        return 0;
    }
    r->ops.neg_in_place(&ib, r);
    try {
        *ta = term_of_copy(ia, p->cof_a, r);
    } catch (const std::bad_alloc &) {
        coeff_free(&ib, r);
        throw;
    }
    try {
        *tb = term_of_copy(ib, p->cof_b, r);
    } catch (const std::bad_alloc &) {
        term_free(*ta, r);
        throw;
    }
    return 1;
}

/* Whether the pair's S-vector can be made from the two tails alone: the leading terms,
 * which cancel, then never enter the products. */
static bool gb_pair_has_tails(const gb_pair *p, ring *r)
{
    for (evector *e : {p->a, p->b}) {
        if (!e->tail && !e->pending) ev_split(e, r);
        if (!e->tail || e->pending) return false;
    }
    return true;
}

mvec *gb_svector(const gb_pair *p, ring *r)
{
    mvec *s = nullptr;
    if (gb_svector_q(p, r, &s)) return s;
    term *ta, *tb;
    if (!gb_pair_multipliers(p, &ta, &tb, r)) return nullptr;
    mvec *A = nullptr, *B = nullptr;
    try {
        if (gb_pair_has_tails(p, r)) {
            A = mvec_mul_term(p->a->tail, ta, r);
            B = mvec_mul_term(p->b->tail, tb, r);
        } else {
            A = ev_value(p->a, r);
            B = ev_value(p->b, r);
            mvec_mul_term_in_place(A, ta, r);
            mvec_mul_term_in_place(B, tb, r);
        }
    } catch (const std::bad_alloc &) {
        mvec_free(A, r);
        mvec_free(B, r);
        term_free(ta, r);
        term_free(tb, r);
        throw;
    }
    term_free(ta, r);
    term_free(tb, r);
    return mvec_add_take(A, B, r);
}

evector *gb_svector_syz(const gb_pair *p, ring *r)
{
    term *ta, *tb;
    if (!gb_pair_multipliers(p, &ta, &tb, r)) return nullptr;
    mvec *A = nullptr, *B = nullptr, *s = nullptr, *za = nullptr, *zb = nullptr;
    evector *e = nullptr;
    on_refusal release([&] {
        for (term *t : {ta, tb})
            if (t) term_free(t, r);
        for (mvec *v : {A, B, s, za, zb}) mvec_free(v, r);
        ev_release(e, r);
    });
    A = ev_value(p->a, r);
    B = ev_value(p->b, r);
    mvec_mul_term_in_place(A, ta, r);
    mvec_mul_term_in_place(B, tb, r);
    s = mvec_add_take(hand_over(A), hand_over(B), r);
    za = p->a->syz ? mvec_mul_term(p->a->syz, ta, r) : mvec_zero(0);
    zb = p->b->syz ? mvec_mul_term(p->b->syz, tb, r) : mvec_zero(0);
    term_free(hand_over(ta), r);
    term_free(hand_over(tb), r);
    e = ev_new(hand_over(s), r);
    e->syz = mvec_add_take(hand_over(za), hand_over(zb), r);
    return hand_over(e);
}

mvec *gb_combine_vector(vlist *list, const mvec *v, ring *r)
{
    if (!list || list->count == 0) return mvec_zero(0);
    evector *first = list->first->value;
    int n = first->value ? first->value->ncomps : first->tail ? first->tail->ncomps : 0;
    mvec *sum = mvec_zero(n), *full = nullptr;
    on_refusal release([&] {
        mvec_free(sum, r);
        mvec_free(full, r);
    });
    int i = 0;
    for (vlist_atom *a = list->first; a; a = a->next, i++) {
        if (i >= v->ncomps || !v->comps[i]) continue;
        full = ev_value(a->value, r);
        if (!mvec_poly_product_fits(v->comps[i], full)) {
            /* the exponents of this product would wrap */
            mvec_free(hand_over(full), r);
            mvec_free(hand_over(sum), r);
            math_error_set(error_with_detail("TOO_BIG", "(exponents of the result)"));
            return nullptr;
        }
        mvec *part = mvec_poly_mul(v->comps[i], full, r);
        mvec_free(hand_over(full), r);
        sum = mvec_add_take(hand_over(sum), part, r);
    }
    return hand_over(sum);
}

vlist *gb_combine_list(vlist *list, vlist *others, ring *r)
{
    if (!others) return nullptr;
    vlist *out = vlist_new();
    mvec *v = nullptr;
    on_refusal release([&] {
        vlist_free(&out, r);
        mvec_free(v, r);
    });
    for (vlist_atom *a = others->first; a; a = a->next) {
        v = ev_value(a->value, r);
        mvec *sum = gb_combine_vector(list, v, r);
        mvec_free(hand_over(v), r);
        if (!sum) {
            vlist_free(&out, r);
            return nullptr;
        }
        vlist_append_copy(out, sum, r);
    }
    return hand_over(out);
}

/* --- descriptions -------------------------------------------------------------------- */

node *gb_strategies_node(const module_rec *M)
{
    dlist *items = node_list_new();
    for (int i = 0; i < 15; i++) node_list_append(items, node_int(M->strategy[i]));
    return node_noindent(node_from_list(items, atom_list));
}

static object *gb_int_list(const int *values, int n)
{
    olist *list = olist_new(n);
    for (int i = 1; i <= n; i++) olist_put(list, i, object_new_int(values[i - 1]));
    return object_new_list(list);
}

object *gb_strategies_list(const module_rec *M)
{
    return gb_int_list(M->strategy, 15);
}

object *gb_stats_list(const module_rec *M)
{
    return gb_int_list(M->stats, 10);
}
