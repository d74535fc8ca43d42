// Integer left kernels: unimodular row reduction column by column, recording the
// row operations, so that the rows reduced to zero give a lattice basis.
#include "exact/zmat.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exact/bigint.h"
#include "exact/fixmat.h"
#include "exact/poll.h"

int zmat_pivot_row(const zmat *A, int c, const int *used)
{
    int count = 0, largest = -1;
    for (int i = 0; i < A->nrows; i++) {
        if (used[i] || mpz_sgn(A->rows[i][c]) == 0) continue;
        count++;
        if (largest < 0 || ZZcmpabs(A->rows[i][c], A->rows[largest][c]) > 0) largest = i;
    }
    if (count <= 1) return largest;
    /* a random smaller pivot keeps the entries and the recorded multipliers small */
    int t = rand() % (count - 1) + 1;
    for (int i = 0; i < A->nrows; i++) {
        if (used[i] || mpz_sgn(A->rows[i][c]) == 0 || i == largest) continue;
        if (--t == 0) return i;
    }
    return -1; /* not reached */
}

/* --- the record of row operations ---------------------------------------------------- */

/* One row operation of the reduction, in 16 bytes since a reduction records tens of
 * thousands: row i -= q row pr; or, for i = -1, row pr := -row pr. A multiplier
 * that does not fit a word is big[q], marked by a negative pr holding ~pr. */
struct row_op {
    int32_t i, pr;
    int64_t q;
};

/* The operations in order; the reduction of A is replayed on T from it, forwards
 * for all of T, backwards for a few of its rows. */
struct row_ops {
    std::vector<row_op> ops;
    std::vector<mpz_ptr> big;  /* owned */
};

static void row_ops_clear(row_ops *L)
{
    for (mpz_ptr z : L->big) { mpz_clear(z); free(z); }
    L->big.clear();
    L->ops.clear();
}

static int row_ops_add(row_ops *L, int i, int pr, const mpz_t q)
{
    if (mpz_fits_slong_p(q)) { L->ops.push_back({i, pr, mpz_get_si(q)}); return 1; }
    mpz_ptr z = (mpz_ptr)malloc(sizeof(__mpz_struct));
    if (z == nullptr) return 0;
    mpz_init_set(z, q);
    L->big.push_back(z);
    L->ops.push_back({i, ~pr, (int64_t)L->big.size() - 1});
    return 1;
}

static int op_pivot(const row_op &op) { return op.pr >= 0 ? op.pr : ~op.pr; }

/* t -= q u for the multiplier of op. */
static void op_submul(mpz_t t, const row_ops *L, const row_op &op, const mpz_t u)
{
    if (op.pr < 0) mpz_submul(t, L->big[op.q], u);
    else if (op.q >= 0) mpz_submul_ui(t, u, (unsigned long)op.q);
    else mpz_addmul_ui(t, u, -(unsigned long)op.q);
}

/* --- the reduction --------------------------------------------------------------------- */

static void row_negate(mpz_t *row, int from, int to)
{
    for (int j = from; j < to; j++) mpz_neg(row[j], row[j]);
}

static void row_submul(mpz_t *row, mpz_t *pivot_row, const mpz_t q, int from, int to)
{
    for (int j = from; j < to; j++) mpz_submul(row[j], q, pivot_row[j]);
}

/* One pass over column c with pivot row pr from row `from` on: makes the pivot
 * positive and replaces every other unused entry by its remainder, recording the
 * operations. Result 1 when nothing changed (pr is then the column's only non-zero
 * entry), -1 when memory runs out. */
static int kernel_reduce_pass(zmat *A, row_ops *L, int c, int pr, const int *used, mpz_t q, int from)
{
    const int n = A->ncols, m = A->nrows;
    if (mpz_sgn(A->rows[pr][c]) < 0) {
        row_negate(A->rows[pr], c, n);
        L->ops.push_back({-1, pr, 0});
    }
    int done = 1;
    for (int i = from; i < m; i++) {
        if (i == pr || used[i]) continue;
        mpz_fdiv_qr(q, A->rows[i][c], A->rows[i][c], A->rows[pr][c]);
        if (mpz_sgn(q) == 0) continue;
        done = 0;
        if (!row_ops_add(L, i, pr, q)) return -1;
        row_submul(A->rows[i], A->rows[pr], q, c + 1, n);
    }
    return done;
}

/* --- the same reduction on words ------------------------------------------------------ */

/* While A's entries fit a few machine words the reduction runs on a copy of A in them
 * (a fixmat), with the same pivots, quotients and calls of rand(), widening the copy
 * as the entries grow; a quotient beyond one word, or entries beyond the widest words,
 * hand the work to GNU MP in the middle of its pass. */

/* zmat_pivot_row on the words. */
static int fixed_pivot_row(fixmat &W, int c, const int *used)
{
    const int limbs = W.limbs;
    int count = 0, largest = -1;
    for (int i = 0; i < W.rows; i++) {
        const fixlimb *x = fixmat_entry(W, i, c);
        if (used[i] || fixmat_is_zero(x, limbs)) continue;
        count++;
        if (largest < 0 || fixmat_cmpabs(x, fixmat_entry(W, largest, c), limbs) > 0) largest = i;
    }
    if (count <= 1) return largest;
    int t = rand() % (count - 1) + 1;
    for (int i = 0; i < W.rows; i++) {
        if (used[i] || fixmat_is_zero(fixmat_entry(W, i, c), limbs) || i == largest) continue;
        if (--t == 0) return i;
    }
    return -1; /* not reached */
}

enum { PASS_FINISHED, PASS_WIDEN, PASS_BIG };

/* kernel_reduce_pass on the words from row *from on; *done := 0 when it changes a row.
 * PASS_FINISHED at the end of the pass; otherwise the pass goes on from row *from
 * once W is widened (PASS_WIDEN: a result outgrew the words) or on big integers
 * (PASS_BIG: a quotient beyond one word, nothing of that row done). */
static int fixed_reduce_pass(fixmat &W, row_ops *L, int c, int pr, const int *used, int *from, int *done)
{
    const int limbs = W.limbs, rest = W.cols - c - 1;
    fixlimb *P = fixmat_entry(W, pr, c);
    if (fixmat_is_negative(P, limbs)) {
        L->ops.push_back({-1, pr, 0});
        if (!fixmat_negate(P, rest + 1, limbs)) return PASS_WIDEN;
    }
    fixlimb r[FIXMAT_MAX_LIMBS];
    for (int i = *from; i < W.rows; i++) {
        if (i == pr || used[i]) continue;
        fixlimb *R = fixmat_entry(W, i, c);
        int64_t q;
        if (!fixmat_fdiv(&q, r, R, P, limbs)) { *from = i; return PASS_BIG; }
        if (q == 0) continue;
        *done = 0;
        for (int k = 0; k < limbs; k++) R[k] = r[k];
        L->ops.push_back({i, pr, q});
        if (!fixmat_submul(R + limbs, P + limbs, q, rest, limbs)) { *from = i + 1; return PASS_WIDEN; }
    }
    return PASS_FINISHED;
}

static void fixmat_to_zmat(zmat *A, fixmat &W)
{
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++) fixmat_get_mpz(A->rows[i][j], fixmat_entry(W, i, j), W.limbs);
}

/* --- the driver of the reduction ---------------------------------------------------------- */

/* Column c reduced with pivots chosen from pr on, on the words while fixed is set (and
 * on A from the change to big integers on, fixed then cleared). Result the last pivot
 * row, or -1 when memory ran out. */
static int kernel_reduce_column(zmat *A, fixmat &W, bool &fixed, row_ops *L, int c, int pr, const int *used,
                                mpz_t q)
{
    for (;;) {
        int done = 1, from = 0;
        while (fixed) {
            const int status = fixed_reduce_pass(W, L, c, pr, used, &from, &done);
            if (status == PASS_FINISHED) break;
            if (status == PASS_WIDEN && fixmat_widen(W)) continue;
            fixmat_to_zmat(A, W); /* exact: a result that outgrew the invariant still fits its words */
            fixed = false;
        }
        if (!fixed) {
            const int rest = kernel_reduce_pass(A, L, c, pr, used, q, from);
            if (rest < 0) return -1;
            done &= rest;
        }
        if (done) return pr;
        pr = fixed ? fixed_pivot_row(W, c, used) : zmat_pivot_row(A, c, used);
    }
}

/* Reduces A column by column, recording the row operations in L; used[i] := 1 for
 * the rows that became pivots. Result the number of rows never used, or -1 when the
 * poll stopped it or memory ran out. */
static int kernel_reduce(zmat *A, row_ops *L, std::vector<int> &used)
{
    const int m = A->nrows, n = A->ncols;
    used.assign(m, 0);
    L->ops.reserve(1 << 15);
    fixmat W;
    bool fixed = fixmat_from_rows(W, A->rows, m, n);
    int remaining = m;
    mpz_t q;
    mpz_init(q);
    for (int c = 0; c < n && remaining > 0; c++) {
        if (ExactPoll()) { remaining = -1; break; }
        int pr = fixed ? fixed_pivot_row(W, c, used.data()) : zmat_pivot_row(A, c, used.data());
        if (pr < 0) continue;
        if ((pr = kernel_reduce_column(A, W, fixed, L, c, pr, used.data(), q)) < 0) { remaining = -1; break; }
        used[pr] = 1;
        remaining--;
    }
    if (fixed) fixmat_to_zmat(A, W);
    mpz_clear(q);
    return remaining;
}

/* --- replaying the operations ---------------------------------------------------------- */

/* T := the operations applied to the identity, row by row as recorded. */
static void replay_forward(zmat *T, const row_ops *L)
{
    const int m = T->nrows;
    for (const row_op &op : L->ops) {
        if (op.i < 0) { row_negate(T->rows[op.pr], 0, m); continue; }
        const int pr = op_pivot(op);
        for (int j = 0; j < m; j++) op_submul(T->rows[op.i][j], L, op, T->rows[pr][j]);
    }
}

/* The backward replay below on words, from the last operation back while the words
 * hold the entries and the multipliers fit one word. Row x of V holds coordinate x
 * of the k vectors, so that an operation works on two contiguous rows. *t := the
 * count of operations left for big integers; K := the vectors. Result 0 when the
 * poll stopped it. */
static int replay_backward_fixed(zmat *K, const row_ops *L, const std::vector<int> &rows, size_t *t)
{
    const int k = (int)rows.size(), m = K->ncols;
    fixmat V;
    fixmat_init(V, m, k);
    std::vector<char> nonzero(m, 0); /* 0: row x of V is known to be zero */
    for (int j = 0; j < k; j++) {
        fixmat_entry(V, rows[j], j)[0] = 1;
        nonzero[rows[j]] = 1;
    }
    size_t count = 0;
    int fit = 1;
    for (; *t > 0 && fit; --*t) {
        if (++count % 4096 == 0 && ExactPoll()) return 0;
        const row_op &op = L->ops[*t - 1];
        if (op.pr < 0) break;
        if (op.i < 0) {
            if (nonzero[op.pr]) fit = fixmat_negate(fixmat_entry(V, op.pr, 0), k, V.limbs);
        } else if (nonzero[op.i]) {
            nonzero[op.pr] = 1;
            fit = fixmat_submul(fixmat_entry(V, op.pr, 0), fixmat_entry(V, op.i, 0), op.q, k, V.limbs);
        }
        if (!fit) fit = fixmat_widen(V);
    }
    for (int j = 0; j < k; j++)
        for (int x = 0; x < m; x++) fixmat_get_mpz(K->rows[j][x], fixmat_entry(V, x, j), V.limbs);
    return 1;
}

/* Row r of the replayed T for each r in rows: e_r times the product of the elementary
 * matrices, taken from the last operation back. Row i -= q row pr on T is, seen from
 * a row vector v on its left, v[pr] -= q v[i]. Result 0 when the poll stopped it. */
static int replay_backward(zmat *K, const row_ops *L, const std::vector<int> &rows)
{
    const int k = (int)rows.size();
    size_t t = L->ops.size();
    if (!replay_backward_fixed(K, L, rows, &t)) return 0;
    size_t count = 0;
    while (t-- > 0) {
        if (++count % 4096 == 0 && ExactPoll()) return 0;
        const row_op &op = L->ops[t];
        for (int j = 0; j < k; j++) {
            mpz_ptr v = K->rows[j][op_pivot(op)];
            if (op.i < 0) mpz_neg(v, v);
            else if (mpz_sgn(K->rows[j][op.i]) != 0) op_submul(v, L, op, K->rows[j][op.i]);
        }
    }
    return 1;
}

int zmat_left_kernel(zmat **T, zmat *A)
{
    const int m = A->nrows;
    *T = zmat_new(m, m);
    if (*T == nullptr) return -1;
    for (int i = 0; i < m; i++) mpz_set_ui((*T)->rows[i][i], 1);
    row_ops L;
    std::vector<int> used;
    int remaining = kernel_reduce(A, &L, used);
    if (remaining >= 0) replay_forward(*T, &L);
    row_ops_clear(&L);
    if (remaining < 0) {
        zmat_free(*T);
        *T = nullptr;
        return -1;
    }
    /* the unused rows of A are zero: their rows of T, moved to the front, are the basis */
    for (int j = 0, i = 0; j < remaining; j++, i++) {
        while (used[i]) i++;
        zmat_swap_rows(*T, j, i);
    }
    return remaining;
}

int zmat_left_kernel_basis(zmat **K, zmat *A)
{
    const int m = A->nrows;
    *K = nullptr;
    row_ops L;
    std::vector<int> used;
    int remaining = kernel_reduce(A, &L, used);
    std::vector<int> rows;
    for (int i = 0; remaining >= 0 && i < m; i++)
        if (!used[i]) rows.push_back(i);
    if (remaining > 0 && (*K = zmat_new(remaining, m)) == nullptr) remaining = -1;
    if (remaining > 0 && !replay_backward(*K, &L, rows)) remaining = -1;
    row_ops_clear(&L);
    if (remaining < 0) { zmat_free(*K); *K = nullptr; }
    return remaining;
}
