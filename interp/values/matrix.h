// Matrices of values: products, powers, determinants, adjoints, inverses and minors.
#pragma once

struct olist;
struct object;

/*
 * A matrix is the content of a MAT value: an olist of row LISTs, each holding the same
 * number of entries (the column count, read from row 1).  Entries are values of any type;
 * all arithmetic on them goes through the operators on values.  The matrices given are
 * borrowed; a result is new.  Functions that return a list report failures through
 * math_error and return null.
 */

/* --- shape ----------------------------------------------------------------------------- */
int matrix_rows(const olist *m);
int matrix_cols(const olist *m);              /* 0 for a matrix without rows */
/* 1 when every row is a LIST of the column count: the operations below refuse the
 * others (MAT_RECT), since they read every row up to that count. */
int matrix_is_rectangular(const olist *m);
int matrix_is_square(const olist *m);         /* rectangular, at least 1 x 1, rows = cols */
/* 1 when every entry is a RAT or an INT of either kind. */
int matrix_is_rational(const olist *m);

/* --- building ----------------------------------------------------------------------------
 * The list's entries (LISTs, or values that convert to LIST such as VECTORs) as rows, the
 * shorter ones padded at the end with INT 0. Consumes the list; null with the conversion's
 * error in math_error when an entry is not a row. */
olist *matrix_from_rows_padded(olist *list);

/* --- products and powers -------------------------------------------------------------------
 * matrix_mul gives null without an error when the column count of a differs from the row
 * count of b; null with math_error set when an entry's product or sum fails. */
olist *matrix_identity(int n);
olist *matrix_mul(const olist *a, const olist *b);
olist *matrix_power(const olist *m, int k);   /* square m; k <= 0 gives the identity */

/* --- determinants and what is built on them --------------------------------------------------
 * matrix_det returns the determinant (exact routes first for integer, rational and residue
 * entries, cofactor expansion otherwise), an ERROR value when an entry's arithmetic fails, null
 * when m is not square. matrix_det_cofactor is the expansion alone. */
object *matrix_det(const olist *m);
object *matrix_det_cofactor(const olist *m);
olist  *matrix_adjoint(const olist *m);       /* square m; null with math_error on failure */
olist  *matrix_inverse(const olist *m);       /* square m; CANNOT_INV "(det = 0)" when singular */
/* The determinants of all k x k submatrices, row choices varying slowest, each in
 * lexicographic order; BAD_PARAMS when k is below 1 or above the smaller dimension. */
olist  *matrix_minors(const olist *m, int k);

/* The binomial coefficient; -1 when it does not fit a machine integer. */
long math_binomial(int n, int k);
