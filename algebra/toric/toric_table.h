// The toric engine's binomial tables, shared by its files: the state of one computation,
// biterm operations, table updates, the lead index walk and reduction.
#pragma once

#include "algebra/mterm.h"
#include "algebra/pp.h"
#include "algebra/toric/toric.h"
#include "interp/base/pool.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace toric_detail {

/* --- state of one computation ------------------------------------------------------------ */

enum { CMP_ELIM, CMP_WEIGHTED, CMP_XEL, CMP_LEX };
extern int g_cmp;
extern std::vector<int> g_weights;     /* 1-based */
extern std::vector<int> g_sat;         /* the comparator's saturation list */
extern int *g_extra;                   /* mode 0: the extra generator */
extern biterms *g_scratch;             /* removed elements, alive while pairs refer to them */
extern bool g_failed;                  /* overflow or interrupt: unwind */

void fail_with(const char *code);
bool poll_failed(void);
/* Readies the state for biterms of vector length n (the size of their blocks), and frees it. */
void computation_begin(int n);
void computation_end(void);
/* Frees the state of a computation that a refusal cut short (nothing when none is under
 * way): its entry point runs it on the way out. */
void computation_abandon(void);

/* Chunks of one huge page, aligned to it and offered to the kernel as such: a long run
 * fills a hundred megabytes and more with blocks, and the first touch of each small page
 * of them is a fault (about a second of a 25-second run). */
enum { ARENA_CHUNK = 1 << 21 };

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

/* --- biterms ------------------------------------------------------------------------------ */

void    biterm_free(biterm *b);
biterm *biterm_normalize(int *v, int idx);
bool    biterm_set_combination(biterm *e, const int *a, const int *b, int sign, int idx);
biterm *biterm_renormalize(biterm *b, int idx);
biterm *biterm_copy(const biterm *b, int idx);
biterm *biterm_clone(const biterm *b);
biterm *work_biterm(int n);
int    *vector_of(const std::vector<int> &x, int np);

/* Some coordinate is negative in both (the trailing monomials share an indeterminate); the
 * bits decide unless they fold coordinates beyond 64 together. */
inline bool common_negative(const biterm *a, const biterm *b)
{
    if (!(a->neg & b->neg)) return false;
    if (a->v[0] <= 64) return true;
    for (int i = 1; i <= a->v[0]; ++i)
        if (a->v[i] < 0 && b->v[i] < 0) return true;
    return false;
}

inline bool leads_coprime(const biterm *a, const biterm *b)
{
    if (a->v[0] <= 64) return !(a->bits & b->bits);
    return mterm_coprime(a->lead, b->lead);
}

/* --- tables ------------------------------------------------------------------------------- */

void table_release(biterms *t);   /* the table only, its biterms live on elsewhere */
void rows_fill_hole(biterms *t, size_t i);
void index_remove(biterms *t, int i);
bool table_has_multiple(const biterms *t, const biterm *e);
void table_add(biterms *t, biterm *b);
void table_rebuild_buckets(biterms *t);
void table_sort_by_degree(biterms *t);
biterm *hash_find(const biterms *t, const int *m);

/* --- the lead index ----------------------------------------------------------------------- */

/* The head of a node's record; its least exponents follow it. */
struct node_head {
    unsigned long long bits;   /* the union of its leads' support bits */
    int child;                 /* the lower child, -1 for a leaf */
    unsigned char var, cut;    /* the split: exponent of x_(var+1) below cut goes to child */
};
enum { HEAD_BYTES = 16 };
static_assert(sizeof(node_head) <= HEAD_BYTES, "a node head fits its place");

inline size_t rec_lines(const biterms *t) { return ((size_t)t->stride + HEAD_BYTES + 63) / 64; }

inline const unsigned char *node_rec(const biterms *t, int at)
{
    return t->tree_recs[(size_t)at * rec_lines(t)].bytes;
}

inline node_head rec_head(const unsigned char *rec)
{
    node_head h;
    std::memcpy(&h, rec, sizeof h);
    return h;
}

/* Always inlined: a function that only prefetches counts as pure to the compiler, and its
 * calls would be dropped. */
__attribute__((always_inline)) inline void prefetch_bytes(const void *p, size_t bytes)
{
    const char *c = (const char *)p;
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(c + at);
    if (bytes) __builtin_prefetch(c + bytes - 1);
}

/* Every byte of row is at most that of q (q 16-aligned). */
inline bool bytes_below(const unsigned char *row, const unsigned char *q, int stride)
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
inline bool row_wide(const unsigned char *row, int stride)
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

void query_sample(const unsigned char *q, int stride, int every);

/* The leaves below the nodes that enter(least exponents, support bits) accepts; sides(var,
 * cut) names the children of an accepted inner node to visit (1 the lower, 2 the upper). */
template <class Enter, class Sides>
const std::vector<int> &index_leaves(const biterms *t, Enter enter, Sides sides)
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

const std::vector<index_hit> &leaves_scan(const biterms *t, const std::vector<int> &leaves,
                                          const support_filter &f);

/* --- reduction ---------------------------------------------------------------------------- */

bool    reduce_in_place(biterm *e, const biterms *t, int idx, bool testset);
void    extra_rewrite(biterm *e, int idx);
biterm *toric_reduce(biterm *e, const biterms *t, int idx);

}  // namespace toric_detail
