// Prime fields: construction with log and exp tables, selection, and the element
// operations that are not inlined in the header.
#include "exact/ff.h"

#include <cstdlib>

#include "exact/alloc.h"
#include "exact/errors.h"
#include "exact/primes.h"

FFstruct FF_current;

/* Distinct prime factors of p-1 found by the last FFprimroot, ended by 1;
 * p-1 < 46341 has at most 6 of them. */
static uint32_t primroot_factors[8];

static void list_prime_factors(uint32_t n)
{
    int count = 0;
    /* trial division by 2 and the odd numbers: a composite q never divides what is left */
    for (uint32_t q = 2; q * q <= n; q += q == 2 ? 1 : 2) {
        if (n % q != 0) continue;
        primroot_factors[count++] = q;
        do n /= q; while (n % q == 0);
    }
    if (n > 1) primroot_factors[count++] = n;
    primroot_factors[count] = 1;
}

uint32_t FFprimroot(uint32_t p)
{
    if (p == 2) return 1;
    if (p > SMALLPRIME_MAX || !isprime_small(p)) return 0;
    list_prime_factors(p - 1);
    for (uint32_t g = 2;; g++) {
        int is_root = 1;
        for (int i = 0; primroot_factors[i] != 1 && is_root; i++)
            if (powmod_small(g, (p - 1) / primroot_factors[i], p) == 1) is_root = 0;
        if (is_root) return g;
    }
}

/* Fills both tables from the primitive root g, using g^h = -1 with h = (p-1)/2. */
static void fill_tables(FF F)
{
    uint32_t p = F->p, g = FFprimroot(p), h = (p - 1) / 2, c = 1;
    for (uint32_t i = 0; i < h; i++) {
        F->log_table[c] = i;
        F->log_table[p - c] = h + i;
        F->exp_table[i] = c;
        F->exp_table[h + i] = p - c;
        F->exp_table[2 * h + i] = c;
        F->exp_table[3 * h + i] = p - c;
        c = c * g % p;      /* below p^2 < 2^31 */
    }
}

/* The two accumulator constants of a field record. */
static void set_accumulator_limits(FFstruct *F, uint32_t p)
{
    F->p = p;
    F->maxaccum = (UINT32_MAX / p / p) >> 1;
    F->reduce = ((UINT32_MAX / p) >> 1) * p;
}

/* --- the tables of recent primes ---------------------------------------------------
 * Multi-modular methods make a field per prime, and call after call meet the same
 * primes: the tables stay here after their last field is destroyed, and the least
 * recently used are dropped once the idle ones hold more than TABLE_IDLE_BYTES. */
enum { TABLE_SLOTS = 512 };
static const size_t TABLE_IDLE_BYTES = (size_t)12 << 20;
struct table_slot {
    uint32_t p;             /* 0 for a free slot */
    uint32_t *log_table, *exp_table;
    unsigned users;         /* fields alive that share the tables */
    uint64_t stamp;         /* last use */
};
static table_slot table_slots[TABLE_SLOTS];
static uint16_t slot_of[SMALLPRIME_MAX + 1];     /* 1 + the slot of p's tables, 0 for none */
static uint64_t table_clock;

static size_t table_bytes(uint32_t p) { return (3 * (size_t)p - 2) * sizeof(uint32_t); }

static void slot_release(table_slot *s)
{
    slot_of[s->p] = 0;
    ExactFree(s->log_table);
    ExactFree(s->exp_table);
    *s = table_slot{};
}

/* Drops idle tables, least recently used first, until at most keep bytes are idle and
 * a slot is free. */
static void tables_trim(size_t keep)
{
    for (;;) {
        size_t idle = 0;
        table_slot *oldest = nullptr, *empty = nullptr;
        for (table_slot &s : table_slots) {
            if (s.p == 0) { empty = &s; continue; }
            if (s.users != 0) continue;
            idle += table_bytes(s.p);
            if (oldest == nullptr || s.stamp < oldest->stamp) oldest = &s;
        }
        if (oldest == nullptr || (idle <= keep && empty != nullptr)) return;
        slot_release(oldest);
    }
}

/* The cached tables of p, or new ones cached when a slot is free; 0 when memory runs
 * out. A field that finds no slot owns its tables. */
static int tables_attach(FF F)
{
    uint32_t p = F->p;
    if (slot_of[p] != 0) {
        table_slot &s = table_slots[slot_of[p] - 1];
        s.users++;
        s.stamp = ++table_clock;
        F->log_table = s.log_table;
        F->exp_table = s.exp_table;
        return 1;
    }
    tables_trim(TABLE_IDLE_BYTES - table_bytes(p));
    F->log_table = (uint32_t *)ExactMalloc(p * sizeof(uint32_t));
    F->exp_table = (uint32_t *)ExactMalloc((2 * p - 2) * sizeof(uint32_t));
    if (F->log_table == nullptr || F->exp_table == nullptr) return 0;
    fill_tables(F);
    for (int i = 0; i < TABLE_SLOTS; i++)
        if (table_slots[i].p == 0) {
            table_slots[i] = table_slot{p, F->log_table, F->exp_table, 1, ++table_clock};
            slot_of[p] = (uint16_t)(i + 1);
            break;
        }
    return 1;
}

size_t FFtables_idle_bytes(void)
{
    size_t idle = 0;
    for (const table_slot &s : table_slots)
        if (s.p != 0 && s.users == 0) idle += table_bytes(s.p);
    return idle;
}

/* 1 when F's tables belong to the cache (one user fewer now). */
static int tables_detach(FF F)
{
    if (F->log_table == nullptr || slot_of[F->p] == 0) return 0;
    table_slot &s = table_slots[slot_of[F->p] - 1];
    if (s.log_table != F->log_table) return 0;
    s.users--;
    return 1;
}

FF FFctor(uint32_t p)
{
    if (p > SMALLPRIME_MAX || !isprime_small(p)) {
        report_error(ERR_FF_BAD_PRIME);
        return nullptr;
    }
    FF F = (FF)ExactCalloc(1, sizeof *F);
    if (F == nullptr) return nullptr;   /* refused (reported by the hook) */
    set_accumulator_limits(F, p);
    if (p == 2) return F;
    if (!tables_attach(F)) {   /* refused */
        FFdtor(F);
        return nullptr;
    }
    return F;
}

void FFdtor(FF F)
{
    if (F == nullptr) return;
    if (!tables_detach(F)) {
        ExactFree(F->log_table);
        ExactFree(F->exp_table);
    }
    ExactFree(F);
}

void FFselect(FF F) { FF_current = *F; }

void FFselect_prime(uint32_t p)
{
    FF_current.log_table = nullptr;
    FF_current.exp_table = nullptr;
    set_accumulator_limits(&FF_current, p);
}

uint32_t FFchar(FF F) { return F->p; }

FFelem FFdiv_euclid(FFelem a, FFelem b, uint32_t m)
{
    /* magnitudes of the cofactors of b; their signs alternate */
    uint64_t r0 = m, r1 = b, u0 = 0, u1 = 1;
    while (r1 > 1) {
        uint64_t q = r0 / r1;
        r0 -= q * r1;
        u0 += q * u1;
        if (r0 == 0) break;
        q = r1 / r0;
        r1 -= q * r0;
        u1 += q * u0;
    }
    if (r1 == 1) return (FFelem)(a * (u1 % m) % m);
    return (FFelem)(a * ((m - u0 % m) % m) % m);
}

FFelem FFdiv(FFelem a, FFelem b)
{
    if (b == 0) { report_error(ERR_DIV_BY_ZERO); return 0; }
    if (a == 0) return 0;
    uint32_t p = FF_current.p;
    if (FF_current.log_table != nullptr)
        return FF_current.exp_table[FF_current.log_table[a] + (p - 1) - FF_current.log_table[b]];
    if (p == 2) return 1;
    return FFdiv_euclid(a, b, p);
}

FFelem FFpow(FFelem a, int e)
{
    uint64_t n = (uint64_t)(e < 0 ? -(int64_t)e : e);
    if (e < 0) a = FFdiv(1, a);
    if (n == 0) return 1;
    if (a <= 1 || n == 1) return a;
    uint32_t p = FF_current.p;
    if (FF_current.log_table != nullptr)
        return FF_current.exp_table[(n % (p - 1)) * FF_current.log_table[a] % (p - 1)];
    FFelem result = 1;
    for (; n > 0; n >>= 1) {
        if (n & 1) result = FFmul(result, a);
        a = FFmul(a, a);
    }
    return result;
}

int FFfrom_mpq(FFelem *out, const mpq_t q)
{
    uint32_t p = FF_current.p;
    if (mpz_cmp_ui(mpq_denref(q), 1) == 0) {      /* integers: no inverse to take */
        *out = mpz_sgn(mpq_numref(q)) == 0 ? 0 : (FFelem)mpz_fdiv_ui(mpq_numref(q), p);
        return 1;
    }
    FFelem d = (FFelem)mpz_fdiv_ui(mpq_denref(q), p);
    if (d == 0) return 0;
    *out = FFdiv((FFelem)mpz_fdiv_ui(mpq_numref(q), p), d);
    return 1;
}
