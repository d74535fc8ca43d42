// Engine vectors and the growable term lists of their set-aside terms.
#include "algebra/groebner/evector.h"

#include <algorithm>
#include <new>

#include "algebra/coeff.h"
#include "algebra/groebner/gb_accum.h"
#include "algebra/groebner/vlist.h"
#include "interp/base/frontend.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"

/* --- growable term lists ------------------------------------------------------------------- */

static size_t slot_bytes(int n) { return (size_t)n * sizeof(poly *); }

// A list of n empty slots; for n = 0 there is no array at all, which mvcomps_grow and mvcomps_free
// allow for.
mvcomps *mvcomps_new(int n)
{
    mvcomps *m = rum_new<mvcomps>();
    m->count = n;
    m->items = nullptr;
    if (n > 0) {
        try {
            m->items = (poly **)rum_malloc(slot_bytes(n));
        } catch (const std::bad_alloc &) {
            rum_delete(m);
            throw;
        }
        // A null slot is an empty list. The slots must be null before use, since mvcomps_free
        // walks them all.
        std::fill(m->items, m->items + n, nullptr);
    }
    return m;
}

// Makes room for at least n slots and never shrinks. The header stays where it is; the array may
// move.
void mvcomps_grow(mvcomps **handle, int n)
{
    mvcomps *m = *handle;
    if (m->count >= n) return;
    poly **items = m->items ? (poly **)mem_realloc(m->items, slot_bytes(m->count), slot_bytes(n), "mvcomps")
                            : (poly **)rum_malloc(slot_bytes(n));
    // Just the added slots are cleared: growing from 2 to 5 nulls slots 2, 3 and 4.
    std::fill(items + m->count, items + n, nullptr);
    m->items = items;
    m->count = n;
}

mvcomps *mvcomps_copy(const mvcomps *m, ring *r)
{
    if (!m) return nullptr;
    mvcomps *copy = mvcomps_new(m->count);
    try {
        for (int i = 0; i < m->count; i++) copy->items[i] = poly_copy(m->items[i], r);
    } catch (const std::bad_alloc &) {
        // Slots not reached yet are still null from mvcomps_new, so a half-made copy can be freed
        // like a whole one.
        mvcomps_free(copy, r);
        throw;
    }
    return copy;
}

void mvcomps_free(mvcomps *m, ring *r)
{
    if (!m) return;
    for (int i = 0; i < m->count; i++) poly_free(m->items[i], r);
    // The size is worked out from count, so count must match the allocated array.
    if (m->items) rum_free(slot_bytes(m->count), m->items);
    rum_delete(m);
}

/* Term by term, so that a sum of coefficients refused leaves v with the terms moved so far
 * and the rest of m freed: a whole run moved at once left v's head stale and the rest of
 * the run lost. */
mvec *mvec_absorb_pending(mvec *v, mvcomps *m, ring *r)
{
    on_refusal drop([&] { mvcomps_free(m, r); });
    // Lists in slots past v's last component are not moved; they go when m is freed.
    int n = std::min(v->ncomps, m->count);
    for (int i = 0; i < n; i++) {
        while (term *t = m->items[i]) {
            m->items[i] = t->next;
            t->next = nullptr;
            on_refusal lost([&] { term_free(t, r); });   /* a sum refused leaves t to us */
            v->comps[i] = poly_insert_term(v->comps[i], t, r);
        }
    }
    mvcomps_free(m, r);
    return v;
}

/* --- creation and release -------------------------------------------------------------------- */

static evector *ev_alloc(void)
{
    evector *e = rum_new<evector>();
    *e = evector{};
    // The first reference belongs to the caller, who gives it up with ev_release.
    e->refcount = 1;
    e->number = -1;
    return e;
}

// Takes v over even on failure: it is freed directly while there is no evector, and through
// ev_release once e holds it.
evector *ev_new(mvec *v, ring *r)
{
    evector *e;
    try {
        e = ev_alloc();
    } catch (const std::bad_alloc &) {
        mvec_free(v, r);
        throw;
    }
    e->value = v;
    on_refusal drop([&] { ev_release(e, r); });
    e->lt = mvec_leading_term(v, &e->lt_pos, r);
    return e;
}

// Builds the split form, where lt stands apart and tail holds the remaining terms. Both are taken
// over, also when the allocation fails; lt may be null.
evector *ev_new_split(term *lt, int pos, mvec *tail, ring *r)
{
    evector *e;
    try {
        e = ev_alloc();
    } catch (const std::bad_alloc &) {
        if (lt) term_free(lt, r);
        mvec_free(tail, r);
        throw;
    }
    e->lt = lt;
    e->lt_pos = pos;
    e->tail = tail;
    return e;
}

static term *term_copy_or_null(const term *t, ring *r) { return t ? term_copy(t, r) : nullptr; }

// A deep copy with one reference of its own. It keeps number -1 and no flat form, whatever e has.
evector *ev_copy(const evector *e, ring *r)
{
    evector *copy = ev_alloc();
    try {
        copy->pending = mvcomps_copy(e->pending, r);
        copy->value = mvec_copy(e->value, r);
        copy->tail = mvec_copy(e->tail, r);
        copy->syz = mvec_copy(e->syz, r);
        copy->lt = term_copy_or_null(e->lt, r);
        copy->lt_mterm = e->lt_mterm ? mterm_copy(e->lt_mterm) : nullptr;
    } catch (const std::bad_alloc &) {   /* memory ran out: the part made goes */
        // The count is 1, so this frees the copy with the fields filled so far; the others are
        // still null from ev_alloc.
        ev_release(copy, r);
        throw;
    }
    copy->lt_pos = e->lt_pos;
    copy->sugar_offset = e->sugar_offset;
    copy->flag = e->flag;
    return copy;
}

evector *ev_ref(evector *e)
{
    if (e) e->refcount++;
    return e;
}

void ev_release(evector *e, ring *r)
{
    // The count has to reach 0 before ev_free is called, because ev_free refuses a vector that is
    // still referenced.
    if (e && --e->refcount == 0) ev_free(&e, r);
}

void ev_free(evector **handle, ring *r)
{
    evector *e = *handle;
    if (!e) return;
    if (e->refcount != 0) {
        msg_print("INTERNAL ERROR: attempt to free a referenced evector\n", fe_print_node);
        return;
    }
    mvcomps_free(e->pending, r);
    mvec_free(e->syz, r);
    mvec_free(e->value, r);
    mvec_free(e->tail, r);
    if (e->lt) term_free(e->lt, r);
    mterm_free(e->lt_mterm);
    ev_drop_flat(e);
    rum_delete(e);
    *handle = nullptr;
}

// The flat form belongs to e and has to go when the vector changes form, as ev_split and
// ev_normalize do.
void ev_drop_flat(evector *e)
{
    gb_flat_free(e->flat);
    e->flat = nullptr;
}

/* The copy is made before the reference is given up: a refused copy leaves *handle as it
   was, still counted. */
void ev_unshare(evector **handle, ring *r)
{
    evector *e = *handle;
    if (e->refcount <= 1) return;
    evector *copy = ev_copy(e, r);
    // The count was at least 2, so the other holders keep the old vector and nothing is freed
    // here.
    e->refcount--;
    *handle = copy;
}

/* --- the vector in any form -------------------------------------------------------------------- */

mvec *ev_vector(const evector *e)
{
    // Just the plain form can be lent out as it stands; the result still belongs to e.
    if (e->value && !e->tail && !e->pending) return e->value;
    msg_print("[ev_vector()] : evector is split\n", fe_internal_error);
    return nullptr;
}

/* Inserts a copy of e's lt into component lt_pos of v (when there is room for it). */
static void insert_lt_copy(mvec *v, const evector *e, ring *r)
{
    if (e->lt && e->lt_pos < v->ncomps)
        v->comps[e->lt_pos] = poly_insert_term(v->comps[e->lt_pos], term_copy(e->lt, r), r);
}

// Builds the whole vector for the caller to free and leaves e as it was, whichever form it is in.
mvec *ev_value(const evector *e, ring *r)
{
    if (e->pending) {
        mvec *v = e->value ? mvec_copy(e->value, r) : mvec_alloc(e->pending->count);
        on_refusal drop([&] { mvec_free(v, r); });
        // The pending lists are copied first because mvec_absorb_pending consumes the list it is
        // given.
        mvec_absorb_pending(v, mvcomps_copy(e->pending, r), r);
        // The leading term is in neither value nor pending here, since ev_set_aside keeps the
        // first term in lt.
        insert_lt_copy(v, e, r);
        return v;
    }
    if (e->tail) {
        mvec *v = mvec_copy(e->tail, r);
        on_refusal drop([&] { mvec_free(v, r); });
        insert_lt_copy(v, e, r);
        return v;
    }
    return e->value ? mvec_copy(e->value, r) : mvec_alloc(0);
}

int ev_ncomps(const evector *e)
{
    if (e->value) return e->value->ncomps;
    return e->tail ? e->tail->ncomps : 0;
}

node *ev_to_object(const evector *e, ring *r)
{
    // A plain value is converted directly; the other forms need a joined temporary.
    if (e->value && !e->tail && !e->pending) return mvec_to_list_tree(e->value, r);
    mvec *v = ev_value(e, r);
    node *n = mvec_to_list_tree(v, r);
    mvec_free(v, r);
    return n;
}

/* --- changing form ------------------------------------------------------------------------------ */

void ev_split(evector *e, ring *r)
{
    ev_drop_flat(e);
    if (e->pending) {
        // An existing value is reused, not copied, and becomes the tail once the pending terms are
        // in it.
        mvec *value = e->value ? e->value : mvec_alloc(e->pending->count);
        e->tail = mvec_absorb_pending(value, e->pending, r);
        // The list was freed by the call above; keeping the pointer would free it again in
        // ev_free.
        e->pending = nullptr;
    } else if (e->value) {
        /* The first term of component lt_pos is the leading term, whose copy lt keeps. */
        if (e->lt && e->lt_pos < e->value->ncomps)
            e->value->comps[e->lt_pos] = poly_free_head(e->value->comps[e->lt_pos], r);
        // The head is gone from value and lives on in lt: 3x^2 + x splits into lt 3x^2 and tail x.
        e->tail = e->value;
    } else {
        return;   /* already split */
    }
    // The polynomials now belong to tail; leaving them in value too would free them twice.
    e->value = nullptr;
}

void ev_prepare(evector *e, ring *r)
{
    if (e->tail) return;
    ev_split(e, r);
    // Once this array exists, ev_set_lt keeps it in step with lt.
    if (!e->lt_mterm && e->lt) e->lt_mterm = mterm_from_pp(e->lt->pp);
}

// The reverse of ev_split: the tail becomes the value again and a copy of lt is put back in it,
// while e keeps its own lt. Pending terms are split first, so one path serves both forms.
void ev_normalize(evector *e, ring *r)
{
    if (e->pending) ev_split(e, r);
    if (!e->tail) return;
    ev_drop_flat(e);
    e->value = e->tail;
    e->tail = nullptr;
    insert_lt_copy(e->value, e, r);
}

void ev_set_shifts(evector *e, shift_list *list, ring *r) { mvec_set_shifts(e->value, list, r); }

// Returns null when e holds no vector, when its shifts already equal list, or when they cannot be
// adopted. Otherwise the caller gets a new evector, and e is unchanged.
evector *ev_in_module(const evector *e, shift_list *list, ring *r)
{
    const mvec *held = e->value ? e->value : e->tail;
    if (!held || shift_list_equal(held->shifts, list)) return nullptr;
    mvec *v = ev_value(e, r);
    if (v && mvec_adopt_shifts(v, list, r)) return ev_new(v, r);
    mvec_free(v, r);
    return nullptr;
}

/* --- reduction steps -------------------------------------------------------------------------------- */

term *ev_pop_lt(evector *e, int *pos, ring *r)
{
    // In the split form the tail already lacks the leading term, so it simply becomes the value
    // and a copy of lt is handed out. e->lt itself stays until ev_set_lt replaces it.
    if (e->tail && !e->value) {
        *pos = e->lt_pos;
        ev_drop_flat(e);
        e->value = e->tail;
        e->tail = nullptr;
        return term_copy_or_null(e->lt, r);
    }
    if (!e->value) {
        *pos = 0;
        return nullptr;
    }
    return mvec_pop_leading_term(e->value, pos, r);
}

// Takes t over, and t may be null. The new lt_mterm is made before e is touched, so a refused
// allocation frees t and leaves the old leading term in place.
void ev_set_lt(evector *e, term *t, int pos, ring *r)
{
    int *mterm = nullptr;
    if (e->lt_mterm && t) {
        try {
            mterm = mterm_from_pp(t->pp);
        } catch (const std::bad_alloc &) {   /* t was to be taken: it goes */
            term_free(t, r);
            throw;
        }
    }
    // A vector that is shared or numbered gets a new stamp; one held once and unnumbered does not.
    if (e->refcount > 1 || e->number != -1) ev_lt_stamp = vlist_stamp_next();
    if (e->lt) term_free(e->lt, r);
    e->lt = t;
    e->lt_pos = pos;
    if (!e->lt_mterm) return;
    mterm_free(e->lt_mterm);
    e->lt_mterm = mterm;
}

void ev_refresh_lt(evector *e, ring *r)
{
    // In the other forms the leading term lies outside value, so searching value would replace lt
    // with a wrong term.
    if (e->pending || e->tail || !e->value) return;
    int pos = 0;
    term *t = mvec_leading_term(e->value, &pos, r);
    ev_set_lt(e, t, pos, r);
}

void ev_set_aside(evector *e, term *t, int pos, ring *r)
{
    try {
        // The first call makes a list of zero slots and its term becomes lt. Later calls grow the
        // list to at least pos + 1 slots, so count is no longer 0 and their terms are queued.
        if (e->pending) mvcomps_grow(&e->pending, pos + 1);
        else e->pending = mvcomps_new(0);
    } catch (const std::bad_alloc &) {   /* t was to be taken: it goes */
        term_free(t, r);
        throw;
    }
    if (e->pending->count == 0) {
        ev_set_lt(e, t, pos, r);
        return;
    }
    // Terms are pushed at the front without sorting or merging; mvec_absorb_pending does that
    // later, term by term.
    t->next = e->pending->items[pos];
    e->pending->items[pos] = t;
}
