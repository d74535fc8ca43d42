// The toric ideal's methods, shared by their files: the degree-by-degree saturation and the
// reductions in all orderings of a saturation list.
#pragma once

#include "algebra/toric/toric_pairs.h"

#include <vector>

namespace toric_detail {

int     next_input_degree(const biterms *in, size_t front);
int     smaller_degree(int a, int b);   /* of two degrees, 0 standing for none */
int     min_pair_degree(BPL *L);
biterm *process_min_pairs(biterms *t, BPL *L, int idx, int d, int pos);
bool    reduce_all_orders(const biterm *b, const std::vector<int> &S,
                          const std::vector<biterms *> &tables, std::vector<biterm *> *out);
biterms *interreduce_until_stable(biterms *in, const std::vector<int> &S);
std::vector<int> toric_default_list(const biterms *in);
/* Makes S (the default list of in when empty) the comparator's saturation list; false when
 * there is nothing to saturate, in which case in is already the answer. */
bool saturation_begin(biterms *in, std::vector<int> *S);
/* The three methods on a table of oriented binomials (taken), null on failure. */
biterms *toric_sequential(biterms *in, std::vector<int> S);
biterms *toric_parallel(biterms *in, std::vector<int> S);

}  // namespace toric_detail
