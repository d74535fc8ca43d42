// Term orderings: comparators, ordering matrices and the choice of a ring's comparator.
#include "algebra/ordering.h"

#include <algorithm>

#include "algebra/pp.h"
#include "algebra/ring.h"
#include "exact/glue/memory_glue.h"
#include "exact/zmat.h"
#include "interp/base/pool.h"

/* --- matrices ----------------------------------------------------------------------------- */

static size_t ordmat_bytes(int n) { return (size_t)n * (n + 1) * sizeof(int16_t); }

ordmat *ordmat_new(int n)
{
    // The record exists before its entries are asked for, so a refusal of the entries must give
    // the record back.
    ordmat *m = rum_new<ordmat>();
    on_refusal drop([m] { rum_delete(m); });
    m->n = n;
    // With n = 0 the matrix needs no bytes, so one is requested; ordmat_free has to pass the same
    // adjusted size.
    m->entries = (int16_t *)rum_malloc(std::max<size_t>(ordmat_bytes(n), 1));
    ordmat_clear(m);
    return m;
}

ordmat *ordmat_copy(const ordmat *m)
{
    if (!m) return nullptr;
    ordmat *copy = ordmat_new(m->n);
    // The n * (n + 1) entries include the pivot column, so the copy needs no recomputation of
    // pivots.
    std::copy(m->entries, m->entries + m->n * (m->n + 1), copy->entries);
    return copy;
}

void ordmat_free(ordmat *m)
{
    if (!m) return;
    rum_free(std::max<size_t>(ordmat_bytes(m->n), 1), m->entries);
    rum_delete(m);
}

void ordmat_clear(ordmat *m)
{
    for (int r = 0; r < m->n; r++) {
        int16_t *row = ordmat_row(m, r);
        std::fill(row, row + m->n, 0);
        // A row of zeros has no single non-zero entry, hence pivot -1.
        row[m->n] = -1;
    }
}

/* The pivot is the column of the only non-zero entry; it is recomputed from the row so
 * that entries can be set in any order. */
void ordmat_set(ordmat *m, int r, int c, int value)
{
    int16_t *row = ordmat_row(m, r);
    // The value is narrowed to 16 bits here without a check, so the caller keeps it within
    // -32768..32767, as ordmat_read_rows does.
    row[c] = (int16_t)value;
    int pivot = -1, nonzero = 0;
    for (int j = 0; j < m->n; j++)
        if (row[j] != 0 && ++nonzero == 1) pivot = j;
    // Setting column 1 of a zero row gives pivot 1; setting column 2 as well makes two non-zero
    // entries and the pivot goes back to -1.
    row[m->n] = (int16_t)(nonzero == 1 ? pivot : -1);
}

static void ordmat_set_row_ones(ordmat *m, int r, int from, int to)
{
    for (int j = from; j <= to; j++) ordmat_set(m, r, j, 1);
}

void ordmat_build_lex(ordmat *m)
{
    ordmat_clear(m);
    for (int i = 0; i < m->n; i++) ordmat_set(m, i, i, 1);
}

void ordmat_build_xel(ordmat *m)
{
    ordmat_clear(m);
    for (int i = 0; i < m->n; i++) ordmat_set(m, i, m->n - 1 - i, 1);
}

// For n = 3 the rows are (1,1,1), (1,0,0), (0,1,0). The last indeterminate gets no row: its entry
// follows from the degree and the others, and n rows are all there is room for.
void ordmat_build_deglex(ordmat *m)
{
    ordmat_clear(m);
    ordmat_set_row_ones(m, 0, 0, m->n - 1);
    for (int i = 1; i < m->n; i++) ordmat_set(m, i, i - 1, 1);
}

// For n = 3 the rows are (1,1,1), (0,0,-1), (0,-1,0): on equal degrees the smaller last entry
// wins. The first indeterminate needs no row of its own.
void ordmat_build_degrevlex(ordmat *m)
{
    ordmat_clear(m);
    ordmat_set_row_ones(m, 0, 0, m->n - 1);
    for (int i = 1; i < m->n; i++) ordmat_set(m, i, m->n - i, -1);
}

/* Block sum, then the sum outside it, then DegRevLex ties: first the outside
 * indeterminates from the last down (all but the lowest), then the block's. */
void ordmat_build_elim(int start, int end, ordmat *m)
{
    int n = m->n;
    start = std::max(start, 0);
    end = std::min(end, n - 1);
    int k = end - start + 1;
    // A block covering the whole ring leaves nothing outside for row 1, so the ordering is plain
    // DegRevLex.
    if (k >= n) {
        ordmat_build_degrevlex(m);
        return;
    }
    ordmat_clear(m);
    ordmat_set_row_ones(m, 0, start, end);
    for (int j = 0; j < n; j++)
        if (j < start || j > end) ordmat_set(m, 1, j, 1);
    // Each sum row already fixes one entry of its group, so the lowest indeterminate outside and
    // the block's first get no tie row. That gives 2 + (n - k - 1) + (k - 1) = n rows. For n = 4
    // and block 1..2: (0,1,1,0), (1,0,0,1), (0,0,0,-1), (0,0,-1,0).
    int row = 2, lowest_outside = start > 0 ? 0 : end + 1;
    for (int j = n - 1; j > lowest_outside; j--)
        if (j < start || j > end) ordmat_set(m, row++, j, -1);
    for (int j = end; j > start; j--) ordmat_set(m, row++, j, -1);
}

long long ordmat_row_dot(const ordmat *m, int r, const int *d)
{
    const int16_t *row = ordmat_row(m, r);
    int pivot = row[m->n];
    // Column j goes with d[j + 1] because d[0] is the degree word. A row with a single weight
    // needs one product instead of n.
    if (pivot >= 0) return (long long)row[pivot] * d[pivot + 1];
    long long sum = 0;
    for (int j = 0; j < m->n; j++) sum += (long long)row[j] * d[j + 1];
    return sum;
}

// Scans each column down to its first non-zero entry. A column of zeros passes, so this test alone
// does not make a term ordering; ordmat_is_singular rules such a matrix out.
int ordmat_leading_entries_positive(const ordmat *m)
{
    for (int j = 0; j < m->n; j++)
        for (int r = 0; r < m->n; r++) {
            int v = ordmat_row(m, r)[j];
            if (v < 0) return 0;
            if (v > 0) break;
        }
    return 1;
}

int ordmat_is_singular(const ordmat *m)
{
    // Forgets any earlier refusal, so that the checks below report only those of this computation.
    exact_refusal_clear();
    zmat *z = zmat_new(m->n, m->n);
    exact_refusal_check();   /* a matrix refused: NO_MEMORY, no verdict */
    mpz_t det;
    mpz_init(det);
    on_refusal guard([&] {
        mpz_clear(det);
        zmat_free(z);
    });
    for (int r = 0; r < m->n; r++)
        for (int j = 0; j < m->n; j++) mpz_set_si(z->rows[r][j], ordmat_row(m, r)[j]);
    int known = zmat_det(det, z);
    exact_refusal_check();
    // A determinant that zmat_det could not deliver counts as singular, so ordmat_from_matrix
    // rejects the matrix instead of accepting it unproved.
    int singular = !known || mpz_sgn(det) == 0;
    mpz_clear(det);
    zmat_free(hand_over(z));
    return singular;
}

int ordmat_is_term_ordering(const ordmat *m)
{
    // The column scan comes first because it is cheap and can spare the exact determinant.
    return ordmat_leading_entries_positive(m) && !ordmat_is_singular(m);
}

/* --- comparators ------------------------------------------------------------------------- */

static int bigger(int x, int y) { return x > y ? CMP_FIRST : CMP_SECOND; }

int term_cmp_lex(const int *a, const int *b, ring *)
{
    for (int i = 1, n = a[-1]; i <= n; i++)
        if (a[i] != b[i]) return bigger(a[i], b[i]);
    return CMP_EQUAL;
}

int term_cmp_xel(const int *a, const int *b, ring *)
{
    for (int i = a[-1]; i >= 1; i--)
        if (a[i] != b[i]) return bigger(a[i], b[i]);
    return CMP_EQUAL;
}

/* With equal degrees the last entries agree once all the others do. */
int term_cmp_deglex(const int *a, const int *b, ring *)
{
    if (a[0] != b[0]) return bigger(a[0], b[0]);
    for (int i = 1, n = a[-1]; i < n; i++)
        if (a[i] != b[i]) return bigger(a[i], b[i]);
    return CMP_EQUAL;
}

int term_cmp_degrevlex(const int *a, const int *b, ring *)
{
    if (a[0] != b[0]) return bigger(a[0], b[0]);
    // The operands are swapped because the smaller entry wins. With unit weights, x_1*x_3 =
    // (1,0,1) against x_2^2 = (0,2,0) has equal degree 2 and differs at entry 3, 1 against 0, so
    // the second is greater. Entry 1 is settled by the degree.
    for (int i = a[-1]; i >= 2; i--)
        if (a[i] != b[i]) return bigger(b[i], a[i]);
    return CMP_EQUAL;
}

/* The Elim matrix's rows 2.. each hold a single -1, so only their pivots are read. */
int term_cmp_elim(const int *a, const int *b, ring *r)
{
    const ordmat *m = r->ordering;
    int n = a[-1];
    // Same case split as in ordmat_build_elim: here the matrix is the DegRevLex one and its rows
    // need not be read.
    if (r->elim_end - r->elim_start + 1 >= n) return term_cmp_degrevlex(a, b, r);
    long long sa = 0, sb = 0;
    for (int i = r->elim_start + 1; i <= r->elim_end + 1; i++) {
        sa += a[i];
        sb += b[i];
    }
    if (sa != sb) return sa > sb ? CMP_FIRST : CMP_SECOND;
    // Stands in for matrix row 1: once the block sums agree, the total degrees differ by exactly
    // as much as the sums outside the block.
    if (a[0] != b[0]) return bigger(a[0], b[0]);
    for (int row = 2; row < n; row++) {
        int c = ordmat_pivot(m, row) + 1;
        if (a[c] != b[c]) return bigger(b[c], a[c]);
    }
    return CMP_EQUAL;
}

/* Row by row on the difference a - b, formed on the fly in 64 bits: no scratch vector
 * to write, and no entry difference can overflow. */
int term_cmp_matrix(const int *a, const int *b, ring *r)
{
    const ordmat *m = r->ordering;
    int n = m->n;
    for (int row = 0; row < n; row++) {
        const int16_t *w = ordmat_row(m, row);
        int pivot = w[n];
        long long v = 0;
        // A row of zeros has pivot -1 too; it sums to 0 and the next row decides.
        if (pivot >= 0) {
            v = (long long)w[pivot] * ((long long)a[pivot + 1] - b[pivot + 1]);
        } else {
            for (int j = 0; j < n; j++) v += (long long)w[j] * ((long long)a[j + 1] - b[j + 1]);
        }
        if (v != 0) return v > 0 ? CMP_FIRST : CMP_SECOND;
    }
    return CMP_EQUAL;
}

// Has to follow the first step of each comparator, including Elim's whole-ring case; a change to
// one of them must be made here too, or sorting by heads would disagree with term_cmp.
long long term_order_head(const int *p, const ring *r)
{
    int n = p[-1];
    if (n == 0) return 0;
    switch (r->ord_code) {
    case ORD_LEX: return p[1];
    case ORD_XEL: return p[n];
    case ORD_ELIM: {
        if (r->elim_end - r->elim_start + 1 >= n) return p[0];
        long long sum = 0;
        for (int i = r->elim_start + 1; i <= r->elim_end + 1; i++) sum += p[i];
        return sum;
    }
    case ORD_DEGLEX:
    case ORD_DEGREVLEX: return p[0];
    default:            return ordmat_row_dot(r->ordering, 0, p);   /* as term_cmp_matrix */
    }
}

/* --- the ordering of a ring ----------------------------------------------------------------- */

void ring_set_ordering(ring *r, ordmat *m, int code, int elim_start, int elim_end)
{
    // Setting the matrix the ring already holds must not free it.
    if (r->ordering != m) ordmat_free(r->ordering);
    r->ordering = m;
    r->ord_code = (int16_t)code;
    // The bounds are stored as given, whereas ordmat_build_elim clamps only its own copies;
    // term_cmp_elim indexes entries by them, so they must already lie within the ring.
    r->elim_start = (int16_t)(code == ORD_ELIM ? elim_start : -1);
    r->elim_end = (int16_t)(code == ORD_ELIM ? elim_end : -1);
    switch (code) {
    case ORD_LEX:       r->term_cmp = term_cmp_lex; break;
    case ORD_XEL:       r->term_cmp = term_cmp_xel; break;
    case ORD_DEGLEX:    r->term_cmp = term_cmp_deglex; break;
    case ORD_DEGREVLEX: r->term_cmp = term_cmp_degrevlex; break;
    case ORD_ELIM:      r->term_cmp = term_cmp_elim; break;
    // This comparator and term_cmp_elim read r->ordering, so their codes need a matrix; the other
    // four work without one.
    default:            r->term_cmp = term_cmp_matrix; break;
    }
}

ordmat *ring_build_ordering(const ring *r)
{
    if (!ring_is_poly_ring(r)) return nullptr;
    // A copy, so that the caller owns the result in either case and can free it without touching
    // the ring.
    if (r->ordering) return ordmat_copy(r->ordering);
    ordmat *m = ordmat_new(r->nvars);
    switch (r->ord_code) {
    case ORD_LEX:    ordmat_build_lex(m); break;
    case ORD_XEL:    ordmat_build_xel(m); break;
    case ORD_DEGLEX: ordmat_build_deglex(m); break;
    default:         ordmat_build_degrevlex(m); break;
    }
    return m;
}
