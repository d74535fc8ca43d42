// Word-size prime fields: primes below 2^62 and exact arithmetic modulo them in
// 64-bit words, with 128-bit products.
#pragma once

#include <cstdint>

/* Residues are 0..p-1 in unsigned 64-bit words. With p < 2^62 a product of two
 * residues is below 2^124, so sixteen of them add up in an unsigned 128-bit
 * accumulator before it must be reduced, and 2p - 1 still fits a signed word. */
typedef unsigned __int128 wp_acc;

enum { WP_MAX_BITS = 62, WP_ACC_TERMS = 16 };

/* --- primes -------------------------------------------------------------------- */
/* 1 when n is prime: strong tests to the first twelve prime bases, which decide
 * every n below 2^64. */
int WPisprime(uint64_t n);
/* The largest prime below n, or 0 when there is none. */
uint64_t WPprevprime(uint64_t n);

/* --- arithmetic modulo p --------------------------------------------------------- */
static inline uint64_t WPadd(uint64_t a, uint64_t b, uint64_t p)
{
    uint64_t s = a + b;
    return s >= p ? s - p : s;
}
static inline uint64_t WPsub(uint64_t a, uint64_t b, uint64_t p)
{
    return a >= b ? a - b : a + p - b;
}
static inline uint64_t WPmul(uint64_t a, uint64_t b, uint64_t p)
{
    return (uint64_t)((wp_acc)a * b % p);
}
/* The companion of a fixed factor w < p for WPmul_fixed: floor(w 2^64 / p). */
static inline uint64_t WPfixed(uint64_t w, uint64_t p)
{
    return (uint64_t)(((wp_acc)w << 64) / p);
}
/* a w mod p for a < 2^64 and the companion wc of w: two multiplications and no
 * division (Shoup's method; the estimate of the quotient is off by at most one). */
static inline uint64_t WPmul_fixed(uint64_t a, uint64_t w, uint64_t wc, uint64_t p)
{
    uint64_t q = (uint64_t)(((wp_acc)wc * a) >> 64);
    uint64_t r = a * w - q * p;
    return r >= p ? r - p : r;
}
/* The inverse of a modulo p for a not divisible by p. */
uint64_t WPinv(uint64_t a, uint64_t p);
