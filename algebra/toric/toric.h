// Toric ideals and test sets on exponent-difference vectors, and non-negative solutions.
#pragma once

#include <utility>
#include <vector>

struct ring;
struct object;

/*
 * A binomial x^u - x^w with coprime terms is the single vector v = u - w (an ivec of
 * algebra/pp.h: v[0] = n, v[1..n]); its lead is the mterm of the positive part. A
 * comparator orients each vector (the larger term first) and so fixes the term ordering.
 * All state of one computation lives in the records below and in the module's globals
 * (comparator, saturation list, extra generator, scratch table): the engine is not
 * reentrant and runs on the interpreter's one thread.
 */
struct biterm {
    int *v;      /* owned ivec */
    int *lead;   /* owned mterm of the positive part of v */
    unsigned long long bits;   /* bit (i-1) mod 64 for each x_i of the lead's support */
    unsigned long long neg;    /* bit (i-1) mod 64 for each i with v_i < 0 */
    int pos;                   /* its place in the bucket array of its table */
};

/* A piece of the lead index's node records, aligned on a cache line. */
struct alignas(64) index_line {
    unsigned char bytes[64];
};

/* A node of a table's lead index: an inner node sends a lead with exponent below cut at
 * x_(var+1) to node child, the others to child + 1; a leaf (child < 0) lists generator
 * slots with their supports and copies of their exponent rows, so a search reads a leaf as
 * one piece of memory. The supports are held by indeterminate: for each x_(j+1) of the
 * leaf's vars, in increasing j, a word whose bit k says whether entry k has it (one such
 * word group per 64 entries); a search combines the few words of a leaf to settle all its
 * entries at once instead of reading a word for each entry. */
struct lead_node {
    int var, cut, child;
    int tried;                 /* leaf size at which no exponent split the leaf */
    unsigned long long vars;   /* the indeterminates some entry of the leaf has had */
    std::vector<int> slots;
    std::vector<unsigned long long> words;  /* group g, var rank r: words[g * |vars| + r] */
    std::vector<index_line> rows;           /* row k: its exponents, from a line of its own */
};

/* A basis under construction: the generators in insertion order (holes filled by the
 * last one) and the same biterms grouped by the support size of their leads. Beside the
 * generators, in their order, their leads' support bits and exponents as rows of bytes, so
 * the pair search reads contiguous memory; an exponent above 254 is stored as 255 and its
 * row marked wide (read from the mterm instead). Tables filled with table_add keep them in
 * step; the input tables, emptied from the front, do not use them. */
struct biterms {
    int n;                          /* vector length */
    std::vector<biterm *> gens;     /* owned */
    std::vector<biterm *> buckets;  /* the same biterms, buckets of support size 0..n */
    std::vector<unsigned long long> bucket_bits;   /* their support bits, for the scan */
    std::vector<int> ends;          /* ends[k]: count of biterms of support size <= k */
    int maxdeg;
    int stride;                     /* bytes a row: n rounded up to a multiple of 16 */
    std::vector<unsigned long long> gen_bits;   /* support bits of gens[i]'s lead */
    std::vector<unsigned char> rows;            /* row i: exponents of gens[i]'s lead */
    std::vector<unsigned char> wide;            /* 1 when row i holds an exponent > 254 */
    /* The same supports by indeterminate, 64 slots a block: word n * (s / 64) + i - 1 has
     * bit s mod 64 set when the lead of slot s has x_i, so the partner search and the
     * removal test read a block's few relevant words to settle 64 leads at once. */
    std::vector<unsigned long long> var_bits;
    /* Every lead of the table is the only lead that divides it: the table grew by reduced
     * elements only and dropped the multiples of each, so a lead equal to a monomial is
     * its reducer. Then lead_hash finds it (open addressing on the exponents; a cell holds
     * slot + 1 in its low half and the low half of the lead's hash above, so a probe passes
     * other leads without reading them; 0 when empty). */
    bool antichain = false;
    std::vector<unsigned long long> lead_hash;
    /* Once the table is long (and its rows in step): its leads split by exponent
     * thresholds into leaves of about 64, so the reducer and partner searches visit only
     * the nodes whose least exponents and support bits can hold an answer. A removal
     * takes the slot out of its leaf and renames the slot that fills the hole, so the
     * index lives as long as the table; the bounds of a node are not tightened then
     * (lower least exponents and more support bits than its leads have only prune less). */
    std::vector<lead_node> tree;
    /* Per node, in whole cache lines so that a walk reads a node in one piece: the union of
     * its leads' support bits, its child and split (as in tree), then the least exponents of
     * its leads. */
    std::vector<index_line> tree_recs;
    std::vector<int> leaf_of;                     /* per slot: the leaf that holds it */
};

int      biterm_degree(const biterm *b);
biterms *biterms_new(int n);
void     biterm_table_free(biterms *t);          /* frees every biterm it holds */

/* The method of a toric computation: 0 elimination through an extra coordinate,
 * 1 all saturation orderings in lock-step, 2 one saturation ordering after another. */
extern int toric_mode;
/* Pending minimal pairs of one degree above which the lock-step method counts the
 * degree's new generators from a Hilbert-Poincare numerator instead of reducing all. */
extern long toric_hd_threshold;
/* Table length from which a table indexes its leads; a parameter so a test can run small
 * inputs through the index. */
extern int toric_index_min;

enum { TESTSET_WEIGHTED = 0, TESTSET_LEX = 1, TESTSET_XEL = 2 };

/* --- the engine on vectors (null with TOO_BIG or INTERRUPTED in math_error) ----------- */
/* gens: vectors of n entries each (taken as they are, extra coordinate not included);
 * matrix_input: the vectors span a kernel lattice (oriented by the first coordinate
 * first); sat: 1-based coordinates to saturate by (empty: the default list); grading: n weights
 * for the extra generator of mode 0. The result: oriented vectors of the basis, n entries
 * each (mode 0 keeps those free of the extra coordinate). */
bool toric_compute(int n, const std::vector<std::vector<int>> &gens, bool matrix_input,
                   const std::vector<int> &sat, const std::vector<int> &grading,
                   std::vector<std::vector<int>> *out);
/* The toric ideal of the integer matrix A (rows of equal length) by toric_mode: the
 * kernel lattice scaled by the grading (*scale, one positive weight per column), so
 * every output vector is to be divided by it entry-wise. */
bool toric_of_matrix(const std::vector<std::vector<int>> &A, std::vector<std::vector<int>> *out,
                     std::vector<int> *scale);
/* Test set of the vectors (each of one degree) up to degree bound (0: none). */
bool toric_testset_compute(int n, const std::vector<std::vector<int>> &gens, int kind,
                           const std::vector<int> &weights, int bound,
                           std::vector<std::vector<int>> *out);
/* The lexicographically first x >= 0 with A x = b: 1 found, 0 none, -1 interrupted. */
int  nonneg_solution(const std::vector<std::vector<int>> &A, const std::vector<int> &b,
                     std::vector<int> *x);

/* --- the builtins' work on values (each returns a new value, an ERROR on failure) ---- */
object *ops_mat_toric(object *M, ring *r);             /* takes M */
object *ops_bin_toric(object *L, object *V, ring *r);  /* takes L and V */
object *ops_testset(object *L, object *N, int kind, ring *r);   /* takes L and N */
object *ops_nonneg_sol(object *A, object *B);          /* takes A and B */
