// Word-size prime fields: primes below 2^60 and exact arithmetic modulo them in
// 64-bit words, with 128-bit products.
#pragma once

#include <cstdint>

/* Residues are 0..p-1 in unsigned 64-bit words. With p < 2^60 a product of two
 * residues is below 2^120, so 255 of them and a residue add up in an unsigned
 * 128-bit accumulator before it must be reduced: a dot product costs one word
 * multiplication a term. */
typedef unsigned __int128 wp_acc;

enum { WP_MAX_BITS = 60, WP_ACC_TERMS = 255 };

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
/* sum a[j] b[j] mod p for residues a[j], b[j], j < len. */
static inline uint64_t WPdot(const uint64_t *a, const uint64_t *b, int len, uint64_t p)
{
    wp_acc acc = 0;
    for (int j = 0; j < len;) {
        const int stop = len - j > WP_ACC_TERMS ? j + WP_ACC_TERMS : len;
        for (; j < stop; j++) acc += (wp_acc)a[j] * b[j];
        acc %= p;
    }
    return (uint64_t)acc;
}
/* The inverse of a modulo p for a not divisible by p. */
uint64_t WPinv(uint64_t a, uint64_t p);
