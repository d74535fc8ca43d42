// Big-integer routines of the multi-modular methods: Chinese remaindering,
// rational reconstruction, absolute comparisons and logarithms used as size measures.
#pragma once

#include <cstdint>
#include <gmp.h>

/* --- rational reconstruction ----------------------------------------------------- */
/* Finds num/den with den >= 1, gcd(num, den) = 1, num = x*den mod m, den <= D and
 * 2*|num|*D < |m|. Result 0 on success, 1 otherwise (then num and den are either
 * untouched or hold the refused candidate). num and den are caller-initialised. */
int ratrecon(mpz_t num, mpz_t den, const mpz_t D, const mpz_t x, const mpz_t m);
/* ratrecon with D = 2^k. */
int ratrecon_bits(mpz_t num, mpz_t den, int k, const mpz_t x, const mpz_t m);

/* --- Chinese remaindering -------------------------------------------------------- */
/* X (a residue mod M) becomes the residue mod M*p congruent to X mod M and to r
 * mod p, as X + M*d with d in the symmetric range. p must be the prime of
 * FF_current. M = 1 resets X to 0 first. M is unchanged: the caller multiplies it
 * by p. Result 1 when X changed, 0 when X was already r mod p. */
int ZZcrt_step(mpz_t X, const mpz_t M, uint32_t r, uint32_t p);
/* The same with Mp = M mod p (non-zero) supplied, and a caller-initialised scratch. */
int ZZcrt_step_premod(mpz_t X, const mpz_t M, uint32_t r, uint32_t p, mpz_t scratch, uint32_t Mp);

/* --- comparisons ----------------------------------------------------------------- */
/* Sign of |a| - |b|, and of |a| - u. */
int ZZcmpabs(const mpz_t a, const mpz_t b);
int ZZcmpabs_ui(const mpz_t a, unsigned long u);

/* --- logarithms as size measures --------------------------------------------------- */
/* Natural log of |a| from its leading 52 bits; minus infinity for a = 0. */
double ZZlog(const mpz_t a);
/* ZZlog of the numerator minus ZZlog of the denominator. */
double ZZlog_ratio(const mpq_t q);
double log_unsigned(unsigned long x);
/* log(1 + x), by a short series for x <= 0.01. */
double log1p_small(double x);
/* log(exp(a) + exp(b)) without overflow. */
double log_add_exp(double a, double b);
