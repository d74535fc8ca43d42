// Builtins that answer through the exact arithmetic library: primes, rational
// reconstruction, exact linear algebra, ideals of points, factorisation, and the gcd and
// lcm of polynomials.
#include "interp/builtins/builtins.h"

#include "algebra/coeff.h"
#include "algebra/groebner/gb_syz.h"
#include "algebra/poly.h"
#include "algebra/ring.h"
#include "exact/glue/factor_glue.h"
#include "exact/glue/linalg_glue.h"
#include "exact/glue/number_builtins.h"
#include "exact/glue/points_glue.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"
#include "interp/eval/eval.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"

/* --- primes and rational reconstruction ----------------------------------------------- */

static object *bi_next_prime(node *call, ring *r)
{
    object *n = eval_expr(call->children[0], r);
    on_refusal guard([&] { object_release(n); });
    object *result = builtin_next_prime_value(n);
    object_release(hand_over(n));
    return result;
}

/* Residue, modulus and bound are evaluated in that order; the first ERROR stops. */
static object *bi_mod2rat(node *call, ring *r)
{
    object *args[3] = {nullptr, nullptr, nullptr};
    on_refusal guard([&] {
        for (object *arg : args) object_release(arg);
    });
    object *result = nullptr;
    for (int i = 0; i < 3 && result == nullptr; i++) {
        args[i] = eval_expr(call->children[i], r);
        if (args[i]->type == OBJ_ERROR) result = object_ref(args[i]);
    }
    if (result == nullptr) result = builtin_mod2rat_values(args[0], args[1], args[2]);
    for (object *&arg : args) object_release(hand_over(arg));
    return result;
}

/* --- linear algebra ------------------------------------------------------------------- */

/* The pending error a failed taker left; never null, so a handler never returns null. */
static object *take_pending_error(void)
{
    object *error = math_error_take();
    return error != nullptr ? error : error_by_name("BAD_PARAMS");
}

/* The rows of the value of e, taken as a matrix; null with *error set when that fails. */
static olist *eval_matrix(node *e, ring *r, object **error)
{
    object *value = eval_expr(e, r);
    if (value->type == OBJ_ERROR) { *error = value; return nullptr; }
    olist *rows = object_take_as_mat(value);
    if (rows == nullptr) *error = take_pending_error();
    return rows;
}

/* The list of answers as a LIST, or the solver's pending error in its place. */
static object *answer_list(olist *answers)
{
    if (math_error != nullptr) {
        olist_free(answers);
        return math_error_take();
    }
    return object_new_list(answers);
}

static object *bi_lin_ker(node *call, ring *r)
{
    object *error = nullptr;
    olist *M = eval_matrix(call->children[0], r, &error);
    if (M == nullptr) return error;
    on_refusal guard([&] { olist_free(M); });
    olist *basis = matrix_lin_ker(M);
    olist_free(hand_over(M));
    return answer_list(basis);
}

/* The matrix is evaluated before the right-hand sides. */
static object *bi_lin_sol(node *call, ring *r)
{
    object *error = nullptr;
    olist *M = eval_matrix(call->children[0], r, &error), *L = nullptr;
    if (M == nullptr) return error;
    object *sides = nullptr;
    on_refusal guard([&] {
        olist_free(M);
        olist_free(L);
        if (sides != nullptr) object_release(sides);
    });
    sides = eval_expr(call->children[1], r);
    L = sides->type == OBJ_ERROR ? nullptr : object_take_as_olist(object_ref(sides));
    object *result = nullptr;
    if (sides->type == OBJ_ERROR) result = object_ref(sides);
    else if (L == nullptr) result = take_pending_error();
    else result = answer_list(matrix_lin_sol(M, L));
    object_release(hand_over(sides));
    olist_free(hand_over(L));
    olist_free(hand_over(M));
    return result;
}

/* --- factorisation, gcd and evaluation -------------------------------------------------- */

/* The value of argument i cast to POLY (its own ring kept); an ERROR as it is. */
static object *eval_poly_arg(node *call, int i, ring *r)
{
    object *value = eval_expr(call->children[i], r);
    if (value->type == OBJ_ERROR) return value;
    return object_cast(value, OBJ_POLY, r);
}

static object *bi_factor(node *call, ring *r)
{
    object *f = eval_poly_arg(call, 0, r);
    if (f->type == OBJ_ERROR) return f;
    on_refusal guard([&] { object_release(f); });
    object *result = poly_factor((poly *)f->value, f->ring);
    object_release(hand_over(f));
    return result;
}

/* Over Z/(p) the gcd comes from the Groebner engine (the LCM as an intersection). */
static object *gcd_value(const poly *f, const poly *g, ring *r)
{
    if (r->char_code < 2) return poly_gcd_QQ(f, g, r);
    poly *h = poly_gcd(f, g, r);
    if (math_error) {
        poly_free(h, r);
        return math_error_take();
    }
    return object_new_poly(h, r);
}

/* The associate of p that LCM answers: monic over a field; elsewhere (over Z) with a
 * positive leading coefficient, the content kept.  Takes p, also when refused. */
static poly *lcm_normal_form(poly *p, ring *r)
{
    if (!p) return p;
    on_refusal release([&] { poly_free(p, r); });
    if (ring_coeffs_are_field(r)) {
        coeff inverse = coeff_inverse_new(p->c, r);
        on_refusal drop([&] { coeff_free(&inverse, r); });
        p = poly_mul_coeff_inplace(p, inverse, r);
        coeff_free(&inverse, r);
    } else if (r->ops.is_positive && !r->ops.is_positive(p->c, r)) {
        poly_negate_inplace(p, r);
    }
    return p;
}

static object *lcm_value(const poly *f, const poly *g, ring *r)
{
    poly *l = poly_lcm(f, g, r);
    if (!math_error) l = lcm_normal_form(l, r);
    if (math_error) {
        poly_free(l, r);
        return math_error_take();
    }
    return object_new_poly(l, r);
}

/* Both arguments cast to POLY (numbers into the current ring, where they may vanish) and
 * handed to value(f, g, ring) when they share their ring. */
static object *poly_pair(node *call, ring *r, object *(*value)(const poly *, const poly *, ring *))
{
    object *f = eval_poly_arg(call, 0, r), *g = nullptr;
    if (f->type == OBJ_ERROR) return f;
    /* the arguments may be products made for the call: a refusal must not keep them */
    on_refusal guard([&] {
        object_release(f);
        if (g != nullptr) object_release(g);
    });
    g = eval_poly_arg(call, 1, r);
    object *result = nullptr;
    if (g->type == OBJ_ERROR) result = object_ref(g);
    else if (f->ring != g->ring) result = error_by_name("OBJS_OF_DIFF_RINGS");
    else result = value((poly *)f->value, (poly *)g->value, f->ring);
    object_release(hand_over(f));
    object_release(hand_over(g));
    return result;
}

static object *bi_gcd(node *call, ring *r) { return poly_pair(call, r, gcd_value); }
static object *bi_lcm(node *call, ring *r) { return poly_pair(call, r, lcm_value); }

static object *bi_eval_poly(node *call, ring *r)
{
    object *f = eval_poly_arg(call, 0, r);
    if (f->type == OBJ_ERROR) return f;
    olist *coords = nullptr;
    on_refusal guard([&] {
        olist_free(coords);
        object_release(f);
    });
    object *point = eval_expr(call->children[1], r);
    object *result = nullptr;
    if (point->type == OBJ_ERROR) result = point;
    else {
        coords = object_take_as_olist(point);
        if (coords == nullptr) result = take_pending_error();
        else if (coords->count != f->ring->nvars) result = error_by_name("BAD_PARAMS");
        else result = poly_eval_at_point((poly *)f->value, coords->items, f->ring);
    }
    olist_free(hand_over(coords));
    object_release(hand_over(f));
    return result;
}

const builtin_binding exact_builtins[] = {
    {"NextPrime", bi_next_prime},
    {"Mod2Rat",   bi_mod2rat},
    {"LinKer",    bi_lin_ker},
    {"LinSol",    bi_lin_sol},
    {"BuchbergerMoeller", bi_buchberger_moeller},
    {"GBM",               bi_gbm},
    {"NewPPStream",       bi_new_pp_stream},
    {"NextPP",            bi_next_pp},
    {"AvoidLastPP",       bi_avoid_last_pp},
    {"Factor",    bi_factor},
    {"GCD",       bi_gcd},
    {"LCM",       bi_lcm},
    {"EvalPoly",  bi_eval_poly},
    {nullptr,     nullptr},
};
