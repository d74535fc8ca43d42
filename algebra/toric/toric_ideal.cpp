// The toric ideal by its methods: the degree-by-degree saturation, the reductions in all
// orderings of a saturation list, elimination and one saturation after another, and the
// entry point that runs the method chosen.
#include "algebra/toric/toric_methods.h"

#include <algorithm>
#include <climits>

namespace toric_detail {

/* --- the degree-by-degree saturation ------------------------------------------------------- */

int next_input_degree(const biterms *in, size_t front)
{
    return front < in->gens.size() ? biterm_degree(in->gens[front]) : 0;
}

int smaller_degree(int a, int b)
{
    if (a == 0) return b;
    if (b == 0) return a;
    return a < b ? a : b;
}

int min_pair_degree(BPL *L)
{
    if (!bpl_has_min(L)) bpl_refill(L);
    return bpl_has_min(L) ? L->mindeg : 0;
}

/* Reduces the minimal pairs of degree d (flagged first); a remainder of lower degree
 * ends the work and is returned; when the pairs are used up the list is refilled. */
biterm *process_min_pairs(biterms *t, BPL *L, int idx, int d, int pos)
{
    while (bpl_has_min(L)) {
        if (poll_failed()) return nullptr;
        biterm *r = pair_remainder(bpl_pop(L, true), t, idx, false);
        if (!r) continue;
        if (biterm_degree(r) < d) return r;
        toric_add(t, L, r, 0, pos);
    }
    bpl_refill(L);
    return nullptr;
}

static biterms *toric_saturate(biterms *in, int a)
{
    table_sort_by_degree(in);
    biterms *res = biterms_new(in->n);
    res->antichain = true;   /* toric_add only, with reduced elements */
    BPL *L = new BPL;
    on_refusal guard([&] { bpl_free(L); });
    size_t front = 0;
    int d = next_input_degree(in, front);
    while (d != 0 && !poll_failed()) {
        biterm *rem = nullptr;
        if (bpl_has_min(L) && L->mindeg == d) rem = process_min_pairs(res, L, a, d, -1);
        if (g_failed) break;
        if (rem) {
            toric_add(res, L, rem, 1, -1);
        } else {
            while (front < in->gens.size() && biterm_degree(in->gens[front]) == d) {
                biterm *b = biterm_renormalize(in->gens[front], a);
                in->gens[front++] = nullptr;
                if (!b) continue;
                biterm *r = toric_reduce(b, res, a);
                if (!r) continue;
                toric_add(res, L, r, 1, -1);
                if (biterm_degree(r) < d) break;
            }
        }
        d = smaller_degree(next_input_degree(in, front), min_pair_degree(L));
    }
    for (size_t i = front; i < in->gens.size(); ++i) biterm_free(in->gens[i]);
    in->gens.clear();
    table_release(in);
    bpl_free(hand_over(L));
    if (g_failed) {
        biterm_table_free(res);
        return nullptr;
    }
    return res;
}

/* --- all orderings of a saturation list ---------------------------------------------------- */

/* The versions of b reduced for each entry of the list by tables[k] (b kept); false when
 * zero in some ordering. Orderings that leave b at a higher degree than another's result
 * reduce that lower result again, until all agree on the lowest degree. */
bool reduce_all_orders(const biterm *b, const std::vector<int> &S,
                       const std::vector<biterms *> &tables, std::vector<biterm *> *out)
{
    size_t s = S.size();
    out->assign(s, nullptr);
    auto discard = [&]() {
        for (biterm *&x : *out) {
            biterm_free(x);
            x = nullptr;
        }
        return false;
    };
    for (size_t k = s; k-- > 0;) {
        biterm *c = biterm_copy(b, S[k]);
        (*out)[k] = c ? toric_reduce(c, tables[k], S[k]) : nullptr;
        if (!(*out)[k]) return discard();
    }
    int deg = biterm_degree(b);
    for (;;) {
        if (g_failed) return discard();
        size_t low = 0;
        for (size_t k = 1; k < s; ++k)
            if (biterm_degree((*out)[k]) < biterm_degree((*out)[low])) low = k;
        int ld = biterm_degree((*out)[low]);
        if (ld >= deg) break;
        for (size_t k = s; k-- > 0;) {
            if (k == low || biterm_degree((*out)[k]) == ld) continue;
            biterm *c = biterm_copy((*out)[low], S[k]);
            biterm_free((*out)[k]);
            (*out)[k] = c ? toric_reduce(c, tables[k], S[k]) : nullptr;
            if (!(*out)[k]) return discard();
        }
        deg = ld;
    }
    return true;
}

/* One interreduction pass; the input is consumed and the first ordering's table returned. */
static biterms *toric_interreduce(biterms *in, const std::vector<int> &S, bool *progress)
{
    *progress = false;
    std::vector<biterms *> tables;
    for (size_t k = 0; k < S.size(); ++k) tables.push_back(biterms_new(in->n));
    table_sort_by_degree(in);
    std::vector<biterm *> versions;
    for (biterm *b : in->gens) {
        if (poll_failed()) break;
        if (reduce_all_orders(b, S, tables, &versions)) {
            if (biterm_degree(versions[0]) < biterm_degree(b)) *progress = true;
            for (size_t k = 0; k < S.size(); ++k) {
                table_add(tables[k], versions[k]);
            }
        }
    }
    biterm_table_free(in);
    for (size_t k = 1; k < tables.size(); ++k) biterm_table_free(tables[k]);
    if (g_failed) {
        biterm_table_free(tables[0]);
        return nullptr;
    }
    table_sort_by_degree(tables[0]);
    table_rebuild_buckets(tables[0]);
    return tables[0];
}

biterms *interreduce_until_stable(biterms *in, const std::vector<int> &S)
{
    bool progress = true;
    while (in && progress) in = toric_interreduce(in, S, &progress);
    return in;
}

/* Among vectors with few entries of one sign, each step picks one, adds the coordinates
 * of that sign to the list and clears all its coordinates in the others. */
std::vector<int> toric_default_list(const biterms *in)
{
    std::vector<std::vector<int>> rest;
    for (biterm *b : in->gens) rest.emplace_back(b->v + 1, b->v + 1 + b->v[0]);
    std::vector<int> list;
    while (!rest.empty()) {
        int best = -1, best_small = 0, best_other = 0, best_sign = 1;
        for (int i = (int)rest.size() - 1; i >= 0; --i) {
            int pos = 0, neg = 0;
            for (int x : rest[i]) {
                if (x > 0) ++pos;
                else if (x < 0) ++neg;
            }
            int small = pos <= neg ? pos : neg, other = pos <= neg ? neg : pos;
            int sign = pos <= neg ? 1 : -1;
            if (best < 0 || small < best_small || (small == best_small && other > best_other)) {
                best = i;
                best_small = small;
                best_other = other;
                best_sign = sign;
            }
        }
        std::vector<int> chosen = rest[best];
        rest[best] = rest.back();
        rest.pop_back();
        for (size_t c = 0; c < chosen.size(); ++c) {
            if (chosen[c] == 0) continue;
            for (auto &r : rest) r[c] = 0;
            if ((long long)chosen[c] * best_sign > 0) list.push_back((int)c + 1);
        }
    }
    return list;
}

/* --- the three methods ------------------------------------------------------------------------ */

static biterms *toric_by_elimination(biterms *in, std::vector<int> S, const std::vector<int> &grading)
{
    if (in->gens.empty()) return in;
    int np = in->n;   /* n + 1 */
    if (S.empty()) S = toric_default_list(in);
    g_sat.clear();
    int *g = ivec_new(np);
    on_refusal guard([&] { ivec_free(g); });
    for (int i = 1; i <= np; ++i) g[i] = 0;
    long long sum = 0;
    for (int v : S) {
        g[v] = grading[v - 1];
        sum += grading[v - 1];
    }
    if (sum > INT_MAX / 2) {
        ivec_free(hand_over(g));
        fail_with("TOO_BIG");
        biterm_table_free(in);
        return nullptr;
    }
    g[np] = (int)-sum;
    g_extra = ivec_copy(g);
    if (biterm *b = biterm_normalize(hand_over(g), np)) table_add(in, b);
    g_sat = S;
    in = interreduce_until_stable(in, {np});
    if (!in) return nullptr;
    return toric_saturate(in, np);
}

bool saturation_begin(biterms *in, std::vector<int> *S)
{
    if (in->gens.empty()) return false;
    if (S->empty()) *S = toric_default_list(in);
    /* nothing to saturate by (every basis vector has entries of one sign): the binomials
       of the basis already generate the ideal */
    if (S->empty()) return false;
    g_sat = *S;
    return true;
}

biterms *toric_sequential(biterms *in, std::vector<int> S)
{
    if (!saturation_begin(in, &S)) return in;
    in = interreduce_until_stable(in, S);
    for (size_t k = S.size(); in && k-- > 0;) in = toric_saturate(in, S[k]);
    return in;
}

}  // namespace toric_detail

using namespace toric_detail;

bool toric_compute(int n, const std::vector<std::vector<int>> &gens, bool matrix_input,
                   const std::vector<int> &sat, const std::vector<int> &grading,
                   std::vector<std::vector<int>> *out)
{
    out->clear();
    g_cmp = CMP_ELIM;
    int np = toric_mode == 0 ? n + 1 : n;
    on_refusal abandon([] { computation_abandon(); });
    computation_begin(np);
    biterms *in = biterms_new(np);
    int idx = toric_mode == 0 && !matrix_input ? np : 1;
    for (const auto &x : gens)
        if (biterm *b = biterm_normalize(vector_of(x, np), idx)) table_add(in, b);
    biterms *res;
    if (toric_mode == 0) res = toric_by_elimination(in, sat, grading);
    else if (toric_mode == 2) res = toric_sequential(in, sat);
    else res = toric_parallel(in, sat);
    bool ok = res && !g_failed;
    if (ok)
        for (biterm *b : res->gens) {
            if (toric_mode == 0 && b->v[np] != 0) continue;
            out->emplace_back(b->v + 1, b->v + 1 + n);
        }
    biterm_table_free(res);
    computation_end();
    return ok;
}
