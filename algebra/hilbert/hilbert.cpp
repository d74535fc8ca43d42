// Hilbert-Poincare numerators of monomial ideals: the monomial lists and the univariate numerator.
#include "algebra/hilbert/hilbert.h"

#include <algorithm>
#include <numeric>

#include "algebra/hilbert/module_series.h"
#include "algebra/hilbert/numerator_recursion.h"
#include "algebra/hilbert/sppoly.h"
#include "algebra/mterm.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"

/* --- monomial lists -------------------------------------------------------------------- */

static int **items_new(int capacity)
{
    // One slot more than capacity, because items[0] holds the pure-power mterm; each rum_free of
    // the array must pass the same size.
    return (int **)rum_malloc(sizeof(int *) * ((size_t)capacity + 1));
}

MTList *mtlist_new(int capacity, int n)
{
    MTList *list = rum_new<MTList>();
    list->capacity = std::max(capacity, (int)MTLIST_MIN_CAPACITY);
    list->count = 0;
    list->items = items_new(list->capacity);
    list->items[0] = mterm_new(n);
    return list;
}

MTList *mtlist_wrap(int *pure, int **items, int capacity, int count)
{
    MTList *list = rum_new<MTList>();
    list->items = items;
    list->capacity = capacity;
    list->count = count;
    items[0] = pure;
    // A nearly empty large array is shrunk: capacity 4000 with count 10 passes as 160 < 4000, and
    // mtlist_resize brings it down to 199.
    if (capacity != MTLIST_MIN_CAPACITY && 16 * count < capacity) mtlist_resize(list, count);
    return list;
}

void mtlist_free(MTList *list)
{
    if (!list) return;
    for (int i = list->count; i >= 0; i--) mterm_free(list->items[i]);
    rum_free(sizeof(int *) * ((size_t)list->capacity + 1), list->items);
    rum_delete(list);
}

void mtlist_resize(MTList *list, int capacity)
{
    capacity = std::max({capacity, list->count, (int)MTLIST_MIN_CAPACITY});
    if (capacity == list->capacity) return;
    int **items = items_new(capacity);
    // The mterms themselves are not copied, only their count + 1 pointers, so ownership moves to
    // the new array.
    std::copy(list->items, list->items + list->count + 1, items);
    rum_free(sizeof(int *) * ((size_t)list->capacity + 1), list->items);
    list->items = items;
    list->capacity = capacity;
}

void mtlist_append(MTList *list, int *m)
{
    if (list->count == list->capacity) mtlist_resize(list, 2 * list->capacity);
    list->items[++list->count] = m;
}

MTList *mtlist_from_pps(const int *const *pps, int count, int n)
{
    MTList *list = mtlist_new(count, n);
    for (int i = 0; i < count; i++) list->items[i + 1] = mterm_from_pp(pps[i]);
    list->count = count;
    return list;
}

void mterm_add_pure_power(int i, int a, int *pure)
{
    // Layout used here: n at [-2], the degree sum at [-1], an index mask at [0], exponents at
    // [1..n], the number k of non-zero exponents at [n + 1], and their indices from [n + 2] on. A
    // first entry for x_i must update all of them together.
    int n = pure[-2];
    if (pure[i] == 0) {
        int *k = &pure[n + 1];
        pure[n + 2 + *k] = i;
        (*k)++;
        if (i <= 32) pure[0] |= (int)(1u << (i - 1));
    } else if (pure[i] <= a) {
        return;
    }
    // Works for both cases: a new exponent adds a in full, while replacing 5 by 3 adds -2.
    pure[-1] += a - pure[i];
    pure[i] = a;
}

/* --- process-wide state ------------------------------------------------------------------ */

void hilbert_init(int n)
{
    static bool done = false;
    if (done) return;
    done = true;
    unipoly_pool_init(100);
    sppoly_value_init();
    module_series_init();
    hilbert_setup(n);
}

void hilbert_setup(int n)
{
    unipoly_pool_reset(std::max(2 * n, 1));
}

/* --- the univariate arithmetic of the recursion ------------------------------------------- */

namespace hilbert_detail {

mono_ideal minimalize(const std::vector<int> &rows, int n, bool *unit)
{
    *unit = false;
    mono_ideal I(n);
    int count = n ? (int)(rows.size() / n) : 0;
    std::vector<long long> degree(count, 0);
    std::vector<int> order(count);
    for (int i = 0; i < count; i++) {
        for (int j = 0; j < n; j++) degree[i] += rows[(size_t)i * n + j];
        order[i] = i;
    }
    // A proper divisor has a smaller degree than its multiple, so after this sort each row meets
    // its divisors first and a kept row never has to be removed again. With xy and x^2y, xy comes
    // first and x^2y is dropped.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return degree[a] < degree[b]; });
    for (int i : order) {
        if (interrupt_pending()) break;   /* the recursion that follows reports it */
        const int *e = rows.data() + (size_t)i * n;
        if (degree[i] == 0) {
            *unit = true;
            return mono_ideal(n);
        }
        int k = single_indet(e, n);
        if (k >= 0) {   /* pure powers come in increasing degree: the first is the smallest */
            add_pure(I.pure, k, e[k]);
            continue;
        }
        if (pure_divides(I.pure, e, n)) continue;
        uint64_t mask = mask_of(e, n);
        bool divided = false;
        for (int r = 0; r < I.count() && !divided; r++)
            divided = row_divides(I.row(r), I.masks[r], e, mask, n);
        if (!divided) I.add_row(e, mask);
    }
    return I;
}

/* Degrees are sums of exponents; every numerator is sized for its final degree where that
 * is known, so few of them grow. */
struct uni_arith {
    typedef unipoly *num;
    typedef unipoly *poly;
    static constexpr unipoly *none = nullptr;

    static long long degree(const int *e, int n)
    {
        return std::accumulate(e, e + n, 0LL);
    }
    int n;

    poly one() { return unipoly_new_one(0); }
    void free(poly p) { unipoly_free(p); }
    poly mul(poly p, poly q)
    {
        // Null is the failed result of the recursion; the other factor is freed so that mul
        // consumes both arguments either way.
        if (!p || !q) {
            unipoly_free(p);
            unipoly_free(q);
            return none;
        }
        return unipoly_mul(p, q);
    }
    poly mul_one_minus_pure(poly p, int, int a)
    {
        if (!p) return p;
        // MultByOneMinusXExp raises the degree by a, so the room is made before the call: degree 5
        // and a = 3 need capacity 8.
        if (p->degree + a > p->capacity) p = UnipolyChangeSize(p, p->degree + a);
        return MultByOneMinusXExp(p, a);
    }
    poly mul_one_minus_term(poly p, const int *e)
    {
        return mul_one_minus_pure(p, 0, (int)degree(e, n));
    }
    poly sub_shifted_term(poly p, const int *e, poly q)
    {
        return unipoly_sub_shifted(p, (int)degree(e, n), q);
    }
    poly add_shifted_pure(poly p, int, int a, poly q)
    {
        return unipoly_add_shifted(p, a, q);
    }
    poly pure_product(const int *pure, int count)
    {
        int k = 0, top = 0;
        bool all_ones = true;
        for (int j = 0; j < count; j++)
            if (pure[j] > 0) {
                k++;
                top += pure[j];
                all_ones = all_ones && pure[j] == 1;
            }
        // k factors 1 - t have the closed product (1 - t)^k; no pure power at all gives k = 0.
        // Otherwise, exponents 2 and 3 give top = 5, and p is sized at once for the full degree of
        // (1 - t^2)(1 - t^3).
        if (all_ones) return unipoly_one_minus_x_pow(k, k);
        poly p = unipoly_new_one(top);
        for (int j = 0; j < count; j++)
            if (pure[j] > 0) p = MultByOneMinusXExp(p, pure[j]);
        return p;
    }
};

long long lcm_degree(const mono_ideal &I)
{
    long long total = 0;
    for (int j = 0; j < I.n; j++) {
        // The exponent of x_j in the lcm of all generators. For x^2 and xy^3 the total is 2 + 3 =
        // 5, an upper bound for the numerator's degree.
        int top = I.pure[j];
        for (int i = 0; i < I.count(); i++) top = std::max(top, I.row(i)[j]);
        total += top;
    }
    return total;
}

unipoly *numerator_univariate(mono_ideal &I, long long shift)
{
    // The bound is tested before any numerator is allocated. shift enters only this test; the
    // returned numerator is not multiplied by t^shift.
    if (lcm_degree(I) + std::max(shift, 0LL) > HILBERT_MAX_DEGREE) {
        math_error_set(error_by_name("TOO_BIG"));
        return nullptr;
    }
    uni_arith arith{I.n};
    numerator_recursion<uni_arith> recursion(arith);
    unipoly *p = recursion.run(I);
    if (!p) math_error_set(error_by_name("INTERRUPTED"));
    return p;
}

}  // namespace hilbert_detail

/* --- the numerator of a monomial list --------------------------------------------------------- */

namespace hilbert_detail {

mono_ideal ideal_of_list(MTList *list, bool *unit)
{
    int n = mterm_count(list->items[0]);
    std::vector<int> rows;
    rows.reserve((size_t)(list->count + n) * n);
    const int *pure = list->items[0];
    for (int j = 1; j <= n; j++) {
        if (pure[j] == 0) continue;
        size_t at = rows.size();
        rows.resize(at + n, 0);
        // A pure power becomes a full row: with n = 3, exponent 4 at x_2 gives 0 4 0.
        rows[at + j - 1] = pure[j];
    }
    for (int i = 1; i <= list->count; i++) rows.insert(rows.end(), list->items[i] + 1, list->items[i] + 1 + n);
    // The list is consumed here: the rows hold copies, and neither pure nor the items may be read
    // after this.
    mtlist_free(list);
    return minimalize(rows, n, unit);
}

}  // namespace hilbert_detail

unipoly *hilbert_numerator(MTList *list)
{
    using namespace hilbert_detail;
    bool unit;
    mono_ideal I = ideal_of_list(list, &unit);
    // With 1 among the generators the quotient R/I is zero, so the recursion is skipped.
    if (unit) return unipoly_new_small(0);
    return numerator_univariate(I, 0);
}

unipoly *hilbert_numerator_sized(MTList *list)
{
    // n is read before hilbert_numerator takes the list and frees it.
    hilbert_setup(mterm_count(list->items[0]));
    return hilbert_numerator(list);
}
