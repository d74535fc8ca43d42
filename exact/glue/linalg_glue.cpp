// Exact linear algebra on the interpreter's matrices: entries taken as numbers into
// the library's matrices, the library's answers turned back into values.
#include "exact/glue/linalg_glue.h"

#include <vector>

#include "algebra/bignum.h"
#include "exact/ff.h"
#include "exact/ffmat.h"
#include "exact/glue/memory_glue.h"
#include "exact/primes.h"
#include "exact/poll.h"
#include "exact/qmat.h"
#include "exact/zmat.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"

/* --- reading matrices ---------------------------------------------------------------- */

/* The entries of row i (from 1), or null when the row is not a list. */
static olist *row_entries(olist *M, int i)
{
    object *row = olist_get(M, i);
    if (row == nullptr || (row->type != OBJ_LIST && row->type != OBJ_MAT)) return nullptr;
    return (olist *)row->value;
}

/* Columns of M, read from the first row; -1 when a row is not a list or is shorter. */
static int matrix_columns(olist *M)
{
    if (M->count == 0) return 0;
    olist *first = row_entries(M, 1);
    if (first == nullptr) return -1;
    for (int i = 2; i <= M->count; i++) {
        olist *row = row_entries(M, i);
        if (row == nullptr || row->count < first->count) return -1;
    }
    return first->count;
}

static object *entry(olist *M, int i, int j) { return olist_get(row_entries(M, i + 1), j + 1); }

int matrix_zmod_modulus(olist *M)
{
    const int c = matrix_columns(M);
    int modulus = 0;
    for (int i = 0; i < M->count && c > 0; i++)
        for (int j = 0; j < c; j++) {
            object *e = entry(M, i, j);
            if (e == nullptr || e->type != OBJ_ZMOD) return 0;
            int p = ((zpvalue *)e->value)->p;
            if (modulus != 0 && p != modulus) return 0;
            modulus = p;
        }
    return modulus;
}

int matrix_to_FFmat(FFmat **W, olist *M, int p)
{
    const int c = matrix_columns(M);
    *W = c > 0 ? FFmat_new(M->count, c) : nullptr;
    exact_refusal_check();   /* a matrix refused is no empty one */
    if (*W == nullptr) return 0;
    on_refusal guard([&] {
        FFmat_free(*W);
        *W = nullptr;
    });
    for (int i = 0; i < M->count; i++)
        for (int j = 0; j < c; j++) {
            int v = object_take_short(object_ref(entry(M, i, j)));
            if (math_error != nullptr) { FFmat_free(*W); *W = nullptr; return 0; }
            (*W)->rows[i][j] = (uint32_t)(((long)v % p + p) % p);
        }
    return 1;
}

int matrix_to_QQmat(QQmat **Q, olist *M)
{
    const int c = matrix_columns(M);
    *Q = c < 0 ? nullptr : QQmat_new(M->count, c);
    exact_refusal_check();   /* a matrix refused is no bad entry */
    if (*Q == nullptr) return -1;
    on_refusal guard([&] {
        QQmat_free(*Q);
        *Q = nullptr;
    });
    for (int i = 0; i < M->count; i++)
        for (int j = 0; j < c; j++) {
            mpq_ptr q = object_take_as_rat(object_ref(entry(M, i, j)));
            if (q == nullptr) { QQmat_free(*Q); *Q = nullptr; return -1; }
            mpq_swap((*Q)->rows[i][j], q);
            bigrat_free(q);
        }
    return M->count;
}

/* --- making values --------------------------------------------------------------------- */

static object *list_of(olist *items) { return object_new_list(items); }

/* The rows of a matrix of n rows, row i from row_value(i): each list freed when refused. */
template <class Row> static olist *rows_of(int n, Row row_value)
{
    olist *rows = olist_new(n);
    on_refusal guard([&] { olist_free(rows); });
    for (int i = 0; i < n; i++) olist_put(rows, i + 1, row_value(i));
    return hand_over(rows);
}

olist *FFmat_to_matrix(int p, const FFmat *W)
{
    return rows_of(W->nrows, [&](int i) {
        return list_of(rows_of(W->ncols, [&](int j) { return object_new_zmod(zpvalue_new((int)W->rows[i][j], p)); }));
    });
}

/* Rows 0..k-1 of Z as LISTs of INT values. */
static olist *zmat_rows_to_lists(const zmat *Z, int k)
{
    return rows_of(k, [&](int i) {
        return list_of(rows_of(Z->ncols, [&](int j) { return object_new_bigint(bigint_copy(Z->rows[i][j])); }));
    });
}

/* Column c of X as a LIST of RAT values. */
static object *solution_list(const QQmat *X, int c)
{
    return list_of(rows_of(X->nrows, [&](int i) { return object_new_rat(bigrat_copy(X->rows[i][c])); }));
}

/* The pending error becomes code; the detail replaces the old one, which a failed
 * entry taker may have left and which would describe the wrong error. */
static void raise(const char *code, const char *detail)
{
    math_error_set(error_by_name(code));
    node_free(hand_over(err_detail));
    err_detail = detail != nullptr ? node_string(detail) : nullptr;
}

/* A failure of the library's solvers: the poll stopped them, they were refused memory
 * (thrown: the caller's guard frees what it holds), or their primes ran out. */
static void raise_solver_failure(void)
{
    if (interrupt_pending()) raise("INTERRUPTED", nullptr);
    else {
        exact_refusal_check();
        raise("TOO_BIG", "(prime list exhausted)");
    }
}

/* 1 when the library can make a field of p elements. */
static int is_field_prime(long p) { return p >= 2 && p <= SMALLPRIME_MAX && isprime_small((uint32_t)p); }

/* --- kernels ----------------------------------------------------------------------------- */

static olist *lin_ker_mod_p(olist *M, int p)
{
    FFmat *W = nullptr, *K = nullptr;
    if (!is_field_prime(p)) { raise("BAD_CHAR", nullptr); return olist_new(0); }
    if (!matrix_to_FFmat(&W, M, p)) return olist_new(0);
    FF field = nullptr;
    on_refusal guard([&] {
        FFmat_free(W);
        FFmat_free(K);
        FFdtor(field);
    });
    field = FFctor((uint32_t)p);
    if (field != nullptr) {   /* else refused: p is a field prime */
        FFselect(field);
        K = FFmat_kernel(W);
    }
    exact_refusal_check();
    FFdtor(hand_over(field));
    FFmat_free(hand_over(W));
    if (K == nullptr) return olist_new(0);
    olist *basis = FFmat_to_matrix(p, K);
    FFmat_free(hand_over(K));
    return basis;
}

/* The transpose of M times the lcm of its denominators, as integers. */
static zmat *scaled_transpose(const QQmat *Q)
{
    mpz_t d, t;
    mpz_inits(d, t, NULL);
    zmat *T = nullptr;
    on_refusal guard([&] {
        mpz_clears(d, t, NULL);
        zmat_free(T);
    });
    mpz_set_ui(d, 1);
    for (int i = 0; i < Q->nrows; i++)
        for (int j = 0; j < Q->ncols; j++) mpz_lcm(d, d, mpq_denref(Q->rows[i][j]));
    T = zmat_new(Q->ncols, Q->nrows);
    for (int i = 0; T != nullptr && i < Q->nrows; i++)
        for (int j = 0; j < Q->ncols; j++) {
            mpz_divexact(t, d, mpq_denref(Q->rows[i][j]));
            mpz_mul(T->rows[j][i], t, mpq_numref(Q->rows[i][j]));
        }
    mpz_clears(d, t, NULL);
    return hand_over(T);
}

olist *matrix_lin_ker(olist *M)
{
    exact_refusal_clear();
    int p = matrix_zmod_modulus(M);
    if (p != 0) return lin_ker_mod_p(M, p);
    QQmat *Q = nullptr;
    if (matrix_to_QQmat(&Q, M) < 0) return olist_new(0);
    zmat *T = nullptr, *U = nullptr;
    on_refusal guard([&] {
        QQmat_free(Q);
        zmat_free(T);
        zmat_free(U);
    });
    T = scaled_transpose(Q);
    QQmat_free(hand_over(Q));
    int k = T == nullptr ? -1 : zmat_left_kernel_basis(&U, T);
    if (k < 0 && interrupt_pending()) raise("INTERRUPTED", nullptr);
    else exact_refusal_check();
    olist *basis = k < 0 ? olist_new(0) : zmat_rows_to_lists(U, k);
    zmat_free(hand_over(T));
    zmat_free(hand_over(U));
    return basis;
}

/* --- solutions and inverses ------------------------------------------------------------ */

/* B := the right-hand sides of L as columns; result 0 (BAD_ARGS pending) when one is
 * not a list of r rational entries. */
static int right_hand_sides(QQmat *B, olist *L)
{
    for (int j = 0; j < L->count; j++) {
        olist *b = object_take_as_olist(object_ref(olist_get(L, j + 1)));
        on_refusal guard([&] { olist_free(b); });
        int ok = b != nullptr && b->count == B->nrows;
        for (int i = 0; ok && i < B->nrows; i++) {
            mpq_ptr q = object_take_as_rat(object_ref(olist_get(b, i + 1)));
            ok = q != nullptr;
            if (ok) { mpq_swap(B->rows[i][j], q); bigrat_free(q); }
        }
        olist_free(hand_over(b));
        if (!ok) { raise("BAD_ARGS", nullptr); return 0; }
    }
    return 1;
}

olist *matrix_lin_sol(olist *M, olist *L)
{
    if (L->count == 0) return olist_new(0);
    exact_refusal_clear();
    QQmat *A = nullptr, *B = nullptr, *X = nullptr;
    olist *result = nullptr;
    on_refusal guard([&] {
        for (QQmat *Q : {A, B, X}) QQmat_free(Q);
        olist_free(result);
    });
    B = QQmat_new(M->count, L->count);
    exact_refusal_check();
    if (!right_hand_sides(B, L)) goto done;
    if (matrix_to_QQmat(&A, M) < 0) { raise("BAD_ARGS", nullptr); goto done; }
    X = QQmat_new(A->ncols, L->count);
    exact_refusal_check();
    if (QQmat_solve_multimodular(X, A, B) < 0) { raise_solver_failure(); goto done; }
    exact_refusal_check();
    result = olist_new(L->count);
    for (int j = 0; j < L->count; j++)
        olist_put(result, j + 1, QQmat_column_unsolvable(X, j) || X->nrows == 0
                                     ? list_of(olist_new(0)) : solution_list(X, j));
done:
    for (QQmat **Q : {&A, &B, &X}) QQmat_free(hand_over(*Q));
    return result != nullptr ? hand_over(result) : olist_new(0);
}

olist *matrix_inverse_QQ(olist *M)
{
    QQmat *A = nullptr;
    exact_refusal_clear();
    if (matrix_to_QQmat(&A, M) < 0) return nullptr;
    const int n = A->nrows;
    if (A->ncols != n) {   /* the callers check this; a wrong shape is no exhausted prime list */
        QQmat_free(A);
        raise("EXPECTED", "a square matrix");
        return nullptr;
    }
    QQmat *I = nullptr, *X = nullptr;
    olist *inverse = nullptr;
    on_refusal guard([&] {
        for (QQmat *Q : {A, I, X}) QQmat_free(Q);
        olist_free(inverse);
    });
    I = QQmat_new(n, n);
    X = QQmat_new(n, n);
    exact_refusal_check();
    for (int i = 0; i < n; i++) mpq_set_ui(I->rows[i][i], 1, 1);
    int rank = QQmat_solve_multimodular(X, A, I);
    exact_refusal_check();
    if (rank < 0) raise_solver_failure();
    else if (rank < n) raise("CANNOT_INV", "(det = 0)");
    else {
        inverse = rows_of(n, [&](int i) {
            return list_of(rows_of(n, [&](int j) { return object_new_rat(bigrat_copy(X->rows[i][j])); }));
        });
    }
    for (QQmat **Q : {&A, &I, &X}) QQmat_free(hand_over(*Q));
    return hand_over(inverse);
}

/* --- determinants ----------------------------------------------------------------------- */

/* Z := the entries as integers (a ZMOD gives its residue); *modulus := the modulus of
 * the ZMOD entries, 0 when there is none. Result 0 to decline: an entry that is not an
 * integer, or ZMOD entries of two moduli. */
static int det_entries(zmat *Z, olist *M, int *modulus)
{
    *modulus = 0;
    for (int i = 0; i < Z->nrows; i++)
        for (int j = 0; j < Z->ncols; j++) {
            object *e = entry(M, i, j);
            if (e != nullptr && e->type == OBJ_ZMOD) {
                int p = ((zpvalue *)e->value)->p;
                if (*modulus != 0 && p != *modulus) return 0;
                *modulus = p;
            }
            mpz_ptr z = object_take_as_bigint(object_ref(e));
            if (z == nullptr || math_error != nullptr) { bigint_free(z); return 0; }
            mpz_swap(Z->rows[i][j], z);
            bigint_free(z);
        }
    return 1;
}

/* det Z modulo the field prime p as a ZMOD value. */
static object *det_mod_p(const zmat *Z, int p)
{
    FF field = FFctor((uint32_t)p);
    FFmat *W = nullptr;
    if (field != nullptr) {   /* else refused: p is a field prime */
        FFselect(field);
        W = FFmat_new(Z->nrows, Z->ncols);
    }
    uint32_t value = 0;
    if (W != nullptr) {
        zmat_reduce_mod_p(W, Z);
        value = FFmat_det(W);
    }
    FFmat_free(W);
    FFdtor(field);
    exact_refusal_check();
    return object_new_zmod(zpvalue_new((int)value, p));
}

/* The caller's general method expands cofactors, n! products: cheap enough to answer
 * in place of the library up to this size, hopeless well above it. */
enum { DET_COFACTOR_MAX = 4 };

/* When the library fails on Z (its primes run out): null to let a small matrix go the
 * general way, else the error TOO_BIG; INTERRUPTED when the poll stopped it. */
static object *det_exhausted(const zmat *Z)
{
    if (interrupt_pending()) return error_interrupted();
    if (Z->nrows > DET_COFACTOR_MAX) return error_with_detail("TOO_BIG", "(prime list exhausted)");
    return nullptr;
}

/* The integer determinant of Z as an INT, or reduced modulo a composite or large
 * modulus; det_exhausted when the library fails. */
static object *det_integer(zmat *Z, int modulus)
{
    mpz_ptr d = bigint_new();
    object *det = nullptr;
    on_refusal guard([&] { bigint_free(d); });
    int known = zmat_det(d, Z);
    exact_refusal_check();
    if (!known) {
        det = det_exhausted(Z);
    } else if (modulus == 0) {
        det = object_new_bigint(hand_over(d));
    } else {
        det = object_new_zmod(zpvalue_new((int)mpz_fdiv_ui(d, (unsigned long)modulus), modulus));
    }
    if (d != nullptr) bigint_free(d);
    return det;
}

/* Z := Q with each row multiplied by the lcm of its denominators; scale := the product
 * of those lcms, so that det Q = det Z / scale. */
static void det_scaled_rows(zmat *Z, mpz_ptr scale, const QQmat *Q)
{
    mpz_t row_lcm, factor;
    mpz_inits(row_lcm, factor, NULL);
    on_refusal guard([&] { mpz_clears(row_lcm, factor, NULL); });
    mpz_set_ui(scale, 1);
    for (int i = 0; i < Q->nrows; i++) {
        mpz_set_ui(row_lcm, 1);
        for (int j = 0; j < Q->ncols; j++) mpz_lcm(row_lcm, row_lcm, mpq_denref(Q->rows[i][j]));
        for (int j = 0; j < Q->ncols; j++) {
            mpz_divexact(factor, row_lcm, mpq_denref(Q->rows[i][j]));
            mpz_mul(Z->rows[i][j], factor, mpq_numref(Q->rows[i][j]));
        }
        mpz_mul(scale, scale, row_lcm);
    }
    mpz_clears(row_lcm, factor, NULL);
}

/* d / scale as a RAT in lowest terms, or an INT when it is whole. */
static object *det_quotient(mpz_srcptr d, mpz_srcptr scale)
{
    mpq_ptr q = bigrat_new();
    on_refusal guard([&] { bigrat_free(q); });
    mpz_set(mpq_numref(q), d);
    mpz_set(mpq_denref(q), scale);
    mpq_canonicalize(q);
    return object_simplify(object_new_rat(hand_over(q)));
}

object *matrix_det_rational(olist *M)
{
    const int n = M->count;
    if (n == 0 || matrix_columns(M) != n) return nullptr;
    exact_refusal_clear();
    QQmat *Q = nullptr;
    if (matrix_to_QQmat(&Q, M) < 0) return nullptr;
    zmat *Z = nullptr;
    mpz_ptr d = nullptr, scale = nullptr;
    on_refusal guard([&] {
        zmat_free(Z);
        QQmat_free(Q);
        bigint_free(d);
        bigint_free(scale);
    });
    Z = zmat_new(n, n);
    exact_refusal_check();
    d = bigint_new();
    scale = bigint_new();
    det_scaled_rows(Z, scale, Q);
    int known = zmat_det(d, Z);
    exact_refusal_check();
    object *det = known ? det_quotient(d, scale) : det_exhausted(Z);
    bigint_free(hand_over(d));
    bigint_free(hand_over(scale));
    zmat_free(hand_over(Z));
    QQmat_free(hand_over(Q));
    return det;
}

object *matrix_det_exact(olist *M)
{
    const int n = M->count;
    if (n == 0 || matrix_columns(M) != n) return nullptr;
    exact_refusal_clear();
    zmat *Z = zmat_new(n, n);
    exact_refusal_check();
    on_refusal guard([&] { zmat_free(Z); });
    int modulus = 0;
    object *det = nullptr;
    /* a modulus below 2 is no residue ring the library knows: decline */
    if (Z != nullptr && det_entries(Z, M, &modulus) && (modulus == 0 || modulus >= 2)) {
        det = modulus != 0 && is_field_prime(modulus) ? det_mod_p(Z, modulus) : det_integer(Z, modulus);
    }
    zmat_free(hand_over(Z));
    return det;
}

/* --- interruption -------------------------------------------------------------------------- */

static int interpreter_poll(void) { return interrupt_pending(); }

void exact_glue_init(void)
{
    ExactSetPoll(interpreter_poll);
    exact_memory_init();
}
