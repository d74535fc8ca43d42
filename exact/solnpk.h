// p-adic solver of non-singular integer systems (Dixon lifting), and the digit
// helpers it works with.
#pragma once

#include <cstdint>
#include <gmp.h>

struct FFmat;
struct zmat;

/* --- the solver ---------------------------------------------------------------------- */
/* Solves A x = B over Q for a non-singular n x n integer A and one column B (n x 1):
 * x = X / d[0] with X an integer column and d[0] > 0 the least common denominator.
 * A is factored modulo a word prime not dividing det A (a few are tried, downwards
 * from 2^60) and the solution lifted one digit modulo p per step (dixon.h).
 * Result 1 when solved; 0 when A is singular (or, improbably, det A is divisible by
 * every prime tried), when B has more than one column, after error 14 for shapes
 * that do not fit, or when memory runs out or the poll stops it. B is not changed. */
int SOLNPK(zmat *X, mpz_t *d, const zmat *A, zmat *B);

/* --- digits modulo p^2 ------------------------------------------------------------- */
/* For every entry z of Z, with t = z mod p^2 (non-negative, p of FF_current):
 * H := t div p and L := t mod p. L and H are at least Z's shape (error 14
 * otherwise). */
void zmat_split_padic(FFmat *L, FFmat *H, const zmat *Z);
/* P := A B mod p^2 for word matrices with entries below p; shapes as FFmat_mul. */
void FFmat_mul_mod_p2(FFmat *P, const FFmat *A, const FFmat *B);
/* z := sum of digits[i] * base^i for i < k, combining neighbours pairwise. */
void ZZfrom_digits(mpz_t z, uint32_t base, int k, const uint32_t *digits);
