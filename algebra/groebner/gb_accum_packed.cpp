// The reduction over Z/(p) on packed terms: power products packed into words, the residues
// beside them in sorted arrays, the rules' tails packed once.
#include "algebra/groebner/gb_accum_internal.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <vector>

/* --- packed reduction over Z/(p) -------------------------------------------------------------
 * Under DegRevLex and DegLex every term met while reducing an element has at most the
 * degree of its head, and so do the rules that reduce it: with the head's degree below 128
 * every power product fits one packing of 8-bit fields, the same for every reduction of
 * the ring, in which the rules' tails are kept.  Under Lex the degrees are not bounded so
 * (the bases are long and their exponents large: past 500 on cyclic-6), and the fields
 * are as wide as the words that fields of 16 bits need allow; a product that leaves the
 * packing sets a guard bit and the reduction goes on unpacked from that step.  The
 * rest of the element then lives in sorted arrays
 * of packed power products and residues (the buckets of an accumulator as above), compared
 * and multiplied by word operations, without a term record or a power-product block per
 * term; a term becomes a term record again only when it is set aside or left over. */

enum { GB_PACKED_BOUND = 127 };

/* The largest field value of the ring's packing. */
static long long gb_packed_bound(const ring *R)
{
    if (R->ord_code != ORD_LEX) return GB_PACKED_BOUND;
    /* Fields of at least 16 bits, as wide as the words they take allow (at most 31). */
    int n = std::max((int)R->nvars, 1), words = (n + 3) / 4, per_word = (n + words - 1) / words;
    int bits = std::min(64 / per_word, 31);
    return (1LL << (bits - 1)) - 1;
}

static int gb_packed_layout(pp_packing *layout, const ring *R)
{
    bool plain = (R->ord_code == ORD_DEGREVLEX && R->term_cmp == term_cmp_degrevlex) ||
                 (R->ord_code == ORD_LEX && R->term_cmp == term_cmp_lex) ||
                 (R->ord_code == ORD_DEGLEX && R->term_cmp == term_cmp_deglex);
    return plain && pp_packing_init(layout, R, gb_packed_bound(R));
}

/* The coefficient words of the packed reduction, two ways.  zp_reduced keeps residues
 * 0..p-1 and reduces every product at once.  zp_lazy, for p < 2^15, keeps the sums of
 * the products as they come: a product of two residues is below 2^30, so a 64-bit word
 * takes 2^33 of them, and a word is reduced only when its term is read.  Its merges do
 * not look for sums that vanish mod p either: such a term rides along until it is read,
 * as a zero residue, and is skipped there, which costs less than testing every sum.  Both
 * read the same residues, and the terms that are read as zero are the ones zp_reduced
 * drops on the way. */
struct zp_reduced {
    typedef uint32_t word;
    uint32_t p;
    explicit zp_reduced(uint32_t prime) : p(prime) {}
    word add(word a, word b) const
    {
        word c = a + b;
        return c >= p ? c - p : c;
    }
    bool is_zero(word c) const { return c == 0; }   /* dropped in the merges */
    uint32_t residue(word c) const { return c; }
    /* The products by a fixed multiplier. */
    struct scaler {
        zp_fixed_factor factor;
        word operator()(coeff c) const { return (word)factor.times(c); }
    };
    scaler times(uint32_t m, const ring *R) const { return {zp_fixed_factor((coeff)m, R)}; }
    /* Steps after which every word is reduced; never for reduced words. */
    static constexpr long reduce_every = 0;
};

struct zp_lazy {
    typedef uint64_t word;
    uint64_t p;
    explicit zp_lazy(uint32_t prime) : p(prime) {}
    static bool fits(int64_t p) { return p < (1 << 15); }
    word add(word a, word b) const { return a + b; }
    bool is_zero(word) const { return false; }
    uint32_t residue(word c) const { return (uint32_t)(c % p); }
    struct scaler {
        uint64_t m;
        word operator()(coeff c) const { return m * (uint64_t)c; }
    };
    scaler times(uint32_t m, const ring *) const { return {m}; }
    /* A word gains at most one product (below 2^30) a step: reduced every 2^32 steps, it
     * stays below 2^62 + p. */
    static constexpr long reduce_every = 1L << 32;
};

/* Terms first..size-1 in decreasing order; the arrays grow and are reused, and shrink only
 * when a run gives back what it kept (gb_packed_release). */
template <class Word>
struct gb_packed_poly {
    uint64_t *exps = nullptr;     /* owned: words per term */
    Word     *coeffs = nullptr;   /* owned: coefficients, as the arithmetic keeps them */
    size_t    size = 0;
    size_t    first = 0;
    size_t    capacity = 0;       /* terms coeffs has room for */
    size_t    room = 0;           /* words exps has room for */
    gb_packed_poly() = default;
    gb_packed_poly(const gb_packed_poly &) = delete;
    gb_packed_poly &operator=(const gb_packed_poly &) = delete;
    ~gb_packed_poly()
    {
        std::free(exps);
        std::free(coeffs);
    }
    bool live() const { return first < size; }
    void clear() { size = first = 0; }
    /* Room for n terms of w words, the content kept; a refused request leaves the arrays
       as they were. */
    void reserve(size_t n, int w)
    {
        if (n > capacity) {
            size_t more = std::max(n, 2 * capacity);
            coeffs = (Word *)mem_realloc(coeffs, capacity * sizeof(Word), more * sizeof(Word), "packed");
            capacity = more;
        }
        if (n * w > room) {
            size_t more = std::max(n * w, 2 * room);
            exps = (uint64_t *)mem_realloc(exps, room * sizeof(uint64_t), more * sizeof(uint64_t), "packed");
            room = more;
        }
    }
    /* The arrays given back when they hold room for more than `keep` terms. */
    void release(size_t keep)
    {
        if (capacity <= keep) return;
        std::free(exps);
        std::free(coeffs);
        exps = nullptr;
        coeffs = nullptr;
        size = first = capacity = room = 0;
    }
};

template <class Word>
static void gb_packed_swap(gb_packed_poly<Word> &a, gb_packed_poly<Word> &b)
{
    std::swap(a.exps, b.exps);
    std::swap(a.coeffs, b.coeffs);
    std::swap(a.size, b.size);
    std::swap(a.first, b.first);
    std::swap(a.capacity, b.capacity);
    std::swap(a.room, b.room);
}

template <class C>
struct gb_packed_accum {
    typedef gb_packed_poly<typename C::word> poly_t;
    const pp_packing *layout;
    C arith;
    poly_t bucket[GB_ACCUM_LEVELS];
    poly_t scratch;
    poly_t step;   /* the product of a step, or the rest of the element at the start */
    poly_t one;    /* a single term going back */
    gb_packed_accum(const pp_packing *L, uint32_t p) : layout(L), arith(p) {}
    /* The accumulators kept from one reduction to the next: arrays made and given back for
     * every reduction cost more than the work of a short one (one engine thread: one
     * accumulator of each kind per component). */
    static std::vector<std::unique_ptr<gb_packed_accum>> &pool()
    {
        static std::vector<std::unique_ptr<gb_packed_accum>> accums;
        return accums;
    }
    /* The k-th empty accumulator, its arrays with the room they had. */
    static gb_packed_accum &reused(const pp_packing *L, uint32_t p, size_t k)
    {
        std::vector<std::unique_ptr<gb_packed_accum>> &pool = gb_packed_accum::pool();
        while (pool.size() <= k) pool.push_back(std::make_unique<gb_packed_accum>(L, p));
        gb_packed_accum &A = *pool[k];
        A.layout = L;
        A.arith = C(p);
        for (poly_t &b : A.bucket) b.clear();
        A.scratch.clear();
        A.step.clear();
        A.one.clear();
        return A;
    }
};

static inline bool gb_packed_greater(const uint64_t *a, const uint64_t *b, int words, const pp_packing *L)
{
    for (int k = 0; k < words; k++)
        if (a[k] != b[k]) return pp_packed_ordered(a, k, L) > pp_packed_ordered(b, k, L);
    return false;
}

static inline bool gb_packed_equal(const uint64_t *a, const uint64_t *b, int words)
{
    for (int k = 0; k < words; k++)
        if (a[k] != b[k]) return false;
    return true;
}

/* out := a + b (from their first terms on); out is neither.  W is the number of words
 * when known at compile time, else 0 and L->words. */
template <int W, class C>
static void gb_packed_merge_w(gb_packed_poly<typename C::word> &out, const gb_packed_poly<typename C::word> &a,
                              const gb_packed_poly<typename C::word> &b, const pp_packing *L, const C &arith)
{
    typedef typename C::word word;
    const int w = W ? W : L->words;
    size_t i = a.first, j = b.first, na = a.size, nb = b.size, n = 0;
    out.clear();
    out.reserve(na - i + nb - j, w);
    uint64_t *oe = out.exps;
    word *oc = out.coeffs;
    auto put = [&](const uint64_t *e, word c) {
        for (int k = 0; k < w; k++) oe[n * w + k] = e[k];
        oc[n++] = c;
    };
    while (i < na && j < nb) {
        const uint64_t *x = a.exps + i * w, *y = b.exps + j * w;
        if (gb_packed_equal(x, y, w)) {
            word c = arith.add(a.coeffs[i], b.coeffs[j]);
            if (!arith.is_zero(c)) put(x, c);
            i++;
            j++;
        } else if (gb_packed_greater(x, y, w, L)) {
            put(x, a.coeffs[i++]);
        } else {
            put(y, b.coeffs[j++]);
        }
    }
    for (; i < na; i++) put(a.exps + i * w, a.coeffs[i]);
    for (; j < nb; j++) put(b.exps + j * w, b.coeffs[j]);
    out.size = n;
}

template <class C>
static void gb_packed_merge(gb_packed_poly<typename C::word> &out, const gb_packed_poly<typename C::word> &a,
                            const gb_packed_poly<typename C::word> &b, const pp_packing *L, const C &arith)
{
    switch (L->words) {
    case 1:  gb_packed_merge_w<1>(out, a, b, L, arith); break;
    case 2:  gb_packed_merge_w<2>(out, a, b, L, arith); break;
    default: gb_packed_merge_w<0>(out, a, b, L, arith); break;
    }
}

/* Adds q (taken: left empty or swapped away). */
template <class C>
static void gb_packed_add(gb_packed_accum<C> &A, typename gb_packed_accum<C>::poly_t &q)
{
    long length = (long)(q.size - q.first);
    if (length == 0) return;
    int i = 0;
    while (i < GB_ACCUM_LEVELS - 1 && length > gb_accum_capacity(i)) i++;
    for (;;) {
        auto &b = A.bucket[i];
        if (!b.live()) {
            gb_packed_swap(b, q);
        } else {
            gb_packed_merge(A.scratch, b, q, A.layout, A.arith);
            gb_packed_swap(b, A.scratch);
        }
        q.clear();
        length = (long)(b.size - b.first);
        if (length <= gb_accum_capacity(i) || i == GB_ACCUM_LEVELS - 1) return;
        gb_packed_swap(q, b);
        b.clear();
        i++;
    }
}

/* Every word of the sum reduced (lazy words that have taken many products). */
template <class C>
static void gb_packed_reduce_words(gb_packed_accum<C> &A)
{
    for (auto &b : A.bucket)
        for (size_t k = b.first; k < b.size; k++) b.coeffs[k] = A.arith.residue(b.coeffs[k]);
}

/* Takes out the leading term of the sum into exps and *c (a residue); false when the sum
 * is zero. */
template <class C>
static bool gb_packed_pop_lead(gb_packed_accum<C> &A, uint64_t *exps, uint32_t *c)
{
    int w = A.layout->words;
    for (;;) {
        int best = -1;
        for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
            const auto &b = A.bucket[i];
            if (b.live() && (best < 0 || gb_packed_greater(b.exps + b.first * w,
                                                           A.bucket[best].exps + A.bucket[best].first * w, w, A.layout)))
                best = i;
        }
        if (best < 0) return false;
        auto &lead = A.bucket[best];
        for (int k = 0; k < w; k++) exps[k] = lead.exps[lead.first * w + k];
        typename C::word sum = lead.coeffs[lead.first++];
        for (int i = 0; i < GB_ACCUM_LEVELS; i++) {
            auto &b = A.bucket[i];
            if (i == best || !b.live() || !gb_packed_equal(b.exps + b.first * w, exps, w)) continue;
            sum = A.arith.add(sum, b.coeffs[b.first++]);
        }
        if (uint32_t residue = A.arith.residue(sum)) {
            *c = residue;
            return true;
        }
    }
}

/* A term record of a packed term. */
static term *gb_packed_term(const uint64_t *exps, uint32_t c, const pp_packing *L)
{
    int *pp = pp_new(L->n);
    pp_unpack(pp, exps, L);
    try {
        return term_new((coeff)c, pp);
    } catch (const std::bad_alloc &) {
        pp_free(pp);
        throw;
    }
}

/* The whole sum as a polynomial of term records; the accumulator is emptied. */
template <class C>
static poly *gb_packed_take(gb_packed_accum<C> &A, ring *R)
{
    std::vector<uint64_t> exps(A.layout->words);
    uint32_t c;
    term head, *tail = &head;
    head.next = nullptr;
    try {
        while (gb_packed_pop_lead(A, exps.data(), &c)) {
            tail->next = gb_packed_term(exps.data(), c, A.layout);
            tail = tail->next;
        }
    } catch (const std::bad_alloc &) {
        poly_free(head.next, R);
        throw;
    }
    tail->next = nullptr;
    return head.next;
}

static bool gb_packed_pp_fits(const int *pp, const ring *R)
{
    long long largest = pp_packed_field_max(pp, R);
    return largest >= 0 && largest <= gb_packed_bound(R);
}

/* The rule's packed leading power product and tail (every component, in the order of the
 * flat copy), made on first use; null when a power product of the rule does not fit the
 * packing (a component after the leading one under PosTo may have any degree). */
static const ev_flat *gb_rule_packed(gb_reducer *r, const pp_packing *L, ring *R)
{
    ev_flat *f = (ev_flat *)gb_rule_tail(r, R);
    if (f->packed) return f;
    if (f->unpackable) return nullptr;
    int w = L->words;
    int *pp = pp_new(L->n);
    bool fits = gb_packed_pp_fits(r->rule->lt->pp, R);
    for (long k = 0; k < f->count && fits; k++) {
        for (int i = 0; i <= L->n; i++) pp[i] = f->exps[k * f->width + i];
        fits = gb_packed_pp_fits(pp, R);
    }
    if (!fits) {
        pp_free(pp);
        f->unpackable = true;
        return nullptr;
    }
    try {
        f->packed = (uint64_t *)mem_malloc((size_t)(f->count + 1) * w * sizeof(uint64_t));
    } catch (const std::bad_alloc &) {
        pp_free(pp);
        throw;
    }
    pp_pack(f->packed, r->rule->lt->pp, L);
    for (long k = 0; k < f->count; k++) {
        for (int i = 0; i <= L->n; i++) pp[i] = f->exps[k * f->width + i];
        pp_pack(f->packed + (k + 1) * w, pp, L);
    }
    pp_free(pp);
    int inverse = 0;
    int_mod_inverse((int)r->rule->lt->c, R->char_code, &inverse);
    f->lead_inverse = inverse;
    return f;
}

/* 1 when every term of t and v fits the packing (no entry negative, the degree within the
 * bound). */
static bool gb_packed_fits(const term *t, const mvec *v, const ring *R)
{
    if (!gb_packed_pp_fits(t->pp, R)) return false;
    for (int c = 0; c < v->ncomps; c++)
        for (const poly *p = v->comps[c]; p; p = p->next)
            if (!gb_packed_pp_fits(p->pp, R)) return false;
    return true;
}

/* The rest of a vector under packed reduction, as gb_rest: a packed sum per component and
 * its leading term held apart (a zero coefficient: none). */
template <class C>
struct gb_packed_rest {
    const pp_packing *L;
    uint32_t p;
    std::vector<gb_packed_accum<C> *> sums;   /* borrowed from the reused ones */
    std::vector<uint64_t> held;                /* words per component */
    std::vector<uint32_t> held_c;
    std::vector<char>     stale;
    shift_list           *shifts = nullptr;    /* as in gb_rest */
};

template <class C>
static void gb_packed_rest_grow(gb_packed_rest<C> &rest, int n)
{
    for (size_t k = rest.sums.size(); k < (size_t)n; k++)
        rest.sums.push_back(&gb_packed_accum<C>::reused(rest.L, rest.p, k));
    if ((size_t)n > rest.held_c.size()) {
        rest.held.resize((size_t)n * rest.L->words);
        rest.held_c.resize(n, 0);
        rest.stale.resize(n, 0);
    }
}

/* Adds component c's step product (left empty). */
template <class C>
static void gb_packed_rest_add(gb_packed_rest<C> &rest, int c)
{
    gb_packed_accum<C> &A = *rest.sums[c];
    auto &q = A.step;
    if (q.size == q.first) return;
    int w = rest.L->words;
    uint64_t *held = rest.held.data() + (size_t)c * w;
    if (rest.held_c[c] && !gb_packed_greater(held, q.exps + q.first * w, w, rest.L)) {
        auto &one = A.one;
        one.clear();
        one.reserve(1, w);
        for (int k = 0; k < w; k++) one.exps[k] = held[k];
        one.coeffs[0] = (typename C::word)rest.held_c[c];
        one.size = 1;
        gb_packed_add(A, one);
        rest.held_c[c] = 0;
    }
    gb_packed_add(A, q);
    if (!rest.held_c[c]) rest.stale[c] = 1;
}

/* The leading term under the module order into lead, *c and *pos; false when the rest is
 * zero. */
template <class C>
static bool gb_packed_rest_pop(gb_packed_rest<C> &rest, uint64_t *lead, uint32_t *c, int *pos, const ring *R)
{
    int w = rest.L->words, best = -1;
    for (size_t k = 0; k < rest.sums.size(); k++) {
        uint64_t *held = rest.held.data() + k * w;
        if (rest.stale[k]) {
            if (!gb_packed_pop_lead(*rest.sums[k], held, &rest.held_c[k])) rest.held_c[k] = 0;
            rest.stale[k] = 0;
        }
        if (!rest.held_c[k]) continue;
        if (best < 0) {
            best = (int)k;
            if (R->module_order != 1) break;
        } else if (gb_packed_greater(held, rest.held.data() + (size_t)best * w, w, rest.L)) {
            best = (int)k;
        }
    }
    if (best < 0) return false;
    for (int k = 0; k < w; k++) lead[k] = rest.held[(size_t)best * w + k];
    *c = rest.held_c[best];
    *pos = best;
    rest.held_c[best] = 0;
    rest.stale[best] = 1;
    return true;
}

template <class C>
static void gb_packed_rest_take(gb_packed_rest<C> &rest, mvec *v, ring *R)
{
    int n = (int)rest.sums.size(), w = rest.L->words;
    if (n > v->ncomps) mvec_grow(v, n, rest.shifts);
    for (int c = 0; c < n; c++) {
        poly *p = gb_packed_take(*rest.sums[c], R);
        if (rest.held_c[c]) {
            term *h;
            try {
                h = gb_packed_term(rest.held.data() + (size_t)c * w, rest.held_c[c], rest.L);
            } catch (const std::bad_alloc &) {
                poly_free(p, R);
                throw;
            }
            h->next = p;
            p = h;
            rest.held_c[c] = 0;
        }
        v->comps[c] = p;
    }
}

/* The loop of gb_reduce_terms over Z/(p) on packed terms: the same steps, set-asides and
 * stops.  Under ToPos every term met has at most the degree of the head; under PosTo a
 * later component may grow past the packing, and where a product or a rule would, the
 * reduction goes on from that step by the unpacked loop. */
template <class C>
static int gb_reduce_terms_packed(module_rec *M, evector *e, term *t, int pos, gb_reducer_lists &rules,
                                  const pp_packing *L)
{
    ring *R = M->ring;
    int w = L->words;
    uint32_t p = (uint32_t)R->char_code;
    gb_packed_rest<C> rest;
    rest.L = L;
    rest.p = p;
    on_refusal drop([&] { if (t) term_free(t, R); });   /* the head is taken, also when refused */
    gb_packed_rest_grow(rest, e->value->ncomps);
    for (int c = 0; c < e->value->ncomps; c++) {
        poly *part = e->value->comps[c];
        auto &q = rest.sums[c]->step;
        q.reserve(poly_len(part), w);   /* a refusal leaves the component where it was */
        e->value->comps[c] = nullptr;
        for (poly *x = part; x; x = x->next, q.size++) {
            pp_pack(q.exps + q.size * w, x->pp, L);
            q.coeffs[q.size] = (typename C::word)x->c;
        }
        poly_free(part, R);
        gb_packed_add(*rest.sums[c], q);
        rest.stale[c] = 1;
    }
    std::vector<uint64_t> lead(w), m(w);
    std::vector<int> block(L->n + 2);
    block[0] = L->n;
    int *pp = block.data() + 1;
    pp_pack(lead.data(), t->pp, L);
    uint32_t c = (uint32_t)t->c;
    term_free(hand_over(t), R);
    int reduced = 0;
    for (long steps = 1;; steps++) {
        pp_unpack(pp, lead.data(), L);
        gb_reducer *r = gb_reducers_find(rules, pp, pos);
        if (r) {
            const ev_flat *f = gb_rule_packed(r, L, R);
            uint64_t over = f ? 0 : 1;
            if (f) {
                if (f->ncomps > (int)rest.sums.size()) {   /* widened as in gb_rest_fit */
                    gb_packed_rest_grow(rest, f->ncomps);
                    rest.shifts = r->rule->tail->shifts;
                }
                for (int k = 0; k < w; k++) m[k] = lead[k] - f->packed[k];
                uint32_t multiplier = (uint32_t)(((uint64_t)c * (uint64_t)f->lead_inverse) % p);
                multiplier = multiplier ? p - multiplier : 0;
                auto times = rest.sums[0]->arith.times(multiplier, R);
                for (int k = 0; k < f->ncomps; k++) {
                    auto &q = rest.sums[k]->step;
                    long from = f->bounds[k], count = f->bounds[k + 1] - from;
                    q.clear();
                    q.reserve(count, w);
                    q.size = count;
                    const uint64_t *src = f->packed + (from + 1) * w;
                    for (long j = 0; j < count; j++, src += w) {
                        for (int i = 0; i < w; i++) over |= (q.exps[j * w + i] = src[i] + m[i]) & L->guards;
                        q.coeffs[j] = times(f->coeffs[from + j]);
                    }
                }
            }
            if (over) {   /* past the packing: this step and the rest unpacked */
                for (gb_packed_accum<C> *A : rest.sums) A->step.clear();
                gb_packed_rest_take(rest, e->value, R);
                term *head = gb_packed_term(lead.data(), c, L);
                return gb_reduce_terms(M, e, head, pos, rules) | reduced;
            }
            for (int k = 0; k < f->ncomps; k++) gb_packed_rest_add(rest, k);
            reduced = 1;
        } else {
            ev_set_aside(e, gb_packed_term(lead.data(), c, L), pos, R);
        }
        if (gb_reduce_pauses(e, steps)) break;
        if (C::reduce_every && steps % C::reduce_every == 0)
            for (gb_packed_accum<C> *A : rest.sums) gb_packed_reduce_words(*A);
        if (!gb_packed_rest_pop(rest, lead.data(), &c, &pos, R)) break;
    }
    gb_packed_rest_take(rest, e->value, R);
    return reduced;
}

/* The arrays of the kept accumulators that hold room for more than keep terms go back to
 * the heap: a long reduction's arrays would otherwise stay with the process. */
template <class C>
static void gb_packed_release_of(size_t keep)
{
    if (keep == 0) {   /* the accumulators themselves go too */
        std::vector<std::unique_ptr<gb_packed_accum<C>>>().swap(gb_packed_accum<C>::pool());
        return;
    }
    for (auto &A : gb_packed_accum<C>::pool()) {
        for (auto &b : A->bucket) b.release(keep);
        A->scratch.release(keep);
        A->step.release(keep);
        A->one.release(keep);
    }
}

void gb_packed_release(size_t keep)
{
    gb_packed_release_of<zp_lazy>(keep);
    gb_packed_release_of<zp_reduced>(keep);
}

int gb_reduce_terms_zp_packed(module_rec *M, evector *e, term *t, int pos, gb_reducer_lists &rules)
{
    ring *R = M->ring;
    pp_packing layout;
    if (!gb_packed_layout(&layout, R) || !gb_packed_fits(t, e->value, R)) return -1;
    return zp_lazy::fits(R->char_code) ? gb_reduce_terms_packed<zp_lazy>(M, e, t, pos, rules, &layout)
                                       : gb_reduce_terms_packed<zp_reduced>(M, e, t, pos, rules, &layout);
}
