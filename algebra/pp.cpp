// Power products and counted integer vectors: layout, arithmetic and tests.
#include "algebra/pp.h"

#include <algorithm>
#include <climits>

#include "interp/base/error.h"
#include "interp/base/pool.h"

// Stores power products and plain integer vectors as int blocks that carry their own length, and
// does entrywise arithmetic and tests on them. A power product pointer p stands one int inside its
// block: p[-1] is the count, p[0] the degree (the sum of the entries) and p[1] onwards the
// entries, while a counted vector keeps its count in v[0]. Release computes the block size from
// the stored count, so that count must never be altered. Products, quotients, lcms and gcds run a
// checked step on a fresh block; on overflow they set TOO_BIG and return null, where the in-place
// forms return -1.
static size_t pp_bytes(int n) { return (size_t)(n + 2) * sizeof(int); }

static int pp_too_big(void)
{
    math_error_set(error_by_name("TOO_BIG"));
    return -1;
}

/* x := a + b (or a - b), reporting overflow instead of wrapping. */
static bool add_fits(int a, int b, int *x) { return !__builtin_add_overflow(a, b, x); }
static bool sub_fits(int a, int b, int *x) { return !__builtin_sub_overflow(a, b, x); }

/* Recomputes the degree word; -1 with TOO_BIG when the sum leaves the int range. */
static int pp_sum_degree(int *p)
{
    // Summed in 64 bits because a partial sum may leave the int range though the total fits:
    // 2000000000, 1000000000, -1000000000 passes through 3000000000.
    long long sum = 0;
    for (int i = 1; i <= p[-1]; i++) sum += p[i];
    if (sum < INT_MIN || sum > INT_MAX) return pp_too_big();
    p[0] = (int)sum;
    return 0;
}

/* --- creation and release ------------------------------------------------------------ */

int *pp_new(int n)
{
    int *block = (int *)rum_malloc(pp_bytes(n));
    std::fill(block, block + n + 2, 0);
    block[0] = n;
    return block + 1;
}

int *pp_new_const(int n, int a)
{
    int *p = pp_new(n);
    pp_set_const(p, a);
    return p;
}

// a holds n bare entries from index 0, without count or degree. Null with TOO_BIG when their sum
// does not fit.
int *pp_from_array(const int *a, int n)
{
    int *p = pp_new(n);
    std::copy(a, a + n, p + 1);
    if (pp_sum_degree(p) == 0) return p;
    pp_free(p);
    return nullptr;
}

int *pp_copy(const int *p)
{
    if (!p) return nullptr;
    int *copy = pp_new(p[-1]);
    pp_copy_into(copy, p);
    return copy;
}

void pp_free(int *p)
{
    if (p) rum_free(pp_bytes(p[-1]), p - 1);
}

/* --- new power products from others ----------------------------------------------------- */

/* Runs an in-place step on a fresh block; null when it overflowed. */
static int *pp_fresh(int n, int (*step)(int *, const int *, const int *), const int *a,
                     const int *b)
{
    int *p = pp_new(n);
    if (step(p, a, b) == 0) return p;
    pp_free(p);
    return nullptr;
}

static int pp_mul_to(int *dst, const int *a, const int *b)
{
    // Starting at 0 adds the degree words along with the entries, so no new summation is needed:
    // (1,2) of degree 3 times (4,0) of degree 4 gives (5,2) of degree 7.
    for (int i = 0; i <= a[-1]; i++)
        if (!add_fits(a[i], b[i], &dst[i])) return pp_too_big();
    return 0;
}

static int pp_gcd_to(int *dst, const int *a, const int *b)
{
    // The degree must be summed afresh, since it is not the smaller of the two: (2,0) and (1,3)
    // give (1,0) of degree 1, while their degrees are 2 and 4.
    for (int i = 1; i <= a[-1]; i++) dst[i] = std::min(a[i], b[i]);
    return pp_sum_degree(dst);
}

int *pp_mul(const int *a, const int *b) { return pp_fresh(a[-1], pp_mul_to, a, b); }
// Does not test divisibility: an entry larger in b than in a comes out negative. Use pp_divides
// first where that matters, as poly_div_rem does.
int *pp_div(const int *a, const int *b) { return pp_fresh(a[-1], pp_div_to, a, b); }
int *pp_lcm(const int *a, const int *b) { return pp_fresh(a[-1], pp_lcm_into, a, b); }
int *pp_gcd(const int *a, const int *b) { return pp_fresh(a[-1], pp_gcd_to, a, b); }

// map is laid out like a power product, and map[i] names the source position for target i, or 0 to
// leave that entry 0. Dividing by the old weight and multiplying by the new keeps the true
// exponent: 6 under weight 2 becomes 15 under weight 5.
int *pp_remap(const int *src, const int *src_w, const int *dst_w, const int *map)
{
    int *p = pp_new(map[-1]);
    for (int i = 1; i <= map[-1]; i++) {
        int m = map[i];
        if (m != 0 && __builtin_mul_overflow(src[m] / src_w[m], dst_w[i], &p[i])) {
            pp_free(p);
            pp_too_big();
            return nullptr;
        }
    }
    if (pp_sum_degree(p) == 0) return p;
    pp_free(p);
    return nullptr;
}

int *pp_drop_indet(const int *p, int k)
{
    int n = p[-1];
    int *q = pp_new(n - 1);
    for (int i = 1, j = 1; i <= n; i++)
        if (i != k) q[j++] = p[i];
    return q;
}

/* --- in place ------------------------------------------------------------------------- */

int pp_copy_into(int *dst, const int *src)
{
    // Copies the degree and entries but not the count, so dst must already be a block of the same
    // length.
    std::copy(src, src + src[-1] + 1, dst);
    return dst[0];
}

void pp_set_const(int *p, int a)
{
    std::fill(p + 1, p + p[-1] + 1, a);
    p[0] = p[-1] * a;
}

void pp_negate(int *p)
{
    for (int i = 0; i <= p[-1]; i++) p[i] = -p[i];
}

// Aliasing is fine because each position is read before it is written. After -1, however, the
// positions before the overflow have already changed, so a no longer holds its old value.
int pp_mul_into(int *a, const int *b) { return pp_mul_to(a, a, b); }
int pp_div_into(int *a, const int *b) { return pp_div_to(a, a, b); }

int pp_lcm_into(int *dst, const int *a, const int *b)
{
    for (int i = 1; i <= a[-1]; i++) dst[i] = std::max(a[i], b[i]);
    return pp_sum_degree(dst);
}

int pp_div_to(int *dst, const int *a, const int *b)
{
    for (int i = 0; i <= a[-1]; i++)
        if (!sub_fits(a[i], b[i], &dst[i])) return pp_too_big();
    return 0;
}

/* --- tests and measures ---------------------------------------------------------------- */

int pp_equal(const int *a, const int *b)
{
    // Different lengths are unequal, not an error. The degree is skipped, as it follows from the
    // entries.
    if (a[-1] != b[-1]) return 0;
    return std::equal(a + 1, a + a[-1] + 1, b + 1);
}

int pp_divides(const int *a, const int *b)
{
    for (int i = 1; i <= a[-1]; i++)
        if (a[i] > b[i]) return 0;
    return 1;
}

int pp_coprime(const int *a, const int *b)
{
    for (int i = 1; i <= a[-1]; i++)
        if (a[i] != 0 && b[i] != 0) return 0;
    return 1;
}

/* One pass from the last entry down: after the first difference only entries that keep
 * the same direction (or are equal) let divisibility stand. */
int pp_div_cmp(const int *a, const int *b)
{
    int i = a[-1];
    while (i >= 1 && a[i] == b[i]) i--;
    // Results: 0 equal, 1 a divides b, 2 b divides a, 3 neither. For (3,2) and (1,5) the last
    // entries favour 1, but 3 > 1 then stops the scan and gives 3.
    if (i < 1) return 0;
    if (a[i] < b[i]) {
        while (i >= 1 && a[i] <= b[i]) i--;
        return i < 1 ? 1 : 3;
    }
    while (i >= 1 && a[i] >= b[i]) i--;
    return i < 1 ? 2 : 3;
}

// The first difference decides, whatever the degrees: 1 when a is larger, 2 (not -1) when b is, 0
// when equal. So (1,0) against (0,5) gives 1.
int pp_cmp_lex(const int *a, const int *b)
{
    for (int i = 1; i <= a[-1]; i++)
        if (a[i] != b[i]) return a[i] > b[i] ? 1 : 2;
    return 0;
}

// Builds no block and sets no error, so it can measure an lcm whose degree would be too big for
// pp_lcm.
long long pp_lcm_deg(const int *a, const int *b)
{
    long long sum = 0;
    for (int i = 1; i <= a[-1]; i++) sum += std::max(a[i], b[i]);
    return sum;
}

long long pp_wdeg(const int *p, const int *w)
{
    long long sum = 0;
    for (int i = 1; i <= p[-1]; i++) sum += (long long)p[i] * w[i];
    return sum;
}

// Null counts as one. The entries are read rather than the degree, because (1,-1) has degree 0
// without being one.
int pp_is_one(const int *p)
{
    if (!p) return 1;
    for (int i = 1; i <= p[-1]; i++)
        if (p[i] != 0) return 0;
    return 1;
}

int pp_is_nonneg(const int *p)
{
    for (int i = 1; i <= p[-1]; i++)
        if (p[i] < 0) return 0;
    return 1;
}

// The product with all entries 0 passes too, and negative entries are not counted.
int pp_is_pure_power(const int *p)
{
    int positive = 0;
    for (int i = 1; i <= p[-1]; i++)
        if (p[i] > 0 && ++positive > 1) return 0;
    return 1;
}

int pp_last_indet(const int *p, int *i, int *e)
{
    for (int k = p[-1]; k >= 1; k--)
        if (p[k] != 0) {
            *i = k;
            *e = p[k];
            // With non-negative entries this holds exactly when no other indeterminate occurs. The
            // exponent handed out is the stored, weighted entry; for an all-zero p, *i and *e are
            // left untouched.
            return p[k] == p[0];
        }
    return 0;
}

/* --- counted integer vectors ------------------------------------------------------------ */

static size_t ivec_bytes(int n) { return (size_t)(n + 1) * sizeof(int); }

// Unlike pp_new, leaves the entries unset, so the caller must fill them all.
int *ivec_new(int n)
{
    int *v = (int *)rum_malloc(ivec_bytes(n));
    v[0] = n;
    return v;
}

int *ivec_copy(const int *v)
{
    int *copy = ivec_new(v[0]);
    std::copy(v, v + v[0] + 1, copy);
    return copy;
}

void ivec_free(int *v)
{
    if (v) rum_free(ivec_bytes(v[0]), v);
}

int *ivec_add(const int *a, const int *b)
{
    int *v = ivec_new(a[0]);
    for (int i = 1; i <= a[0]; i++) v[i] = a[i] + b[i];
    return v;
}

int *ivec_sub(const int *a, const int *b)
{
    int *v = ivec_new(a[0]);
    for (int i = 1; i <= a[0]; i++) v[i] = a[i] - b[i];
    return v;
}

// The first k entries, with k at most v[0]. An empty result is null rather than a vector of length
// 0, as in ivec_tail.
int *ivec_prefix(const int *v, int k)
{
    if (k == 0) return nullptr;
    int *p = ivec_new(k);
    std::copy(v + 1, v + k + 1, p + 1);
    return p;
}

int *ivec_tail(const int *v, int k)
{
    if (k == v[0]) return nullptr;
    int *t = ivec_new(v[0] - k);
    std::copy(v + k + 1, v + v[0] + 1, t + 1);
    return t;
}

int ivec_cmp_lex(const int *a, const int *b)
{
    for (int i = 1; i <= a[0]; i++)
        if (a[i] != b[i]) return a[i] > b[i] ? 1 : 2;
    return 0;
}

int ivec_is_zero(const int *v)
{
    for (int i = 1; i <= v[0]; i++)
        if (v[i] != 0) return 0;
    return 1;
}

int *ivec_negate(int *v)
{
    for (int i = 1; i <= v[0]; i++) v[i] = -v[i];
    return v;
}

int ivec_no_common_negative(const int *a, const int *b)
{
    for (int i = 1; i <= a[0]; i++)
        if (a[i] < 0 && b[i] < 0) return 0;
    return 1;
}

int ivec_next_combination(int *v, int n)
{
    // v must be strictly increasing within 1..n, where position i can reach at most n - k + i. The
    // rightmost one below its limit is raised and those after it follow closely: for n = 5,
    // (1,4,5) becomes (2,3,4). At (3,4,5) the result is 0 and v stays as it is.
    int k = v[0], i = k;
    while (i >= 1 && v[i] >= n - k + i) i--;
    if (i < 1) return 0;
    v[i]++;
    for (int j = i + 1; j <= k; j++) v[j] = v[j - 1] + 1;
    return 1;
}

/* --- arrays of vectors ------------------------------------------------------------------ */

ivec_array *ivec_array_new(int count)
{
    ivec_array *a = rum_new<ivec_array>();
    on_refusal drop([a] { rum_delete(a); });
    a->count = count;
    a->rows = (int **)mem_calloc((size_t)std::max(count, 1), sizeof(int *), "ivec_array");
    return a;
}

ivec_array *ivec_array_copy(const ivec_array *a)
{
    if (!a) return nullptr;
    ivec_array *copy = ivec_array_new(a->count);
    // Rows not yet copied are still null from mem_calloc, and ivec_free accepts null, so a
    // half-filled copy can be released whole.
    on_refusal drop([&] { ivec_array_free(copy); });   /* the rows copied so far */
    for (int i = 0; i < a->count; i++) copy->rows[i] = a->rows[i] ? ivec_copy(a->rows[i]) : nullptr;
    return copy;
}

void ivec_array_free(ivec_array *a)
{
    if (!a) return;
    for (int i = 0; i < a->count; i++) ivec_free(a->rows[i]);
    mem_free(a->rows);
    rum_delete(a);
}
