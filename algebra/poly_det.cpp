// Determinants of square matrices of polynomials by fraction-free elimination, and the exact division it rests on.
#include "algebra/poly_det.h"

#include <utility>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "interp/error.h"
#include "interp/interrupt.h"

/* --- exact division ---------------------------------------------------------------------- */

/* Over a field every non-zero coefficient divides; elsewhere the remainder tells, so that
 * an inexact division stops instead of leaving the leading term in place forever. */
static int coeff_divides(coeff divisor, coeff c, int field, ring *r)
{
    if (field) return 1;
    coeff rest = coeff_rem_new(c, divisor, r);
    int divides = !math_error && coeff_is_zero(rest, r);
    coeff_free(&rest, r);
    return divides;
}

namespace {

/* One row of products q_i * g_j still to be subtracted, at its next j: the quotient's
 * terms each start one (g's leading term excluded, which cancels by construction). */
struct product_row {
    const term *q;      /* the quotient term q_i (borrowed) */
    const term *g;      /* the next term g_j of g (borrowed) */
    int        *pp;     /* owned: q_i's power product times g_j's */
};

/* A heap of rows with the greatest power product on top. */
struct product_heap {
    std::vector<product_row> rows;
    ring                    *r;

    bool before(const product_row &a, const product_row &b) const
    {
        return r->term_cmp(a.pp, b.pp, r) == 2;   /* a below b */
    }
    void push(product_row row)
    {
        rows.push_back(row);
        size_t i = rows.size() - 1;
        while (i > 0 && before(rows[(i - 1) / 2], rows[i])) {
            std::swap(rows[(i - 1) / 2], rows[i]);
            i = (i - 1) / 2;
        }
    }
    product_row pop()
    {
        product_row top = rows[0];
        rows[0] = rows.back();
        rows.pop_back();
        for (size_t i = 0, n = rows.size();;) {
            size_t big = i, a = 2 * i + 1, b = a + 1;
            if (a < n && before(rows[big], rows[a])) big = a;
            if (b < n && before(rows[big], rows[b])) big = b;
            if (big == i) break;
            std::swap(rows[i], rows[big]);
            i = big;
        }
        return top;
    }
    ~product_heap()
    {
        for (product_row &row : rows) pp_free(row.pp);
    }
};

/* The row's power product, moved to its next term of g; false at g's end. */
bool row_advance(product_row &row)
{
    row.g = row.g->next;
    if (!row.g) return false;
    pp_copy_into(row.pp, row.q->pp);
    pp_mul_into(row.pp, row.g->pp);
    return true;
}

}  // namespace

/* The quotient's terms come in decreasing order. Each step takes the greatest power
 * product left among f's terms and the products q_i * g_j not yet subtracted (kept in a
 * heap, one row per quotient term), sums its coefficients, and makes the next quotient
 * term from what is left: every product is formed once, instead of subtracting a whole
 * multiple of g from the remainder at each step. */
int poly_div_exact(const poly *f, const poly *g, poly **quotient, ring *r)
{
    *quotient = nullptr;
    if (!g) return 0;
    int field = ring_coeffs_are_field(r);
    product_heap heap{{}, r};
    term head = {0, nullptr, nullptr}, *tail = &head;
    int *pp = pp_new(pp_count(g->pp));
    coeff sum, product;
    r->ops.init(&sum);
    r->ops.init(&product);
    bool exact = true;
    for (unsigned steps = 1; exact && (f || !heap.rows.empty()); steps++) {
        if (steps % 256 == 0 && interrupt_pending()) {
            math_error_interrupted();
            exact = false;
            break;
        }
        /* the greatest power product left, and its coefficient */
        bool from_f = f && (heap.rows.empty() || r->term_cmp(f->pp, heap.rows[0].pp, r) != 2);
        pp_copy_into(pp, from_f ? f->pp : heap.rows[0].pp);
        r->ops.clear(&sum);
        r->ops.init(&sum);
        if (from_f) {
            r->ops.copy(&sum, f->c);
            f = f->next;
        }
        while (!heap.rows.empty() && r->term_cmp(heap.rows[0].pp, pp, r) == 0) {
            product_row row = heap.pop();
            r->ops.mul(&product, row.q->c, row.g->c, r);
            r->ops.sub(&sum, sum, product, r);
            if (row_advance(row)) heap.push(row);
            else pp_free(row.pp);
        }
        if (r->ops.is_zero(sum)) continue;
        if (!pp_divides(g->pp, pp) || !coeff_divides(g->c, sum, field, r)) {
            exact = false;   /* a remainder: g does not divide f */
            break;
        }
        term *t = term_new(coeff_div_new(sum, g->c, r), pp_div(pp, g->pp));
        tail = tail->next = t;
        if (math_error) {
            exact = false;
            break;
        }
        product_row row{t, g, pp_new(pp_count(g->pp))};
        if (row_advance(row)) heap.push(row);
        else pp_free(row.pp);
    }
    r->ops.clear(&sum);
    r->ops.clear(&product);
    pp_free(pp);
    if (exact) {
        *quotient = head.next;
        return 1;
    }
    poly_free(head.next, r);
    return 0;
}

/* --- fraction-free elimination ----------------------------------------------------------- */

namespace {

/* The working matrix: n x n owned polynomials, row-major, rows swapped by index. */
struct elimination {
    int                 n;
    std::vector<poly *> entries;
    ring               *r;

    poly *&at(int i, int j) { return entries[(size_t)i * n + j]; }
    ~elimination()
    {
        for (poly *p : entries) poly_free(p, r);
    }
};

/* The row at or below k whose entry in column k is non-zero with the fewest terms (the
 * cheapest products), or -1 when the column is zero from row k down. */
int pivot_row(elimination &m, int k)
{
    int best = -1, best_len = 0;
    for (int i = k; i < m.n; i++) {
        if (!m.at(i, k)) continue;
        int len = poly_len(m.at(i, k));
        if (best < 0 || len < best_len) {
            best = i;
            best_len = len;
        }
    }
    return best;
}

/* (pivot * a - b * c) / divisor, exact; divisor null stands for 1. -1 when the exponents
 * would overflow (nothing pending), 0 when interrupted or the division fails. */
int cross_step(const poly *pivot, const poly *a, const poly *b, const poly *c,
               const poly *divisor, poly **out, ring *r)
{
    *out = nullptr;
    if (!poly_product_fits(pivot, a) || !poly_product_fits(b, c)) return -1;
    poly *left = poly_mul(pivot, a, r);
    if (math_error) return 0;
    poly *right = poly_mul(b, c, r);
    if (math_error) {
        poly_free(left, r);
        return 0;
    }
    poly *difference = poly_sub_take(left, right, r);
    if (math_error) return 0;
    if (!divisor) {
        *out = difference;
        return 1;
    }
    int ok = poly_div_exact(difference, divisor, out, r);
    poly_free(difference, r);
    return ok;
}

}  // namespace

int poly_det_bareiss(poly **entries, int n, poly **det, ring *r)
{
    *det = nullptr;
    elimination m{n, std::vector<poly *>(entries, entries + (size_t)n * n), r};
    int negate = 0;
    poly *divisor = nullptr;   /* the previous pivot, still held by the matrix */
    for (int k = 0; k + 1 < n; k++) {
        int p = pivot_row(m, k);
        if (p < 0) return 1;   /* a zero column: the determinant is zero */
        if (p != k) {
            for (int j = k; j < n; j++) std::swap(m.at(p, j), m.at(k, j));
            negate = !negate;
        }
        const poly *pivot = m.at(k, k);
        for (int i = k + 1; i < n; i++) {
            for (int j = k + 1; j < n; j++) {
                poly *next;
                int ok = cross_step(pivot, m.at(i, j), m.at(i, k), m.at(k, j), divisor, &next, r);
                if (ok != 1) return ok;
                poly_free(m.at(i, j), r);
                m.at(i, j) = next;
            }
            m.at(i, k) = poly_free(m.at(i, k), r);
        }
        divisor = m.at(k, k);
    }
    *det = m.at(n - 1, n - 1);
    m.at(n - 1, n - 1) = nullptr;
    if (negate) poly_negate_inplace(*det, r);
    return 1;
}
