// Calling a record's strategy slots: each call checks that the named function may play the role.
#include "algebra/groebner/gb_core.h"

#include <new>

#include "algebra/groebner/evector.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/strategy_table.h"
#include "interp/base/error.h"

/* The function of role s of M; null, with CANNOT_COMPUTE pending, for 0, an empty slot,
 * a slot whose function belongs to another issue's engine and is not installed, or one
 * that cannot play the role (the language checks roles, code may not). */
static const gb_strategy_fn *gb_slot(const module_rec *M, int s)
{
    int n = M->strategy[s];
    if (n > 0 && n < GB_STRATEGY_SLOTS) {
        const gb_strategy *entry = &gb_strategy_table[n];
        if ((entry->roles & (1u << s)) && entry->fn.record) return &entry->fn;
    }
    if (!math_error) math_error_set(error_by_name("CANNOT_COMPUTE"));
    return nullptr;
}

int gb_check_runnable(module_rec *M)
{
    return gb_slot(M, GB_ROLE_STEP) && gb_slot(M, GB_ROLE_START);
}

int gb_call_step(module_rec *M)
{
    const gb_strategy_fn *f = gb_slot(M, GB_ROLE_STEP);
    return f ? f->record(M) : 0;
}

int gb_call_start(module_rec *M)
{
    const gb_strategy_fn *f = gb_slot(M, GB_ROLE_START);
    return f ? f->record(M) : 0;
}

evector *gb_call_pair_to_elem(module_rec *M, gb_pair *p)
{
    const gb_strategy_fn *f = gb_slot(M, GB_ROLE_PAIR_TO_ELEM);
    return f ? f->pair_to_elem(M, p) : nullptr;
}

int gb_call_reduce(module_rec *M, evector **e)
{
    const gb_strategy_fn *f = gb_slot(M, GB_ROLE_REDUCE);
    return f ? f->reduce(M, e) : 0;
}

evector *gb_call_find_reducer(module_rec *M, const int *pp, int pos)
{
    const gb_strategy_fn *f = gb_slot(M, GB_ROLE_FIND_REDUCER);
    return f ? f->find_reducer(M, pp, pos) : nullptr;
}

void gb_call_reduce_step(module_rec *M, evector **cv, term *t, evector *r)
{
    const gb_strategy_fn *f = gb_slot(M, GB_ROLE_REDUCE_STEP);
    if (f) f->reduce_step(M, cv, t, r);
}

int gb_call_pair_order(module_rec *M, const gb_pair *x, const gb_pair *y)
{
    const gb_strategy_fn *f = gb_slot(M, GB_ROLE_PAIR_ORDER);
    return f ? f->pair_order(M, const_cast<gb_pair *>(x), const_cast<gb_pair *>(y)) : 0;
}

int gb_call_finished(module_rec *M, evector *e)
{
    const gb_strategy_fn *f = gb_slot(M, GB_ROLE_FINISHED);
    return f ? f->test(M, e) : 0;
}

gb_pair *gb_call_pair_new(module_rec *M, evector *a, evector *b, int pos)
{
    const gb_strategy_fn *f = gb_slot(M, GB_ROLE_MAKE_PAIR);
    return f ? f->make_pair(M, a, b, pos) : nullptr;
}

/* The element roles: s3 and s4 consume the caller's reference, the others take their
 * own.  The helpers that may fill any element role (a function named for several roles)
 * never consume it: then the release is ours, as it is when the slot is refused, and as it
 * is when a refused allocation passes through. */
static void gb_call_element(module_rec *M, int role, evector *e, int consumes)
{
    const gb_strategy_fn *f = gb_slot(M, role);
    unsigned roles = f ? gb_strategy_table[M->strategy[role]].roles : 0;
    bool helper = (roles & (roles - 1)) != 0;
    bool ours = consumes && (!f || helper);
    try {
        if (f) f->element(M, e);
    } catch (const std::bad_alloc &) {
        if (ours) ev_release(e, M->ring);
        throw;
    }
    if (ours) ev_release(e, M->ring);
}

void gb_call_drop(module_rec *M, evector *e)        { gb_call_element(M, GB_ROLE_DROP_ZERO, e, 1); }
void gb_call_add(module_rec *M, evector *e)         { gb_call_element(M, GB_ROLE_ADD_TO_BASIS, e, 1); }
void gb_call_append_rule(module_rec *M, evector *e) { gb_call_element(M, GB_ROLE_APPEND_RULE, e, 0); }
void gb_call_queue(module_rec *M, evector *e)       { gb_call_element(M, GB_ROLE_QUEUE_INPUT, e, 0); }
void gb_call_keep_cv(module_rec *M, evector *e)     { gb_call_element(M, GB_ROLE_KEEP_CV, e, 0); }
