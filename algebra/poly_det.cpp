// Determinants of square matrices of polynomials by fraction-free elimination, and the exact division it rests on.
#include "algebra/poly_det.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <new>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/poly.h"
#include "interp/base/pool.h"
#include "algebra/pp.h"
#include "algebra/pp_packed.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"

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

    /* std heap order: a below b */
    auto below() const
    {
        return [r = r](const product_row &a, const product_row &b) { return r->term_cmp(a.pp, b.pp, r) == 2; };
    }
    void push(product_row row)
    {
        rows.push_back(row);
        std::push_heap(rows.begin(), rows.end(), below());
    }
    product_row pop()
    {
        std::pop_heap(rows.begin(), rows.end(), below());
        product_row top = rows.back();
        rows.pop_back();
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

/* What both walks share: the coefficient being summed for the current power product, the
 * quotient built so far, and the end of the division. */
struct quotient_builder {
    ring *r;
    int   field;                          /* the coefficients form a field */
    term  head{0, nullptr, nullptr};      /* the quotient's terms follow head */
    term *tail = &head;
    coeff sum = 0, product = 0;
    int  *pp;                             /* owned: the current power product */

    quotient_builder(ring *ring, int nvars) : r(ring), field(ring_coeffs_are_field(ring)), pp(pp_new(nvars))
    {
        try {   /* refused, the destructor does not run */
            r->ops.init(&sum);
            r->ops.init(&product);
        } catch (const std::bad_alloc &) {
            r->ops.clear(&sum);
            pp_free(pp);
            throw;
        }
    }
    ~quotient_builder()
    {
        r->ops.clear(&sum);
        r->ops.clear(&product);
        pp_free(pp);
        poly_free(head.next, r);
    }
    /* true, with INTERRUPTED pending, when Ctrl-C came (looked at every 256 steps) */
    static bool interrupted(unsigned steps)
    {
        if (steps % 256 != 0 || !interrupt_pending()) return false;
        math_error_interrupted();
        return true;
    }
    /* sum := the coefficient of f's term, or zero */
    void start(const term *from_f)
    {
        r->ops.clear(&sum);
        r->ops.init(&sum);
        if (from_f) r->ops.copy(&sum, from_f->c);
    }
    void subtract(coeff a, coeff b)
    {
        r->ops.mul(&product, a, b, r);
        r->ops.sub(&sum, sum, product, r);
    }
    /* The quotient term sum / g's leading term at pp, appended; null when g's leading term
     * does not divide it (a remainder) or the division fails. */
    term *next_term(const poly *g)
    {
        if (!pp_divides(g->pp, pp) || !coeff_divides(g->c, sum, field, r)) return nullptr;
        term *t = term_made(coeff_div_new(sum, g->c, r), [this, g] { return pp_div(pp, g->pp); }, r);
        tail = tail->next = t;
        return math_error ? nullptr : t;
    }
    int finish(bool exact, poly **quotient)
    {
        if (!exact) return 0;
        *quotient = head.next;
        head.next = nullptr;
        return 1;
    }
};

/* The quotient's terms come in decreasing order. Each step takes the greatest power
 * product left among f's terms and the products q_i * g_j not yet subtracted (kept in a
 * heap, one row per quotient term), sums its coefficients, and makes the next quotient
 * term from what is left: every product is formed once, instead of subtracting a whole
 * multiple of g from the remainder at each step. */
static int div_exact_heap(const poly *f, const poly *g, poly **quotient, ring *r)
{
    product_heap heap{{}, r};
    quotient_builder q(r, pp_count(g->pp));
    bool exact = true;
    for (unsigned steps = 1; exact && (f || !heap.rows.empty()); steps++) {
        if (quotient_builder::interrupted(steps)) {
            exact = false;
            break;
        }
        /* the greatest power product left, and its coefficient */
        bool from_f = f && (heap.rows.empty() || r->term_cmp(f->pp, heap.rows[0].pp, r) != 2);
        pp_copy_into(q.pp, from_f ? f->pp : heap.rows[0].pp);
        q.start(from_f ? f : nullptr);
        if (from_f) f = f->next;
        while (!heap.rows.empty() && r->term_cmp(heap.rows[0].pp, q.pp, r) == 0) {
            product_row row = heap.pop();
            q.subtract(row.q->c, row.g->c);
            if (row_advance(row)) heap.push(row);
            else pp_free(row.pp);
        }
        if (r->ops.is_zero(q.sum)) continue;
        term *t = q.next_term(g);
        if (!t) {
            exact = false;   /* a remainder: g does not divide f */
            break;
        }
        product_row row{t, g, pp_new(pp_count(g->pp))};
        if (row_advance(row)) heap.push(row);
        else pp_free(row.pp);
    }
    return q.finish(exact, quotient);
}

/* --- exact division on packed power products -----------------------------------------------
 * The same walk where every power product of the division packs into one word: a product
 * is a sum of words and the order a compare of words, so the heap never touches an
 * exponent vector. Every power product of q_i * g_j lies under f's largest field value
 * plus g's when the division is exact (f's Newton polytope is q's plus g's, so no term of q
 * goes beyond f); a quotient term beyond f's is a remainder in disguise and ends the
 * division as inexact. */

namespace {

struct packed_row {
    uint64_t key;      /* packed q_i * g_j */
    uint64_t q_key;    /* packed q_i */
    const term *q;     /* q_i (borrowed) */
    int      j;        /* index of g_j in g's keys */
};

}  // namespace

/* The largest field value among p's terms; -1 when one has none (a negative entry). */
static long long packed_field_max(const poly *p, const ring *r)
{
    long long most = 0;
    for (const term *t = p; t; t = t->next) {
        long long v = pp_packed_field_max(t->pp, r);
        if (v < 0) return -1;
        most = std::max(most, v);
    }
    return most;
}

/* 1 or 0 as div_exact_heap answers; -1 when the power products do not pack into one word
 * (nothing done). */
static int div_exact_packed(const poly *f, const poly *g, poly **quotient, ring *r)
{
    long long f_max = packed_field_max(f, r), g_max = packed_field_max(g, r);
    pp_packing layout;
    if (f_max < 0 || g_max < 0 || !pp_packing_init(&layout, r, f_max + g_max) || layout.words != 1) return -1;
    const uint64_t flip = layout.flip_first;
    std::vector<uint64_t> g_keys;
    std::vector<const term *> g_terms;
    for (const term *t = g; t; t = t->next) {
        uint64_t key;
        pp_pack(&key, t->pp, &layout);
        g_keys.push_back(key);
        g_terms.push_back(t);
    }
    /* std heap: the greatest key in the ordering on top */
    auto below = [flip](const packed_row &a, const packed_row &b) { return (a.key ^ flip) < (b.key ^ flip); };
    std::vector<packed_row> heap;
    quotient_builder q(r, pp_count(g->pp));
    bool exact = true;
    uint64_t f_key = 0;
    if (f) pp_pack(&f_key, f->pp, &layout);
    for (unsigned steps = 1; exact && (f || !heap.empty()); steps++) {
        if (quotient_builder::interrupted(steps)) {
            exact = false;
            break;
        }
        bool from_f = f && (heap.empty() || (f_key ^ flip) >= (heap.front().key ^ flip));
        uint64_t key = from_f ? f_key : heap.front().key;
        q.start(from_f ? f : nullptr);
        if (from_f) {
            f = f->next;
            if (f) pp_pack(&f_key, f->pp, &layout);
        }
        while (!heap.empty() && heap.front().key == key) {
            std::pop_heap(heap.begin(), heap.end(), below);
            packed_row &row = heap.back();
            q.subtract(row.q->c, g_terms[row.j]->c);
            if (++row.j < (int)g_keys.size()) {
                row.key = row.q_key + g_keys[row.j];
                std::push_heap(heap.begin(), heap.end(), below);
            } else {
                heap.pop_back();
            }
        }
        if (r->ops.is_zero(q.sum)) continue;
        pp_unpack(q.pp, &key, &layout);
        term *t = q.next_term(g);
        if (!t || pp_packed_field_max(t->pp, r) > f_max) {
            exact = false;
            break;
        }
        uint64_t q_key = key - g_keys[0];
        if (g_keys.size() > 1) {
            heap.push_back({q_key + g_keys[1], q_key, t, 1});
            std::push_heap(heap.begin(), heap.end(), below);
        }
    }
    return q.finish(exact, quotient);
}

int poly_div_exact(const poly *f, const poly *g, poly **quotient, ring *r)
{
    *quotient = nullptr;
    if (!g) return 0;
    int done = div_exact_packed(f, g, quotient, r);
    return done >= 0 ? done : div_exact_heap(f, g, quotient, r);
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
    poly *left = poly_mul(pivot, a, r), *difference = nullptr;
    if (math_error) return 0;
    on_refusal release([&] {
        poly_free(left, r);
        poly_free(difference, r);
    });
    poly *right = poly_mul(b, c, r);
    if (math_error) {
        poly_free(hand_over(left), r);
        return 0;
    }
    difference = poly_sub_take(hand_over(left), right, r);   /* takes both, also when refused */
    if (math_error) return 0;
    if (!divisor) {
        *out = hand_over(difference);
        return 1;
    }
    int ok = poly_div_exact(difference, divisor, out, r);
    poly_free(hand_over(difference), r);
    return ok;
}

}  // namespace

int poly_det_bareiss(poly **entries, int n, poly **det, ring *r)
{
    *det = nullptr;
    elimination m{n, {}, r};
    {
        on_refusal release([=] {   /* the entries are taken also when refused */
            for (size_t i = 0; i < (size_t)n * n; i++) poly_free(entries[i], r);
        });
        m.entries.assign(entries, entries + (size_t)n * n);
    }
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
                if (interrupt_pending()) {   /* small entries never reach the products' polls */
                    math_error_interrupted();
                    return 0;
                }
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
