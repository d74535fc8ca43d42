// Powers of polynomials: the bound on their size, and the cheaper of repeated squaring and repeated multiplication by the base.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/poly.h"
#include "algebra/poly_mul_sums.h"
#include "algebra/pp.h"
#include "algebra/pp_packed.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"

/*
 * A power has one value: the route changes its cost, never the result (the same terms in
 * the ring's order).  Repeated squaring makes p^100 as p^36 * p^64 and ends with products
 * of two large powers: on (x+y+z+1)^100 over Q, 6,545 by 6,545 and 9,139 by 47,905 terms
 * of large coefficients.  Multiplying by the base n - 1 times costs, at each step, the
 * base's k terms times the terms of the power so far: for a base of few terms far less.
 * poly_power estimates both costs from the size bound below and takes the cheaper.
 *
 * The repeated multiplication runs on packed exponents (pp_packed.h) over Z/(m), Z and
 * Q: the powers along the way are arrays of packed keys and integers (residues mod m;
 * over Q the base made integral, and the result divided by the n-th power of the lcm of
 * its denominators at the end), each merged from the base's k shifted copies of the
 * previous one, and terms are made once, for the result.  Under an ordering whose packing
 * does not hold the power's exponents, both ways run under Lex and the result is sorted
 * once.  The machine-word families, whose rounding and wrapping may depend on the order
 * of the operations, square as they always did.
 *
 * Over Z/(p), p prime, f^p has the coefficients of f on the p-th powers of its terms, so
 * for n = p^k * m the power costs f^m and a change of exponents.
 */

/* --- the size of a power ------------------------------------------------------------------- */

/* What bounds the number of terms of p's powers: p's number of terms, the spread of the
 * true exponents (largest minus smallest) of each indeterminate whose exponent varies in
 * p, and the least and largest degree of p's terms over those indeterminates, counted
 * from their smallest exponents. */
struct power_shape {
    double terms;
    std::vector<double> spreads;
    double low_degree, high_degree;
};

static power_shape shape_of(const poly *p, const ring *r)
{
    power_shape shape = {(double)poly_len(p), {}, 0, 0};
    if (!p) return shape;
    int n = r->nvars;
    std::vector<int> low(p->pp + 1, p->pp + 1 + n), high(low);
    for (const term *t = p->next; t; t = t->next)
        for (int i = 0; i < n; i++) {
            low[i] = std::min(low[i], t->pp[i + 1]);
            high[i] = std::max(high[i], t->pp[i + 1]);
        }
    for (int i = 0; i < n; i++)
        if (high[i] > low[i]) shape.spreads.push_back((double)(high[i] - low[i]) / r->weights[i + 1]);
    shape.low_degree = INFINITY;
    for (const term *t = p; t; t = t->next) {
        double degree = 0;
        for (int i = 0; i < n; i++) degree += (double)(t->pp[i + 1] - low[i]) / r->weights[i + 1];
        shape.low_degree = std::min(shape.low_degree, degree);
        shape.high_degree = std::max(shape.high_degree, degree);
    }
    return shape;
}

/* C(j + k - 1, k - 1): the ways to choose j factors among k terms, which k indeterminates
 * also have power products of degree j.  Once above cap it stops growing. */
static double choose_bound(double k, double j, double cap)
{
    double m = std::min(j, k - 1), top = j + k - 1 - m, bound = 1;
    for (double i = 1; i <= m && bound <= cap; i++) bound = bound * (top + i) / i;
    return bound;
}

/* At most how many terms p^j has: the least of the ways to choose its j factors among the
 * k terms of p and the number of power products its exponents can make (each varying
 * indeterminate takes at most j times its spread, plus 1, values).  Once above cap the
 * figure stops growing. */
static double shape_terms(const power_shape &shape, double j, double cap)
{
    double box = 1;
    for (double spread : shape.spreads) {
        box *= j * spread + 1;
        if (box > cap) break;
    }
    return std::min(box, choose_bound(shape.terms, j, cap));
}

/* The estimate of p^j's terms that the choice of the route uses: besides the bound, the
 * power products of the varying indeterminates whose degree lies between j times the
 * least and j times the largest degree of p's terms.  On a dense base such as
 * (1 + x^2 + y^2 + z^2 + x*y + y*z + z*x) the box of the bound is six times too large. */
static double shape_estimate(const power_shape &shape, double j)
{
    const double cap = 1e30;
    double v = (double)shape.spreads.size(), below = 0;
    if (shape.low_degree > 0) below = choose_bound(v + 1, std::ceil(j * shape.low_degree) - 1, cap);
    double between = choose_bound(v + 1, std::floor(j * shape.high_degree + 1e-9), cap) - below;
    return std::min(shape_terms(shape, j, cap), std::max(between, 1.0));
}

/* C(top, k) exactly while it stays at most cap; once above cap, some value above it.  Each
 * step is exact: C(m, i) = C(m - 1, i - 1) * m / i. */
static unsigned __int128 binomial_capped(long long top, long long k, unsigned __int128 cap)
{
    if (k < 0 || top < k) return 0;
    k = std::min(k, top - k);
    unsigned __int128 value = 1;
    for (long long i = 1; i <= k && value <= cap; i++)
        value = value * (unsigned __int128)(top - k + i) / (unsigned __int128)i;
    return value;
}

/* The power products of degree a..b (0 <= a <= b < 2^32) in v indeterminates,
 * C(b + v, v) - C(a - 1 + v, v): exact when at most cap (below 2^32), else cap + 1.  Those
 * of degree b alone, C(b + v - 1, v - 1), are among them: when they pass cap the band
 * does, and when they do not the two binomials stay far below 2^128. */
static double band_count(long long v, long long a, long long b, double cap)
{
    if (v == 0) return 1;
    unsigned __int128 limit = (unsigned __int128)cap;
    unsigned __int128 top = binomial_capped(b + v - 1, v - 1, limit);
    if (top > limit) return cap + 1;
    unsigned __int128 all = top * (unsigned __int128)(b + v) / (unsigned __int128)v;
    unsigned __int128 below = a > 0 ? binomial_capped(a - 1 + v, v, all) : 0;
    return std::min((double)(all - below), cap + 1);
}

/* The largest power q of r's characteristic that divides n, when that characteristic is a
 * prime p: then f^(q*m) = (f^m)^q, which has the terms of f^m with their exponents times q
 * and the same coefficients (c^p = c in Z/(p), and the cross terms of a p-th power vanish).
 * 1 otherwise: Z, Q, and Z/(m) for a composite m, whose powers obey no such rule. */
static int frobenius_factor(int n, const ring *r)
{
    int p = r->char_code;
    if (p < 2 || n % p != 0 || !int_is_prime(p)) return 1;
    int q = 1;
    for (; n % p == 0; n /= p) q *= p;
    return q;
}

int poly_power_fits(const poly *p, int n, const ring *r)
{
    if (n <= 1) return 1;
    if ((long long)poly_deg(p) * n > INT32_MAX) return 0;
    long long m = n / frobenius_factor(n, r);
    power_shape shape = shape_of(p, r);
    const double cap = POLY_MAX_POWER_TERMS;
    if (m == 1 || shape_terms(shape, (double)m, cap) <= cap) return 1;
    /* the terms' degrees over the varying indeterminates lie between m times the least
       and m times the largest degree of p's terms (integers: true exponents) */
    double band = band_count((long long)shape.spreads.size(), (long long)shape.low_degree * m,
                             (long long)shape.high_degree * m, cap);
    return band <= cap;
}

int poly_all_pps_fit(int d, const ring *r)
{
    return d < 0 || choose_bound(r->nvars, d, POLY_MAX_POWER_TERMS) <= POLY_MAX_POWER_TERMS;
}

int poly_power_choices_fit(int k, int n)
{
    return choose_bound(k, n, POLY_MAX_POWER_TERMS) <= POLY_MAX_POWER_TERMS;
}

/* --- repeated squaring ------------------------------------------------------------------------ */

static poly *poly_one(ring *r)
{
    return poly_from_coeff(coeff_one(r), r);
}

/* Right to left: p^n as the product of the squares p^(2^i) for the bits i of n. */
poly *poly_power_by_squaring(const poly *p, int n, ring *r)
{
    if (n <= 0) return poly_one(r);
    poly *result = poly_one(r), *base = nullptr;
    on_refusal drop([&] {   /* the products made so far */
        poly_free(result, r);
        poly_free(base, r);
    });
    base = poly_copy(p, r);
    while (n > 1) {
        if (n % 2) {
            poly *product = poly_mul(result, base, r);
            poly_free(result, r);
            result = product;
        }
        poly *square = poly_square(base, r);
        poly_free(base, r);
        base = square;
        n /= 2;
        if (math_error) {   /* an interrupted product */
            result = poly_free(result, r);
            return base = poly_free(base, r);
        }
    }
    poly *power = poly_mul(result, base, r);
    result = poly_free(result, r);
    base = poly_free(base, r);
    return power;
}

/* --- repeated multiplication on packed exponents ------------------------------------------------ */

/* The merge scans the base's rows for every result term: a base of more terms is squared. */
enum { REPEATED_MAX_TERMS = 64 };

/* One product of the merge: the base's term `row` times the power's term `col`. */
struct power_hit {
    uint32_t row;
    size_t   col;
};

/* x mod m by multiplications (Lemire, Kaser and Kurz, "Faster remainder by direct
 * computation"): with M = ceil(2^128 / m), the remainder is the high word of
 * (M * x mod 2^128) * m, exact for every 64-bit x and every m >= 2: three multiplications
 * instead of a division, once per result term. */
struct fast_modulus {
    uint64_t m;
    unsigned __int128 inverse;   /* M */
    explicit fast_modulus(uint64_t modulus) : m(modulus), inverse(~(unsigned __int128)0 / modulus + 1) {}
    uint64_t reduce(uint64_t x) const
    {
        unsigned __int128 low = inverse * x;
        unsigned __int128 bottom = ((unsigned __int128)(uint64_t)low * m) >> 64, top = (low >> 64) * m;
        return (uint64_t)((bottom + top) >> 64);
    }
};

/* Residues mod m (Z/(m), m < 2^31): the values are words, and the products of one power
 * product, at most one per term of the base and each below 2^62, are summed in 64 bits
 * and reduced once; when they could pass 2^64, the high word of their 128-bit sum (below
 * 64) is folded in through 2^64 mod m. */
struct residue_values {
    fast_modulus modulus;
    uint64_t word_residue;              /* 2^64 mod m */
    bool     wide;                      /* 128-bit sums */
    std::vector<uint64_t> base;         /* the base's residues, in its term order */
    std::vector<uint64_t> values[2];    /* the power along the way and the next one */
    residue_values(const poly *p, ring *r) : modulus((uint64_t)r->char_code)
    {
        uint64_t m = (uint64_t)r->char_code;
        for (const term *t = p; t; t = t->next) base.push_back((uint64_t)t->c);
        values[0] = base;
        word_residue = modulus.reduce(UINT64_MAX) + 1;
        if (word_residue == m) word_residue = 0;
        wide = base.size() > UINT64_MAX / ((m - 1) * (m - 1));
    }
    void reserve(int side, size_t count)
    {
        if (values[side].size() < count) values[side].resize(std::max(count, 2 * values[side].size()));
    }
    bool sum(int to, size_t at, int from, const power_hit *hits, size_t count)
    {
        const uint64_t *v = values[from].data();
        uint64_t result;
        if (wide) {
            unsigned __int128 total = 0;
            for (size_t h = 0; h < count; h++) total += (unsigned __int128)v[hits[h].col] * base[hits[h].row];
            uint64_t high = (uint64_t)(total >> 64);
            result = modulus.reduce(modulus.reduce((uint64_t)total) + high * word_residue);
        } else {
            uint64_t total = 0;
            for (size_t h = 0; h < count; h++) total += v[hits[h].col] * base[hits[h].row];
            result = modulus.reduce(total);
        }
        values[to][at] = result;
        return result != 0;
    }
    void prepare(int, size_t) {}
    void step_done(void) {}
    void finish(int) {}
    coeff take(int side, size_t at, ring *) { return (coeff)values[side][at]; }
};

/* Integers (Z, and Q with the base made integral).  While the largest value of the power
 * times the sum of the magnitudes of the base's values stays below 2^63, every sum of
 * products fits a machine word and the values are words; after that they are GNU MP
 * integers, reused from step to step, and a base value of one word multiplies as a word. */
struct integer_values {
    integer_sums ints;                     /* the base made integral, and its lcm */
    std::vector<unsigned long> magnitude;  /* a base value's magnitude when it fits a word */
    std::vector<signed char> kind;         /* 1, -1: a word of that sign; 0: a big integer */
    bool words;                            /* the values are words (and so is every base value) */
    uint64_t base_total;                   /* words: the sum of the base's magnitudes */
    uint64_t largest, next_largest;        /* words: the largest magnitude of the power, of the next */
    std::vector<int64_t> word_base;        /* words: the base's values */
    std::vector<int64_t> word_values[2];
    std::vector<__mpz_struct> values[2];   /* initialised, reused */
    mpz_t scale;                           /* the lcm's n-th power, set by finish */
    mpz_t work;
    integer_values(const poly *p, ring *r)
    {
        integer_sums_init(&ints, p, p, 0, r);   /* refused, it cleared what it took */
        mpz_init(scale);                        /* no request until a value is set */
        mpz_init(work);
        try {   /* a record refused while it is made has no destructor run */
            fill();
        } catch (const std::bad_alloc &) {
            release();
            throw;
        }
    }
    void fill(void)
    {
        mpz_set_ui(scale, 1);
        unsigned __int128 total = 0;
        largest = 0;
        for (const __mpz_struct &z : ints.sides[0].values) {
            bool word = mpz_cmpabs_ui(&z, ULONG_MAX) <= 0;
            magnitude.push_back(word ? mpz_getlimbn(&z, 0) : 0);
            kind.push_back(word ? (signed char)mpz_sgn(&z) : 0);
            total += word ? magnitude.back() : (unsigned __int128)1 << 64;
            largest = std::max<uint64_t>(largest, magnitude.back());
            word_base.push_back(word ? (int64_t)(kind.back() * (__int128)magnitude.back()) : 0);
        }
        words = total < ((unsigned __int128)1 << 62);
        base_total = (uint64_t)std::min<unsigned __int128>(total, UINT64_MAX);
        if (words) {
            word_values[0] = word_base;
            return;
        }
        reserve(0, magnitude.size());
        for (size_t i = 0; i < magnitude.size(); i++) mpz_set(&values[0][i], &ints.sides[0].values[i]);
    }
    integer_values(const integer_values &) = delete;
    ~integer_values() { release(); }
    void release(void)
    {
        for (auto &side : values)
            for (__mpz_struct &v : side) mpz_clear(&v);
        mpz_clear(scale);
        mpz_clear(work);
        integer_sums_clear(&ints);
    }
    /* a GNU MP integer has no pointer into itself: the vector may move it bitwise */
    void reserve(int side, size_t count)
    {
        if (words) {
            if (word_values[side].size() < count) word_values[side].resize(std::max(count, 2 * word_values[side].size()));
            return;
        }
        size_t old = values[side].size();
        if (old >= count) return;
        values[side].resize(std::max(count, 2 * old));
        for (size_t i = old; i < values[side].size(); i++) mpz_init(&values[side][i]);
    }
    /* Before the power on side `from` (len values) is multiplied: the words give way to
     * GNU MP integers when a sum of the next power might not fit one. */
    void prepare(int from, size_t len)
    {
        next_largest = 0;
        if (!words || (unsigned __int128)largest * base_total < ((unsigned __int128)1 << 63)) return;
        words = false;
        reserve(from, len);
        for (size_t i = 0; i < len; i++) mpz_set_si(&values[from][i], word_values[from][i]);
        for (auto &side : word_values) std::vector<int64_t>().swap(side);
    }
    void add_product(mpz_ptr to, mpz_srcptr v, uint32_t row, bool first)
    {
        if (kind[row] == 0) {
            if (first) mpz_mul(to, v, &ints.sides[0].values[row]);
            else mpz_addmul(to, v, &ints.sides[0].values[row]);
        } else if (first) {
            mpz_mul_ui(to, v, magnitude[row]);
            if (kind[row] < 0) mpz_neg(to, to);
        } else if (kind[row] > 0) {
            mpz_addmul_ui(to, v, magnitude[row]);
        } else {
            mpz_submul_ui(to, v, magnitude[row]);
        }
    }
    bool sum(int to, size_t at, int from, const power_hit *hits, size_t count)
    {
        if (words) {
            /* no overflow: the magnitudes of the products add up to less than 2^63 */
            const int64_t *v = word_values[from].data();
            int64_t total = 0;
            for (size_t h = 0; h < count; h++) total += v[hits[h].col] * word_base[hits[h].row];
            word_values[to][at] = total;
            next_largest = std::max(next_largest, (uint64_t)(total < 0 ? -total : total));
            return total != 0;
        }
        mpz_ptr total = &values[to][at];
        for (size_t h = 0; h < count; h++) add_product(total, &values[from][hits[h].col], hits[h].row, h == 0);
        return mpz_sgn(total) != 0;
    }
    void step_done(void) { largest = next_largest; }
    void finish(int n) { mpz_pow_ui(scale, ints.sides[0].lcm, (unsigned long)n); }
    coeff take(int side, size_t at, ring *r)
    {
        if (!words) return coeff_from_sum(&values[side][at], scale, r);
        mpz_set_si(work, word_values[side][at]);
        return coeff_from_sum(work, scale, r);
    }
};

/* Keys of one or two words, compared through the ordering's flips as unsigned numbers. */
template <class Key>
static Key key_of(const int *pp, const pp_packing *layout)
{
    uint64_t words[2] = {0, 0};
    pp_pack(words, pp, layout);
    if constexpr (sizeof(Key) > 8) return ((Key)words[0] << 64) | words[1];
    else return words[0];
}

template <class Key>
static Key flip_of(const pp_packing *layout)
{
    if constexpr (sizeof(Key) > 8) return ((Key)layout->flip_first << 64) | layout->flip_rest;
    else return layout->flip_first;
}

template <class Key>
static int *pp_of_key(Key key, const pp_packing *layout, int n)
{
    uint64_t words[2];
    if constexpr (sizeof(Key) > 8) {
        words[0] = (uint64_t)(key >> 64);
        words[1] = (uint64_t)key;
    } else {
        words[0] = key;
    }
    int *pp = pp_new(n);
    pp_unpack(pp, words, layout);
    return pp;
}

/* The power along the way: its packed keys in decreasing order (values in the Values). */
template <class Key>
struct power_keys {
    std::vector<Key> keys[2];
    size_t len[2] = {0, 0};
};

/* Products between two polls, as in poly_mul. */
enum { POWER_POLL_PRODUCTS = 1024 };

/* The product of the power on side `from` and the base, written to the other side: a merge
 * of the base's k copies of the power, each shifted by one of its terms (row i at column
 * col[i]).  For each result term the rows are scanned for the largest product, and every
 * row that reaches it adds its product and moves on; k is small, and the scans have no
 * branches to mispredict.  A row's product is kept read through the flip and plus 1 (the
 * top bit of word 0, a guard, is never set): 0 marks a row at its end.  false when
 * interrupted. */
template <class Key, class Values>
static bool multiply_by_base(power_keys<Key> &power, int from, const std::vector<Key> &shifts, Key flip,
                             Values &values)
{
    int to = 1 - from;
    const Key *keys = power.keys[from].data();
    size_t len = power.len[from], out = 0;
    power.len[to] = 0;
    if (len == 0) return true;   /* zero divisors of Z/(m) made the power zero */
    values.prepare(from, len);
    uint32_t k = (uint32_t)shifts.size();
    size_t col[REPEATED_MAX_TERMS];
    Key order[REPEATED_MAX_TERMS];
    power_hit hits[REPEATED_MAX_TERMS];
    for (uint32_t i = 0; i < k; i++) {
        col[i] = 0;
        order[i] = ((keys[0] + shifts[i]) ^ flip) + 1;
    }
    /* The buffers grow by doubling, as the power does: the size bound would make room
     * for far more terms than most powers have. */
    size_t capacity = std::max<size_t>(power.keys[to].size(), 16), products = 0;
    power.keys[to].resize(capacity);
    values.reserve(to, capacity);
    Key *out_keys = power.keys[to].data();
    for (;;) {
        Key top = 0;
        for (uint32_t i = 0; i < k; i++) top = std::max(top, order[i]);
        if (top == 0) break;
        uint32_t count = 0;
        for (uint32_t i = 0; i < k; i++) {
            hits[count] = {i, col[i]};
            count += order[i] == top;
        }
        for (uint32_t h = 0; h < count; h++) {
            uint32_t i = hits[h].row;
            size_t next = ++col[i];
            order[i] = next < len ? ((keys[next] + shifts[i]) ^ flip) + 1 : 0;
        }
        if (out == capacity) {
            capacity *= 2;
            power.keys[to].resize(capacity);
            out_keys = power.keys[to].data();
            values.reserve(to, capacity);
        }
        out_keys[out] = (top - 1) ^ flip;
        if (values.sum(to, out, from, hits, count)) out++;   /* a zero sum leaves no term */
        if ((products += count) >= POWER_POLL_PRODUCTS) {
            products = 0;
            if (interrupt_pending()) return false;
        }
    }
    power.len[to] = out;
    values.step_done();
    return true;
}

/* p^n, n >= 2, by n - 1 products with p on packed keys under layout.  Interrupted: null
 * with INTERRUPTED pending. */
template <class Key, class Values>
static poly *power_by_products(const poly *p, int n, const pp_packing *layout, Values &values, ring *r)
{
    Key flip = flip_of<Key>(layout);
    std::vector<Key> shifts;
    power_keys<Key> power;
    for (const term *t = p; t; t = t->next) shifts.push_back(key_of<Key>(t->pp, layout));
    power.keys[0] = shifts;
    power.len[0] = shifts.size();
    int side = 0;
    for (int j = 1; j < n; j++) {
        if (!multiply_by_base(power, side, shifts, flip, values)) {
            math_error_interrupted();
            return nullptr;
        }
        side = 1 - side;
    }
    values.finish(n);
    result_list result(r);
    for (size_t i = 0; i < power.len[side]; i++) {
        if (i % 4096 == 0 && interrupt_pending()) return result.discard();
        result.append_with(values.take(side, i, r), [&] { return pp_of_key(power.keys[side][i], layout, r->nvars); });
    }
    return result.take();
}

/* The layout of p^n's packed power products; false when there is none of at most two
 * words (an ordering without a packing, a negative entry, too large a field). */
static bool power_layout(pp_packing *layout, const poly *p, int n, ring *r)
{
    long long top = 0;
    for (const term *t = p; t; t = t->next) {
        long long m = pp_packed_field_max(t->pp, r);
        if (m < 0) return false;
        top = std::max(top, m);
    }
    return pp_packing_init(layout, r, top * n) && layout->words <= 2;
}

/* Whether p^n can be computed by repeated multiplication: the family sums exactly and the
 * ordering packs p^n's power products. */
static bool products_apply(const poly *p, int n, pp_packing *layout, ring *r)
{
    bool exact = r->char_code >= 2 || r->char_code == CHAR_Z || r->char_code == CHAR_Q;
    return exact && p && n >= 2 && poly_len(p) <= REPEATED_MAX_TERMS && power_layout(layout, p, n, r);
}

template <class Values>
static poly *power_with(const poly *p, int n, const pp_packing *layout, Values &values, ring *r)
{
    if (layout->words == 1) return power_by_products<uint64_t>(p, n, layout, values, r);
    return power_by_products<unsigned __int128>(p, n, layout, values, r);
}

/* --- orderings without a packing ---------------------------------------------------------- */

/*
 * The terms of a power do not depend on the ordering.  Where r's ordering cannot pack the
 * exponents of p^n (an ordering matrix, an elimination ordering, DegRevLex whose degree
 * field makes the key longer than two words), the power is made under Lex, whose fields
 * are the exponents alone, by the routes above, and its terms are put in r's order once
 * at the end: under an ordering matrix the squares would otherwise sum every product into
 * a table and sort it again at each step.
 */

/* r's record under Lex: a copy on the caller's stack that borrows every owned field of r
 * and is never counted, released or freed.  The families' operations read only the
 * coefficient fields, the products and the bound the exponent fields and the weights; what
 * an interruption leaves to the release after the error keeps only the coefficients' clear
 * (poly_free_later). */
static ring lex_twin(const ring *r)
{
    ring twin = *r;
    twin.ordering = nullptr;   /* r's matrix, which ring_set_ordering would free */
    ring_set_ordering(&twin, nullptr, ORD_LEX, -1, -1);
    return twin;
}

/* Whether p^n is made under r's Lex twin: the family sums exactly, r's ordering does not
 * pack p^n's exponents and Lex does. */
static bool lex_twin_applies(const poly *p, int n, ring *r)
{
    bool exact = r->char_code >= 2 || r->char_code == CHAR_Z || r->char_code == CHAR_Q;
    if (!exact || !p || n < 2 || r->ord_code == ORD_LEX) return false;
    pp_packing layout;
    ring twin = lex_twin(r);
    return !power_layout(&layout, p, n, r) && power_layout(&layout, p, n, &twin);
}

enum { SORT_RUN = 4096 };   /* terms sorted between two polls before the merges */

/* A term to sort with what the ordering weighs first (term_order_head), read once. */
struct sort_entry {
    long long head;
    term     *t;
};

poly *poly_sort_terms(poly *p, ring *r)
{
    size_t count = 0;
    for (const term *t = p; t; t = t->next) count++;
    if (count < 2) return p;
    std::vector<sort_entry> entries, merged;
    {
        on_refusal drop([&] { poly_free(p, r); });   /* p is whole until both are made */
        entries.reserve(count);
        merged.resize(count);
    }
    for (term *t = p; t; t = t->next) entries.push_back({term_order_head(t->pp, r), t});
    auto greater = [r](const sort_entry &a, const sort_entry &b) {
        return a.head != b.head ? a.head > b.head : r->term_cmp(a.t->pp, b.t->pp, r) == CMP_FIRST;
    };
    auto abandon = [&]() -> poly * {
        for (sort_entry &e : entries) e.t->next = nullptr;   /* each term freed alone */
        for (sort_entry &e : entries) term_free(e.t, r);
        math_error_interrupted();
        return nullptr;
    };
    for (size_t at = 0; at < count; at += SORT_RUN) {
        if (interrupt_pending()) return abandon();
        std::sort(entries.begin() + at, entries.begin() + std::min(count, at + SORT_RUN), greater);
    }
    size_t polled = 0;
    for (size_t width = SORT_RUN; width < count; width *= 2) {
        for (size_t left = 0; left < count; left += 2 * width) {
            size_t mid = std::min(count, left + width), end = std::min(count, left + 2 * width);
            size_t i = left, j = mid, out = left;
            while (i < mid || j < end) {
                bool right = j < end && (i == mid || greater(entries[j], entries[i]));
                merged[out++] = right ? entries[j++] : entries[i++];
                if (++polled % SORT_RUN == 0 && interrupt_pending()) {
                    /* entries[left, end) gets every term of the two runs back, once */
                    std::copy(entries.begin() + i, entries.begin() + mid, merged.begin() + out);
                    std::copy(entries.begin() + j, entries.begin() + end, merged.begin() + out + (mid - i));
                    std::copy(merged.begin() + left, merged.begin() + end, entries.begin() + left);
                    return abandon();
                }
            }
        }
        entries.swap(merged);
    }
    for (size_t k = 0; k + 1 < count; k++) entries[k].t->next = entries[k + 1].t;
    entries[count - 1].t->next = nullptr;
    return entries[0].t;
}

/* power(q, n, twin) for q, a copy of p in Lex order, under r's Lex twin, its terms then
 * put in r's order: the same polynomial as under r.  Interrupted: null with INTERRUPTED
 * pending. */
template <class Power>
static poly *power_under_lex(const poly *p, int n, ring *r, Power power)
{
    ring twin = lex_twin(r);
    poly *base = poly_copy_polled(p, r);
    if (math_error) return nullptr;
    base = poly_sort_terms(base, &twin);
    if (math_error) return nullptr;
    poly *result;
    {
        on_refusal drop([&] { poly_free(base, r); });
        result = power(base, n, &twin);
    }
    poly_free(base, r);
    if (math_error) return poly_free(result, r);
    return poly_sort_terms(result, r);
}

static poly *products_of(const poly *p, int n, const pp_packing *layout, ring *r)
{
    if (r->char_code >= 2) {
        residue_values values(p, r);
        return power_with(p, n, layout, values, r);
    }
    integer_values values(p, r);
    return power_with(p, n, layout, values, r);
}

int poly_power_by_products(const poly *p, int n, poly **out, ring *r)
{
    pp_packing layout;
    if (products_apply(p, n, &layout, r)) {
        *out = products_of(p, n, &layout, r);
        return 1;
    }
    if (!lex_twin_applies(p, n, r) || poly_len(p) > REPEATED_MAX_TERMS) return 0;
    *out = power_under_lex(p, n, r, [](const poly *q, int m, ring *twin) {
        pp_packing lex;
        products_apply(q, m, &lex, twin);   /* holds: Lex packs, the family is exact, k <= 64 */
        return products_of(q, m, &lex, twin);
    });
    return 1;
}

/* --- choosing the route ---------------------------------------------------------------------- */

/*
 * Costs are estimated in nanoseconds, roughly the time of one product of two words summed
 * into a result by poly_mul's dense route, from an estimate of the terms of every power
 * along the way and of the size of its coefficients: over Z and Q the coefficients of p^j
 * (p made integral) have at most j times log2 of the sum of the magnitudes of p's
 * coefficients bits.  The constants come from BM_power in bench/algebra/poly_bench.cpp,
 * which times each of its powers both ways and as chosen; there the choice stays within
 * a fifth of the faster way, except where p's exponents span a sublattice (x^3 + y^3 + xy
 * + 1 reaches a third of the power products its degrees allow), whose powers have fewer
 * terms than estimated: squares then win by up to half.
 */
struct power_costs {
    power_shape shape;
    bool   integers;      /* GNU MP sums (Z, Q); else residues */
    double bits;          /* bits of p^j's coefficients per j */
    double base_words;    /* words of the base's largest coefficient made integral */
    std::vector<double> field_tops;   /* p's largest value of each field of a product's box */
};

static double words_of(const power_costs &c, double j)
{
    return c.integers ? 1 + j * c.bits / 64 : 1;
}

/* One product of coefficients of a and b words: quadratic up to the size where GNU MP
 * splits its factors (Karatsuba), of exponent about 1.6 beyond. */
static double multiply_cost(double a, double b)
{
    double small = std::min(a, b), large = std::max(a, b);
    return large * (small <= 32 ? small : 32 * std::pow(small / 32, 0.585));
}

static double terms(const power_costs &c, double j) { return shape_estimate(c.shape, j); }

/* Making a result term of a product: its power product and its coefficient. */
static double term_cost(const power_costs &c, double j) { return 50 + (c.integers ? words_of(c, j) : 0); }

/* Whether poly_mul sweeps the box of p^a * p^b (its dense route) or merges with a heap,
 * whose every pair costs some hundred times more. */
static bool dense_product(const power_costs &c, double a, double b)
{
    double box = 1;
    for (double top : c.field_tops) box *= (a + b) * top + 1;
    const double most = 0x1p62, terms_most = 0x1p31;
    return box < most && packed_product_is_dense((uint64_t)box, (uint64_t)std::min(terms(c, a), terms_most),
                                                 (uint64_t)std::min(terms(c, b), terms_most));
}

/* The product of p^a and p^b by poly_mul: every pair of terms, then the result's terms.
 * Integers that fit a word, and whose sums fit 126 bits, are summed in 128 bits, as
 * residues are in 64. */
static double product_cost(const power_costs &c, double a, double b)
{
    double ta = terms(c, a), tb = terms(c, b), pair = dense_product(c, a, b) ? 1 : 100;
    if (c.integers) {
        bool int128 = a * c.bits < 63 && b * c.bits < 63 && (a + b) * c.bits + std::log2(std::min(ta, tb)) <= 126;
        if (!int128) pair += 8 + multiply_cost(words_of(c, a), words_of(c, b));
    }
    return ta * tb * pair + terms(c, a + b) * term_cost(c, a + b);
}

static double squaring_cost(const power_costs &c, int n)
{
    double cost = 0, result = 0, base = 1;
    for (; n > 1; n /= 2) {
        if (n % 2) {
            if (result > 0) cost += product_cost(c, result, base);
            result += base;
        }
        cost += product_cost(c, base, base);
        base *= 2;
    }
    return cost + (result > 0 ? product_cost(c, result, base) : 0);
}

/* The n - 1 products with the base: k products for each term of p^j, and for each term
 * of p^(j+1) the scan of the k rows and the making of its sum; then the result's terms.
 * Summed over at most 4096 of the j, each standing for its stretch. */
static double repeated_cost(const power_costs &c, int n)
{
    double k = c.shape.terms, cost = 0, stride = std::max(1.0, std::ceil((n - 1) / 4096.0));
    for (double j = 1; j < n; j += stride) {
        double weight = std::min(stride, n - j), pair = 3;   /* residues, and integers held as words */
        if (c.integers && (j + 1) * c.bits >= 63) pair = 12 + multiply_cost(words_of(c, j), c.base_words);
        cost += weight * (k * terms(c, j) * pair + (12 + k) * terms(c, j + 1));
    }
    return cost + terms(c, n) * term_cost(c, n);
}

/* log2 of the sum of the magnitudes of the base's integers: the growth per power. */
static double bits_per_power(const integer_sums &ints, double *base_words)
{
    mpz_t total;
    mpz_init(total);
    on_refusal release([&] { mpz_clear(total); });
    size_t largest = 1;
    for (const __mpz_struct &z : ints.sides[0].values) {
        if (mpz_sgn(&z) < 0) mpz_sub(total, total, &z);
        else mpz_add(total, total, &z);
        largest = std::max(largest, mpz_size(&z));
    }
    long exponent;
    double mantissa = mpz_get_d_2exp(&exponent, total);
    mpz_clear(total);
    *base_words = (double)largest;
    return mantissa > 0 ? std::log2(mantissa) + (double)exponent : 0;
}

/* The largest value in p of each field of the box that poly_mul's dense route sweeps: the
 * fields of the packing, but for a degree ordering the last, which follows from the others. */
static std::vector<double> box_field_tops(const poly *p, const pp_packing *layout)
{
    bool degree = layout->order == ORD_DEGLEX || layout->order == ORD_DEGREVLEX;
    std::vector<double> tops;
    for (int f = 0; f < layout->fields - (degree ? 1 : 0); f++) {
        int entry = pp_packed_field_entry(f, layout), top = 0;
        for (const term *t = p; t; t = t->next) top = std::max(top, t->pp[entry]);
        tops.push_back(top);
    }
    return tops;
}

/* Whether the repeated multiplication is estimated to cost less than the squares. */
static bool products_cost_less(const poly *p, int n, const pp_packing *layout, ring *r)
{
    bool integers = r->char_code < 2;
    power_costs costs = {shape_of(p, r), integers, 0, 1, box_field_tops(p, layout)};
    if (integers) {
        integer_sums ints;
        integer_sums_init(&ints, p, p, 0, r);
        on_refusal release([&] { integer_sums_clear(&ints); });
        costs.bits = bits_per_power(ints, &costs.base_words);
        integer_sums_clear(&ints);
    }
    return repeated_cost(costs, n) < squaring_cost(costs, n);
}

/* A single term to the n: its coefficient's power and its entries times n, in place of
 * the products that weighing the two routes alone would cost many times over (a list of
 * the powers x^K makes a million of them).  False when an entry would leave the int
 * range: the squares then say so as they always have. */
static bool term_power(const term *t, int n, poly **power, ring *r)
{
    int count = pp_count(t->pp);
    int *pp = pp_new(count);
    for (int i = 0; i <= count; i++)
        if (__builtin_mul_overflow(t->pp[i], n, &pp[i])) {
            pp_free(pp);
            return false;
        }
    on_refusal drop([&] { pp_free(pp); });
    coeff c = coeff_power(t->c, (unsigned long)n, r);
    if (coeff_is_zero(c, r)) {   /* a zero divisor of Z/(m) */
        coeff_free(&c, r);
        pp_free(pp);
        *power = nullptr;
        return true;
    }
    *power = term_made(c, [&] { return hand_over(pp); }, r);
    return true;
}

/* p^(q*m) as (p^m)^q, q a power of the prime characteristic (frobenius_factor): the
 * terms of p^m with their entries, the degree word included, times q.  Every ordering
 * compares by linear forms in the entries, so scaling them all keeps the terms' order.
 * The caller has checked that the entries fit. */
static poly *power_by_frobenius(const poly *p, int m, int q, ring *r)
{
    poly *power = poly_power(p, m, r);
    size_t done = 0;
    for (term *t = power; t; t = t->next) {
        if (++done % 4096 == 0 && interrupt_pending()) {
            math_error_interrupted();
            return poly_free(power, r);
        }
        for (int i = 0; i <= pp_count(t->pp); i++) t->pp[i] *= q;
    }
    return power;
}

poly *poly_power(const poly *p, int n, ring *r)
{
    if (n <= 0) return poly_one(r);
    if (!p) return nullptr;
    if (n == 1) return poly_copy(p, r);
    poly *power;
    if (!p->next && term_power(p, n, &power, r)) return power;
    int q = frobenius_factor(n, r);
    if (q > 1 && (long long)poly_deg(p) * n <= INT32_MAX) return power_by_frobenius(p, n / q, q, r);
    pp_packing layout;
    if (products_apply(p, n, &layout, r)) {
        if (products_cost_less(p, n, &layout, r)) return products_of(p, n, &layout, r);
        return poly_power_by_squaring(p, n, r);
    }
    if (lex_twin_applies(p, n, r)) return power_under_lex(p, n, r, poly_power);
    return poly_power_by_squaring(p, n, r);
}
