// Builtins of Groebner bases, modules, series and toric ideals.
#include "interp/builtins.h"

#include "algebra/groebner/module_rec.h"
#include "algebra/hilbert/series_values.h"
#include "algebra/ring.h"
#include "interp/bi_args.h"
#include "interp/convert.h"
#include "interp/error.h"
#include "interp/eval.h"
#include "interp/node.h"
#include "interp/promote.h"
#include "interp/ring_env.h"
#include "interp/vector_value.h"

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
    object *result = ops_gens(x);
    object_release(x);
    return result;
}

/* --- Hilbert-Poincare series ------------------------------------------------------------ */

static object *bi_uv_poincare(node *call, ring *r)
{
    object *x = eval_expr(call->children[0], r);
    if (x->type == OBJ_ERROR) return x;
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
    object *error = args_eval_pair(call, r, &x, &weights);
    object *result = error ? error : ops_mv_poincare(x, weights, series, r);
    object_release(x);
    object_release(weights);
    ring_release(series);
    return result;
}

const builtin_binding groebner_builtins[] = {
    {"Vector", bi_vector},
    {"Module", bi_module},
    {" Gens",  bi_gens},
    {"UVPoincareQuotient", bi_uv_poincare},
    {"MVPoincare",         bi_mv_poincare},
    {nullptr,  nullptr},
};
