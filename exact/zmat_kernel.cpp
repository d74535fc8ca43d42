// Integer left kernels: unimodular row reduction column by column, recording the
// row operations, so that the rows reduced to zero give a lattice basis.
#include "exact/zmat.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exact/bigint.h"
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

/* While A's entries fit signed 128-bit words the reduction runs on a copy of A in
 * them, with the same pivots, quotients and calls of rand(); the first row operation
 * that would overflow hands the work to GNU MP in the middle of its pass. Most of a
 * reduction's operations come before its entries grow past two words. */
typedef __int128 wide;

static wide wide_abs(wide x) { return x < 0 ? -x : x; }

static void mpz_set_wide(mpz_t z, wide x)
{
    unsigned __int128 m = x < 0 ? -(unsigned __int128)x : (unsigned __int128)x;
    mpz_set_ui(z, (unsigned long)(m >> 64));
    mpz_mul_2exp(z, z, 64);
    mpz_add_ui(z, z, (unsigned long)m);
    if (x < 0) mpz_neg(z, z);
}

/* W := A when every entry has at most 125 bits. Result 0 (W empty) otherwise. */
static int wide_from_zmat(std::vector<wide> &W, const zmat *A)
{
    W.clear();
    W.reserve((size_t)A->nrows * A->ncols);
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++) {
            mpz_srcptr a = A->rows[i][j];
            if (mpz_sizeinbase(a, 2) > 125) { W.clear(); return 0; }
            mpz_t high;
            mpz_init(high);
            mpz_tdiv_q_2exp(high, a, 64);
            unsigned __int128 m = ((unsigned __int128)mpz_get_ui(high) << 64) | mpz_getlimbn(a, 0);
            mpz_clear(high);
            W.push_back(mpz_sgn(a) < 0 ? -(wide)m : (wide)m);
        }
    return 1;
}

static void wide_to_zmat(zmat *A, const std::vector<wide> &W)
{
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++) mpz_set_wide(A->rows[i][j], W[(size_t)i * A->ncols + j]);
}

/* zmat_pivot_row on the words. */
static int wide_pivot_row(const std::vector<wide> &W, int m, int n, int c, const int *used)
{
    int count = 0, largest = -1;
    for (int i = 0; i < m; i++) {
        if (used[i] || W[(size_t)i * n + c] == 0) continue;
        count++;
        if (largest < 0 || wide_abs(W[(size_t)i * n + c]) > wide_abs(W[(size_t)largest * n + c])) largest = i;
    }
    if (count <= 1) return largest;
    int t = rand() % (count - 1) + 1;
    for (int i = 0; i < m; i++) {
        if (used[i] || W[(size_t)i * n + c] == 0 || i == largest) continue;
        if (--t == 0) return i;
    }
    return -1; /* not reached */
}

/* Row R -= q P on columns c+1..n-1, into out first: result 0, R unchanged, when an
 * entry would leave the words (or reach their most negative value, which has no
 * absolute value). */
static int wide_submul(wide *out, const wide *R, const wide *P, wide q, int c, int n)
{
    for (int j = c + 1; j < n; j++) {
        wide t;
        if (__builtin_mul_overflow(q, P[j], &t) || __builtin_sub_overflow(R[j], t, &out[j])) return 0;
        if (out[j] == -out[j] && out[j] != 0) return 0;
    }
    return 1;
}

/* kernel_reduce_pass on the words. Result as there, or 2 when the operation on row
 * *stop would overflow: nothing of it is done, and the pass goes on from that row
 * on big integers. */
static int wide_reduce_pass(std::vector<wide> &W, int m, int n, row_ops *L, int c, int pr, const int *used,
                            std::vector<wide> &out, int *stop)
{
    wide *P = &W[(size_t)pr * n];
    if (P[c] < 0) {
        for (int j = c; j < n; j++) P[j] = -P[j];
        L->ops.push_back({-1, pr, 0});
    }
    int done = 1;
    for (int i = 0; i < m; i++) {
        if (i == pr || used[i]) continue;
        wide *R = &W[(size_t)i * n];
        wide q = R[c] / P[c], r = R[c] % P[c];
        if (r < 0) { q--; r += P[c]; } /* floor division: the pivot is positive */
        if (q == 0) continue;
        done = 0;
        if (q < INT64_MIN || q > INT64_MAX || !wide_submul(out.data(), R, P, q, c, n)) { *stop = i; return 2; }
        R[c] = r;
        for (int j = c + 1; j < n; j++) R[j] = out[j];
        L->ops.push_back({i, pr, (int64_t)q});
    }
    return done;
}

/* --- the driver of the reduction ---------------------------------------------------------- */

/* Column c reduced with pivots chosen from pr on, on the words while wide is set (and
 * on A from the first overflow on, wide then cleared). Result the last pivot row, or
 * -1 when memory ran out. */
static int kernel_reduce_column(zmat *A, std::vector<wide> &W, bool &wide_mode, std::vector<wide> &out, row_ops *L,
                                int c, int pr, const int *used, mpz_t q)
{
    const int m = A->nrows, n = A->ncols;
    for (;;) {
        int done;
        if (wide_mode) {
            int stop = 0;
            done = wide_reduce_pass(W, m, n, L, c, pr, used, out, &stop);
            if (done == 2) {
                wide_to_zmat(A, W);
                wide_mode = false;
                done = kernel_reduce_pass(A, L, c, pr, used, q, stop);
            }
        } else {
            done = kernel_reduce_pass(A, L, c, pr, used, q, 0);
        }
        if (done < 0) return -1;
        if (done == 1) return pr;
        pr = wide_mode ? wide_pivot_row(W, m, n, c, used) : zmat_pivot_row(A, c, used);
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
    std::vector<wide> W, out(n);
    bool wide_mode = wide_from_zmat(W, A);
    int remaining = m;
    mpz_t q;
    mpz_init(q);
    for (int c = 0; c < n && remaining > 0; c++) {
        if (ExactPoll()) { remaining = -1; break; }
        int pr = wide_mode ? wide_pivot_row(W, m, n, c, used.data()) : zmat_pivot_row(A, c, used.data());
        if (pr < 0) continue;
        if ((pr = kernel_reduce_column(A, W, wide_mode, out, L, c, pr, used.data(), q)) < 0) { remaining = -1; break; }
        used[pr] = 1;
        remaining--;
    }
    if (wide_mode) wide_to_zmat(A, W);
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

/* Row r of the replayed T for each r in rows: e_r times the product of the elementary
 * matrices, taken from the last operation back. Row i -= q row pr on T is, seen from
 * a row vector v on its left, v[pr] -= q v[i]. Result 0 when the poll stopped it. */
static int replay_backward(zmat *K, const row_ops *L, const std::vector<int> &rows)
{
    const int k = (int)rows.size();
    for (int j = 0; j < k; j++) mpz_set_ui(K->rows[j][rows[j]], 1);
    size_t count = 0;
    for (size_t t = L->ops.size(); t-- > 0;) {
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
