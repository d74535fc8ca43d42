// Test sets of lattices: the degree-by-degree completion under a weighted or
// lexicographic ordering, up to a degree bound.
#include "algebra/toric/toric_methods.h"

namespace toric_detail {

/* --- test sets -------------------------------------------------------------------------------- */

static biterm *testset_reduce(biterm *e, const biterms *t)
{
    // Ownership of e ends here either way: on success the same biterm comes back reduced, on false
    // it is freed and the caller gets null.
    if (reduce_in_place(e, t, 1, true)) return e;
    biterm_free(e);
    return nullptr;
}

// Pairs e with the elements already in t and then stores it, so e is not paired with itself. The
// table takes over e, and value tells where the new pairs go.
static void testset_add(biterms *t, BPL *L, biterm *e, int value)
{
    static candidate_pool pool;
    pool.items.clear();
    pool.entries.clear();
    for (biterm *o : t->gens)
        if (!common_negative(o, e)) add_candidate(pool, o, e);
    std::vector<candidate> kept = select_candidates(pool, t->n);
    std::vector<bpair> fresh;
    for (auto &c : kept) fresh.push_back(bpair_new(e, c.o, biterm_degree(e) + c.degree));
    // With value 1 the pairs are inserted into M0, filled first if it was empty. With value 0 the
    // caller is still popping M0, so they wait in P until a refill.
    if (value == 1) {
        if (L->M0.empty()) bpl_refill(L);
        for (const bpair &p : fresh) bpl_insert(L, p);
    } else {
        for (const bpair &p : fresh) L->P.push_back(p);
    }
    if (L->M0.empty()) bpl_refill(L);
    table_add(t, e);
}

}  // namespace toric_detail

using namespace toric_detail;

bool toric_testset_compute(int n, const std::vector<std::vector<int>> &gens, int kind,
                           const std::vector<int> &weights, int bound,
                           std::vector<std::vector<int>> *out)
{
    out->clear();
    g_cmp = kind == TESTSET_WEIGHTED ? CMP_WEIGHTED : kind == TESTSET_LEX ? CMP_LEX : CMP_XEL;
    // Shifts the weights to 1-based: for n = 3, {3, 5} becomes {0, 3, 5, 0}. Missing weights count
    // as 0.
    g_weights.assign(n + 1, 0);
    for (int i = 1; i <= n && i <= (int)weights.size(); ++i) g_weights[i] = weights[i - 1];
    on_refusal abandon([] { computation_abandon(); });
    computation_begin(n);
    biterms *in = biterms_new(n);
    for (const auto &x : gens)
        if (biterm *b = biterm_normalize(vector_of(x, n), 1)) table_add(in, b);
    // The cursor front relies on this order: inputs before it are used up, and the one at it has
    // the least degree left.
    table_sort_by_degree(in);
    biterms *res = biterms_new(n);
    BPL *L = new BPL;
    on_refusal guard([&] { bpl_free(L); });
    size_t front = 0;
    int d = next_input_degree(in, front);
    while (d != 0 && !poll_failed()) {
        // A bound of 0 means no limit. As d is the smallest degree among inputs and pairs,
        // stopping here skips only work above the bound.
        if (bound != 0 && d > bound) break;
        if (bpl_has_min(L) && L->mindeg == d) {
            // Pairs of degree d go before inputs of degree d, which are then reduced by what the
            // pairs gave. The degree is tested again each round because testset_add may refill M0.
            while (!L->M0.empty() && L->mindeg == d) {
                if (poll_failed()) break;
                if (biterm *r = pair_remainder(bpl_pop(L, false), res, 1, true)) testset_add(res, L, r, 0);
            }
            if (L->M0.empty()) bpl_refill(L);
        }
        while (front < in->gens.size() && biterm_degree(in->gens[front]) == d && !g_failed) {
            biterm *b = biterm_renormalize(in->gens[front], 1);
            // The slot is emptied and front advanced because b now owns the biterm; the cleanup
            // below starts at front.
            in->gens[front++] = nullptr;
            if (!b) continue;
            if (biterm *r = testset_reduce(b, res)) testset_add(res, L, r, 1);
        }
        d = smaller_degree(next_input_degree(in, front), min_pair_degree(L));
    }
    for (size_t i = front; i < in->gens.size(); ++i) biterm_free(in->gens[i]);
    in->gens.clear();
    table_release(in);
    bpl_free(hand_over(L));
    bool ok = !g_failed;
    // Entry 0 of v holds the length, so the n coordinates start at v + 1. After a failure out
    // stays empty.
    if (ok)
        for (biterm *b : res->gens) out->emplace_back(b->v + 1, b->v + 1 + n);
    biterm_table_free(res);
    computation_end();
    return ok;
}
