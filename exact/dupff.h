// Dense univariate polynomials over the current prime field (DUPFF), their factor
// lists, and factorisation by squarefree decomposition and Berlekamp's method.
#pragma once

#include <cstdint>

#include "exact/ff.h"

/* Coefficients are residues of FF_current at the time of each call: select the
 * field first and keep it selected while working on the polynomial.
 * Invariant: deg <= maxdeg; a polynomial with deg >= 0 has a non-zero leading
 * coefficient. Entries of coeffs above deg are meaningless.
 *
 * Naming: a function returning a DUPFF returns a new record (free it with
 * DUPFFfree); a name ending in the number of polynomial arguments writes into a
 * caller-supplied destination given first (error 4 when it is too small); a name
 * ending in 2 works in place on its first argument. */
struct DUPFFstruct {
    int32_t maxdeg;   /* capacity: coeffs holds maxdeg+1 words; negative: no array */
    int32_t deg;      /* degree; -1 for the zero polynomial */
    FFelem *coeffs;   /* owned; coefficient of x^i at index i */
};
typedef DUPFFstruct *DUPFF;

/* A factor list: each node owns its polynomial. The empty list is null. */
struct DUPFFlistStruct {
    DUPFF poly;                    /* owned */
    int32_t mult;                  /* multiplicity */
    DUPFFlistStruct *next;         /* null at the end */
};
typedef DUPFFlistStruct *DUPFFlist;

/* --- records -------------------------------------------------------------------- */
/* All creators return null when memory is refused (exact/alloc.h: error 3 is reported
 * once, and ExactPoll() stops the computation from then on); an operation refused memory
 * leaves its destination the zero polynomial. */
DUPFF DUPFFnew(int maxdeg);
void DUPFFfree(DUPFF f);
void DUPFFswap(DUPFF f, DUPFF g);
/* A copy of capacity deg f (no array for the zero polynomial). */
DUPFF DUPFFcopy(DUPFF f);
void DUPFFassign(DUPFF dst, DUPFF src);
/* Makes f the polynomial with the given coefficient list (low degree first),
 * reduced mod p; error 4 (f zero) when it does not fit. For tests and glue. */
void DUPFFset_coeffs(DUPFF f, const FFelem *coeffs, int count);

/* --- queries -------------------------------------------------------------------- */
int DUPFFdeg(DUPFF f);
FFelem DUPFFlc(DUPFF f);                   /* 0 for the zero polynomial */
int DUPFFequal(DUPFF f, DUPFF g);
FFelem DUPFFeval(DUPFF f, FFelem x);

/* --- scalars ---------------------------------------------------------------------- */
void DUPFFdiv_const(DUPFF f, FFelem c);    /* error 1 for c = 0 */
void DUPFFmake_monic(DUPFF f);
void DUPFFmul_const(DUPFF f, FFelem c);

/* --- sum, difference, product, powers --------------------------------------------- */
/* Destination forms may alias either argument. */
DUPFF DUPFFadd(DUPFF f, DUPFF g);
DUPFF DUPFFsub(DUPFF f, DUPFF g);
void DUPFFadd3(DUPFF dst, DUPFF f, DUPFF g);
void DUPFFsub3(DUPFF dst, DUPFF f, DUPFF g);
DUPFF DUPFFmul(DUPFF f, DUPFF g);
void DUPFFmul3(DUPFF dst, DUPFF f, DUPFF g);
/* f = f^2 in place; error 4 and f unchanged when maxdeg < 2 deg f. */
void DUPFFsquare(DUPFF f);
/* f^n; the zero polynomial for n < 0 or f zero (error 6 for 0^0). */
DUPFF DUPFFexpt(DUPFF f, int n);
void DUPFFexpt3(DUPFF dst, DUPFF f, int n);
/* dst = f^n for n >= 1 by square-and-multiply; dst distinct from f. */
void DUPFFexpt3_rec(DUPFF dst, DUPFF f, int n);

/* --- row operations --------------------------------------------------------------- */
/* dst[i] += c*src[i] mod p for i = first..last; dst words must be reduced. */
void DUPFFrow_addmul(FFelem *dst, const FFelem *src, int first, int last, FFelem c);
/* dst += c * x^k * src; error 4 (dst unchanged) when it does not fit. */
void DUPFFaddmul_shift(DUPFF dst, DUPFF src, int k, FFelem c);

/* --- division ----------------------------------------------------------------------- */
/* q, r := quotient and remainder of f by g. q and r may be f; q, r and g must be
 * distinct (error 7); error 1 for zero g. */
void DUPFFdiv4(DUPFF q, DUPFF r, DUPFF f, DUPFF g);
DUPFF DUPFFdiv(DUPFF f, DUPFF g);
DUPFF DUPFFrem(DUPFF f, DUPFF g);
void DUPFFrem2(DUPFF f, DUPFF g);           /* f = f mod g */

/* --- greatest common divisor -------------------------------------------------------- */
/* f = gcd(f, g), not made monic (a non-zero constant for coprime inputs); g is
 * left as scratch. */
void DUPFFgcd2(DUPFF f, DUPFF g);
DUPFF DUPFFgcd(DUPFF f, DUPFF g);
/* Returns the (unnormalised) gcd with new cofactors: *s f + *t g = gcd.  Null with *s and
 * *t null when refused. */
DUPFF DUPFFexgcd(DUPFF *s, DUPFF *t, DUPFF f, DUPFF g);

/* --- modular products ----------------------------------------------------------------- */
/* dst = f*g mod m; dst may be f or g but not m (error 13). */
void DUPFFmulmod(DUPFF dst, DUPFF f, DUPFF g, DUPFF m);
/* dst = f^n mod m for n >= 1 (error 12 otherwise), deg f < deg m; dst must hold
 * 2 deg m - 2 and be distinct from f and m.  Zero when the poll stopped it. */
void DUPFFexpt3mod(DUPFF dst, DUPFF f, int n, DUPFF m);

/* ==================================================================================== */
/* Factorisation over the current field                                                 */

/* --- factor lists ---------------------------------------------------------------------- */
DUPFFlist DUPFFlist_new(DUPFF poly, int mult);   /* takes poly; null (poly freed) when refused or poly null */
void DUPFFlist_free_node(DUPFFlist node);
void DUPFFlist_free(DUPFFlist list);
int DUPFFlist_count_from(DUPFFlist list, int start);
int DUPFFlist_length(DUPFFlist list);
DUPFFlist DUPFFlist_append(DUPFFlist list, DUPFFlist tail);
/* Merge of two lists sorted by ascending degree; on ties b's node first. */
DUPFFlist DUPFFlist_merge(DUPFFlist a, DUPFFlist b);
DUPFFlist DUPFFlist_sort(DUPFFlist list);

/* --- squarefree parts ------------------------------------------------------------------- */
/* dst = f'; error 4 (dst unchanged) when it does not fit. */
void DUPFFderiv(DUPFF dst, DUPFF f);
int DUPFFsquarefree_test(DUPFF f);
/* Pairwise coprime squarefree parts with multiplicities, product f up to a
 * constant; empty for constants and zero. Parts are not monic. */
DUPFFlist DUPFFsqfr_decomp(DUPFF f);

/* --- Berlekamp ------------------------------------------------------------------------- */
/* Largest degree whose Berlekamp matrix is built. */
enum { DUPFF_BERLEKAMP_MAXDEG = 32767 };
/* *out := new n*n matrix (row j, column i: coefficient of x^j in x^(p i) mod f,
 * minus 1 on the diagonal), or null for deg f > DUPFF_BERLEKAMP_MAXDEG or when
 * memory runs out. */
void DUPFFberlekamp_matrix(FFelem **out, DUPFF f);
/* Dimension c of the right null space of the nrows x ncols matrix M (destroyed);
 * *out := new array of c basis rows of ncols words (null when c = 0), or -1 with
 * *out null when memory runs out. */
int FFmat_nullspace(FFelem **out, int nrows, int ncols, FFelem *M);
/* Irreducible factors of the squarefree f of positive degree, multiplicity 1 each.
 * Null (a failure: the list of a non-constant f is never empty) after reporting
 * error 3 when deg f exceeds DUPFF_BERLEKAMP_MAXDEG or memory runs out. */
DUPFFlist DUPFFberlekamp_split(DUPFF f);
/* Irreducible factors of f with multiplicities, not sorted, not monic, the
 * leading coefficient not recorded. Null for zero and for constants; null for a
 * non-constant f means failure (reported, as for DUPFFberlekamp_split). */
DUPFFlist DUPFFfactor(DUPFF f);
