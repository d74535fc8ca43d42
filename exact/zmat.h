// Matrices of big integers: elementary operations, exact determinants and
// integer left kernels.
#pragma once

#include <gmp.h>

struct FFmat;

/* Every entry is an initialised GNU MP integer (0 at creation). Operations that
 * write into a zmat expect it to exist with the right shape; none reallocates it. */
struct zmat {
    mpz_t **rows;  /* owned; nrows row pointers, each to ncols owned integers */
    int nrows;     /* >= 0 */
    int ncols;     /* >= 0 */
};

/* --- creation and release ------------------------------------------------------ */
/* A new nrows x ncols matrix of zeros; null only for negative dimensions or when
 * memory runs out. The caller frees it with zmat_free. */
zmat *zmat_new(int nrows, int ncols);
void zmat_free(zmat *A);

/* --- elementary operations --------------------------------------------------------- */
/* Exchange two rows (their pointers) or two columns; error 14 and no change for an
 * index outside the matrix. */
void zmat_swap_rows(zmat *A, int i, int j);
void zmat_swap_cols(zmat *A, int i, int j);
/* W := A mod p (non-negative residues, p of FF_current); error 14 when the shapes
 * differ. */
void zmat_reduce_mod_p(FFmat *W, const zmat *A);
/* Z := the words of W as non-negative integers; error 14 when the shapes differ. */
void zmat_from_FFmat(zmat *Z, const FFmat *W);
/* P := A B. P has A's rows and B's columns and is distinct from A and B;
 * error 14 and no change otherwise. */
void zmat_mul(zmat *P, const zmat *A, const zmat *B);
/* P := A W, the words of W taken as non-negative integers; shapes as zmat_mul. */
void zmat_mul_wordmat(zmat *P, const zmat *A, const FFmat *W);

/* --- size bounds ------------------------------------------------------------------- */
/* Natural log of the Euclidean norm of row i; -49.5 for a zero row. */
double zmat_row_norm_log(const zmat *A, int i);
/* Natural log of the Hadamard bound of a square A (the smaller of the products of
 * the row norms and of the column norms); 0 when A is not square. */
double zmat_hadamard_log(const zmat *A);
/* The same for the leading k x k block; 0 when A is smaller than that. */
double zmat_hadamard_log_minor(const zmat *A, int k);

/* --- determinants ------------------------------------------------------------------ */
/* d := det A for a square A, from determinants modulo primes up to the Hadamard
 * bound. Result 1, or 0 with d := 0 when the primes run out. */
int zmat_det_multimodular(mpz_t d, const zmat *A);
/* d := det A for a square A, by the p-adic solver or by primes, whichever the
 * size of A suits; A is returned unchanged. Result 1; 0 with d := 0 after error 14
 * for a non-square A or when the primes run out (error 15). */
int zmat_det(mpz_t d, zmat *A);

/* --- integer left kernel --------------------------------------------------------- */
/* The row chosen as pivot in column c among the rows i with used[i] = 0 and a
 * non-zero entry there: uniformly at random among them, the one of largest
 * absolute value excepted unless it is the only one; -1 when there is none. */
int zmat_pivot_row(const zmat *A, int c, const int *used);
/* Reduces A (m x n) in place by unimodular row operations and creates *T, m x m:
 * its first k rows are a basis of the lattice {y in Z^m : y A = 0}, k the result.
 * The caller frees *T (and A). Result -1 and *T null when memory runs out. */
int zmat_left_kernel(zmat **T, zmat *A);
/* The same basis alone: *K := the k x m matrix of the first k rows that
 * zmat_left_kernel would give (null when k = 0), built from the recorded row
 * operations for those rows only. Result k, or -1 and *K null when memory runs out
 * or the poll stops it. The caller frees *K (and A). */
int zmat_left_kernel_basis(zmat **K, zmat *A);
