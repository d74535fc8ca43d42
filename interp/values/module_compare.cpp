// Equality, containment and leading terms of IDEAL and MODULE values, through Groebner bases.
#include "interp/values/module_compare.h"

#include "algebra/groebner/gb_core.h"
#include "algebra/groebner/gb_recipes.h"
#include "algebra/groebner/module_rec.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/object.h"

static module_rec *record_of(const object *x) { return (module_rec *)x->value; }

int module_values_contained(object *a, object *b)
{
    const module_rec *A = record_of(a);
    module_rec *B = record_of(b);
    if (A->rank != B->rank) return 0;
    return module_contains_vlist(A->gens, B);
}

/* Both records serve as the modulus in turn: a computation in progress in either one
 * leaves the answer open, whichever direction would be asked first. */
int module_values_equal(object *a, object *b)
{
    if (gb_is_computing(record_of(a)) || gb_is_computing(record_of(b))) {
        math_error_set(error_by_name("CIP"));
        return 0;
    }
    if (!module_values_contained(a, b) || math_error) return 0;
    return module_values_contained(b, a);
}

object *module_value_lt(object *x)
{
    module_rec *M = record_of(x);
    module_rec *L = module_lt(M, M->ring);
    if (!L) return math_error ? math_error_take() : error_by_name("CANNOT_COMPUTE");
    return x->type == OBJ_IDEAL ? object_new_ideal(L, M->ring) : object_new_module(L, M->ring);
}
