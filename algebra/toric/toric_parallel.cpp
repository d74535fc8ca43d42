// The lock-step method of the toric ideal: every ordering of the saturation list advances
// degree by degree together, and a Hilbert-Poincare numerator may count a degree's new
// generators instead of reducing all its pairs.
#include "algebra/toric/toric_methods.h"

#include "algebra/hilbert/hilbert.h"

#include <cstdio>

namespace toric_detail {

/* The Hilbert-Poincare numerator of the leads of t (null with the error pending). */
static unipoly *leads_numerator(const biterms *t)
{
    MTList *list = mtlist_new(0, t->n);
    for (biterm *b : t->gens) {
        const int *l = b->lead;
        if (mterm_support_len(l) == 1) {
            int i = mterm_support(l)[0];
            mterm_add_pure_power(i, l[i], list->items[0]);
        } else {
            mtlist_append(list, mterm_copy(l));
        }
    }
    unipoly *N = hilbert_numerator_sized(list);
    if (!N) g_failed = true;   /* the numerator left its error pending */
    return N;
}

/* The degree of ordering o finished with the count of new generators the numerator
 * promises: once k elements of degree d are found the remaining pairs are dropped. */
static biterm *hilbert_driven_step(biterms *t, BPL *L, int idx, int d, int pos, const unipoly *N)
{
    unipoly *own = leads_numerator(t);
    if (!own) return nullptr;
    long long k = unipoly_coeff_diff_at(own, N, d);
    unipoly_free(own);
    std::fprintf(stderr, "HD Ord: %d NewGensNo: %d \n", idx, (int)k);
    while (k > 0 && bpl_has_min(L)) {
        if (poll_failed()) return nullptr;
        biterm *r = pair_remainder(bpl_pop(L, false), t, idx, false);
        if (!r) continue;
        if (biterm_degree(r) < d) return r;
        toric_add(t, L, r, 0, pos);
        --k;
    }
    if (k == 0) {
        bpl_discard_min(L);
        bpl_refill(L);
        return nullptr;
    }
    return process_min_pairs(t, L, idx, d, pos);
}

biterms *toric_parallel(biterms *in, std::vector<int> S)
{
    if (!saturation_begin(in, &S)) return in;
    table_sort_by_degree(in);
    in = interreduce_until_stable(in, S);
    if (!in) return nullptr;
    int np = in->n;
    hilbert_setup(np);
    size_t s = S.size();
    std::vector<biterms *> T(s);
    std::vector<BPL *> L(s);
    unipoly *N = nullptr;
    on_refusal guard([&] {
        unipoly_free(N);
        for (BPL *l : L) bpl_free(l);
    });
    for (size_t k = 0; k < s; ++k) {
        T[k] = biterms_new(np);
        T[k]->antichain = true;
        L[k] = new BPL;
    }
    size_t front = 0;
    int d = next_input_degree(in, front);
    int h = 0;
    size_t c = 0;
    std::vector<size_t> dst;
    auto big = [](const BPL *l) {
        return (long)l->M0.size() > toric_hd_threshold || (long)l->M1.size() > toric_hd_threshold;
    };
    std::vector<biterm *> versions;
    bool counted = false;   /* some degree was finished by the count */
    auto hand_on = [&](biterm *e, size_t o) {   /* e of ordering o to every ordering */
        int deg = biterm_degree(e);
        bool kept = reduce_all_orders(e, S, T, &versions);
        if (!kept) {
            biterm_free(e);
            return;
        }
        if (biterm_degree(versions[o]) == deg) {
            biterm_free(versions[o]);
            versions[o] = e;
        } else {
            biterm_free(e);
        }
        for (size_t k = 0; k < s; ++k) toric_add(T[k], L[k], versions[k], 1, (int)k);
    };
    while (d != 0 && !poll_failed()) {
        biterm *rem = nullptr;
        size_t ro = 0;
        if (!dst.empty() && d > h) {
            size_t o = dst.back();
            dst.pop_back();
            rem = process_min_pairs(T[o], L[o], S[o], d, (int)o);
            ro = o;
            if (!rem) {
                for (size_t x : dst)
                    if (big(L[x])) {
                        c = o;
                        unipoly_free(N);
                        N = nullptr;
                        h = bpl_has_min(L[c]) ? L[c]->mindeg - 1 : INT_MAX;
                        break;
                    }
            }
        }
        while (!rem && !dst.empty() && !g_failed) {
            size_t o = dst.back();
            dst.pop_back();
            ro = o;
            if (h == 0 || !big(L[o])) {
                rem = process_min_pairs(T[o], L[o], S[o], d, (int)o);
            } else {
                if (!N) {
                    N = leads_numerator(T[c]);
                    if (!N) break;
                    std::fprintf(stderr, "HD Deg: %d\n", d);
                }
                rem = hilbert_driven_step(T[o], L[o], S[o], d, (int)o, N);
                counted = true;
            }
        }
        if (g_failed) {
            biterm_free(rem);
            break;
        }
        if (rem) {
            unipoly_free(N);
            N = nullptr;
            hand_on(rem, ro);
            h = 0;
        } else {
            while (front < in->gens.size() && biterm_degree(in->gens[front]) == d && !g_failed) {
                biterm *b = in->gens[front];
                in->gens[front++] = nullptr;
                bool kept = reduce_all_orders(b, S, T, &versions);
                biterm_free(b);
                if (!kept) continue;
                int first = biterm_degree(versions[0]);
                for (size_t k = 0; k < s; ++k) toric_add(T[k], L[k], versions[k], 1, (int)k);
                if (first < d) break;
            }
        }
        if (g_failed) break;
        d = next_input_degree(in, front);
        for (size_t k = 0; k < s; ++k) d = smaller_degree(d, min_pair_degree(L[k]));
        dst.clear();
        if (d != 0)
            for (size_t k = s; k-- > 0;)
                if (bpl_has_min(L[k]) && L[k]->mindeg == d) dst.push_back(k);
    }
    unipoly_free(hand_over(N));
    for (size_t i = front; i < in->gens.size(); ++i) biterm_free(in->gens[i]);
    in->gens.clear();
    table_release(in);
    for (size_t k = 0; k < s; ++k) bpl_free(hand_over(L[k]));
    for (size_t k = 1; k < s; ++k) biterm_table_free(T[k]);
    if (g_failed) {
        biterm_table_free(T[0]);
        return nullptr;
    }
    /* The count compares orderings whose tables saturate by different indeterminates, so
     * the pairs it drops can hold generators: a counted run is completed by saturating
     * its result once more, one ordering after another. */
    if (counted) return toric_sequential(T[0], S);
    return T[0];
}

}  // namespace toric_detail
