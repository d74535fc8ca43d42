// The toric engine's binomial tables: the state of one computation, biterms in their arena,
// tables with their lead rows, lead index and lead hash, and reduction by a table.
#include "algebra/toric/toric_table.h"

#include "algebra/toric/toric_pairs.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"

#include <algorithm>
#include <climits>
#include <iterator>

int  toric_mode = 0;
long toric_hd_threshold = 3000000;
int  toric_index_min = 512;

namespace toric_detail {

/* --- module state of one computation ----------------------------------------------------- */

int g_cmp = CMP_ELIM;
std::vector<int> g_weights;     /* 1-based */
std::vector<int> g_sat;         /* the comparator's saturation list */
int *g_extra = nullptr;         /* mode 0: the extra generator */
biterms *g_scratch = nullptr;   /* removed elements, alive while pairs refer to them */
bool g_failed = false;          /* overflow or interrupt: unwind */
/* Counts the changes of any table (and the starts of computations): what was learned about
 * reductions by a table holds only while it is unchanged. */
static unsigned long long g_table_version = 0;

void fail_with(const char *code)
{
    if (!g_failed) math_error_set(error_by_name(code));
    g_failed = true;
}

bool poll_failed(void)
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

}  // namespace toric_detail

using namespace toric_detail;

int biterm_degree(const biterm *b) { return mterm_degree(b->lead); }

namespace toric_detail {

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

static char *chunk_new(void)
{
    void *c = mem_new_aligned(ARENA_CHUNK, ARENA_CHUNK);
#if defined(MADV_HUGEPAGE)
    madvise(c, ARENA_CHUNK, MADV_HUGEPAGE);   /* a hint: small pages serve as well */
#endif
    return (char *)c;
}


static void *block_take(size_t bytes)
{
    block_arena &a = g_arena;
    if (bytes != a.bytes) return rum_malloc(bytes);
    if (void *b = a.spare) {
        a.live++;
        std::memcpy(&a.spare, b, sizeof(void *));
        return b;
    }
    if ((size_t)(a.end - a.next) < a.stride) {
        a.chunks.reserve(a.chunks.size() + 1);   /* a refusal here leaves no chunk unlisted */
        char *c = chunk_new();
        a.chunks.push_back(c);
        a.next = c;
        a.end = c + ARENA_CHUNK / a.stride * a.stride;
    }
    a.live++;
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
    for (char *c : a.chunks) mem_delete(c);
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

void biterm_free(biterm *b)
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
biterm *biterm_normalize(int *v, int idx)
{
    on_refusal guard([&] { ivec_free(v); });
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
bool biterm_set_combination(biterm *e, const int *a, const int *b, int sign, int idx)
{
    unsigned long long pos, neg;
    if (sign == 1) vec_combine_signed<1>(e->v, a, b, &pos, &neg);
    else vec_combine_signed<-1>(e->v, a, b, &pos, &neg);
    return biterm_orient_bits(e, idx, pos, neg);
}

/* b is consumed. */
biterm *biterm_renormalize(biterm *b, int idx)
{
    if (biterm_orient(b, idx)) return b;
    biterm_free(b);
    return nullptr;
}

biterm *biterm_copy(const biterm *b, int idx)
{
    return biterm_of(b->v, idx);
}

/* A copy as it is, lead and bits included. */
biterm *biterm_clone(const biterm *b)
{
    int n = b->v[0];
    void *c = block_take(biterm_bytes(n));
    std::memcpy(c, b, biterm_bytes(n));
    return biterm_place(c, n);
}


/* Work blocks for the vector length of the computation: a biterm in which S-vectors are
 * built and reduced, so that the many pairs whose S-vector reduces to zero allocate
 * nothing, and the trailing monomial of the element being reduced. */
static biterm *g_work = nullptr;
static int    *g_tail = nullptr;

biterm *work_biterm(int n)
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

}  // namespace toric_detail

namespace toric_detail {

/* The tables of the computation under way: one cut short by a refusal has lost the frames
 * that owned them, and frees them from here. */
static std::vector<biterms *> g_tables;

static void table_unlist(biterms *t)
{
    auto at = std::find(g_tables.rbegin(), g_tables.rend(), t);
    if (at != g_tables.rend()) g_tables.erase(std::next(at).base());
}

}  // namespace toric_detail

biterms *biterms_new(int n)
{
    g_tables.reserve(g_tables.size() + 1);   /* a refusal here leaves no table unlisted */
    biterms *t = new biterms;
    g_tables.push_back(t);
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
    table_unlist(t);
    for (biterm *b : t->gens) biterm_free(b);
    delete t;
}

namespace toric_detail {

void table_release(biterms *t)   /* the table only, its biterms live on elsewhere */
{
    g_table_version++;
    table_unlist(t);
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
void rows_fill_hole(biterms *t, size_t i)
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


static unsigned char *node_rec(biterms *t, int at) { return t->tree_recs[(size_t)at * rec_lines(t)].bytes; }


static void rec_set_head(unsigned char *rec, const node_head &h) { std::memcpy(rec, &h, sizeof h); }

static unsigned char *node_low(biterms *t, int at) { return node_rec(t, at) + HEAD_BYTES; }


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

void query_sample(const unsigned char *q, int stride, int every)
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


/*
 * The walks read the index in stages so that its memory is fetched ahead rather than met
 * one miss after another: the nodes breadth first, each record fetched when its parent is
 * read; then the support bits of the leaves reached, a few leaves ahead; then the rows and
 * slots of the leads whose bits pass. Every search keeps the best answer or sorts what it
 * found, so the order of the visit is no matter.
 */


/* The leads of the leaves whose supports pass the filter, their rows and slots fetched for
 * the caller. */
const std::vector<index_hit> &leaves_scan(const biterms *t, const std::vector<int> &leaves,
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
biterm *hash_find(const biterms *t, const int *m)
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
void index_remove(biterms *t, int i)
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
bool table_has_multiple(const biterms *t, const biterm *e)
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
void table_add(biterms *t, biterm *b)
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

void table_rebuild_buckets(biterms *t)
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
void table_sort_by_degree(biterms *t)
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
bool reduce_in_place(biterm *e, const biterms *t, int idx, bool testset)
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
void extra_rewrite(biterm *e, int idx)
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
biterm *toric_reduce(biterm *e, const biterms *t, int idx)
{
    if (!reduce_in_place(e, t, idx, false)) {
        biterm_free(e);
        return nullptr;
    }
    extra_rewrite(e, idx);
    return e;
}

/* --- entry points on plain vectors -------------------------------------------------------- */

/* n: the vector length of every biterm of the computation (their blocks' size). */
static bool g_computing = false;

/* A computation that memory cut short (std::bad_alloc unwinds to the statement) never
 * reached its end, and the frames that held its work are gone: its tables are freed from
 * their list, and its biterms, all blocks of the arena, with the arena's chunks. */
void computation_abandon(void)
{
    if (!g_computing) return;
    for (biterms *t : g_tables) {
        g_table_version++;
        delete t;
    }
    g_tables = {};
    g_scratch = nullptr;   /* one of the tables */
    ivec_free(g_extra);
    g_extra = nullptr;
    g_work = nullptr;      /* a block of the arena */
    mterm_free(g_tail);
    g_tail = nullptr;
    g_memo = zero_memo{};
    g_sat.clear();
    partner_search_forget();
    for (char *c : g_arena.chunks) mem_delete(c);
    g_arena = block_arena{};
    g_computing = false;
}

void computation_begin(int n)
{
    computation_abandon();
    g_computing = true;
    g_failed = false;
    g_table_version++;
    g_query_count = g_query_next = 0;   /* another computation searches otherwise */
    g_sat.clear();
    g_scratch = biterms_new(0);
    arena_begin(biterm_bytes(n));
}

void computation_end(void)
{
    g_sat.clear();
    ivec_free(g_extra);
    g_extra = nullptr;
    biterm_table_free(g_scratch);
    g_scratch = nullptr;
    work_blocks_free();
    g_memo = zero_memo{};   /* its memory too */
    arena_end();
    g_tables = {};
    g_computing = false;
}

int *vector_of(const std::vector<int> &x, int np)
{
    int *v = ivec_new(np);
    for (int i = 1; i <= np; ++i) v[i] = i <= (int)x.size() ? x[i - 1] : 0;
    return v;
}

}  // namespace toric_detail
