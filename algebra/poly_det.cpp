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

/* Each step cancels the remainder's leading term by a multiple of g, so the quotient's
 * terms come strictly decreasing and are appended at its end. The coefficient division is
 * the family's own: over Z the integer quotient, exact whenever g divides f. */
int poly_div_exact(const poly *f, const poly *g, poly **quotient, ring *r)
{
    *quotient = nullptr;
    if (!g) return 0;
    int field = ring_coeffs_are_field(r);
    poly *rem = poly_copy(f, r);
    term head = {0, nullptr, nullptr}, *tail = &head;
    while (rem) {
        if (interrupt_pending()) {
            poly_free(rem, r);
            poly_free(head.next, r);
            math_error_interrupted();
            return 0;
        }
        if (!pp_divides(g->pp, rem->pp) || !coeff_divides(g->c, rem->c, field, r)) break;
        term *t = term_new(coeff_div_new(rem->c, g->c, r), pp_div(rem->pp, g->pp));
        if (math_error) {
            term_free(t, r);
            break;
        }
        rem = poly_sub_take(rem, poly_mul_term(g, t, r), r);
        tail = tail->next = t;
        if (math_error) break;   /* an interrupted difference */
    }
    if (!rem && !math_error) {
        *quotient = head.next;
        return 1;
    }
    poly_free(rem, r);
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
