// Monomials for fast divisibility and coprimality tests (mterm) and counted work vectors (cvec).
#pragma once

struct ring;

/*
 * An mterm of n indeterminates is one block of 2n + 4 ints, addressed at its mask word:
 *     m[-2]              n
 *     m[-1]              the degree: the sum of the exponents
 *     m[0]               the mask: bit i-1 is set exactly when x_i (i <= 32) has a
 *                        non-zero exponent; indeterminates beyond 32 have no bit
 *     m[1..n]            the exponent of x_i
 *     m[n+1]             k, the length of the support list
 *     m[n+2..n+1+k]      the support list: each index i with a non-zero exponent, once
 * Every operation keeps the degree, the mask and the support list consistent with the
 * exponents, except where stated (mterm_pos_diff leaves the list empty). Constructors fill
 * the support list from x_n down to x_1; removal moves the last entry into the freed
 * place, so the list is unsorted in general. Tests walk the support list of one argument,
 * so they cost its length, not n, and none allocates.
 * Blocks of up to 800 bytes (n <= 98) come from the pool, larger ones from the heap; the
 * holder owns the block and releases it with mterm_free.
 *
 * An mterm made by mterm_from_pp holds the pp entries as they are (exponents times
 * weights); one made by mterm_from_pp_weighted holds true exponents. Weights are
 * positive, so both answer divisibility and coprimality alike.
 */
inline int  mterm_count(const int *m) { return m[-2]; }
inline int  mterm_degree(const int *m) { return m[-1]; }
inline int  mterm_support_len(const int *m) { return m[m[-2] + 1]; }
inline int *mterm_support(int *m) { return m + m[-2] + 2; }
inline const int *mterm_support(const int *m) { return m + m[-2] + 2; }
int  mterm_bytes(int n);                       /* (8n + 16) */

/* --- creation and release ------------------------------------------------------------ */
int  *mterm_new(int n);                        /* the monomial 1 */
int  *mterm_copy(const int *m);
void  mterm_free(int *m);                      /* null is ignored */
int  *mterm_from_pp(const int *p);             /* pp entries taken as exponents */
int  *mterm_from_pp_weighted(const int *p, const ring *r); /* entries / the ring's weights */
int  *mterm_pos_part(const int *v);            /* ivec: positive entries, others 0 */
int  *mterm_neg_part(const int *v);            /* ivec: negated negative entries, others 0 */
/* The same into an existing m of v[0] indeterminates, so a loop can reuse one block. */
void  mterm_set_pos_part(int *m, const int *v);
void  mterm_set_neg_part(int *m, const int *v);
/* mterm_set_pos_part for v[0] <= 64, given bits: bit i-1 set exactly when v_i > 0. */
void  mterm_set_pos_part_bits(int *m, const int *v, unsigned long long bits);
/* max(a_i - b_i, 0) with degree and mask; the support list is left EMPTY (k = 0): call
 * mterm_rebuild_support before anything reads it. */
int  *mterm_pos_diff(const int *a, const int *b);
void  mterm_rebuild_support(int *m);           /* appends every non-zero i, n down to 1 */

/* --- tests (no allocation) ----------------------------------------------------------- */
/* Note the direction: mterm_divides(a, b) is 1 when b divides a, the opposite of
 * pp_divides(a, b) in algebra/pp.h, which asks whether a divides b. */
int   mterm_divides(const int *a, const int *b);
int   mterm_coprime(const int *a, const int *b);            /* a_i = 0 on b's support */
int   mterm_strictly_above(const int *a, const int *b);     /* a_i > b_i on all of b's support */
int   mterm_not_below_somewhere(const int *a, const int *b);/* a_i >= b_i somewhere on it */
int   mterm_equal(const int *a, const int *b);              /* all n exponents */

/* --- new mterms from others ---------------------------------------------------------- */
/* A copy of the argument with the longer support list (b on a tie), raised to the
 * other's exponent wherever that is larger; new indices are appended to its list. */
int  *mterm_lcm(const int *a, const int *b);
/* A copy of m in which each exponent on m's support becomes 0 where v_i = 0 and
 * min(m_i, v_i) otherwise; v is read at v[1..n] (an mterm or an ivec). The support list
 * holds the indices kept, in the order visited (m's list from its last entry). */
int  *mterm_zero_where(const int *m, const int *v);

/* --- in place ------------------------------------------------------------------------ */
int  *mterm_sub_clip(int *a, const int *b);    /* a := a : b; returns a */
/* a := a * b along b's support; new indices are appended. 0, or -1 with TOO_BIG (a
 * unchanged) when an exponent or the degree would leave the int range. */
int   mterm_mul_into(int *a, const int *b);
void  mterm_add_support(int *a, const int *b); /* exponent 1 where a_i = 0 and b_i != 0 */

/*
 * Counted work vectors: capacity + 2 ints addressed at the count, v[-1] the capacity,
 * v[0] the count (0 when new), v[1..count] the entries (cvec_new leaves them unset).
 * Pool or heap by the same 800-byte rule.
 */
inline int cvec_capacity(const int *v) { return v[-1]; }
int  *cvec_new(int capacity);
int  *cvec_copy(const int *v);                 /* same capacity, count and entries */
void  cvec_free(int *v);                       /* null is ignored */
