// The toric engine's pair lists, the selection of an element's critical pairs (from the
// lead rows or the lead index) and the addition of an element with its pairs.
#include "algebra/toric/toric_pairs.h"

#include "interp/base/pool.h"

#include <algorithm>
#include <climits>

namespace toric_detail {

/* --- pairs ----------------------------------------------------------------------------------- */

bpair bpair_new(biterm *a, biterm *b, int degree)
{
    return {a, b, degree, common_negative(a, b) ? 1 : 0};
}

void bpl_free(BPL *L)
{
    delete L;
}

void bpl_insert(BPL *L, const bpair &p)
{
    if (!bpl_has_min(L)) {
        (p.flag ? L->M1 : L->M0).push_back(p);
        L->mindeg = p.degree;
        return;
    }
    int d = L->mindeg;
    if (p.degree == d) {
        (p.flag ? L->M1 : L->M0).push_back(p);
    } else if (p.degree > d) {
        L->P.push_back(p);
    } else {
        L->P.insert(L->P.end(), L->M0.begin(), L->M0.end());
        L->P.insert(L->P.end(), L->M1.begin(), L->M1.end());
        L->M0.clear();
        L->M1.clear();
        (p.flag ? L->M1 : L->M0).push_back(p);
        L->mindeg = p.degree;
    }
}

void bpl_refill(BPL *L)
{
    pair_list &P = L->P;
    if (P.empty()) return;
    int d = L->mindeg;
    int best = INT_MAX;
    for (size_t i = P.size(); i-- > 0;) {
        if (P[i].degree < best) best = P[i].degree;
        if (P[i].degree == d + 1) break;
    }
    for (size_t i = 0; i < P.size();) {
        if (P[i].degree == best) {
            (P[i].flag ? L->M1 : L->M0).push_back(P[i]);
            P[i] = P.back();
            P.pop_back();
        } else {
            ++i;
        }
    }
    L->mindeg = best;
}

static pair_list *bpl_pop_from(BPL *L, bool prefer_flagged)
{
    pair_list *first = prefer_flagged ? &L->M1 : &L->M0;
    return first->empty() ? (prefer_flagged ? &L->M0 : &L->M1) : first;
}

/* The pairs are spread over the tables' memory and each is read at once: the records and
 * vectors of the pair after next (one block each) are fetched while this one is reduced.
 * (Written out here: a function that only prefetches counts as pure to the compiler, and
 * its calls are dropped.) */
bpair bpl_pop(BPL *L, bool prefer_flagged)
{
    pair_list *from = bpl_pop_from(L, prefer_flagged);
    bpair p = from->back();
    from->pop_back();
    from = bpl_pop_from(L, prefer_flagged);
    if (from->size() >= 2) {
        const bpair &q = (*from)[from->size() - 2];
        size_t bytes = sizeof(biterm) + (size_t)(p.a->v[0] + 1) * sizeof(int);
        for (size_t at = 0; at < bytes; at += 64) {
            __builtin_prefetch((const char *)q.a + at);
            __builtin_prefetch((const char *)q.b + at);
        }
    }
    return p;
}

/* The S-vector of p reduced by t (the reduction of a test set when testset), as a new
 * biterm; none for coprime leads or a zero remainder. */
biterm *pair_remainder(const bpair &p, const biterms *t, int idx, bool testset)
{
    if (leads_coprime(p.a, p.b)) return nullptr;
    biterm *w = work_biterm(p.a->v[0]);
    if (!biterm_set_combination(w, p.a->v, p.b->v, 1, idx) || !reduce_in_place(w, t, idx, testset))
        return nullptr;
    if (!testset) extra_rewrite(w, idx);
    return biterm_clone(w);
}

void bpl_discard_min(BPL *L)
{
    L->M0.clear();
    L->M1.clear();
}

/* --- adding an element with its pairs -------------------------------------------------------- */

/* o as a candidate for e unless their leads are coprime: the least common multiple of the
 * leads divided by e's lead. */
void add_candidate(candidate_pool &pool, biterm *o, const biterm *e)
{
    const int *l = o->lead, *el = e->lead;
    if (!(o->bits & e->bits)) return;
    const int *sup = mterm_support(l);
    int len = mterm_support_len(l);
    bool common = false;
    candidate c{o, 0, 0, (int)pool.entries.size(), 0};
    for (int k = 0; k < len; ++k) {
        int i = sup[k];
        if (el[i] > 0) common = true;
        int q = l[i] - el[i];
        if (q > 0) {
            pool.entries.push_back({i, q});
            c.degree += q;
            c.bits |= 1ull << ((i - 1) & 63);
        }
    }
    if (!common) {
        pool.entries.resize(c.start);
        return;
    }
    c.len = (int)pool.entries.size() - c.start;
    pool.items.push_back(c);
}

/* The candidates by increasing quotient degree, later table entries first among equals,
 * then those whose quotient no earlier survivor's quotient divides. */
std::vector<candidate> select_candidates(candidate_pool &pool, int n)
{
    std::vector<candidate> &cands = pool.items;
    std::vector<candidate> sorted;
    if (!cands.empty()) {
        int maxd = 0;
        for (auto &c : cands) maxd = std::max(maxd, c.degree);
        std::vector<int> count(maxd + 2, 0);
        for (auto &c : cands) count[c.degree + 1]++;
        for (int k = 1; k <= maxd + 1; ++k) count[k] += count[k - 1];
        sorted.resize(cands.size());
        for (size_t i = cands.size(); i-- > 0;) sorted[count[cands[i].degree]++] = cands[i];
    }
    pool.dense.assign(n + 1, 0);
    std::vector<candidate> kept;
    for (auto &c : sorted) {
        for (int k = 0; k < c.len; ++k) pool.dense[pool.entries[c.start + k].first] = pool.entries[c.start + k].second;
        bool dropped = false;
        for (auto &s : kept) {
            if (s.bits & ~c.bits) continue;
            bool divides = true;
            for (int k = 0; k < s.len && divides; ++k)
                if (pool.dense[pool.entries[s.start + k].first] < pool.entries[s.start + k].second) divides = false;
            if (divides) {
                dropped = true;
                break;
            }
        }
        for (int k = 0; k < c.len; ++k) pool.dense[pool.entries[c.start + k].first] = 0;
        if (!dropped) kept.push_back(c);
    }
    return kept;
}

/* The first slot whose lead e's lead divides (the count when none), by the support bits
 * first; without rows in step, slot 0. */
static size_t table_first_multiple(const biterms *t, const biterm *e)
{
    size_t count = t->gens.size();
    if (t->gen_bits.size() != count) return 0;
    for (size_t i = 0; i < count; ++i)
        if (!(e->bits & ~t->gen_bits[i]) && mterm_divides(t->gens[i]->lead, e->lead)) return i;
    return count;
}

/* --- the partners of a new element, from the lead rows ------------------------------------ */

/*
 * The survivors of select_candidates without building every candidate. A candidate's
 * quotient q_o = (O - E)^+ is dropped exactly when some candidate met earlier (lower
 * degree, or equal degree and a later slot) has a quotient dividing it, and q_s divides
 * q_o exactly when O_j >= O_s,j wherever O_s,j > E_j; by transitivity the survivors are
 * the minimal quotients, each from the latest slot that has it, in the order of the sort.
 * A quotient of degree at most one comes from a lead with at most one indeterminate
 * outside E's support, so those candidates are found first and selected in the order of
 * the full sort; every other candidate whose lead reaches a survivor x_j's exponent at
 * x_j is dropped by it, so the walk for the rest skips those leads; what is left is
 * sorted and selected as before. Same survivors, same order.
 */
struct partner {
    biterm *o;
    int degree;   /* of the quotient */
};

/* Bit j for each x_(j+1), j < 64, with a nonzero exponent in row (of stride bytes). */
static unsigned long long support_of_row(const unsigned char *row, int stride)
{
    unsigned long long bits = 0;
#if defined(__SSE2__)
    for (int k = 0; k < stride && k < 64; k += 16) {
        __m128i zero = _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(row + k)), _mm_setzero_si128());
        bits |= (unsigned long long)(~_mm_movemask_epi8(zero) & 0xffff) << k;
    }
#else
    for (int k = 0; k < stride && k < 64; ++k) bits |= (unsigned long long)(row[k] != 0) << k;
#endif
    return bits;
}

namespace {
struct partner_search {
    const biterms *t;
    const biterm *e;
    std::vector<std::pair<int, int>> rest;        /* candidates: (quotient degree, slot) */
    struct found {
        unsigned long long order;   /* quotient degree, then the slot descending */
        const unsigned char *row;   /* the copy in its leaf */
        found() = default;
        found(int degree, int slot, const unsigned char *r)
            : order((unsigned long long)degree << 32 | (0xffffffffu - (unsigned)slot)), row(r) {}
        int degree() const { return (int)(order >> 32); }
        int slot() const { return (int)(0xffffffffu - (unsigned)order); }
    };
    std::vector<found> found_in_tree;
    std::vector<std::pair<int, int>> bounds;      /* (j, O_s,j) of the survivors of degree >= 2 */
    std::vector<std::pair<int, int>> spans;       /* their (start, length) in bounds */
    /* The same survivors as rows (O_s,j where O_s,j > E_j, else 0), so that one row
     * comparison settles a survivor; only while every one of them fits a byte. */
    std::vector<unsigned char> bound_rows;
    std::vector<unsigned long long> bound_bits;   /* per row: the j with a bound (bit j) */
    bool bounds_in_rows = true;
    std::vector<std::pair<int, int>> ones;        /* (j, O_s,j) of the survivors of degree 1 */
    bool dominant = false;                        /* a survivor of degree 0 divides all */
    alignas(16) unsigned char erow[256];
    alignas(16) unsigned char one_bound[256];     /* O_s,j for the survivors x_j, else 255 */

    int exponent(size_t i, int j) const
    {
        return t->wide[i] ? t->gens[i]->lead[j] : t->rows[i * t->stride + j - 1];
    }

    int quotient_degree(size_t i) const
    {
        if (t->wide[i]) {
            const int *l = t->gens[i]->lead;
            const int *sup = mterm_support(l);
            int d = 0;
            for (int k = 0; k < mterm_support_len(l); ++k)
                if (l[sup[k]] > e->lead[sup[k]]) d += l[sup[k]] - e->lead[sup[k]];
            return d;
        }
        return excess(&t->rows[i * t->stride]);
    }

    /* The lead of a row shares an indeterminate with E (the leads are coprime else). */
    bool meets_e(const unsigned char *row) const
    {
#if defined(__SSE2__)
        for (int k = 0; k < t->stride; k += 16) {
            __m128i x = _mm_min_epu8(_mm_loadu_si128((const __m128i *)(row + k)),
                                     _mm_load_si128((const __m128i *)(erow + k)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())) != 0xffff) return true;
        }
        return false;
#else
        for (int k = 0; k < t->n; ++k)
            if (row[k] && erow[k]) return true;
        return false;
#endif
    }

    /* The degree of (row - E)^+ on capped exponents: a lower bound for the quotient. */
    int excess(const unsigned char *row) const
    {
#if defined(__SSE2__)
        __m128i sum = _mm_setzero_si128();
        for (int k = 0; k < t->stride; k += 16) {
            __m128i x = _mm_subs_epu8(_mm_loadu_si128((const __m128i *)(row + k)),
                                      _mm_load_si128((const __m128i *)(erow + k)));
            sum = _mm_add_epi64(sum, _mm_sad_epu8(x, _mm_setzero_si128()));
        }
        return _mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sum, sum));
#else
        int d = 0;
        for (int k = 0; k < t->stride; ++k)
            if (row[k] > erow[k]) d += row[k] - erow[k];
        return d;
#endif
    }

    /* Some survivor's quotient divides slot i's; row: its exponent row (a copy will do). */
    bool dominated(size_t i, const unsigned char *row) const
    {
        if (dominant) return true;
        bool wide = row_wide(row, t->stride);
        if (!wide) {
#if defined(__SSE2__)
            for (int k = 0; k < t->stride; k += 16) {
                __m128i r = _mm_loadu_si128((const __m128i *)(row + k));
                __m128i b = _mm_load_si128((const __m128i *)(one_bound + k));
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(r, b), r))) return true;
            }
#else
            for (int k = 0; k < t->n; ++k)
                if (row[k] >= one_bound[k]) return true;
#endif
        } else {
            for (auto &b : ones)
                if (exponent(i, b.first) >= b.second) return true;
        }
        /* a capped byte 255 stands for an exponent above every byte bound */
        if (bounds_in_rows) return row_reaches_some(row);
        for (auto &sp : spans) {
            bool divides = true;
            for (int k = sp.first; k < sp.first + sp.second && divides; ++k) {
                int j = bounds[k].first;
                divides = (wide ? t->gens[i]->lead[j] : row[j - 1]) >= bounds[k].second;
            }
            if (divides) return true;
        }
        return false;
    }

    /* Some row of bound_rows is at most row in every byte: one that bounds an indeterminate
     * the row lacks does not (the search serves at most 64 indeterminates). */
    bool row_reaches_some(const unsigned char *row) const
    {
        if (bound_rows.empty()) return false;
        int stride = t->stride;
        unsigned long long has = support_of_row(row, stride);
        for (size_t at = 0, s = 0; at < bound_rows.size(); at += stride, ++s) {
            if (bound_bits[s] & ~has) continue;
            const unsigned char *b = &bound_rows[at];
#if defined(__SSE2__)
            int reaches = 0xffff;   /* the whole row at once: an early exit is mispredicted */
            for (int k = 0; k < stride; k += 16) {
                __m128i r = _mm_loadu_si128((const __m128i *)(row + k));
                __m128i x = _mm_loadu_si128((const __m128i *)(b + k));
                reaches &= _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(r, x), r));
            }
            if (reaches == 0xffff) return true;
#else
            int k = 0;
            while (k < stride && row[k] >= b[k]) ++k;
            if (k == stride) return true;
#endif
        }
        return false;
    }

    bool dominated(size_t i) const { return dominated(i, &t->rows[i * t->stride]); }

    /* row: slot i's exponent row (a copy will do); the lead itself is read only when the row
     * does not hold its exponents. */
    void keep(size_t i, const unsigned char *row, int degree, std::vector<partner> *out)
    {
        out->push_back({t->gens[i], degree});
        if (degree == 0) {
            dominant = true;
            return;
        }
        if (!row_wide(row, t->stride)) {
            int start = (int)bounds.size();
            size_t at = bound_rows.size();
            if (degree > 1) {
                bound_rows.resize(at + t->stride, 0);
                bound_bits.push_back(0);
            }
            for (int j = 0; j < t->n; ++j) {
                if (row[j] <= erow[j]) continue;
                if (degree == 1) {
                    ones.push_back({j + 1, row[j]});
                    one_bound[j] = row[j];
                } else {
                    bounds.push_back({j + 1, row[j]});
                    bound_rows[at + j] = row[j];
                    bound_bits.back() |= 1ull << j;
                }
            }
            if (degree > 1) spans.push_back({start, (int)bounds.size() - start});
            return;
        }
        if (degree > 1) bounds_in_rows = false;
        const int *l = t->gens[i]->lead;
        const int *sup = mterm_support(l);
        if (degree == 1) {
            for (int k = 0; k < mterm_support_len(l); ++k)
                if (l[sup[k]] > e->lead[sup[k]]) {
                    ones.push_back({sup[k], l[sup[k]]});
                    one_bound[sup[k] - 1] = (unsigned char)l[sup[k]];
                }
            return;
        }
        int start = (int)bounds.size();
        for (int k = 0; k < mterm_support_len(l); ++k)
            if (l[sup[k]] > e->lead[sup[k]]) bounds.push_back({sup[k], l[sup[k]]});
        spans.push_back({start, (int)bounds.size() - start});
    }

    void consider(size_t i, int degree, std::vector<partner> *out)
    {
        consider(i, &t->rows[i * t->stride], degree, out);
    }

    void consider(size_t i, const unsigned char *row, int degree, std::vector<partner> *out)
    {
        if (!dominated(i, row)) keep(i, row, degree, out);
    }
};
}

static partner_search g_search;

void partner_search_forget(void) { g_search.found_in_tree.clear(); }

/* Readies g_search for e's partners in t; false when the rows cannot serve (more than 64
 * indeterminates, so the support bits are not exact, an exponent of e's lead above 254,
 * or rows out of step). */
static bool partner_search_begin(const biterms *t, const biterm *e)
{
    partner_search &ps = g_search;
    if (t->n > 64 || t->stride > 256 || t->gen_bits.size() != t->gens.size()) return false;
    const int *el = e->lead;
    std::fill(std::begin(ps.erow), std::end(ps.erow), 0);
    std::fill(std::begin(ps.one_bound), std::end(ps.one_bound), 255);
    for (int k = 0; k < mterm_support_len(el); ++k) {
        int j = mterm_support(el)[k];
        if (el[j] > 254) return false;
        ps.erow[j - 1] = (unsigned char)el[j];
    }
    ps.t = t;
    ps.e = e;
    ps.rest.clear();
    ps.bounds.clear();
    ps.spans.clear();
    ps.bound_rows.clear();
    ps.bound_bits.clear();
    ps.bounds_in_rows = true;
    ps.ones.clear();
    ps.dominant = false;
    return true;
}

static bool candidate_before(const std::pair<int, int> &a, const std::pair<int, int> &b)
{
    return a.first != b.first ? a.first < b.first : a.second > b.second;
}

/* The candidates the tree walk found, in the order of the full sort, kept or dropped.
 * Most are dropped, and a candidate can only be dropped by one of lower degree or by an
 * equal quotient: so each degree is sifted against the survivors of the degrees below it
 * first, and only what passes is sorted by slot (the order then matters among equals). */
static void partner_search_select(std::vector<partner> *out)
{
    using found = partner_search::found;
    std::vector<found> &all = g_search.found_in_tree;
    static std::vector<found> by_degree, level;
    static std::vector<int> starts;
    int low = INT_MAX, high = 0;
    for (const found &c : all) {
        low = std::min(low, c.degree());
        high = std::max(high, c.degree());
    }
    if (all.empty() || high - low > 255) {   /* degrees far apart: the plain sort */
        std::sort(all.begin(), all.end(), [](const found &a, const found &b) { return a.order < b.order; });
        for (const found &c : all) g_search.consider(c.slot(), c.row, c.degree(), out);
        all.clear();
        return;
    }
    starts.assign(high - low + 2, 0);
    for (const found &c : all) starts[c.degree() - low + 1]++;
    for (size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
    if (by_degree.size() < all.size()) by_degree.resize(all.size());
    for (const found &c : all) by_degree[starts[c.degree() - low]++] = c;
    size_t from = 0;
    for (int d = 0; d <= high - low; ++d) {   /* starts[d]: now the end of degree low + d */
        level.clear();
        for (size_t k = from; k < (size_t)starts[d]; ++k)
            if (!g_search.dominated(by_degree[k].slot(), by_degree[k].row)) level.push_back(by_degree[k]);
        from = starts[d];
        std::sort(level.begin(), level.end(), [](const found &a, const found &b) { return a.order < b.order; });
        for (const found &c : level) g_search.consider(c.slot(), c.row, c.degree(), out);
    }
    all.clear();
}

/* The partners of e in t in the order select_candidates gives, from the support words of
 * every block of 64 leads; false when the rows cannot serve. */
static bool partners_from_rows(const biterms *t, const biterm *e, std::vector<partner> *out)
{
    partner_search &ps = g_search;
    size_t count = t->gens.size();
    if (!partner_search_begin(t, e)) return false;
    out->clear();
    const unsigned long long ebits = e->bits, *bits = t->gen_bits.data();
    std::vector<std::pair<int, int>> &cands = ps.rest;   /* (quotient degree, slot) */
    cands.clear();
    /* at most one indeterminate outside E's support, by blocks of 64 leads: "some" and
     * "two" collect the leads with one and with two such indeterminates */
    static std::vector<int> inside, outside_vars;
    static std::vector<unsigned long long> few;
    inside.clear();
    outside_vars.clear();
    for (int j = 0; j < t->n; ++j) (ebits >> j & 1 ? inside : outside_vars).push_back(j);
    size_t blocks = (count + 63) / 64;
    few.assign(blocks, 0);
    auto meets_e = [&](const unsigned long long *h) {
        unsigned long long m = 0;
        for (int j : inside) m |= h[j];
        return m;
    };
    for (size_t w = 0; w < blocks; ++w) {
        const unsigned long long *h = &t->var_bits[w * t->n];
        unsigned long long valid = w + 1 < blocks || count % 64 == 0 ? ~0ull : (1ull << (count % 64)) - 1;
        unsigned long long some = 0, two = 0;
        /* every word, without stopping once the block is settled: the test would be
         * mispredicted too often to save anything, here and in the banned loop below */
        for (int j : outside_vars) {
            two |= some & h[j];
            some |= h[j];
        }
        unsigned long long low = few[w] = valid & ~two;
        if (low) low &= meets_e(h);
        for (; low; low &= low - 1) {
            int i = (int)(w * 64 + __builtin_ctzll(low));
            cands.push_back({ps.quotient_degree(i), i});
        }
    }
    /* the candidates up to a degree, in the order of the full sort, the rest left behind */
    auto select_up_to = [&](int degree) {
        auto end = std::partition(cands.begin(), cands.end(), [degree](const std::pair<int, int> &c) {
            return c.first <= degree;
        });
        std::sort(cands.begin(), end, candidate_before);
        for (auto c = cands.begin(); c != end; ++c) ps.consider(c->second, c->first, out);
        return (size_t)(end - cands.begin());
    };
    size_t k = select_up_to(1);
    if (ps.dominant) return true;
    cands.erase(cands.begin(), cands.begin() + (long)k);
    /* two or more outside it, without a survivor x_j outside it */
    static std::vector<int> banned, outside_count[5];   /* leads by outside count: 2, 3, more */
    banned.clear();
    for (auto &l : outside_count) l.clear();
    for (auto &b : ps.ones)
        if (!e->lead[b.first]) banned.push_back(b.first - 1);
    for (size_t w = 0; w < blocks; ++w) {
        const unsigned long long *h = &t->var_bits[w * t->n];
        unsigned long long valid = w + 1 < blocks || count % 64 == 0 ? ~0ull : (1ull << (count % 64)) - 1;
        unsigned long long m = valid & ~few[w];
        for (int j : banned) m &= ~h[j];
        if (m) m &= meets_e(h);
        for (; m; m &= m - 1) {
            int i = (int)(w * 64 + __builtin_ctzll(m));
            unsigned long long o = bits[i] & ~ebits;
            o &= o - 1;
            o &= o - 1;
            outside_count[o == 0 ? 2 : (o & (o - 1)) ? 4 : 3].push_back(i);
        }
    }
    /* With the leads of c indeterminates outside E's support in (the others have degree
     * above c), every candidate of degree c is known and selected; a survivor whose
     * quotient is a product of distinct indeterminates outside E's support then drops
     * every later lead holding them all, by the support bits alone. */
    static std::vector<unsigned long long> held;
    for (int c = 2; c <= 4; ++c) {
        held.clear();
        for (auto &sp : ps.spans) {
            unsigned long long mask = 0;
            for (int k = sp.first; k < sp.first + sp.second && mask != ~0ull; ++k) {
                int j = ps.bounds[k].first;
                mask = !e->lead[j] && ps.bounds[k].second == 1 ? mask | 1ull << (j - 1) : ~0ull;
            }
            if (mask != ~0ull) held.push_back(mask);
        }
        for (int i : outside_count[c]) {
            bool dropped = false;
            for (unsigned long long mask : held)
                if (!(mask & ~bits[i])) {
                    dropped = true;
                    break;
                }
            if (!dropped && !ps.dominated(i)) cands.push_back({ps.quotient_degree(i), i});
        }
        size_t done = select_up_to(c < 4 ? c : INT_MAX);
        cands.erase(cands.begin(), cands.begin() + (long)done);
    }
    return true;
}

/*
 * The same partners through the lead index, two walks that enter a node only when its
 * leads' support bits meet E's. The first collects the candidates of quotient degree at
 * most one (a node's least exponents bound its quotients from below), and selects them;
 * a survivor of degree one x_j then drops every lead whose exponent at x_j reaches its
 * own, so the second walk stays below those exponents and collects the rest. False
 * without an index or when the rows cannot serve.
 */
static bool partners_from_tree(const biterms *t, const biterm *e, std::vector<partner> *out)
{
    partner_search &ps = g_search;
    if (t->tree.empty() || !partner_search_begin(t, e)) return false;
    out->clear();
    const unsigned long long ebits = e->bits;
    int stride = t->stride;
    {
        alignas(16) unsigned char reach[256];   /* the near walk enters an upper side up to here */
        for (int k = 0; k < stride; ++k) reach[k] = ps.erow[k] == 255 ? 255 : ps.erow[k] + 1;
        query_sample(reach, stride, 1);
    }
    const std::vector<int> &near = index_leaves(
        t, [&](const unsigned char *low, unsigned long long bits) { return (bits & ebits) && ps.excess(low) <= 1; },
        [&](int var, int cut) { return cut <= ps.erow[var] + 1 ? 3 : 1; });
    /* at most one indeterminate outside E's support, one in it */
    for (const index_hit &h : leaves_scan(t, near, {0, ~ebits})) {
        if (!ps.meets_e(h.row)) continue;
        int degree = ps.excess(h.row);
        if (degree <= 1 && row_wide(h.row, stride)) degree = ps.quotient_degree(*h.slot);
        if (degree <= 1) ps.found_in_tree.emplace_back(degree, *h.slot, h.row);
    }
    partner_search_select(out);
    if (ps.dominant) return true;
    alignas(16) unsigned char below[256];   /* the exponents no survivor so far reaches */
    unsigned long long banned = 0;          /* indeterminates outside E's support among them */
    for (int k = 0; k < t->stride; ++k) {
        below[k] = ps.one_bound[k] == 255 ? 255 : ps.one_bound[k] - 1;
        if (k < t->n && below[k] == 0) banned |= 1ull << k;
    }
    query_sample(below, stride, 1);   /* the same rule for the upper sides as a divisor search */
    const std::vector<int> &far = index_leaves(
        t,
        [&](const unsigned char *low, unsigned long long bits) {
            return (bits & ebits) && bytes_below(low, below, stride);
        },
        [&](int var, int cut) { return cut <= below[var] ? 3 : 1; });
    for (const index_hit &h : leaves_scan(t, far, {banned, 0})) {
        if (!ps.meets_e(h.row) || !bytes_below(h.row, below, stride)) continue;
        int s = *h.slot, degree = row_wide(h.row, stride) ? ps.quotient_degree(s) : ps.excess(h.row);
        if (degree > 1) ps.found_in_tree.emplace_back(degree, s, h.row);
    }
    partner_search_select(out);
    return true;
}

void toric_add(biterms *t, BPL *L, biterm *e, int value, int pos)
{
    static std::vector<bpair> remembered;
    remembered.clear();
    bool removed = false;
    /* a multiple of the same degree is the same lead; no higher degree: the hash decides */
    bool multiple = t->gen_bits.size() != t->gens.size() ||
                    (!t->lead_hash.empty() && t->maxdeg <= biterm_degree(e) ? hash_find(t, e->lead) != nullptr
                                                                            : table_has_multiple(t, e));
    size_t first = multiple ? table_first_multiple(t, e) : t->gens.size();
    for (size_t i = first; i < t->gens.size();) {
        biterm *o = t->gens[i];
        if (!(e->bits & ~o->bits) && mterm_divides(o->lead, e->lead)) {
            index_remove(t, (int)i);
            t->gens[i] = t->gens.back();
            t->gens.pop_back();
            rows_fill_hole(t, i);
            g_scratch->gens.push_back(o);
            removed = true;
            bool same = true;
            for (int j = 1; j <= o->v[0]; ++j)
                if (o->v[j] != e->v[j]) {
                    same = false;
                    break;
                }
            if (!same) remembered.push_back(bpair_new(e, o, biterm_degree(o)));
        } else {
            ++i;
        }
    }
    if (removed) table_rebuild_buckets(t);
    static std::vector<partner> kept;
    if (!partners_from_tree(t, e, &kept) && !partners_from_rows(t, e, &kept)) {
        static candidate_pool pool;
        pool.items.clear();
        pool.entries.clear();
        for (biterm *o : t->gens) add_candidate(pool, o, e);
        kept.clear();
        for (auto &c : select_candidates(pool, t->n)) kept.push_back({c.o, c.degree});
    }
    static std::vector<bpair> fresh;   /* kept between calls: no allocation per element */
    fresh.clear();
    for (auto &c : kept) __builtin_prefetch(c.o);   /* their signs, read next, all on the way */
    for (auto &c : kept) {
        bool drop = false;
        if (pos >= 0 && toric_mode == 1)
            for (int j = (int)g_sat.size() - 1; j > pos && !drop; --j)
                if (e->v[g_sat[j]] < 0 && c.o->v[g_sat[j]] < 0) drop = true;
        if (!drop) fresh.push_back(bpair_new(e, c.o, biterm_degree(e) + c.degree));
    }
    fresh.insert(fresh.end(), remembered.begin(), remembered.end());
    if (value == 1) {
        if (!bpl_has_min(L)) bpl_refill(L);
        for (const bpair &p : fresh) bpl_insert(L, p);
    } else {
        for (const bpair &p : fresh) L->P.push_back(p);
    }
    table_add(t, e);
}

}  // namespace toric_detail
