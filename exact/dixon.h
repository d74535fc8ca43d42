// p-adic lifting over one word-size prime (Dixon): the factorisation of a square
// integer matrix modulo the prime, and the solutions of non-singular integer systems
// lifted from it.
#pragma once

#include <cstdint>
#include <gmp.h>

struct zmat;

/* P A = L U modulo p for a square A that is non-singular modulo p. Row k of P A is
 * row perm[k] of A; lu holds L's multipliers below the diagonal (L's diagonal is 1)
 * and U on and above it, row by row. */
struct WPlu {
    uint64_t p;               /* the prime, below 2^60 */
    int n;                    /* rows and columns of A */
    uint64_t *lu;             /* owned; n*n words */
    uint64_t *pivot_inverse;  /* owned; inverses of U's diagonal */
    int *perm;                /* owned; n row numbers */
    int odd;                  /* 1 when perm is an odd permutation */
    uint64_t *scratch;        /* owned; n words for the solves */
};

/* --- factorisation ----------------------------------------------------------------- */
/* F := the factorisation of A (square, n >= 1) modulo p. Result 1; 0 when A is
 * singular modulo p (F then holds nothing usable); -1 when memory runs out or the
 * poll stops it. F is cleared first, and freed with WPlu_clear on every result. */
int WPlu_factor(WPlu *F, const zmat *A, uint64_t p);
/* Factors A modulo the primes below 2^60, downwards, until one leaves A non-singular;
 * at most `tries` primes, fewer when the logs of those tried exceed log_bound (a
 * bound of log |det A|: A is then singular). Results as WPlu_factor. */
int WPlu_find(WPlu *F, const zmat *A, int tries, double log_bound);
void WPlu_clear(WPlu *F);
/* det A mod p. */
uint64_t WPlu_det(const WPlu *F);
/* x := A^-1 r mod p for a word array r of residues; x and r may be the same array.
 * Uses F's scratch words: one solve at a time. */
void WPlu_solve(const WPlu *F, uint64_t *x, const uint64_t *r);

/* --- lifting ------------------------------------------------------------------------- */
/* Solves A X = B over Q for the A that F factors and an n x r integer B: column c of
 * the solution is X[.][c] / d[c], d[c] > 0 the least common denominator. Digits
 * modulo p are lifted until their number covers the Cramer bounds of the solution,
 * then rebuilt by rational reconstruction under a growing common denominator. A and
 * B are not changed; X is n x r, d holds r initialised integers. Result 1; 0 after
 * error 14 for shapes that do not fit, or when a reconstruction fails (the bounds
 * make that a fault); -1 when memory runs out or the poll stops it. */
int ZZdixon_solve(zmat *X, mpz_t *d, const zmat *A, const zmat *B, const WPlu *F);
