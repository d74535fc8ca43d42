// Matrices of rationals: creation, swaps, products, reduction modulo the current
// prime, and the multi-modular solver of rational systems.
#pragma once

#include <gmp.h>

struct FFmat;

/* Every entry is an initialised GNU MP rational in canonical form (0 at creation),
 * except a solver's no-solution mark (see QQmat_solve_multimodular). */
struct QQmat {
    mpq_t **rows;  /* owned; nrows row pointers, each to ncols owned rationals */
    int nrows;     /* >= 0 */
    int ncols;     /* >= 0 */
};

/* --- creation and release ------------------------------------------------------ */
/* A new matrix of zeros; null only for negative dimensions or when memory is refused. */
QQmat *QQmat_new(int nrows, int ncols);
void QQmat_free(QQmat *Q);

/* --- elementary operations --------------------------------------------------------- */
/* Error 14 and no change for an index outside the matrix. */
void QQmat_swap_rows(QQmat *Q, int i, int j);
void QQmat_swap_cols(QQmat *Q, int i, int j);
/* W := Q mod p entry by entry (p of FF_current). Result 1; 0 as soon as p divides
 * a denominator (W then partly written); error 14 and 0 when the shapes differ. */
int QQmat_reduce_mod_p(FFmat *W, const QQmat *Q);
/* P := A B; P distinct from A and B; error 14 and no change when shapes do not fit.
 * Stops at ExactPoll between rows, P then incomplete. */
void QQmat_mul(QQmat *P, const QQmat *A, const QQmat *B);
/* y := A x for arrays of initialised rationals, x of A's column count and y of its
 * row count. */
void QQmat_mul_vec(mpq_t *y, const QQmat *A, const mpq_t *x);

/* --- multi-modular solving ------------------------------------------------------- */
/* Solves A X = B over Q column by column (A m x n, B m x r, X n x r, all given),
 * from solutions modulo primes folded by Chinese remaindering and rebuilt by
 * rational reconstruction. Column c of X gets a solution with the free components
 * 0, or, when it has none, the mark: X[0][c] with denominator 0 (test it with
 * QQmat_column_unsolvable before reading the column). A and B are not changed.
 * Result the rank of A; -1 after error 14 for shapes that do not fit, or when
 * primes or memory run out (X then holds nothing usable). */
int QQmat_solve_multimodular(QQmat *X, const QQmat *A, const QQmat *B);
/* 1 when column c of a solver's result is marked as having no solution. */
int QQmat_column_unsolvable(const QQmat *X, int c);
/* Log of a size bound of the entries of A, for the solver's stopping rule. */
double QQmat_log_bound(const QQmat *A);
