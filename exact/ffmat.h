// Matrices of words over the current prime field: products, determinant and a
// Gauss-Jordan solver that keeps track of the pivot columns.
#pragma once

#include <cstdint>

/* Entries are residues 0..p-1 of the prime of FF_current between operations;
 * inside an elimination they may exceed p (delayed reduction: sums of products
 * are brought back by one subtraction of FF_current.reduce every
 * FF_current.maxaccum products). Entries are not initialised at creation.
 * Rows are allocated one by one, so that rows are exchanged by their pointers. */
struct FFmat {
    uint32_t **rows;  /* owned; nrows row pointers, each to ncols owned words */
    int nrows;        /* > 0 */
    int ncols;        /* > 0 */
};

/* --- creation and release ------------------------------------------------------ */
/* Null when a dimension is 0 or negative, or when memory runs out. */
FFmat *FFmat_new(int nrows, int ncols);
/* The n x n identity, or null as for FFmat_new. */
FFmat *FFmat_identity(int n);
void FFmat_free(FFmat *W);

/* A new transposed matrix, or null when memory runs out. */
FFmat *FFmat_transpose(const FFmat *W);

/* --- products -------------------------------------------------------------------- */
/* P := A B mod p. P has A's rows and B's columns and is distinct from A and B.
 * Error 14 (P unchanged) when the shapes do not fit. Entries of A and B must be
 * reduced.  Each of these eliminations and products looks at ExactPoll once a row or
 * column, and stops short when it asks: the result is then meaningless (a kernel null). */
void FFmat_mul(FFmat *P, const FFmat *A, const FFmat *B);
/* y := A x mod p for word arrays x of A's column count and y of its row count. */
void FFmat_mul_vec(uint32_t *y, const FFmat *A, const uint32_t *x);

/* --- elimination ------------------------------------------------------------------- */
/* det A mod p for a square A; destroys A. Error 14 and 0 when A is not square. */
uint32_t FFmat_det(FFmat *A);

/* Flags returned by FFmat_echelon. */
enum {
    FFMAT_PIVOT_MISSING = 1,  /* a column flagged in piv has no pivot for this prime */
    FFMAT_PIVOT_NEW     = 2   /* a column not flagged in piv has a pivot: now flagged */
};
/* Solves A X = B mod p by Gauss-Jordan elimination, destroying A and B.
 * A is m x n, B m x r, X n x r; piv holds n flags owned by the caller and kept
 * across calls (set for the pivot columns seen so far). Column c of X gets one
 * solution with the free components 0, or, when the column is inconsistent
 * modulo p, the marker X[0][c] = p and nothing else. Returns the FFMAT_PIVOT_*
 * flags; error 14 and 0, nothing changed, when the shapes do not fit. */
int FFmat_echelon(FFmat *X, int *piv, FFmat *A, FFmat *B);

/* Rows: a basis of {v : W v = 0 mod p}, one row of W's column count per free column
 * of W, or null when the kernel is trivial (or memory runs out). Destroys W. */
FFmat *FFmat_kernel(FFmat *W);
