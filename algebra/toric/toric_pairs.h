// The toric engine's pair lists and the addition of an element with its critical pairs.
#pragma once

#include "algebra/toric/toric_table.h"

#include <utility>
#include <vector>

namespace toric_detail {

/* --- pair lists --------------------------------------------------------------------------- */

/* Pairs are held by value in the arrays of their list: popping one and scanning the
 * pending ones for the next degree then read contiguous memory. */
struct bpair {
    biterm *a, *b;   /* borrowed from the tables (or the scratch table) */
    int degree;
    int flag;
};

using pair_list = std::vector<bpair, huge_allocator<bpair>>;

struct BPL {
    pair_list M0, M1, P;
    int mindeg = 0;   /* degree of the pairs in M0 and M1 (or of the last ones used) */
};

bpair bpair_new(biterm *a, biterm *b, int degree);
void  bpl_free(BPL *L);
inline bool bpl_has_min(const BPL *L) { return !L->M0.empty() || !L->M1.empty(); }
void  bpl_insert(BPL *L, const bpair &p);
void  bpl_refill(BPL *L);
bpair bpl_pop(BPL *L, bool prefer_flagged);
void  bpl_discard_min(BPL *L);
/* The remainder of p's S-vector by t (null when it reduces to zero). */
biterm *pair_remainder(const bpair &p, const biterms *t, int idx, bool testset);

/* --- adding an element with its pairs ----------------------------------------------------- */

/* The quotient of an element's lead by the new element's lead, sparse: entries
 * [start, start + len) of the shared entry pool, (index, exponent) pairs. */
struct candidate {
    biterm *o;
    int degree;
    unsigned long long bits;
    int start, len;
};

struct candidate_pool {
    std::vector<candidate> items;
    std::vector<std::pair<int, int>> entries;
    std::vector<int> dense;   /* scratch exponents, all 0 between uses */
};

void add_candidate(candidate_pool &pool, biterm *o, const biterm *e);
std::vector<candidate> select_candidates(candidate_pool &pool, int n);
/* Adds e to t with its critical pairs; pos: the position of idx in the saturation list
 * (mode 1), -1 otherwise. */
void toric_add(biterms *t, BPL *L, biterm *e, int value, int pos);
/* Forgets the partner search's findings of a computation cut short. */
void partner_search_forget(void);

}  // namespace toric_detail
