// Dense univariate polynomials over the integers (DUPZ), their factor lists, and
// the modular algorithms on them: gcd, Chinese remaindering, extended gcd over Q,
// squarefree decomposition.
#pragma once

#include <cstdint>
#include <gmp.h>

#include "exact/dupff.h"

/* Invariant: deg <= maxdeg; all maxdeg+1 coefficients are initialised for the
 * record's whole life; results have a non-zero leading coefficient unless an
 * operation says otherwise. Naming and ownership as for DUPFF: a returned DUPZ is
 * new (free it with DUPZfree), a name ending in a digit writes into a
 * caller-supplied destination given first, and error 4 reports a destination
 * that is too small. */
struct DUPZstruct {
    int32_t maxdeg;   /* capacity; negative: no array */
    int32_t deg;      /* degree; -1 for the zero polynomial */
    mpz_t *coeffs;    /* owned; coefficient of x^i at index i */
};
typedef DUPZstruct *DUPZ;

/* A factor list: each node owns its polynomial. The empty list is null. */
struct DUPZlistStruct {
    DUPZ poly;                  /* owned */
    int32_t mult;               /* multiplicity */
    DUPZlistStruct *next;       /* null at the end */
};
typedef DUPZlistStruct *DUPZlist;

/* --- records -------------------------------------------------------------------- */
/* Creators return null when memory is refused (exact/alloc.h: error 3 is reported once,
 * and ExactPoll() stops the computation from then on); an operation refused memory
 * returns early as after a stop (below).  A record taker frees what it was given then.
 *
 * Interruption: passes over a record of 2^16 coefficients or more, and products and
 * divisions of any size, ask ExactPoll() as they go.  On a stop a creator of such a
 * record (DUPZnew, DUPZcopy, DUPZderiv) frees its work and returns null without a
 * report; any other operation returns early and leaves its destination a valid record
 * of unspecified value (the zero polynomial where a result is made anew), which the
 * caller must discard after its own check of the poll. */
DUPZ DUPZnew(int maxdeg);
void DUPZinit(DUPZ rec, int maxdeg);
DUPZ DUPZnew_const(long c);
void DUPZfree(DUPZ f);
void DUPZswap(DUPZ f, DUPZ g);
DUPZ DUPZcopy(DUPZ f);
void DUPZassign(DUPZ dst, DUPZ src);
int DUPZdeg(DUPZ f);
int DUPZequal(DUPZ f, DUPZ g);

/* --- shape changes, in place ------------------------------------------------------ */
void DUPZshift(DUPZ f, int n);        /* f * x^n; drops coefficients for n < 0 */
void DUPZreverse(DUPZ f);             /* x^deg f(1/x); error 10 for a zero constant term */
void DUPZnegate(DUPZ f);

/* --- sum, difference, product ------------------------------------------------------- */
DUPZ DUPZadd(DUPZ f, DUPZ g);
DUPZ DUPZsub(DUPZ f, DUPZ g);
void DUPZadd3(DUPZ dst, DUPZ f, DUPZ g);
void DUPZsub3(DUPZ dst, DUPZ f, DUPZ g);
DUPZ DUPZmul(DUPZ f, DUPZ g);
void DUPZmul3(DUPZ dst, DUPZ f, DUPZ g);
void DUPZsquare(DUPZ f);

/* --- scalars ---------------------------------------------------------------------- */
void DUPZmul_mpz(DUPZ f, const mpz_t c);     /* c non-zero */
void DUPZdiv_mpz(DUPZ f, const mpz_t c);     /* floor quotients; error 1 for c = 0 */
void DUPZmod_mpz(DUPZ f, const mpz_t m);     /* floor remainders */
void DUPZmul_const_mod(DUPZ dst, DUPZ f, const mpz_t c, const mpz_t m);

/* --- row operations --------------------------------------------------------------- */
/* f += c x^k g; error 4 (f unchanged) when f's capacity is too small. */
void DUPZaddmul_shift(DUPZ f, DUPZ g, int k, const mpz_t c);
void DUPZsubmul_shift(DUPZ f, DUPZ g, int k, const mpz_t c);

/* --- division ----------------------------------------------------------------------- */
/* Reduces f by g while the leading-coefficient quotients are exact: f ends zero
 * exactly when g divides f over Z. Error 1 for zero g. */
void DUPZexact_rem(DUPZ f, DUPZ g);
/* f = q g + r exactly; stops at the first inexact leading quotient (then deg r >=
 * deg g and q may have a zero leading coefficient). q, r, g distinct (error 7). */
void DUPZdiv4(DUPZ q, DUPZ r, DUPZ f, DUPZ g);
DUPZ DUPZdiv(DUPZ f, DUPZ g);
DUPZ DUPZrem(DUPZ f, DUPZ g);
/* f = f mod g with coefficients mod m (floor remainders), in place; g monic. */
void DUPZrem_monic_mod(DUPZ f, DUPZ g, const mpz_t m);
/* f = quotient of f by the monic g, coefficients mod m, in place. */
void DUPZquo_monic_mod(DUPZ f, DUPZ g, const mpz_t m);

/* --- conversions to and from the current prime field ---------------------------------- */
DUPFF DUPZ_to_DUPFF(DUPZ f);
void DUPZ_to_DUPFF3(DUPFF dst, DUPZ f);
DUPZ DUPFF_to_DUPZ(DUPFF f);
void DUPFF_to_DUPZ3(DUPZ dst, DUPFF f);

/* --- content, derivative, shift, evaluation ------------------------------------------- */
/* c = gcd of the coefficients; positive unless f has a single non-zero
 * coefficient at the starting index (a constant keeps its sign). */
void DUPZcontent(mpz_t c, DUPZ f);
DUPZ DUPZderiv(DUPZ f);
void DUPZderiv3(DUPZ dst, DUPZ f);
void DUPZtaylor_shift(DUPZ f, const mpz_t a);   /* f(x) = f(x + a) */
void DUPZeval_small(mpz_t r, DUPZ f, long a);

/* --- factor lists --------------------------------------------------------------------- */
DUPZlist DUPZlist_new(DUPZ f, int mult);       /* takes f; null (f freed) when refused or f null */
void DUPZlist_free_node(DUPZlist node);
void DUPZlist_free(DUPZlist list);
DUPZlist DUPZlist_append(DUPZlist list, DUPZlist tail);
int DUPZlist_count_from(DUPZlist list, int start);
int DUPZlist_length(DUPZlist list);

/* ==================================================================================== */
/* Modular algorithms                                                                   */

/* gcd over Z with positive leading coefficient and content the gcd of the contents;
 * a copy of the other argument when one is zero. Null when the primes ran out
 * (error 15 reported). */
DUPZ DUPZgcd(DUPZ f, DUPZ g);
/* The same into dst (capacity at least the gcd's degree); result 1, or 0 when the
 * primes ran out (error 15, dst zero) or dst is too small (error 4). */
int DUPZgcd3(DUPZ dst, DUPZ f, DUPZ g);
/* One Chinese-remainder step of every coefficient: X (residues mod M) combined with
 * the image img mod the current prime p. Non-zero when X changed. */
int DUPZcra_step(DUPZ X, const mpz_t M, DUPFF img, uint32_t p);
/* dst/den := the coefficients of img (residues mod M) as fractions with a common
 * denominator. 1 on success, 0 on failure. */
int DUPZratrecon(DUPZ dst, mpz_t den, DUPZ img, const mpz_t M);
/* Returns R = L * monic gcd(f, g) over Q and fills s, t (capacities at least
 * deg g - 1 and deg f - 1) with s f + t g = R, L the common denominator. The zero
 * polynomial after error 4 (s or t too small); null when the primes ran out
 * (error 15). */
DUPZ DUPZdiophantine_QQ(DUPZ s, DUPZ t, DUPZ f, DUPZ g);
/* Primitive, pairwise coprime squarefree parts with positive leading coefficients
 * and their multiplicities, in ascending multiplicity; their product of powers is
 * f up to content and sign. Empty for deg f < 1; null for deg f >= 1 means
 * failure (primes ran out). */
DUPZlist DUPZsqfr_decomp(DUPZ f);
int DUPZsquarefree_test(DUPZ f);
