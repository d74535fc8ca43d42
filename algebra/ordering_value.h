// Ordering matrices as values of the language: MAT values of integers both ways.
#pragma once

struct olist;
struct ordmat;

/* The rows of a MAT value: n LISTs of n INTs, the pivot column left out; null with
 * math_error when the n^2 slots cannot be had, or with INTERRUPTED. */
olist *ordmat_to_matrix(const ordmat *m);

/* A new matrix from the rows of an n x n MAT value of integers (rows not consumed).
 * Null with math_error: the error of an entry that is no integer, LARGE_ORD_MAT_ENTRY
 * for one outside -32768..32767, ORD_MAT_SINGULAR for a singular matrix (it would make
 * distinct power products equal). A non-singular matrix that is no term ordering is
 * accepted with a warning. */
ordmat *ordmat_from_matrix(const olist *rows, int n);
