// Small primes: primality of words, next and previous prime, and the prime source
// that hands out the primes of multi-modular methods.
#pragma once

#include <cstdint>

/* The primes of the library's prime fields lie below this bound: the product
 * of two residues then fits in 31 bits. */
enum { SMALLPRIME_MAX = 46341 };

/* --- primality ----------------------------------------------------------------- */
/* a^e mod n by recursive halving; e = 1 gives a unreduced. */
uint32_t powmod_small(uint32_t a, uint32_t e, uint32_t n);
/* Strong probable-prime test of n to base a: 1 probable prime, 0 composite. */
int sprp_small(uint32_t a, uint32_t n);
/* 1 when n is prime, else 0: strong tests to bases 2, 5, 7 with their known
 * pseudoprimes listed. */
int isprime_small(uint32_t n);

/* --- neighbours ---------------------------------------------------------------- */
/* Smallest prime above n, or 0 when that prime would exceed SMALLPRIME_MAX. */
uint32_t nextprime_small(uint32_t n);
/* Largest prime below n, or 0 when there is none. */
uint32_t prevprime_small(uint32_t n);

/* --- prime source -------------------------------------------------------------- */
/* Hands out the primes upwards from just above PRIMESOURCE_START to 46337, then
 * downwards from just below it to 2; PRIMESOURCE_START itself never. */
enum { PRIMESOURCE_START = 15451 };
struct primesource {
    int start;    /* PRIMESOURCE_START while ascending, 0 once descending */
    int current;  /* the prime handed out last (PRIMESOURCE_START at first) */
};
/* Null when memory is exhausted; free with primesource_free. */
primesource *primesource_new(void);
void primesource_free(primesource *ps);
/* The next prime; reports error 15 and gives 0 once every prime was used. */
uint32_t primesource_next(primesource *ps);
