// Lists of engine vectors: atoms, insertion orders, whole-list walks and deduplication.
#include "algebra/groebner/vlist.h"

#include <algorithm>
#include <climits>
#include <new>
#include <unordered_map>
#include <vector>

#include "algebra/coeff.h"
#include "interp/base/frontend.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"

/* --- atoms and lists ------------------------------------------------------------------------ */

static unsigned long vlist_stamps = 0;
// Zero can stand for no change yet because vlist_stamp_next raises its counter before returning
// it, so the first stamp it hands out is 1.
unsigned long ev_lt_stamp = 0;

unsigned long vlist_stamp_next(void) { return ++vlist_stamps; }

vlist *vlist_new(void)
{
    vlist *list = rum_new<vlist>();
    *list = vlist{0, nullptr, nullptr, vlist_stamp_next()};
    return list;
}

vlist_atom *vlist_atom_new(evector *e)
{
    vlist_atom *atom = rum_new<vlist_atom>();
    atom->value = ev_ref(e);
    atom->next = nullptr;
    return atom;
}

void vlist_atom_free(vlist_atom **atom, ring *r)
{
    if (!*atom) return;
    ev_release((*atom)->value, r);
    rum_delete(*atom);
    *atom = nullptr;
}

void vlist_free(vlist **handle, ring *r)
{
    vlist *list = *handle;
    if (!list) return;
    for (vlist_atom *atom = list->first; atom;) {
        vlist_atom *next = atom->next;
        vlist_atom_free(&atom, r);
        atom = next;
    }
    rum_delete(list);
    *handle = nullptr;
}

/* --- adding and taking --------------------------------------------------------------------------- */

int vlist_append(vlist *list, vlist_atom *atom)
{
    if (atom->next) {
        msg_print("INTERNAL ERROR: vlist_append: wrong vlist_atom\n", fe_print_node);
        atom->next = nullptr;
    }
    // An empty list is told by count alone, as last has no valid target then; the atom becomes
    // both ends.
    if (list->count == 0) list->first = atom;
    else list->last->next = atom;
    list->last = atom;
    return ++list->count;
}

void vlist_prepend(vlist *list, vlist_atom *atom)
{
    list->stamp = vlist_stamp_next();
    atom->next = list->count ? list->first : nullptr;
    if (list->count == 0) list->last = atom;
    list->first = atom;
    list->count++;
}

void vlist_insert_by_degree(vlist *list, evector *e)
{
    list->stamp = vlist_stamp_next();
    int d = ev_degree(e);
    vlist_atom *atom = vlist_atom_new(e), *before = nullptr;
    vlist_atom *at = list->count ? list->first : nullptr;
    // The strict comparison stops at the first equal degree: inserting degree 3 into 1, 3, 3, 5
    // leaves before at the 1 and at on the first 3.
    while (at && ev_degree(at->value) < d) {
        before = at;
        at = at->next;
    }
    if (!at) {
        vlist_append(list, atom);
    } else if (!before) {
        vlist_prepend(list, atom);
    } else {
        // Only a middle position is linked by hand. first and last stay as they are here, while
        // the other two branches leave the ends and the count to vlist_append and vlist_prepend.
        atom->next = at;
        before->next = atom;
        list->count++;
    }
}

vlist_atom *vlist_pop(vlist *list)
{
    // The stamp is renewed before the empty test, so even a pop that returns null changes it.
    list->stamp = vlist_stamp_next();
    if (list->count == 0) return nullptr;
    vlist_atom *atom = list->first;
    list->first = atom->next;
    atom->next = nullptr;
    if (--list->count == 0) list->first = list->last = nullptr;
    return atom;
}

evector *vlist_pop_value(vlist *list, ring *r)
{
    (void)r;
    vlist_atom *atom = vlist_pop(list);
    if (!atom) return nullptr;
    evector *e = atom->value;   /* the atom's reference passes to the caller */
    rum_delete(atom);
    return e;
}

/* Appends a new atom that takes over the caller's reference to e (released when the atom
   is refused). */
static void append_taken(vlist *list, evector *e, ring *r)
{
    vlist_atom *atom;
    try {
        atom = vlist_atom_new(e);
    } catch (const std::bad_alloc &) {
        ev_release(e, r);
        throw;
    }
    vlist_append(list, atom);
    // vlist_atom_new has added a reference of its own, so the one handed in is dropped by a plain
    // decrement that cannot reach zero: a fresh vector goes 1, 2, 1.
    e->refcount--;
}

void vlist_append_copy(vlist *list, mvec *v, ring *r) { append_taken(list, ev_new(v, r), r); }

/* --- whole lists ----------------------------------------------------------------------------------- */

#define VLIST_EACH(atom, list) \
    for (vlist_atom *atom = (list) && (list)->count ? (list)->first : nullptr; atom; atom = atom->next)

/* The copies of the entries of degree at most d; a refused copy frees those made. */
vlist *vlist_copy_upto_degree(const vlist *list, int d, ring *r)
{
    // A null list gives an empty list here, because VLIST_EACH runs no step on null; vlist_copy
    // tests for null itself to return null.
    vlist *copy = vlist_new();
    try {
        VLIST_EACH(atom, list)
            if (ev_degree(atom->value) <= d) append_taken(copy, ev_copy(atom->value, r), r);
    } catch (const std::bad_alloc &) {
        vlist_free(&copy, r);
        throw;
    }
    return copy;
}

vlist *vlist_copy(const vlist *list, ring *r)
{
    return list ? vlist_copy_upto_degree(list, INT_MAX, r) : nullptr;
}

vlist *vlist_concat(vlist *a, vlist *b)
{
    if (a) a->stamp = vlist_stamp_next();
    if (!a || a->count == 0) {
        // An empty a gives way to b itself, so callers must go on with the returned pointer and
        // not with a. With b null, a is kept even when empty.
        if (a && b) rum_delete(a);
        return b ? b : a;
    }
    if (!b) return a;
    // An empty b is skipped: its last has no valid target and would spoil a's end.
    if (b->count) {
        a->last->next = b->first;
        a->last = b->last;
        a->count += b->count;
    }
    rum_delete(b);
    return a;
}

int vlist_contains_vector(const vlist *list, const mvec *v, ring *r)
{
    VLIST_EACH(atom, list) {
        mvec *w = ev_value(atom->value, r);
        int equal = mvec_equal(w, v, r);
        mvec_free(w, r);
        if (equal) return 1;
    }
    return 0;
}

/* A hash of the vector's shape: length, positions and power products. Equal vectors
 * hash alike; coefficients are left to mvec_equal. */
static size_t vector_hash(const mvec *v)
{
    size_t h = (size_t)v->ncomps;
    for (int i = 0; i < v->ncomps; i++)
        for (const term *t = v->comps[i]; t; t = t->next) {
            h = h * 1000003u ^ (size_t)i;
            // Covers the degree word at index 0 and the pp[-1] entries after it. Since no
            // coefficient is mixed in, x and 2x share a hash.
            for (int j = 0; j <= t->pp[-1]; j++) h = h * 31u + (size_t)(unsigned)t->pp[j];
        }
    return h;
}

/* The full vectors of a list's entries, looked up by hash: membership in linear time. */
struct vector_set {
    // The pointers are borrowed, from an entry or from owned, so both must outlive the lookups.
    // Different vectors may share a hash, hence a multimap.
    std::unordered_multimap<size_t, mvec *> table;
    std::vector<mvec *> owned;   /* full vectors made for entries that are not whole */
    ring *r;

    const mvec *full(evector *e)
    {
        // A vector with neither tail nor pending part is complete as stored and is lent without a
        // copy; anything else is built by ev_value and kept in owned until the set goes.
        if (e->value && !e->tail && !e->pending) return e->value;
        owned.push_back(ev_value(e, r));
        return owned.back();
    }
    bool contains(const mvec *v, size_t h) const
    {
        auto range = table.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (mvec_equal(it->second, v, r)) return true;
        return false;
    }
    void add(const mvec *v, size_t h) { table.emplace(h, const_cast<mvec *>(v)); }
    ~vector_set()
    {
        for (mvec *v : owned) mvec_free(v, r);
    }
};

vlist *vlist_remove_members(vlist *a, vlist *b, ring *r)
{
    a->stamp = vlist_stamp_next();
    vector_set seen{{}, {}, r};
    VLIST_EACH(atom, a) {
        const mvec *v = seen.full(atom->value);
        seen.add(v, vector_hash(v));
    }
    while (vlist_atom *atom = vlist_pop(b)) {
        /* in neither list until it is appended: a refusal before that frees it here */
        on_refusal drop([&] { vlist_atom_free(&atom, r); });
        const mvec *v = seen.full(atom->value);
        size_t h = vector_hash(v);
        if (seen.contains(v, h)) {
            // v was not added to the set, so freeing the atom, and perhaps v with it, leaves no
            // dangling pointer in the table.
            vlist_atom_free(&atom, r);
            continue;
        }
        // The table may keep v because its atom moves into a, which goes on holding the engine
        // vector.
        seen.add(v, h);
        vlist_append(a, atom);
    }
    rum_delete(b);
    return a;
}

void vlist_each_value(vlist *list, ring *r)
{
    if (list) list->stamp = vlist_stamp_next();
    VLIST_EACH(atom, list) ev_prepare(atom->value, r);
}

void vlist_each_normalize(vlist *list, ring *r)
{
    if (list) list->stamp = vlist_stamp_next();
    VLIST_EACH(atom, list) ev_normalize(atom->value, r);
}

void vlist_mul_poly(vlist **handle, const poly *f, ring *r)
{
    if (*handle) (*handle)->stamp = vlist_stamp_next();
    VLIST_EACH(atom, *handle) {
        mvec *v = ev_value(atom->value, r);
        // The product goes into a new engine vector instead of changing the old one, so other
        // holders of the entry keep the unmultiplied value.
        evector *product = ev_new(mvec_poly_mul(f, v, r), r);
        mvec_free(v, r);
        ev_release(atom->value, r);
        atom->value = product;
    }
}

vlist *vlist_copy_mul_poly(const vlist *list, const poly *f, ring *r)
{
    vlist *copy = vlist_copy(list, r);
    vlist_mul_poly(&copy, f, r);
    return copy;
}

vlist *vlist_copy_syz(const vlist *list, ring *r)
{
    vlist *syz = nullptr;
    VLIST_EACH(atom, list) {
        if (!atom->value->syz) continue;
        if (!syz) syz = vlist_new();
        // The syzygy is copied because vlist_append_copy takes its argument, while the entry must
        // keep its own.
        vlist_append_copy(syz, mvec_copy(atom->value->syz, r), r);
    }
    return syz;
}

vlist *vlist_lead_terms(const vlist *list, ring *r)
{
    vlist *lead = vlist_new();
    on_refusal free_lead([&] { vlist_free(&lead, r); });
    VLIST_EACH(atom, list) {
        const evector *e = atom->value;
        mvec *v = mvec_alloc(ev_ncomps(e));
        // An entry without a leading term leaves v as allocated but is still appended, so the
        // result matches the list entry by entry.
        if (e->lt && e->lt_pos < v->ncomps) {
            on_refusal free_v([&] { mvec_free(v, r); });
            v->comps[e->lt_pos] = term_of_copy(coeff_one(r), e->lt->pp, r);
        }
        vlist_append_copy(lead, v, r);
    }
    return lead;
}

shift_list *vlist_lead_pps(const vlist *list, ring *r)
{
    shift_list *pps = shift_list_new(list ? list->count : 0);
    int i = 0;
    VLIST_EACH(atom, list) {
        const term *lt = atom->value->lt;
        // Entries without a leading term get a fresh power product, so item i still belongs to
        // entry i.
        pps->items[i++] = lt ? pp_copy(lt->pp) : pp_new(r->nvars);
    }
    return pps;
}

const int *vlist_lpp_at(const vlist_atom *atom, int i)
{
    const mvec *v = ev_vector(atom->value);
    if (!v || i < 0 || i >= v->ncomps || !v->comps[i]) return nullptr;
    return v->comps[i]->pp;
}

node *vlist_to_list_node(const vlist *list, ring *r)
{
    std::vector<node *> entries;
    VLIST_EACH(atom, list) entries.push_back(ev_to_object(atom->value, r));
    return node_new(atom_list, (int)entries.size(), entries.data(), nullptr);
}

void vlist_extend_components(vlist *list, int n, shift_list *shifts)
{
    if (list) list->stamp = vlist_stamp_next();
    VLIST_EACH(atom, list) {
        if (atom->value->value) mvec_grow(atom->value->value, n, shifts);
        if (atom->value->tail) mvec_grow(atom->value->tail, n, shifts);
        // A flat form made for the old number of components no longer fits, so it is dropped once
        // the vectors have grown.
        ev_drop_flat(atom->value);
    }
}

int vlist_max_component(const vlist *list)
{
    int n = 1;
    VLIST_EACH(atom, list) n = std::max(n, ev_ncomps(atom->value));
    return n;
}

int vlist_max_component_info(const vlist *list, shift_list **shifts)
{
    int n = 0;
    *shifts = nullptr;
    VLIST_EACH(atom, list) {
        const evector *e = atom->value;
        const mvec *v = e->value ? e->value : e->tail;
        // The strict test keeps the shifts of the first entry with the largest rank; the pointer
        // is borrowed from that entry. If no entry has a vector, the result is 0 with null shifts.
        if (!v || v->ncomps <= n) continue;
        n = v->ncomps;
        *shifts = v->shifts;
    }
    return n;
}

/* --- power products ------------------------------------------------------------------------------------ */

int *pp_keep_larger(int *a, int *b)
{
    // Both arguments are consumed. Equal products take the second branch: a is freed and b
    // returned.
    if (pp_cmp_lex(a, b) == 1) {
        pp_free(b);
        return a;
    }
    pp_free(a);
    return b;
}

int *pp_weight_vector(const int *p, const ring *r)
{
    const ivec_array *rows = r->weight_matrix;
    int count = rows ? rows->count : 0;
    int *w = pp_new(count);
    for (int i = 0; i < count; i++) {
        long long sum = 0;
        for (int j = 1; j <= p[-1]; j++) {
            // Stored entries are exponent times weight, so the weight is divided out first: a
            // stored 6 at weight 2 is exponent 3, and a row entry 5 then adds 15 to the sum.
            int exponent = r->weights ? p[j] / r->weights[j] : p[j];
            // The cast comes before the product, so the multiplication itself is done in long
            // long.
            sum += (long long)exponent * rows->rows[i][j];
        }
        w[i + 1] = (int)sum;
    }
    return w;   /* degree word 0 */
}
