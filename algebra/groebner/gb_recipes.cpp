// The engine's recipes: fixed slot assignments for bases, normal forms, interreduction and membership.
#include "algebra/groebner/gb_recipes.h"

#include "algebra/groebner/evector.h"
#include "algebra/groebner/gb_core.h"
#include "interp/base/pool.h"
#include "algebra/groebner/strategy_table.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"
#include "interp/base/error.h"

#include <new>

/* Slot numbers for s0..s14; 0 leaves a slot unused. */
static const int recipe_gb[15]   = {1, 7, 15, 4, 16, 9, 10, 20, 22, 25, 27, 19, 0, 39, 42};
static const int recipe_nf[15]   = {50, 0, 0, 0, 0, 9, 10, 0, 0, 0, 0, 0, 0, 0, 54};
static const int recipe_pass[15] = {52, 0, 15, 0, 0, 9, 10, 20, 0, 0, 0, 0, 0, 0, 53};

enum { SLOT_REDUCE_LOOP = 15, SLOT_INIT_GENS = 53 };

static void recipe_set(module_rec *M, const int *recipe)
{
    M->started = 0;
    for (int i = 0; i < 15; i++) M->strategy[i] = recipe[i];
}

static int recipe_refuses(const module_rec *M)
{
    if (!gb_is_computing(M)) return 0;
    math_error_set(error_by_name("CIP"));
    return 1;
}

void module_gb(module_rec *M)
{
    if (recipe_refuses(M) || M->gbasis) return;
    recipe_set(M, recipe_gb);
    gb_run(M);
    if (gb_failed()) {
        /* A partial basis must not pass for the basis, nor block the next attempt. */
        gb_ctx_free(M);
        vlist_free(&M->gbasis, M->ring);
        vlist_free(&M->min_gens, M->ring);
        M->started = 0;
    }
}

evector *module_nf(const evector *e, module_rec *M, int k)
{
    if (recipe_refuses(M)) return nullptr;
    if (!M->gbasis) {
        module_gb(M);
        if (gb_failed()) return nullptr;
    }
    if (!M->rules) {
        /* A record given its basis whole (the leading terms) reduces by that basis. */
        M->rules = vlist_new();
        for (vlist_atom *a = M->gbasis->first; a; a = a->next)
            if (!gb_elem_is_zero(a->value)) vlist_append(M->rules, vlist_atom_new(a->value));
    }
    recipe_set(M, recipe_nf);
    M->strategy[GB_ROLE_REDUCE] = k;
    ev_release(M->cv, M->ring);
    M->cv = nullptr;
    M->cv = ev_copy(e, M->ring);
    gb_run(M);
    evector *result = M->cv;
    M->cv = nullptr;
    if (gb_failed()) {
        ev_release(result, M->ring);
        return nullptr;
    }
    return result;
}

void vlist_gb_pass(vlist **list, ring *r)
{
    if (!*list || (*list)->count == 0) return;
    int rank = vlist_max_component(*list);
    module_rec *M = module_from_gens(hand_over(*list), rank, r);   /* taken also when refused */
    /* the run gives its work back when refused; the list goes too, and so does a result
       refused on its way out */
    on_refusal release([&] { module_release(M, r); });
    recipe_set(M, recipe_pass);
    gb_run(M);
    if (M->cv) {                       /* stopped inside a pass: the element goes back */
        if (!M->rules) M->rules = vlist_new();
        vlist_append(M->rules, vlist_atom_new(M->cv));
        ev_release(M->cv, r);
        M->cv = nullptr;
    }
    *list = M->rules ? M->rules : vlist_new();
    M->rules = nullptr;
    vlist_each_normalize(*list, r);
    module_release(hand_over(M), r);
}

/* A vector reduced by M is first carried into M's free module (ev_in_module): one
 * typed without shifts and reduced by a syzygy companion compared its plain power products
 * with the rules' shifted ones, so NF(V, I.Syz) kept V and IsIn said false for a generator
 * of I.Syz. */
int module_contains_vlist(const vlist *L, module_rec *M)
{
    if (!L) return 1;
    for (vlist_atom *a = L->first; a; a = a->next) {
        evector *own = ev_in_module(a->value, M->shifts, M->ring);
        evector *nf = module_nf(own ? own : a->value, M, 14);
        ev_release(own, M->ring);
        if (!nf) return 0;             /* refused: the error is pending */
        int zero = gb_elem_is_zero(nf);
        ev_release(nf, M->ring);
        if (!zero) return 0;
    }
    return 1;
}

module_rec *module_lt(module_rec *M, ring *r)
{
    module_gb(M);
    if (gb_failed()) return nullptr;
    module_rec *L = module_new(M->rank, r);
    on_refusal release([L, r] { module_release(L, r); });
    L->gens = vlist_lead_terms(M->gbasis, r);
    L->gbasis = vlist_copy(L->gens, r);
    return L;
}

/* Reduction by the record's working rules with full reduction, whatever the record's own
 * single-step setting; the global flag and the record's flag bit come back as they were. */
mvec *poly_normal_remainder(const mvec *v, module_rec *M, ring *r)
{
    M->strategy[GB_ROLE_FIND_REDUCER] = 9;
    M->strategy[GB_ROLE_REDUCE_STEP] = 10;
    M->strategy[GB_ROLE_APPEND_RULE] = 20;
    int saved_flags = M->flags, saved_single = gb_single_step;
    if (!M->rules) gb_strategy_table[SLOT_INIT_GENS].fn.record(M);
    M->flags = (M->flags & ~MODULE_SINGLE_STEP) | (saved_flags & MODULE_SINGLE_STEP);
    mvec *copy = mvec_copy(v, r);
    int adopted;
    try {
        adopted = mvec_adopt_shifts(copy, M->shifts, r);
    } catch (const std::bad_alloc &) {
        mvec_free(copy, r);
        throw;
    }
    evector *e = ev_new(copy, r);   /* takes copy also when refused */
    gb_single_step = 0;
    mvec *rest = nullptr;
    try {
        gb_strategy_table[SLOT_REDUCE_LOOP].fn.reduce(M, &e);
        gb_single_step = saved_single;
        rest = gb_failed() ? nullptr : ev_value(e, r);
    } catch (const std::bad_alloc &) {
        gb_single_step = saved_single;
        ev_release(e, r);
        throw;
    }
    ev_release(e, r);
    /* the remainder goes back to v's own free module */
    on_refusal drop([&] { mvec_free(rest, r); });
    if (rest && adopted) mvec_adopt_shifts(rest, v->shifts, r);
    return rest;
}
