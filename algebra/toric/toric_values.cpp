// The toric builtins' work on values: matrices and binomial lists in, binomial lists out.
#include "algebra/toric/toric.h"

#include "algebra/bignum.h"
#include "algebra/coeff.h"
#include "algebra/ordering.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "exact/glue/memory_glue.h"
#include "exact/zmat.h"
#include "interp/base/pool.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/values/olist.h"
#include "interp/base/strings.h"

#include <algorithm>
#include <climits>
#include <string>
#include <gmp.h>

typedef std::vector<std::vector<int>> vectors;

static object *error_value(const char *code) { return error_by_name(code); }

/* The first row of the ring's weight matrix: the grading of its indeterminates. */
static std::vector<int> ring_grading(const ring *r)
{
    // Weights default to 1. A matrix row carries its length in entry 0, and a short one leaves the
    // rest at 1: with three indeterminates, {2, 4, 5} gives 4, 5, 1.
    std::vector<int> w(r->nvars, 1);
    const int *row = nullptr;
    if (r->weight_matrix && r->weight_matrix->count > 0) row = r->weight_matrix->rows[0];
    if (row) {
        for (int i = 0; i < r->nvars && i < row[0]; ++i) w[i] = row[i + 1];
    } else if (r->weights) {
        for (int i = 0; i < r->nvars; ++i) w[i] = r->weights[i + 1];
    }
    return w;
}

/* x^(v+) - x^(v-) from stored entries (missing indeterminates 0); null with TOO_BIG. */
static poly *binomial_of(const std::vector<long long> &e, ring *r)
{
    std::vector<int> plus(r->nvars, 0), minus(r->nvars, 0);
    // Splits the vector by sign: (2, -1, 0) gives plus (2, 0, 0) and minus (0, 1, 0), hence x1^2 -
    // x2. The lower limit is -INT_MAX, not INT_MIN, so that the negated entry still fits an int.
    for (size_t i = 0; i < e.size() && i < (size_t)r->nvars; ++i) {
        if (e[i] > INT_MAX || e[i] < -(long long)INT_MAX) {
            math_error_set(error_value("TOO_BIG"));
            return nullptr;
        }
        if (e[i] > 0) plus[i] = (int)e[i];
        else minus[i] = (int)-e[i];
    }
    int *a = nullptr, *b = nullptr;
    poly *p = nullptr;
    on_refusal guard([&] {
        pp_free(a);
        pp_free(b);
        poly_free(p, r);
    });
    a = pp_from_array(plus.data(), r->nvars);
    // The second power product is built only if the first succeeded. An error already pending is
    // kept below; TOO_BIG is set only when there is none.
    b = a ? pp_from_array(minus.data(), r->nvars) : nullptr;
    if (!a || !b) {
        pp_free(hand_over(a));
        if (!math_error) math_error_set(error_value("TOO_BIG"));
        return nullptr;
    }
    p = term_made(coeff_one(r), [&] { return hand_over(a); }, r);
    // The second coefficient is the negated one of the ring, so the result is valid for whatever
    // coefficients r has.
    coeff minus_one = coeff_neg_new(p->c, r);
    p = poly_insert_term(p, term_made(minus_one, [&] { return hand_over(b); }, r), r);
    return hand_over(p);
}

/* The LIST of binomials; scale (when given) divides entry i after it was multiplied by
 * the ring's grading. */
static object *binomial_list(const vectors &vs, const std::vector<int> *scale, ring *r)
{
    std::vector<int> w = ring_grading(r);
    olist *list = olist_new(0);
    on_refusal guard([&] { olist_free(list); });
    for (const auto &v : vs) {
        std::vector<long long> e(v.begin(), v.end());
        // Multiplying before dividing matters because the division truncates: entry 3 with grading
        // 2 and scale 6 gives 1, while dividing first would give 0. The work is done in long long
        // since the product can exceed an int.
        if (scale)
            for (size_t i = 0; i < e.size(); ++i) e[i] = e[i] * w[i] / (*scale)[i];
        poly *p = binomial_of(e, r);
        // One entry that does not fit discards the whole list, and the pending error becomes the
        // returned value.
        if (!p) {
            olist_free(hand_over(list));
            return math_error_take();
        }
        list = olist_append(list, object_new_poly(p, r));
    }
    return object_new_list(hand_over(list));
}

/* The exponent-difference vector of a binomial x^a - x^b of equal degrees with
 * coefficients 1 and -1; false with BAD_PARAMS pending otherwise. */
static bool binomial_vector(const poly *p, ring *r, std::vector<int> *v)
{
    // Needs a nonzero p, which the caller ensures by skipping null polynomials. Exactly two terms
    // are accepted, and entry 0 of their power products must agree.
    if (!p->next || p->next->next || p->pp[0] != p->next->pp[0]) {
        math_error_set(error_value("BAD_PARAMS"));
        return false;
    }
    // A zero sum with one coefficient equal to 1 forces the other to be -1, in either order: x - y
    // and -x + y pass, 2x - 2y does not.
    coeff sum = coeff_add_new(p->c, p->next->c, r);
    bool ok = coeff_is_zero(sum, r) && (coeff_is_one(p->c, r) || coeff_is_one(p->next->c, r));
    coeff_free(&sum, r);
    if (!ok) {
        math_error_set(error_value("BAD_PARAMS"));
        return false;
    }
    v->assign(r->nvars, 0);
    for (int i = 0; i < r->nvars; ++i) {
        // Common factors cancel in the difference: x^2*z - y^2*z gives (2, -2, 0). It is taken in
        // long long, and INT_MIN is refused so that an entry can be negated later.
        long long x = (long long)p->pp[i + 1] - p->next->pp[i + 1];
        if (x > INT_MAX || x < -(long long)INT_MAX) {
            math_error_set(error_value("TOO_BIG"));
            return false;
        }
        (*v)[i] = (int)x;
    }
    return true;
}

/* The vectors of a list of binomials of r (zero polynomials skipped); takes L. */
static bool binomials_in(object *L, ring *r, vectors *out)
{
    olist *list = object_take_as_olist(L);
    if (!list) return false;
    poly *p = nullptr;
    on_refusal guard([&] {
        poly_free(p, r);
        olist_free(list);
    });
    bool ok = true;
    for (int i = 1; i <= list->count && ok; ++i) {
        // The extra reference lets the conversion consume its argument while the list keeps its
        // element. The error is tested before the null check, because a null p without an error is
        // the zero polynomial and is merely skipped.
        p = object_take_as_poly(object_ref(olist_get(list, i)), r);
        if (math_error) {
            ok = false;
            break;
        }
        if (!p) continue;
        std::vector<int> v;
        ok = binomial_vector(p, r, &v);
        if (ok) out->push_back(v);
        // Handing p over keeps the guard from freeing the same polynomial again should a refusal
        // come in a later round.
        poly_free(hand_over(p), r);
    }
    olist_free(hand_over(list));
    return ok;
}

/* --- MatToric ------------------------------------------------------------------------------ */

/* The integer matrix D*A (D clearing every denominator); false with the error pending. */
static bool integer_matrix(const olist *rows, vectors *A)
{
    // Works in two passes: the first collects the rationals and the common denominator D, the
    // second scales them. One D serves the whole matrix, so its kernel is unchanged: the row 1/2,
    // 1/3 gives D = 6 and entries 3, 2.
    std::vector<std::vector<mpq_ptr>> q;
    bool ok = true;
    mpz_t D, x;
    mpz_init_set_ui(D, 1);
    mpz_init(x);
    on_refusal guard([&] {
        for (auto &row : q)
            for (mpq_ptr e : row) bigrat_free(e);
        mpz_clear(D);
        mpz_clear(x);
    });
    for (int i = 1; i <= rows->count && ok; ++i) {
        const olist *row = (const olist *)olist_get(rows, i)->value;
        q.emplace_back();
        // Without the reserve, push_back could run out of memory after an entry was made but
        // before q lists it, and the guard would miss it.
        q.back().reserve(row->count);   /* each entry is listed once made */
        for (int j = 1; j <= row->count; ++j) {
            mpq_ptr e = object_take_as_rat(object_ref(olist_get(row, j)));
            if (!e) {
                ok = false;
                break;
            }
            q.back().push_back(e);
            mpz_lcm(D, D, mpq_denref(e));
        }
    }
    for (size_t i = 0; i < q.size() && ok; ++i) {
        A->emplace_back();
        for (mpq_ptr e : q[i]) {
            // The division is exact because D is a multiple of each denominator collected above.
            // This must wait until the first pass is over, as D may grow up to the last entry.
            mpz_divexact(x, D, mpq_denref(e));
            mpz_mul(x, x, mpq_numref(e));
            // On failure A may be left partly filled, so callers must not use it when the result
            // is false.
            if (!mpz_fits_sint_p(x)) {
                math_error_set(error_value("TOO_BIG"));
                ok = false;
                break;
            }
            A->back().push_back((int)mpz_get_si(x));
        }
    }
    for (auto &row : q)
        for (mpq_ptr e : row) bigrat_free(e);
    mpz_clear(D);
    mpz_clear(x);
    return ok;
}

/* A basis of {y : A y = 0} as int vectors; false with TOO_BIG pending when an entry does
 * not fit. */
static bool kernel_basis(const vectors &A, int n, vectors *out)
{
    int m = (int)A.size();
    // Clears an earlier refusal first, so that the checks below report only what happened in this
    // function.
    exact_refusal_clear();
    // Z is the transpose of A, n rows by m columns, because the library call solves from the left:
    // y Z = 0 says the same as A y = 0. For A = (1 1 1), Z is a column of three ones.
    zmat *Z = zmat_new(n, m);
    exact_refusal_check();   /* a matrix refused: NO_MEMORY */
    if (!Z) {
        math_error_set(error_value("TOO_BIG"));
        return false;
    }
    zmat *T = nullptr;
    on_refusal guard([&] {
        zmat_free(T);
        zmat_free(Z);
    });
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) mpz_set_si(Z->rows[j][i], A[i][j]);
    // A non-negative k is the number of basis vectors, stored as the rows of T. A negative one
    // means failure, and then T may be null, hence the test before it is freed.
    int k = zmat_left_kernel(&T, Z);
    exact_refusal_check();
    bool ok = k >= 0;
    if (!ok)   /* stopped by Ctrl-C, or past the library's limits */
        math_error_set(interrupt_pending() ? error_interrupted() : error_value("TOO_BIG"));
    for (int r = 0; r < k && ok; ++r) {
        std::vector<int> y(n);
        for (int j = 0; j < n && ok; ++j) {
            if (!mpz_fits_sint_p(T->rows[r][j])) {
                math_error_set(error_value("TOO_BIG"));
                ok = false;
            } else {
                y[j] = (int)mpz_get_si(T->rows[r][j]);
            }
        }
        // A vector whose entry did not fit is still appended, incomplete; the false result tells
        // the caller to drop out.
        out->push_back(y);
    }
    if (T) zmat_free(hand_over(T));
    zmat_free(hand_over(Z));
    return ok;
}

/* The refusal of a matrix whose column j (0-based) cannot be weighted; a zero column is
 * named, since the zero matrix itself is accepted. */
static object *weight_error(const std::vector<std::vector<int>> &A, int j)
{
    bool zero = std::all_of(A.begin(), A.end(), [j](const std::vector<int> &row) { return row[j] == 0; });
    if (!zero) return error_value("BAD_PARAMS");
    std::string detail = "(column " + std::to_string(j + 1) + " is zero)";
    return error_with_detail("BAD_PARAMS", detail.c_str());
}

// Computes the toric ideal's binomials for A as vectors in out and leaves the column weights in
// scale. The result vectors are in weighted coordinates, so the caller needs scale to get
// exponents back. On false an error is pending. Rows are expected to have equal length, since n is
// read from the first.
bool toric_of_matrix(const std::vector<std::vector<int>> &A, std::vector<std::vector<int>> *out,
                     std::vector<int> *scale)
{
    out->clear();
    int n = A.empty() ? 0 : (int)A[0].size();
    /* The grading makes the lattice homogeneous: equal column sums give weight 1, else
     * the first row when it has no zero, else the column sums. A weight <= 0 cannot
     * grade a polynomial ring and is refused. */
    std::vector<long long> sums(n, 0);
    for (const auto &row : A)
        for (int j = 0; j < n; ++j) sums[j] += row[j];
    // Rows (1 1 1) and (0 1 2) have column sums 1, 2, 3, but the first row has no zero, so the
    // weights are 1, 1, 1. Rows (0 1) and (2 3) have sums 2, 4 and a zero in the first row, so the
    // sums become the weights. For an empty A, n is 0 and A[0] is not touched.
    bool equal = true, first_nonzero = true;
    for (int j = 0; j < n; ++j) {
        if (sums[j] != sums[0]) equal = false;
        if (A[0][j] == 0) first_nonzero = false;
    }
    std::vector<int> &w = *scale;
    w.assign(n, 1);
    for (int j = 0; j < n; ++j) {
        long long x = equal ? 1 : first_nonzero ? A[0][j] : sums[j];
        // Sums are kept in long long, so a weight too large for an int is told apart here from one
        // that is zero or negative.
        if (x <= 0 || x > INT_MAX) {
            math_error_set(x > INT_MAX ? error_value("TOO_BIG") : weight_error(A, j));
            return false;
        }
        w[j] = (int)x;
    }
    vectors kernel;
    if (!kernel_basis(A, n, &kernel)) return false;
    /* Each vector is packed with its entries scaled by the weights; the engine adds an
     * extra coordinate of the order of a degree and sums entries into term degrees, which
     * must stay within the int range with room to spare, as the grading's sum must. */
    for (auto &y : kernel) {
        // Positive and negative parts are summed apart and tested after each step, so neither sum
        // can overflow long long. For A = (1 2) the weights are 1, 2 and the kernel vector (2, -1)
        // becomes (2, -2), with both sums 2.
        long long pos = 0, neg = 0;
        for (int j = 0; j < n; ++j) {
            long long x = (long long)y[j] * w[j];
            (x > 0 ? pos : neg) += x > 0 ? x : -x;
            if (pos > INT_MAX / 2 || neg > INT_MAX / 2) {
                math_error_set(error_with_detail("TOO_BIG", "(entries of the matrix)"));
                return false;
            }
            y[j] = (int)x;
        }
    }
    return toric_compute(n, kernel, true, {}, w, out);
}

// Consumes M. The matrix must have at least one column, and r at least as many indeterminates as
// there are columns, because column j becomes the exponent of indeterminate j. Failures come back
// as error values.
object *ops_mat_toric(object *M, ring *r)
{
    olist *rows = object_take_as_mat(M);
    if (!rows) return math_error_take();
    int n = rows->count ? ((const olist *)olist_get(rows, 1)->value)->count : 0;
    on_refusal guard([&] { olist_free(rows); });
    if (!ring_is_poly_ring(r) || r->nvars < n || n == 0) {
        olist_free(hand_over(rows));
        return error_value("BAD_PARAMS");
    }
    vectors A;
    bool ok = integer_matrix(rows, &A);
    // The integer copy in A is all that is needed from here on, so the rows are released before
    // the long computation, whether or not the conversion succeeded.
    olist_free(hand_over(rows));
    if (!ok) return math_error_take();
    vectors result;
    std::vector<int> w;
    if (!toric_of_matrix(A, &result, &w)) return math_error_take();
    return binomial_list(result, &w, r);
}

/* --- BinToric -------------------------------------------------------------------------------- */

object *ops_bin_toric(object *L, object *V, ring *r)
{
    vectors gens;
    bool ok;
    {
        // V is still unconverted while L is read, so this guard covers it only for that step.
        // Afterwards V is either released on failure or consumed by its own conversion.
        on_refusal guard([&] { object_release(V); });
        ok = binomials_in(L, r, &gens);
    }
    if (!ok) {
        object_release(V);
        return math_error_take();
    }
    olist *vars = object_take_as_olist(V);
    if (!vars) return math_error_take();
    on_refusal guard([&] { olist_free(vars); });
    std::vector<int> sat;
    for (int i = 1; i <= vars->count; ++i) {
        poly *p = object_take_as_poly(object_ref(olist_get(vars, i)), r);
        if (math_error) {
            olist_free(hand_over(vars));
            return math_error_take();
        }
        if (!p) continue;
        // A negative index means the entry is not a single indeterminate, which is refused.
        // Indices are 0-based here but the saturation list is 1-based, hence the + 1 below; zero
        // entries of V are skipped.
        int k = poly_indet_index(p, r);
        poly_free(p, r);
        if (k < 0) {
            olist_free(hand_over(vars));
            return error_value("BAD_PARAMS");
        }
        sat.push_back(k + 1);
    }
    olist_free(hand_over(vars));
    vectors result;
    if (!toric_compute(r->nvars, gens, false, sat, ring_grading(r), &result)) return math_error_take();
    return binomial_list(result, nullptr, r);
}

/* --- test sets -------------------------------------------------------------------------------- */

object *ops_testset(object *L, object *N, int kind, ring *r)
{
    // Both arguments are consumed on each path, so N has to be released by hand when L is not a
    // list.
    olist *list = object_take_as_olist(L);
    if (!list) {
        object_release(N);
        return math_error_take();
    }
    int bound = object_take_short(N);
    if (math_error) {
        olist_free(list);
        return math_error_take();
    }
    // An empty list is answered before the ring is checked, so it gives an empty list even in a
    // ring that would be refused below.
    if (list->count == 0) {
        olist_free(list);
        return object_new_list(olist_new(0));
    }
    if (!ring_is_poly_ring(r)) {
        olist_free(list);
        return error_value("BAD_PARAMS");
    }
    vectors gens;
    // binomials_in takes an object and consumes it, so the list is wrapped again; it must not be
    // used or freed after this call.
    if (!binomials_in(object_new_list(list), r, &gens)) return math_error_take();
    /* The weights are the second row of the ordering matrix; a ring of one indeterminate
     * has none and weighs everything 0. */
    std::vector<int> weights(r->nvars, 0);
    // Row index 1 is the second row, as rows count from 0 here. Other kinds, and a ring whose
    // ordering matrix cannot be built, pass zero weights on.
    if (kind == TESTSET_WEIGHTED && r->nvars >= 2) {
        ordmat *m = ring_build_ordering(r);
        if (m) {
            for (int i = 0; i < r->nvars; ++i) weights[i] = ordmat_row(m, 1)[i];
            ordmat_free(m);
        }
    }
    vectors result;
    if (!toric_testset_compute(r->nvars, gens, kind, weights, bound, &result)) return math_error_take();
    return binomial_list(result, nullptr, r);
}

/* --- NonNegSol ---------------------------------------------------------------------------------- */

static object *message(const char *text) { return object_new_error(string_dup(text)); }

// Consumes A and B. Until the search starts, result doubles as the stop flag: the first error
// value stored in it ends the loops, and both lists are then freed in one place.
object *ops_nonneg_sol(object *A, object *B)
{
    olist *rows = object_take_as_mat(A);
    if (!rows) {
        object_release(B);
        return math_error_take();
    }
    olist *rhs = object_take_as_olist(B);
    if (!rhs) {
        olist_free(rows);
        return math_error_take();
    }
    object *result = nullptr;
    vectors M;
    std::vector<int> b;
    // Each matrix row is one equation, so there must be as many right-hand sides as rows.
    if (rows->count != rhs->count) result = message("NonNegSol: incompatible matrix/vector dimensions");
    for (int i = 1; i <= rows->count && !result; ++i) {
        const olist *row = (const olist *)olist_get(rows, i)->value;
        M.emplace_back();
        for (int j = 1; j <= row->count && !result; ++j) {
            int x = object_take_short(object_ref(olist_get(row, j)));
            if (math_error) result = math_error_take();
            else if (x < 0) result = message("NonNegSol: matrix entries must be non-negative integers");
            M.back().push_back(x);
        }
    }
    for (int i = 1; i <= rhs->count && !result; ++i) {
        b.push_back(object_take_short(object_ref(olist_get(rhs, i))));
        if (math_error) result = math_error_take();
    }
    // M and b hold plain ints by now, so the lists can go before the search, on the error path as
    // well.
    olist_free(rows);
    olist_free(rhs);
    if (result) return result;
    std::vector<int> x;
    // A negative result is reported as an interruption. Otherwise x is returned as it stands, so
    // an empty x gives an empty list.
    int found = nonneg_solution(M, b, &x);
    if (found < 0) return error_value("INTERRUPTED");
    olist *list = olist_new(0);
    for (int v : x) list = olist_append(list, object_new_int(v));
    return object_new_list(list);
}
