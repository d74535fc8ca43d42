// Ideals of finite point sets: reduced Groebner basis and separators by Buchberger-Moeller.
#pragma once

#include <cstdint>
#include <gmp.h>

#include "exact/ff.h"
#include "exact/points/ppiter.h"

/*
 * Power products are visited in increasing term order; the evaluation vector of each
 * at the N points is reduced against the rows of the standard monomials found so far,
 * with an augmented part that records the reduction as a combination of them.  A row
 * that reduces to zero gives a basis element with that leading term; a non-zero row
 * becomes a pivot and its power product a standard monomial.
 *
 * Meaning of a finished state:
 *  - the power product of column c is pps[pivot[c]] (projective: of the row whose
 *    pivot column is c within the degree layer concerned);
 *  - the basis element of row t (t in gblist) is pps[t] + sum over c of rows[t][N+c]
 *    times the power product of column c;
 *  - the separator of point c is the polynomial of row pivot[c] (projective: sep[c]):
 *    the sum over c' of rows[r][N+c'] times the power product of column c'; its
 *    evaluation part is the unit vector of c.
 */
struct bm_state {
    int          N;          /* number of points */
    int          n;          /* number of variables */
    int          projective; /* 1 for points of projective space */
    int          npp;        /* power products visited */
    int          capacity;   /* row slots, 2N at creation, doubled when full */
    int          nlayers;    /* highest degree layer reached (projective), else 0 */
    FFelem      *dets;       /* N+1: product of the pivots of each degree layer */
    int          nGB;        /* basis elements */
    int         *gblist;     /* capacity: the row of each basis element, as found */
    int         *pivot;      /* N: the pivot row of each column, -1 when none */
    int         *sep;        /* N separator rows (projective, made at the end), or null */
    int         *pivcol;     /* capacity: each row's pivot column, N for a zero row */
    int        **pps;        /* capacity exponent vectors (owned, ExactMalloc), null unused */
    FFelem     **rows;       /* capacity rows of 2N residues (owned), each null till first used */
    pp_order_fn  cmp;
    void        *ctx;        /* borrowed; passed to cmp */
    uint64_t    *acc;        /* scratch of 2N words for delayed reduction */
};

/* Status of the entry points. */
enum {
    BM_OK = 0,
    BM_REPEATED = 1,       /* two points coincide (projective: are proportional) */
    BM_ZERO_POINT = 2,     /* a projective point is zero */
    BM_NO_MEMORY = 3,
    BM_INTERRUPTED = 4,    /* ExactPoll asked to stop */
    BM_PRIMES_OUT = 5,     /* the small primes ran out */
    BM_INTERNAL = 6,       /* no separator found, or a column left without pivot */
};

/* --- state ------------------------------------------------------------------------ */
bm_state *bm_state_new(int N, int n, pp_order_fn cmp, void *ctx);   /* null: no memory */
void      bm_state_free(bm_state *S);                               /* null ignored */

/* --- over the current prime field ------------------------------------------------- */
/* pts: N rows of n residues of FF_current.  *S gets the finished state (BM_OK only). */
int bm_affine_FF(bm_state **S, int n, int N, FFelem **pts, pp_order_fn cmp, void *ctx);
int bm_projective_FF(bm_state **S, int n, int N, FFelem **pts, pp_order_fn cmp, void *ctx);
/* Checks of the residues: BM_OK, BM_REPEATED or BM_ZERO_POINT (projective), or
 * BM_NO_MEMORY, BM_INTERRUPTED. */
int bm_check_points_FF(int n, int N, FFelem **pts, int projective);

/* 1 when two of the N rows are equal under cmp (a three-way comparison of two row
 * indices), 0 when none are, -1 when ExactPoll asked to stop: sorted, equal rows stand
 * side by side, so N log N comparisons in place of N^2/2. */
int bm_rows_repeat(int N, int (*cmp)(int a, int b, const void *rows), const void *rows);

/* Runs the computation on S with residues of the points; when S holds the power
 * products of an earlier run (another prime) they are replayed first.  Result 0 when
 * the replay gave the same structure, 1 for a fresh structure, -1 when a pivot of the
 * earlier run is lost (an unlucky prime), -2 when the points are not separated,
 * -3 on interruption, -4 when memory runs out, -5 when no separator row exists. */
int bm_run(bm_state *S, FFelem **pts);

/* --- over the rationals ------------------------------------------------------------ */
/*
 * The coefficients of the result: basis element g is the power product of its row
 * plus the sum over c of basis[g][c] times the power product of column c (as read
 * from the state); the separator of point m is the sum over c of seps[m][c] times the
 * power product of column c.
 */
struct bm_result {
    int     N;
    int     nGB;
    mpq_t **basis;   /* nGB rows of N rationals */
    mpq_t **seps;    /* N rows of N rationals */
};
void bm_result_free(bm_result *R);   /* null ignored */

/* pts: N rows of n rationals.  Affine points may have any rational coordinates;
 * projective points are first scaled to primitive integer vectors.  *R and *S get the
 * result and the structure (the state of the last prime) on BM_OK; the caller frees
 * both. */
int bm_affine_QQ(bm_result **R, bm_state **S, int n, int N, mpq_t **pts, pp_order_fn cmp, void *ctx);
int bm_projective_QQ(bm_result **R, bm_state **S, int n, int N, mpq_t **pts, pp_order_fn cmp, void *ctx);

/* --- reading a state -------------------------------------------------------------- */
/* The row whose power product is that of column c for the polynomial of row r. */
int bm_column_row(const bm_state *S, int r, int c);
/* The row of the separator of point m. */
int bm_separator_row(const bm_state *S, int m);

/* The BM_ status of a bm_run result (0, 1 and -1 are BM_OK). */
int bm_status_of_walk(int r);
