// The divide-and-conquer on monomial ideals behind every series numerator, for any grading.
#pragma once

/*
 * Internal to algebra/hilbert: the recursion is written once and run with two kinds of
 * numerators, the dense univariate `unipoly` (one degree per monomial) and polynomials of
 * the multigraded numerator ring (a degree vector per monomial).  The arithmetic comes in
 * as a small class, so the recursion is the same code for both gradings:
 *
 *   struct Arith {
 *       typedef ... num;                                    // a numerator, owned (poly below)
 *       poly one();
 *       void free(poly p);
 *       poly mul(poly p, poly q);                           // takes both; none if either is
 *       poly mul_one_minus_term(poly p, const int *e);      // p (1 - T^deg(x^e)); takes p
 *       poly mul_one_minus_pure(poly p, int j, int a);      // p (1 - T^deg(x_j^a)); takes p
 *       poly sub_shifted_term(poly p, const int *e, poly q);// p - T^deg(x^e) q; takes both
 *       poly add_shifted_pure(poly p, int j, int a, poly q);// p + T^deg(x_j^a) q; takes both
 *       poly pure_product(const int *pure, int n);          // prod (1 - T^deg(x_j^pure_j))
 *   };
 *
 * A monomial ideal is held minimal: its pure powers (one exponent per indeterminate, 0
 * for none) and its mixed terms (at least two indeterminates, dense exponent rows), none
 * dividing another.  N(I) is the numerator of the Hilbert-Poincare series of R/I:
 * N(I) = N(I + (x^e)) + T^deg(x^e) N(I : x^e), with closed forms for small ideals and a
 * split of ideals whose generators fall into groups on disjoint indeterminates.
 *
 * Interruption: every call polls; an interrupted recursion frees its partial results and
 * returns the failure value Arith::none (null).
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "interp/base/interrupt.h"

struct unipoly;
struct MTList;

namespace hilbert_detail {

/* A minimal monomial ideal in n indeterminates (0-based here). */
struct mono_ideal {
    int n = 0;
    std::vector<int>      pure;   /* n entries: exponent of the pure power x_j^a, 0 = none */
    std::vector<int>      exps;   /* count rows of n exponents: the mixed terms */
    std::vector<uint64_t> masks;  /* one per mixed term: bit j for x_j, j < 64, exponent > 0 */

    explicit mono_ideal(int nvars = 0) : n(nvars), pure(nvars, 0) {}
    int        count() const { return (int)masks.size(); }
    const int *row(int i) const { return exps.data() + (size_t)i * n; }
    void       add_row(const int *e, uint64_t mask)
    {
        exps.insert(exps.end(), e, e + n);
        masks.push_back(mask);
    }
};

inline uint64_t mask_of(const int *e, int n)
{
    uint64_t m = 0;
    for (int j = 0; j < n && j < 64; j++)
        if (e[j] > 0) m |= (uint64_t)1 << j;
    return m;
}

/* 1 when a divides b. */
inline bool row_divides(const int *a, uint64_t mask_a, const int *b, uint64_t mask_b, int n)
{
    if (mask_a & ~mask_b) return false;
    for (int j = 0; j < n; j++)
        if (a[j] > b[j]) return false;
    return true;
}

/* Records x_j^a, keeping the smaller exponent. */
inline void add_pure(std::vector<int> &pure, int j, int a)
{
    if (pure[j] == 0 || a < pure[j]) pure[j] = a;
}

/* 1 when some pure power divides the row. */
inline bool pure_divides(const std::vector<int> &pure, const int *e, int n)
{
    for (int j = 0; j < n; j++)
        if (pure[j] > 0 && e[j] >= pure[j]) return true;
    return false;
}

/* The indeterminate of a row with exactly one non-zero exponent, else -1. */
inline int single_indet(const int *e, int n)
{
    int found = -1;
    for (int j = 0; j < n; j++)
        if (e[j] > 0) {
            if (found >= 0) return -1;
            found = j;
        }
    return found;
}

/*
 * Builds a minimal mono_ideal from arbitrary generators (dense rows of n exponents):
 * divisible and repeated generators are dropped.  A constant generator (all exponents 0)
 * makes *unit true: the ideal is the whole ring.
 */
mono_ideal minimalize(const std::vector<int> &rows, int n, bool *unit);

/* The minimal ideal of a monomial list's generators (the list is freed). */
mono_ideal ideal_of_list(MTList *list, bool *unit);

/* Degree of the lcm of all generators: no numerator of I has a higher degree. */
long long lcm_degree(const mono_ideal &I);

/* The univariate N(I) (I is consumed); null with TOO_BIG when its degree plus the shift
 * could pass HILBERT_MAX_DEGREE, or with INTERRUPTED. */
unipoly *numerator_univariate(mono_ideal &I, long long shift);

template <class Arith>
class numerator_recursion {
public:
    typedef typename Arith::num poly;
    explicit numerator_recursion(Arith &arith) : A(arith) {}

    /* N(I); the failure value on interruption. */
    poly run(mono_ideal &I)
    {
        if (interrupt_pending()) return Arith::none;
        int c = I.count(), n = I.n;
        if (c == 0) return A.pure_product(I.pure.data(), n);
        if (c == 1) return single_term(I.row(0), I.pure);
        std::vector<int> occurrences(n, 0);
        for (int i = 0; i < c; i++) {
            const int *e = I.row(i);
            for (int j = 0; j < n; j++)
                if (e[j] > 0) occurrences[j]++;
        }
        int pivot = pick_pivot(occurrences);
        if (pivot < 0) return closed_product(I);
        if (c > 4) {
            poly split = try_groups(I);
            if (split != Arith::none || split_failed) return split;
        }
        return pivot_split(I, pivot);
    }

private:
    Arith &A;
    bool   split_failed = false;   /* the group split was interrupted */

    /* N(P + (m)) = N(P) - T^deg(m) N(P : m) for one mixed term m. */
    poly single_term(const int *m, const std::vector<int> &pure)
    {
        int n = (int)pure.size();
        bool meets = false;
        for (int j = 0; j < n && !meets; j++) meets = pure[j] > 0 && m[j] > 0;
        if (!meets) return A.mul_one_minus_term(A.pure_product(pure.data(), n), m);
        std::vector<int> quotient(pure);
        for (int j = 0; j < n; j++)
            if (quotient[j] > 0) quotient[j] -= std::min(quotient[j], m[j]);
        poly whole = A.pure_product(pure.data(), n);
        poly colon = A.pure_product(quotient.data(), n);
        return A.sub_shifted_term(whole, m, colon);
    }

    /* The indeterminate in most mixed terms; -1 when none is in two.  Ties go to the
     * highest index, so the choice does not depend on the order of the terms. */
    static int pick_pivot(const std::vector<int> &occurrences)
    {
        int best = -1, most = 1;
        for (int j = (int)occurrences.size() - 1; j >= 0; j--)
            if (occurrences[j] > most) {
                most = occurrences[j];
                best = j;
            }
        return best;
    }

    /* Pairwise coprime mixed terms: each with the pure powers of its own indeterminates is
     * an ideal on its own indeterminates, and numerators of such ideals multiply. */
    poly closed_product(mono_ideal &I)
    {
        int n = I.n;
        std::vector<int> rest(I.pure);
        poly result = A.one();
        for (int i = 0; i < I.count() && result != Arith::none; i++) {
            const int *m = I.row(i);
            std::vector<int> own(n, 0);
            for (int j = 0; j < n; j++)
                if (m[j] > 0 && rest[j] > 0) {
                    own[j] = rest[j];
                    rest[j] = 0;
                }
            result = A.mul(result, single_term(m, own));
        }
        if (result == Arith::none) return result;
        return A.mul(result, A.pure_product(rest.data(), n));
    }

    /* Connected groups of mixed terms (sharing indeterminates) span ideals on disjoint
     * indeterminates: N is the product of their numerators, times the factors of the pure
     * powers of indeterminates in no mixed term.  none when there is nothing to split. */
    poly try_groups(mono_ideal &I)
    {
        split_failed = false;
        int n = I.n, c = I.count();
        std::vector<int> parent(n);
        for (int j = 0; j < n; j++) parent[j] = j;
        auto find = [&](int j) {
            while (parent[j] != j) j = parent[j] = parent[parent[j]];
            return j;
        };
        std::vector<char> used(n, 0);
        for (int i = 0; i < c; i++) {
            const int *e = I.row(i);
            int first = -1;
            for (int j = 0; j < n; j++)
                if (e[j] > 0) {
                    used[j] = 1;
                    if (first < 0) first = j;
                    else parent[find(j)] = find(first);
                }
        }
        std::vector<int> group_of(n, -1);
        int groups = 0;
        for (int j = 0; j < n; j++)
            if (used[j] && group_of[find(j)] < 0) group_of[find(j)] = groups++;
        bool free_pure = false;
        for (int j = 0; j < n; j++) free_pure = free_pure || (I.pure[j] > 0 && !used[j]);
        if (groups < 2 && !free_pure) return Arith::none;

        std::vector<mono_ideal> parts(groups, mono_ideal(n));
        std::vector<int> rest(n, 0);
        for (int j = 0; j < n; j++) {
            if (I.pure[j] == 0) continue;
            if (used[j]) parts[group_of[find(j)]].pure[j] = I.pure[j];
            else rest[j] = I.pure[j];
        }
        for (int i = 0; i < c; i++) {
            const int *e = I.row(i);
            int j = 0;
            while (e[j] == 0) j++;
            parts[group_of[find(j)]].add_row(e, I.masks[i]);
        }
        poly result = A.pure_product(rest.data(), n);
        for (int g = 0; g < groups && result != Arith::none; g++)
            result = A.mul(result, run(parts[g]));
        if (result == Arith::none) split_failed = true;
        return result;
    }

    /* The exponent of the pivot: the median of its non-zero exponents in the mixed terms,
     * which splits the terms that contain it into halves of similar size. */
    static int pivot_exponent(const mono_ideal &I, int j)
    {
        std::vector<int> seen;
        for (int i = 0; i < I.count(); i++)
            if (I.row(i)[j] > 0) seen.push_back(I.row(i)[j]);
        std::nth_element(seen.begin(), seen.begin() + seen.size() / 2, seen.end());
        return seen[seen.size() / 2];
    }

    /*
     * N(I) = N(I + (x_j^e)) + T^deg(x_j^e) N(I : x_j^e).  I + (x_j^e) keeps the terms with
     * x_j-exponent d < e, already minimal.  In I : x_j^e a term with d >= e loses e from
     * its exponent and stays minimal; a term with d < e loses x_j and can only be divided
     * by a quotient of a term whose d was larger, or by a pure power: the candidates are
     * filtered in decreasing d against the kept ones.
     */
    poly pivot_split(mono_ideal &I, int j)
    {
        int n = I.n, c = I.count(), e = pivot_exponent(I, j);
        mono_ideal sum(n), colon(n);
        sum.pure = I.pure;
        add_pure(sum.pure, j, e);
        colon.pure = I.pure;
        if (colon.pure[j] > 0) colon.pure[j] -= e;   /* minimal: every mixed d < pure[j] */

        std::vector<int> low;          /* terms with d < e: candidates of the colon */
        std::vector<int> work(n);
        uint64_t bit = j < 64 ? (uint64_t)1 << j : 0;
        for (int i = 0; i < c; i++) {
            const int *m = I.row(i);
            int d = m[j];
            if (d < e) {
                sum.add_row(m, I.masks[i]);
                low.push_back(i);
                continue;
            }
            std::copy(m, m + n, work.begin());
            work[j] = d - e;
            if (d > e) {
                colon.add_row(work.data(), I.masks[i]);
                continue;
            }
            int k = single_indet(work.data(), n);
            if (k >= 0) add_pure(colon.pure, k, work[k]);
            else colon.add_row(work.data(), I.masks[i] & ~bit);
        }
        /* pure powers made by dropping x_j from terms with 0 < d < e */
        for (int i : low) {
            const int *m = I.row(i);
            if (m[j] == 0) continue;
            std::copy(m, m + n, work.begin());
            work[j] = 0;
            int k = single_indet(work.data(), n);
            if (k >= 0) add_pure(colon.pure, k, work[k]);
        }
        std::stable_sort(low.begin(), low.end(),
                         [&](int a, int b) { return I.row(a)[j] > I.row(b)[j]; });
        int first_low = colon.count();   /* rows before it came from terms with d >= e */
        for (int i : low) {
            if (interrupt_pending()) break;   /* run(colon) below reports it */
            const int *m = I.row(i);
            std::copy(m, m + n, work.begin());
            work[j] = 0;
            if (single_indet(work.data(), n) >= 0) continue;   /* already a pure power */
            if (pure_divides(colon.pure, work.data(), n)) continue;
            uint64_t mask = I.masks[i] & ~bit;
            bool divided = false;
            for (int r = 0; r < colon.count() && !divided; r++) {
                if (r < first_low && colon.row(r)[j] > 0) continue;   /* kept x_j: cannot divide */
                divided = row_divides(colon.row(r), colon.masks[r], work.data(), mask, n);
            }
            if (!divided) colon.add_row(work.data(), mask);
        }
        I = mono_ideal();   /* the parts hold everything now */
        poly quotient = run(colon);
        if (quotient == Arith::none) return quotient;
        poly rest = run(sum);
        if (rest == Arith::none) {
            A.free(quotient);
            return rest;
        }
        return A.add_shifted_pure(rest, j, e, quotient);
    }
};

}  // namespace hilbert_detail
