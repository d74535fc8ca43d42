// Integer left kernels: unimodular row reduction column by column, recording the
// row operations, so that the rows reduced to zero give a lattice basis.
#include "exact/zmat.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exact/alloc.h"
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

/* A reduction records tens of thousands of row operations, nearly all between rows of
 * small index with multipliers of a few bits: 8 bytes each, in blocks that never move
 * (fresh memory costs a page fault per page). Row i -= q row pr; for i = OP_NEGATE,
 * row pr := -row pr; for i = OP_WIDE the operation is wide[q], one whose rows or
 * multiplier do not fit these fields. */
struct row_op {
    int32_t q;
    uint16_t i, pr;
};
enum : uint16_t { OP_NEGATE = 0xFFFE, OP_WIDE = 0xFFFF };
enum { OP_BLOCK_BITS = 13 }; /* 8192 operations, 64 KB, to a block */

/* An operation as the replays read it: row i -= q row pr, the multiplier being big
 * when that is not null; for i < 0, row pr := -row pr. */
struct op_view {
    int i, pr;
    int64_t q;
    mpz_ptr big;
};

/* The operations in order; the reduction of A is replayed on T from it, forwards
 * for all of T, backwards for a few of its rows. */
struct row_ops {
    std::vector<row_op *> blocks; /* owned, each of 2^OP_BLOCK_BITS operations */
    size_t count = 0;
    std::vector<op_view> wide;    /* the big multipliers owned */
};

static void row_ops_clear(row_ops *L)
{
    for (row_op *b : L->blocks) ExactFree(b);
    for (op_view &w : L->wide)
        if (w.big != nullptr) { mpz_clear(w.big); ExactFree(w.big); }
    L->blocks.clear();
    L->wide.clear();
    L->count = 0;
}

static inline int row_ops_push(row_ops *L, row_op op)
{
    const size_t slot = L->count & (((size_t)1 << OP_BLOCK_BITS) - 1);
    if (slot == 0) {
        row_op *b = (row_op *)ExactMalloc(sizeof(row_op) << OP_BLOCK_BITS);
        if (b == nullptr) return 0;
        ExactUnwind guard([&] { ExactFree(b); });
        L->blocks.push_back(b);
    }
    L->blocks.back()[slot] = op;
    L->count++;
    return 1;
}

/* Row i -= q row pr (i >= 0), or row pr := -row pr (i < 0); big, when not null, is
 * the multiplier and becomes the record's. Result 0 when memory runs out. */
static int row_ops_add_view(row_ops *L, op_view v)
{
    const bool small_rows = v.i < OP_NEGATE && v.pr < OP_NEGATE;
    if (v.big == nullptr && small_rows && v.q >= INT32_MIN && v.q <= INT32_MAX)
        return row_ops_push(L, {(int32_t)v.q, (uint16_t)(v.i < 0 ? OP_NEGATE : v.i), (uint16_t)v.pr});
    L->wide.push_back(v);
    ExactUnwind guard([&] { L->wide.back().big = nullptr; });   /* refused: stays the caller's */
    if (!row_ops_push(L, {(int32_t)(L->wide.size() - 1), OP_WIDE, 0})) {
        L->wide.back().big = nullptr; /* stays the caller's */
        return 0;
    }
    return 1;
}

static inline int row_ops_add_word(row_ops *L, int i, int pr, int64_t q)
{
    if (i < OP_NEGATE && pr < OP_NEGATE && q >= INT32_MIN && q <= INT32_MAX)
        return row_ops_push(L, {(int32_t)q, (uint16_t)i, (uint16_t)pr});
    return row_ops_add_view(L, {i, pr, q, nullptr});
}

static int row_ops_negate(row_ops *L, int pr) { return row_ops_add_view(L, {-1, pr, 0, nullptr}); }

static int row_ops_add(row_ops *L, int i, int pr, const mpz_t q)
{
    if (mpz_fits_slong_p(q)) return row_ops_add_word(L, i, pr, mpz_get_si(q));
    mpz_ptr z = (mpz_ptr)ExactMalloc(sizeof(__mpz_struct));
    if (z == nullptr) return 0;
    mpz_init(z);
    ExactUnwind guard([&] {
        mpz_clear(z);
        ExactFree(z);
    });
    mpz_set(z, q);
    if (row_ops_add_view(L, {i, pr, 0, z})) return 1;
    mpz_clear(z);
    ExactFree(z);
    return 0;
}

static op_view row_ops_at(const row_ops *L, size_t t)
{
    const row_op op = L->blocks[t >> OP_BLOCK_BITS][t & (((size_t)1 << OP_BLOCK_BITS) - 1)];
    if (op.i == OP_WIDE) return L->wide[op.q];
    return {op.i == OP_NEGATE ? -1 : op.i, op.pr, op.q, nullptr};
}

/* t -= q u for the multiplier of op. */
static void op_submul(mpz_t t, const op_view &op, const mpz_t u)
{
    if (op.big != nullptr) mpz_submul(t, op.big, u);
    else if (op.q >= 0) mpz_submul_ui(t, u, (unsigned long)op.q);
    else mpz_addmul_ui(t, u, -(unsigned long)op.q);
}

/* --- the poll by work ------------------------------------------------------------------ */

/* The passes and the replays on big integers poll after so much work, counted in limbs
 * handled: about a tenth of a millisecond, so that a poll (a call through the installed
 * hook) costs nothing beside the work, while a step on entries of a hundred thousand
 * digits polls every time. */
enum { POLL_WORK = 1 << 16 };

/* Adds work to *done; once the sum reaches POLL_WORK, polls and starts again. */
static inline int work_poll(long *done, long work)
{
    if ((*done += work) < POLL_WORK) return 0;
    *done = 0;
    return ExactPoll();
}

/* The limbs of row `row` from column c on, one for each zero: what one row operation
 * with it as the pivot row handles. */
static long row_limbs(mpz_t *row, int c, int n)
{
    long limbs = 0;
    for (int j = c; j < n; j++) limbs += 1 + (long)mpz_size(row[j]);
    return limbs;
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
 * entry), -1 when the poll stopped it or memory runs out. On entries of a hundred
 * thousand digits a pass runs for seconds: it polls by work, row by row. */
static int kernel_reduce_pass(zmat *A, row_ops *L, int c, int pr, const int *used, mpz_t q, int from)
{
    const int n = A->ncols, m = A->nrows;
    if (mpz_sgn(A->rows[pr][c]) < 0) {
        row_negate(A->rows[pr], c, n);
        if (!row_ops_negate(L, pr)) return -1;
    }
    const long row_work = row_limbs(A->rows[pr], c, n);
    long work = 0;
    int done = 1;
    for (int i = from; i < m; i++) {
        if (i == pr || used[i]) continue;
        if (work_poll(&work, row_work)) return -1;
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

enum { PASS_FINISHED, PASS_WIDEN, PASS_BIG, PASS_NO_MEMORY };
static const int64_t WORD_HALF = (int64_t)1 << 32; /* multipliers below it need no narrow row */

/* kernel_reduce_pass on the words from row *from on; *done := 0 when it changes a row,
 * and the rows other than pr left with a non-zero entry in column c are appended to
 * `left` (emptied when the pass starts). PASS_FINISHED at the end of the pass;
 * otherwise the pass goes on from row *from once W is widened (PASS_WIDEN: a result
 * outgrew the words) or on big integers (PASS_BIG: a quotient beyond one word,
 * nothing of that row done). */
static int fixed_reduce_pass(fixmat &W, row_ops *L, int c, int pr, const int *used, int *from, int *done,
                             std::vector<int> &left)
{
    const int limbs = W.limbs, rest = W.cols - c - 1;
    if (*from == 0) left.clear();
    fixlimb *P = fixmat_entry(W, pr, c);
    if (fixmat_is_negative(P, limbs)) {
        if (!row_ops_negate(L, pr)) return PASS_NO_MEMORY;
        if (!fixmat_negate(P, rest + 1, limbs)) return PASS_WIDEN;
    }
    fixlimb r[FIXMAT_MAX_LIMBS];
    for (int i = *from; i < W.rows; i++) {
        if (i == pr || used[i]) continue;
        fixlimb *R = fixmat_entry(W, i, c);
        if (fixmat_below(R, P, limbs)) { /* quotient 0, the most frequent case after a first pass */
            if (!fixmat_is_zero(R, limbs)) left.push_back(i);
            continue;
        }
        int64_t q;
        if (!fixmat_fdiv(&q, r, R, P, limbs)) { *from = i; return PASS_BIG; }
        if ((q >= WORD_HALF || q <= -WORD_HALF) && !fixmat_narrow(P + limbs, rest, limbs)) {
            *from = i; /* a large multiplier wants the room of a wider matrix first */
            return PASS_WIDEN;
        }
        if (!fixmat_is_zero(r, limbs)) left.push_back(i);
        if (q == 0) continue;
        *done = 0;
        for (int k = 0; k < limbs; k++) R[k] = r[k];
        if (!row_ops_add_word(L, i, pr, q)) return PASS_NO_MEMORY;
        if (!fixmat_submul(R + limbs, P + limbs, q, rest, limbs)) { *from = i + 1; return PASS_WIDEN; }
    }
    return PASS_FINISHED;
}

/* zmat_pivot_row after a whole pass on the words with pivot pr, from the rows `left`
 * with a non-zero remainder: each is below the positive pivot, so pr holds the largest
 * entry, and the choice is uniform among the others. */
static int fixed_next_pivot(const std::vector<int> &left, int pr)
{
    if (left.empty()) return pr;
    return left[rand() % (int)left.size()];
}

static void fixmat_to_zmat(zmat *A, fixmat &W)
{
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++) fixmat_get_mpz(A->rows[i][j], fixmat_entry(W, i, j), W.limbs);
}

/* --- the driver of the reduction ---------------------------------------------------------- */

/* Column c reduced with pivots chosen from pr on, on the words while fixed is set (and
 * on A from the change to big integers on, fixed then cleared). Result the last pivot
 * row, or -1 when the poll stopped it or memory ran out. The passes of one column on
 * growing integers may take minutes: the poll comes at each pass, and at each row of a
 * pass on big integers. */
static int kernel_reduce_column(zmat *A, fixmat &W, bool &fixed, row_ops *L, int c, int pr, const int *used,
                                mpz_t q)
{
    std::vector<int> left;
    for (;;) {
        if (ExactPoll()) return -1;
        int done = 1, from = 0;
        while (fixed) {
            const int status = fixed_reduce_pass(W, L, c, pr, used, &from, &done, left);
            if (status == PASS_FINISHED) break;
            if (status == PASS_NO_MEMORY) return -1;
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
        pr = fixed ? fixed_next_pivot(left, pr) : zmat_pivot_row(A, c, used);
    }
}

/* Reduces A column by column, recording the row operations in L; used[i] := 1 for
 * the rows that became pivots. Result the number of rows never used, or -1 when the
 * poll stopped it or memory ran out. */
static int kernel_reduce(zmat *A, row_ops *L, std::vector<int> &used)
{
    const int m = A->nrows, n = A->ncols;
    used.assign(m, 0);
    fixmat W;
    bool fixed = fixmat_from_rows(W, A->rows, m, n);
    int remaining = m;
    mpz_t q;
    mpz_init(q);
    ExactUnwind guard([&] { mpz_clear(q); });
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
    for (size_t t = 0; t < L->count; t++) {
        const op_view op = row_ops_at(L, t);
        if (op.i < 0) { row_negate(T->rows[op.pr], 0, m); continue; }
        for (int j = 0; j < m; j++) op_submul(T->rows[op.i][j], op, T->rows[op.pr][j]);
    }
}

/* The backward replay below on words, from the last operation back while the words
 * hold the entries and the multipliers fit one word. Row x of V holds coordinate x
 * of the k vectors, so that an operation works on two contiguous rows. The
 * operations of a pass share their pivot row pr and read only other rows, so a run
 * of them is one sum, v[pr] -= q1 v[i1] + q2 v[i2] + ..., carried once. *t := the
 * count of operations left for big integers; K := the vectors. Result 0 when the
 * poll stopped it. */
enum { RUN_TERMS = 64 };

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
    const fixlimb *terms[RUN_TERMS];
    int64_t multipliers[RUN_TERMS];
    size_t polled = *t;
    int fit = 1;
    while (*t > 0 && fit) {
        if (polled - *t >= 4096) {
            if (ExactPoll()) return 0;
            polled = *t;
        }
        const op_view op = row_ops_at(L, *t - 1);
        if (op.big != nullptr) break;
        if (op.i < 0 || op.q >= FIXMAT_SUM_BOUND || op.q <= -FIXMAT_SUM_BOUND) {
            if (op.i >= 0 && (op.q >= WORD_HALF || op.q <= -WORD_HALF) &&
                !fixmat_narrow(fixmat_entry(V, op.i, 0), k, V.limbs)) {
                if (!fixmat_widen(V)) break; /* the operation on big integers */
                continue;
            }
            if (op.i < 0 && nonzero[op.pr]) fit = fixmat_negate(fixmat_entry(V, op.pr, 0), k, V.limbs);
            if (op.i >= 0 && nonzero[op.i]) {
                nonzero[op.pr] = 1;
                fit = fixmat_submul(fixmat_entry(V, op.pr, 0), fixmat_entry(V, op.i, 0), op.q, k, V.limbs);
            }
            --*t;
        } else {
            int n = 0;
            int64_t total = 0;
            for (; *t > 0 && n < RUN_TERMS; --*t) {
                const op_view next = row_ops_at(L, *t - 1);
                if (next.i < 0 || next.big != nullptr || next.pr != op.pr) break;
                const int64_t size = next.q < 0 ? -next.q : next.q;
                if (size >= FIXMAT_SUM_BOUND - total) break;
                total += size;
                if (!nonzero[next.i]) continue;
                terms[n] = fixmat_entry(V, next.i, 0);
                multipliers[n++] = next.q;
            }
            if (n > 0) {
                nonzero[op.pr] = 1;
                fit = fixmat_submul_sum(fixmat_entry(V, op.pr, 0), terms, multipliers, n, k, V.limbs);
            }
        }
        if (!fit) fit = fixmat_widen(V);
    }
    for (int j = 0; j < k; j++)
        for (int x = 0; x < m; x++) fixmat_get_mpz(K->rows[j][x], fixmat_entry(V, x, j), V.limbs);
    return 1;
}

/* Row r of the replayed T for each r in rows: e_r times the product of the elementary
 * matrices, taken from the last operation back. Row i -= q row pr on T is, seen from
 * a row vector v on its left, v[pr] -= q v[i]. Result 0 when the poll stopped it. The
 * entries the words could not hold grow to thousands of digits, and an operation works
 * on k of them: it polls by work, an operation costing k entries of coordinate pr. */
static int replay_backward(zmat *K, const row_ops *L, const std::vector<int> &rows)
{
    const int k = (int)rows.size();
    size_t t = L->count;
    if (!replay_backward_fixed(K, L, rows, &t)) return 0;
    long work = 0;
    while (t-- > 0) {
        const op_view op = row_ops_at(L, t);
        if (work_poll(&work, (long)k * (1 + (long)mpz_size(K->rows[0][op.pr])))) return 0;
        for (int j = 0; j < k; j++) {
            mpz_ptr v = K->rows[j][op.pr];
            if (op.i < 0) mpz_neg(v, v);
            else if (mpz_sgn(K->rows[j][op.i]) != 0) op_submul(v, op, K->rows[j][op.i]);
        }
    }
    return 1;
}

int zmat_left_kernel(zmat **T, zmat *A)
{
    const int m = A->nrows;
    *T = zmat_new(m, m);
    if (*T == nullptr) return -1;
    row_ops L;
    ExactUnwind guard([&] {
        row_ops_clear(&L);
        zmat_free(*T);
        *T = nullptr;
    });
    for (int i = 0; i < m; i++) mpz_set_ui((*T)->rows[i][i], 1);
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
    ExactUnwind guard([&] {
        row_ops_clear(&L);
        zmat_free(*K);
        *K = nullptr;
    });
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
