// Critical pairs: the pair record, its chains, the new-pair filter and the pair orders.
#include "algebra/groebner/gb_core.h"

#include <unordered_set>
#include <utility>

#include "algebra/groebner/evector.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/strategy_table.h"
#include "algebra/groebner/vlist.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/node.h"
#include "interp/pool.h"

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

gb_pair *gb_pair_copy(const gb_pair *src)
{
    gb_pair *p = gb_pair_alloc();
    p->a = src->a;
    p->b = src->b;
    if (p->a) p->a->refcount++;
    if (p->b) p->b->refcount++;
    p->lcm = pp_copy(src->lcm);
    p->cof_a = pp_copy(src->cof_a);
    p->cof_b = pp_copy(src->cof_b);
    p->sugar = src->sugar;
    p->sugar_offset = src->sugar_offset;
    p->coprime = src->coprime;
    return p;
}

gb_pair *gb_pairs_copy(const gb_pair *src)
{
    gb_pair *head = nullptr, **tail = &head;
    for (; src; src = src->next) {
        *tail = gb_pair_copy(src);
        tail = &(*tail)->next;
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
    p->lcm = pp_lcm(la, lb);
    p->cof_a = pp_div(p->lcm, la);
    p->cof_b = pp_div(p->lcm, lb);
    p->coprime = M->rank == 1 ? pp_coprime(la, lb) : 0;
    M->stats[1]++;
    return p;
}

gb_pair *gb_pair_new_sugar(module_rec *M, evector *a, evector *b, int pos)
{
    gb_pair *p = gb_pair_new_plain(M, a, b, pos);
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

gb_pair *gb_make_pairs(module_rec *M, evector *e)
{
    gb_new_is_minimal = 1;
    gb_pair *fresh = nullptr;
    vlist *kept = vlist_new();
    while (M->gbasis && M->gbasis->count > 0) {
        vlist_atom *atom = vlist_pop(M->gbasis);
        evector *g = atom->value;
        if (g->lt_pos != e->lt_pos) {
            vlist_append(kept, atom);
            continue;
        }
        gb_pair *p = gb_call_pair_new(M, g, e, e->lt_pos);
        if (!p) {                          /* an empty slot: keep g, stop making pairs */
            vlist_append(kept, atom);
            continue;
        }
        if (gb_pp_same(p->lcm, g->lt->pp)) {
            vlist_atom_free(&atom, M->ring);
        } else {
            vlist_append(kept, atom);
            if (gb_new_is_minimal && gb_pp_same(p->lcm, e->lt->pp)) gb_new_is_minimal = 0;
        }
        gb_file_new_pair(M, &fresh, p);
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

/* The elements (a, b) of every pair that entered the pending chain since it was last
 * empty: a superset of the pending pairs' elements, so that a pair absent from it is not
 * pending, and gb_pairs_remove answers most calls (the pair is long gone) without a walk.
 * Nothing is taken out when a pair leaves: a stale entry, or one whose elements were freed
 * and their addresses reused, only costs the walk.  A record without an index (a copy
 * taken while pairs were pending) always walks. */
struct gb_pair_index {
    struct key_hash {
        size_t operator()(const std::pair<const evector *, const evector *> &k) const
        {
            return std::hash<const void *>()(k.first) * 31 + std::hash<const void *>()(k.second);
        }
    };
    std::unordered_set<std::pair<const evector *, const evector *>, key_hash> entered;
};

void gb_pair_index_free(module_rec *M)
{
    delete M->pair_index;
    M->pair_index = nullptr;
}

void gb_pairs_enter(module_rec *M, gb_pair *fresh)
{
    if (!M->ips) {
        if (!M->pair_index) M->pair_index = new gb_pair_index;
        M->pair_index->entered.clear();
    }
    if (M->pair_index)
        for (const gb_pair *p = fresh; p; p = p->next) M->pair_index->entered.insert({p->a, p->b});
    M->ips = gb_pairs_merge(M, M->ips, fresh);
}

/* The pending chain is sorted by lcm degree (or by sugar, which equals it), so the walk
 * stops at the first pair of higher degree than the one looked for. */
int gb_pairs_remove(module_rec *M, evector *a, evector *b)
{
    if (M->pair_index && !M->pair_index->entered.count({a, b})) return 0;
    long long r = pp_lcm_deg(a->lt->pp, b->lt->pp);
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
