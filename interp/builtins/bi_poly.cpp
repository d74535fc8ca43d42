// Builtins of polynomials and vectors.
#include "interp/base/pool.h"
#include "interp/builtins/builtins.h"

#include "algebra/poly.h"
#include "interp/builtins/bi_args.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/values/poly_value.h"
#include "interp/base/strings.h"
#include "interp/values/vector_value.h"

/* --- shared pieces ------------------------------------------------------------------------- */

/* The value of argument i; an ERROR is returned to the caller as it is. */
static object *arg(node *call, int i, ring *r) { return eval_expr(call->children[i], r); }

// Failure has two channels here: an ERROR object returned as an ordinary value, which this tests,
// and the global math_error, which helpers returning an int, a poly or a ring leave set. A handler
// has to check the channel its callee uses.
static bool failed(const object *value) { return value->type == OBJ_ERROR; }

/* Replaces the failing statement by the expression that failed. */
static void blame(const node *expression) { err_set_statement(expression); }

// Turns the error left in math_error into the object a handler returns, so that callers see one
// kind of failure.
static object *pending_error(void) { return math_error_take(); }

/* Handlers of one argument: evaluate it, hand it to the operation, release it. */
typedef object *(*unary_op)(object *x);
// For operations that also need the ring of the call, such as ops_lt; apply_in and apply_blamed
// pass it on.
typedef object *(*unary_ring_op)(object *x, ring *r);

// The operation only borrows x: this function holds the one reference from evaluation and drops it
// after op returns. A handler built on it must therefore not release or keep x without taking a
// reference of its own.
static object *apply(node *call, ring *r, unary_op op)
{
    object *x = arg(call, 0, r);
    // An ERROR argument becomes the result itself, with its reference passed to the caller, so it
    // must not be released here.
    if (failed(x)) return x;
    // Covers the case where op is refused and control never reaches the release below; on the
    // normal path that explicit release does the work.
    on_refusal release([x] { object_release(x); });
    object *result = op(x);
    object_release(x);
    return result;
}

static object *apply_in(node *call, ring *r, unary_ring_op op)
{
    object *x = arg(call, 0, r);
    if (failed(x)) return x;
    on_refusal release([x] { object_release(x); });
    object *result = op(x, r);
    object_release(x);
    return result;
}

/* As apply_in, the argument's expression becoming the context of its error. */
static object *apply_blamed(node *call, ring *r, unary_ring_op op)
{
    object *x = arg(call, 0, r);
    if (failed(x)) {
        // Done only when evaluating the argument fails. An error that op itself returns keeps the
        // statement already recorded.
        blame(call->children[0]);
        return x;
    }
    on_refusal release([x] { object_release(x); });
    object *result = op(x, r);
    object_release(x);
    return result;
}

/* --- accessors ---------------------------------------------------------------------------------- */

static object *bi_lt(node *call, ring *r)       { return apply_in(call, r, ops_lt); }
static object *bi_lc(node *call, ring *r)       { return apply_in(call, r, ops_lc); }
static object *bi_lpp(node *call, ring *r)      { return apply(call, r, ops_lpp); }
static object *bi_lm(node *call, ring *r)       { return apply_in(call, r, ops_lm); }
static object *bi_is_term(node *call, ring *r)  { return apply(call, r, ops_is_term); }
static object *bi_is_pure_lt(node *call, ring *r) { return apply_in(call, r, ops_is_pure_lt); }
static object *bi_support(node *call, ring *r)  { return apply(call, r, ops_support); }
static object *bi_monomials(node *call, ring *r) { return apply(call, r, ops_monomials); }
static object *bi_coefficients(node *call, ring *r) { return apply(call, r, ops_coefficients); }
static object *bi_first_nz(node *call, ring *r) { return apply(call, r, ops_first_non_zero); }
static object *bi_first_nz_pos(node *call, ring *r) { return apply(call, r, ops_first_non_zero_pos); }
static object *bi_deg(node *call, ring *r)      { return apply(call, r, ops_deg); }
static object *bi_mdeg(node *call, ring *r)     { return apply_in(call, r, ops_mdeg); }
static object *bi_log(node *call, ring *r)      { return apply_blamed(call, r, ops_log); }
static object *bi_is_homog(node *call, ring *r) { return apply(call, r, ops_is_homog); }
static object *bi_qzp(node *call, ring *r)      { return apply_blamed(call, r, ops_qzp); }
static object *bi_zpq(node *call, ring *r)      { return apply_blamed(call, r, ops_zpq); }

static object *vector_position(object *x)
{
    // The type is tested first because vec_lpos is meant for vectors; any other value gives an
    // error object, and apply still releases x in both cases.
    if (x->type == OBJ_VECTOR) return vec_lpos(x);
    return object_new_error(string_dup("LPos: Vector expected"));
}
static object *bi_lpos(node *call, ring *r) { return apply(call, r, vector_position); }

static object *bi_coeff_of_term(node *call, ring *r)
{
    object *x, *t;
    // Either an error comes back and there is nothing to release, or both x and t are set and each
    // is owned here.
    if (object *error = args_eval_pair(call, r, &x, &t)) return error;
    object *result = ops_coeff_of_term(x, t, r);
    object_release(x);
    object_release(t);
    return result;
}

/* --- constructors --------------------------------------------------------------------------------- */

static object *bi_poly(node *call, ring *r)
{
    object *value = eval_single_or_list(call, r);
    // One argument gives a bare polynomial, more give a list: Poly(a) returns the cast of a, while
    // Poly(a, b) casts both slots and returns a list of two.
    if (failed(value) || call->count == 1) return failed(value) ? value : object_cast(value, OBJ_POLY, r);
    olist *list = object_take_olist(value);
    for (int i = 1; i <= list->count; i++) {
        // object_cast uses up the reference held by the slot, so the result has to go back into
        // the same slot at once, even when it is an ERROR; otherwise the list would still point to
        // a value it no longer owns.
        object *cast = object_cast(olist_get(list, i), OBJ_POLY, r);
        olist_put(list, i, cast);
        if (!failed(cast)) continue;
        // The list owns the error by now. The extra reference keeps it alive when olist_free drops
        // the list's own.
        object_ref(cast);
        olist_free(list);
        return cast;
    }
    return object_new_list(list);
}

static object *bi_dense_poly(node *call, ring *r)
{
    if (call->count != 1) return error_with_detail("BAD_PARAMS_NUM", nullptr);
    int d = eval_int(call->children[0], r);
    // eval_int can only return an int, so its failure shows in math_error and d must not be used
    // before this test.
    if (math_error) return pending_error();
    // The size is checked from the degree alone, before any power product is built.
    if (!poly_all_pps_fit(d, r)) return error_with_detail("TOO_BIG", "(dense polynomial)");
    poly *dense = poly_all_pps_of_degree(d, r);
    return math_error ? pending_error() : object_new_poly(dense, r);
}

/* --- derivatives, homogenisation, substitution ----------------------------------------------------- */

static bool is_list_expression(const node *n) { return n->op == atom_list; }

static object *bi_der(node *call, ring *r)
{
    if (call->count != 2) return error_with_detail("BAD_PARAMS_NUM", nullptr);
    object *f = arg(call, 0, r);
    if (failed(f)) return f;
    // Captures f by reference, so that once hand_over has passed f on, the guard no longer holds
    // the old pointer and cannot release it twice.
    on_refusal release([&f] { object_release(f); });
    if (is_list_expression(call->children[1])) {   /* no derivative by a list */
        object *list = arg(call, 1, r);
        object_release(hand_over(f));
        // An error inside the list wins over the complaint that a list was given, which is why the
        // list is evaluated at all.
        if (failed(list)) return list;
        object_release(list);
        return error_with_detail("BAD_PARAMS", nullptr);
    }
    int indet = eval_indet_arg(call->children[1], r);
    if (math_error) {
        object_release(hand_over(f));
        return pending_error();
    }
    object *result = ops_derivative(f, indet, r);
    object_release(hand_over(f));
    return result;
}

static object *bi_homogenized(node *call, ring *r)
{
    if (call->count < 2) return error_with_detail("BAD_PARAMS_NUM", nullptr);
    int indet = eval_indet_arg(call->children[0], r);
    if (math_error) return pending_error();
    // The first argument is the indeterminate, so the list has count - 1 slots and argument i
    // fills slot i. With Homogenized(x, f, g) the count is 3, f goes to slot 1 and g to slot 2.
    // With a single polynomial there is no list and the result is returned bare.
    olist *results = call->count > 2 ? olist_new(call->count - 1) : nullptr;
    on_refusal drop([&] { olist_free(results); });   /* its later slots are still empty */
    for (int i = 1; i < call->count; i++) {
        object *f = arg(call, i, r);
        object *h;
        {
            on_refusal release([f] { object_release(f); });
            // For a failed f the extra reference makes h a separate owner of the same error, so
            // the release of f below is right in both cases.
            h = failed(f) ? object_ref(f) : ops_homogenized(f, indet, r);
        }
        object_release(f);
        if (!results) return h;
        olist_put(results, i, h);
        if (!failed(h)) continue;
        object_ref(h);   /* the later slots are still empty: the list frees only h */
        olist_free(results);
        return h;
    }
    return object_new_list(hand_over(results));
}

/* Fills s from the list of pairs [x, G]; an ERROR value on the first bad entry. */
static object *read_substitution(const olist *pairs, const node *expression, subst *s, ring *home)
{
    // Lists count from 1. Pairs are only borrowed from the list, so each element handed to a
    // function that takes its argument gets a reference first.
    for (int k = 1; k <= pairs->count; k++) {
        object *pair = olist_get(pairs, k);
        if (pair->type != OBJ_LIST || ((const olist *)pair->value)->count != 2) {
            object *error = error_with_detail("NOT_A_SUBST", nullptr);
            err_set_detail_node(expression);
            return error;
        }
        object *x = olist_get((const olist *)pair->value, 1);
        // An indeterminate of another ring is refused, since its index would mean something else
        // in home; a value with no ring passes on to the next test.
        if (x->ring && x->ring != home) return error_with_detail("EXPECTED_INDET", nullptr);
        int i = object_take_indet(object_ref(x));
        if (math_error) return pending_error();
        object *g = object_cast(object_ref(olist_get((const olist *)pair->value, 2)), OBJ_POLY, home);
        if (failed(g)) return g;
        // The polynomial taken out of g passes to s, and subst_free in the caller releases it,
        // also when a later pair fails.
        subst_set(s, i, object_take_poly(g, home), home);
    }
    return nullptr;
}

// A null result means no error so far, and each step runs only while it stays null. The type test
// must come before subst_fits and poly_subst, because both read f->value as a poly. A bad pair is
// reported ahead of a wrong type of f.
static object *substitute(object *f, object *pairs, const node *expression, ring *home)
{
    if (pairs->type != OBJ_LIST) return error_with_detail("EXPECTED_LIST", nullptr);
    subst *s = subst_new(home);
    on_refusal free_s([&] { subst_free(s, home); });
    object *result = read_substitution((const olist *)pairs->value, expression, s, home);
    if (!result && f->type != OBJ_POLY) result = error_with_detail("BAD_PARAMS", nullptr);
    // Exponents are tested before the image is computed, so an oversized result ends in TOO_BIG
    // and not in a started substitution.
    if (!result && !subst_fits((const poly *)f->value, s, home))
        result = error_with_detail("TOO_BIG", "(exponents of the result)");
    if (!result) {
        poly *image = poly_subst((const poly *)f->value, s, home);
        // poly_subst reports failure through math_error, so image is wrapped only when that is
        // clear.
        result = math_error ? math_error_take() : object_new_poly(image, home);
    }
    subst_free(s, home);
    return result;
}

/* The substitution is read in F's own ring, where its indeterminates are. */
static object *bi_subst_poly(node *call, ring *r)
{
    object *f, *pairs;
    if (object *error = args_eval_pair(call, r, &f, &pairs)) return error;
    on_refusal release([&] {
        object_release(f);
        object_release(pairs);
    });
    // The ring is borrowed from f without a reference, so f has to be held until substitute
    // returns. A value without a ring, such as a plain constant, falls back to the ring of the
    // call.
    object *result = substitute(f, pairs, call->children[1], f->ring ? f->ring : r);
    object_release(f);
    object_release(pairs);
    return result;
}

// Binds each name of the language to its handler. The array carries no count, so the null pair
// must stay last and new entries go before it.
const builtin_binding poly_builtins[] = {
    {"LT",              bi_lt},
    {"LC",              bi_lc},
    {"LPP",             bi_lpp},
    {"LM",              bi_lm},
    {"LPos",            bi_lpos},
    {"FirstNonZero",    bi_first_nz},
    {"FirstNonZeroPos", bi_first_nz_pos},
    {"IsTerm",          bi_is_term},
    {"IsPureLT",        bi_is_pure_lt},
    {"Support",         bi_support},
    {"Monomials",       bi_monomials},
    {"Coefficients",    bi_coefficients},
    {"CoeffOfTerm",     bi_coeff_of_term},
    {"Deg",             bi_deg},
    {"MDeg",            bi_mdeg},
    {"Log",             bi_log},
    {"IsHomog",         bi_is_homog},
    {"Poly",            bi_poly},
    {"DensePoly",       bi_dense_poly},
    {"Der",             bi_der},
    {"Homogenized",     bi_homogenized},
    {"SubstPoly",       bi_subst_poly},
    {"QZP",             bi_qzp},
    {"ZPQ",             bi_zpq},
    {nullptr,           nullptr},
};
