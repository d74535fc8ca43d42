// Terms and sparse polynomials: sorted term lists, their merge arithmetic and the polynomial utilities.
#pragma once

#include <new>

#include "algebra/pp.h"
#include "algebra/ring.h"

struct node;
struct object;

/*
 * A polynomial is the address of its first term; null is the zero polynomial.
 * Invariants, kept by every operation that combines terms:
 *   - the terms stand in strictly decreasing order under the ring's term_cmp, so the
 *     first term is the leading term and no two terms have equal power products;
 *   - no term made by a sum, a difference or a product of polynomials has a zero
 *     coefficient.  The term-wise products (poly_mul_term, poly_mul_term_inplace,
 *     poly_mul_coeff_inplace) do not test products of coefficients for zero: over Z/(n)
 *     with n composite their callers clean up (poly_drop_zero_coeffs).
 * A polynomial never stores its ring: every operation takes the ring as its last
 * argument and reaches coefficients only through r->ops and power products only through
 * r->term_cmp.  A polynomial has no reference count; it is owned by the record that
 * holds it and shared by poly_copy.
 *
 * Term records come from the pool (a size class configured by poly_module_init), never
 * one heap allocation per term (a large product's result from the pool's slabs, in bulk
 * mode); a product's work table is one heap block per product.
 * The merge routines build their result behind one shared dummy term: they are not
 * reentrant and never nest.
 */
struct term {
    coeff  c;     /* owned; made, combined and released only through the ring's ops */
    int   *pp;    /* owned power product (addressed at its degree word); never null here,
                     though the degree queries take a null one for 1 */
    term  *next;  /* the following term, or null */
};
typedef term poly;

/* Start-up of the polynomial layer: the term size class of the pool and the POLY value
 * operations.  Later calls do nothing. */
void poly_module_init(void);

/* --- terms ------------------------------------------------------------------------ */
term *term_new(coeff c, int *pp);                 /* takes both; next null */
void  term_free(term *t, ring *r);
void  term_mul_inplace(term *t, const term *s, ring *r);   /* t := t*s, t->next := null */
term *term_square(const term *t, ring *r);        /* null when c*c is zero */
term *term_neg_copy(const term *t, ring *r);
term *term_copy(const term *t, ring *r);
/* A term of c and a copy of pp; c is taken, also when the term is refused memory. */
term *term_of_copy(coeff c, const int *pp, ring *r);
/* A term of c and the power product make_pp() returns; c is taken, also when the power
 * product or the term is refused memory.  Handlers rather than guards: terms are made by
 * the million, and a handler costs nothing until a refusal comes. */
template <class MakePP> term *term_made(coeff c, MakePP make_pp, ring *r)
{
    int *pp;
    try {
        pp = make_pp();
    } catch (const std::bad_alloc &) {
        r->ops.clear(&c);
        throw;
    }
    try {
        return term_new(c, pp);
    } catch (const std::bad_alloc &) {
        r->ops.clear(&c);
        pp_free(pp);
        throw;
    }
}
/* The term carried into ring `to`: coefficient copied, power product remapped by map
 * (a pp-layout block whose entry i is the 1-based source index of target indet i). */
term *term_map(const term *t, ring *from, ring *to, const int *map);
/* Derivative by indeterminate i (0-based), on true exponents; null when it vanishes. */
term *term_derivative(const term *t, int i, ring *r);
int   term_is_pure_power(const term *t);
node *term_to_node(const term *t, ring *r);       /* " MONOMIAL"(coeff [, " TERM"]) */
term *term_from_node(const node *n, ring *r);     /* the inverse of term_to_node */
void  term_print(const term *t, ring *r);         /* debugging aid, on the output device */

/* --- merges (ring last; "takes" means the arguments are consumed) ------------------- */
/* New p + q, polling the interrupt flag every few thousand terms: on an interruption the
 * partial sum is freed, INTERRUPTED is pending in math_error and null comes back. */
poly *poly_add(const poly *p, const poly *q, ring *r);
/* p + q, takes both: also when a coefficient sum is refused memory (the merges free both
   then, and the caller keeps no pointer into either). */
poly *poly_add_inplace(poly *p, poly *q, ring *r);
poly *poly_sub_take(poly *f, poly *g, ring *r);                 /* f - g, takes both */
/* p + m*q and p - m*q for a power product m; take p and q, multiply q's power products
 * by m in place, each once, when the walk reaches it.  q's coefficients are used as
 * they are: the caller has scaled them. */
poly *poly_add_pp_mul_inplace(poly *p, const int *m, poly *q, ring *r);
poly *poly_sub_pp_mul_inplace(poly *p, const int *m, poly *q, ring *r);
/* s*p + t*q as a new polynomial (a null s or t stands for 1), polling the interrupt flag
 * every few terms: on an interruption the partial result is freed and null comes back, so
 * a zero result and an interruption are told apart by interrupt_pending().  p and q are
 * left as they are; products of coefficients that vanish leave no term. */
poly *poly_lincomb_polled(const poly *p, const term *s, const poly *q, const term *t, ring *r);
poly *poly_insert_term(poly *p, term *t, ring *r);              /* takes t */
poly *poly_insert_terms(poly *p, poly *q, ring *r);             /* moves p's terms into q */
poly *poly_sort_inplace(poly **p, ring *from, ring *to);        /* re-sorted under to */
/* p's terms (taken; distinct power products) in decreasing order under r, for terms made
 * under another ordering: sorted runs, then merged pairwise, polled between runs and every
 * few thousand terms of the merges.  Interrupted: p is freed, INTERRUPTED is pending and
 * null comes back. */
poly *poly_sort_terms(poly *p, ring *r);

/* --- sums of many polynomials ---------------------------------------------------------
 * Adding n pieces one by one into a growing sum walks the sum n times; the accumulator
 * adds them pairwise instead (like a merge sort), each sum a poly_add_inplace. */
enum { POLY_SUM_LEVELS = 48 };
struct poly_sum {
    poly *pending[POLY_SUM_LEVELS];   /* pending[k] holds about 2^k pieces, or is null */
};
void  poly_sum_init(poly_sum *s);
void  poly_sum_add(poly_sum *s, poly *p, ring *r);   /* takes p */
poly *poly_sum_take(poly_sum *s, ring *r);           /* the total; s is empty again */
void  poly_sum_clear(poly_sum *s, ring *r);          /* frees what was added */
/* The same with merges that poll the interrupt flag: on an interruption 0 (null) comes
 * back with INTERRUPTED pending, and what the sum held, p included, goes to the release
 * after the statement's error (poly_free_later); s is empty again.  A null total is
 * otherwise the zero polynomial. */
int   poly_sum_add_polled(poly_sum *s, poly *p, ring *r);
poly *poly_sum_take_polled(poly_sum *s, ring *r);
void  poly_sum_free_later(poly_sum *s, ring *r);    /* what was added, after the error */

/* --- products ------------------------------------------------------------------------ */
/* New p*q and p^2.  The caller has checked that the exponents fit (poly_product_fits).
 * An interruption gives null with INTERRUPTED in math_error, as do the powers,
 * divisions, substitutions and dense polynomials built on them below.
 * poly_mul works on packed exponents where the ordering and the entries allow (a dense
 * accumulator or a heap merge, over Z/(p), Z and Q), and so does poly_square; elsewhere,
 * and always for the _table forms, every pairwise product is summed into a table by power
 * product (a square's cross products once, doubled) and the result sorted once.  Both
 * routes give the same polynomial. */
poly *poly_mul(const poly *p, const poly *q, ring *r);
poly *poly_mul_table(const poly *p, const poly *q, ring *r);
poly *poly_square(const poly *p, ring *r);
poly *poly_square_table(const poly *p, ring *r);
poly *poly_mul_term(const poly *p, const term *t, ring *r);     /* new t*p, p's order */
poly *poly_mul_term_inplace(poly *p, const term *t, ring *r);
poly *poly_mul_pp_inplace(poly *p, const int *m, ring *r);
poly *poly_mul_coeff_inplace(poly *p, coeff c, ring *r);
poly *poly_drop_zero_coeffs(poly *p, ring *r);                  /* frees terms with c = 0 */
void  poly_negate_inplace(poly *p, ring *r);

/* --- creation, copy and release --------------------------------------------------------- */
poly *poly_copy(const poly *p, ring *r);                        /* null for null */
/* The copy the operations on values make, polled as poly_add is: null with INTERRUPTED
 * pending when interrupted, so a null result is a zero polynomial only without it. */
poly *poly_copy_polled(const poly *p, ring *r);
/* Returns null.  Polled: what is left when an interruption comes is freed after the
 * statement's error (poly_free_later). */
poly *poly_free(poly *p, ring *r);
/* Frees p once the interrupted statement's error has been printed (release_later): a
 * partial result of millions of terms takes seconds to free.  Takes p; null is ignored.
 * Nothing of r is kept but its coefficients' clear: r may be a copy made for the
 * computation alone, gone before the release runs. */
void  poly_free_later(poly *p, ring *r);
poly *poly_free_head(poly *p, ring *r);                         /* frees the first term */
poly *poly_from_coeff(coeff c, ring *r);                        /* takes c; null for zero */
poly *poly_indet_power(int i, int a, ring *r);                  /* x_(i+1)^a, i 0-based */
/* The map and the derivatives sum their terms with polled merges: null with INTERRUPTED
 * pending when interrupted (so with math_error, not a zero polynomial). */
poly *poly_map(const poly *p, ring *from, ring *to, const int *map);
poly *poly_derivative(const poly *p, int i, ring *r);
poly *poly_random_coeffs(const poly *p, ring *r);

/* --- queries ------------------------------------------------------------------------------- */
int   poly_equal(const poly *p, const poly *q, ring *r);
int   poly_len(const poly *p);
int   poly_deg(const poly *p);              /* largest degree word, at least 0 */
int   poly_homog_deg(const poly *p);        /* -1 zero, -2 not homogeneous, else the degree */
int   poly_all_deg(const poly *p, int d);   /* 1 when every term has degree word d */
int  *poly_mdeg(const poly *p, ring *r);    /* new int array: count, then one entry per row */
long  poly_size(const poly *p, ring *r);    /* memory estimate in bytes */
term *poly_last_term(poly *p);
poly *poly_reverse(poly *p);
int   poly_is_zero(const poly *p);
int   poly_is_one(const poly *p, ring *r);
int   poly_is_term(const poly *p, ring *r); /* one term with coefficient one */
int   poly_indet_index(const poly *p, ring *r);   /* i when p is x_(i+1)^1 (any coeff), else -1 */

/* --- printing and lists -------------------------------------------------------------------- */
node   *poly_to_node(const poly *p, ring *r);        /* " POLY" of the terms' monomials */
poly   *poly_from_node(const node *n, ring *r);      /* sum of the " MONOMIAL" children */
object *poly_to_monomial_list(poly *p, ring *r);     /* takes p: LIST of [coeff, exponents] */
void    poly_print(const poly *p, ring *r);          /* debugging aid */

/* --- utilities -------------------------------------------------------------------------------- */
/* New p^n; n <= 0 gives 1.  The caller has checked that it fits (poly_power_fits).  By
 * repeated multiplication with p or by repeated squaring, whichever is estimated to cost
 * less, under Lex and then sorted where the ring's ordering does not pack the exponents;
 * over Z/(p), n = p^k * m, as p^m with its exponents times p^k: the same polynomial
 * every way. */
poly *poly_power(const poly *p, int n, ring *r);
/* The two ways, for tests and benchmarks.  The repeated multiplication works on packed
 * exponents over Z/(m), Z and Q, for a base of at most 64 terms (under Lex, the result
 * sorted at the end, where the ring's ordering does not pack them): 0 (nothing done) where
 * it does not apply, else 1 with *out set. */
poly *poly_power_by_squaring(const poly *p, int n, ring *r);
int   poly_power_by_products(const poly *p, int n, poly **out, ring *r);
/* Division with remainder by top-reduction: only the leading term of the remainder is
 * ever cancelled, and the division stops at the first leading power product that g's
 * leading power product does not divide.  Requires coefficients in a field.  0 when g is
 * zero (outputs untouched), or when interrupted (math_error set, outputs null); else 1
 * with new quotient and remainder. */
int   poly_div_rem(const poly *f, const poly *g, poly **quotient, poly **remainder, ring *r);
/* Homogenised by indeterminate i (0-based), on true exponents: every term is raised to
 * the largest weighted degree by a power of x_(i+1).  -1 when a term's missing degree is
 * not a multiple of that indeterminate's weight (no result); else 0 and *out set (null
 * with INTERRUPTED pending when interrupted). */
int   poly_homogenize(const poly *p, int i, poly **out, ring *r);
poly *poly_derivative_n(const poly *p, int i, int k, ring *r);
/* pairs: count, then (index, order) pairs; applied in order, stopping at zero. */
poly *poly_derivative_list(const poly *p, const int *pairs, ring *r);
int   poly_const_to_machine_int(const poly *p, ring *r);
mpz_ptr poly_const_to_int(poly *p, ring *r);         /* takes p; null with math_error */
mpq_ptr poly_const_to_rat(poly *p, ring *r);         /* takes p; null with math_error */
/* Every power product of weighted degree d with coefficient 1. */
poly *poly_all_pps_of_degree(int d, ring *r);
/* 1 when the exponents of p*q fit: no degree word can leave the int range. */
int   poly_product_fits(const poly *p, const poly *q);
/* 1 when p^n can be computed: its exponents fit and it may have at most
 * POLY_MAX_POWER_TERMS terms (a huge exponent on a sum is refused, not attempted).  The
 * terms are bounded three times, and the least bound counts: C(n + k - 1, k - 1) for k
 * terms of p; the product over the indeterminates of n times the spread of their
 * exponents in p, plus 1; and the power products of the indeterminates that vary in p
 * whose degree (counted from their least exponents in p) lies between n times the least
 * and n times the largest degree of p's terms.  Over Z/(p), p prime, n = p^k * m is
 * bounded as m: p^n has the terms of p^m. */
constexpr int POLY_MAX_POWER_TERMS = 1 << 24;
int   poly_power_fits(const poly *p, int n, const ring *r);
int   poly_all_pps_fit(int d, const ring *r);   /* the same bound for the dense polynomial */
/* 1 when C(n + k - 1, k - 1), the products of n factors among k (the generators of an
 * ideal's n-th power), is at most POLY_MAX_POWER_TERMS. */
int   poly_power_choices_fit(int k, int n);

/* --- substitution -------------------------------------------------------------------------
 * flags[i] (1-based) is 1 when x_i is replaced, and repl[i-1] is then its replacement,
 * owned by the record.  The array of replacements has nvars entries. */
struct subst {
    int   *flags;   /* owned pp-layout block of nvars entries */
    poly **repl;    /* owned array of nvars polynomials; only flagged entries are set */
};
subst *subst_new(ring *r);                          /* nothing replaced */
void   subst_free(subst *s, ring *r);
void   subst_set(subst *s, int i, poly *g, ring *r); /* x_(i+1) := g, takes g */
/* p with every flagged indeterminate replaced at once; the caller has checked that the
 * powers fit (subst_fits). */
poly  *poly_subst(const poly *p, const subst *s, ring *r);
poly  *poly_subst_pp(const int *pp, const subst *s, ring *r);
poly  *poly_subst_term(const term *t, const subst *s, ring *r);
int    subst_fits(const poly *p, const subst *s, ring *r);
