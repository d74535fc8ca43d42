// Builtins of Groebner bases, modules, series and toric ideals.
#include "interp/builtins.h"

#include <vector>

#include "algebra/hilbert/series_values.h"
#include "algebra/ring.h"
#include "interp/bi_args.h"
#include "interp/error.h"
#include "interp/eval.h"
#include "interp/node.h"
#include "interp/object.h"
#include "interp/ring_env.h"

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
    {"UVPoincareQuotient", bi_uv_poincare},
    {"MVPoincare",         bi_mv_poincare},
    {nullptr, nullptr},
};
