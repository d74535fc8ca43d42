// Products on packed exponents: a dense accumulator over chunks of the exponent box, or a heap merge in output order.
#include <algorithm>
#include <type_traits>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/poly.h"
#include "algebra/poly_mul_sums.h"
#include "algebra/pp.h"
#include "algebra/pp_packed.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"

/*
 * The general product (poly_mul_table) sums every pairwise product into a hash table by
 * power product and sorts the result once: on large products the table outgrows the
 * caches, every pair pays a coefficient call, and the final sort compares power products
 * through the ring's comparator.  When the ordering has a packing (pp_packed.h) and the
 * entries are non-negative, a product here works on exponents packed into words:
 *
 * Dense inputs.  Every product's power product is a point of the box of exponents the
 * product can reach; read in the packing's field order, with the fields compared in
 * reverse stored backwards, a point's index in the box grows with the term order, and
 * the index of a product is the sum of the indices of its factors.  The box is swept
 * from the top in chunks that stay in the cache: for each term s of one factor, the
 * terms t of the other whose products land in the chunk are a run of neighbours in
 * index order (a cursor per s moves down as the chunks do), and their products are added
 * straight into the chunk's array.  Each chunk then gives its terms in decreasing order:
 * no hash, no probe, no sort.
 *
 * Sparse inputs (the box much larger than the number of pairs).  A heap holds one
 * pending product per term of the shorter factor, keyed by its packed power product
 * (one or two words, compared as integers); products leave the heap in decreasing
 * order, equal ones are summed, and each sum becomes a term at once (Johnson's merge,
 * as Monagan and Pearce use it with packed exponents).
 *
 * Sums.  Over Z/(p) the residues are multiplied and summed in 64 bits and reduced once
 * per result term (min(len p, len q) products of residues below p fit); over Z and Q as
 * in poly_mul_sums.h.  The other families keep the general product.  No allocation per
 * pair: the chunk, the heap and the cursors are allocated once per product, and the
 * result's terms are made in order, one per power product.
 * (bench/core_bench.py: the dense products f*(f+1), f = (1+x+y+z+t)^20, over Q and
 * Z/(32003), and the sparse product of two tenth powers.)
 */

/* --- sums ------------------------------------------------------------------------------------ */

struct zp_sums {
    typedef uint64_t value;
    typedef uint64_t acc;
    uint64_t modulus;
    static void init(acc &a) { a = 0; }
    static void clear(acc &) {}
    static bool is_zero(const acc &a) { return a == 0; }
    static void addmul(acc &a, value x, value y) { a += x * y; }
    /* The coefficient of a, which is reset to 0; false when it is zero. */
    bool take(acc &a, coeff *c, ring *) const
    {
        uint64_t v = a % modulus;
        a = 0;
        *c = (coeff)v;
        return v != 0;
    }
};

struct int128_sums {
    typedef int64_t value;
    typedef __int128 acc;
    const integer_sums *ints;
    mpz_ptr work;         /* scratch for the coefficient */
    static void init(acc &a) { a = 0; }
    static void clear(acc &) {}
    static bool is_zero(const acc &a) { return a == 0; }
    static void addmul(acc &a, value x, value y) { a += (__int128)x * y; }
    bool take(acc &a, coeff *c, ring *r) const
    {
        mpz_set_int128(work, a);
        a = 0;
        *c = coeff_from_sum(work, ints->scale, r);
        return true;   /* callers skip zero sums */
    }
};

struct mpz_sums {
    typedef mpz_srcptr value;
    typedef __mpz_struct acc;
    const integer_sums *ints;
    static void init(acc &a) { mpz_init(&a); }
    static void clear(acc &a) { mpz_clear(&a); }
    static bool is_zero(const acc &a) { return mpz_sgn(&a) == 0; }
    static void addmul(acc &a, value x, value y) { mpz_addmul(&a, x, y); }
    bool take(acc &a, coeff *c, ring *r) const
    {
        *c = coeff_from_sum(&a, ints->scale, r);
        mpz_set_ui(&a, 0);
        return true;
    }
};

/* --- the factors ------------------------------------------------------------------------------- */

/* A factor's terms in list order (decreasing), each with its coefficient in the form the
 * sums take and its position: a dense index or a packed key. */
template <class Sums, class Key>
struct packed_factor {
    std::vector<Key> keys;
    std::vector<typename Sums::value> values;
};

template <class Sums>
static typename Sums::value value_at(const Sums &, const term *t, const integer_side *side, size_t k)
{
    if constexpr (std::is_same_v<Sums, zp_sums>) return (uint64_t)t->c;
    else if constexpr (std::is_same_v<Sums, int128_sums>) return mpz_get_si(&side->values[k]);
    else return &side->values[k];
}

/* --- dense: chunks of the box ------------------------------------------------------------------ */

/* The box: one digit per field of the packing (the last x field of a degree ordering
 * follows from the degree and the others, and is left out). */
struct box_digit {
    int      entry;      /* the entry of the field (0 the degree) */
    bool     reversed;   /* stored as extent - 1 - value */
    int      top[2];     /* each factor's largest value of the field */
    uint64_t stride;     /* weight of the digit */
    uint64_t extent;     /* values of the digit */
};

struct product_box {
    std::vector<box_digit> digits;     /* in the packing's field order */
    int dropped;                       /* the entry left out, or 0 */
    uint64_t size;
};

/* Fills the box of p*q; false when it has 2^62 points or more. */
static bool box_of(product_box *box, const poly *p, const poly *q, const pp_packing *layout)
{
    bool degree = layout->order == ORD_DEGLEX || layout->order == ORD_DEGREVLEX;
    int fields = layout->fields - (degree ? 1 : 0);
    box->dropped = degree ? pp_packed_field_entry(layout->fields - 1, layout) : 0;
    box->digits.resize(fields);
    for (int f = 0; f < fields; f++) {
        box_digit &d = box->digits[f];
        d = {pp_packed_field_entry(f, layout), (bool)pp_packed_field_reversed(f, layout), {0, 0}, 0, 0};
        for (int side = 0; side < 2; side++)
            for (const term *t = side ? q : p; t; t = t->next) d.top[side] = std::max(d.top[side], t->pp[d.entry]);
    }
    uint64_t size = 1;
    for (int f = fields - 1; f >= 0; f--) {
        box_digit &d = box->digits[f];
        d.stride = size;
        d.extent = (uint64_t)d.top[0] + d.top[1] + 1;
        if (size > (UINT64_C(1) << 62) / d.extent) return false;
        size *= d.extent;
    }
    box->size = size;
    return true;
}

static uint64_t box_index(const product_box *box, const int *pp, int side)
{
    uint64_t index = 0;
    for (const box_digit &d : box->digits) {
        int v = pp[d.entry];
        index += (uint64_t)(d.reversed ? d.top[side] - v : v) * d.stride;
    }
    return index;
}

/* The power product at index of the product's box. */
static int *box_pp(const product_box *box, uint64_t index, int n)
{
    int *pp = pp_new(n);
    for (size_t f = box->digits.size(); f-- > 0;) {
        const box_digit &d = box->digits[f];
        uint64_t digit = index % d.extent;
        index /= d.extent;
        pp[d.entry] = (int)(d.reversed ? d.extent - 1 - digit : digit);
    }
    if (box->dropped) {
        int rest = 0;
        for (int i = 1; i <= n; i++)
            if (i != box->dropped) rest += pp[i];
        pp[box->dropped] = pp[0] - rest;
    } else {
        for (int i = 1; i <= n; i++) pp[0] += pp[i];
    }
    return pp;
}

/* Products between two polls within one outer term's run. */
enum { DENSE_POLL_BLOCK = 1024 };

/* The chunk: a power of two of accumulators, 256 KB of them. */
template <class Sums>
static size_t chunk_size(void) { return (256 * 1024) / sizeof(typename Sums::acc); }

template <class Sums>
static poly *dense_product(const packed_factor<Sums, uint64_t> &outer, const packed_factor<Sums, uint64_t> &inner,
                           const product_box *box, Sums &sums, ring *r)
{
    /* keys ascending: the factors' lists reversed */
    size_t n = outer.keys.size(), m = inner.keys.size();
    size_t chunk = (size_t)std::min<uint64_t>(chunk_size<Sums>(), box->size);   /* small boxes: one small chunk */
    std::vector<typename Sums::acc> acc(chunk);
    for (auto &a : acc) Sums::init(a);
    std::vector<size_t> end(n, m);   /* inner terms below end[s] may still land in a chunk */
    const uint64_t *inner_keys = inner.keys.data();
    const typename Sums::value *inner_values = inner.values.data();
    typename Sums::acc *sum = acc.data();
    result_list result(r);
    bool interrupted = false;
    for (uint64_t high = box->size; high > 0 && !interrupted;) {
        uint64_t low = high > chunk ? high - chunk : 0;
        for (size_t s = 0; s < n && !interrupted; s++) {
            /* the poll is one load; a term's run can be long and of large numbers (the
               last squaring of (x+1)^(10^4) spends 15 ms on each outer term), so it is
               asked per term and per block of the run */
            if (interrupt_pending()) {
                interrupted = true;
                break;
            }
            uint64_t ks = outer.keys[s];
            if (ks >= high) break;
            /* the run of inner terms landing in this chunk: from the first key reaching low
             * up to the cursor */
            size_t stop = end[s];
            size_t start = ks >= low ? 0 : std::lower_bound(inner_keys, inner_keys + stop, low - ks) - inner_keys;
            typename Sums::value cs = outer.values[s];
            uint64_t offset = ks - low;   /* wraps below low; the sums land within the chunk */
            for (size_t block = start; block < stop && !interrupted; block += DENSE_POLL_BLOCK) {
                size_t last = std::min(stop, block + DENSE_POLL_BLOCK);
                for (size_t j = block; j < last; j++) Sums::addmul(sum[inner_keys[j] + offset], cs, inner_values[j]);
                interrupted = interrupt_pending();
            }
            end[s] = start;
        }
        for (size_t k = high - low; k-- > 0 && !interrupted;) {
            if (Sums::is_zero(acc[k])) continue;
            coeff c;
            /* by value: a reference to k would keep the scan's index out of a register */
            if (sums.take(acc[k], &c, r))
                result.append_with(c, [box, index = low + k, n = r->nvars] { return box_pp(box, index, n); });
        }
        high = low;
    }
    for (auto &a : acc) Sums::clear(a);
    return interrupted ? result.discard() : result.take();
}

/* --- sparse: the heap merge ----------------------------------------------------------------------- */

/*
 * Row i of the merge is the products of outer term i with the inner terms in order; each
 * row has one pending product at a time, at column col[i].  The heap holds the pending
 * products by key, and products of equal keys met on the way in are chained behind one
 * heap entry (next[i]) instead of taking a place of their own: a power product that
 * many pairs reach leaves the heap once.  Putting a product in climbs a few levels on
 * average; taking the top out sinks through all of them.
 */
enum : uint32_t { NO_ROW = UINT32_MAX };

template <class Key>
struct heap_entry {
    Key      order;   /* the products' packed key read through the flips */
    uint32_t row;     /* the first row of the chain */
};

template <class Key>
struct merge_heap {
    std::vector<heap_entry<Key>> entries;   /* [0, size) the heap, entries[size] a zero key */
    size_t size = 0;
    std::vector<uint32_t> next;   /* per row: the next row of its chain, or NO_ROW */
    std::vector<uint32_t> col;    /* per row: the inner term of its pending product */
    explicit merge_heap(uint32_t rows) : entries(rows + 1, heap_entry<Key>{0, NO_ROW}), next(rows, NO_ROW), col(rows, 0) {}
    bool empty(void) const { return size == 0; }
};

template <class Key>
static void heap_insert(merge_heap<Key> &heap, uint32_t row, Key order)
{
    heap_entry<Key> *e = heap.entries.data();
    size_t hole = heap.size, place = hole;
    while (place > 0) {
        size_t parent = (place - 1) / 2;
        if (e[parent].order == order) {
            heap.next[row] = e[parent].row;
            e[parent].row = row;
            return;
        }
        if (!(e[parent].order < order)) break;
        place = parent;
    }
    heap.size++;
    e[heap.size] = {0, NO_ROW};
    for (; hole != place; hole = (hole - 1) / 2) e[hole] = e[(hole - 1) / 2];
    e[place] = {order, row};
    heap.next[row] = NO_ROW;
}

/* Puts entry in the top's place: the hole goes down to a leaf along the larger children
 * (the zero key behind the last entry stands in for a missing right child and is never
 * the larger), and the entry climbs back from there, mostly a level or two. */
template <class Key>
static void heap_sift_from_top(heap_entry<Key> *e, size_t size, heap_entry<Key> last)
{
    size_t k = 0;
    for (size_t child = 1; child < size; child = 2 * k + 1) {
        child += e[child].order < e[child + 1].order;
        e[k] = e[child];
        k = child;
    }
    while (k > 0) {
        size_t parent = (k - 1) / 2;
        if (!(e[parent].order < last.order)) break;
        e[k] = e[parent];
        k = parent;
    }
    e[k] = last;
}

/* Removes the top entry. */
template <class Key>
static void heap_remove_top(merge_heap<Key> &heap)
{
    heap_entry<Key> *e = heap.entries.data();
    size_t size = --heap.size;
    heap_entry<Key> last = e[size];
    e[size] = {0, NO_ROW};
    if (size > 0) heap_sift_from_top(e, size, last);
}

/* Replaces the top entry by row's product of key order (no chain). */
template <class Key>
static void heap_replace_top(merge_heap<Key> &heap, uint32_t row, Key order)
{
    heap.next[row] = NO_ROW;
    heap_sift_from_top(heap.entries.data(), heap.size, heap_entry<Key>{order, row});
}

template <class Key>
static void key_words(uint64_t *words, Key key)
{
    if constexpr (sizeof(Key) == 8) {
        words[0] = key;
    } else {
        words[0] = (uint64_t)(key >> 64);
        words[1] = (uint64_t)key;
    }
}

template <class Sums, class Key>
static poly *heap_product(const packed_factor<Sums, Key> &outer, const packed_factor<Sums, Key> &inner,
                          const pp_packing *layout, Sums &sums, ring *r)
{
    Key flip = (Key)layout->flip_first;
    if constexpr (sizeof(Key) > 8) flip = ((Key)layout->flip_first << 64) | layout->flip_rest;
    uint32_t n = (uint32_t)outer.keys.size(), m = (uint32_t)inner.keys.size();
    auto product_order = [&](uint32_t i, uint32_t j) { return (Key)((outer.keys[i] + inner.keys[j]) ^ flip); };
    merge_heap<Key> heap(n);
    std::vector<uint32_t> done;   /* rows whose pending product was just summed */
    heap_insert(heap, 0, product_order(0, 0));
    typename Sums::acc acc;
    Sums::init(acc);
    result_list result(r);
    uint64_t words[2];
    for (size_t count = 0; !heap.empty(); count++) {
        /* once per power product: its chain may hold a product per row */
        if (interrupt_pending()) {
            Sums::clear(acc);
            return result.discard();
        }
        Key order = heap.entries[0].order;
        do {
            uint32_t lead = heap.entries[0].row;
            for (uint32_t row = lead; row != NO_ROW; row = heap.next[row]) {
                Sums::addmul(acc, outer.values[row], inner.values[heap.col[row]]);
                if (row != lead) done.push_back(row);
            }
            /* the chain walked, the lead row's next product (smaller than this one) takes
             * the top's place: one pass down instead of a removal and an insertion */
            uint32_t j = heap.col[lead];
            if (j + 1 < m) {
                heap.col[lead] = j + 1;
                heap_replace_top(heap, lead, product_order(lead, j + 1));
            } else {
                heap_remove_top(heap);
            }
            if (j == 0 && lead + 1 < n) heap_insert(heap, lead + 1, product_order(lead + 1, 0));
        } while (!heap.empty() && heap.entries[0].order == order);
        /* the next products are all smaller than this one: they may go in now */
        for (uint32_t row : done) {
            uint32_t j = heap.col[row];
            if (j == 0 && row + 1 < n) heap_insert(heap, row + 1, product_order(row + 1, 0));
            if (j + 1 < m) {
                heap.col[row] = j + 1;
                heap_insert(heap, row, product_order(row, j + 1));
            }
        }
        done.clear();
        if (Sums::is_zero(acc)) continue;
        coeff c;
        if (!sums.take(acc, &c, r)) continue;
        key_words(words, (Key)(order ^ flip));
        result.append_with(c, [&] {
            int *pp = pp_new(r->nvars);
            pp_unpack(pp, words, layout);
            return pp;
        });
    }
    Sums::clear(acc);
    return result.take();
}

/* --- the driver ------------------------------------------------------------------------------------ */

/* p's terms with their dense indices in increasing order (the list reversed). */
template <class Sums>
static packed_factor<Sums, uint64_t> dense_factor(const poly *p, const product_box *box, int side, const Sums &sums,
                                                  const integer_side *ints)
{
    packed_factor<Sums, uint64_t> f;
    size_t k = 0;
    for (const term *t = p; t; t = t->next, k++) {
        f.keys.push_back(box_index(box, t->pp, side));
        f.values.push_back(value_at(sums, t, ints, k));
    }
    std::reverse(f.keys.begin(), f.keys.end());
    std::reverse(f.values.begin(), f.values.end());
    return f;
}

/* p's terms with their packed keys, in list (decreasing) order. */
template <class Sums, class Key>
static packed_factor<Sums, Key> heap_factor(const poly *p, const pp_packing *layout, const Sums &sums,
                                            const integer_side *ints)
{
    packed_factor<Sums, Key> f;
    uint64_t words[2] = {0, 0};
    size_t k = 0;
    for (const term *t = p; t; t = t->next, k++) {
        pp_pack(words, t->pp, layout);
        Key key = words[0];
        if constexpr (sizeof(Key) > 8) key = ((Key)words[0] << 64) | words[1];
        f.keys.push_back(key);
        f.values.push_back(value_at(sums, t, ints, k));
    }
    return f;
}

/* The dense route when the box has at most twice as many points as there are pairs and
 * no more chunks than the longer factor has terms: sweeping the box and moving the
 * cursors (one per outer term and chunk) cost no more than the products themselves. */
bool packed_product_is_dense(uint64_t box, uint64_t lp, uint64_t lq)
{
    return box / 2 <= lp * lq && box / chunk_size<int128_sums>() <= std::max(lp, lq);
}

template <class Sums>
static poly *product_with(const poly *p, const poly *q, const pp_packing *layout, Sums &sums,
                          const integer_side *side_p, const integer_side *side_q, ring *r)
{
    /* the shorter factor outside: the heap holds one entry per outer term */
    size_t lp = poly_len(p), lq = poly_len(q);
    bool swap = lp > lq;
    const poly *outer = swap ? q : p, *inner = swap ? p : q;
    const integer_side *side_outer = swap ? side_q : side_p, *side_inner = swap ? side_p : side_q;
    product_box box;
    bool dense = box_of(&box, outer, inner, layout) && packed_product_is_dense(box.size, lp, lq);
    if (dense) {
        auto a = dense_factor(outer, &box, 0, sums, side_outer), b = dense_factor(inner, &box, 1, sums, side_inner);
        return dense_product(a, b, &box, sums, r);
    }
    if (layout->words == 1) {
        auto a = heap_factor<Sums, uint64_t>(outer, layout, sums, side_outer);
        auto b = heap_factor<Sums, uint64_t>(inner, layout, sums, side_inner);
        return heap_product(a, b, layout, sums, r);
    }
    auto a = heap_factor<Sums, unsigned __int128>(outer, layout, sums, side_outer);
    auto b = heap_factor<Sums, unsigned __int128>(inner, layout, sums, side_inner);
    return heap_product(a, b, layout, sums, r);
}

/* The layout for p*q: null when an entry is negative, the ordering has no packing, or
 * the product's key needs more than two words. */
static bool layout_for(pp_packing *layout, const poly *p, const poly *q, ring *r)
{
    long long top[2] = {0, 0};
    for (int side = 0; side < 2; side++)
        for (const term *t = side ? q : p; t; t = t->next) {
            long long m = pp_packed_field_max(t->pp, r);
            if (m < 0) return false;
            top[side] = std::max(top[side], m);
        }
    return pp_packing_init(layout, r, top[0] + top[1]) && layout->words <= 2;
}

bool poly_mul_packed(const poly *p, const poly *q, ring *r, poly **out)
{
    pp_packing layout;
    if (!p || !q || !layout_for(&layout, p, q, r)) return false;
    if (r->char_code >= 2) {
        uint64_t largest = (uint64_t)(r->char_code - 1) * (r->char_code - 1);
        if ((uint64_t)std::min(poly_len(p), poly_len(q)) > UINT64_MAX / std::max<uint64_t>(largest, 1)) return false;
        zp_sums sums = {(uint64_t)r->char_code};
        *out = product_with(p, q, &layout, sums, nullptr, nullptr, r);
        return true;
    }
    integer_sums ints;
    sum_kind kind = integer_sums_init(&ints, p, q, 0, r);
    mpz_t work;
    mpz_init(work);
    on_refusal release([&] {
        mpz_clear(work);
        integer_sums_clear(&ints);
    });
    const integer_side *side_p = &ints.sides[0], *side_q = integer_sums_second(&ints, p, q);
    if (kind == SUM_INT128) {
        int128_sums sums = {&ints, work};
        *out = product_with(p, q, &layout, sums, side_p, side_q, r);
    } else if (kind == SUM_MPZ) {
        mpz_sums sums = {&ints};
        *out = product_with(p, q, &layout, sums, side_p, side_q, r);
    }
    mpz_clear(work);
    integer_sums_clear(&ints);
    return kind != SUM_COEFF;
}
