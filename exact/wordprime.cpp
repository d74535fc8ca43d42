// Word-size prime fields: a deterministic primality test for 64-bit words and the
// inverse modulo a word prime.
#include "exact/wordprime.h"

static uint64_t powmod(uint64_t a, uint64_t e, uint64_t n)
{
    uint64_t result = 1 % n;
    a %= n;
    for (; e > 0; e >>= 1) {
        if (e & 1) result = (uint64_t)((wp_acc)result * a % n);
        a = (uint64_t)((wp_acc)a * a % n);
    }
    return result;
}

/* Strong probable-prime test of the odd n > 2 to base a. */
static int strong_test(uint64_t a, uint64_t n)
{
    uint64_t d = n - 1;
    int s = 0;
    while ((d & 1) == 0) { d >>= 1; s++; }
    uint64_t x = powmod(a, d, n);
    if (x == 1 || x == n - 1) return 1;
    for (int i = 1; i < s; i++) {
        x = (uint64_t)((wp_acc)x * x % n);
        if (x == n - 1) return 1;
        if (x == 1) return 0;
    }
    return 0;
}

int WPisprime(uint64_t n)
{
    static const uint64_t bases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    if (n < 2) return 0;
    for (uint64_t q : bases) {
        if (n == q) return 1;
        if (n % q == 0) return 0;
    }
    for (uint64_t a : bases)
        if (!strong_test(a, n)) return 0;
    return 1;
}

uint64_t WPprevprime(uint64_t n)
{
    while (n > 2) {
        n--;
        if (WPisprime(n)) return n;
    }
    return 0;
}

uint64_t WPinv(uint64_t a, uint64_t p)
{
    /* extended Euclid; the cofactors stay below p in absolute value, p < 2^63 */
    int64_t r0 = (int64_t)p, r1 = (int64_t)(a % p), u0 = 0, u1 = 1;
    while (r1 != 0) {
        int64_t q = r0 / r1, t = r0 - q * r1;
        r0 = r1;
        r1 = t;
        t = u0 - q * u1;
        u0 = u1;
        u1 = t;
    }
    if (u0 < 0) u0 += (int64_t)p;
    return (uint64_t)u0;
}
