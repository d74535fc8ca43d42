// Groebner bases of zero-dimensional ideals given by commuting multiplication matrices.
#pragma once

#include <cstdint>
#include <gmp.h>

#include "exact/ff.h"
#include "exact/points/ppiter.h"

struct FFmat;
struct QQmat;

/*
 * ns blocks; block k has dimension dims[k] and one d_k x d_k multiplication matrix per
 * variable (they commute); D is the sum of the dimensions.  The vector of a power
 * product t is w(1) = the concatenated initial vectors and w(t) = M_v w(t / x_v)
 * blockwise, v the first variable of t.  The result is the reduced Groebner basis of
 * the polynomials f with f(M) w(1) = 0 in every block: power products are visited in
 * increasing order, and their vectors eliminated as the points' rows are.
 *
 * Meaning of a finished state: the power product of column c is pps[pivot[c]]; the
 * basis element of a leading term t (in gblist) is pps[t] + the sum over c of
 * rows[t][D + c] times the power product of column c.
 */
struct gbm_state {
    int          ns;        /* blocks */
    const int   *dims;      /* ns block dimensions (borrowed) */
    FFelem     **init;      /* per block d_k residues (borrowed) */
    FFmat     ***mats;      /* per block, per variable a d_k x d_k matrix (borrowed) */
    int          n;         /* variables */
    int          cur;       /* power products visited */
    int          capacity;  /* slots, 2D at creation, doubled when full */
    int          nGB;
    int         *gblist;    /* capacity: the index of each leading term, as found */
    int         *pivot;     /* D: the pivot row of each column, -1 when none */
    int        **pps;       /* capacity exponent vectors (owned) */
    int          D;
    int          nstd;      /* standard monomials */
    FFelem     **vecs;      /* capacity vectors of D residues (owned) */
    FFelem     **rows;      /* capacity rows of 2D residues (owned) */
    pp_order_fn  cmp;
    void        *ctx;       /* borrowed; passed to cmp */
    uint64_t    *acc;       /* scratch of 2D words */
};

/* Status: the BM_ codes of exact/points/bm.h (BM_OK, BM_NO_MEMORY, BM_INTERRUPTED,
 * BM_PRIMES_OUT). */
void gbm_state_free(gbm_state *S);   /* the borrowed inputs stay the caller's */

/* Over FF_current (selected by the caller); entries reduced. */
int gbm_FF(gbm_state **S, int n, int ns, const int *dims, FFelem **init, FFmat ***mats,
           pp_order_fn cmp, void *ctx);

/* Over Q: the structure from the first prime at which the data reduce and the solution
 * checks, the coefficients X (nstd x nGB) from one rational system: basis element g is
 * its leading power product plus the sum over j of X[j][g] times the j-th standard
 * monomial, numbered in increasing pivot-column order.  *S and *X on BM_OK. */
int gbm_QQ(gbm_state **S, QQmat **X, int n, int ns, const int *dims, mpq_t **init, QQmat ***mats,
           pp_order_fn cmp, void *ctx);
