// Matrices of values: products, powers, cofactor determinants, adjoints, inverses and minors.
#include "interp/values/matrix.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "algebra/poly_det.h"
#include "algebra/ring.h"
#include "exact/glue/linalg_glue.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/values/olist.h"
#include "interp/ops/ops.h"
#include "interp/base/pool.h"

/* --- shape ------------------------------------------------------------------------------- */

static const olist *row_of(const olist *m, int i) { return (const olist *)olist_get(m, i)->value; }
static object *entry(const olist *m, int i, int j) { return olist_get(row_of(m, i), j); }

int matrix_rows(const olist *m) { return m->count; }
int matrix_cols(const olist *m) { return m->count ? row_of(m, 1)->count : 0; }

int matrix_is_rectangular(const olist *m)
{
    for (int i = 1; i <= m->count; i++) {
        const object *row = olist_get(m, i);
        if (row->type != OBJ_LIST || ((const olist *)row->value)->count != matrix_cols(m)) return 0;
    }
    return 1;
}

int matrix_is_square(const olist *m)
{
    return m->count >= 1 && matrix_is_rectangular(m) && matrix_cols(m) == m->count;
}

int matrix_is_rational(const olist *m)
{
    for (int i = 1; i <= m->count; i++)
        for (int j = 1; j <= row_of(m, i)->count; j++) {
            int type = entry(m, i, j)->type;
            if (type != OBJ_RAT && type != OBJ_INT && type != OBJ_BIGINT) return 0;
        }
    return 1;
}

/* --- building ---------------------------------------------------------------------------------- */

/* n rows of m empty slots; null with math_error when too large. */
static olist *matrix_blank(int n, int m)
{
    return olist_of_olists(n, m);
}

static void matrix_put(olist *m, int i, int j, object *value)
{
    olist_put((olist *)olist_get(m, i)->value, j, value);
}

olist *matrix_identity(int n)
{
    olist *m = matrix_blank(n, n);
    if (!m) return nullptr;
    for (int i = 1; i <= n; i++)
        for (int j = 1; j <= n; j++) matrix_put(m, i, j, object_ref(i == j ? int_one : int_zero));
    return m;
}

/* The row widened to `width` entries with zeros; a row that others hold too is copied
 * first, so that their value stays. */
static object *row_pad(object *row, int width)
{
    int have = ((olist *)row->value)->count;
    if (have >= width) return row;
    on_refusal release([&row] { object_release(row); });   /* taken also when refused */
    if (row->refcount > 1) {
        object *copy = object_duplicate(row);
        object_release(row);
        row = copy;
    }
    olist *entries = olist_grow((olist *)row->value, width - have);
    row->value = (intptr_t)entries;   /* count stays have until the new slots are set */
    for (int j = have + 1; j <= width; j++) {
        olist_put(entries, j, object_zero(OBJ_BIGINT, nullptr));
        entries->count = j;
    }
    return row;
}

olist *matrix_from_rows_padded(olist *list)
{
    int width = 0;
    on_refusal release([list] { olist_free(list); });
    for (int i = 1; i <= list->count; i++) {
        object *row = object_cast(olist_get(list, i), OBJ_LIST, nullptr);   /* takes the slot's */
        olist_put(list, i, row);
        if (row->type == OBJ_ERROR) {
            math_error_set(object_ref(row));
            olist_free(list);
            return nullptr;
        }
        if (((olist *)row->value)->count > width) width = ((olist *)row->value)->count;
    }
    for (int i = 1; i <= list->count; i++) {
        object *row = olist_get(list, i);
        olist_put(list, i, nullptr);   /* row_pad takes it, also when refused */
        olist_put(list, i, row_pad(row, width));
    }
    return list;
}

/* --- products and powers ----------------------------------------------------------------------- */

/* Row i of a times column j of b; an ERROR value when an entry's arithmetic fails. The
 * sum starts from the first product, so entries of any type that has a sum work. */
static object *dot(const olist *a, int i, const olist *b, int j)
{
    int m = matrix_cols(a);
    if (m == 0) return object_ref(int_zero);
    object *sum = ops_multiply(entry(a, i, 1), entry(b, 1, j)), *term = nullptr;
    on_refusal release([&] {
        object_release(sum);
        object_release(term);
    });
    for (int k = 2; k <= m && sum->type != OBJ_ERROR; k++) {
        if (interrupt_pending()) {
            object_release(hand_over(sum));
            return error_interrupted();
        }
        term = ops_multiply(entry(a, i, k), entry(b, k, j));
        if (term->type == OBJ_ERROR) {
            object_release(hand_over(sum));
            return hand_over(term);
        }
        object *next = ops_add(sum, term);
        object_release(sum);
        object_release(hand_over(term));
        sum = next;
    }
    return sum;
}

olist *matrix_mul(const olist *a, const olist *b)
{
    if (matrix_cols(a) != matrix_rows(b)) return nullptr;
    int n = matrix_rows(a), p = matrix_cols(b);
    olist *product = matrix_blank(n, p);
    if (!product) return nullptr;
    on_refusal release([product] { olist_free(product); });   /* the slots not yet filled are null */
    for (int i = 1; i <= n; i++)
        for (int j = 1; j <= p; j++) {
            object *s = interrupt_pending() ? error_interrupted() : dot(a, i, b, j);
            if (s->type == OBJ_ERROR) {
                olist_free(product);   /* the slots not yet filled are null */
                math_error_set(s);
                return nullptr;
            }
            matrix_put(product, i, j, s);
        }
    return product;
}

/* Square and multiply: the same matrix as k products from the identity, with about
 * 2 log k products instead of k. */
olist *matrix_power(const olist *m, int k)
{
    if (!matrix_is_square(m)) return nullptr;
    olist *result = matrix_identity(m->count), *base = nullptr;
    on_refusal release([&] {
        olist_free(result);
        olist_free(base);
    });
    base = olist_copy(m);
    if (!base) {
        olist_free(result);
        return nullptr;
    }
    for (unsigned e = k > 0 ? (unsigned)k : 0; e && result; e >>= 1) {
        if (e & 1u) {
            olist *next = matrix_mul(result, base);
            olist_free(hand_over(result));
            result = next;
        }
        if (e > 1 && result) {
            olist *square = matrix_mul(base, base);
            olist_free(hand_over(base));
            base = square;
            if (!base) {
                olist_free(result);
                result = nullptr;
            }
        }
    }
    olist_free(base);
    return result;
}

/* --- views of submatrices ------------------------------------------------------------------------
 * A minor names the rows and columns of a submatrix by their numbers in the matrix, so the
 * expansion never copies an entry. */
struct minor {
    const olist *matrix;   /* borrowed */
    int          size;     /* number of rows and of columns of the view */
    int         *rows;     /* owned: rows[1..size] */
    int         *cols;     /* owned: cols[1..size] */
};

static int *index_new(int n)
{
    return (int *)rum_malloc((size_t)(n + 1) * sizeof(int));
}

static void index_free(int *index, int n)
{
    rum_free((size_t)(n + 1) * sizeof(int), index);
}

static void minor_free(minor *view);

static minor *minor_new(const olist *m, int size)
{
    minor *view = (minor *)rum_malloc(sizeof(minor));
    view->matrix = m;
    view->size = size;
    view->rows = view->cols = nullptr;
    on_refusal release([view] { minor_free(view); });
    view->rows = index_new(size);
    view->cols = index_new(size);
    for (int i = 1; i <= size; i++) view->rows[i] = view->cols[i] = i;
    return view;
}

static void minor_free(minor *view)
{
    if (!view) return;
    index_free(view->rows, view->size);
    index_free(view->cols, view->size);
    rum_free(sizeof(minor), view);
}

/* The view without its row a and its column b. */
static minor *minor_without(const minor *view, int a, int b)
{
    minor *smaller = minor_new(view->matrix, view->size - 1);
    for (int i = 1, k = 1; i <= view->size; i++)
        if (i != a) smaller->rows[k++] = view->rows[i];
    for (int j = 1, k = 1; j <= view->size; j++)
        if (j != b) smaller->cols[k++] = view->cols[j];
    return smaller;
}

static object *minor_entry(const minor *view, int i, int j)
{
    return entry(view->matrix, view->rows[i], view->cols[j]);
}

/* A zero test that never fails: a value without one counts as not zero, and its product
 * then reports what is wrong with it. */
static int is_zero_entry(const object *a)
{
    int zero = object_is_zero(a);
    if (math_error) object_release(math_error_take());
    return zero;
}

static object *minor_det(const minor *view);

/* The cofactor term of column i of the last row, times a: c * a with c the signed minor. */
static object *cofactor_term(const minor *view, int i, object *a)
{
    if (interrupt_pending()) return error_interrupted();
    minor *smaller = minor_without(view, view->size, i);
    object *c = nullptr;
    on_refusal release([&] {
        minor_free(smaller);
        object_release(c);
    });
    c = minor_det(smaller);
    minor_free(hand_over(smaller));
    if (c->type != OBJ_ERROR && (view->size + i) % 2 != 0) {
        object *negated = ops_negate(c);
        object_release(c);
        c = negated;
    }
    if (c->type == OBJ_ERROR) return hand_over(c);
    object *term = ops_multiply(c, a);
    object_release(hand_over(c));
    return term;
}

/* Expansion along the view's last row; zero entries are skipped, but the first of them
 * starts the sum, so that a zero row gives a zero of the entries' own type. */
static object *minor_det(const minor *view)
{
    int n = view->size;
    if (n == 1) return object_ref(minor_entry(view, 1, 1));
    object *partial = nullptr, *term = nullptr;
    on_refusal release([&] {
        object_release(partial);
        object_release(term);
    });
    for (int i = 1; i <= n; i++) {
        object *a = minor_entry(view, n, i);
        if (is_zero_entry(a)) {
            if (!partial) partial = object_ref(a);
            continue;
        }
        term = cofactor_term(view, i, a);
        object *next = term;
        if (partial && term->type != OBJ_ERROR) {
            next = ops_add(partial, term);
            object_release(term);
        }
        term = nullptr;
        object_release(partial);
        partial = next;
        if (partial->type == OBJ_ERROR) break;
    }
    return partial;
}

object *matrix_det_cofactor(const olist *m)
{
    if (!matrix_is_square(m)) return nullptr;
    minor *view = minor_new(m, m->count);
    on_refusal release([view] { minor_free(view); });
    object *det = minor_det(view);
    minor_free(view);
    return det;
}

/* A route that declines leaves its error pending with its detail (a cast's "RATFUN to
 * INT"): both are given up, or a later error of another route would print that detail. */
static void decline_quietly(void)
{
    if (!math_error) return;
    object_release(math_error_take());
    err_set_detail(nullptr);
}

/* An interrupted exact route is not retried by the next one. */
static object *interrupted_instead(void)
{
    decline_quietly();
    return error_interrupted();
}

/* --- determinants of polynomial matrices by elimination ------------------------------------
 * The determinant is one polynomial whatever the method, but the expansion's result has a
 * type of its own: a POLY as soon as a polynomial takes part in one of its products or sums
 * (even a zero one that starts a sum), a number when only numbers do. Elimination is used
 * only where the expansion's result would be a POLY, which the entries' kinds and zero
 * pattern decide without any arithmetic. */

enum entry_kind : unsigned char { KIND_NUMBER = 0, KIND_POLY = 1 };

/* The ring whose polynomials the entries are, when every entry is a POLY of that one ring
 * or a number that the ring's arithmetic takes exactly (integers; rationals over Q), at
 * least one is a POLY and the coefficients are Q, Z or Z/(p) for a prime p; else null. */
static ring *polynomial_entries_ring(const olist *m)
{
    ring *r = nullptr;
    for (int i = 1; i <= m->count; i++)
        for (int j = 1; j <= m->count; j++) {
            const object *a = entry(m, i, j);
            if (a->type == OBJ_POLY) {
                if (r && a->ring != r) return nullptr;
                r = a->ring;
            }
        }
    if (!r || !ring_is_poly_ring(r)) return nullptr;
    int code = r->char_code;
    if (code != CHAR_Q && code != CHAR_Z && !(code >= 2 && int_is_prime(code))) return nullptr;
    for (int i = 1; i <= m->count; i++)
        for (int j = 1; j <= m->count; j++) {
            int type = entry(m, i, j)->type;
            if (type != OBJ_POLY && type != OBJ_INT && type != OBJ_BIGINT && !(type == OBJ_RAT && code == CHAR_Q))
                return nullptr;
        }
    return r;
}

/* Up to this size the kind of every view the expansion visits is worked out, one per set
 * of columns (the expansion always drops the view's last row, so a view of size k has
 * rows 1..k); beyond it only a matrix of polynomials alone is known to give a POLY. */
enum { KIND_TABLE_MAX = 20 };

/* 1 when the expansion of m (n x n, entries as polynomial_entries_ring accepts) yields a
 * POLY; 0 when a number; -1 when interrupted. kinds holds one entry's kind per column set:
 * a view's result is the kind of its first zero entry of the last row when that starts
 * the sum, joined with the kind of each product c * a of a non-zero entry a. */
static int expansion_gives_poly(const olist *m)
{
    int n = m->count;
    std::vector<unsigned char> kind(n * n), zero(n * n);
    bool all_poly = true;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const object *a = entry(m, i + 1, j + 1);
            kind[i * n + j] = a->type == OBJ_POLY ? KIND_POLY : KIND_NUMBER;
            zero[i * n + j] = (unsigned char)is_zero_entry(a);
            all_poly = all_poly && a->type == OBJ_POLY;
        }
    if (all_poly) return 1;
    if (n > KIND_TABLE_MAX) return 0;
    std::vector<unsigned char> view(size_t(1) << n);
    for (uint32_t cols = 1; cols < (uint32_t(1) << n); cols++) {
        if ((cols & 0xffff) == 0 && interrupt_pending()) return -1;
        int row = __builtin_popcount(cols) - 1;
        int result = -1;
        for (uint32_t rest = cols; rest; rest &= rest - 1) {
            int col = __builtin_ctz(rest);
            int k = kind[row * n + col];
            if (row == 0) {
                result = k;
                break;
            }
            if (zero[row * n + col]) {
                if (result < 0) result = k;
                continue;
            }
            int term = view[cols & ~(uint32_t(1) << col)] | k;
            result = result < 0 ? term : (result | term);
        }
        view[cols] = (unsigned char)result;
    }
    return view[(uint32_t(1) << n) - 1];
}

/* The entries as polynomials of r, row by row; false with the pending error when one does
 * not convert (the built ones are freed). */
static bool polynomial_entries(const olist *m, ring *r, std::vector<poly *> &out)
{
    out.reserve((size_t)m->count * m->count);
    for (int i = 1; i <= m->count; i++)
        for (int j = 1; j <= m->count; j++) {
            object *a = entry(m, i, j);
            poly *p = a->type == OBJ_POLY ? poly_copy((const poly *)a->value, r)
                                          : object_take_as_poly(object_ref(a), r);
            if (math_error) {
                poly_free(p, r);
                for (poly *q : out) poly_free(q, r);
                out.clear();
                return false;
            }
            out.push_back(p);
        }
    return true;
}

/* The determinant of a square matrix of polynomials by elimination, as the POLY the
 * expansion would give; null (nothing pending) where the expansion is to be used instead:
 * other entries, a number as the expansion's result, or an elimination that cannot go on. */
static object *matrix_det_elimination(const olist *m)
{
    ring *r = polynomial_entries_ring(m);
    if (!r) return nullptr;
    int gives_poly = expansion_gives_poly(m);
    if (gives_poly < 0) return error_interrupted();
    if (!gives_poly) return nullptr;
    std::vector<poly *> entries;
    on_refusal release([&entries, r] {
        for (poly *q : entries) poly_free(q, r);
    });
    if (!polynomial_entries(m, r, entries)) {
        decline_quietly();
        return nullptr;
    }
    poly *det = nullptr;
    std::vector<poly *> given;
    given.swap(entries);   /* the elimination takes them, also when refused */
    int ok = poly_det_bareiss(given.data(), m->count, &det, r);
    if (ok == 1) return object_new_poly(det, r);
    if (interrupt_pending()) return interrupted_instead();
    decline_quietly();
    return nullptr;
}

/* The exact routes for numbers, then elimination for polynomials when `eliminate`, then
 * the expansion. */
static object *det_by_routes(const olist *m, bool eliminate)
{
    if (!matrix_is_square(m)) return nullptr;
    object *det = matrix_det_exact(const_cast<olist *>(m));
    if (!det && interrupt_pending()) return interrupted_instead();
    if (!det && matrix_is_rational(m)) {
        decline_quietly();
        det = matrix_det_rational(const_cast<olist *>(m));
    }
    if (!det && interrupt_pending()) return interrupted_instead();
    if (det) return det;
    decline_quietly();
    if (eliminate && (det = matrix_det_elimination(m))) return det;
    return matrix_det_cofactor(m);
}

object *matrix_det(const olist *m) { return det_by_routes(m, true); }

/* The determinant of a view by the routes of matrix_det on a copy of its entries
 * (references), so that integer, rational and residue entries take the exact routes: the
 * expansion of a view of size k costs k! products, and the adjoint of a 13 x 13 matrix of
 * residues took hours. The minors, whose views are small, keep the expansion for
 * polynomials. */
static object *view_det(const minor *view, bool eliminate)
{
    int n = view->size;
    if (n <= 2) return minor_det(view);
    olist *sub = matrix_blank(n, n);
    if (!sub) {
        if (math_error) object_release(math_error_take());
        return minor_det(view);
    }
    on_refusal release([sub] { olist_free(sub); });
    for (int i = 1; i <= n; i++)
        for (int j = 1; j <= n; j++) matrix_put(sub, i, j, object_ref(minor_entry(view, i, j)));
    object *det = det_by_routes(sub, eliminate);
    olist_free(sub);
    return det;
}

/* --- adjoint and inverse ------------------------------------------------------------------------- */

/* (-1)^(i+j) times the determinant of the matrix without row j and column i. */
static object *adjoint_entry(const olist *m, minor *whole, int i, int j)
{
    minor *view = minor_without(whole, j, i);
    object *det = nullptr;
    on_refusal release([&] {
        minor_free(view);
        object_release(det);
    });
    det = view_det(view, true);
    minor_free(hand_over(view));
    if (det->type == OBJ_ERROR || (i + j) % 2 == 0) return hand_over(det);
    object *negated = ops_negate(det);
    object_release(hand_over(det));
    return negated;
}

olist *matrix_adjoint(const olist *m)
{
    if (!matrix_is_square(m)) return nullptr;
    int n = m->count;
    olist *adj = matrix_blank(n, n);
    if (!adj) return nullptr;
    minor *whole = nullptr;
    object *failure = nullptr;
    on_refusal release([&] {
        olist_free(adj);   /* the slots not yet filled are null */
        minor_free(whole);
        object_release(failure);
    });
    if (n == 1) {
        matrix_put(adj, 1, 1, object_new_int(1));
        return hand_over(adj);
    }
    whole = minor_new(m, n);
    for (int i = 1; i <= n; i++)
        for (int j = 1; j <= n; j++) {
            object *value = failure ? object_ref(int_zero) : adjoint_entry(m, whole, i, j);
            if (value->type == OBJ_ERROR) {
                failure = value;
                value = object_ref(int_zero);
            }
            matrix_put(adj, i, j, value);
        }
    minor_free(hand_over(whole));
    if (!failure) return hand_over(adj);
    olist_free(hand_over(adj));
    math_error_set(hand_over(failure));
    return nullptr;
}

static olist *singular(void)
{
    object *error = error_by_name("CANNOT_INV");
    err_set_detail("(det = 0)");
    math_error_set(error);
    return nullptr;
}

/* Whole rationals of the rows become INTs, as every arithmetic result does.  Takes m and
 * frees it when refused; an entry on its way through object_simplify, which takes it
 * also when refused, is out of its row meanwhile. */
static olist *simplified(olist *m)
{
    on_refusal release([&] { olist_free(m); });
    for (int i = 1; m && i <= m->count; i++) {
        olist *row = (olist *)olist_get(m, i)->value;
        for (int j = 1; j <= row->count; j++) {
            object *entry = olist_get(row, j);
            olist_put(row, j, nullptr);
            olist_put(row, j, object_simplify(entry));
        }
    }
    return m;
}

olist *matrix_inverse(const olist *m)
{
    if (!matrix_is_square(m)) return nullptr;
    if (matrix_is_rational(m)) return simplified(matrix_inverse_QQ(const_cast<olist *>(m)));
    object *d = matrix_det(m);
    if (d->type == OBJ_ERROR) {
        math_error_set(d);
        return nullptr;
    }
    if (is_zero_entry(d)) {   /* asks for no memory */
        object_release(d);
        return singular();
    }
    olist *adj = nullptr;
    on_refusal release([&] {
        object_release(d);
        olist_free(adj);
    });
    ops_inverse(&d);
    if (d->type == OBJ_ERROR) {
        math_error_set(hand_over(d));
        return nullptr;
    }
    adj = matrix_adjoint(m);
    olist *inverse = adj ? olist_multiply_each(adj, d) : nullptr;
    olist_free(hand_over(adj));
    object_release(hand_over(d));
    return inverse;
}

/* --- minors ------------------------------------------------------------------------------------ */

long math_binomial(int n, int k)
{
    if (k < 0 || k > n) return 0;
    if (k > n - k) k = n - k;
    long long result = 1;
    for (int i = 1; i <= k; i++) {
        result = result * (n - k + i) / i;   /* exact: a product of i consecutive numbers */
        if (result > INT_MAX) return -1;
    }
    return (long)result;
}

/* The next k-subset of 1..n in lexicographic order, in place; 0 after the last. */
static int next_combination(int *index, int k, int n)
{
    int i = k;
    while (i >= 1 && index[i] == n - k + i) i--;
    if (i < 1) return 0;
    index[i]++;
    for (int j = i + 1; j <= k; j++) index[j] = index[j - 1] + 1;
    return 1;
}

static olist *bad_minors(void)
{
    err_set_detail(nullptr);
    math_error_set(error_by_name("BAD_PARAMS"));
    return nullptr;
}

olist *matrix_minors(const olist *m, int k)
{
    int r = matrix_rows(m), c = matrix_cols(m);
    if (k < 1 || k > r || k > c) return bad_minors();
    long rows = math_binomial(r, k), cols = math_binomial(c, k);
    if (rows < 0 || cols < 0 || rows * cols > INT_MAX) {
        math_error_set(error_by_name("TOO_BIG"));
        return nullptr;
    }
    olist *minors = olist_new((int)(rows * cols));
    if (!minors) return nullptr;
    minor *view = nullptr;
    object *failure = nullptr;
    on_refusal release([&] {
        olist_free(minors);   /* the slots not yet filled are null */
        minor_free(view);
        object_release(failure);
    });
    view = minor_new(m, k);
    int filled = 0;
    do {
        for (int j = 1; j <= k; j++) view->cols[j] = j;
        do {
            object *det = failure ? object_ref(int_zero) : view_det(view, false);
            if (det->type == OBJ_ERROR) {
                failure = det;
                det = object_ref(int_zero);
            }
            olist_put(minors, ++filled, det);
        } while (next_combination(view->cols, k, c));
    } while (next_combination(view->rows, k, r));
    minor_free(hand_over(view));
    if (!failure) return hand_over(minors);
    olist_free(hand_over(minors));
    math_error_set(hand_over(failure));
    return nullptr;
}
