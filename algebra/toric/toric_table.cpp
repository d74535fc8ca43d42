// The toric engine: binomial tables, pair lists, reduction, and the three saturation methods.
#include "algebra/toric/toric.h"

#include "algebra/hilbert/hilbert.h"
#include "algebra/mterm.h"
#include "algebra/pp.h"
#include "interp/error.h"
#include "interp/interrupt.h"
#include "interp/pool.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int  toric_mode = 0;
long toric_hd_threshold = 3000000;
int  toric_index_min = 512;

/* --- module state of one computation ----------------------------------------------------- */

enum { CMP_ELIM, CMP_WEIGHTED, CMP_XEL, CMP_LEX };
static int g_cmp = CMP_ELIM;
static std::vector<int> g_weights;     /* 1-based */
static std::vector<int> g_sat;         /* the comparator's saturation list */
static int *g_extra = nullptr;         /* mode 0: the extra generator */
static biterms *g_scratch = nullptr;   /* removed elements, alive while pairs refer to them */
static bool g_failed = false;          /* overflow or interrupt: unwind */
/* Counts the changes of any table (and the starts of computations): what was learned about
 * reductions by a table holds only while it is unchanged. */
static unsigned long long g_table_version = 0;

static void fail_with(const char *code)
{
    if (!g_failed) math_error_set(error_by_name(code));
    g_failed = true;
}

static bool poll_failed(void)
{
    if (!g_failed && interrupt_pending()) fail_with("INTERRUPTED");
    return g_failed;
}

/* 1: x^(v+) is the larger term, 2: x^(v-) is, 0: v = 0. */
static int toric_cmp(const int *v, int idx)
{
    int n = v[0];
    switch (g_cmp) {
    case CMP_ELIM:
        if (v[idx] < 0) return 1;
        if (v[idx] > 0) return 2;
        for (size_t k = g_sat.size(); k-- > 0;) {
            int e = g_sat[k];
            if (v[e] < 0) return 1;
            if (v[e] > 0) return 2;
        }
        for (int i = n; i >= 1; --i) {
            if (v[i] > 0) return 1;
            if (v[i] < 0) return 2;
        }
        return 0;
    case CMP_WEIGHTED: {
        long long dp = 0, dm = 0;
        for (int i = 1; i <= n; ++i) {
            if (v[i] > 0) dp += (long long)g_weights[i] * v[i];
            else if (v[i] < 0) dm += (long long)g_weights[i] * -(long long)v[i];
        }
        if (dp > dm) return 1;
        if (dp < dm) return 2;
        for (int i = n; i >= 1; --i) {
            if (v[i] < 0) return 1;
            if (v[i] > 0) return 2;
        }
        return 0;
    }
    case CMP_XEL:
        for (int i = n; i >= 1; --i)
            if (v[i]) return v[i] > 0 ? 1 : 2;
        return 0;
    default:
        for (int i = 1; i <= n; ++i)
            if (v[i]) return v[i] > 0 ? 1 : 2;
        return 0;
    }
}

/* --- biterms -------------------------------------------------------------------------------- */

int biterm_degree(const biterm *b) { return mterm_degree(b->lead); }

/* A biterm is one block: the record, then its vector, then its lead's mterm block, so
 * that a reducer found by its record brings its vector along. */
static size_t biterm_bytes(int n) { return sizeof(biterm) + (size_t)(n + 1) * sizeof(int) + mterm_bytes(n); }

/* The biterm blocks of a computation, all of one size: carved in turn from large chunks and
 * recycled through a list of released ones; the chunks go back to the heap when the
 * computation ends with every block released. One heap request a block, amid the tables'
 * growing arrays, cost more than the rest of making an element. Blocks of another size
 * come from the pool. */
namespace {
struct block_arena {
    size_t bytes = 0, stride = 0;   /* the size served (0: none) and its place in a chunk */
    std::vector<char *> chunks;
    char *next = nullptr, *end = nullptr;
    void *spare = nullptr;          /* released blocks, linked through their first word */
    long live = 0;
};
}
static block_arena g_arena;
/* Chunks of one huge page, aligned to it and offered to the kernel as such: a long run
 * fills a hundred megabytes and more with blocks, and the first touch of each small page
 * of them is a fault (about a second of a 25-second run). */
enum { ARENA_CHUNK = 1 << 21 };

static char *chunk_new(void)
{
    void *c = nullptr;
    if (posix_memalign(&c, ARENA_CHUNK, ARENA_CHUNK) != 0) return (char *)mem_malloc(ARENA_CHUNK);
#if defined(MADV_HUGEPAGE)
    madvise(c, ARENA_CHUNK, MADV_HUGEPAGE);   /* a hint: small pages serve as well */
#endif
    return (char *)c;
}

/* For the pair lists, which grow to hundreds of megabytes by doublings: a buffer of a
 * huge page or more is made of whole huge pages, each filled with one fault. */
template <class T> struct huge_allocator {
    using value_type = T;
    huge_allocator() = default;
    template <class U> huge_allocator(const huge_allocator<U> &) {}

    T *allocate(size_t count)
    {
        size_t bytes = count * sizeof(T);
        if (bytes < ARENA_CHUNK) return static_cast<T *>(mem_malloc(bytes));
        void *p = nullptr;
        size_t whole = (bytes + ARENA_CHUNK - 1) / ARENA_CHUNK * ARENA_CHUNK;
        if (posix_memalign(&p, ARENA_CHUNK, whole) != 0) return static_cast<T *>(mem_malloc(bytes));
#if defined(MADV_HUGEPAGE)
        madvise(p, whole, MADV_HUGEPAGE);
#endif
        return static_cast<T *>(p);
    }

    void deallocate(T *p, size_t) { mem_free(p); }
};
template <class T, class U> bool operator==(const huge_allocator<T> &, const huge_allocator<U> &) { return true; }
template <class T, class U> bool operator!=(const huge_allocator<T> &, const huge_allocator<U> &) { return false; }

static void *block_take(size_t bytes)
{
    block_arena &a = g_arena;
    if (bytes != a.bytes) return rum_malloc(bytes);
    a.live++;
    if (void *b = a.spare) {
        std::memcpy(&a.spare, b, sizeof(void *));
        return b;
    }
    if ((size_t)(a.end - a.next) < a.stride) {
        char *c = chunk_new();
        a.chunks.push_back(c);
        a.next = c;
        a.end = c + ARENA_CHUNK / a.stride * a.stride;
    }
    void *b = a.next;
    a.next += a.stride;
    return b;
}

static void block_release(size_t bytes, void *b)
{
    block_arena &a = g_arena;
    if (bytes != a.bytes) {
        rum_free(bytes, b);
        return;
    }
    std::memcpy(b, &a.spare, sizeof(void *));
    a.spare = b;
    a.live--;
}

/* The chunks back to the heap once no block is in use; with blocks left (they outlived
 * their computation) the arena goes on serving their size. */
static void arena_end(void)
{
    block_arena &a = g_arena;
    if (a.live != 0) return;
    for (char *c : a.chunks) std::free(c);   /* chunk_new: the heap's, either way */
    a = block_arena{};
}

static void arena_begin(size_t bytes)
{
    arena_end();
    if (g_arena.bytes || g_arena.live) return;
    g_arena.bytes = bytes;
    g_arena.stride = (bytes + 15) & ~(size_t)15;
}

/* The record of a block for vectors of n entries, its pointers aimed into the block. */
static biterm *biterm_place(void *block, int n)
{
    biterm *b = (biterm *)block;
    b->v = (int *)(b + 1);
    b->lead = b->v + n + 1 + 2;
    return b;
}

/* A block for vectors of n entries: v[0] = n and the lead's n set, the rest to be filled. */
static biterm *biterm_block(int n)
{
    biterm *b = biterm_place(block_take(biterm_bytes(n)), n);
    b->v[0] = n;
    b->lead[-2] = n;
    return b;
}

static void biterm_free(biterm *b)
{
    if (b) block_release(biterm_bytes(b->v[0]), b);
}

static unsigned long long support_bits(const int *m)
{
    unsigned long long bits = 0;
    const int *s = mterm_support(m);
    for (int k = 0; k < mterm_support_len(m); ++k) bits |= 1ull << ((s[k] - 1) & 63);
    return bits;
}

/* Bit (i-1) mod 64 of *pos for each v_i > 0, of *neg for each v_i < 0. */
static void vec_sign_bits(const int *v, unsigned long long *pos, unsigned long long *neg)
{
    *pos = *neg = 0;
    for (int i = 1; i <= v[0]; ++i) {
        *pos |= (unsigned long long)(v[i] > 0) << ((i - 1) & 63);
        *neg |= (unsigned long long)(v[i] < 0) << ((i - 1) & 63);
    }
}

/* b->v given with the bits of its signs: turned so that its larger term comes first, and
 * its lead (the block is reused) and bits made to match; false for v = 0. */
static bool biterm_orient_bits(biterm *b, int idx, unsigned long long pos, unsigned long long neg)
{
    int c = toric_cmp(b->v, idx);
    if (c == 0) return false;
    if (c == 2) {
        ivec_negate(b->v);
        std::swap(pos, neg);
    }
    if (b->v[0] <= 64) mterm_set_pos_part_bits(b->lead, b->v, pos);
    else mterm_set_pos_part(b->lead, b->v);
    b->bits = pos;
    b->neg = neg;
    return true;
}

static bool biterm_orient(biterm *b, int idx)
{
    unsigned long long pos, neg;
    vec_sign_bits(b->v, &pos, &neg);
    return biterm_orient_bits(b, idx, pos, neg);
}

/* None for v = 0, else the oriented biterm of a copy of v. */
static biterm *biterm_of(const int *v, int idx)
{
    biterm *b = biterm_block(v[0]);
    std::copy(v + 1, v + v[0] + 1, b->v + 1);
    if (biterm_orient(b, idx)) return b;
    biterm_free(b);
    return nullptr;
}

/* The same, taking v. */
static biterm *biterm_normalize(int *v, int idx)
{
    biterm *b = biterm_of(v, idx);
    ivec_free(v);
    return b;
}

/* out := a - sign * b (out may be a), with the bits of its signs; entries and both term
 * degrees must stay in the int range, else out becomes 0 and TOO_BIG is pending. Four
 * entries a step in 32-bit lanes: an entry that leaves the range shows in the signs, and
 * the degrees need an exact sum only when the largest magnitude times n could pass it. */
template <int sign>
static void vec_combine_signed(int *out, const int *a, const int *b, unsigned long long *pos,
                               unsigned long long *neg)
{
    int n = a[0], i = 1;
    unsigned long long p = 0, m = 0;
    unsigned overflow = 0, magnitude = 0;
#if defined(__SSE2__)
    __m128i lanes_overflow = _mm_setzero_si128(), lanes_magnitude = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; i + 3 <= n; i += 4) {
        __m128i x = _mm_loadu_si128((const __m128i *)(a + i)), y = _mm_loadu_si128((const __m128i *)(b + i));
        __m128i z = sign == 1 ? _mm_sub_epi32(x, y) : _mm_add_epi32(x, y);
        /* a difference overflows when the signs of x and y differ and z's is not x's; a sum
         * when they agree and z's is not theirs */
        __m128i apart = _mm_xor_si128(x, y);
        if (sign != 1) apart = _mm_xor_si128(apart, _mm_set1_epi32(-1));
        lanes_overflow = _mm_or_si128(lanes_overflow, _mm_and_si128(apart, _mm_xor_si128(x, z)));
        __m128i s = _mm_srai_epi32(z, 31);
        lanes_magnitude = _mm_or_si128(lanes_magnitude, _mm_sub_epi32(_mm_xor_si128(z, s), s));
        _mm_storeu_si128((__m128i *)(out + i), z);
        /* i - 1 is a multiple of 4: the four bits never straddle bit 63 */
        p |= (unsigned long long)_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(z, zero))) << ((i - 1) & 63);
        m |= (unsigned long long)_mm_movemask_ps(_mm_castsi128_ps(z)) << ((i - 1) & 63);
    }
    overflow = (unsigned)_mm_movemask_ps(_mm_castsi128_ps(lanes_overflow));
    alignas(16) unsigned lane[4];
    _mm_store_si128((__m128i *)lane, lanes_magnitude);
    magnitude = lane[0] | lane[1] | lane[2] | lane[3];
#endif
    for (; i <= n; ++i) {
        int z;
        overflow |= sign == 1 ? __builtin_sub_overflow(a[i], b[i], &z) : __builtin_add_overflow(a[i], b[i], &z);
        out[i] = z;
        magnitude |= z < 0 ? 0u - (unsigned)z : (unsigned)z;
        p |= (unsigned long long)(z > 0) << ((i - 1) & 63);
        m |= (unsigned long long)(z < 0) << ((i - 1) & 63);
    }
    bool too_big = overflow != 0;
    if (!too_big && (unsigned long long)magnitude * (unsigned long long)n > INT_MAX) {
        long long dp = 0, dm = 0;
        for (int j = 1; j <= n; ++j) (out[j] > 0 ? dp : dm) += std::llabs((long long)out[j]);
        too_big = dp > INT_MAX || dm > INT_MAX;
    }
    if (too_big) {
        fail_with("TOO_BIG");
        for (int j = 1; j <= n; ++j) out[j] = 0;
        p = m = 0;
    }
    *pos = p;
    *neg = m;
}

/* e.v := a - sign * b (a may be e.v), normalised in place; false when it became zero. */
static bool biterm_set_combination(biterm *e, const int *a, const int *b, int sign, int idx)
{
    unsigned long long pos, neg;
    if (sign == 1) vec_combine_signed<1>(e->v, a, b, &pos, &neg);
    else vec_combine_signed<-1>(e->v, a, b, &pos, &neg);
    return biterm_orient_bits(e, idx, pos, neg);
}

/* b is consumed. */
static biterm *biterm_renormalize(biterm *b, int idx)
{
    if (biterm_orient(b, idx)) return b;
    biterm_free(b);
    return nullptr;
}

static biterm *biterm_copy(const biterm *b, int idx)
{
    return biterm_of(b->v, idx);
}

/* A copy as it is, lead and bits included. */
static biterm *biterm_clone(const biterm *b)
{
    int n = b->v[0];
    void *c = block_take(biterm_bytes(n));
    std::memcpy(c, b, biterm_bytes(n));
    return biterm_place(c, n);
}

/* Some coordinate is negative in both (the trailing monomials share an indeterminate); the
 * bits decide unless they fold coordinates beyond 64 together. */
static bool common_negative(const biterm *a, const biterm *b)
{
    if (!(a->neg & b->neg)) return false;
    if (a->v[0] <= 64) return true;
    for (int i = 1; i <= a->v[0]; ++i)
        if (a->v[i] < 0 && b->v[i] < 0) return true;
    return false;
}

static bool leads_coprime(const biterm *a, const biterm *b)
{
    if (a->v[0] <= 64) return !(a->bits & b->bits);
    return mterm_coprime(a->lead, b->lead);
}

/* Work blocks for the vector length of the computation: a biterm in which S-vectors are
 * built and reduced, so that the many pairs whose S-vector reduces to zero allocate
 * nothing, and the trailing monomial of the element being reduced. */
static biterm *g_work = nullptr;
static int    *g_tail = nullptr;

static biterm *work_biterm(int n)
{
    if (g_work && g_work->v[0] != n) {
        biterm_free(g_work);
        g_work = nullptr;
    }
    if (!g_work) g_work = biterm_block(n);
    return g_work;
}

static int *work_tail(int n)
{
    if (g_tail && mterm_count(g_tail) != n) {
        mterm_free(g_tail);
        g_tail = nullptr;
    }
    if (!g_tail) g_tail = mterm_new(n);
    return g_tail;
}

static void work_blocks_free(void)
{
    mterm_free(g_tail);
    g_tail = nullptr;
    biterm_free(g_work);
    g_work = nullptr;
}

/* --- tables ---------------------------------------------------------------------------------- */

biterms *biterms_new(int n)
{
    biterms *t = new biterms;
    g_table_version++;
    t->n = n;
    t->ends.assign(n + 1, 0);
    t->maxdeg = 0;
    t->stride = (n + 16) & ~15;
    return t;
}

void biterm_table_free(biterms *t)
{
    if (!t) return;
    g_table_version++;
    for (biterm *b : t->gens) biterm_free(b);
    delete t;
}

static void table_release(biterms *t)   /* the table only, its biterms live on elsewhere */
{
    g_table_version++;
    delete t;
}

/* --- lead rows ------------------------------------------------------------------------------ */

/* Appends the row of b's lead (bytes 0..n-1: exponents of x_1..x_n, the rest 0). */
static void rows_push(biterms *t, const biterm *b)
{
    size_t at = t->rows.size();
    t->rows.resize(at + t->stride, 0);
    unsigned char wide = 0;
    const int *sup = mterm_support(b->lead);
    for (int k = 0; k < mterm_support_len(b->lead); ++k) {
        int i = sup[k], x = b->lead[i];
        if (x > 254) wide = 1;
        t->rows[at + i - 1] = (unsigned char)(x > 254 ? 255 : x);
    }
    size_t slot = t->gen_bits.size();
    if (slot % 64 == 0) t->var_bits.resize(t->var_bits.size() + t->n, 0);
    unsigned long long *block = &t->var_bits[slot / 64 * t->n];
    for (int k = 0; k < mterm_support_len(b->lead); ++k) block[sup[k] - 1] |= 1ull << (slot % 64);
    t->gen_bits.push_back(b->bits);
    t->wide.push_back(wide);
}

/* Generator i left the table and the last one took its slot: the rows follow. */
static void rows_fill_hole(biterms *t, size_t i)
{
    if (t->gen_bits.size() != t->gens.size() + 1) return;   /* rows not kept for this table */
    size_t last = t->gen_bits.size() - 1;
    unsigned long long *from = &t->var_bits[last / 64 * t->n], *to = &t->var_bits[i / 64 * t->n];
    for (int j = 0; j < t->n; ++j) {
        unsigned long long had = (from[j] >> (last % 64)) & 1;
        to[j] = (to[j] & ~(1ull << (i % 64))) | (had << (i % 64));
        from[j] &= ~(1ull << (last % 64));
    }
    if (last % 64 == 0) t->var_bits.resize(last / 64 * t->n);
    if (i != last) {
        std::copy_n(&t->rows[last * t->stride], t->stride, &t->rows[i * t->stride]);
        t->gen_bits[i] = t->gen_bits[last];
        t->wide[i] = t->wide[last];
    }
    t->rows.resize(last * t->stride);
    t->gen_bits.pop_back();
    t->wide.pop_back();
}

static void index_clear(biterms *t)
{
    t->tree.clear();
    t->tree_recs.clear();
    t->leaf_of.clear();
    t->lead_hash.clear();
}

static void rows_rebuild(biterms *t)
{
    g_table_version++;
    index_clear(t);
    t->rows.clear();
    t->gen_bits.clear();
    t->wide.clear();
    t->var_bits.clear();
    for (biterm *b : t->gens) rows_push(t, b);
}

/* --- the lead index ------------------------------------------------------------------------ */

/* Leads are split by thresholds on single exponents (a k-d tree on the exponent rows), and
 * every node keeps the least exponents of the leads below it: a divisor search enters a
 * node only when that least row divides the monomial, so it skips both the parts whose
 * exponent at the split is too high and those that all share an indeterminate the monomial
 * lacks. The leaves hold generator slots; the answers are exact, the tree only prunes.
 * Leaves of 64 (not fewer): a leaf is scanned by its support bits, one word a lead, which
 * costs less than the nodes smaller leaves would add. */
enum { LEAF_SIZE = 64 };

static int row_at(const biterms *t, int slot, int var) { return t->rows[(size_t)slot * t->stride + var]; }

/* The head of a node's record; its least exponents follow it. */
struct node_head {
    unsigned long long bits;   /* the union of its leads' support bits */
    int child;                 /* the lower child, -1 for a leaf */
    unsigned char var, cut;    /* the split: exponent of x_(var+1) below cut goes to child */
};
enum { HEAD_BYTES = 16 };
static_assert(sizeof(node_head) <= HEAD_BYTES, "a node head fits its place");

static size_t rec_lines(const biterms *t) { return ((size_t)t->stride + HEAD_BYTES + 63) / 64; }

static unsigned char *node_rec(biterms *t, int at) { return t->tree_recs[(size_t)at * rec_lines(t)].bytes; }

static const unsigned char *node_rec(const biterms *t, int at)
{
    return t->tree_recs[(size_t)at * rec_lines(t)].bytes;
}

static node_head rec_head(const unsigned char *rec)
{
    node_head h;
    std::memcpy(&h, rec, sizeof h);
    return h;
}

static void rec_set_head(unsigned char *rec, const node_head &h) { std::memcpy(rec, &h, sizeof h); }

static unsigned char *node_low(biterms *t, int at) { return node_rec(t, at) + HEAD_BYTES; }

/* Always inlined: a function that only prefetches counts as pure to the compiler, and its
 * calls would be dropped. */
__attribute__((always_inline)) static inline void prefetch_bytes(const void *p, size_t bytes)
{
    const char *c = (const char *)p;
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(c + at);
    if (bytes) __builtin_prefetch(c + bytes - 1);
}

static void low_merge(const biterms *t, unsigned char *low, int slot)
{
    const unsigned char *row = &t->rows[(size_t)slot * t->stride];
    for (int k = 0; k < t->stride; ++k) low[k] = std::min(low[k], row[k]);
}

static int tree_node(biterms *t)
{
    t->tree.push_back({0, 0, -1, 0, 0, {}, {}, {}});
    int at = (int)t->tree.size() - 1;
    t->tree_recs.resize(t->tree.size() * rec_lines(t));
    rec_set_head(node_rec(t, at), {0, -1, 0, 0});
    std::fill(node_low(t, at), node_low(t, at) + t->stride, 255);
    return at;
}

/* Lines a row of a leaf takes: each starts a line, so reading one costs one miss, not two. */
static size_t leaf_row_lines(const biterms *t) { return ((size_t)t->stride + 63) / 64; }

static const unsigned char *leaf_row(const biterms *t, const lead_node &leaf, size_t k)
{
    return leaf.rows[k * leaf_row_lines(t)].bytes;
}

/* The support bits of entry k of a leaf. */
static unsigned long long leaf_entry_bits(const biterms *t, const lead_node &leaf, size_t k)
{
    const unsigned long long *w = &leaf.words[k / 64 * t->n];
    unsigned long long bits = 0;
    for (unsigned long long x = leaf.vars; x; x &= x - 1) {
        int j = __builtin_ctzll(x);
        bits |= (w[j] >> (k % 64) & 1) << j;
    }
    return bits;
}

/* Slot s joins leaf c (below the node bounds already), with its support bits and row. */
static void leaf_push_entry(biterms *t, int c, int s, unsigned long long bits, const unsigned char *row)
{
    lead_node &leaf = t->tree[c];
    if (leaf.slots.capacity() == 0) {   /* room up to its split at once, not by doublings */
        leaf.slots.reserve(LEAF_SIZE + 1);
        leaf.rows.reserve((LEAF_SIZE + 1) * leaf_row_lines(t));
    }
    size_t k = leaf.slots.size();
    leaf.slots.push_back(s);
    leaf.vars |= bits;
    if (k % 64 == 0) leaf.words.resize(leaf.words.size() + t->n, 0);
    unsigned long long *w = &leaf.words[k / 64 * t->n];
    for (unsigned long long x = bits; x; x &= x - 1) w[__builtin_ctzll(x)] |= 1ull << (k % 64);
    size_t at = leaf.rows.size();
    leaf.rows.resize(at + leaf_row_lines(t));
    std::copy_n(row, t->stride, leaf.rows[at].bytes);
    if ((size_t)s >= t->leaf_of.size()) t->leaf_of.resize(s + 1, -1);
    t->leaf_of[s] = c;
}

static void leaf_push(biterms *t, int c, int s)
{
    leaf_push_entry(t, c, s, t->gen_bits[s], &t->rows[(size_t)s * t->stride]);
}

static void node_merge(biterms *t, int at, int s)
{
    low_merge(t, node_low(t, at), s);
    node_head h = rec_head(node_rec(t, at));
    h.bits |= t->gen_bits[s];
    rec_set_head(node_rec(t, at), h);
}

/* Recent monomials of divisor searches, as rows (a ring): a split is chosen by what the
 * searches that reach the leaf would skip. The partner walks add theirs: the far walk
 * enters a side by the same rule, with its bounds for the monomial; the near walk enters
 * an upper side up to one above E's exponent. A partner walk visits some ten times the
 * leaves of a divisor search and comes about a tenth as often: every one is sampled, one
 * divisor search in four. */
enum { QUERY_SAMPLES = 1024 };
static std::vector<index_line> g_queries;   /* lines: every row 16-aligned for bytes_below */
static int g_query_stride = 0, g_query_count = 0, g_query_next = 0, g_query_tick = 0;

static unsigned char *query_row(int k) { return g_queries[0].bytes + (size_t)k * g_query_stride; }

static void query_sample(const unsigned char *q, int stride, int every)
{
    if (++g_query_tick % every != 0) return;
    if (stride != g_query_stride) {
        g_queries.assign(((size_t)QUERY_SAMPLES * stride + 63) / 64, index_line{});
        g_query_stride = stride;
        g_query_count = g_query_next = 0;
    }
    std::copy_n(q, stride, query_row(g_query_next));
    g_query_next = (g_query_next + 1) % QUERY_SAMPLES;
    if (g_query_count < QUERY_SAMPLES) g_query_count++;
}

static bool bytes_below(const unsigned char *row, const unsigned char *q, int stride);

/* The sampled searches that would reach leaf at, as counts by indeterminate and exponent
 * (reach[var * 256 + x]), or none when fewer than 32 do. */
static const int *split_samples(const biterms *t, int at, int *count)
{
    int stride = t->stride;
    if (g_query_stride != stride || g_query_count < 64) return nullptr;
    static std::vector<int> reach;
    reach.assign((size_t)t->n * 256, 0);
    const unsigned char *low = node_rec(t, at) + HEAD_BYTES;
    *count = 0;
    for (int k = 0; k < g_query_count; ++k) {
        const unsigned char *q = query_row(k);
        if (!bytes_below(low, q, stride)) continue;
        ++*count;
        for (int var = 0; var < t->n; ++var) reach[var * 256 + q[var]]++;
    }
    return *count >= 32 ? reach.data() : nullptr;
}

/* The split of leaf at into the leads with exponent below cut at x_(var+1) and the rest.
 * With samples (count of them reaching the leaf): the one those searches would cost least,
 * in leads scanned below it (the lower side always, the upper one when the monomial's
 * exponent reaches the cut), among the splits that leave a quarter or more a side.
 * Without: the one that halves the leaf best. False when no split serves. */
static bool split_choice(const biterms *t, int at, const int *reach, int count, int *best_var, int *best_cut)
{
    const lead_node &leaf = t->tree[at];
    int size = (int)leaf.slots.size();
    long best = reach ? LONG_MAX : size;
    int hist[256];
    for (int var = 0; var < t->n; ++var) {
        std::fill(hist, hist + 256, 0);
        for (int k = 0; k < size; ++k) hist[leaf_row(t, leaf, k)[var]]++;
        int above = size, qabove = count;   /* rows, samples with exponent >= cut */
        for (int cut = 1; cut < 256 && above > 0; ++cut) {
            above -= hist[cut - 1];
            if (reach) qabove -= reach[var * 256 + cut - 1];
            if (above == 0) break;
            long cost = std::abs(2 * above - size);
            if (reach) {
                if (4 * above < size || 4 * (size - above) < size) continue;
                cost = (long)(size - above) * count + (long)above * qabove;
            }
            if (cost < best) {
                best = cost;
                *best_var = var;
                *best_cut = cut;
            }
        }
    }
    return reach ? best != LONG_MAX : best < size;
}

/* Splits leaf at as split_choice says, by the searches when they were sampled (none when
 * all its rows agree). */
static void tree_split(biterms *t, int at)
{
    int size = (int)t->tree[at].slots.size(), best_var = -1, best_cut = 0, count = 0;
    const int *reach = split_samples(t, at, &count);
    if (!(reach && split_choice(t, at, reach, count, &best_var, &best_cut)) &&
        !split_choice(t, at, nullptr, 0, &best_var, &best_cut)) {
        t->tree[at].tried = size;
        return;
    }
    int child = tree_node(t);
    tree_node(t);
    lead_node &node = t->tree[at];
    for (int k = 0; k < size; ++k) {
        const unsigned char *row = leaf_row(t, node, k);
        int c = child + (row[best_var] >= best_cut);
        leaf_push_entry(t, c, node.slots[k], leaf_entry_bits(t, node, k), row);
        node_merge(t, c, node.slots[k]);
    }
    node.slots = {};
    node.words = {};
    node.vars = 0;
    node.rows = {};
    node.var = best_var;
    node.cut = best_cut;
    node.child = child;
    node_head h = rec_head(node_rec(t, at));
    h.child = child;
    h.var = (unsigned char)best_var;
    h.cut = (unsigned char)best_cut;
    rec_set_head(node_rec(t, at), h);
    for (int c = child; c < child + 2; ++c)
        if ((int)t->tree[c].slots.size() > LEAF_SIZE) tree_split(t, c);
}

static void tree_insert(biterms *t, int slot)
{
    if (t->tree.empty()) return;
    int at = 0;
    for (;; at = t->tree[at].child + (row_at(t, slot, t->tree[at].var) >= t->tree[at].cut)) {
        node_merge(t, at, slot);
        if (t->tree[at].child < 0) break;
    }
    leaf_push(t, at, slot);
    lead_node &leaf = t->tree[at];
    if ((int)leaf.slots.size() > LEAF_SIZE && (int)leaf.slots.size() >= 2 * leaf.tried) tree_split(t, at);
}

/* The index forgotten and its tree made anew over every generator, for a long table whose
 * rows are in step (hash_build follows). */
static void tree_build(biterms *t)
{
    index_clear(t);
    int count = (int)t->gens.size();
    if (count < toric_index_min || count < 1 || t->gen_bits.size() != t->gens.size() || t->n > 64 ||
        t->stride > 256)
        return;
    tree_node(t);
    for (int s = 0; s < count; ++s) {
        leaf_push(t, 0, s);
        node_merge(t, 0, s);
    }
    if (count > LEAF_SIZE) tree_split(t, 0);
}

/* Every byte of row is at most that of q (q 16-aligned). */
static bool bytes_below(const unsigned char *row, const unsigned char *q, int stride)
{
#if defined(__SSE2__)
    for (int k = 0; k < stride; k += 16) {
        __m128i r = _mm_loadu_si128((const __m128i *)(row + k));
        __m128i b = _mm_load_si128((const __m128i *)(q + k));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(r, b), b)) != 0xffff) return false;
    }
    return true;
#else
    for (int k = 0; k < stride; ++k)
        if (row[k] > q[k]) return false;
    return true;
#endif
}

/* A row holds an exponent above 254 (stored as 255): the lead's mterm decides then. */
static bool row_wide(const unsigned char *row, int stride)
{
#if defined(__SSE2__)
    const __m128i all = _mm_set1_epi8((char)-1);
    for (int k = 0; k < stride; k += 16)
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(row + k)), all))) return true;
    return false;
#else
    for (int k = 0; k < stride; ++k)
        if (row[k] == 255) return true;
    return false;
#endif
}

/*
 * The walks read the index in stages so that its memory is fetched ahead rather than met
 * one miss after another: the nodes breadth first, each record fetched when its parent is
 * read; then the support bits of the leaves reached, a few leaves ahead; then the rows and
 * slots of the leads whose bits pass. Every search keeps the best answer or sorts what it
 * found, so the order of the visit is no matter.
 */

/* The leaves below the nodes that enter(least exponents, support bits) accepts; sides(var,
 * cut) names the children of an accepted inner node to visit (1 the lower, 2 the upper). */
template <class Enter, class Sides>
static const std::vector<int> &index_leaves(const biterms *t, Enter enter, Sides sides)
{
    static std::vector<int> queue, leaves;
    if (queue.size() < t->tree.size()) queue.resize(t->tree.size());
    size_t lines = rec_lines(t), head = 0, tail = 0;
    int *q = queue.data();
    q[tail++] = 0;
    leaves.clear();
    while (head < tail) {
        int at = q[head++];
        const unsigned char *rec = node_rec(t, at);
        node_head hd = rec_head(rec);
        if (!enter(rec + HEAD_BYTES, hd.bits)) continue;
        if (hd.child < 0) {
            leaves.push_back(at);
            prefetch_bytes(&t->tree[at], sizeof(lead_node));
            continue;
        }
        int which = sides(hd.var, hd.cut);
        for (int c = 0; c < 2; ++c)
            if (which >> c & 1) {
                const char *next = (const char *)node_rec(t, hd.child + c);
                q[tail++] = hd.child + c;
                __builtin_prefetch(next);
                if (lines > 1) __builtin_prefetch(next + 64);
            }
    }
    return leaves;
}

/* A lead of a leaf whose support bits passed: its row (the copy in the leaf) and slot. */
struct index_hit {
    const unsigned char *row;
    const int *slot;
};

/* What a search asks of a lead's support, by sets of indeterminates (bit j: x_(j+1)): to
 * avoid `avoid` and to hold at most one of `once`. (Whether it meets a set is left to the
 * rows of the few leads that pass: most leads do, and the words of that set are many.) */
struct support_filter {
    unsigned long long avoid, once;
};

/* The leads of the leaves whose supports pass the filter, their rows and slots fetched for
 * the caller. */
static const std::vector<index_hit> &leaves_scan(const biterms *t, const std::vector<int> &leaves,
                                                 const support_filter &f)
{
    enum { AHEAD = 4 };   /* leaves whose words are on their way */
    static std::vector<index_hit> hits;
    hits.clear();
    size_t stride = t->stride;
    for (size_t k = 0; k < leaves.size() + AHEAD; ++k) {
        if (k < leaves.size()) {   /* by lines: a fetch a word would crowd the fetches out */
            const lead_node &ahead = t->tree[leaves[k]];
            prefetch_bytes(ahead.words.data(), ahead.words.size() * sizeof(unsigned long long));
        }
        if (k < AHEAD) continue;
        const lead_node &leaf = t->tree[leaves[k - AHEAD]];
        unsigned long long avoid = f.avoid & leaf.vars, once = f.once & leaf.vars;
        for (size_t g = 0; g * 64 < leaf.slots.size(); ++g) {
            const unsigned long long *w = &leaf.words[g * t->n];
            unsigned long long bad = 0, some = 0, two = 0;
            for (unsigned long long x = avoid; x; x &= x - 1) bad |= w[__builtin_ctzll(x)];
            for (unsigned long long x = once; x; x &= x - 1) {
                two |= some & w[__builtin_ctzll(x)];
                some |= w[__builtin_ctzll(x)];
            }
            size_t size = std::min<size_t>(64, leaf.slots.size() - g * 64);
            unsigned long long pass = size == 64 ? ~0ull : (1ull << size) - 1;
            for (pass &= ~bad & ~two; pass; pass &= pass - 1) {
                size_t j = g * 64 + __builtin_ctzll(pass);
                const unsigned char *row = leaf_row(t, leaf, j);
                prefetch_bytes(row, stride);
                __builtin_prefetch(&leaf.slots[j]);
                hits.push_back({row, &leaf.slots[j]});
            }
        }
    }
    return hits;
}

/* The exponents of m as a capped row. */
static void monomial_row(const biterms *t, const int *m, unsigned char *q)
{
    std::fill(q, q + t->stride, 0);
    const int *sup = mterm_support(m);
    for (int k = 0; k < mterm_support_len(m); ++k) {
        int i = sup[k];
        if (i <= t->n) q[i - 1] = (unsigned char)(m[i] > 255 ? 255 : m[i]);
    }
}

/* A hash of a monomial's exponents, whatever the order of its support list. */
static unsigned long long monomial_hash(const int *m)
{
    unsigned long long h = 0;
    const int *sup = mterm_support(m);
    for (int k = 0; k < mterm_support_len(m); ++k) {
        unsigned long long x = ((unsigned long long)sup[k] << 32 | (unsigned)m[sup[k]]) + 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        h += x ^ (x >> 31);
    }
    return h;
}

/* The cell of slot, whose lead has hash h. */
static unsigned long long hash_entry(unsigned long long h, int slot)
{
    return (h & 0xffffffffull) << 32 | (unsigned)(slot + 1);
}

static int entry_slot(unsigned long long cell) { return (int)(unsigned)cell - 1; }

/* The home cell of an entry: the table has fewer than 2^32 cells, so the low half of the
 * hash it keeps gives it. */
static size_t entry_home(unsigned long long cell, size_t mask) { return (size_t)(cell >> 32) & mask; }

static void hash_insert(biterms *t, int slot)
{
    size_t mask = t->lead_hash.size() - 1;
    unsigned long long h = monomial_hash(t->gens[slot]->lead);
    for (size_t at = h & mask;; at = (at + 1) & mask)
        if (!t->lead_hash[at]) {
            t->lead_hash[at] = hash_entry(h, slot);
            return;
        }
}

/* Four cells or more a lead; rebuilt once half full. */
static void hash_build(biterms *t)
{
    t->lead_hash.clear();
    if (!t->antichain || t->tree.empty()) return;
    size_t size = 16;
    while (size < 4 * t->gens.size()) size *= 2;
    t->lead_hash.assign(size, 0);
    for (int s = 0; s < (int)t->gens.size(); ++s) hash_insert(t, s);
}

/* The generator whose lead is m, or none. */
static biterm *hash_find(const biterms *t, const int *m)
{
    size_t mask = t->lead_hash.size() - 1;
    unsigned long long h = monomial_hash(m), tag = (h & 0xffffffffull) << 32;
    for (size_t at = h & mask; t->lead_hash[at]; at = (at + 1) & mask) {
        unsigned long long cell = t->lead_hash[at];
        if ((cell & ~0xffffffffull) != tag) continue;
        biterm *o = t->gens[entry_slot(cell)];
        prefetch_bytes(o->v, (size_t)(t->n + 1) * sizeof(int));   /* the reduction reads it next */
        if (mterm_equal(o->lead, m)) return o;
    }
    return nullptr;
}

/* The cell holding slot. */
static size_t hash_cell(const biterms *t, int slot)
{
    size_t mask = t->lead_hash.size() - 1, at = monomial_hash(t->gens[slot]->lead) & mask;
    while (entry_slot(t->lead_hash[at]) != slot) at = (at + 1) & mask;
    return at;
}

/* Empties slot's cell and moves back every later cell of its run that may take it, so the
 * probes of the rest still reach their cells. */
static void hash_erase(biterms *t, int slot)
{
    size_t mask = t->lead_hash.size() - 1, hole = hash_cell(t, slot);
    for (size_t j = (hole + 1) & mask; t->lead_hash[j]; j = (j + 1) & mask) {
        size_t home = entry_home(t->lead_hash[j], mask);
        bool stays = hole < j ? home > hole && home <= j : home > hole || home <= j;
        if (stays) continue;
        t->lead_hash[hole] = t->lead_hash[j];
        hole = j;
    }
    t->lead_hash[hole] = 0;
}

/* The leaf's last entry takes the place of slot's. */
static void leaf_erase(biterms *t, int slot)
{
    lead_node &leaf = t->tree[t->leaf_of[slot]];
    size_t k = std::find(leaf.slots.begin(), leaf.slots.end(), slot) - leaf.slots.begin();
    size_t last = leaf.slots.size() - 1;
    leaf.slots[k] = leaf.slots[last];
    unsigned long long *to = &leaf.words[k / 64 * t->n], *from = &leaf.words[last / 64 * t->n];
    for (unsigned long long x = leaf.vars; x; x &= x - 1) {
        int j = __builtin_ctzll(x);
        unsigned long long had = from[j] >> (last % 64) & 1;
        from[j] &= ~(1ull << (last % 64));   /* a later entry there sets its own bits */
        if (k != last) to[j] = (to[j] & ~(1ull << (k % 64))) | had << (k % 64);
    }
    if (last % 64 == 0) leaf.words.resize(last / 64 * t->n);
    size_t lines = leaf_row_lines(t);
    std::copy_n(&leaf.rows[last * lines], lines, &leaf.rows[k * lines]);
    leaf.slots.pop_back();
    leaf.rows.resize(last * lines);
}

/* Slot i is about to leave the table, the last generator to fill its hole (the generators
 * have not moved yet): the index forgets i and gives the last one i's name. */
static void index_remove(biterms *t, int i)
{
    g_table_version++;
    int last = (int)t->gens.size() - 1;
    if (!t->lead_hash.empty()) {
        hash_erase(t, i);
        if (i != last) {
            unsigned long long &cell = t->lead_hash[hash_cell(t, last)];
            cell = (cell & ~0xffffffffull) | (unsigned)(i + 1);
        }
    }
    if (t->tree.empty()) return;
    leaf_erase(t, i);
    if (i != last) {
        std::vector<int> &slots = t->tree[t->leaf_of[last]].slots;
        *std::find(slots.begin(), slots.end(), last) = i;
        t->leaf_of[i] = t->leaf_of[last];
    }
    t->leaf_of.pop_back();
}

/* Some lead of t is a multiple of e's lead (its support holds e's, 64 leads a step). */
static bool table_has_multiple(const biterms *t, const biterm *e)
{
    size_t count = t->gens.size();
    const int *el = e->lead;
    for (size_t w = 0; w * 64 < count; ++w) {
        const unsigned long long *h = &t->var_bits[w * t->n];
        unsigned long long m = w * 64 + 64 <= count ? ~0ull : (1ull << (count % 64)) - 1;
        for (int k = 0; k < mterm_support_len(el) && m; ++k) m &= h[mterm_support(el)[k] - 1];
        for (; m; m &= m - 1)
            if (mterm_divides(t->gens[w * 64 + __builtin_ctzll(m)]->lead, el)) return true;
    }
    return false;
}

/* The insertion keeps every bucket contiguous by moving the first biterm of each higher
 * bucket behind its last one; the order this leaves inside a bucket decides which
 * reducer a search meets first. */
static void table_add(biterms *t, biterm *b)
{
    g_table_version++;
    t->gens.push_back(b);
    rows_push(t, b);
    if (biterm_degree(b) > t->maxdeg) t->maxdeg = biterm_degree(b);
    int k = mterm_support_len(b->lead);
    std::vector<biterm *> &B = t->buckets;
    std::vector<unsigned long long> &M = t->bucket_bits;
    std::vector<int> &E = t->ends;
    B.push_back(nullptr);
    M.push_back(0);
    for (int j = t->n; j > k; --j) {
        int start = E[j - 1], end = E[j];   /* 0-based: bucket j is B[start..end-1] */
        if (start < end) {
            B[end] = B[start];
            M[end] = M[start];
            B[end]->pos = end;
        }
        E[j] = end + 1;
    }
    B[E[k]] = b;
    M[E[k]] = b->bits;
    b->pos = E[k];
    E[k] += 1;
    if (!t->tree.empty()) {
        tree_insert(t, (int)t->gens.size() - 1);
        if (t->lead_hash.empty()) return;
        if (2 * t->gens.size() > t->lead_hash.size()) hash_build(t);
        else hash_insert(t, (int)t->gens.size() - 1);
    } else if ((long)t->gens.size() == toric_index_min) {
        tree_build(t);
        hash_build(t);
    }
}

static void table_rebuild_buckets(biterms *t)
{
    g_table_version++;
    std::vector<biterm *> &B = t->buckets;
    B.clear();
    t->bucket_bits.clear();
    std::fill(t->ends.begin(), t->ends.end(), 0);
    if (t->gens.empty()) {
        std::fputs("Err: SetOrderedBiterms, Len==0", stderr);
        return;
    }
    std::vector<int> count(t->n + 1, 0);
    for (biterm *b : t->gens) count[mterm_support_len(b->lead)]++;
    int acc = 0;
    std::vector<int> pos(t->n + 1);
    for (int k = 0; k <= t->n; ++k) {
        pos[k] = acc;
        acc += count[k];
        t->ends[k] = acc;
    }
    B.resize(acc);
    t->bucket_bits.resize(acc);
    for (biterm *b : t->gens) {
        int at = pos[mterm_support_len(b->lead)]++;
        B[at] = b;
        t->bucket_bits[at] = b->bits;
        b->pos = at;
    }
    if (t->tree.empty()) {   /* after a sort; removals keep the index in step */
        tree_build(t);
        hash_build(t);
    }
}

/* Ascending degree by exchanges (not stable: the exchanges fix the order of equal degrees). */
static void table_sort_by_degree(biterms *t)
{
    std::vector<biterm *> &G = t->gens;
    for (int i = (int)G.size() - 1; i >= 0; --i)
        for (int j = i; j >= 0; --j)
            if (biterm_degree(G[i]) < biterm_degree(G[j])) std::swap(G[i], G[j]);
    rows_rebuild(t);
}

/* The first biterm whose lead divides m met by scanning the buckets from the end of m's
 * own support size down to the start. */
static biterm *table_reducer(const biterms *t, const int *m)
{
    int k = mterm_support_len(m);
    if (k > t->n) k = t->n;
    unsigned long long outside = ~support_bits(m);
    const unsigned long long *M = t->bucket_bits.data();
    const std::vector<biterm *> &B = t->buckets;
    if (!t->lead_hash.empty())
        if (biterm *o = hash_find(t, m)) return o;
    if (!t->tree.empty()) {
        /* every divisor lies below the end of m's bucket: the highest one is the answer */
        alignas(16) unsigned char q[256];
        monomial_row(t, m, q);
        query_sample(q, t->stride, 4);
        int best = -1, limit = t->ends[k], stride = t->stride;
        const std::vector<int> &leaves = index_leaves(
            t, [&](const unsigned char *low, unsigned long long) { return bytes_below(low, q, stride); },
            [&](int var, int cut) { return q[var] >= cut ? 3 : 1; });
        for (const index_hit &h : leaves_scan(t, leaves, {outside, 0})) {
            if (!bytes_below(h.row, q, stride)) continue;
            const biterm *o = t->gens[*h.slot];
            if (o->pos > best && o->pos < limit && (!row_wide(h.row, stride) || mterm_divides(m, o->lead))) {
                best = o->pos;
                prefetch_bytes(o->v, (size_t)(t->n + 1) * sizeof(int));   /* the reduction reads it next */
            }
        }
        return best < 0 ? nullptr : B[best];
    }
    for (int i = t->ends[k] - 1; i >= 0; --i) {
        if (M[i] & outside) continue;
        if (mterm_divides(m, B[i]->lead)) return B[i];
    }
    return nullptr;
}

/*
 * The vectors that reduced to zero by one unchanged table (and ordering). A reduction is
 * a function of the vector alone, and the S-vectors of one degree mostly run into the same
 * vectors on their way to zero: one met again ends its reduction at once, with the result
 * the full reduction would give. Every vector of a chain that ended in zero is kept (the
 * rest of the chain is its own reduction); a change of the table forgets them all.
 */
namespace {
struct zero_memo {
    const biterms *t = nullptr;
    int idx = 0;
    unsigned long long version = ~0ull;
    /* Hash tag above, entry + 1 below, 0 empty: the first `active` cells serve (a power of
     * two from 1024, doubled as it fills), so that a table that grew large in one long run of
     * reductions does not spread the short runs after it over all its memory. */
    std::vector<unsigned long long> cells;
    size_t active = 0;
    std::vector<signed char> store;          /* entries (then the pending chain), n bytes each */
    std::vector<unsigned long long> hashes;  /* per entry, then per pending vector */
    std::vector<size_t> used;                /* the cells filled, to empty them again */
    size_t count = 0;                        /* entries */
};
}
static zero_memo g_memo;
/* The bytes of vectors kept at most (the longest runs of reductions of the largest inputs,
 * in their last degrees, hold some 20 megabytes), and the longest vectors kept. */
enum : size_t { MEMO_BYTES = (size_t)1 << 26, MEMO_LENGTH = 256 };

/* The memo keeps vectors as bytes, a quarter of the memory traffic of a copy: v's entries
 * into out, false when one does not fit a byte (such a vector is not kept). */
static bool vector_pack(const int *v, signed char *out)
{
    unsigned wide = 0;
    for (int i = 1; i <= v[0]; ++i) {
        wide |= ((unsigned)v[i] + 128u) >> 8;   /* unsigned: an entry near INT_MAX must not overflow */
        out[i - 1] = (signed char)v[i];
    }
    return wide == 0;
}

static unsigned long long bytes_hash(const signed char *b, int n)
{
    unsigned long long h0 = 0x9e3779b97f4a7c15ull, h1 = 0xc2b2ae3d27d4eb4full;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        unsigned long long a, c;
        std::memcpy(&a, b + i, 8);
        std::memcpy(&c, b + i + 8, 8);
        h0 = (h0 ^ a) * 0xff51afd7ed558ccdull;
        h1 = (h1 ^ c) * 0xc4ceb9fe1a85ec53ull;
        h0 ^= h0 >> 29;
        h1 ^= h1 >> 31;
    }
    for (; i < n; ++i) h0 = (h0 ^ (unsigned char)b[i]) * 0x9e3779b97f4a7c15ull;
    unsigned long long h = (h0 ^ (h1 >> 23) ^ (h1 << 41)) * 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 31);
}

/* Ready for reductions by t under idx: what was kept for another table or version is
 * dropped. */
static void memo_begin(const biterms *t, int idx)
{
    zero_memo &z = g_memo;
    if (z.t == t && z.idx == idx && z.version == g_table_version) {
        z.store.resize(z.count * (size_t)t->n);
        z.hashes.resize(z.count);
        return;
    }
    for (size_t c : z.used) z.cells[c] = 0;
    z.used.clear();
    z.store.clear();
    z.hashes.clear();
    z.count = 0;
    z.t = t;
    z.idx = idx;
    z.version = g_table_version;
    z.active = 1024;
    if (z.cells.size() < z.active) z.cells.assign(z.active, 0);
}

/* The vector of n packed entries b (hash h) reduced to zero by the memo's table. */
static bool memo_has(const zero_memo &z, const signed char *b, int n, unsigned long long h)
{
    size_t mask = z.active - 1;
    unsigned long long tag = h & ~0xffffffffull;
    for (size_t at = h & mask; z.cells[at]; at = (at + 1) & mask) {
        unsigned long long cell = z.cells[at];
        if ((cell & ~0xffffffffull) == tag &&
            std::memcmp(&z.store[((size_t)(unsigned)cell - 1) * n], b, (size_t)n) == 0)
            return true;
    }
    return false;
}

static void memo_place(zero_memo &z, size_t entry)
{
    size_t mask = z.active - 1;
    unsigned long long h = z.hashes[entry];
    size_t at = h & mask;
    while (z.cells[at]) at = (at + 1) & mask;
    z.cells[at] = (h & ~0xffffffffull) | (entry + 1);
    z.used.push_back(at);
}

/* The pending chain (vectors after the entries) reduced to zero: its vectors join. */
static void memo_commit(zero_memo &z, int n)
{
    size_t total = z.hashes.size();
    if (total * (size_t)n > MEMO_BYTES) {   /* full: it serves with what it holds */
        z.store.resize(z.count * (size_t)n);
        z.hashes.resize(z.count);
        return;
    }
    if (2 * total > z.active) {
        for (size_t c : z.used) z.cells[c] = 0;
        z.used.clear();
        while (2 * total > z.active) z.active *= 2;
        if (z.cells.size() < z.active) z.cells.resize(z.active, 0);
        for (size_t k = 0; k < z.count; ++k) memo_place(z, k);
    }
    for (size_t k = z.count; k < total; ++k) {
        /* a vector met twice in one chain would make a loop: none is, but stay exact */
        if (memo_has(z, &z.store[k * (size_t)n], n, z.hashes[k])) continue;
        memo_place(z, k);
    }
    z.count = total;
}

/* e reduced by t in place: lead reducers first, then reducers of the trailing monomial
 * (made only then: most S-vectors reduce to zero through their leads); false when e
 * became zero or the computation failed. A test set (testset) drops e when a lead reducer
 * shares a negative coordinate with it. */
static bool reduce_steps(biterm *e, const biterms *t, int idx, bool testset)
{
    while (!poll_failed()) {
        if (const biterm *r = table_reducer(t, e->lead)) {
            if (testset && common_negative(r, e)) return false;
            if (!biterm_set_combination(e, e->v, r->v, 1, idx)) return false;
            continue;
        }
        int *tail = work_tail(e->v[0]);
        mterm_set_neg_part(tail, e->v);
        const biterm *r = table_reducer(t, tail);
        if (!r) return true;
        if (!biterm_set_combination(e, e->v, r->v, -1, idx)) return false;
    }
    return false;
}

/* The same with the memo of vectors that reduce to zero (not for test sets, whose drops
 * are no reduction to zero). */
static bool reduce_in_place(biterm *e, const biterms *t, int idx, bool testset)
{
    int n = e->v[0];
    if (testset || n > (int)MEMO_LENGTH) return reduce_steps(e, t, idx, testset);
    zero_memo &z = g_memo;
    memo_begin(t, idx);
    signed char packed[MEMO_LENGTH];
    while (!poll_failed()) {
        if (vector_pack(e->v, packed)) {
            unsigned long long h = bytes_hash(packed, n);
            if (memo_has(z, packed, n, h)) {
                if (z.hashes.size() > z.count) memo_commit(z, n);
                return false;
            }
            z.store.insert(z.store.end(), packed, packed + n);
            z.hashes.push_back(h);
        }
        if (const biterm *r = table_reducer(t, e->lead)) {
            if (!biterm_set_combination(e, e->v, r->v, 1, idx)) break;
            continue;
        }
        int *tail = work_tail(n);
        mterm_set_neg_part(tail, e->v);
        const biterm *r = table_reducer(t, tail);
        if (!r) return true;
        if (!biterm_set_combination(e, e->v, r->v, -1, idx)) break;
    }
    if (!g_failed) memo_commit(z, n);
    return false;
}

/* Mode 0: a remainder holding the extra coordinate becomes the vector left by subtracting
 * the extra generator until that coordinate vanishes, when the comparator keeps its
 * orientation. */
static void extra_rewrite(biterm *e, int idx)
{
    if (toric_mode != 0 || !g_extra || idx != g_extra[0] || e->v[idx] == 0) return;
    int *c = ivec_copy(e->v);
    unsigned long long pos, neg;
    while (c[idx] < 0) {
        vec_combine_signed<1>(c, c, g_extra, &pos, &neg);
        if (g_failed) break;
    }
    if (!g_failed && c[idx] == 0 && toric_cmp(c, idx) == 1) {
        std::copy(c + 1, c + c[0] + 1, e->v + 1);
        biterm_orient(e, idx);
    }
    ivec_free(c);
}

/* Reduction of e (consumed) by t; none for zero. */
static biterm *toric_reduce(biterm *e, const biterms *t, int idx)
{
    if (!reduce_in_place(e, t, idx, false)) {
        biterm_free(e);
        return nullptr;
    }
    extra_rewrite(e, idx);
    return e;
}

/* --- pairs ----------------------------------------------------------------------------------- */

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

static bpair bpair_new(biterm *a, biterm *b, int degree)
{
    return {a, b, degree, common_negative(a, b) ? 1 : 0};
}

static void bpl_free(BPL *L)
{
    delete L;
}

static bool bpl_has_min(const BPL *L) { return !L->M0.empty() || !L->M1.empty(); }

static void bpl_insert(BPL *L, const bpair &p)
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

static void bpl_refill(BPL *L)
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
static bpair bpl_pop(BPL *L, bool prefer_flagged)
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
static biterm *pair_remainder(const bpair &p, const biterms *t, int idx, bool testset)
{
    if (leads_coprime(p.a, p.b)) return nullptr;
    biterm *w = work_biterm(p.a->v[0]);
    if (!biterm_set_combination(w, p.a->v, p.b->v, 1, idx) || !reduce_in_place(w, t, idx, testset))
        return nullptr;
    if (!testset) extra_rewrite(w, idx);
    return biterm_clone(w);
}

static void bpl_discard_min(BPL *L)
{
    L->M0.clear();
    L->M1.clear();
}

/* --- adding an element with its pairs -------------------------------------------------------- */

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

/* o as a candidate for e unless their leads are coprime: the least common multiple of the
 * leads divided by e's lead. */
static void add_candidate(candidate_pool &pool, biterm *o, const biterm *e)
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
static std::vector<candidate> select_candidates(candidate_pool &pool, int n)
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

/* Adds e to t with its critical pairs; pos: the position of idx in the saturation list
 * (mode 1), -1 otherwise. */
static void toric_add(biterms *t, BPL *L, biterm *e, int value, int pos)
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

/* --- the degree-by-degree saturation ------------------------------------------------------- */

static int next_input_degree(const biterms *in, size_t front)
{
    return front < in->gens.size() ? biterm_degree(in->gens[front]) : 0;
}

static int smaller_degree(int a, int b)
{
    if (a == 0) return b;
    if (b == 0) return a;
    return a < b ? a : b;
}

static int min_pair_degree(BPL *L)
{
    if (!bpl_has_min(L)) bpl_refill(L);
    return bpl_has_min(L) ? L->mindeg : 0;
}

/* Reduces the minimal pairs of degree d (flagged first); a remainder of lower degree
 * ends the work and is returned; when the pairs are used up the list is refilled. */
static biterm *process_min_pairs(biterms *t, BPL *L, int idx, int d, int pos)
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
    bpl_free(L);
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
static bool reduce_all_orders(const biterm *b, const std::vector<int> &S,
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

static biterms *interreduce_until_stable(biterms *in, const std::vector<int> &S)
{
    bool progress = true;
    while (in && progress) in = toric_interreduce(in, S, &progress);
    return in;
}

/* Among vectors with few entries of one sign, each step picks one, adds the coordinates
 * of that sign to the list and clears all its coordinates in the others. */
static std::vector<int> toric_default_list(const biterms *in)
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
    for (int i = 1; i <= np; ++i) g[i] = 0;
    long long sum = 0;
    for (int v : S) {
        g[v] = grading[v - 1];
        sum += grading[v - 1];
    }
    if (sum > INT_MAX / 2) {
        ivec_free(g);
        fail_with("TOO_BIG");
        biterm_table_free(in);
        return nullptr;
    }
    g[np] = (int)-sum;
    g_extra = ivec_copy(g);
    if (biterm *b = biterm_normalize(g, np)) table_add(in, b);
    g_sat = S;
    in = interreduce_until_stable(in, {np});
    if (!in) return nullptr;
    return toric_saturate(in, np);
}

static biterms *toric_sequential(biterms *in, std::vector<int> S)
{
    if (in->gens.empty()) return in;
    if (S.empty()) S = toric_default_list(in);
    /* nothing to saturate by (every basis vector has entries of one sign): the binomials
       of the basis already generate the ideal */
    if (S.empty()) return in;
    g_sat = S;
    in = interreduce_until_stable(in, S);
    for (size_t k = S.size(); in && k-- > 0;) in = toric_saturate(in, S[k]);
    return in;
}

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

static biterms *toric_parallel(biterms *in, std::vector<int> S)
{
    if (in->gens.empty()) return in;
    if (S.empty()) S = toric_default_list(in);
    /* nothing to saturate by (every basis vector has entries of one sign): the binomials
       of the basis already generate the ideal */
    if (S.empty()) return in;
    g_sat = S;
    table_sort_by_degree(in);
    in = interreduce_until_stable(in, S);
    if (!in) return nullptr;
    int np = in->n;
    hilbert_setup(np);
    size_t s = S.size();
    std::vector<biterms *> T(s);
    std::vector<BPL *> L(s);
    for (size_t k = 0; k < s; ++k) {
        T[k] = biterms_new(np);
        T[k]->antichain = true;
        L[k] = new BPL;
    }
    size_t front = 0;
    int d = next_input_degree(in, front);
    int h = 0;
    size_t c = 0;
    unipoly *N = nullptr;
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
    unipoly_free(N);
    for (size_t i = front; i < in->gens.size(); ++i) biterm_free(in->gens[i]);
    in->gens.clear();
    table_release(in);
    for (size_t k = 0; k < s; ++k) bpl_free(L[k]);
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

/* --- entry points on plain vectors -------------------------------------------------------- */

/* n: the vector length of every biterm of the computation (their blocks' size). */
/* A computation that memory cut short (std::bad_alloc unwinds to the statement) never
 * reached its end: its work is forgotten here, not freed, and the next one starts clean. */
static bool g_computing = false;

static void computation_forget_abandoned(void)
{
    if (!g_computing) return;
    g_extra = nullptr;
    g_scratch = nullptr;
    g_work = nullptr;
    g_tail = nullptr;
    g_search.found_in_tree.clear();
    g_arena = block_arena{};   /* its chunks hold the abandoned blocks */
}

static void computation_begin(int n)
{
    computation_forget_abandoned();
    g_computing = true;
    g_failed = false;
    g_table_version++;
    g_query_count = g_query_next = 0;   /* another computation searches otherwise */
    g_sat.clear();
    g_scratch = biterms_new(0);
    arena_begin(biterm_bytes(n));
}

static void computation_end(void)
{
    g_sat.clear();
    ivec_free(g_extra);
    g_extra = nullptr;
    biterm_table_free(g_scratch);
    g_scratch = nullptr;
    work_blocks_free();
    g_memo = zero_memo{};   /* its memory too */
    arena_end();
    g_computing = false;
}

static int *vector_of(const std::vector<int> &x, int np)
{
    int *v = ivec_new(np);
    for (int i = 1; i <= np; ++i) v[i] = i <= (int)x.size() ? x[i - 1] : 0;
    return v;
}

bool toric_compute(int n, const std::vector<std::vector<int>> &gens, bool matrix_input,
                   const std::vector<int> &sat, const std::vector<int> &grading,
                   std::vector<std::vector<int>> *out)
{
    out->clear();
    g_cmp = CMP_ELIM;
    int np = toric_mode == 0 ? n + 1 : n;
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

/* --- test sets -------------------------------------------------------------------------------- */

static biterm *testset_reduce(biterm *e, const biterms *t)
{
    if (reduce_in_place(e, t, 1, true)) return e;
    biterm_free(e);
    return nullptr;
}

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
    if (value == 1) {
        if (L->M0.empty()) bpl_refill(L);
        for (const bpair &p : fresh) bpl_insert(L, p);
    } else {
        for (const bpair &p : fresh) L->P.push_back(p);
    }
    if (L->M0.empty()) bpl_refill(L);
    table_add(t, e);
}

bool toric_testset_compute(int n, const std::vector<std::vector<int>> &gens, int kind,
                           const std::vector<int> &weights, int bound,
                           std::vector<std::vector<int>> *out)
{
    out->clear();
    g_cmp = kind == TESTSET_WEIGHTED ? CMP_WEIGHTED : kind == TESTSET_LEX ? CMP_LEX : CMP_XEL;
    g_weights.assign(n + 1, 0);
    for (int i = 1; i <= n && i <= (int)weights.size(); ++i) g_weights[i] = weights[i - 1];
    computation_begin(n);
    biterms *in = biterms_new(n);
    for (const auto &x : gens)
        if (biterm *b = biterm_normalize(vector_of(x, n), 1)) table_add(in, b);
    table_sort_by_degree(in);
    biterms *res = biterms_new(n);
    BPL *L = new BPL;
    size_t front = 0;
    int d = next_input_degree(in, front);
    while (d != 0 && !poll_failed()) {
        if (bound != 0 && d > bound) break;
        if (bpl_has_min(L) && L->mindeg == d) {
            while (!L->M0.empty() && L->mindeg == d) {
                if (poll_failed()) break;
                if (biterm *r = pair_remainder(bpl_pop(L, false), res, 1, true)) testset_add(res, L, r, 0);
            }
            if (L->M0.empty()) bpl_refill(L);
        }
        while (front < in->gens.size() && biterm_degree(in->gens[front]) == d && !g_failed) {
            biterm *b = biterm_renormalize(in->gens[front], 1);
            in->gens[front++] = nullptr;
            if (!b) continue;
            if (biterm *r = testset_reduce(b, res)) testset_add(res, L, r, 1);
        }
        d = smaller_degree(next_input_degree(in, front), min_pair_degree(L));
    }
    for (size_t i = front; i < in->gens.size(); ++i) biterm_free(in->gens[i]);
    in->gens.clear();
    table_release(in);
    bpl_free(L);
    bool ok = !g_failed;
    if (ok)
        for (biterm *b : res->gens) out->emplace_back(b->v + 1, b->v + 1 + n);
    biterm_table_free(res);
    computation_end();
    return ok;
}

/* --- non-negative solutions --------------------------------------------------------------- */

namespace {
struct nns {
    const std::vector<std::vector<int>> &A;
    std::vector<long long> r;
    std::vector<int> x;
    bool stopped = false;

    bool solved() const
    {
        for (long long v : r)
            if (v != 0) return false;
        return true;
    }

    /* Values 0, 1, 2, ... of the first unassigned column, each followed by the search of
     * the rest, until the remaining right-hand side no longer admits one more. */
    bool search()
    {
        size_t i = 0;
        while (i < x.size() && x[i] != -1) ++i;
        if (i == x.size()) return false;
        size_t m = A.size();
        for (int a = 0;; ++a) {
            if (interrupt_pending()) {
                stopped = true;
                return false;
            }
            x[i] = a;
            if (solved()) return true;
            if (search()) return true;
            if (stopped) return false;
            bool fits = true;
            for (size_t j = 0; j < m; ++j)
                if (r[j] < A[j][i]) fits = false;
            if (!fits) {
                for (size_t j = 0; j < m; ++j) r[j] += (long long)a * A[j][i];
                x[i] = -1;
                return false;
            }
            for (size_t j = 0; j < m; ++j) r[j] -= A[j][i];
        }
    }
};
}

int nonneg_solution(const std::vector<std::vector<int>> &A, const std::vector<int> &b,
                    std::vector<int> *x)
{
    size_t n = A.empty() ? 0 : A[0].size();
    x->clear();
    for (int v : b)
        if (v < 0) return 0;
    nns s{A, std::vector<long long>(b.begin(), b.end()), std::vector<int>(n, -1)};
    for (size_t i = 0; i < n; ++i) {
        bool zero = true;
        for (const auto &row : A)
            if (row[i] != 0) zero = false;
        if (zero) s.x[i] = 0;
    }
    bool found = s.solved() || s.search();
    if (s.stopped) return -1;
    if (!found) return 0;
    for (size_t i = 0; i < n; ++i) x->push_back(s.x[i] < 0 ? 0 : s.x[i]);
    return 1;
}
