// Critical pairs: the pair record, its chains, the new-pair filter and the pair orders.
#include "algebra/groebner/gb_core.h"

#include <iterator>
#include <new>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "algebra/groebner/evector.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/strategy_table.h"
#include "algebra/groebner/vlist.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"

int gb_new_is_minimal = 0;

/* --- records and chains ------------------------------------------------------------- */

gb_pair *gb_pair_alloc(void)
{
    gb_pair *p = rum_new<gb_pair>();
    *p = gb_pair{};
    return p;
}

void gb_pair_free(gb_pair **pp, ring *r)
{
    gb_pair *p = *pp;
    if (!p) return;
    ev_release(p->a, r);
    ev_release(p->b, r);
    pp_free(p->lcm);
    pp_free(p->cof_a);
    pp_free(p->cof_b);
    rum_delete(p);
    *pp = nullptr;
}

void gb_pairs_free(gb_pair **chain, ring *r)
{
    gb_pair *p = *chain;
    while (p) {
        gb_pair *next = p->next;
        gb_pair_free(&p, r);
        p = next;
    }
    *chain = nullptr;
}

/* The power products are copied first: a pair refused one of them counts no element. */
gb_pair *gb_pair_copy(const gb_pair *src)
{
    gb_pair *p = gb_pair_alloc();
    try {
        p->lcm = pp_copy(src->lcm);
        p->cof_a = pp_copy(src->cof_a);
        p->cof_b = pp_copy(src->cof_b);
    } catch (const std::bad_alloc &) {
        pp_free(p->lcm);
        pp_free(p->cof_a);
        rum_delete(p);
        throw;
    }
    p->a = src->a;
    p->b = src->b;
    if (p->a) p->a->refcount++;
    if (p->b) p->b->refcount++;
    p->sugar = src->sugar;
    p->sugar_offset = src->sugar_offset;
    p->coprime = src->coprime;
    return p;
}

/* A refused copy frees the pairs made: the source still holds each element, so their
   references go without freeing any. */
gb_pair *gb_pairs_copy(const gb_pair *src)
{
    gb_pair *head = nullptr, **tail = &head;
    try {
        for (; src; src = src->next) {
            *tail = gb_pair_copy(src);
            tail = &(*tail)->next;
        }
    } catch (const std::bad_alloc &) {
        while (gb_pair *p = gb_pairs_pop(&head)) {
            p->a->refcount--;
            p->b->refcount--;
            p->a = p->b = nullptr;
            gb_pair_free(&p, nullptr);
        }
        throw;
    }
    return head;
}

int gb_pairs_count(const gb_pair *p)
{
    int n = 0;
    for (; p; p = p->next) n++;
    return n;
}

gb_pair *gb_pairs_pop(gb_pair **chain)
{
    gb_pair *p = *chain;
    if (!p) return nullptr;
    *chain = p->next;
    p->next = nullptr;
    return p;
}

int gb_pair_deg(const gb_pair *p)
{
    return p->lcm ? p->lcm[0] : 0;
}

/* --- printing ------------------------------------------------------------------------ */

node *gb_pair_to_node(const gb_pair *p, ring *r)
{
    dlist *items = node_list_new();
    if (p->a && p->a->number == -1) {
        node_list_append(items, ev_to_object(p->a, r));
        node_list_append(items, ev_to_object(p->b, r));
    } else {
        node_list_append(items, node_int(p->a ? p->a->number : -1));
        node_list_append(items, node_int(p->b ? p->b->number : -1));
    }
    node_list_append(items, p->lcm ? pp_to_tree(p->lcm, r) : node_int(1));
    return node_noindent(node_from_list(items, atom_list));
}

node *gb_pairs_to_list(const gb_pair *p, ring *r)
{
    dlist *items = node_list_new();
    for (; p; p = p->next) node_list_append(items, gb_pair_to_node(p, r));
    return node_from_list(items, atom_list);
}

/* --- constructors -------------------------------------------------------------------- */

gb_pair *gb_pair_new_plain(module_rec *M, evector *a, evector *b, int)
{
    gb_pair *p = gb_pair_alloc();
    p->a = a;
    p->b = b;
    a->refcount++;
    b->refcount++;
    const int *la = a->lt->pp, *lb = b->lt->pp;
    try {
        p->lcm = pp_lcm(la, lb);
        if (!p->lcm) {   /* degree beyond the int range: TOO_BIG is pending and stops the run */
            gb_pair_free(&p, M->ring);
            return nullptr;
        }
        p->cof_a = pp_div(p->lcm, la);
        p->cof_b = pp_div(p->lcm, lb);
    } catch (const std::bad_alloc &) {
        gb_pair_free(&p, M->ring);
        throw;
    }
    p->coprime = M->rank == 1 ? pp_coprime(la, lb) : 0;
    M->stats[1]++;
    return p;
}

gb_pair *gb_pair_new_sugar(module_rec *M, evector *a, evector *b, int pos)
{
    gb_pair *p = gb_pair_new_plain(M, a, b, pos);
    if (!p) return nullptr;
    p->sugar_offset = a->sugar_offset > b->sugar_offset ? a->sugar_offset : b->sugar_offset;
    p->sugar = gb_pair_deg(p) + p->sugar_offset;
    M->stats[1]++;
    return p;
}

/* --- the new pairs of an element ------------------------------------------------------ */

static int gb_pp_same(const int *a, const int *b)
{
    return a[0] == b[0] && pp_equal(a, b);
}

/* A refused allocation leaves the basis whole (the entries kept so far go back in front)
 * and frees the new pairs. */
gb_pair *gb_make_pairs(module_rec *M, evector *e)
{
    gb_new_is_minimal = 1;
    gb_pair *fresh = nullptr;
    vlist *kept = vlist_new();
    vlist_atom *atom = nullptr;
    try {
        while (M->gbasis && M->gbasis->count > 0) {
            atom = vlist_pop(M->gbasis);
            evector *g = atom->value;
            if (g->lt_pos != e->lt_pos) {
                vlist_append(kept, atom);
                atom = nullptr;
                continue;
            }
            gb_pair *p = gb_call_pair_new(M, g, e, e->lt_pos);
            if (!p) {                          /* an empty slot: keep g, stop making pairs */
                vlist_append(kept, atom);
                atom = nullptr;
                continue;
            }
            if (gb_pp_same(p->lcm, g->lt->pp)) {
                vlist_atom_free(&atom, M->ring);
            } else {
                vlist_append(kept, atom);
                if (gb_new_is_minimal && gb_pp_same(p->lcm, e->lt->pp)) gb_new_is_minimal = 0;
            }
            atom = nullptr;
            gb_file_new_pair(M, &fresh, p);
        }
    } catch (const std::bad_alloc &) {
        if (atom) vlist_append(kept, atom);
        M->gbasis = vlist_concat(kept, M->gbasis);
        gb_pairs_free(&fresh, M->ring);
        throw;
    }
    vlist_free(&M->gbasis, M->ring);
    M->gbasis = kept;
    return fresh;
}

void gb_file_new_pair(module_rec *M, gb_pair **list, gb_pair *p)
{
    gb_pair **link = list;
    while (*link) {
        gb_pair *q = *link;
        switch (pp_div_cmp(p->cof_b, q->cof_b)) {
        case 1:
            *link = q->next;
            gb_pair_free(&q, M->ring);
            M->stats[4]++;
            continue;
        case 0:
        case 2:
            gb_pair_free(&p, M->ring);
            M->stats[4]++;
            return;
        default:
            if (pp_coprime(p->cof_a, q->cof_a)) {
                int removed = gb_pairs_remove(M, q->a, p->a);
                M->stats[9] += removed;
                M->stats[4] += removed;
            }
            link = &q->next;
        }
    }
    gb_pairs_merge_into(M, list, p);
}

/* --- the pending pairs -------------------------------------------------------------------
 * The chain M->ips is what the rest of the engine and the descriptions read.  Filing new
 * pairs into it by merging walks it up to the last new pair, and removing a pair walks it
 * up to that pair; both grow with the number of pending pairs.  So beside the chain the
 * record keeps an index (M->pair_index) in one of two modes:
 *
 * queue: the pending pairs in an ordered set by the record's pair order and then by the
 *   sequence in which they entered, plus a table from the elements (a, b) to the pairs.
 *   Under a pair order that is a total preorder (slots 23 to 26: degree, sugar and lcm
 *   keys compared one after the other) a stable merge of sorted chains leaves the pairs in
 *   exactly that (order, sequence) order, so a new pair is linked into the chain after
 *   its predecessor in the set.  Every pair order sorts by degree here (checked at every
 *   insertion), so the bounded walk of a removal reaches the first pending (a, b) exactly
 *   when it is the head or its degree is within the bound: the table answers instead.
 *
 * chain: anything else (an empty or changed order slot, pairs out of degree order, a
 *   chain copied from another record that is not sorted): pairs are merged and removed by
 *   walking, as the chain's definition says.  A set of the elements of every pair that
 *   entered since the chain was last empty (a superset of the pending ones) answers most
 *   removals without a walk: the pair is long gone.
 *
 * The queue must see every change of the chain: pairs leave the front through
 * gb_pending_pop.  A chain changed behind its back (its head is not the set's first) is
 * noticed before the index is used, and the index falls back to the chain mode without
 * reading the pairs it held. */
namespace {
using gb_elements = std::pair<const evector *, const evector *>;
struct gb_elements_hash {
    size_t operator()(const gb_elements &k) const
    {
        return std::hash<const void *>()(k.first) * 31 + std::hash<const void *>()(k.second);
    }
};
struct gb_queued {
    gb_pair      *pair;
    unsigned long seq;
};
typedef int (*gb_order_fn)(module_rec *, gb_pair *, gb_pair *);
struct gb_queue_before {
    module_rec *M = nullptr;
    gb_order_fn order = nullptr;
    bool operator()(const gb_queued &x, const gb_queued &y) const
    {
        if (order(M, x.pair, y.pair) == 1) return true;
        if (order(M, y.pair, x.pair) == 1) return false;
        return x.seq < y.seq;
    }
};
}  // namespace

struct gb_pair_index {
    int order_slot = 0;             /* queue mode: the pair order the set is sorted by */
    unsigned long seq = 0;
    std::set<gb_queued, gb_queue_before> queue;
    std::unordered_multimap<gb_elements, gb_queued, gb_elements_hash> by_elements;
    /* chain mode */
    std::unordered_set<gb_elements, gb_elements_hash> entered;
    bool entered_valid = false;     /* entered holds every pending pair's elements */
    bool unsorted = false;          /* the chain did not fit a queue: wait until it empties */
};

void gb_pair_index_free(module_rec *M)
{
    delete M->pair_index;
    M->pair_index = nullptr;
}

static int gb_queue_order_slot(const module_rec *M)
{
    int s = M->strategy[GB_ROLE_PAIR_ORDER];
    return s >= 23 && s <= 26 ? s : 0;
}

static bool gb_queue_synced(const module_rec *M, const gb_pair_index *X)
{
    if (X->order_slot == 0 || X->order_slot != M->strategy[GB_ROLE_PAIR_ORDER]) return false;
    return X->queue.empty() ? M->ips == nullptr : X->queue.begin()->pair == M->ips;
}

/* To the chain mode; the entered set is made from the chain itself. */
static void gb_queue_drop(module_rec *M, gb_pair_index *X)
{
    X->order_slot = 0;
    X->queue.clear();
    X->by_elements.clear();
    X->entered.clear();
    for (const gb_pair *p = M->ips; p; p = p->next) X->entered.insert({p->a, p->b});
    X->entered_valid = true;
}

/* Queue mode over the present chain when the record's order allows it and the chain is
 * sorted by it and by degree; false (chain mode kept) otherwise. */
static bool gb_queue_start(module_rec *M, gb_pair_index *X)
{
    int slot = gb_queue_order_slot(M);
    if (!slot || X->unsorted) return false;
    gb_queue_before before{M, gb_strategy_table[slot].fn.pair_order};
    for (gb_pair *p = M->ips; p; p = p->next)
        if (!p->lcm || (p->next && (!p->next->lcm || gb_pair_deg(p) > gb_pair_deg(p->next) ||
                                    before.order(M, p->next, p) == 1))) {
            X->unsorted = true;
            return false;
        }
    std::set<gb_queued, gb_queue_before> queue(before);
    X->queue.swap(queue);
    X->by_elements.clear();
    X->seq = 0;
    for (gb_pair *p = M->ips; p; p = p->next) {
        gb_queued q{p, X->seq++};
        X->queue.insert(X->queue.end(), q);
        X->by_elements.insert({{p->a, p->b}, q});
    }
    X->order_slot = slot;
    X->entered.clear();
    X->entered_valid = false;
    return true;
}

static void gb_queue_forget(gb_pair_index *X, const gb_pair *p)
{
    auto range = X->by_elements.equal_range({p->a, p->b});
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.pair == p) {
            X->by_elements.erase(it);
            return;
        }
}

/* Links p into the chain at its place in the queue; false when that place breaks the
 * degree order (p stays linked, the caller leaves the queue mode). */
static bool gb_queue_insert(module_rec *M, gb_pair_index *X, gb_pair *p)
{
    gb_queued q{p, X->seq++};
    auto it = X->queue.insert(q).first;
    X->by_elements.insert({{p->a, p->b}, q});
    bool sorted = true;
    if (it == X->queue.begin()) {
        p->next = M->ips;
        M->ips = p;
    } else {
        gb_pair *before = std::prev(it)->pair;
        p->next = before->next;
        before->next = p;
        sorted = gb_pair_deg(before) <= gb_pair_deg(p);
    }
    return sorted && (!p->next || gb_pair_deg(p) <= gb_pair_deg(p->next));
}

/* The index in the mode it can be used in: a queue out of step with the chain, or sorted
 * by another order than the record's, is given up. */
static gb_pair_index *gb_index(module_rec *M)
{
    gb_pair_index *X = M->pair_index;
    if (X && X->order_slot && !gb_queue_synced(M, X)) gb_queue_drop(M, X);
    return X;
}

/* Files the pairs of fresh one by one; those not filed yet stay in fresh, so that a
 * refused allocation (the index grows with every pair) leaves each pair either in the
 * pending chain or in fresh. */
static void gb_pairs_file(module_rec *M, gb_pair *&fresh)
{
    if (!M->pair_index) {
        M->pair_index = new gb_pair_index;
        M->pair_index->entered_valid = M->ips == nullptr;
    }
    gb_pair_index *X = gb_index(M);
    if (!M->ips) {
        X->entered.clear();
        X->entered_valid = true;
        X->unsorted = false;
    }
    if (!X->order_slot) gb_queue_start(M, X);
    while (fresh && X->order_slot) {
        gb_pair *p = fresh, *rest = p->next;
        if (!p->lcm) {
            gb_queue_drop(M, X);
            break;
        }
        bool sorted = gb_queue_insert(M, X, p);   /* links p only once the index holds it */
        fresh = rest;
        if (!sorted) {
            X->unsorted = true;
            gb_queue_drop(M, X);
        }
    }
    if (!fresh) return;
    if (X->entered_valid)
        for (const gb_pair *p = fresh; p; p = p->next) X->entered.insert({p->a, p->b});
    M->ips = gb_pairs_merge(M, M->ips, fresh);
    fresh = nullptr;
}

/* A refused allocation frees the pairs not yet filed, and the index, which may then be out
 * of step with the chain (the chain itself stays whole). */
void gb_pairs_enter(module_rec *M, gb_pair *fresh)
{
    try {
        gb_pairs_file(M, fresh);
    } catch (const std::bad_alloc &) {
        gb_pairs_free(&fresh, M->ring);
        gb_pair_index_free(M);
        throw;
    }
}

gb_pair *gb_pending_pop(module_rec *M)
{
    gb_pair_index *X = M->pair_index ? gb_index(M) : nullptr;
    gb_pair *p = gb_pairs_pop(&M->ips);
    if (p && X && X->order_slot) {
        X->queue.erase(X->queue.begin());
        gb_queue_forget(X, p);
    }
    return p;
}

/* The chain is in queue order: the queue is given up for the chain mode here and made
 * anew, in the same order, when pairs next enter. */
void gb_pending_push_front(module_rec *M, gb_pair *p)
{
    p->next = M->ips;   /* first, so that an index refused memory leaves p with the chain */
    M->ips = p;
    gb_pair_index *X = M->pair_index ? gb_index(M) : nullptr;
    if (!X) return;
    if (X->order_slot) gb_queue_drop(M, X);
    else if (X->entered_valid) X->entered.insert({p->a, p->b});
}

/* In the queue: the first pending (a, b) in chain order, the one the walk would meet. */
static int gb_queue_remove(module_rec *M, gb_pair_index *X, evector *a, evector *b, long long r)
{
    auto range = X->by_elements.equal_range({a, b});
    if (range.first == range.second) return 0;
    auto first = range.first;
    for (auto it = std::next(range.first); it != range.second; ++it)
        if (X->queue.key_comp()(it->second, first->second)) first = it;
    gb_queued q = first->second;
    gb_pair *p = q.pair;
    if (p != M->ips && gb_pair_deg(p) > r) return 0;
    auto at = X->queue.find(q);
    if (at == X->queue.begin()) M->ips = p->next;
    else std::prev(at)->pair->next = p->next;
    X->queue.erase(at);
    X->by_elements.erase(first);
    gb_pair_free(&p, M->ring);
    return 1;
}

/* The pending chain is sorted by lcm degree (or by sugar, which equals it), so the walk
 * stops at the first pair of higher degree than the one looked for. */
int gb_pairs_remove(module_rec *M, evector *a, evector *b)
{
    gb_pair_index *X = M->pair_index ? gb_index(M) : nullptr;
    if (X && !X->order_slot && X->entered_valid && !X->entered.count({a, b})) return 0;
    long long r = pp_lcm_deg(a->lt->pp, b->lt->pp);
    if (X && X->order_slot) return gb_queue_remove(M, X, a, b, r);
    gb_pair **link = &M->ips;
    if (*link && (*link)->a == a && (*link)->b == b) {
        gb_pair *p = *link;
        *link = p->next;
        gb_pair_free(&p, M->ring);
        return 1;
    }
    while (*link) {
        gb_pair *p = *link;
        if (gb_pair_deg(p) > r) return 0;
        if (p->a == a && p->b == b) {
            *link = p->next;
            gb_pair_free(&p, M->ring);
            return 1;
        }
        link = &p->next;
    }
    return 0;
}

/* A stable merge: at equal order the pairs of p stay before those of q. */
gb_pair *gb_pairs_merge(module_rec *M, gb_pair *p, gb_pair *q)
{
    gb_pair head{};
    gb_pair *tail = &head;
    while (p && q) {
        if (gb_call_pair_order(M, q, p) == 1) {
            tail->next = q;
            q = q->next;
        } else {
            tail->next = p;
            p = p->next;
        }
        tail = tail->next;
    }
    tail->next = p ? p : q;
    return head.next;
}

void gb_pairs_merge_into(module_rec *M, gb_pair **list, gb_pair *q)
{
    *list = gb_pairs_merge(M, *list, q);
}

/* --- orders -------------------------------------------------------------------------- */

/* The lcm comparison of equal degree: entries from x_n down, the larger entry first. */
static int gb_lcm_first(const gb_pair *x, const gb_pair *y)
{
    if (!x->lcm || !y->lcm) return 0;
    for (int i = x->lcm[-1]; i >= 1; i--)
        if (x->lcm[i] != y->lcm[i]) return x->lcm[i] > y->lcm[i];
    return 0;
}

int gb_pair_order_lcm(module_rec *, gb_pair *x, gb_pair *y)
{
    int dx = gb_pair_deg(x), dy = gb_pair_deg(y);
    if (dx != dy) return dx < dy;
    return gb_lcm_first(x, y);
}

int gb_pair_order_degree(module_rec *, gb_pair *x, gb_pair *y)
{
    return gb_pair_deg(x) < gb_pair_deg(y);
}

int gb_pair_order_sugar_only(module_rec *, gb_pair *x, gb_pair *y)
{
    if (x->sugar != y->sugar) return x->sugar < y->sugar;
    return x->sugar_offset > y->sugar_offset;
}

int gb_pair_order_sugar(module_rec *M, gb_pair *x, gb_pair *y)
{
    if (x->sugar != y->sugar) return x->sugar < y->sugar;
    if (x->sugar_offset != y->sugar_offset) return x->sugar_offset > y->sugar_offset;
    if (M->ring->nvars == 0) return 0;
    return gb_lcm_first(x, y);
}
