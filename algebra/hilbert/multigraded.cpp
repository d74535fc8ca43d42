// Multigraded Hilbert-Poincare numerators: polynomials of a numerator ring, one indeterminate per weight row.
#include "algebra/hilbert/multigraded.h"

#include <algorithm>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/hilbert/hilbert.h"
#include "algebra/hilbert/numerator_recursion.h"
#include "algebra/mterm.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/olist.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

// Computes numerators by running the shared recursion with polynomials of R as its values, and
// keeps finished ones in cache records. A list becomes a minimal monomial ideal, the degree of its
// lcm is bounded, and only then does the recursion run, because exponents are narrowed to int
// along the way without a further check. Failure travels through the recursion as the address of a
// static marker and becomes a return of 0 with math_error set at the end. Each record holds its
// own reference to the numerator ring, which its polynomial needs for copying and freeing.
long long mdeg_entry(const ivec_array *weights, int row, const int *e)
{
    const int *w = weights->rows[row];
    long long total = 0;
    // Entry 0 of a row is its length, so weights and exponents both run from index 1. Row (1,2)
    // with exponents (3,4) gives 3 + 8 = 11.
    for (int j = 1; j <= w[0]; j++) total += (long long)w[j] * e[j];
    return total;
}

namespace hilbert_detail {

/* The zero polynomial is null, so a failed recursion is told apart by a marker term. */
static term failure_marker;

// The marker must not reach the polynomial routines, so free and mul test for it. The shifting
// operations do not: the recursion hands them pure products or operands it has already compared
// with none.
struct mv_arith {
    typedef ::poly *poly_t;
    typedef poly_t num;
    static inline poly_t const none = &failure_marker;

    const ivec_array *W;
    ring *R;
    int n;
    std::vector<int> work;   /* 1-based exponents of one monomial */

    /* T^mdeg(x^e) as a stored power product of R (e 0-based, n entries). */
    int *mdeg_pp(const int *e)
    {
        // The recursion counts indeterminates from 0 and mdeg_entry from 1, hence the offset of
        // one.
        work.assign(n + 1, 0);
        std::copy(e, e + n, work.begin() + 1);
        int k = W->count;
        int *m = pp_new(k);
        long long degree = 0;
        for (int r = 0; r < k; r++) {
            // Stored exponents include the ring's own weight: a multidegree entry of 11 in an
            // indeterminate of weight 2 is stored as 22.
            long long entry = mdeg_entry(W, r, work.data()) * (R->weights ? R->weights[r + 1] : 1);
            m[r + 1] = (int)entry;   /* bounded by the lcm check before the recursion */
            degree += entry;
        }
        // Slot 0 of a power product holds its total degree, here the sum of the stored entries.
        m[0] = (int)degree;
        return m;
    }
    int *pure_pp(int j, int a)
    {
        std::vector<int> e(n, 0);
        e[j] = a;
        return mdeg_pp(e.data());
    }
    poly_t one() { return poly_from_coeff(coeff_one(R), R); }
    void   free(poly_t p) { if (p != none) poly_free(p, R); }
    poly_t mul(poly_t p, poly_t q)
    {
        // One operand may still be a real polynomial, so both go through free, which skips the
        // marker.
        if (p == none || q == none) {
            free(p);
            free(q);
            return none;
        }
        poly_t product = poly_mul(p, q, R);
        poly_free(p, R);
        poly_free(q, R);
        return product;
    }
    poly_t shifted(poly_t p, int *m, poly_t q, bool subtract)
    {
        // Both operands are used up by the in-place call, but m is not, so it is released here.
        poly_t result = subtract ? poly_sub_pp_mul_inplace(p, m, q, R) : poly_add_pp_mul_inplace(p, m, q, R);
        pp_free(m);
        return result;
    }
    // p - T^m p needs p twice and both operands are consumed, hence the copy.
    poly_t mul_one_minus_pure(poly_t p, int j, int a) { return shifted(p, pure_pp(j, a), poly_copy(p, R), true); }
    poly_t mul_one_minus_term(poly_t p, const int *e) { return shifted(p, mdeg_pp(e), poly_copy(p, R), true); }
    poly_t sub_shifted_term(poly_t p, const int *e, poly_t q) { return shifted(p, mdeg_pp(e), q, true); }
    poly_t add_shifted_pure(poly_t p, int j, int a, poly_t q) { return shifted(p, pure_pp(j, a), q, false); }
    poly_t pure_product(const int *pure, int count)
    {
        // Starts from 1, which is also the result without pure powers. Exponents (2,0,3) give two
        // factors, for x_0^2 and x_2^3.
        poly_t p = one();
        for (int j = 0; j < count; j++)
            if (pure[j] > 0) p = mul_one_minus_pure(p, j, pure[j]);
        return p;
    }
};

/* Every monomial met by the recursion divides the lcm of the generators, and weights are
 * non-negative: bounding the lcm's stored degree bounds them all. */
static bool multidegrees_fit(const mono_ideal &I, const ivec_array *W, const ring *R)
{
    std::vector<int> lcm(I.n + 1, 0);
    for (int j = 0; j < I.n; j++) {
        // Takes the largest exponent of each indeterminate: generators x^3 and x^2 y^4 give (3,4).
        lcm[j + 1] = I.pure[j];
        for (int i = 0; i < I.count(); i++) lcm[j + 1] = std::max(lcm[j + 1], I.row(i)[j]);
    }
    long long total = 0;
    for (int r = 0; r < W->count; r++)
        total += mdeg_entry(W, r, lcm.data()) * (R->weights ? R->weights[r + 1] : 1);
    // The sum over all rows is tested, not each row alone, since slot 0 of a power product must
    // hold that sum as an int.
    return total <= HILBERT_MAX_DEGREE;
}

// Consumes I. On failure *result is left untouched; on success it may be null, which is the zero
// polynomial and no error.
int numerator_multigraded(mono_ideal &I, const ivec_array *W, ring *R, poly **result)
{
    if (!multidegrees_fit(I, W, R)) {
        math_error_set(error_by_name("TOO_BIG"));
        return 0;
    }
    mv_arith arith{W, R, I.n, {}};
    numerator_recursion<mv_arith> recursion(arith);
    poly *p = recursion.run(I);
    if (p == mv_arith::none) {
        math_error_set(error_by_name("INTERRUPTED"));
        return 0;
    }
    *result = p;
    return 1;
}

}  // namespace hilbert_detail

int hilbert_numerator_multigraded(MTList *list, const ivec_array *weights, ring *series, poly **result)
{
    using namespace hilbert_detail;
    bool unit;
    mono_ideal I = ideal_of_list(list, &unit);
    // A constant generator makes the quotient R/I zero, so its numerator is the zero polynomial
    // and the call succeeds.
    if (unit) {
        *result = nullptr;
        return 1;
    }
    return numerator_multigraded(I, weights, series, result);
}

olist *pps_to_exponent_lists(const ivec_array *weights, int nvars)
{
    olist *den = olist_new(nvars);
    for (int i = 1; i <= nvars; i++) {
        olist *column = olist_new(weights->count);
        // Walks down column i of the matrix: rows (1,1) and (0,1) give [1,0] for the first
        // indeterminate and [1,1] for the second.
        for (int r = 0; r < weights->count; r++) olist_put(column, r + 1, object_new_int(weights->rows[r][i]));
        olist_put(den, i, object_new_list(column));
    }
    return den;
}

/* --- the cached record ---------------------------------------------------------------------- */

mvsppoly *mvsppoly_new(ring *series)
{
    mvsppoly *s = rum_new<mvsppoly>();
    s->num = nullptr;
    s->den = nullptr;
    s->weights = nullptr;
    s->series = ring_ref(series);
    return s;
}

mvsppoly *mvsppoly_copy(const mvsppoly *s)
{
    if (!s) return nullptr;
    mvsppoly *copy = mvsppoly_new(s->series);
    // The copy shares the ring, so the polynomial can be duplicated in place without mapping it to
    // another ring.
    copy->num = poly_copy(s->num, s->series);
    copy->den = s->den ? olist_copy(s->den) : nullptr;
    copy->weights = s->weights ? ivec_array_copy(s->weights) : nullptr;
    return copy;
}

void mvsppoly_free(mvsppoly *s)
{
    if (!s) return;
    poly_free(s->num, s->series);
    olist_free(s->den);
    ivec_array_free(s->weights);
    // Released last, because poly_free above still needs the ring.
    ring_release(s->series);
    rum_delete(s);
}

int mvsppoly_matches(const mvsppoly *s, const ivec_array *weights, const ring *series)
{
    // Rings are compared by address. The record's counted reference keeps its ring alive, so a new
    // ring cannot turn up at the same address.
    if (!s || s->series != series || !s->weights || s->weights->count != weights->count) return 0;
    for (int r = 0; r < weights->count; r++) {
        const int *a = s->weights->rows[r], *b = weights->rows[r];
        // The lengths are compared first, so equal() does not read past a shorter row.
        if (a[0] != b[0] || !std::equal(a + 1, a + 1 + a[0], b + 1)) return 0;
    }
    return 1;
}

object *mvsppoly_to_object(const mvsppoly *s)
{
    // Converts a copy, so the record keeps its own numerator.
    object *num = poly_to_monomial_list(poly_copy(s->num, s->series), s->series);
    num->tag = string_dup("SpPoly");
    olist *pair = olist_new(2);
    olist_put(pair, 1, num);
    olist_put(pair, 2, object_new_list(s->den ? olist_copy(s->den) : olist_new(0)));
    return object_new_list(pair);
}
