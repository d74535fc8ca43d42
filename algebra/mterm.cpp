// Monomials with a mask and a support list, and counted work vectors.
#include "algebra/mterm.h"

#include <algorithm>
#include <climits>

#include "algebra/ring.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"

int mterm_bytes(int n) { return 8 * n + 16; }

static int mask_bit(int i) { return i <= 32 ? (int)(1u << (i - 1)) : 0; }

/* Appends index i to m's support list and sets its mask bit. */
static void support_push(int *m, int i)
{
    int *k = &m[m[-2] + 1];
    m[m[-2] + 2 + *k] = i;
    (*k)++;
    m[0] |= mask_bit(i);
}

/* Raises exponent i of m to e > m_i, keeping degree, mask and support list in step. */
static void raise_exponent(int *m, int i, int e)
{
    if (m[i] == 0) support_push(m, i);
    m[-1] += e - m[i];
    m[i] = e;
}

/* --- creation and release ------------------------------------------------------------ */

int *mterm_new(int n)
{
    int *block = (int *)rum_malloc(mterm_bytes(n));
    std::fill(block, block + 2 * n + 4, 0);
    block[0] = n;
    return block + 2;
}

int *mterm_copy(const int *m)
{
    int n = m[-2];
    int *copy = mterm_new(n);
    std::copy(m - 1, m + n + 2 + m[n + 1], copy - 1);
    return copy;
}

void mterm_free(int *m)
{
    if (m) rum_free(mterm_bytes(m[-2]), m - 2);
}

/* m's exponents become e(i), with degree, mask and support list (from n down to 1) made
 * anew in the same pass, without branches: every index is written to the list and kept
 * when its exponent advances the count. */
template <class Exponent> static int *mterm_refill(int *m, Exponent e)
{
    int n = m[-2], k = 0, degree = 0;
    unsigned mask = 0;
    int *list = mterm_support(m);
    auto put = [&](int i) {
        int x = e(i);
        m[i] = x;
        degree += x;
        list[k] = i;
        k += x != 0;
        return (unsigned)(x != 0);
    };
    int i = n;
    for (; i > 32; i--) put(i);
    for (; i >= 1; i--) mask |= put(i) << (i - 1);
    m[-1] = degree;
    m[0] = (int)mask;
    m[n + 1] = k;
    return m;
}

/* An mterm of n exponents e(i). */
template <class Exponent> static int *mterm_build(int n, Exponent e)
{
    return mterm_refill(mterm_new(n), e);
}

int *mterm_from_pp(const int *p)
{
    return mterm_build(p[-1], [p](int i) { return p[i]; });
}

int *mterm_from_pp_weighted(const int *p, const ring *r)
{
    const int *w = r->weights;
    return mterm_build(p[-1], [p, w](int i) { return w ? p[i] / w[i] : p[i]; });
}

int *mterm_pos_part(const int *v)
{
    return mterm_build(v[0], [v](int i) { return std::max(v[i], 0); });
}

int *mterm_neg_part(const int *v)
{
    return mterm_build(v[0], [v](int i) { return v[i] < 0 ? -v[i] : 0; });
}

void mterm_set_pos_part(int *m, const int *v)
{
    mterm_refill(m, [v](int i) { return v[i] & -(v[i] > 0); });
}

void mterm_set_neg_part(int *m, const int *v)
{
    mterm_refill(m, [v](int i) { return -v[i] & -(v[i] < 0); });
}

/* The exponents in a loop the compiler can vectorise; the support list from the bits,
 * highest first as the constructors make it. */
void mterm_set_pos_part_bits(int *m, const int *v, unsigned long long bits)
{
    int n = v[0], degree = 0, k = 0;
    for (int i = 1; i <= n; i++) {
        m[i] = v[i] & -(v[i] > 0);
        degree += m[i];
    }
    m[-1] = degree;
    m[0] = (int)(unsigned)bits;   /* bits of x_1..x_32 */
    int *list = mterm_support(m);
    for (; bits; k++) {
        int j = 63 - __builtin_clzll(bits);
        list[k] = j + 1;
        bits &= ~(1ull << j);
    }
    m[n + 1] = k;
}

int *mterm_pos_diff(const int *a, const int *b)
{
    int n = a[-2];
    int *m = mterm_new(n);
    for (int i = 1; i <= n; i++) {
        m[i] = std::max(a[i] - b[i], 0);
        m[-1] += m[i];
        if (m[i]) m[0] |= mask_bit(i);
    }
    return m;
}

void mterm_rebuild_support(int *m)
{
    for (int i = m[-2]; i >= 1; i--)
        if (m[i] != 0) support_push(m, i);
}

/* --- tests ------------------------------------------------------------------------------- */

int mterm_divides(const int *a, const int *b)
{
    if (b[-1] > a[-1] || (b[0] & ~a[0])) return 0;
    const int *list = mterm_support(b);
    for (int j = mterm_support_len(b) - 1; j >= 0; j--)
        if (a[list[j]] < b[list[j]]) return 0;
    return 1;
}

int mterm_coprime(const int *a, const int *b)
{
    if (a[0] & b[0]) return 0;
    const int *list = mterm_support(b);
    for (int j = mterm_support_len(b) - 1; j >= 0; j--)
        if (a[list[j]] != 0) return 0;
    return 1;
}

int mterm_strictly_above(const int *a, const int *b)
{
    const int *list = mterm_support(b);
    for (int j = mterm_support_len(b) - 1; j >= 0; j--)
        if (a[list[j]] <= b[list[j]]) return 0;
    return 1;
}

int mterm_not_below_somewhere(const int *a, const int *b)
{
    const int *list = mterm_support(b);
    for (int j = mterm_support_len(b) - 1; j >= 0; j--)
        if (a[list[j]] >= b[list[j]]) return 1;
    return 0;
}

int mterm_equal(const int *a, const int *b)
{
    if (a[-2] != b[-2] || a[-1] != b[-1] || a[0] != b[0]) return 0;
    return std::equal(a + 1, a + a[-2] + 1, b + 1);
}

/* --- new mterms from others -------------------------------------------------------------- */

int *mterm_lcm(const int *a, const int *b)
{
    const int *base = mterm_support_len(a) > mterm_support_len(b) ? a : b;
    const int *other = base == a ? b : a;
    int *m = mterm_copy(base);
    const int *list = mterm_support(other);
    for (int j = mterm_support_len(other) - 1; j >= 0; j--) {
        int i = list[j];
        if (other[i] > m[i]) raise_exponent(m, i, other[i]);
    }
    return m;
}

int *mterm_zero_where(const int *m, const int *v)
{
    int *z = mterm_new(m[-2]);
    const int *list = mterm_support(m);
    for (int j = mterm_support_len(m) - 1; j >= 0; j--) {
        int i = list[j];
        if (v[i] == 0) continue;
        z[i] = std::min(m[i], v[i]);
        z[-1] += z[i];
        support_push(z, i);
    }
    return z;
}

/* --- in place ------------------------------------------------------------------------------ */

int *mterm_sub_clip(int *a, const int *b)
{
    int *list = mterm_support(a), &k = a[a[-2] + 1];
    /* From the last entry down: the entry moved into a freed place was already visited. */
    for (int j = k - 1; j >= 0; j--) {
        int i = list[j];
        if (b[i] == 0) continue;
        int e = a[i] - b[i];
        if (e > 0) {
            a[-1] -= b[i];
            a[i] = e;
            continue;
        }
        a[-1] -= a[i];
        a[i] = 0;
        a[0] &= ~mask_bit(i);
        list[j] = list[--k];
    }
    return a;
}

int mterm_mul_into(int *a, const int *b)
{
    const int *list = mterm_support(b);
    int k = mterm_support_len(b), degree, sum;
    /* Check every word first so that a refused product leaves a whole. */
    bool fits = !__builtin_add_overflow(a[-1], b[-1], &degree);
    for (int j = 0; fits && j < k; j++) fits = !__builtin_add_overflow(a[list[j]], b[list[j]], &sum);
    if (!fits) {
        math_error_set(error_by_name("TOO_BIG"));
        return -1;
    }
    for (int j = k - 1; j >= 0; j--) {
        int i = list[j];
        if (a[i] == 0) support_push(a, i);
        a[i] += b[i];
    }
    a[-1] = degree;
    return 0;
}

void mterm_add_support(int *a, const int *b)
{
    const int *list = mterm_support(b);
    for (int j = mterm_support_len(b) - 1; j >= 0; j--) {
        int i = list[j];
        if (a[i] != 0) continue;
        a[i] = 1;
        a[-1]++;
        support_push(a, i);
    }
}

/* --- counted work vectors ------------------------------------------------------------------ */

static int cvec_bytes(int capacity) { return 4 * capacity + 8; }

int *cvec_new(int capacity)
{
    int *block = (int *)rum_malloc(cvec_bytes(capacity));
    block[0] = capacity;
    block[1] = 0;
    return block + 1;
}

int *cvec_copy(const int *v)
{
    int *copy = cvec_new(v[-1]);
    std::copy(v, v + v[0] + 1, copy);
    return copy;
}

void cvec_free(int *v)
{
    if (v) rum_free(cvec_bytes(v[-1]), v - 1);
}
