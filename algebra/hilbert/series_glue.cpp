// Series of modules: one monomial ideal per component, read from leading power products.
#include "algebra/hilbert/series_glue.h"

#include <new>
#include <vector>

#include "algebra/hilbert/hilbert.h"
#include "algebra/hilbert/numerator_recursion.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"

namespace hilbert_detail {
// Splits the leading power products of a module by component, computes one ideal numerator for
// each, and sums them, each multiplied by the monomial of its component's shift. The univariate
// and multigraded paths share component_rows and minimalize, but differ in the exponents they use
// and in how a shift is turned into a degree. On an error the running total is freed and null or 0
// is returned, with the reason in math_error. The two functions that build records add the
// denominator to a finished numerator.
int numerator_multigraded(mono_ideal &I, const ivec_array *W, ring *R, poly **result);
}
using namespace hilbert_detail;

static const int *shift_of(const hilbert_shifts *shifts, int component)
{
    // Components count from 1 and the array from 0. Null means the component is not shifted.
    return shifts->pps ? shifts->pps[component - 1] : nullptr;
}

/* The exponent rows of component i: stored entries divided by the shift, then divided by
 * the ring's weights when true exponents are asked for.  Entries made negative by the
 * shift count as 0 (the shifted basis element lies below them). */
static std::vector<int> component_rows(const hilbert_lead *leads, int count, int component,
                                       const int *shift, const ring *r, bool true_exponents)
{
    int n = r->nvars;
    if (shift && pp_count(shift) != n) shift = nullptr;   /* a degree-only shift moves no exponent */
    std::vector<int> rows;
    for (int l = 0; l < count; l++) {
        // Rows are appended flat, n entries per matching lead. A component without leads yields no
        // rows, hence the zero ideal.
        if (leads[l].component != component) continue;
        for (int j = 1; j <= n; j++) {
            int e = leads[l].pp[j] - (shift ? shift[j] : 0);
            if (e < 0) e = 0;
            // The shift comes off before dividing, as both are in stored form: stored 8, shift 2
            // and weight 3 give 6 / 3 = 2.
            if (true_exponents && r->weights) e /= r->weights[j];
            rows.push_back(e);
        }
    }
    return rows;
}

static bool negative_shift(const int *shift)
{
    if (!shift) return false;
    // Only the total degree in slot 0 is tested; single entries of the shift may be negative.
    if (shift[0] < 0) {
        math_error_set(error_by_name("BAD_PARAMS"));
        return true;
    }
    return false;
}

unipoly *hilbert_numerator_of_leads(const hilbert_lead *leads, int count, const hilbert_shifts *shifts,
                                    const ring *r)
{
    hilbert_setup(r->nvars);
    unipoly *total = unipoly_new_small(0);
    for (int i = 1; i <= shifts->count; i++) {
        const int *shift = shift_of(shifts, i);
        if (negative_shift(shift)) {
            unipoly_free(total);
            return nullptr;
        }
        int a = shift ? shift[0] : 0;
        bool unit;
        // Passing false keeps the stored exponents, weights included, whereas the multigraded path
        // asks for true ones.
        mono_ideal I = minimalize(component_rows(leads, count, i, shift, r, false), r->nvars, &unit);
        // The component's quotient is zero, so it adds nothing to the sum.
        if (unit) continue;
        // The shift is passed along so that the degree limit covers the numerator after it has
        // been moved up by a.
        unipoly *part = numerator_univariate(I, a);
        if (!part) {
            unipoly_free(total);
            return nullptr;
        }
        // A part 1 - t^3 with shift 2 adds t^2 - t^5.
        total = unipoly_add_shifted(total, a, part);
    }
    return total;
}

SpPoly *sppoly_of_leads(const hilbert_lead *leads, int count, const hilbert_shifts *shifts, const ring *r)
{
    unipoly *num = hilbert_numerator_of_leads(leads, count, shifts, r);
    if (!num) return nullptr;
    SpPoly *s;
    // Until it is stored in the record, num has no other owner, so it must be freed here if the
    // allocation throws.
    try {
        s = sppoly_alloc();
    } catch (const std::bad_alloc &) {
        unipoly_free(num);
        throw;
    }
    s->num = num;
    on_refusal drop([s] { sppoly_free(s); });
    s->den = ring_weights_to_lists(r);
    return s;
}

/* T^(W s) for the true exponents of a shift; null and BAD_PARAMS when an entry of the
 * multidegree is negative. */
static int *shift_monomial(const int *shift, const ivec_array *W, const ring *r, ring *series)
{
    int k = W->count;
    int *m = pp_new(k);
    // Without an exponent vector the fresh power product is returned as it is and stands for T^0,
    // so the component is not moved.
    if (!shift || pp_count(shift) != r->nvars) return m;
    std::vector<int> e(r->nvars + 1, 0);
    for (int j = 1; j <= r->nvars; j++) e[j] = r->weights ? shift[j] / r->weights[j] : shift[j];
    long long degree = 0;
    for (int row = 0; row < k; row++) {
        long long entry = mdeg_entry(W, row, e.data()) * (series->weights ? series->weights[row + 1] : 1);
        // Tested before the narrowing to int. With row (1,2), shift (3,-2) gives -1 and is
        // refused, while (5,-2) gives 1 and passes.
        if (entry < 0 || entry > HILBERT_MAX_DEGREE) {
            pp_free(m);
            math_error_set(error_by_name(entry < 0 ? "BAD_PARAMS" : "TOO_BIG"));
            return nullptr;
        }
        m[row + 1] = (int)entry;
        degree += entry;
    }
    m[0] = (int)degree;
    return m;
}

int hilbert_numerator_mg_of_leads(const hilbert_lead *leads, int count, const hilbert_shifts *shifts,
                                  const ivec_array *weights, const ring *r, ring *series, poly **result)
{
    hilbert_setup(r->nvars);
    poly *total = nullptr;
    for (int i = 1; i <= shifts->count; i++) {
        const int *shift = shift_of(shifts, i);
        int *m = shift_monomial(shift, weights, r, series);
        // Null here means an error, since an unshifted component still gets a power product.
        if (!m) {
            poly_free(total, series);
            return 0;
        }
        bool unit;
        mono_ideal I = minimalize(component_rows(leads, count, i, shift, r, true), r->nvars, &unit);
        poly *part = nullptr;
        // For a unit ideal the recursion is skipped and part stays null, the zero polynomial, so
        // the addition below changes nothing.
        if (!unit && !numerator_multigraded(I, weights, series, &part)) {
            pp_free(m);
            poly_free(total, series);
            return 0;
        }
        total = poly_add_pp_mul_inplace(total, m, part, series);
        // The addition takes total and part but leaves m to this loop, so it is freed on every
        // round.
        pp_free(m);
    }
    *result = total;
    return 1;
}

mvsppoly *mvsppoly_of_leads(const hilbert_lead *leads, int count, const hilbert_shifts *shifts,
                            const ivec_array *weights, const ring *r, ring *series)
{
    poly *num = nullptr;
    if (!hilbert_numerator_mg_of_leads(leads, count, shifts, weights, r, series, &num)) return nullptr;
    mvsppoly *s = mvsppoly_new(series);
    s->num = num;
    s->den = pps_to_exponent_lists(weights, r->nvars);
    // The record keeps its own copy of the matrix, which mvsppoly_matches later compares with the
    // weights of a new request.
    s->weights = ivec_array_copy(weights);
    return s;
}
