// Ideal and module records: creation, copies, sums, products, powers, printing and descriptions.
#include "algebra/groebner/module_rec.h"

#include <algorithm>
#include <new>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/groebner/strategy_table.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/frontend.h"
#include "interp/base/interrupt.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/eval/panel.h"
#include "interp/base/pool.h"

/* --- the engines' hooks and their defaults ----------------------------------------------------- */

static void ctx_free_lists(module_rec *M)
{
    vlist_free(&M->rules, M->ring);
    vlist_free(&M->ivs, M->ring);
    ev_release(M->cv, M->ring);
    M->cv = nullptr;
}

static void ctx_copy_lists(module_rec *dst, const module_rec *src)
{
    std::copy(src->strategy, src->strategy + MODULE_STRATEGY_SLOTS, dst->strategy);
    dst->rules = vlist_copy(src->rules, src->ring);
    dst->ivs = vlist_copy(src->ivs, src->ring);
    dst->cv = ev_ref(src->cv);
}

module_engine_hooks module_hooks = {
    .ctx_free       = ctx_free_lists,
    .ctx_copy       = ctx_copy_lists,
    .pairs_node     = nullptr,   /* no pairs before the engine makes them */
    .pseries_copy   = nullptr,   /* no series before the series engine makes them */
    .pseries_free   = nullptr,
    .pseries_node   = nullptr,
    .mvpseries_copy = nullptr,
    .mvpseries_free = nullptr,
};

/* --- creation and release ------------------------------------------------------------------------ */

module_rec *module_new(int rank, ring *r)
{
    module_rec *M = rum_new<module_rec>();
    *M = module_rec{};
    M->rank = rank;
    M->refcount = 1;
    M->ring = ring_ref(r);
    M->deg_trunc = M->syz_comps_num = M->res_trunc = M->reg_trunc = MODULE_UNSET;
    M->discrepancy = -1;
    return M;
}

module_rec *module_from_vector(mvec *v, ring *r)
{
    module_rec *M = nullptr;
    on_refusal release([&] {   /* v is taken also when refused */
        module_release(M, r);
        mvec_free(v, r);
    });
    M = module_new(v->ncomps, r);
    M->gens = vlist_new();
    M->shifts = shift_list_ref(v->shifts);
    vlist_append_copy(M->gens, hand_over(v), r);
    return hand_over(M);
}

module_rec *module_from_gens(vlist *list, int rank, ring *r)
{
    module_rec *M;
    try {   /* the list is taken also when refused */
        M = module_new(rank, r);
    } catch (const std::bad_alloc &) {
        vlist_free(&list, r);
        throw;
    }
    on_refusal release([M, r] { module_release(M, r); });
    M->gens = list;
    shift_list *shifts = nullptr;
    vlist_max_component_info(list, &shifts);
    M->shifts = shift_list_ref(shifts);
    /* Every generator in the record's free module: a vector of a syzygy companion is stored
     * times its shifts, one typed without them is not, and Module(W, S.Gens[2]) held the two
     * kinds side by side (it was not equal to the module of the same printed vectors). */
    for (vlist_atom *a = list ? list->first : nullptr; a; a = a->next) {
        if (evector *own = ev_in_module(a->value, M->shifts, r)) {
            ev_release(a->value, r);
            a->value = own;
        }
    }
    return M;
}

module_rec *module_free_of_rank(int n, ring *r)
{
    vlist *gens = vlist_new();
    for (int i = 0; i < n; i++) vlist_append_copy(gens, mvec_unit(n, i, r), r);
    module_rec *M = module_from_gens(gens, n, r);
    M->flags |= MODULE_FREE;
    return M;
}

module_rec *module_ref(module_rec *M)
{
    if (M) M->refcount++;
    return M;
}

void module_release(module_rec *M, ring *r)
{
    if (M && --M->refcount == 0) module_free(M, r);
}

void module_free(module_rec *M, ring *r)
{
    (void)r;   /* the record's own ring frees its polynomials */
    if (!M) return;
    if (M->refcount != 0) {
        msg_print("INTERNAL ERROR: attempt to free a referenced module\n", fe_print_node);
        return;
    }
    ring *own = M->ring;
    shift_list_release(M->shifts);
    vlist_free(&M->gens, own);
    vlist_free(&M->min_gens, own);
    vlist_free(&M->gbasis, own);
    module_hooks.ctx_free(M);
    if (M->pseries && module_hooks.pseries_free) module_hooks.pseries_free(M->pseries);
    if (M->mvpseries && module_hooks.mvpseries_free) module_hooks.mvpseries_free(M->mvpseries);
    module_release(M->syz, own);
    module_release(M->syz_of_gens, own);
    rum_delete(M);
    ring_release(own);
}

static void module_copy_into(module_rec *copy, const module_rec *M);

module_rec *module_copy(const module_rec *M, ring *r)
{
    (void)r;
    if (!M) return nullptr;
    module_rec *copy = module_new(M->rank, M->ring);
    try {
        module_copy_into(copy, M);
    } catch (const std::bad_alloc &) {   /* the parts copied so far go with the record */
        module_release(copy, M->ring);
        throw;
    }
    return copy;
}

/* Everything of M but its rank and ring, into the new record copy. */
static void module_copy_into(module_rec *copy, const module_rec *M)
{
    copy->flags = M->flags;
    copy->shifts = shift_list_ref(M->shifts);
    copy->gens = vlist_copy(M->gens, M->ring);
    copy->gbasis = vlist_copy(M->gbasis, M->ring);
    copy->min_gens = vlist_copy(M->min_gens, M->ring);
    if (M->pseries && module_hooks.pseries_copy) copy->pseries = module_hooks.pseries_copy(M->pseries);
    if (M->mvpseries && module_hooks.mvpseries_copy)
        copy->mvpseries = module_hooks.mvpseries_copy(M->mvpseries);
    copy->syz_of_gens = module_ref(M->syz_of_gens);
    copy->syz = module_ref(M->syz);
    copy->parent = M->parent;
    copy->deg_trunc = M->deg_trunc;
    copy->syz_comps_num = M->syz_comps_num;
    copy->res_trunc = M->res_trunc;
    copy->reg_trunc = M->reg_trunc;
    copy->elim_indets = M->elim_indets;
    copy->started = M->started;
    copy->discrepancy = M->discrepancy;
    std::copy(M->stats, M->stats + MODULE_STATS, copy->stats);
    module_hooks.ctx_copy(copy, M);
}

/* Bounds move one step along a resolution, unless unset. */
static int bound_step(int bound, int step) { return bound == MODULE_UNSET ? bound : bound + step; }

module_rec *module_syz_new(module_rec *M)
{
    if (!M) return nullptr;
    module_rec *S = module_new(0, M->ring);
    S->flags = M->flags;
    S->parent = M;
    S->gens = vlist_new();
    S->min_gens = vlist_new();
    S->gbasis = vlist_new();
    S->rules = vlist_new();
    S->ivs = vlist_new();
    S->deg_trunc = M->deg_trunc;
    S->syz_comps_num = M->syz_comps_num;
    S->res_trunc = bound_step(M->res_trunc, -1);
    S->reg_trunc = bound_step(M->reg_trunc, 1);
    S->started = 1;
    std::copy(M->strategy, M->strategy + MODULE_STRATEGY_SLOTS, S->strategy);
    return S;
}

int module_gens_count(const module_rec *M) { return M->gens ? M->gens->count : 0; }

#define GENS_EACH(atom, list) \
    for (vlist_atom *atom = (list) && (list)->count ? (list)->first : nullptr; atom; atom = atom->next)

int module_is_zero(const module_rec *M, ring *r)
{
    GENS_EACH(atom, M->gens) {
        mvec *v = ev_value(atom->value, r);
        int zero = mvec_is_zero(v);
        mvec_free(v, r);
        if (!zero) return 0;
    }
    return 1;
}

/* --- operations -------------------------------------------------------------------------------- */

/* Copies of the generators, each brought into whole form. */
static vlist *normalized_copy(const vlist *gens, ring *r)
{
    vlist *copy = gens ? vlist_copy(gens, r) : vlist_new();
    vlist_each_normalize(copy, r);
    return copy;
}

module_rec *module_sum(const module_rec *A, const module_rec *B, ring *r)
{
    if (A->rank != B->rank || !shift_list_equal(A->shifts, B->shifts)) return nullptr;
    vlist *gens = vlist_remove_members(normalized_copy(A->gens, r), normalized_copy(B->gens, r), r);
    module_rec *S = module_new(A->rank, r);
    S->gens = gens;
    S->shifts = shift_list_ref(A->shifts);
    return S;
}

/* Replaces the record's shifts by the given list (shared). */
static module_rec *with_shifts(module_rec *M, shift_list *shifts)
{
    shift_list_ref(shifts);
    shift_list_release(M->shifts);
    M->shifts = shifts;
    return M;
}

static long long gens_max_degree(const module_rec *M, ring *r);

module_rec *module_mul_poly_raw(const module_rec *M, const poly *f, ring *r)
{
    /* a product whose degree would leave the int range overflowed inside the product
       table: refused at once, as for a product of two polynomials */
    if (f && (long long)poly_deg(f) + gens_max_degree(M, r) > INT_MAX) {
        math_error_set(error_by_name("TOO_BIG"));
        return nullptr;
    }
    vlist *gens = M->gens ? vlist_copy_mul_poly(M->gens, f, r) : vlist_new();
    return with_shifts(module_from_gens(gens, M->rank, r), M->shifts);
}

module_rec *module_mul_poly(const module_rec *M, const poly *f, ring *r)
{
    poly *copy = poly_copy(f, r);
    module_rec *product = module_mul_poly_raw(M, copy, r);
    poly_free(copy, r);
    return product;
}

/* f times every generator of A, in order; null with TOO_BIG (or INTERRUPTED) pending
 * when a product's exponents would not fit (or the user interrupts). */
static vlist *gens_times(const vlist *gens, const poly *f, ring *r)
{
    vlist *group = vlist_new();
    mvec *own = nullptr;   /* a generator's value made for the product, not its own */
    try {
        GENS_EACH(atom, gens) {
            const evector *e = atom->value;
            bool whole = e->value && !e->tail && !e->pending;
            mvec *v = whole ? e->value : (own = ev_value(e, r));
            bool fits = mvec_poly_product_fits(f, v);
            if (fits && !interrupt_pending()) vlist_append_copy(group, mvec_poly_mul(f, v, r), r);
            if (own) mvec_free(own, r);
            own = nullptr;
            if (!fits || interrupt_pending()) {
                vlist_free(&group, r);
                math_error_set(error_by_name(fits ? "INTERRUPTED" : "TOO_BIG"));
                return nullptr;
            }
        }
    } catch (const std::bad_alloc &) {   /* memory ran out: the statement ends, its products go */
        if (own) mvec_free(own, r);
        vlist_free(&group, r);
        throw;
    }
    return group;
}

module_rec *module_mul(const module_rec *A, const module_rec *B, ring *r)
{
    vlist *gens = nullptr, *group = nullptr;
    mvec *v = nullptr;
    try {
        GENS_EACH(atom, B->gens) {
            v = ev_value(atom->value, r);
            const poly *f = v->ncomps ? v->comps[0] : nullptr;
            group = gens_times(A->gens, f, r);
            mvec_free(v, r);
            v = nullptr;
            if (!group) {
                vlist_free(&gens, r);
                return nullptr;
            }
            /* a refusal inside leaves both lists whole */
            gens = gens ? vlist_remove_members(gens, group, r) : group;
            group = nullptr;
        }
    } catch (const std::bad_alloc &) {   /* memory ran out: the statement ends, its products go */
        if (v) mvec_free(v, r);
        vlist_free(&group, r);
        vlist_free(&gens, r);
        throw;
    }
    if (!gens) gens = vlist_new();
    return with_shifts(module_from_gens(gens, A->rank, r), A->shifts);
}

/* The largest degree word of the generators' components. */
static long long gens_max_degree(const module_rec *M, ring *r)
{
    long long d = 0;
    GENS_EACH(atom, M->gens) {
        mvec *v = ev_value(atom->value, r);
        d = std::max(d, (long long)mvec_max_degree(v));
        mvec_free(v, r);
    }
    return d;
}

/* 1 when both records have equal generator lists, entry by entry. */
static int same_gens(const module_rec *A, const module_rec *B, ring *r)
{
    if (module_gens_count(A) != module_gens_count(B)) return 0;
    vlist_atom *b = module_gens_count(B) ? B->gens->first : nullptr;
    GENS_EACH(a, A->gens) {
        mvec *x = ev_value(a->value, r), *y = ev_value(b->value, r);
        int equal = mvec_equal(x, y, r);
        mvec_free(x, r);
        mvec_free(y, r);
        if (!equal) return 0;
        b = b->next;
    }
    return 1;
}

module_rec *module_power(const module_rec *M, int n, ring *r)
{
    if (n <= 0) return module_free_of_rank(1, r);
    /* Refused at once what could only fail after a long run: the n-th power of the
     * generator of largest degree is among the products, and the products of n of the k
     * generators number up to C(n + k - 1, k - 1). */
    if (n >= 2 && (gens_max_degree(M, r) * n > INT_MAX || !poly_power_choices_fit(module_gens_count(M), n))) {
        math_error_set(error_with_detail("TOO_BIG", "(power of an ideal)"));
        return nullptr;
    }
    if (n == 2) return module_mul(M, M, r);
    module_rec *result = module_copy(M, r), *next = nullptr;
    try {
        for (int i = 1; i < n && result; i++) {
            next = module_mul(result, M, r);
            /* a product equal to its factor stays so: the rest of the loop would repeat it */
            bool fixed = next && same_gens(next, result, r);
            module_release(result, r);
            result = next;
            next = nullptr;
            if (fixed) break;
        }
    } catch (const std::bad_alloc &) {   /* memory ran out: the statement ends, the powers go */
        if (next) module_release(next, r);
        module_release(result, r);
        throw;
    }
    return result;
}

/* --- the strategy slots ------------------------------------------------------------------------ */

object *module_set_strategies(module_rec *M, const object *list)
{
    const olist *entries = (const olist *)list->value;
    int slots[MODULE_STRATEGY_SLOTS];
    std::copy(M->strategy, M->strategy + MODULE_STRATEGY_SLOTS, slots);
    int n = std::min(entries->count, (int)MODULE_STRATEGY_SLOTS);
    for (int i = 0; i < n; i++) {
        slots[i] = object_take_short(object_ref(olist_get(entries, i + 1)));
        if (math_error) return math_error_take();
    }
    if (!gb_strategies_valid(slots)) return error_by_name("BAD_PARAMS");
    std::copy(slots, slots + MODULE_STRATEGY_SLOTS, M->strategy);
    return object_ref(null_object);
}

/* --- printing and description ---------------------------------------------------------------------- */

node *module_gens_list_node(const module_rec *M, ring *r)
{
    std::vector<node *> polys;
    GENS_EACH(atom, M->gens) {
        mvec *v = ev_value(atom->value, r);
        polys.push_back(poly_to_node(v->ncomps ? v->comps[0] : nullptr, r));
        mvec_free(v, r);
    }
    return node_new(atom_ideal, (int)polys.size(), polys.data(), nullptr);
}

node *module_gens_to_node(const module_rec *M, ring *r)
{
    const vlist *source = M->gens && M->gens->count ? M->gens : M->min_gens;
    vlist *copy = source ? vlist_copy(source, r) : nullptr;
    std::vector<node *> children;
    if (copy && copy->count) {
        if (M->shifts) children.push_back(shift_list_to_tree(M->shifts, r));
        vlist_extend_components(copy, M->rank, M->shifts);
        GENS_EACH(atom, copy) children.push_back(node_noindent(ev_to_object(atom->value, r)));
    } else {
        mvec *zero = mvec_zero(M->rank);
        children.push_back(node_noindent(mvec_to_list_tree(zero, r)));
        mvec_free(zero, r);
    }
    vlist_free(&copy, r);
    return node_new(builtin_atom("Module"), (int)children.size(), children.data(), nullptr);
}

node *module_strategies_node(const module_rec *M)
{
    node *slots[MODULE_STRATEGY_SLOTS];
    for (int i = 0; i < MODULE_STRATEGY_SLOTS; i++) slots[i] = node_int(M->strategy[i]);
    return node_noindent(node_new(atom_list, MODULE_STRATEGY_SLOTS, slots, nullptr));
}

/* The printed list of a generator list: vectors for a MODULE, first components for an
 * IDEAL. */
static node *gens_node(const vlist *list, bool ideal, ring *r)
{
    if (!ideal) return vlist_to_list_node(list, r);
    std::vector<node *> polys;
    GENS_EACH(atom, list) {
        mvec *v = ev_value(atom->value, r);
        polys.push_back(poly_to_node(v->ncomps ? v->comps[0] : nullptr, r));
        mvec_free(v, r);
    }
    return node_new(atom_list, (int)polys.size(), polys.data(), nullptr);
}

static bool list_filled(const vlist *list) { return list && list->count > 0; }

static void describe_bounds(std::vector<node *> &binds, const module_rec *M, bool ideal)
{
    struct { const char *key; int value; } module_order[] = {
        {"DegTrunc", M->deg_trunc}, {"SyzCompsNum", M->syz_comps_num},
        {"ResTrunc", M->res_trunc}, {"RegTrunc", M->reg_trunc},
    }, ideal_order[] = {
        {"DegTrunc", M->deg_trunc}, {"ResTrunc", M->res_trunc},
        {"RegTrunc", M->reg_trunc}, {"SyzCompsNum", M->syz_comps_num},
    };
    for (auto &b : ideal ? ideal_order : module_order)
        if (b.value != MODULE_UNSET) binds.push_back(node_bind(b.key, node_int(b.value)));
}

/* The engine's working state, shown only with the GROEBNER option Verbose on. */
static void describe_working_state(std::vector<node *> &binds, const module_rec *M, bool ideal, ring *r)
{
    if (M->ivs && (ideal || M->ivs->count)) binds.push_back(node_bind("IVs", gens_node(M->ivs, ideal, r)));
    if (M->cv) binds.push_back(node_bind("CV", ev_to_object(M->cv, r)));
    if (M->rules) binds.push_back(node_bind("Rules", gens_node(M->rules, ideal, r)));
    if (M->ips && module_hooks.pairs_node) binds.push_back(node_bind("IPs", module_hooks.pairs_node(M->ips, r)));
    if (M->discrepancy != 0) binds.push_back(node_bind("Discrepancy", node_int(M->discrepancy)));
    binds.push_back(node_bind("KFL", module_strategies_node(M)));
}

static node *describe(const module_rec *M, bool ideal, ring *r)
{
    std::vector<node *> binds;
    const vlist *gens = M->gens;
    if (!ideal && !list_filled(gens) && M->min_gens) gens = M->min_gens;
    binds.push_back(node_bind("Gens", gens_node(gens, ideal, r)));
    if (!ideal) binds.push_back(node_bind("MRC", node_int(M->refcount)));
    if (M->shifts) binds.push_back(node_bind("Shifts", shift_list_to_tree(M->shifts, r)));
    if (M->gbasis) binds.push_back(node_bind("GBasis", gens_node(M->gbasis, ideal, r)));
    if (list_filled(M->min_gens)) {
        bool separate = list_filled(M->gens) && M->gens != M->min_gens;
        binds.push_back(node_bind("MinGens", separate ? gens_node(M->min_gens, ideal, r)
                                                      : node_string("IdenticalToGens")));
    }
    if (M->syz_of_gens) binds.push_back(node_bind("SyzOfGens", module_gens_to_node(M->syz_of_gens, r)));
    if (M->syz) binds.push_back(node_bind("Syz", module_gens_to_node(M->syz, r)));
    if (M->pseries && module_hooks.pseries_node)
        binds.push_back(node_bind("PSeries", module_hooks.pseries_node(M->pseries)));
    if (option_on(panel_groebner, opt_verbose)) describe_working_state(binds, M, ideal, r);
    describe_bounds(binds, M, ideal);
    return node_new(atom_list, (int)binds.size(), binds.data(), nullptr);
}

node *module_describe_node(const module_rec *M, ring *r) { return describe(M, false, r); }
node *module_describe_record(const module_rec *M, ring *r) { return describe(M, true, r); }
