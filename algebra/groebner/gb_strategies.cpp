// Groebner strategies: the step, reduction, basis and queue functions the record's slots name.
#include "algebra/groebner/gb_accum.h"
#include "algebra/groebner/gb_core.h"
#include "algebra/groebner/gb_syz.h"
#include "algebra/groebner/strategy_table.h"

#include "algebra/coeff.h"
#include "algebra/groebner/evector.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mterm.h"
#include "algebra/mvec.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"

#include <initializer_list>
#include <new>

/* --- steps (role s0) -------------------------------------------------------------------- */

static int gb_step_inputs_first(module_rec *M)                      /* 1 */
{
    return gb_step_inputs_first_with(M, gb_take_pending);
}

static int gb_step_by_degree(module_rec *M)                         /* 2 */
{
    if (M->cv) return gb_process_current(M);
    if (!gb_has_inputs(M) && !M->ips) return 0;
    gb_take_next(M);
    return 1;
}

static int gb_step_pending_by_degree(module_rec *M)                 /* 36 */
{
    if (M->cv) return gb_process_current(M);
    if (!gb_has_inputs(M)) return 0;
    gb_take_next(M);
    return 1;
}

static int gb_step_reduce_cv(module_rec *M)                         /* 50 */
{
    return M->cv && gb_call_reduce(M, &M->cv) == 1;
}

/* The current vector goes back to the rules when something of it is left. */
static void gb_pass_return_cv(module_rec *M)
{
    evector *e = M->cv;
    M->cv = nullptr;
    on_refusal drop([&] { ev_release(e, M->ring); });
    if (!gb_elem_is_zero(e)) gb_call_append_rule(M, e);
    ev_release(e, M->ring);
}

/* One pass of the interreduction: each rule in turn is reduced by the others.  The
 * element leaves the rules while it is reduced; a shared one (a generator of the record)
 * is copied first, so that reducing it never changes the generators. */
static int gb_step_pass(module_rec *M)                              /* 52 */
{
    if (M->cv) {
        if (gb_step_reduce_cv(M)) return 1;
        if (gb_failed()) return 0;
        gb_pass_return_cv(M);
        return 1;
    }
    int n = M->rules ? M->rules->count : 0;
    for (int i = 0; i < n; i++) {
        M->cv = vlist_pop_value(M->rules, M->ring);
        ev_unshare(&M->cv, M->ring);
        if (gb_step_reduce_cv(M)) return 1;
        if (gb_failed()) return 0;
        gb_pass_return_cv(M);
    }
    if (gb_single_step) {
        gb_single_step = 0;
        M->flags &= ~MODULE_SINGLE_STEP;
        return 1;
    }
    return 0;
}

/* --- pair to element (role s1) ---------------------------------------------------------- */

/* Leading power products without a common factor give a zero S-vector only where both
 * leading coefficients are units: over Z the pair of 4 and 6 (or of x + 4 and 6) stands for
 * the gcd 2, which a zero vector would lose.  A coefficient the ring cannot invert stops
 * the run, as the S-vector itself would. */
static bool gb_leads_invertible(const gb_pair *p, ring *r)
{
    if (ring_coeffs_are_field(r)) return true;
    for (const evector *e : {p->a, p->b}) {
        coeff inverse = coeff_inverse_new(e->lt->c, r);
        coeff_free(&inverse, r);
        if (gb_failed()) return false;
    }
    return true;
}

static evector *gb_pair_svector(module_rec *M, gb_pair *p)           /* 7 */
{
    if (p->coprime) return gb_leads_invertible(p, M->ring) ? ev_new(mvec_zero(M->rank), M->ring) : nullptr;
    mvec *s = gb_svector(p, M->ring);
    if (!s) return nullptr;
    evector *e = ev_new(s, M->ring);
    e->flag = 1;
    return e;
}

/* --- reduction (roles s2, s5, s6) --------------------------------------------------------- */

/* One attempt on the head: 0 nothing to do, 1 a reduction step, 2 the head set aside. */
static int gb_reduce_lt(module_rec *M, evector **ref)               /* 12 */
{
    evector *e = *ref;
    if (gb_single_step && e->pending) return 0;
    int pos = 0;
    term *t = ev_pop_lt(e, &pos, M->ring);
    if (!t) return 0;
    evector *r;
    try {
        r = gb_call_find_reducer(M, t->pp, pos);
        if (r) gb_call_reduce_step(M, ref, t, r);
    } catch (const std::bad_alloc &) {
        term_free(t, M->ring);
        throw;
    }
    if (r) {
        term_free(t, M->ring);
        /* A step may be the last one a strategy asks for (slot 12 alone, or slot 14
         * stopping): the element then leaves the reduction whole, and entering a basis
         * cuts its head by lt. */
        ev_refresh_lt(*ref, M->ring);
        return 1;
    }
    ev_set_aside(e, t, pos, M->ring);
    return 2;
}

static int gb_reduce_lt_repeat(module_rec *M, evector **ref)        /* 13 */
{
    int result;
    do {
        if (gb_poll_interrupt()) return 0;
        result = gb_reduce_lt(M, ref);
    } while (result == 2 && !gb_failed());
    return result;
}

static int gb_reduce_once(module_rec *M, evector **ref)             /* 14 */
{
    int first = gb_reduce_lt(M, ref);
    if (first != 1) return first;
    while (!gb_failed() && !gb_poll_interrupt() && gb_reduce_lt(M, ref) == 1) {}
    return 1;
}

static int gb_reduce_loop(module_rec *M, evector **ref)             /* 15 */
{
    int reduced = gb_reduce_loop_fast(M, ref);
    if (reduced >= 0) return reduced;
    reduced = 0;
    while (gb_reduce_lt_repeat(M, ref) == 1 && !gb_failed()) reduced = 1;
    return reduced;
}

/* The first rule, in entry order, at position pos whose leading power product divides
 * pp.  The masks reject most rules before the exponents are read. */
static evector *gb_find_reducer(module_rec *M, const int *pp, int pos)   /* 9 */
{
    if (!M->rules) return nullptr;
    int *target = mterm_from_pp(pp);
    evector *found = nullptr;
    for (vlist_atom *a = M->rules->first; a; a = a->next) {
        evector *r = a->value;
        if (r->lt_pos != pos || !r->lt) continue;
        if (!r->lt_mterm) r->lt_mterm = mterm_from_pp(r->lt->pp);
        if ((r->lt_mterm[0] & ~target[0]) != 0) continue;
        if (mterm_divides(target, r->lt_mterm)) {
            found = r;
            break;
        }
    }
    mterm_free(target);
    return found;
}

static void gb_reduce_step(module_rec *M, evector **ref, term *t, evector *r)   /* 10 */
{
    gb_reduce_value(*ref, t, r, M->ring);
}

/* --- drop, add, append, queue (roles s3, s4, s7, s8, s13) ------------------------------------ */

static void gb_drop_elem(module_rec *M, evector *e)                  /* 4 */
{
    ev_release(e, M->ring);
}

static void gb_add_to_basis(module_rec *M, evector *e)               /* 16 */
{
    try {
        ev_split(e, M->ring);
        if (!e->lt) {                  /* nothing left to enter the basis */
            ev_release(e, M->ring);
            return;
        }
        gb_pairs_enter(M, gb_make_pairs(M, e));
        e->number = (M->rules ? M->rules->count : 0) + 1;
        gb_call_append_rule(M, e);
        if (gb_new_is_minimal) {
            if (!M->gbasis) M->gbasis = vlist_new();
            vlist_append(M->gbasis, vlist_atom_new(e));
        }
    } catch (const std::bad_alloc &) {   /* e was taken: the lists keep their own references */
        ev_release(e, M->ring);
        throw;
    }
    ev_release(e, M->ring);
}

static void gb_add_min_gen(module_rec *M, evector *e)                /* 17 */
{
    if (e->flag == 0) {
        try {
            if (!M->min_gens) M->min_gens = vlist_new();
            vlist_append(M->min_gens, vlist_atom_new(e));
        } catch (const std::bad_alloc &) {
            ev_release(e, M->ring);
            throw;
        }
    }
    gb_add_to_basis(M, e);
}

static void gb_append_elem(module_rec *M, evector *e)                /* 20 */
{
    if (!e->tail) ev_split(e, M->ring);
    if (!e->lt) return;                /* a zero element is no rule */
    if (!e->lt_mterm) e->lt_mterm = mterm_from_pp(e->lt->pp);
    if (!M->rules) M->rules = vlist_new();
    vlist_append(M->rules, vlist_atom_new(e));
}

static void gb_append_pending(module_rec *M, evector *e)             /* 21 */
{
    if (!M->ivs) M->ivs = vlist_new();
    vlist_append(M->ivs, vlist_atom_new(e));
    M->stats[6]++;
}

static void gb_insert_pending(module_rec *M, evector *e)             /* 22 */
{
    if (!M->ivs) M->ivs = vlist_new();
    vlist_insert_by_degree(M->ivs, e);
    M->stats[6]++;
}

/* In the queue's own role it would hand the element to itself for ever. */
static void gb_forward_s8(module_rec *M, evector *e)                 /* 38 */
{
    if (M->strategy[GB_ROLE_QUEUE_INPUT] == 38) {
        if (!gb_failed()) math_error_set(error_by_name("CANNOT_COMPUTE"));
        return;
    }
    gb_call_queue(M, e);
}

static void gb_set_cv(module_rec *M, evector *e)                     /* 39 */
{
    e->refcount++;
    ev_release(M->cv, M->ring);
    M->cv = e;
}

/* --- finished tests (role s10) -------------------------------------------------------------- */

static int gb_true(module_rec *, evector *) { return 1; }            /* 27 */

static int gb_elem_is_empty(module_rec *, evector *e)                /* 28 */
{
    return !e->value || mvec_is_zero(e->value) || e->pending != nullptr;
}

static int gb_elem_is_empty_b(module_rec *, evector *e)              /* 29 */
{
    return !(e->value && !mvec_is_zero(e->value));
}

/* --- starts (role s14) ------------------------------------------------------------------------ */

static void gb_new_lists(module_rec *M)
{
    vlist_free(&M->gbasis, M->ring);
    vlist_free(&M->rules, M->ring);
    vlist_free(&M->min_gens, M->ring);
    M->gbasis = vlist_new();
    M->rules = vlist_new();
    M->min_gens = vlist_new();
}

static int gb_start_standard(module_rec *M)                          /* 42 */
{
    ev_release(M->cv, M->ring);
    M->cv = nullptr;
    gb_queue_gens(M);
    gb_new_lists(M);
    return 0;
}

static int gb_init_gens(module_rec *M)                               /* 53 */
{
    vlist_free(&M->rules, M->ring);
    M->rules = vlist_new();
    if (M->gens)
        for (vlist_atom *a = M->gens->first; a && !gb_failed(); a = a->next)
            if (!gb_elem_is_zero(a->value)) gb_call_append_rule(M, a->value);
    M->flags |= MODULE_SINGLE_STEP;
    return 0;
}

static int gb_nop(module_rec *) { return 0; }                        /* 54 */

static void gb_nop2(module_rec *, evector *) {}                      /* 51 */

/* --- the table ------------------------------------------------------------------------------------ */

/* The functions of this engine's slots, installed into the table (whose names and roles
 * fix what each slot number means in the language). */
struct gb_table_row {
    int            slot;
    gb_strategy_fn fn;
};

static const gb_table_row gb_rows[] = {
    {1,  {.record = gb_step_inputs_first}},
    {2,  {.record = gb_step_by_degree}},
    {4,  {.element = gb_drop_elem}},
    {7,  {.pair_to_elem = gb_pair_svector}},
    {9,  {.find_reducer = gb_find_reducer}},
    {10, {.reduce_step = gb_reduce_step}},
    {12, {.reduce = gb_reduce_lt}},
    {13, {.reduce = gb_reduce_lt_repeat}},
    {14, {.reduce = gb_reduce_once}},
    {15, {.reduce = gb_reduce_loop}},
    {16, {.element = gb_add_to_basis}},
    {17, {.element = gb_add_min_gen}},
    {18, {.make_pair = gb_pair_new_plain}},
    {19, {.make_pair = gb_pair_new_sugar}},
    {20, {.element = gb_append_elem}},
    {21, {.element = gb_append_pending}},
    {22, {.element = gb_insert_pending}},
    {23, {.pair_order = gb_pair_order_lcm}},
    {24, {.pair_order = gb_pair_order_degree}},
    {25, {.pair_order = gb_pair_order_sugar}},
    {26, {.pair_order = gb_pair_order_sugar_only}},
    {27, {.test = gb_true}},
    {28, {.test = gb_elem_is_empty}},
    {29, {.test = gb_elem_is_empty_b}},
    {36, {.record = gb_step_pending_by_degree}},
    {38, {.element = gb_forward_s8}},
    {39, {.element = gb_set_cv}},
    {42, {.record = gb_start_standard}},
    {50, {.record = gb_step_reduce_cv}},
    {51, {.element = gb_nop2}},
    {52, {.record = gb_step_pass}},
    {53, {.record = gb_init_gens}},
    {54, {.record = gb_nop}},
};

void gb_strategies_init(void)
{
    for (const gb_table_row &row : gb_rows) gb_strategy_table[row.slot].fn = row.fn;
    gb_syz_strategies_init();
    module_hooks.ctx_free = gb_ctx_free;
    module_hooks.ctx_copy = gb_ctx_copy;
    module_hooks.pairs_node = gb_pairs_to_list;
}
