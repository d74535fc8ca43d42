// Power products (weighted exponent vectors) and plain counted integer vectors.
#pragma once

/*
 * A power product of n indeterminates is one block of n + 2 ints, addressed at its
 * degree word:
 *     p[-1]      n, the number of indeterminates
 *     p[0]       the weighted degree, always the sum of the n entries
 *     p[1..n]    entry i: the exponent of x_i times the weight of x_i in the ring
 * Because entries carry the weights, products, quotients, lcm, gcd, divisibility and
 * every comparison work on the stored entries directly; the true exponent of x_i is
 * entry i divided by the weight of x_i. The power product 1 has all entries 0. Entries
 * may be negative (quotients, module shifts). Operands of one operation have the same n.
 * Blocks of up to 800 bytes come from the pool, larger ones from the heap; the holder of
 * a power product owns it, and copies are deep.
 *
 * Exponent words never wrap: an operation whose entry or degree would leave the int
 * range sets the pending error TOO_BIG and returns its failure value (stated below).
 */

/* --- creation and release ----------------------------------------------------------- */
int  *pp_new(int n);                          /* the power product 1 */
int  *pp_new_const(int n, int a);             /* every entry a, degree n*a */
int  *pp_from_array(const int *a, int n);     /* entries a[0..n-1]; null on overflow */
int  *pp_copy(const int *p);                  /* null gives null */
void  pp_free(int *p);                        /* null is ignored */
inline int pp_count(const int *p) { return p[-1]; }

/* --- new power products from others (null and TOO_BIG on overflow) ------------------ */
int  *pp_mul(const int *a, const int *b);
int  *pp_div(const int *a, const int *b);     /* negative entries allowed */
int  *pp_lcm(const int *a, const int *b);
int  *pp_gcd(const int *a, const int *b);
/* The power product carried into another ring: map has the pp layout with the
 * destination's count; map[i] is the 1-based source index of destination indeterminate
 * i, 0 for none. Entry i := (src[m] / src_w[m]) * dst_w[i]. */
int  *pp_remap(const int *src, const int *src_w, const int *dst_w, const int *map);
int  *pp_drop_indet(const int *p, int k);     /* without entry k (1-based); degree 0 */

/* --- in place, no allocation (0 on success, -1 and TOO_BIG on overflow) ------------- */
int   pp_copy_into(int *dst, const int *src); /* returns the degree */
void  pp_set_const(int *p, int a);
void  pp_negate(int *p);
int   pp_mul_into(int *a, const int *b);      /* a := a * b */
int   pp_div_into(int *a, const int *b);      /* a := a / b */
int   pp_lcm_into(int *dst, const int *a, const int *b);
int   pp_div_to(int *dst, const int *a, const int *b);

/* --- tests and measures (no allocation) -------------------------------------------- */
int   pp_equal(const int *a, const int *b);   /* counts and entries; degree not read */
int   pp_divides(const int *a, const int *b); /* a divides b */
int   pp_coprime(const int *a, const int *b);
int   pp_div_cmp(const int *a, const int *b); /* 0 equal, 1 a | b, 2 b | a, 3 neither */
int   pp_cmp_lex(const int *a, const int *b); /* 0 equal, 1 a greater, 2 b greater */
long long pp_lcm_deg(const int *a, const int *b);
long long pp_wdeg(const int *p, const int *w);/* sum of p_i * w_i, w indexed 1..n */
int   pp_is_one(const int *p);                /* null or all entries 0 */
int   pp_is_nonneg(const int *p);
int   pp_is_pure_power(const int *p);         /* at most one positive entry */
int   pp_last_indet(const int *p, int *i, int *e);

/*
 * Counted integer vectors: n + 1 ints addressed at the count, v[0] = n, v[1..n] the
 * entries (no degree word). ivec_new leaves the entries unset.
 */
int  *ivec_new(int n);
int  *ivec_copy(const int *v);
void  ivec_free(int *v);                      /* null is ignored */
int  *ivec_add(const int *a, const int *b);
int  *ivec_sub(const int *a, const int *b);
int  *ivec_prefix(const int *v, int k);       /* null when k = 0 */
int  *ivec_tail(const int *v, int k);         /* entries k+1..n; null when k = n */
int   ivec_cmp_lex(const int *a, const int *b);
int   ivec_is_zero(const int *v);
int  *ivec_negate(int *v);                    /* in place; returns v */
int   ivec_no_common_negative(const int *a, const int *b);
/* Steps the strictly increasing index tuple v (a combination of v[0] out of 1..n) to
 * the next one in lexicographic order; 0 when v was the last (v unchanged). */
int   ivec_next_combination(int *v, int n);

/* An array of counted integer vectors, the rows of a grading. */
struct ivec_array {
    int   count;   /* number of rows */
    int **rows;    /* owned ivecs */
};
ivec_array *ivec_array_new(int count);        /* rows null */
ivec_array *ivec_array_copy(const ivec_array *a);
void        ivec_array_free(ivec_array *a);   /* rows too; null is ignored */
