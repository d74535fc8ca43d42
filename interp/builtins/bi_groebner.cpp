// Builtins of Groebner bases, modules, series and toric ideals.
#include "interp/base/pool.h"
#include "interp/builtins/builtins.h"

#include "algebra/groebner/gb_core.h"
#include "algebra/groebner/gb_recipes.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/strategy_table.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"
#include "algebra/poly.h"
#include "algebra/hilbert/series_values.h"
#include "algebra/toric/toric.h"
#include "algebra/ring.h"
#include "interp/builtins/bi_args.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/eval/eval.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/values/promote.h"
#include "interp/eval/ring_env.h"
#include "interp/values/vector_value.h"

#include <new>
#include <string_view>

/* --- module and vector constructors ------------------------------------------------------------ */

/* Vector(E1, ..., En), or Vector(L) with one list-like argument: the components in the
 * ring the parts share (the handler's ring when none has one), a polynomial ring. */
static object *bi_vector(node *call, ring *r)
{
    object *value = eval_single_or_list(call, r);
    if (value->type == OBJ_ERROR) return value;
    ring *home = nullptr;
    if (!object_common_ring(value, &home)) {
        object_release(value);
        return error_in_context(error_by_name("BAD_PARAMS"), call);
    }
    if (!home) home = r;
    if (!ring_is_poly_ring(home)) {
        object_release(value);
        return error_in_context(error_by_name("ONLY_POLY_VECTORS"), call);
    }
    return object_cast(value, OBJ_VECTOR, home);
}

/* Module(E) casts E; Module(S, G) would give G the shifts S, which no module made here
 * carries: the call is refused once G has converted. */
static object *bi_module(node *call, ring *r)
{
    if (call->count == 1) {
        object *value = eval_expr(call->children[0], r);
        return value->type == OBJ_ERROR ? value : object_cast(value, OBJ_MODULE, r);
    }
    if (call->count != 2) return error_by_name("BAD_PARAMS_NUM");
    object *shifts, *gens;
    if (object *error = args_eval_pair(call, r, &shifts, &gens)) return error;
    module_rec *M = object_take_as_module(gens, r);
    bool tagged = shifts->tag && std::string_view(shifts->tag) == "shifts";
    object_release(shifts);
    if (!M) return math_error_take();
    module_release(M, r);
    return error_by_name(tagged ? "NO_SHIFTS" : "BAD_PARAMS");
}

static object *bi_gens(node *call, ring *r)
{
    object *x = eval_expr(call->children[0], r);
    if (x->type == OBJ_ERROR) return x;
    on_refusal release([x] { object_release(x); });
    object *result = ops_gens(x);
    object_release(x);
    return result;
}

/* --- the record of an IDEAL or MODULE argument ------------------------------------------------ */

static bool is_module_value(const object *x)
{
    return x->type == OBJ_IDEAL || x->type == OBJ_MODULE;
}

/* The evaluated argument when it is an IDEAL or MODULE; otherwise null and *error the
 * EXPECTED error (an ERROR argument included, but for Ctrl-C while it was evaluated,
 * which stays INTERRUPTED), the argument released. */
static object *module_arg(node *call, ring *r, object **error)
{
    object *x = eval_expr(call->children[0], r);
    if (is_module_value(x)) return x;
    if (x->type == OBJ_ERROR && interrupt_pending()) {
        *error = x;
        return nullptr;
    }
    *error = error_expected(OBJ_MODULE, x->type);
    object_release(x);
    return nullptr;
}

static module_rec *record_of(object *x) { return (module_rec *)x->value; }

/* The run of a builtin: its result, or the pending error. */
static object *result_or_error(object *x, object *result)
{
    object_release(x);
    if (math_error) {
        object_release(result);
        return math_error_take();
    }
    return result;
}

/* --- stepping a computation ------------------------------------------------------------------ */

static object *bi_gb_init(node *call, ring *r)
{
    object *error = nullptr, *x = module_arg(call, r, &error);
    if (!x) return error;
    on_refusal release([x] { object_release(x); });
    module_rec *M = record_of(x);
    if (gb_check_runnable(M)) {
        gb_run_enter(M);
        try {
            gb_call_start(M);
        } catch (const std::bad_alloc &) {   /* the start gives its work back */
            gb_runs_abandon(gb_runs_level() - 1);
            throw;
        }
        gb_run_leave();
    }
    return result_or_error(x, object_ref(null_object));
}

static object *bi_gb_one_move(node *call, ring *r)
{
    object *x = eval_expr(call->children[0], r);
    if (x->type == OBJ_ERROR) return x;
    if (!is_module_value(x)) {
        object *error = error_expected(OBJ_MODULE, x->type);
        object_release(x);
        return error;
    }
    on_refusal release([x] { object_release(x); });
    module_rec *M = record_of(x);
    int moved = gb_check_runnable(M) ? gb_one_move(M) : 0;
    return result_or_error(x, object_new_bool(moved != 0));
}

static object *bi_gb_do_all(node *call, ring *r)
{
    object *error = nullptr, *x = module_arg(call, r, &error);
    if (!x) return error;
    on_refusal release([x] { object_release(x); });
    module_rec *M = record_of(x);
    int steps = gb_check_runnable(M) ? gb_run(M) : 0;
    return result_or_error(x, object_new_int(steps));
}

static int list_count(const vlist *list) { return list ? list->count : 0; }

static object *bi_gb_stat(node *call, ring *r)
{
    object *error = nullptr, *x = module_arg(call, r, &error);
    if (!x) return error;
    const module_rec *M = record_of(x);
    int gens = list_count(M->gens) > 0 ? M->gens->count : list_count(M->min_gens);
    int degree = gb_current_degree(M);
    named_list fields = nullptr;
    on_refusal release([&] {
        env_free(fields);
        if (x) object_release(x);
    });
    fields = env_new();
    record_set_field_take(&fields, "Gens", object_new_int(gens));
    record_set_field_take(&fields, "MinGens", object_new_int(list_count(M->min_gens)));
    record_set_field_take(&fields, "GB", object_new_int(list_count(M->gbasis)));
    record_set_field_take(&fields, "Rules", object_new_int(list_count(M->rules)));
    record_set_field_take(&fields, "IVs", object_new_int(list_count(M->ivs)));
    record_set_field_take(&fields, "IPs", object_new_int(gb_pairs_count(M->ips)));
    record_set_field_take(&fields, "Deg", object_new_int(degree == INT_MAX ? -1 : degree));
    if (M->discrepancy != -1)
        record_set_field_take(&fields, "Discr", object_new_int(M->discrepancy));
    object_release(hand_over(x));
    return object_new_record(hand_over(fields));   /* takes fields, also when refused */
}

static object *bi_computation_in_progress(node *call, ring *r)
{
    object *x = eval_expr(call->children[0], r);
    if (x->type == OBJ_ERROR) return x;
    if (!is_module_value(x)) {
        object_release(x);
        return error_by_name("BAD_PARAMS");
    }
    int computing = gb_is_computing(record_of(x));
    object_release(x);
    return object_new_bool(computing);
}

/* --- normal remainder ----------------------------------------------------------------------- */

static object *bi_nr(node *call, ring *r)
{
    object *f = nullptr, *g = nullptr;
    object *error = args_eval_pair(call, r, &f, &g);
    if (error) return error;
    ring *fring = object_find_ring(f), *gring = object_find_ring(g);
    if (fring && gring && fring != gring) {
        object_release(f);
        object_release(g);
        return error_by_name("OBJS_OF_DIFF_RINGS");
    }
    /* A number stands for a constant polynomial, and gets one back. */
    bool was_poly = f->type != OBJ_VECTOR && f->type != OBJ_LIST;
    ring *fr = f->ring ? ring_ref(f->ring) : ring_ref(r);
    mvec *v = nullptr;
    vlist *list = nullptr;
    module_rec *M = nullptr;
    on_refusal drop([&] {   /* the copies the reduction works on */
        object_release(g);
        vlist_free(&list, fr);
        if (M) module_release(M, fr);
        mvec_free(v, fr);
        ring_release(fr);
    });
    v = object_take_as_vector(hand_over(f), fr);   /* takers take also when refused */
    if (math_error) {
        object_release(g);
        ring_release(fr);
        return math_error_take();
    }
    if (was_poly) {
        list = object_take_as_vlist(hand_over(g), fr);
        /* A polynomial reduced by vectors of several components would be read as the
         * first component of a vector: x reduced by (x, y) gave 0, and so IsIn said x
         * lies in every module with such a generator. */
        if (!math_error && vlist_max_component(list) > 1) {
            vlist_free(&list, fr);
            math_error_set(error_with_detail("BAD_PARAMS", "(a polynomial reduced by vectors)"));
        }
        if (!math_error) M = module_from_gens(hand_over(list), 1, fr);   /* taken also when refused */
        list = nullptr;   /* the record's, or freed */
    } else {
        M = object_take_as_module(hand_over(g), fr);
        /* A shorter vector is the vector of the module's rank with zeros after its
         * components, as in Module(): reduced as it stood, the steps cut it back to its
         * own components, and NR(Vector(x), [Vector(x, y)]) gave Vector(0). */
        if (!math_error && v->ncomps < M->rank) mvec_grow(v, M->rank, nullptr);
        /* A longer vector with a term beyond the module's components has no place in it:
         * reduced as it stood, its steps made up components (NR(Vector(x, y), [x^2 - y])
         * gave a vector of three).  Zeros beyond them are harmless. */
        for (int i = M ? M->rank : 0; !math_error && i < v->ncomps; i++)
            if (!poly_is_zero(v->comps[i])) math_error_set(error_by_name("NOT_RANK_HOM"));
    }
    object *result = nullptr;
    if (!math_error) {
        mvec *rest = poly_normal_remainder(v, M, fr);
        if (rest && was_poly) {
            poly *first = rest->ncomps > 0 ? rest->comps[0] : nullptr;
            if (rest->ncomps > 0) rest->comps[0] = nullptr;
            mvec_free(rest, fr);
            result = object_new_poly(first, fr);   /* takes first, also when refused */
        } else if (rest) {
            result = object_new_vector(rest, fr);
        }
    }
    if (M) module_release(M, fr);
    mvec_free(v, fr);
    ring_release(fr);
    if (math_error) {
        object_release(result);
        return math_error_take();
    }
    return result;
}

/* --- Hilbert-Poincare series ------------------------------------------------------------ */

static object *bi_uv_poincare(node *call, ring *r)
{
    object *x = eval_expr(call->children[0], r);
    if (x->type == OBJ_ERROR) return x;
    on_refusal release([x] { object_release(x); });
    object *result = ops_uv_poincare(x, r);
    object_release(x);
    return result;
}

/* The numerator ring is the one named "MVP" in the ring environment, defined by the
 * library or the user; the count is checked before the lookup. */
static object *bi_mv_poincare(node *call, ring *r)
{
    if (call->count != 2) return error_by_name("BAD_PARAMS_NUM");
    ring *series = env_find_ring("MVP");
    if (!series) return error_naming("UNDEF_RING", "MVP");
    object *x = nullptr, *weights = nullptr;
    if (object *error = args_eval_pair(call, r, &x, &weights)) {
        ring_release(series);
        return error;
    }
    on_refusal release([&] {
        object_release(x);
        object_release(weights);
        ring_release(series);
    });
    object *result = ops_mv_poincare(x, weights, series, r);
    object_release(x);
    object_release(weights);
    ring_release(series);
    return result;
}

/* --- toric ideals, test sets and non-negative solutions ----------------------------------- */

static object *mat_toric(node *call, ring *r, int mode)
{
    object *M = eval_expr(call->children[0], r);
    if (M->type == OBJ_ERROR) return M;
    toric_mode = mode;
    return ops_mat_toric(M, r);
}

static object *bi_mat_toric(node *call, ring *r) { return mat_toric(call, r, 0); }
static object *bi_mat_parallel_toric(node *call, ring *r) { return mat_toric(call, r, 1); }
static object *bi_mat_sequential_toric(node *call, ring *r) { return mat_toric(call, r, 2); }

/* The ring is the one the binomials live in; an empty list has no binomials to saturate. */
static object *bin_toric(node *call, ring *r, int mode)
{
    object *L, *V;
    if (object *error = args_eval_pair(call, r, &L, &V)) return error;
    toric_mode = mode;
    if (L->type == OBJ_LIST && ((const olist *)L->value)->count == 0) {
        object_release(L);
        object_release(V);
        return object_new_list(olist_new(0));
    }
    ring *home = object_find_ring(L);
    if (!home || !ring_is_poly_ring(home)) {
        object_release(L);
        object_release(V);
        return error_by_name("BAD_PARAMS");
    }
    ring_ref(home);
    object *result = ops_bin_toric(L, V, home);
    ring_release(home);
    return result;
}

static object *bi_bin_toric(node *call, ring *r) { return bin_toric(call, r, 0); }
static object *bi_bin_parallel_toric(node *call, ring *r) { return bin_toric(call, r, 1); }
static object *bi_bin_sequential_toric(node *call, ring *r) { return bin_toric(call, r, 2); }

static object *testset(node *call, ring *r, int kind)
{
    object *L, *N;
    if (object *error = args_eval_pair(call, r, &L, &N)) return error;
    return ops_testset(L, N, kind, r);
}

static object *bi_testset(node *call, ring *r) { return testset(call, r, TESTSET_WEIGHTED); }
static object *bi_testset_lex(node *call, ring *r) { return testset(call, r, TESTSET_LEX); }
static object *bi_testset_xel(node *call, ring *r) { return testset(call, r, TESTSET_XEL); }

static object *bi_nonneg_sol(node *call, ring *r)
{
    object *A, *B;
    if (object *error = args_eval_pair(call, r, &A, &B)) return error;
    return ops_nonneg_sol(A, B);
}

const builtin_binding groebner_builtins[] = {
    {"Vector",                bi_vector},
    {"Module",                bi_module},
    {" Gens",                 bi_gens},
    {"GB_Init",               bi_gb_init},
    {"GB_OneMove",            bi_gb_one_move},
    {"GB_DoAll",              bi_gb_do_all},
    {"GB_Stat",               bi_gb_stat},
    {"ComputationInProgress", bi_computation_in_progress},
    {"NR",                    bi_nr},
    {"UVPoincareQuotient",    bi_uv_poincare},
    {"MVPoincare",            bi_mv_poincare},
    {"MatToric",              bi_mat_toric},
    {"MatParallelToric",      bi_mat_parallel_toric},
    {"MatSequentialToric",    bi_mat_sequential_toric},
    {"BinToric",              bi_bin_toric},
    {"BinParallelToric",      bi_bin_parallel_toric},
    {"BinSequentialToric",    bi_bin_sequential_toric},
    {"TestSet",               bi_testset},
    {"TestSetLex",            bi_testset_lex},
    {"TestSetXel",            bi_testset_xel},
    {"NonNegSol",             bi_nonneg_sol},
    {nullptr,  nullptr},
};
