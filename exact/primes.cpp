// Small primes: strong probable-prime test, wheel steps to the neighbouring primes,
// and the prime source of the multi-modular methods.
#include "exact/primes.h"

#include <cstdlib>
#include <vector>

#include "exact/alloc.h"
#include "exact/errors.h"

uint32_t powmod_small(uint32_t a, uint32_t e, uint32_t n)
{
    if (e == 0) return 1;
    if (e == 1) return a;
    uint64_t d = powmod_small((uint32_t)((uint64_t)a * a % n), e / 2, n);
    return (e & 1) ? (uint32_t)(a * d % n) : (uint32_t)d;
}

int sprp_small(uint32_t a, uint32_t n)
{
    if (n <= 1 || a % n == 0) return 0;
    uint32_t d = n - 1;
    int s = 0;
    while ((d & 1) == 0) { d >>= 1; s++; }
    uint64_t x = powmod_small(a, d, n);
    if (x == 1 || x == n - 1) return 1;
    for (int i = 0; i < s; i++) {
        x = x * x % n;
        if (x == n - 1) return 1;
        if (x == 1) return 0;
    }
    return 0;
}

/* Primality of every n up to SMALLPRIME_MAX, sieved on first use: the multi-modular
 * loops ask for the next prime thousands of times a computation. */
static const std::vector<bool> &small_sieve(void)
{
    static const std::vector<bool> sieve = [] {
        std::vector<bool> s(SMALLPRIME_MAX + 1, true);
        s[0] = s[1] = false;
        for (uint32_t i = 2; i * i <= SMALLPRIME_MAX; i++)
            if (s[i])
                for (uint32_t j = i * i; j <= SMALLPRIME_MAX; j += i) s[j] = false;
        return s;
    }();
    return sieve;
}

int isprime_small(uint32_t n)
{
    if (n <= SMALLPRIME_MAX) return small_sieve()[n] ? 1 : 0;
    /* the composites below 2^32 that pass the strong tests to bases 2, 5 and 7 */
    static const uint32_t pseudoprimes[] = {746331041u, 2840871041u, 3014101261u, 3215031751u};
    for (uint32_t q : pseudoprimes)
        if (n == q) return 0;
    if (n == 2 || n == 3 || n == 5 || n == 7) return 1;
    if (n <= 10) return 0;
    return sprp_small(2, n) && sprp_small(5, n) && sprp_small(7, n);
}

/* Distance from residue r mod 30 to the next (previous) residue prime to 30. */
static const uint32_t wheel_up[30] = {
    1, 6, 5, 4, 3, 2, 1, 4, 3, 2, 1, 2, 1, 4, 3, 2, 1, 2, 1, 4, 3, 2, 1, 6, 5, 4, 3, 2, 1, 2};
static const uint32_t wheel_down[30] = {
    1, 2, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 1, 2, 1, 2, 3, 4, 1, 2, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6};

uint32_t nextprime_small(uint32_t n)
{
    if (n <= 1) return 2;
    if (n == 2) return 3;
    if (n <= 4) return 5;
    if (n >= SMALLPRIME_MAX) return 0;
    uint32_t r = n % 30;
    do {
        uint32_t step = wheel_up[r];
        n += step;
        if (n > SMALLPRIME_MAX) return 0;
        r = (r == 29) ? 1 : r + step;
    } while (!isprime_small(n));
    return n;
}

uint32_t prevprime_small(uint32_t n)
{
    if (n <= 2) return 0;
    if (n == 3) return 2;
    if (n <= 5) return 3;
    if (n <= 7) return 5;
    int r = (int)(n % 30);
    do {
        uint32_t step = wheel_down[r];
        n -= step;
        r -= (int)step;
        if (r < 0) r += 30;
    } while (!isprime_small(n));
    return n;
}

primesource *primesource_new(void)
{
    primesource *ps = (primesource *)ExactMalloc(sizeof *ps);
    if (ps == nullptr) return nullptr;
    ps->start = PRIMESOURCE_START;
    ps->current = PRIMESOURCE_START;
    return ps;
}

void primesource_free(primesource *ps) { ExactFree(ps); }

uint32_t primesource_next(primesource *ps)
{
    if (ps->start != 0) {
        uint32_t p = nextprime_small((uint32_t)ps->current);
        if (p != 0) { ps->current = (int)p; return p; }
        ps->current = ps->start;
        ps->start = 0;
    }
    ps->current = (int)prevprime_small((uint32_t)ps->current);
    if (ps->current == 0) report_error(ERR_PRIMES_EXHAUSTED);
    return (uint32_t)ps->current;
}
