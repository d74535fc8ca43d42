// Products of polynomials: the choice of route, and the general route summing every pairwise product into a table.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/poly.h"
#include "algebra/poly_mul_sums.h"
#include "algebra/pp.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"

/*
 * Summing the partial products t*q as polynomials makes a term for every pair of terms
 * and merges the same terms again and again.  Here each pairwise product is added
 * straight into the coefficient of its power product in a table, and terms are made at
 * the end, one per power product of the result: a dense product of n*m pairs and k
 * result terms takes k terms from the pool, not n*m, and compares power products only
 * in the final sort.
 *
 * Keys.  When every exponent is non-negative and the box of possible product exponents
 * has fewer than 2^62 points, a power product is keyed by its index in that box (mixed
 * radix): the key of a product is the sum of the keys, equal keys are equal power
 * products, and the entries are read back from the key.  The table size is prime and
 * each factor's key is reduced once, so the home slot of a product is a sum too; with
 * the second factor's terms in key order, the slots of one row of products follow each
 * other in memory.  Other power products (negative entries, huge boxes) are hashed and
 * compared entry by entry.  (bench/algebra/poly_bench.cpp: the dense product
 * f*(f+1), f = (1+x+y+z+t)^20.)
 *
 * Sums.  Over Z and Q each factor is first made integral (times the lcm of its
 * denominators), and the table sums integers: 128-bit ones when every coefficient fits
 * 64 bits and no sum of products can reach 2^126, GNU MP integers by fused
 * multiply-adds otherwise; each result coefficient is made at the end, divided by the
 * two lcms.  The sums are the same exact ones, without a rational operation (gcds) or a
 * temporary for every pair.  On the dense product above, Q took 14.7 s through the
 * family's rational arithmetic, 7 s through its shortcut for integers, and 2.4 s with
 * 128-bit sums, as Z/(32003) does; with every coefficient times 10^20 (GNU MP sums)
 * 7.3 s became 5.1 s, and divided by 3 (fractions made integral) 7.1 s became 2.2 s.
 *
 * This table is the general route: any ordering, negative entries, every family.  Where
 * the ordering has a packing and the family is Z/(p), Z or Q, poly_mul takes the packed
 * route instead (poly_mul_packed.cpp), which gives the same polynomial in the same order
 * without a table or a sort.
 *
 * The exponents are added without overflow checks: callers check the degrees first
 * (poly_product_fits).
 */

struct product_factor {
    coeff       c;       /* borrowed */
    const int  *pp;      /* borrowed */
    uint64_t    key;     /* box index (packed keys only) */
    size_t      home;    /* key modulo the table size */
    mpz_srcptr  z;       /* integer sums: c times its side's lcm; borrowed from the side */
    int64_t     value;   /* SUM_INT128: z as a machine integer */
};

/* The multiplier of a row of products: a factor's coefficient in each form. */
struct product_multiplier {
    coeff      c;
    __int128   value;
    mpz_srcptr z;
};

struct product_slot {
    uint64_t key;   /* the packed key + 1, or the hash with the low bit set; 0 when empty */
    coeff    c;     /* owned once the slot is used; unused with integer sums */
};

struct product_table {
    std::vector<product_slot> slots;     /* a prime number of them */
    std::vector<int> entries;            /* hashed keys: n entries a slot */
    std::vector<__int128> sums;          /* SUM_INT128: the sum of each slot */
    std::vector<__mpz_struct> big_sums;  /* SUM_MPZ: the sum of each used slot (initialised) */
    integer_sums ints;                   /* integer sums: the factors and the scale */
    sum_kind kind;
    std::vector<uint64_t> stride;        /* packed keys: weight of each indeterminate */
    std::vector<uint64_t> extent;        /* packed keys: values of each entry */
    std::vector<product_factor> *rows[2] = {};   /* factors whose homes follow the size */
    std::vector<int> scratch;            /* entries of the product being placed */
    size_t used = 0;
    bool   packed;
    int    n;
    coeff  product;                      /* work coefficient */
    ring  *r;
};

/* --- keys ---------------------------------------------------------------------------------- */

/* Fills the strides when the products of p and q fit a box of fewer than 2^62 points. */
static bool choose_packing(product_table *table, const poly *p, const poly *q)
{
    int n = table->n;
    std::vector<int> high_p(n + 1, 0), high_q(n + 1, 0);
    for (int pass = 0; pass < 2; pass++)
        for (const term *t = pass ? q : p; t; t = t->next)
            for (int i = 1; i <= n; i++) {
                if (t->pp[i] < 0) return false;
                std::vector<int> &high = pass ? high_q : high_p;
                high[i] = std::max(high[i], t->pp[i]);
            }
    table->stride.assign(n + 1, 0);
    table->extent.assign(n + 1, 0);
    uint64_t size = 1;
    for (int i = 1; i <= n; i++) {
        table->stride[i] = size;
        table->extent[i] = (uint64_t)high_p[i] + high_q[i] + 1;
        if (size > (UINT64_C(1) << 62) / table->extent[i]) return false;
        size *= table->extent[i];
    }
    return true;
}

static uint64_t packed_key(const product_table *table, const int *pp)
{
    uint64_t key = 0;
    for (int i = 1; i <= table->n; i++) key += (uint64_t)pp[i] * table->stride[i];
    return key;
}

static uint64_t hashed_key(const int *pp, int n)
{
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int i = 1; i <= n; i++) h = (h ^ (uint32_t)pp[i]) * 0x100000001B3ull;
    return (h ^ (h >> 31)) | 1;
}

/* --- the table -------------------------------------------------------------------------------- */

static size_t prime_at_least(size_t n)
{
    while (!int_is_prime((int)n)) n++;
    return n;
}

static void rehome(product_table *table)
{
    size_t size = table->slots.size();
    for (auto *row : table->rows)
        if (row)
            for (product_factor &f : *row) f.home = f.key % size;
}

static void table_resize(product_table *table, size_t size)
{
    table->slots.assign(size, product_slot{0, 0});
    if (!table->packed) table->entries.assign(size * table->n, 0);
    if (table->kind == SUM_INT128) table->sums.assign(size, 0);
    if (table->kind == SUM_MPZ) table->big_sums.assign(size, __mpz_struct{});
    rehome(table);
}

static void table_clear_work(product_table *table);

/* extra_bits: 1 when a product may be doubled (squares), else 0.  Refused, it leaves
   nothing to clear. */
static void table_init(product_table *table, const poly *p, const poly *q, int extra_bits, ring *r)
{
    table->r = r;
    table->n = r->nvars;
    table->packed = choose_packing(table, p, q);
    table->kind = integer_sums_init(&table->ints, p, q, extra_bits, r);
    {
        on_refusal release([table] { integer_sums_clear(&table->ints); });
        r->ops.init(&table->product);
    }
    on_refusal release([table] { table_clear_work(table); });   /* no sums yet */
    table->scratch.assign(r->nvars + 1, 0);
    table_resize(table, prime_at_least(2 * (size_t)(poly_len(p) + poly_len(q)) + 17));
}

/* The factors of p, whose integers (for integer sums) are in side. */
static std::vector<product_factor> factors_of(const product_table *table, const poly *p,
                                              const integer_side *side)
{
    std::vector<product_factor> factors;
    size_t k = 0;
    for (const term *t = p; t; t = t->next, k++) {
        mpz_srcptr z = table->kind == SUM_COEFF ? nullptr : &side->values[k];
        int64_t value = table->kind == SUM_INT128 ? mpz_get_si(z) : 0;
        factors.push_back({t->c, t->pp, table->packed ? packed_key(table, t->pp) : 0, 0, z, value});
    }
    std::sort(factors.begin(), factors.end(),
              [](const product_factor &a, const product_factor &b) { return a.key < b.key; });
    return factors;
}

/* Probe i of a search looks at home + i^2 (modulo the size).  Packed keys fill long
 * runs of neighbouring slots, and stepping one slot at a time walked along them: with
 * these steps the dense product went from 2.3 s to 1.3 s over Z/(32003), from 2.4 s to
 * 1.2 s over Q.  With a prime size and the table at most half full (before each
 * insertion), the first (size+1)/2 probes are distinct and one of them is empty. */
static size_t next_probe(size_t h, size_t i, size_t size)
{
    h += 2 * i - 1;
    return h >= size ? h - size : h;
}

static size_t find_packed(const product_table *table, uint64_t stored, size_t h)
{
    size_t size = table->slots.size();
    for (size_t i = 1; table->slots[h].key && table->slots[h].key != stored; i++) h = next_probe(h, i, size);
    return h;
}

static size_t find_hashed(const product_table *table, const int *entries, uint64_t key)
{
    size_t size = table->slots.size(), h = key % size;
    int n = table->n;
    for (size_t i = 1; table->slots[h].key &&
                       (table->slots[h].key != key ||
                        !std::equal(entries, entries + n, &table->entries[h * n]));
         i++)
        h = next_probe(h, i, size);
    return h;
}

static void table_grow(product_table *table)
{
    std::vector<product_slot> old_slots;
    std::vector<int> old_entries;
    std::vector<__int128> old_sums;
    std::vector<__mpz_struct> old_big_sums;   /* moved bitwise: a GNU MP integer has no self-pointer */
    old_slots.swap(table->slots);
    old_entries.swap(table->entries);
    old_sums.swap(table->sums);
    old_big_sums.swap(table->big_sums);
    try {
        table_resize(table, prime_at_least(2 * old_slots.size() + 1));
    } catch (const std::bad_alloc &) {   /* the table as it was, for the caller to free */
        old_slots.swap(table->slots);
        old_entries.swap(table->entries);
        old_sums.swap(table->sums);
        old_big_sums.swap(table->big_sums);
        throw;
    }
    size_t size = table->slots.size();
    int n = table->n;
    for (size_t k = 0; k < old_slots.size(); k++) {
        uint64_t key = old_slots[k].key;
        if (!key) continue;
        size_t h;
        if (table->packed) {
            h = find_packed(table, key, (key - 1) % size);
        } else {
            const int *entries = &old_entries[k * n];
            h = find_hashed(table, entries, key);
            std::copy(entries, entries + n, &table->entries[h * n]);
        }
        table->slots[h] = old_slots[k];
        if (table->kind == SUM_INT128) table->sums[h] = old_sums[k];
        if (table->kind == SUM_MPZ) table->big_sums[h] = old_big_sums[k];
    }
}

/* Adds m*t into the table, m being the multiplier of factor s. */
static void table_add(product_table *table, const product_factor &s, const product_multiplier &m,
                      const product_factor &t)
{
    ring *r = table->r;
    size_t h;
    uint64_t stored;
    if (table->packed) {
        stored = s.key + t.key + 1;
        h = s.home + t.home;
        if (h >= table->slots.size()) h -= table->slots.size();
        h = find_packed(table, stored, h);
    } else {
        int *pp = table->scratch.data(), *entries = pp + 1;
        for (int i = 1; i <= table->n; i++) pp[i] = s.pp[i] + t.pp[i];
        stored = hashed_key(pp, table->n);
        h = find_hashed(table, entries, stored);
        if (!table->slots[h].key) std::copy(entries, entries + table->n, &table->entries[h * table->n]);
    }
    product_slot &slot = table->slots[h];
    if (table->kind == SUM_INT128) {
        table->sums[h] += m.value * t.value;
    } else if (table->kind == SUM_MPZ) {
        if (!slot.key) mpz_init(&table->big_sums[h]);
        mpz_addmul(&table->big_sums[h], m.z, t.z);
    } else if (slot.key) {
        r->ops.mul(&table->product, m.c, t.c, r);
        r->ops.add(&slot.c, slot.c, table->product, r);
    } else {
        r->ops.init(&slot.c);
        r->ops.mul(&slot.c, m.c, t.c, r);
    }
    if (slot.key) return;
    slot.key = stored;
    if (++table->used * 2 > table->slots.size()) table_grow(table);
}

/* The entries of the slot's power product, degree word first. */
static int *slot_pp(const product_table *table, size_t k)
{
    int n = table->n, *pp = pp_new(n);
    if (table->packed) {
        uint64_t key = table->slots[k].key - 1;
        for (int i = n; i >= 1; i--) {
            pp[i] = (int)(key / table->stride[i]);
            key %= table->stride[i];
        }
    } else {
        std::copy(&table->entries[k * n], &table->entries[k * n] + n, pp + 1);
    }
    for (int i = 1; i <= n; i++) pp[0] += pp[i];
    return pp;
}

/* The integers and the work coefficient that every table holds besides its slots. */
static void table_clear_work(product_table *table)
{
    integer_sums_clear(&table->ints);
    table->r->ops.clear(&table->product);
}

/* The partial sums of the slots from `from` on freed, and the work of the table. */
static void table_free_sums(product_table *table, size_t from)
{
    for (size_t k = from; k < table->slots.size(); k++) {
        if (!table->slots[k].key) continue;
        if (table->kind == SUM_MPZ) mpz_clear(&table->big_sums[k]);
        if (table->kind == SUM_COEFF) table->r->ops.clear(&table->slots[k].c);
    }
    table_clear_work(table);
}

/* One term per non-zero slot, in decreasing order; the table is released, also when a
 * refused allocation passes (the terms made so far and the sums not yet taken go). */
static poly *table_take(product_table *table)
{
    ring *r = table->r;
    std::vector<term *> terms;
    mpz_t sum;
    mpz_init(sum);
    size_t untaken = 0;   /* the slots from this one on still hold their sums */
    coeff c = 0;          /* in hand between its slot and its term, with its power product */
    int *pp = nullptr;
    on_refusal drop([&] {
        for (term *t : terms) term_free(t, r);
        mpz_clear(sum);
        r->ops.clear(&c);
        pp_free(pp);
        table_free_sums(table, untaken);
    });
    terms.reserve(table->used);   /* so that a push never fails: a term is made or not */
    bool bulk = table->used >= RUM_BULK_BLOCKS;   /* the terms from the pool's slabs */
    if (bulk) rum_bulk_begin();
    for (size_t k = 0; k < table->slots.size(); k++) {
        product_slot &slot = table->slots[k];
        if (!slot.key) continue;
        untaken = k + 1;   /* slot k's sum moves to sum, or its coefficient to its term */
        if (table->kind != SUM_COEFF) {
            if (table->kind == SUM_INT128) {
                mpz_set_int128(sum, table->sums[k]);
            } else {
                mpz_swap(sum, &table->big_sums[k]);
                mpz_clear(&table->big_sums[k]);
            }
            if (mpz_sgn(sum) == 0) continue;
            c = coeff_from_sum(sum, table->ints.scale, r);
        } else if (r->ops.is_zero(slot.c)) {
            r->ops.clear(&slot.c);   /* cancelled, or zero divisors */
            continue;
        } else {
            c = slot.c;
        }
        pp = slot_pp(table, k);
        terms.push_back(term_new(c, pp));   /* room reserved: the push never fails */
        c = 0;
        pp = nullptr;
    }
    if (bulk) rum_bulk_end();
    std::sort(terms.begin(), terms.end(),
              [r](const term *a, const term *b) { return r->term_cmp(a->pp, b->pp, r) == 1; });
    term head = {0, nullptr, nullptr}, *tail = &head;
    for (term *t : terms) tail = tail->next = t;
    tail->next = nullptr;
    mpz_clear(sum);
    table_clear_work(table);
    return head.next;
}

/* An interrupted product: every partial sum is freed, INTERRUPTED is pending, and the
 * product is null. */
static poly *table_discard(product_table *table)
{
    table_free_sums(table, 0);
    math_error_interrupted();
    return nullptr;
}

/* --- products ------------------------------------------------------------------------------------ */

poly *poly_mul(const poly *p, const poly *q, ring *r)
{
    poly *product;
    if (poly_mul_packed(p, q, r, &product)) return product;
    return poly_mul_table(p, q, r);
}

poly *poly_mul_table(const poly *p, const poly *q, ring *r)
{
    if (!p || !q) return nullptr;
    product_table table;
    table_init(&table, p, q, 0, r);
    bool taking = false;   /* table_take releases the table itself */
    on_refusal drop([&] {
        if (!taking) table_free_sums(&table, 0);
    });
    std::vector<product_factor> left = factors_of(&table, p, &table.ints.sides[0]);
    std::vector<product_factor> right = factors_of(&table, q, integer_sums_second(&table.ints, p, q));
    table.rows[0] = &left;
    table.rows[1] = &right;
    rehome(&table);
    for (const product_factor &s : left) {
        if (interrupt_pending()) return table_discard(&table);
        product_multiplier m = {s.c, s.value, s.z};
        for (const product_factor &t : right) table_add(&table, s, m, t);
    }
    taking = true;
    return table_take(&table);
}

/* p^2 as the squares of the terms plus twice every product of two different terms. */
poly *poly_square(const poly *p, ring *r)
{
    poly *square;
    if (poly_mul_packed(p, p, r, &square)) return square;
    return poly_square_table(p, r);
}

poly *poly_square_table(const poly *p, ring *r)
{
    if (!p) return nullptr;
    product_table table;
    table_init(&table, p, p, 1, r);
    coeff twice = 0;   /* as cleared: the guard may clear it before it is made */
    mpz_t twice_z;
    mpz_init(twice_z);
    bool taking = false;   /* the multipliers are cleared, and table_take releases the table itself */
    on_refusal drop([&] {
        if (taking) return;
        r->ops.clear(&twice);
        mpz_clear(twice_z);
        table_free_sums(&table, 0);
    });
    r->ops.init(&twice);
    std::vector<product_factor> row = factors_of(&table, p, &table.ints.sides[0]);
    table.rows[0] = &row;
    rehome(&table);
    for (size_t i = 0; i < row.size(); i++) {
        if (interrupt_pending()) break;
        const product_factor &s = row[i];
        table_add(&table, s, {s.c, s.value, s.z}, s);
        r->ops.add(&twice, s.c, s.c, r);
        if (s.z) mpz_mul_2exp(twice_z, s.z, 1);
        product_multiplier m = {twice, 2 * (__int128)s.value, twice_z};
        for (size_t j = i + 1; j < row.size(); j++) table_add(&table, s, m, row[j]);
    }
    taking = true;
    r->ops.clear(&twice);
    mpz_clear(twice_z);
    return interrupt_pending() ? table_discard(&table) : table_take(&table);
}
