// Ideals of points and of multiplication matrices, and power-product streams: interpreter
// values in, the library's engines in the middle, polynomials of the ring out.
#include "exact/glue/points_glue.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <vector>

#include "algebra/bignum.h"
#include "algebra/coeff.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "exact/alloc.h"
#include "exact/ff.h"
#include "exact/ffmat.h"
#include "exact/glue/memory_glue.h"
#include "exact/points/bm.h"
#include "exact/points/gbm.h"
#include "exact/points/ppiter.h"
#include "exact/poll.h"
#include "exact/primes.h"
#include "exact/qmat.h"
#include "interp/values/convert.h"
#include "interp/builtins/bi_ring.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"

/* --- the term ordering as a comparator of exponent vectors --------------------------------- */

/* The ring whose ordering compares, and two scratch power products of it, so that a
 * comparison makes no new power product.  Each user (a computation, a stream) has its
 * own. */
struct pp_order_ctx {
    ring *r;     /* borrowed for computations, counted for streams */
    int   n;
    int  *a;     /* owned scratch power products of r */
    int  *b;
};

/* A refusal leaves ctx for order_ctx_clear. */
static void order_ctx_init(pp_order_ctx *ctx, ring *r)
{
    ctx->r = r;
    ctx->n = r->nvars;
    ctx->a = ctx->b = nullptr;
    ctx->a = pp_new(ctx->n);
    ctx->b = pp_new(ctx->n);
}

static void order_ctx_clear(pp_order_ctx *ctx)
{
    pp_free(ctx->a);
    pp_free(ctx->b);
}

/* dst := the power product of the exponent vector e: entries carry the weights. */
static void weighted_into(int *dst, const int *e, const ring *r)
{
    long long degree = 0;
    for (int i = 0; i < r->nvars; i++) {
        dst[i + 1] = e[i] * r->weights[i + 1];
        degree += dst[i + 1];
    }
    dst[0] = (int)degree;
}

/* Never 0: the engines ask only about distinct power products. */
static int pp_cmp_by_ring(const int *a, const int *b, void *opaque)
{
    pp_order_ctx *ctx = (pp_order_ctx *)opaque;
    weighted_into(ctx->a, a, ctx->r);
    weighted_into(ctx->b, b, ctx->r);
    return ctx->r->term_cmp(ctx->a, ctx->b, ctx->r) == 1 ? 1 : -1;
}

static int interrupt_poll(void) { return interrupt_pending() ? 1 : 0; }

/* BAD_PARAMS without the detail a failed conversion of an argument may have left. */
static object *bad_params(void) { return error_with_detail("BAD_PARAMS", nullptr); }

/* --- making polynomials ------------------------------------------------------------------------ */

/* Terms gathered in any order, linked once after one sort.  A builder left by a refusal
 * frees the terms it gathered. */
struct poly_builder {
    ring              *r;
    std::vector<term *> terms;
    ~poly_builder()
    {
        for (term *t : terms) term_free(t, r);
    }
};

/* Takes c, also when refused (a zero coefficient is dropped). */
static void builder_add(poly_builder &b, const int *e, coeff c)
{
    if (coeff_is_zero(c, b.r)) {
        coeff_free(&c, b.r);
        return;
    }
    int *pp = nullptr;
    term *t = nullptr;
    on_refusal guard([&] {
        if (t != nullptr) term_free(t, b.r);
        else {
            coeff_free(&c, b.r);
            pp_free(pp);
        }
    });
    pp = pp_new(b.r->nvars);
    weighted_into(pp, e, b.r);
    t = term_new(c, pp);
    b.terms.push_back(t);
}

static object *builder_take(poly_builder &b)
{
    ring *r = b.r;
    std::sort(b.terms.begin(), b.terms.end(),
              [r](const term *s, const term *t) { return r->term_cmp(s->pp, t->pp, r) == 1; });
    poly *p = nullptr;
    for (size_t k = b.terms.size(); k-- > 0;) {
        b.terms[k]->next = p;
        p = b.terms[k];
    }
    b.terms.clear();
    return object_new_poly(p, r);
}

/* The values of items as a LIST; they are the list's, also when refused. */
static object *list_of_objects(std::vector<object *> &items)
{
    olist *list = nullptr;
    on_refusal guard([&] {
        for (object *o : items) object_release(o);
        items.clear();
    });
    list = olist_new((int)items.size());
    for (size_t k = 0; k < items.size(); k++) olist_put(list, (int)k + 1, items[k]);
    items.clear();
    return object_new_list(list);
}

/* A canonical rational as a coefficient of r.  The word of a Q coefficient is a pointer
 * to a canonical rational, so q is copied as it is: dividing numerator by denominator
 * would cancel them again, one gcd per coefficient. */
static coeff rational_coeff(const mpq_t q, ring *r)
{
    if (r->char_code == CHAR_Q) return coeff_copy((coeff)q, r);
    if (mpz_cmp_ui(mpq_denref(q), 1) == 0) return coeff_from_mpz(mpq_numref(q), r);
    return coeff_from_mpq(q, r);
}

/* 1 when every rational of the rows is an integer. */
static int all_integral(mpq_t **rows, int nrows, int ncols)
{
    for (int i = 0; i < nrows; i++)
        for (int j = 0; j < ncols; j++)
            if (mpz_cmp_ui(mpq_denref(rows[i][j]), 1) != 0) return 0;
    return 1;
}

/* --- reading values -------------------------------------------------------------------------- */

/* How the coefficients of the ring are computed. */
enum field_kind { OVER_PRIME = 1, OVER_Q = 2, OVER_Z = 3 };

/* The kind for the ring, or an ERROR value: BAD_CHAR for Z/(n) with n no usable prime
 * and for the rounding families, NON_POLY_RING for a ring without indeterminates. */
static object *field_of_ring(const ring *r, field_kind *kind)
{
    const int code = r->char_code;
    if (!ring_is_poly_ring(r)) return error_by_name("NON_POLY_RING");
    if (code >= 2) {
        if (code > SMALLPRIME_MAX || !isprime_small((uint32_t)code)) return error_by_name("BAD_CHAR");
        *kind = OVER_PRIME;
    } else if (code == CHAR_Q) {
        *kind = OVER_Q;
    } else if (code == CHAR_Z || code == CHAR_SHORT_INT) {
        *kind = OVER_Z;
    } else {
        return error_by_name("BAD_CHAR");
    }
    return nullptr;
}

/* out := the value e as a rational; a ZMOD counts when its modulus is p (its residue).
 * 0 when e is no rational number. */
static int value_to_mpq(mpq_t out, object *e, int p)
{
    switch (e->type) {
    case OBJ_INT:
        mpq_set_si(out, (long)(int)e->value, 1);
        return 1;
    case OBJ_BIGINT:
        mpq_set_z(out, (mpz_ptr)e->value);
        return 1;
    case OBJ_RAT:
        mpq_set(out, (mpq_ptr)e->value);
        return 1;
    case OBJ_ZMOD: {
        const zpvalue *z = (const zpvalue *)e->value;
        if (p < 2 || z->p != p) return 0;
        mpq_set_si(out, z->value, 1);
        return 1;
    }
    case OBJ_POLY: {   /* a constant of the ring */
        mpq_ptr q = object_take_as_rat(object_ref(e));
        if (q == nullptr) { object_release(math_error_take()); return 0; }
        mpq_swap(out, q);
        bigrat_free(q);
        return 1;
    }
    default:
        return 0;
    }
}

/* The items of a LIST (or the rows of a MAT), or null. */
static olist *list_items(object *v)
{
    return v != nullptr && (v->type == OBJ_LIST || v->type == OBJ_MAT) ? (olist *)v->value : nullptr;
}

/* An N x n table of rationals (all initialised). */
struct rat_table {
    int     rows, cols;
    mpq_t **at;
};

/* Rows of the table made so far count: a refusal leaves a shorter table, cleared as it
 * is (a row of it is made whole or not at all). */
static void rat_table_init(rat_table &t, int rows, int cols)
{
    t.rows = 0;
    t.cols = cols;
    t.at = (mpq_t **)ExactMalloc(sizeof(mpq_t *) * (size_t)std::max(rows, 1));
    exact_refusal_check();
    for (int i = 0; i < rows; i++) {
        mpq_t *row = (mpq_t *)ExactMalloc(sizeof(mpq_t) * (size_t)std::max(cols, 1));
        exact_refusal_check();
        int j = 0;
        on_refusal guard([&] {
            for (int k = 0; k < j; k++) mpq_clear(row[k]);
            ExactFree(row);
        });
        for (; j < cols; j++) mpq_init(row[j]);
        t.at[t.rows++] = row;
    }
}

static void rat_table_clear(rat_table &t)
{
    for (int i = 0; i < t.rows; i++) {
        for (int j = 0; j < t.cols; j++) mpq_clear(t.at[i][j]);
        ExactFree(t.at[i]);
    }
    ExactFree(t.at);
    t.at = nullptr;
    t.rows = 0;
}

/* Residues of a rational table modulo the current prime; DIV_BY_ZERO when p divides a
 * denominator. */
static object *reduce_table(std::vector<FFelem> &store, std::vector<FFelem *> &rows, const rat_table &t)
{
    store.assign((size_t)t.rows * t.cols + 1, 0);
    rows.assign(t.rows, nullptr);
    for (int i = 0; i < t.rows; i++) {
        rows[i] = store.data() + (size_t)i * t.cols;
        for (int j = 0; j < t.cols; j++)
            if (!FFfrom_mpq(&rows[i][j], t.at[i][j])) return error_by_name("DIV_BY_ZERO");
    }
    return nullptr;
}

/* The error of a library status.  A refused request throws (NO_MEMORY), unless Ctrl-C
 * came: the caller's guards free what they hold. */
static object *status_error(int status)
{
    if (interrupt_pending()) return error_by_name("INTERRUPTED");
    exact_refusal_check();
    switch (status) {
    case BM_REPEATED:    return error_with_detail("BAD_PARAMS", "(repeated point)");
    case BM_ZERO_POINT:  return error_with_detail("BAD_PARAMS", "(zero point)");
    case BM_NO_MEMORY:   throw std::bad_alloc();
    case BM_INTERRUPTED: return error_by_name("INTERRUPTED");
    case BM_PRIMES_OUT:  return error_with_detail("TOO_BIG", "(prime list exhausted)");
    default:             return error_internal("ideal of points");
    }
}

/* --- BuchbergerMoeller -------------------------------------------------------------------------- */

/* The points as an N x n table, or an ERROR value. */
static object *read_points(rat_table &pts, object *value, const ring *r, int p)
{
    olist *points = list_items(value);
    if (points == nullptr) return bad_params();
    if (points->count == 0) return error_by_name("CANNOT_APPLY_TO_EMPTY");
    const int n = r->nvars;
    for (int i = 1; i <= points->count; i++) {
        olist *coords = list_items(olist_get(points, i));
        if (coords == nullptr || coords->count != n) return bad_params();
    }
    rat_table_init(pts, points->count, n);
    for (int i = 0; i < points->count; i++) {
        olist *coords = list_items(olist_get(points, i + 1));
        for (int v = 0; v < n; v++)
            if (!value_to_mpq(pts.at[i][v], olist_get(coords, v + 1), p)) return bad_params();
    }
    return nullptr;
}

/* The polynomial of row t of S: its own power product (when lead) plus the columns'. */
static object *bm_poly(const bm_state *S, int t, int lead, const bm_result *R, const mpq_t *qrow, ring *r)
{
    poly_builder b{r, {}};
    const int N = S->N;
    if (lead) builder_add(b, S->pps[t], coeff_one(r));
    for (int c = N - 1; c >= 0; c--) {
        const int j = bm_column_row(S, t, c);
        coeff k = R != nullptr ? rational_coeff(qrow[c], r) : coeff_from_int((int)S->rows[t][N + c], r);
        if (j < 0) { coeff_free(&k, r); continue; }
        builder_add(b, S->pps[j], k);
    }
    return builder_take(b);
}

/* Releases the values made so far and answers INTERRUPTED. */
static object *interrupted(std::vector<object *> &made)
{
    for (object *o : made) object_release(o);
    made.clear();
    return error_by_name("INTERRUPTED");
}

/* Releases the values of lists being made, when a refusal leaves them. */
static void release_all(std::initializer_list<std::vector<object *> *> lists)
{
    for (std::vector<object *> *items : lists) {
        for (object *o : *items) object_release(o);
        items->clear();
    }
}

/* [basis, separators] of a finished state. */
static object *bm_answer(const bm_state *S, const bm_result *R, ring *r)
{
    std::vector<object *> basis, seps, both;
    on_refusal guard([&] { release_all({&basis, &seps, &both}); });
    basis.reserve(S->nGB);   /* a push refused would lose its value */
    seps.reserve(S->N);
    both.reserve(2);
    for (int k = 0; k < S->nGB; k++) {
        if (interrupt_pending()) return interrupted(basis);
        basis.push_back(bm_poly(S, S->gblist[k], 1, R, R ? R->basis[k] : nullptr, r));
    }
    for (int m = 0; m < S->N; m++) {
        if (interrupt_pending()) {
            interrupted(basis);
            return interrupted(seps);
        }
        seps.push_back(bm_poly(S, bm_separator_row(S, m), 0, R, R ? R->seps[m] : nullptr, r));
    }
    both.push_back(list_of_objects(basis));
    both.push_back(list_of_objects(seps));
    return list_of_objects(both);
}

static object *bm_over_prime(const rat_table &pts, int affine, ring *r, pp_order_ctx *ctx)
{
    FF field = FFctor((uint32_t)r->char_code);
    exact_refusal_check();   /* the prime is one: only a refusal makes no field */
    if (field == nullptr) return error_by_name("BAD_CHAR");
    bm_state *S = nullptr;
    on_refusal guard([&] {
        bm_state_free(S);
        FFdtor(field);
    });
    FFselect(field);
    std::vector<FFelem> store;
    std::vector<FFelem *> rows;
    object *result = reduce_table(store, rows, pts);
    if (result == nullptr) {
        int status = affine ? bm_affine_FF(&S, pts.cols, pts.rows, rows.data(), pp_cmp_by_ring, ctx)
                            : bm_projective_FF(&S, pts.cols, pts.rows, rows.data(), pp_cmp_by_ring, ctx);
        result = status == BM_OK ? bm_answer(S, nullptr, r) : status_error(status);
    }
    bm_state_free(hand_over(S));
    FFdtor(hand_over(field));
    return result;
}

static object *bm_over_rationals(const rat_table &pts, int affine, ring *r, pp_order_ctx *ctx, int integral)
{
    bm_result *R = nullptr;
    bm_state *S = nullptr;
    on_refusal guard([&] {
        bm_result_free(R);
        bm_state_free(S);
    });
    int status = affine ? bm_affine_QQ(&R, &S, pts.cols, pts.rows, pts.at, pp_cmp_by_ring, ctx)
                        : bm_projective_QQ(&R, &S, pts.cols, pts.rows, pts.at, pp_cmp_by_ring, ctx);
    object *result;
    if (status != BM_OK) result = status_error(status);
    else if (integral && (!all_integral(R->basis, R->nGB, R->N) || !all_integral(R->seps, R->N, R->N)))
        result = error_by_name("CANNOT_COMPUTE");
    else result = bm_answer(S, R, r);
    bm_result_free(hand_over(R));
    bm_state_free(hand_over(S));
    return result;
}

/* An INT flag: non-zero for affine points; -1 when the value is no INT. */
static int read_flag(object *a)
{
    if (a->type == OBJ_INT) return (int)a->value != 0;
    if (a->type == OBJ_BIGINT) return mpz_sgn((mpz_ptr)a->value) != 0;
    return -1;
}

static object *bm_points(object *a, object *points, ring *r)
{
    field_kind kind = OVER_Q;
    object *error = field_of_ring(r, &kind);
    if (error != nullptr) return error;
    const int affine = read_flag(a);
    if (affine < 0) return bad_params();
    rat_table pts{0, 0, nullptr};
    pp_order_ctx ctx{r, 0, nullptr, nullptr};
    on_refusal guard([&] {
        rat_table_clear(pts);
        order_ctx_clear(&ctx);
    });
    exact_refusal_clear();
    error = read_points(pts, points, r, kind == OVER_PRIME ? r->char_code : 0);
    if (error == nullptr) {
        ExactSetPoll(interrupt_poll);
        order_ctx_init(&ctx, r);
        error = kind == OVER_PRIME ? bm_over_prime(pts, affine, r, &ctx)
                                   : bm_over_rationals(pts, affine, r, &ctx, kind == OVER_Z);
        order_ctx_clear(&ctx);
        ctx.a = ctx.b = nullptr;
    }
    rat_table_clear(pts);
    return error;
}

object *bi_buchberger_moeller(node *call, ring *r)
{
    object *a = eval_expr(call->children[0], r), *points = nullptr;
    if (a->type == OBJ_ERROR) return a;
    on_refusal guard([&] {
        object_release(a);
        object_release(points);
    });
    points = eval_expr(call->children[1], r);
    object *result = points->type == OBJ_ERROR ? object_ref(points) : bm_points(a, points, r);
    object_release(hand_over(a));
    object_release(hand_over(points));
    return result;
}

/* --- GBM --------------------------------------------------------------------------------------- */

/* The blocks of a GBM argument as rational matrices: per block, per variable. */
struct gbm_input {
    std::vector<int>                  dims;
    std::vector<std::vector<QQmat *>> mats;
};

static void gbm_input_clear(gbm_input &in)
{
    for (auto &block : in.mats)
        for (QQmat *Q : block) QQmat_free(Q);
    in.mats.clear();
}

/* A square matrix value as rationals, or null. */
static QQmat *read_square(object *value, int p)
{
    olist *rows = list_items(value);
    if (rows == nullptr || rows->count == 0) return nullptr;
    const int d = rows->count;
    QQmat *Q = QQmat_new(d, d);
    exact_refusal_check();   /* a matrix refused is no bad argument */
    on_refusal guard([&] { QQmat_free(Q); });
    for (int i = 0; i < d; i++) {
        olist *row = list_items(olist_get(rows, i + 1));
        int ok = row != nullptr && row->count == d;
        for (int j = 0; j < d && ok; j++) ok = value_to_mpq(Q->rows[i][j], olist_get(row, j + 1), p);
        if (!ok) { QQmat_free(hand_over(Q)); return nullptr; }
    }
    return hand_over(Q);
}

/* BAD_PARAMS for blocks that are no commuting matrices, unless their check was cut short:
 * the products stop at Ctrl-C and after a refused request. */
static object *bad_blocks(void)
{
    if (interrupt_pending()) return error_by_name("INTERRUPTED");
    exact_refusal_check();
    return bad_params();
}

/* 1 when A B = B A. */
static int commute(const QQmat *A, const QQmat *B)
{
    const int d = A->nrows;
    QQmat *AB = nullptr, *BA = nullptr;
    on_refusal guard([&] {
        QQmat_free(AB);
        QQmat_free(BA);
    });
    AB = QQmat_new(d, d);
    BA = QQmat_new(d, d);
    exact_refusal_check();
    QQmat_mul(AB, A, B);
    QQmat_mul(BA, B, A);
    int same = !ExactPoll();   /* the products stopped short */
    for (int i = 0; i < d && same; i++)
        for (int j = 0; j < d && same; j++) same = mpq_equal(AB->rows[i][j], BA->rows[i][j]);
    QQmat_free(hand_over(AB));
    QQmat_free(hand_over(BA));
    return same;
}

/* Reads and checks the blocks: a non-empty list, each of n commuting square matrices of
 * one size.  0 (BAD_PARAMS) on failure.  Over Z/(p) commutation is checked on the
 * residues by the caller. */
static int read_blocks(gbm_input &in, object *value, int n, int p)
{
    olist *blocks = list_items(value);
    if (blocks == nullptr || blocks->count == 0) return 0;
    for (int k = 1; k <= blocks->count; k++) {
        olist *mats = list_items(olist_get(blocks, k));
        if (mats == nullptr || mats->count != n) return 0;
        in.mats.emplace_back();
        in.mats.back().reserve(n);   /* a push refused would lose its matrix */
        for (int v = 1; v <= n; v++) {
            QQmat *Q = read_square(olist_get(mats, v), p);
            if (Q == nullptr) return 0;
            in.mats.back().push_back(Q);
            if (Q->nrows != in.mats.back()[0]->nrows) return 0;
        }
        in.dims.push_back(n > 0 ? in.mats.back()[0]->nrows : 0);
        if (n == 0) return 0;
        if (p < 2)
            for (int v = 0; v < n; v++)
                for (int w = v + 1; w < n; w++)
                    if (!commute(in.mats.back()[v], in.mats.back()[w])) return 0;
    }
    return 1;
}

/* The basis element g of a GBM state over Z/(p). */
static object *gbm_poly_ff(const gbm_state *S, int g, ring *r)
{
    poly_builder b{r, {}};
    const int t = S->gblist[g], D = S->D;
    builder_add(b, S->pps[t], coeff_one(r));
    for (int c = 0; c < D; c++)
        if (S->pivot[c] >= 0 && S->rows[t][D + c] != 0)
            builder_add(b, S->pps[S->pivot[c]], coeff_from_int((int)S->rows[t][D + c], r));
    return builder_take(b);
}

static object *gbm_over_prime(gbm_input &in, ring *r, pp_order_ctx *ctx)
{
    const int n = r->nvars, ns = (int)in.dims.size();
    FF field = FFctor((uint32_t)r->char_code);
    exact_refusal_check();   /* the prime is one: only a refusal makes no field */
    if (field == nullptr) return error_by_name("BAD_CHAR");
    object *result = nullptr;
    std::vector<std::vector<FFmat *>> fm(ns);
    std::vector<FFmat **> blockmats(ns);
    std::vector<std::vector<FFelem>> init(ns);
    std::vector<FFelem *> blockinit(ns);
    std::vector<object *> basis;
    FFmat *AB = nullptr, *BA = nullptr;
    gbm_state *S = nullptr;
    on_refusal guard([&] {
        for (auto &block : fm)
            for (FFmat *W : block) FFmat_free(W);
        FFmat_free(AB);
        FFmat_free(BA);
        gbm_state_free(S);
        release_all({&basis});
        FFdtor(field);
    });
    FFselect(field);
    for (int k = 0; k < ns; k++) {
        fm[k].reserve(n);   /* a push refused would lose its matrix */
        for (int v = 0; v < n; v++) {
            fm[k].push_back(FFmat_new(in.dims[k], in.dims[k]));
            exact_refusal_check();
            if (result == nullptr && !QQmat_reduce_mod_p(fm[k][v], in.mats[k][v])) result = error_by_name("DIV_BY_ZERO");
        }
        blockmats[k] = fm[k].data();
        init[k].assign(in.dims[k], 0);
        init[k][0] = 1;
        blockinit[k] = init[k].data();
    }
    for (int k = 0; k < ns && result == nullptr; k++) {
        const int d = in.dims[k];
        AB = FFmat_new(d, d);
        BA = FFmat_new(d, d);
        exact_refusal_check();
        for (int v = 0; v < n && result == nullptr; v++)
            for (int w = v + 1; w < n && result == nullptr; w++) {
                FFmat_mul(AB, fm[k][v], fm[k][w]);
                FFmat_mul(BA, fm[k][w], fm[k][v]);
                for (int i = 0; i < d && result == nullptr; i++)
                    for (int j = 0; j < d; j++)
                        if (AB->rows[i][j] != BA->rows[i][j]) {   /* or the products stopped short */
                            result = bad_blocks();
                            break;
                        }
            }
        FFmat_free(hand_over(AB));
        FFmat_free(hand_over(BA));
    }
    if (result == nullptr) {
        int status = gbm_FF(&S, n, ns, in.dims.data(), blockinit.data(), blockmats.data(), pp_cmp_by_ring, ctx);
        if (status != BM_OK) result = status_error(status);
    }
    if (result == nullptr) {
        basis.reserve(S->nGB);   /* a push refused would lose its value */
        for (int g = 0; g < S->nGB && result == nullptr; g++) {
            if (interrupt_pending()) result = interrupted(basis);
            else basis.push_back(gbm_poly_ff(S, g, r));
        }
        if (result == nullptr) result = list_of_objects(basis);
    }
    gbm_state_free(hand_over(S));
    for (auto &block : fm)
        for (FFmat *&W : block) FFmat_free(hand_over(W));
    FFdtor(hand_over(field));
    return result;
}

static object *gbm_over_rationals(gbm_input &in, ring *r, pp_order_ctx *ctx, int integral)
{
    const int n = r->nvars, ns = (int)in.dims.size();
    std::vector<QQmat **> blockmats(ns);
    std::vector<mpq_t *> init(ns, nullptr);
    std::vector<int> made(ns, 0);   /* rationals of init[k] initialised */
    gbm_state *S = nullptr;
    QQmat *X = nullptr;
    std::vector<object *> basis;
    on_refusal guard([&] {
        gbm_state_free(S);
        QQmat_free(X);
        release_all({&basis});
        for (int k = 0; k < ns; k++) {
            for (int i = 0; i < made[k]; i++) mpq_clear(init[k][i]);
            ExactFree(init[k]);
        }
    });
    for (int k = 0; k < ns; k++) {
        blockmats[k] = in.mats[k].data();
        init[k] = (mpq_t *)ExactMalloc(sizeof(mpq_t) * in.dims[k]);
        exact_refusal_check();
        for (; made[k] < in.dims[k]; made[k]++) mpq_init(init[k][made[k]]);
        mpq_set_ui(init[k][0], 1, 1);
    }
    int status = gbm_QQ(&S, &X, n, ns, in.dims.data(), init.data(), blockmats.data(), pp_cmp_by_ring, ctx);
    object *result = nullptr;
    if (status != BM_OK) result = status_error(status);
    else if (integral && !all_integral(X->rows, X->nrows, X->ncols)) result = error_by_name("CANNOT_COMPUTE");
    else {
        std::vector<int *> stdpp;
        for (int c = 0; c < S->D; c++)
            if (S->pivot[c] >= 0) stdpp.push_back(S->pps[S->pivot[c]]);
        basis.reserve(S->nGB);   /* a push refused would lose its value */
        for (int g = 0; g < S->nGB && result == nullptr; g++) {
            if (interrupt_pending()) { result = interrupted(basis); break; }
            poly_builder b{r, {}};
            builder_add(b, S->pps[S->gblist[g]], coeff_one(r));
            for (size_t j = 0; j < stdpp.size(); j++)
                if (mpq_sgn(X->rows[j][g]) != 0) builder_add(b, stdpp[j], rational_coeff(X->rows[j][g], r));
            basis.push_back(builder_take(b));
        }
        if (result == nullptr) result = list_of_objects(basis);
    }
    gbm_state_free(hand_over(S));
    QQmat_free(hand_over(X));
    for (int k = 0; k < ns; k++) {
        for (int i = 0; i < in.dims[k]; i++) mpq_clear(init[k][i]);
        ExactFree(init[k]);
        made[k] = 0;
        init[k] = nullptr;
    }
    return result;
}

static object *gbm_blocks(object *value, ring *r)
{
    field_kind kind = OVER_Q;
    object *error = field_of_ring(r, &kind);
    if (error != nullptr) return error;
    gbm_input in;
    pp_order_ctx ctx{r, 0, nullptr, nullptr};
    on_refusal guard([&] {
        gbm_input_clear(in);
        order_ctx_clear(&ctx);
    });
    exact_refusal_clear();
    object *result;
    if (!read_blocks(in, value, r->nvars, kind == OVER_PRIME ? r->char_code : 0)) {
        result = bad_blocks();
    } else {
        ExactSetPoll(interrupt_poll);
        order_ctx_init(&ctx, r);
        result = kind == OVER_PRIME ? gbm_over_prime(in, r, &ctx) : gbm_over_rationals(in, r, &ctx, kind == OVER_Z);
        order_ctx_clear(&ctx);
        ctx.a = ctx.b = nullptr;
    }
    gbm_input_clear(in);
    return result;
}

object *bi_gbm(node *call, ring *r)
{
    object *value = eval_expr(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    on_refusal guard([&] { object_release(value); });
    object *result = gbm_blocks(value, r);
    object_release(hand_over(value));
    return result;
}

/* --- power-product streams ------------------------------------------------------------------------ */

/*
 * A stream value is an INT handle into this table.  Each stream holds a counted
 * reference to its ring and its own comparator context, so that other streams and
 * computations leave it alone.  An exhausted stream keeps its slot (enumerator
 * released) and answers 0 again.  Slots live to the end of the session.
 */
struct pp_stream {
    ppiter       *it;     /* owned; null once exhausted */
    pp_order_ctx  order;  /* order.r is a counted reference */
};

static pp_stream **streams = nullptr;
static int stream_count = 0, stream_capacity = 0;

static object *pp_stream_new(ring *r)
{
    if (!ring_is_poly_ring(r)) return error_by_name("NON_POLY_RING");
    if (stream_count == stream_capacity) {
        const int cap = stream_capacity == 0 ? 8 : 2 * stream_capacity;
        pp_stream **grown = (pp_stream **)ExactRealloc(streams, sizeof(pp_stream *) * cap);
        if (grown == nullptr) throw std::bad_alloc();
        streams = grown;
        stream_capacity = cap;
    }
    pp_stream *s = (pp_stream *)ExactCalloc(1, sizeof(pp_stream));
    if (s == nullptr) throw std::bad_alloc();
    s->order.r = ring_ref(r);
    on_refusal guard([&] {
        ppiter_free(s->it);
        order_ctx_clear(&s->order);
        ring_release(s->order.r);
        ExactFree(s);
    });
    order_ctx_init(&s->order, r);
    s->it = ppiter_new(s->order.n, pp_cmp_by_ring, &s->order);
    if (s->it == nullptr) throw std::bad_alloc();   /* an enumerator without memory is no exhausted stream */
    object *handle = object_new_int(stream_count + 1);
    streams[stream_count++] = hand_over(s);
    return handle;
}

/* The stream of a handle value, or null. */
static pp_stream *stream_of(object *handle)
{
    long k = 0;
    if (handle->type == OBJ_INT) k = (long)(int)handle->value;
    else if (handle->type == OBJ_BIGINT && mpz_fits_slong_p((mpz_ptr)handle->value)) k = mpz_get_si((mpz_ptr)handle->value);
    return k >= 1 && k <= stream_count ? streams[k - 1] : nullptr;
}

static object *pp_stream_next(pp_stream *s)
{
    ring *r = s->order.r;
    exact_refusal_clear();
    exact_poll_fn previous = ExactSetPoll(interrupt_poll);
    int *e = s->it != nullptr ? ppiter_next(s->it) : nullptr;
    ExactSetPoll(previous);
    /* Memory that runs out, like an interruption, leaves the stream where it was: the
       statement ends with the memory error (see interp/eval/statement_marks.h). */
    if (e == nullptr && s->it != nullptr && s->it->no_memory && !interrupt_pending()) throw std::bad_alloc();
    if (e == nullptr) exact_refusal_check();
    if (e == nullptr && interrupt_pending()) {   /* the stream stays where it was */
        math_error_interrupted();
        return math_error_take();
    }
    if (e == nullptr) {
        ppiter_free(s->it);
        s->it = nullptr;
        return object_new_poly(nullptr, r);
    }
    poly_builder b{r, {}};
    on_refusal guard([&] { ExactFree(e); });
    builder_add(b, e, coeff_one(r));
    ExactFree(hand_over(e));
    return builder_take(b);
}

object *bi_new_pp_stream(node *call, ring *r)
{
    if (call->count > 1) return bad_params();
    ring *target = ring_argument(call, r);
    if (target == nullptr) return math_error_take();
    on_refusal guard([&] { ring_release(target); });
    object *result = pp_stream_new(target);
    ring_release(hand_over(target));
    return result;
}

/* The stream of the evaluated argument, or an ERROR value in *error. */
static pp_stream *stream_argument(node *call, ring *r, object **error)
{
    object *handle = eval_expr(call->children[0], r);
    pp_stream *s = handle->type == OBJ_ERROR ? nullptr : stream_of(handle);
    if (s == nullptr) *error = handle->type == OBJ_ERROR ? object_ref(handle) : bad_params();
    object_release(handle);
    return s;
}

object *bi_next_pp(node *call, ring *r)
{
    object *error = nullptr;
    pp_stream *s = stream_argument(call, r, &error);
    return s == nullptr ? error : pp_stream_next(s);
}

object *bi_avoid_last_pp(node *call, ring *r)
{
    object *error = nullptr;
    pp_stream *s = stream_argument(call, r, &error);
    if (s == nullptr) return error;
    if (s->it != nullptr) ppiter_avoid_last(s->it);
    return object_ref(null_object);
}
