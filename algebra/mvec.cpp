// Module vectors and shift lists: records, arithmetic, leading terms and printing.
#include "algebra/mvec.h"

#include <algorithm>
#include <vector>

#include "interp/values/convert.h"
#include "interp/base/interrupt.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"

/* Arrays of pointers (components, shift entries): the pool up to 800 bytes, the heap
 * above, released by the same size. */
template <class T> static T **slots_new(int n)
{
    // An empty array is a null pointer, which slots_free skips.
    if (n == 0) return nullptr;
    T **slots = (T **)rum_malloc((size_t)n * sizeof(T *));
    std::fill(slots, slots + n, nullptr);
    return slots;
}

template <class T> static void slots_free(T **slots, int n)
{
    // n must be the length the array was allocated with, since the size decides between pool and
    // heap.
    if (slots) rum_free((size_t)n * sizeof(T *), slots);
}

/* --- shift lists ---------------------------------------------------------------------------- */

shift_list *shift_list_new(int k)
{
    // k may be negative: its absolute value is the number of slots, and the sign is kept in count,
    // where it selects how entries are printed. All slots start null, and the caller holds the one
    // reference.
    shift_list *list = rum_new<shift_list>();
    list->count = k;
    list->items = slots_new<int>(std::abs(k));
    list->refcount = 1;
    return list;
}

shift_list *shift_list_ref(shift_list *list)
{
    if (list) list->refcount++;
    return list;
}

void shift_list_release(shift_list *list)
{
    // Gives up one reference; the list and its entries go with the last one. Holders of a shared
    // list call this, not shift_list_free, which ignores the count.
    if (list && --list->refcount <= 0) shift_list_free(list);
}

void shift_list_free(shift_list *list)
{
    int k = shift_list_len(list);
    for (int i = 0; i < k; i++) pp_free(list->items[i]);
    slots_free(list->items, k);
    rum_delete(list);
}

int shift_list_equal(const shift_list *a, const shift_list *b)
{
    // Two absent lists are equal; an absent list differs from a present one, even an empty one.
    if (!a || !b) return !a && !b;
    int k = shift_list_len(a);
    if (k != shift_list_len(b)) return 0;
    for (int i = 0; i < k; i++) {
        const int *x = a->items[i], *y = b->items[i];
        // A null entry matches only another null entry, and pp_equal is never given a null.
        if (!x || !y) {
            if (x != y) return 0;
            continue;
        }
        if (x[0] != y[0] || !pp_equal(x, y)) return 0;
    }
    return 1;
}

void shift_list_grow(shift_list *list)
{
    // The old length is needed for both the copy and the release, so count changes last.
    int old = shift_list_len(list);
    int **items = slots_new<int>(old + 1);
    std::copy(list->items, list->items + old, items);
    slots_free(list->items, old);
    list->items = items;
    // Moves away from zero to keep the sign: 3 becomes 4 and -3 becomes -4. The new last slot is
    // null until the caller fills it.
    list->count += list->count < 0 ? -1 : 1;
}

void shift_list_append_pp(shift_list **list, const int *pp)
{
    // The caller's pointer is set when there was no list. Either way the list now has one free
    // slot at its end, which receives a copy of pp.
    if (!*list) *list = shift_list_new(1);
    else shift_list_grow(*list);
    (*list)->items[shift_list_len(*list) - 1] = pp_copy(pp);
}

node *shift_list_entry_node(const shift_list *list, int i, ring *r)
{
    // i counts from 1; an index outside the list is treated like a null entry and prints as 0.
    const int *entry = i >= 1 && i <= shift_list_len(list) ? list->items[i - 1] : nullptr;
    // In a list with negative count only the first word of an entry is shown, negated: -2 prints
    // as 2.
    if (list->count < 0) return node_int(entry ? -entry[0] : 0);
    if (entry && entry[0] != 0) return pp_to_tree(entry, r);
    return node_int(0);
}

node *shift_list_to_tree(const shift_list *list, ring *r)
{
    // No list prints as a bare empty list, without the Shifts wrapper.
    if (!list) return node_op(atom_list);
    int k = shift_list_len(list);
    std::vector<node *> entries(k);
    for (int i = 0; i < k; i++) entries[i] = shift_list_entry_node(list, i + 1, r);
    node *all = node_new(atom_list, k, entries.data(), nullptr);
    return node_noindent(node_op1(builtin_atom("Shifts"), all));
}

/* --- creation and release --------------------------------------------------------------------- */

mvec *mvec_alloc(int n)
{
    mvec *v = rum_new<mvec>();
    // Covers a refusal of the component array; at that point the record is all there is to free.
    on_refusal drop([v] { rum_delete(v); });
    v->ncomps = n;
    v->shifts = nullptr;
    v->comps = slots_new<poly>(n);
    return v;
}

// Null component slots stand for the zero polynomial, so a fresh vector is already zero.
mvec *mvec_zero(int n) { return mvec_alloc(n); }

mvec *mvec_unit(int n, int i, ring *r)
{
    mvec *v = mvec_alloc(n);
    on_refusal drop([&] { mvec_free(v, r); });
    // i counts from 0; outside 0..n-1 the result is the zero vector.
    if (i >= 0 && i < n) v->comps[i] = poly_from_coeff(coeff_one(r), r);
    return v;
}

mvec *mvec_from_poly_at(poly *f, int i, int n)
{
    // With n = 2 and i = 4 the vector gets 5 components. f itself is stored, not a copy, so the
    // vector owns it from here on.
    mvec *v = mvec_alloc(std::max(n, i + 1));   /* never a write past the components */
    v->comps[i] = f;
    return v;
}

mvec *mvec_repeat_poly(const poly *f, int n, ring *r)
{
    mvec *v = mvec_alloc(n);
    if (!f) return v;
    on_refusal drop([&] { mvec_free(v, r); });   /* the copies made so far */
    for (int i = 0; i < n; i++) {
        // An interrupt yields null after freeing the partial vector, so callers must test the
        // result.
        if (interrupt_pending()) {
            mvec_free(v, r);
            return nullptr;
        }
        v->comps[i] = poly_copy(f, r);
    }
    return v;
}

void mvec_free(mvec *v, ring *r)
{
    if (!v) return;
    for (int i = 0; i < v->ncomps; i++) poly_free(v->comps[i], r);
    // ncomps must still be the allocated length here. The shift list may be shared with other
    // vectors, so it is released rather than freed.
    slots_free(v->comps, v->ncomps);
    shift_list_release(v->shifts);
    rum_delete(v);
}

mvec *mvec_copy(const mvec *v, ring *r)
{
    if (!v) return nullptr;
    mvec *copy = mvec_alloc(v->ncomps);
    on_refusal drop([&] { mvec_free(copy, r); });   /* the components copied so far */
    for (int i = 0; i < v->ncomps; i++) copy->comps[i] = poly_copy(v->comps[i], r);
    // The copy shares the shift list through its reference count. Its components are copied in
    // their shifted form, so they agree with that list.
    copy->shifts = shift_list_ref(v->shifts);
    return copy;
}

/* --- queries -------------------------------------------------------------------------------------- */

int mvec_is_zero(const mvec *v)
{
    for (int i = 0; i < v->ncomps; i++)
        if (v->comps[i]) return 0;
    return 1;
}

int mvec_equal(const mvec *a, const mvec *b, ring *r)
{
    // Compares components as stored; the shift lists are not looked at.
    if (a->ncomps != b->ncomps) return 0;
    for (int i = 0; i < a->ncomps; i++)
        if (!poly_equal(a->comps[i], b->comps[i], r)) return 0;
    return 1;
}

int mvec_max_degree(const mvec *v)
{
    // The zero vector has degree 0, the same as a vector of constants.
    int d = 0;
    for (int i = 0; i < v->ncomps; i++)
        if (v->comps[i]) d = std::max(d, poly_deg(v->comps[i]));
    return d;
}

int *mvec_max_mdeg(const mvec *v, ring *r)
{
    // Starts from the multidegree of the zero polynomial, which is also the result for a vector
    // without components.
    int *best = poly_mdeg(nullptr, r);
    for (int i = 0; i < v->ncomps; i++) {
        int *d = poly_mdeg(v->comps[i], r);
        // The swap leaves the smaller or equal vector in d, so one free per round suffices and
        // best stays owned for the caller.
        if (ivec_cmp_lex(d, best) == 1) std::swap(d, best);
        ivec_free(d);
    }
    return best;
}

long mvec_size(const mvec *v, ring *r)
{
    long size = 0;
    for (int i = 0; i < v->ncomps; i++) size += poly_size(v->comps[i], r);
    return size;
}

int polys_are_homog_same_degree(const mvec *v)
{
    // -1 means that no non-zero component has been met yet. The first one sets the degree for the
    // rest, and a vector of zeros counts as homogeneous.
    int degree = -1;
    for (int i = 0; i < v->ncomps; i++) {
        const poly *f = v->comps[i];
        if (!f) continue;
        if (degree < 0) degree = poly_homog_deg(f);
        // A degree still negative here means that poly_homog_deg reported none for this component.
        if (degree < 0 || !poly_all_deg(f, degree)) return 0;
    }
    return 1;
}

/* --- arithmetic ------------------------------------------------------------------------------------- */

mvec *mvec_add(const mvec *a, const mvec *b, ring *r)
{
    // The longer vector is copied, so its extra components and its shift list carry over to the
    // sum; on equal lengths that is a.
    const mvec *longer = a->ncomps >= b->ncomps ? a : b, *shorter = longer == a ? b : a;
    mvec *sum = mvec_copy(longer, r);
    on_refusal drop([&] { mvec_free(sum, r); });
    for (int i = 0; i < shorter->ncomps; i++) {
        poly *part = poly_copy(shorter->comps[i], r);
        // The slot's polynomial is handed over before the call, so the guard above does not free
        // it a second time when the sum is refused.
        sum->comps[i] = poly_add_inplace(hand_over(sum->comps[i]), part, r);   /* takes both, also refused */
    }
    return sum;
}

mvec *mvec_sub(const mvec *a, const mvec *b, ring *r)
{
    mvec *diff = mvec_copy(a, r);
    on_refusal drop([&] { mvec_free(diff, r); });
    int n = std::min(a->ncomps, b->ncomps);
    for (int i = 0; i < n; i++) {
        poly *part = poly_copy(b->comps[i], r);
        diff->comps[i] = poly_sub_take(hand_over(diff->comps[i]), part, r);   /* takes both, also refused */
    }
    return diff;
}

/* Takes a and b, also when a sum is refused memory (both are then freed). */
mvec *mvec_add_take(mvec *a, mvec *b, ring *r)
{
    // The longer vector becomes the accumulator, so every component of b has a slot in a. The
    // result keeps the shift list of the longer one.
    if (b->ncomps > a->ncomps) std::swap(a, b);
    // Captures by reference, so the guard sees the vectors as they stand at a refusal, with
    // handed-over components already gone.
    on_refusal drop([&] {
        mvec_free(a, r);
        mvec_free(b, r);
    });
    for (int i = 0; i < b->ncomps; i++)
        a->comps[i] = poly_add_inplace(hand_over(a->comps[i]), hand_over(b->comps[i]), r);
    mvec_free(hand_over(b), r);
    return hand_over(a);
}

mvec *mvec_lincomb_polled(const mvec *a, const term *s, const mvec *b, const term *t, ring *r)
{
    // A null vector counts as one without components, so either operand may be absent; if both
    // are, the result has no components.
    int na = a ? a->ncomps : 0, nb = b ? b->ncomps : 0;
    const mvec *longer = na >= nb ? a : b;
    mvec *sum = mvec_alloc(std::max(na, nb));
    for (int i = 0; i < sum->ncomps; i++) {
        const poly *f = i < na ? a->comps[i] : nullptr, *g = i < nb ? b->comps[i] : nullptr;
        if (f || g) sum->comps[i] = poly_lincomb_polled(f, s, g, t, r);
        // Polled after each component, as poly_lincomb_polled may have stopped early; a partial
        // sum is dropped and null returned.
        if (interrupt_pending()) {
            mvec_free(sum, r);
            return nullptr;
        }
    }
    if (longer) sum->shifts = shift_list_ref(longer->shifts);
    return sum;
}

void mvec_negate(mvec *v, ring *r)
{
    for (int i = 0; i < v->ncomps; i++) poly_negate_inplace(v->comps[i], r);
}

mvec *mvec_poly_mul(const poly *f, const mvec *v, ring *r)
{
    mvec *product = mvec_alloc(v->ncomps);
    on_refusal drop([&] { mvec_free(product, r); });
    /* a monomial factor (the common case of ideal products) needs no product table */
    for (int i = 0; i < v->ncomps; i++)
        if (f && v->comps[i])
            product->comps[i] = f->next ? poly_mul(f, v->comps[i], r) : poly_mul_term(v->comps[i], f, r);
    product->shifts = shift_list_ref(v->shifts);
    return product;
}

int mvec_poly_product_fits(const poly *f, const mvec *v)
{
    // Lets a caller test all component products before starting any of them.
    for (int i = 0; i < v->ncomps; i++)
        if (!poly_product_fits(f, v->comps[i])) return 0;
    return 1;
}

mvec *mvec_mul_term(const mvec *v, const term *t, ring *r)
{
    mvec *product = mvec_alloc(v->ncomps);
    on_refusal drop([&] { mvec_free(product, r); });
    for (int i = 0; i < v->ncomps; i++) product->comps[i] = poly_mul_term(v->comps[i], t, r);
    product->shifts = shift_list_ref(v->shifts);
    return product;
}

void mvec_mul_term_in_place(mvec *v, const term *t, ring *r)
{
    for (int i = 0; i < v->ncomps; i++) v->comps[i] = poly_mul_term_inplace(v->comps[i], t, r);
}

void mvec_add_term_at(mvec *v, term *t, int i, ring *r)
{
    // Cut from any list it was in, so that exactly one term is added. t is taken over by the
    // vector.
    t->next = nullptr;
    if (i >= v->ncomps) mvec_grow(v, i + 1, nullptr);   /* never a write past the components */
    v->comps[i] = poly_add_inplace(hand_over(v->comps[i]), t, r);   /* takes both, also refused */
}

void mvec_grow(mvec *v, int n, shift_list *list)
{
    // Returns before looking at list: a vector that is already long enough keeps its old shifts.
    if (v->ncomps >= n) return;
    if (list) {
        // Referenced before the old list is released, so passing the vector's own list cannot free
        // it. The components are not multiplied here; the list is only attached.
        shift_list_ref(list);
        shift_list_release(v->shifts);
        v->shifts = list;
    }
    poly **comps = slots_new<poly>(n);
    // Only the pointers move, so polynomials keep their addresses; the added slots stay null, that
    // is, zero.
    if (v->ncomps) std::copy(v->comps, v->comps + v->ncomps, comps);
    slots_free(v->comps, v->ncomps);
    v->comps = comps;
    v->ncomps = n;
}

/* --- leading data ----------------------------------------------------------------------------------- */

/* The component holding the leading term, or -1 for the zero vector. */
static int leading_index(const mvec *v, ring *r)
{
    int best = -1;
    for (int i = 0; i < v->ncomps; i++) {
        const poly *f = v->comps[i];
        if (!f) continue;
        if (best < 0) {
            best = i;
            if (r->module_order != 1) break;   /* PosTo: the first non-zero component */
        } else if (r->term_cmp(v->comps[best]->pp, f->pp, r) == 2) {
            best = i;                          /* ToPos: only strictly greater replaces */
        }
    }
    return best;
}

term *mvec_leading_term(const mvec *v, int *pos, ring *r)
{
    // For the zero vector the position is 0 and the result null, so the term, not the position,
    // tells whether there was one.
    int i = leading_index(v, r);
    *pos = std::max(i, 0);
    if (i < 0) return nullptr;
    return term_copy(v->comps[i], r);
}

term *mvec_pop_leading_term(mvec *v, int *pos, ring *r)
{
    int i = leading_index(v, r);
    *pos = std::max(i, 0);
    if (i < 0) return nullptr;
    term *t = v->comps[i];
    // Terms are kept in descending order, so the head is the leading term and unlinking it needs
    // no search. The caller owns the detached term.
    v->comps[i] = t->next;
    t->next = nullptr;
    return t;
}

// Returns 0 both for the zero vector and for a leading term in component 0; test mvec_is_zero
// where that matters.
int mvec_leading_pos(const mvec *v, ring *r) { return std::max(leading_index(v, r), 0); }

coeff mvec_leading_coeff(const mvec *v, ring *r)
{
    int i = leading_index(v, r);
    // The caller receives its own coefficient in both cases, so it can be released without asking
    // which one it was.
    return i < 0 ? coeff_zero(r) : coeff_copy(v->comps[i]->c, r);
}

mvec *mvec_leading_unit(const mvec *v, ring *r)
{
    int i = leading_index(v, r);
    // The zero vector gives the unit vector of component 0, with no shift list attached.
    if (i < 0) return mvec_unit(v->ncomps, 0, r);
    mvec *unit = mvec_alloc(v->ncomps);
    on_refusal free_unit([&] { mvec_free(unit, r); });
    // Keeps the leading monomial and replaces its coefficient by one. The monomial is taken as
    // stored, shifts included, hence the shared shift list.
    unit->comps[i] = term_of_copy(coeff_one(r), v->comps[i]->pp, r);
    unit->shifts = shift_list_ref(v->shifts);
    return unit;
}

/* --- shifts ------------------------------------------------------------------------------------------- */

/* Component i (0-based) multiplied by the entry, or divided by it when divide is set. */
static void shift_component(poly *f, int *entry, bool divide, ring *r)
{
    if (!f || !entry) return;
    // Division is multiplication by the negated exponents. The entry belongs to a list that other
    // vectors may share, so it is negated back right after use.
    if (divide) pp_negate(entry);
    poly_mul_pp_inplace(f, entry, r);
    if (divide) pp_negate(entry);
}

void mvec_set_shifts(mvec *v, shift_list *list, ring *r)
{
    if (!v || !list) return;
    // The old shifts must be divided out while v still points to their list; only then can the new
    // ones be multiplied in.
    mvec_unshift(v, r);
    // Components beyond the end of the list stay unshifted.
    for (int i = 0; i < v->ncomps && i < shift_list_len(list); i++)
        shift_component(v->comps[i], list->items[i], false, r);
    // Taken before the release, so that setting the list the vector already has does not free it.
    shift_list_ref(list);
    shift_list_release(v->shifts);
    v->shifts = list;
}

void mvec_unshift(mvec *v, ring *r)
{
    // The list stays attached although the components no longer carry it. The caller has to
    // replace or release it next, as mvec_set_shifts and mvec_adopt_shifts do; a second call would
    // divide again.
    if (!v->shifts) return;
    for (int i = 0; i < v->ncomps && i < shift_list_len(v->shifts); i++)
        shift_component(v->comps[i], v->shifts->items[i], true, r);
}

int mvec_adopt_shifts(mvec *v, shift_list *shifts, ring *r)
{
    // Equal contents are enough: the vector then keeps its own list object and no component is
    // touched.
    if (shift_list_equal(v->shifts, shifts)) return 1;
    if (shifts) {
        // A list that does not cover every component is refused, with the vector unchanged.
        if (shift_list_len(shifts) < v->ncomps) return 0;
        mvec_set_shifts(v, shifts, r);
    } else {
        mvec_unshift(v, r);
        shift_list_release(v->shifts);
        v->shifts = nullptr;
    }
    return 1;
}

void mvec_unshift_poly(poly **f, const mvec *v, int i, ring *r)
{
    // i counts from 1 here, unlike the component arrays; outside the list, *f is left as it is.
    if (!v->shifts || i < 1 || i > shift_list_len(v->shifts)) return;
    shift_component(*f, v->shifts->items[i - 1], true, r);
}

/* --- printing ------------------------------------------------------------------------------------------- */

/* The unshifted components as nodes, printed from copies so that the vector (perhaps
 * shared) is never touched. */
static std::vector<node *> component_nodes(const mvec *v, ring *r)
{
    std::vector<node *> nodes(v->ncomps);
    for (int i = 0; i < v->ncomps; i++) {
        // Only a shifted vector needs the copy; without shifts the component is printed directly
        // and must not be freed below.
        poly *f = v->shifts ? poly_copy(v->comps[i], r) : v->comps[i];
        if (v->shifts) mvec_unshift_poly(&f, v, i + 1, r);
        nodes[i] = poly_to_node(f, r);
        if (v->shifts) poly_free(f, r);
    }
    return nodes;
}

node *mvec_to_tree(const mvec *v, ring *r)
{
    // Differs from mvec_to_list_tree only in the head of the node: Vector here, a plain list
    // there.
    std::vector<node *> nodes = component_nodes(v, r);
    return node_new(builtin_atom("Vector"), v->ncomps, nodes.data(), nullptr);
}

node *mvec_to_list_tree(const mvec *v, ring *r)
{
    std::vector<node *> nodes = component_nodes(v, r);
    return node_new(atom_list, v->ncomps, nodes.data(), nullptr);
}
