// Factorisation over the current prime field: factor lists, squarefree
// decomposition with p-th roots, and Berlekamp's algorithm.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "exact/alloc.h"
#include "exact/dupff.h"
#include "exact/errors.h"
#include "exact/poll.h"

/* ---------------------------------------------------------------------------------- */
/* Factor lists                                                                         */

DUPFFlist DUPFFlist_new(DUPFF poly, int mult)
{
    DUPFFlist node = poly == nullptr ? nullptr : (DUPFFlist)ExactMalloc(sizeof *node);
    if (node == nullptr) {   /* refused now, or when poly was made */
        DUPFFfree(poly);
        return nullptr;
    }
    node->poly = poly;
    node->mult = mult;
    node->next = nullptr;
    return node;
}

void DUPFFlist_free_node(DUPFFlist node)
{
    DUPFFfree(node->poly);
    ExactFree(node);
}

void DUPFFlist_free(DUPFFlist list)
{
    /* iteratively: a list of thousands of linear factors must not exhaust the stack */
    while (list != nullptr) {
        DUPFFlist next = list->next;
        DUPFFlist_free_node(list);
        list = next;
    }
}

int DUPFFlist_count_from(DUPFFlist list, int start)
{
    for (; list != nullptr; list = list->next) start++;
    return start;
}

int DUPFFlist_length(DUPFFlist list) { return DUPFFlist_count_from(list, 0); }

DUPFFlist DUPFFlist_append(DUPFFlist list, DUPFFlist tail)
{
    if (list == nullptr) return tail;
    DUPFFlist last = list;
    while (last->next != nullptr) last = last->next;
    last->next = tail;
    return list;
}

DUPFFlist DUPFFlist_merge(DUPFFlist a, DUPFFlist b)
{
    DUPFFlistStruct head;
    DUPFFlist end = &head;
    while (a != nullptr && b != nullptr) {
        DUPFFlist *smaller = a->poly->deg < b->poly->deg ? &a : &b;
        end->next = *smaller;
        end = *smaller;
        *smaller = (*smaller)->next;
    }
    end->next = a != nullptr ? a : b;
    return head.next;
}

DUPFFlist DUPFFlist_sort(DUPFFlist list)
{
    int n = DUPFFlist_length(list);
    if (n < 2) return list;
    DUPFFlist cut = list;
    for (int i = 1; i < (n + 1) / 2; i++) cut = cut->next;
    DUPFFlist second = cut->next;
    cut->next = nullptr;
    return DUPFFlist_merge(DUPFFlist_sort(list), DUPFFlist_sort(second));
}

/* ---------------------------------------------------------------------------------- */
/* Squarefree decomposition                                                             */

/* Degree of f' : the highest i >= 1 with f_i non-zero and p not dividing i. */
static int deriv_degree(DUPFF f)
{
    uint32_t p = FF_current.p;
    for (int i = f->deg; i >= 1; i--)
        if (f->coeffs[i] != 0 && i % p != 0) return i - 1;
    return -1;
}

void DUPFFderiv(DUPFF dst, DUPFF f)
{
    int d = deriv_degree(f);
    if (d < 0) { dst->deg = -1; return; }
    if (dst->maxdeg < d) { report_error(ERR_DEST_TOO_SMALL); return; }
    uint32_t p = FF_current.p;
    for (int i = 1; i <= d + 1; i++) dst->coeffs[i - 1] = FFmul((FFelem)(i % p), f->coeffs[i]);
    dst->deg = d;
}

/* gcd(f, f') into a new record. */
static DUPFF gcd_with_derivative(DUPFF f)
{
    DUPFF d = DUPFFnew(f->deg), g = DUPFFcopy(f);
    if (d == nullptr || g == nullptr) {   /* refused */
        DUPFFfree(d);
        DUPFFfree(g);
        return nullptr;
    }
    DUPFFderiv(d, f);
    DUPFFgcd2(g, d);
    DUPFFfree(d);
    return g;
}

int DUPFFsquarefree_test(DUPFF f)
{
    if (f->deg == 0) return 1;
    DUPFF g = gcd_with_derivative(f);
    int squarefree = g != nullptr && g->deg == 0;
    DUPFFfree(g);
    return squarefree;
}

/* f = f / g, the division exact. */
static void divide_in_place(DUPFF f, DUPFF g)
{
    DUPFF q = DUPFFdiv(f, g);
    if (q == nullptr) { f->deg = -1; return; }   /* refused */
    DUPFFswap(f, q);
    DUPFFfree(q);
}

/* c = c(x^(1/p)): c is a polynomial in x^p. */
static void pth_root(DUPFF c)
{
    int p = (int)FF_current.p;
    for (int k = 0; k * p <= c->deg; k++) c->coeffs[k] = c->coeffs[k * p];
    c->deg /= p;
}

/* One pass over c: appends the parts of multiplicities i*e for i prime to p to
 * *result and leaves in c the part whose multiplicities p divides. */
static void sqfr_pass(DUPFF c, int e, DUPFFlist *result)
{
    DUPFF g = gcd_with_derivative(c);
    /* a gcd stopped by the poll is no divisor (and the degrees would stop falling): the
       pass ends with c emptied, and the caller's own poll discards the parts */
    if (g == nullptr || ExactPoll()) {   /* and so is a refused one */
        DUPFFfree(g);
        c->deg = -1;
        return;
    }
    DUPFF w = DUPFFdiv(c, g);
    if (w == nullptr) {   /* refused */
        DUPFFfree(g);
        c->deg = -1;
        return;
    }
    DUPFFswap(c, g);
    DUPFFfree(g);
    uint32_t p = FF_current.p;
    for (int i = 1; w->deg > 0; i++) {
        if (i % p != 0) {
            DUPFF y = DUPFFgcd(w, c);
            if (y == nullptr || ExactPoll()) {   /* stopped, or refused */
                DUPFFfree(y);
                c->deg = -1;
                break;
            }
            if (y->deg != w->deg) *result = DUPFFlist_append(*result, DUPFFlist_new(DUPFFdiv(w, y), i * e));
            DUPFFswap(w, y);
            DUPFFfree(y);
        }
        divide_in_place(c, w);
    }
    DUPFFfree(w);
}

DUPFFlist DUPFFsqfr_decomp(DUPFF f)
{
    DUPFFlist result = nullptr;
    DUPFF c = DUPFFcopy(f);
    for (int e = 1; c != nullptr && c->deg > 0; e *= (int)FF_current.p) {
        sqfr_pass(c, e, &result);
        pth_root(c);
    }
    DUPFFfree(c);
    return result;
}

/* ---------------------------------------------------------------------------------- */
/* Berlekamp matrix and null space                                                      */

/* DUPFFberlekamp_matrix, polling per column: 0 when the poll stopped it (*out null). */
static int berlekamp_matrix_polled(FFelem **out, DUPFF f)
{
    *out = nullptr;
    int n = f->deg;
    if (n < 1 || n > DUPFF_BERLEKAMP_MAXDEG) return 1;
    FFelem *M = (FFelem *)ExactCalloc((size_t)n * n, sizeof(FFelem));
    int stopped = 0;
    DUPFF x = DUPFFnew(1), r = DUPFFnew(2 * n), power = DUPFFnew(2 * n);
    if (M == nullptr || x == nullptr || r == nullptr || power == nullptr) {
        ExactFree(M);
        M = nullptr;
        stopped = ExactPoll();   /* its zeroing cut short, or a refusal (reported then) */
    } else {
        uint32_t p = FF_current.p;
        x->coeffs[0] = 0; x->coeffs[1] = 1; x->deg = 1;
        DUPFFexpt3mod(r, x, (int)p, f);
        power->coeffs[0] = 1; power->deg = 0;
        for (int i = 1; i < n && M != nullptr; i++) {
            if (ExactPoll()) {
                ExactFree(M);
                M = nullptr;
                stopped = 1;
                break;
            }
            DUPFFmulmod(power, power, r, f);
            for (int j = 0; j <= power->deg; j++) M[(size_t)j * n + i] = power->coeffs[j];
            M[(size_t)i * n + i] = FFsub(M[(size_t)i * n + i], 1);
        }
    }
    DUPFFfree(x);
    DUPFFfree(r);
    DUPFFfree(power);
    *out = M;
    return !stopped;
}

void DUPFFberlekamp_matrix(FFelem **out, DUPFF f) { berlekamp_matrix_polled(out, f); }

/* Gauss-Jordan step on pivot (row pr, column j) of the 64-bit working copy W: the pivot
 * row right of j becomes -row/pivot (reduced), and e times it is added, unreduced, to
 * every other row with e (reduced) in column j. An entry takes at most one product
 * below p^2 per column, so n p^2 < 2^64 keeps every sum exact without reductions. */
static void eliminate_column(uint64_t *W, int nrows, int ncols, int pr, int j)
{
    uint32_t p = FF_current.p, minus_inv = p - FFdiv(1, (FFelem)(W[(size_t)pr * ncols + j] % p));
    uint64_t *prow = W + (size_t)pr * ncols;
    for (int k = j + 1; k < ncols; k++) prow[k] = FFmul((FFelem)(prow[k] % p), minus_inv);
    for (int r = 0; r < nrows; r++) {
        uint64_t *row = W + (size_t)r * ncols;
        uint64_t e = row[j] % p;
        if (r == pr || e == 0) continue;
        row[j] = 0;
        for (int k = j + 1; k < ncols; k++) row[k] += e * prow[k];
    }
}

/* The basis rows, one per free column, from the reduced matrix. */
static FFelem *nullspace_basis(const FFelem *M, int ncols, const int *pivot_row, int c)
{
    FFelem *basis = (FFelem *)ExactCalloc((size_t)c * ncols, sizeof(FFelem));
    if (basis == nullptr) return nullptr;
    int b = 0;
    for (int j = 0; j < ncols; j++) {
        if (pivot_row[j] >= 0) continue;
        FFelem *y = basis + (size_t)b++ * ncols;
        y[j] = 1;
        for (int k = 0; k < j; k++)
            if (pivot_row[k] >= 0) y[k] = M[(size_t)pivot_row[k] * ncols + j];
    }
    return basis;
}

int FFmat_nullspace(FFelem **out, int nrows, int ncols, FFelem *M)
{
    *out = nullptr;
    int *pivot_row = (int *)ExactMalloc(((size_t)ncols + 1) * sizeof(int));
    char *used = (char *)ExactCalloc((size_t)nrows + 1, 1);
    uint64_t *W = (uint64_t *)ExactMalloc(((size_t)nrows * ncols + 1) * sizeof(uint64_t));
    if (pivot_row == nullptr || used == nullptr || W == nullptr) {
        ExactFree(pivot_row); ExactFree(used); ExactFree(W);
        return -1;   /* refused */
    }
    bool stopped = false;   /* the copy of a degree of 8191 fills half a gigabyte */
    size_t entries = (size_t)nrows * ncols;
    for (size_t i = 0; i < entries && !(stopped = ExactPollAt((long)i)); i += EXACT_POLL_SPAN)
        std::copy(M + i, M + std::min(entries, i + EXACT_POLL_SPAN), W + i);
    uint32_t p = FF_current.p;
    int free_columns = 0;
    for (int j = 0; j < ncols; j++) {
        if (stopped || ExactPoll()) {
            ExactFree(pivot_row);
            ExactFree(used);
            ExactFree(W);
            return -1;
        }
        pivot_row[j] = -1;
        for (int r = 0; r < nrows && pivot_row[j] < 0; r++)
            if (!used[r] && W[(size_t)r * ncols + j] % p != 0) pivot_row[j] = r;
        if (pivot_row[j] < 0) { free_columns++; continue; }
        used[pivot_row[j]] = 1;
        eliminate_column(W, nrows, ncols, pivot_row[j], j);
    }
    for (size_t i = 0; i < (size_t)nrows * ncols; i++) M[i] = (FFelem)(W[i] % p);
    ExactFree(W);
    if (free_columns > 0) {
        *out = nullspace_basis(M, ncols, pivot_row, free_columns);
        if (*out == nullptr) free_columns = -1;   /* refused */
    }
    ExactFree(pivot_row);
    ExactFree(used);
    return free_columns;
}

/* ---------------------------------------------------------------------------------- */
/* Berlekamp splitting                                                                  */

/* A random non-constant element of the Berlekamp subalgebra (basis rows of n
 * words, the first being 1), from the system's unseeded rand. */
static void random_subalgebra_element(DUPFF v, const FFelem *basis, int rank, int n)
{
    uint32_t p = FF_current.p;
    do {
        memset(v->coeffs, 0, (size_t)n * sizeof(FFelem));
        v->coeffs[0] = (FFelem)((unsigned)rand() % p);
        for (int k = 1; k < rank; k++) {
            /* thousands of rows of thousands of words: half a second for x^8191 - x;
               stopped by the poll, v is zero and the caller's poll stops too */
            if ((k & 255) == 0 && ExactPoll()) { v->deg = -1; return; }
            FFelem e = (FFelem)((unsigned)rand() % p);
            DUPFFrow_addmul(v->coeffs, basis + (size_t)k * n, 0, n - 1, e);
        }
        v->deg = n - 1;
        while (v->deg >= 0 && v->coeffs[v->deg] == 0) v->deg--;
    } while (v->deg <= 0);
}

/* The splitting candidate of g for the shift j: gcd((v+j)^((p-1)/2) - ... + 1, g)
 * for odd p, gcd(v, g) for p = 2. Null when the shift tells nothing. */
static DUPFF split_candidate(DUPFF v, DUPFF g, uint32_t j)
{
    uint32_t p = FF_current.p;
    if (p == 2) return DUPFFgcd(v, g);
    DUPFF h = DUPFFcopy(v);
    if (h == nullptr || h->deg < 0) { DUPFFfree(h); return nullptr; }   /* or refused */
    h->coeffs[0] = FFadd(h->coeffs[0], j);
    DUPFFrem2(h, g);
    DUPFF w = DUPFFnew(2 * g->deg);
    if (w != nullptr) DUPFFexpt3mod(w, h, (int)((p - 1) / 2), g);
    DUPFFfree(h);
    if (w == nullptr || w->deg <= 0) { DUPFFfree(w); return nullptr; }
    w->coeffs[0] = FFadd(w->coeffs[0], 1);
    DUPFF gcd = DUPFFgcd(w, g);
    DUPFFfree(w);
    return gcd;
}

/* One pass of splits of the list's nodes by v shifted by j; factors split off are
 * appended after the pass. Returns the new count. */
static int split_pass(DUPFFlist list, DUPFF v, uint32_t j, int count, int rank)
{
    DUPFFlist found = nullptr;
    /* a pass over thousands of factors reduces v, of the whole degree, by each: seconds for
       x^8191 - x; stopped by the poll, the caller's poll stops too */
    for (DUPFFlist node = list; node != nullptr && count < rank && !ExactPoll(); node = node->next) {
        DUPFF g = node->poly, w = split_candidate(v, g, j);
        if (w == nullptr) continue;
        if (w->deg > 0 && w->deg < g->deg) {
            DUPFF rem = DUPFFnew(w->deg - 1);
            if (rem == nullptr) { DUPFFfree(w); break; }   /* refused: the caller's poll stops */
            DUPFFdiv4(g, rem, g, w);
            DUPFFfree(rem);
            found = DUPFFlist_append(found, DUPFFlist_new(w, 1));
            count++;
        } else {
            DUPFFfree(w);
        }
    }
    DUPFFlist_append(list, found);
    return count;
}

/* Splits f into its rank irreducible factors with the null space basis. */
static DUPFFlist berlekamp_from_basis(DUPFF f, const FFelem *basis, int rank)
{
    int n = f->deg, count = 1;
    uint32_t p = FF_current.p;
    DUPFFlist list = DUPFFlist_new(DUPFFcopy(f), 1);
    DUPFF v = DUPFFnew(n - 1);
    while (count < rank) {
        if (list == nullptr || v == nullptr || ExactPoll()) {   /* stopped, or refused */
            DUPFFlist_free(list);
            list = nullptr;
            break;
        }
        random_subalgebra_element(v, basis, rank, n);
        for (uint32_t j = 0; j < p && j <= 3 && count < rank; j++) count = split_pass(list, v, j, count, rank);
    }
    DUPFFfree(v);
    return list;
}

DUPFFlist DUPFFberlekamp_split(DUPFF f)
{
    if (f->deg == 1) return DUPFFlist_new(DUPFFcopy(f), 1);
    FFelem *M, *basis;
    if (!berlekamp_matrix_polled(&M, f)) return nullptr;
    if (M == nullptr) {   /* too large, or refused (reported then) */
        if (!ExactRefused()) report_error(ERR_NO_MEMORY);
        return nullptr;
    }
    int rank = FFmat_nullspace(&basis, f->deg, f->deg, M);
    ExactFree(M);
    if (rank < 0) return nullptr;
    DUPFFlist list = berlekamp_from_basis(f, basis, rank);
    ExactFree(basis);
    return list;
}

DUPFFlist DUPFFfactor(DUPFF f)
{
    DUPFFlist parts = DUPFFsqfr_decomp(f), result = nullptr;
    for (DUPFFlist part = parts; part != nullptr; part = part->next) {
        DUPFFlist factors = DUPFFberlekamp_split(part->poly);
        if (factors == nullptr) {
            DUPFFlist_free(result);
            DUPFFlist_free(parts);
            return nullptr;
        }
        for (DUPFFlist node = factors; node != nullptr; node = node->next) node->mult = part->mult;
        result = DUPFFlist_append(result, factors);
    }
    DUPFFlist_free(parts);
    return result;
}
