// Prime fields Z/(p) for p <= 46341, the one current field and its element operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <gmp.h>

/* Elements are the residues 0..p-1 in unsigned words. */
typedef uint32_t FFelem;

/* One prime field. The tables are present exactly when p is odd.
 * log_table[a] (1 <= a < p) is the discrete log of a to the primitive root;
 * exp_table covers two periods (2p-2 entries), so that the sum of two logs
 * indexes it without reduction. */
struct FFstruct {
    uint32_t p;          /* the prime */
    uint32_t *log_table; /* owned; p entries, or null for p = 2 */
    uint32_t *exp_table; /* owned; 2p-2 entries, or null for p = 2 */
    uint32_t maxaccum;   /* products of two residues an accumulator takes between reductions */
    uint32_t reduce;     /* multiple of p below 2^31, subtracted from an accumulator that reached it */
};
typedef FFstruct *FF;

/* The selected field: a copy of the selected record's fields (sharing its
 * tables, so the record must outlive its selection). Every element, word
 * matrix and DUPFF operation reads it. */
extern FFstruct FF_current;

/* --- creation and selection ---------------------------------------------------- */
/* A new field, or null: error 2 for a non-prime or p > 46341, error 3 when the
 * tables cannot be allocated. Never select a null field. */
FF FFctor(uint32_t p);
void FFdtor(FF F);
void FFselect(FF F);
/* Selects the field of the prime p <= 46341 without tables: FF_current gets p,
 * maxaccum and reduce, and FFmul and FFdiv compute directly. For loops over many
 * primes whose few multiplications per prime would not repay building the tables. */
void FFselect_prime(uint32_t p);
uint32_t FFchar(FF F);
/* The bytes of the cached tables that no field uses (at most about 12 MB, the least
 * recently used dropped beyond): kept on purpose, for tests that count the bytes in use. */
size_t FFtables_idle_bytes(void);
/* Smallest primitive root mod p; 1 for p = 2, 0 for a non-prime or p > 46341. */
uint32_t FFprimroot(uint32_t p);

/* --- element operations in FF_current ------------------------------------------ */
static inline FFelem FFadd(FFelem a, FFelem b)
{
    FFelem s = a + b;
    return s >= FF_current.p ? s - FF_current.p : s;
}
static inline FFelem FFsub(FFelem a, FFelem b)
{
    return a >= b ? a - b : FF_current.p + a - b;
}
static inline FFelem FFlog(FFelem a) { return FF_current.log_table[a]; }
static inline FFelem FFexp(uint32_t k) { return FF_current.exp_table[k]; }
static inline FFelem FFmul(FFelem a, FFelem b)
{
    if (FF_current.log_table == nullptr) return (FFelem)((uint64_t)a * b % FF_current.p);
    if (a == 0 || b == 0) return 0;
    return FF_current.exp_table[FF_current.log_table[a] + FF_current.log_table[b]];
}
/* a/b; reports error 1 and gives 0 when b = 0. */
FFelem FFdiv(FFelem a, FFelem b);
/* a times the inverse of b modulo m, for b non-zero and coprime to m. */
FFelem FFdiv_euclid(FFelem a, FFelem b, uint32_t m);
/* a^e for a signed e (negative: power of the inverse, error 1 for a = 0). */
FFelem FFpow(FFelem a, int e);
/* out := q mod p and 1, or 0 with out untouched when p divides the denominator. */
int FFfrom_mpq(FFelem *out, const mpq_t q);
