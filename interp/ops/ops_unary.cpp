// Operators on one value: negation, powers, inverses, the zero test and the zero of a type.
#include "algebra/bignum.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/ops/ops_internal.h"

// Dispatches operations on one value through the hook table registered for its type, and answers
// with an error when the type has no table or the table lacks the hook. Negation, power and
// inverse share one lookup that also picks the error, and they hand errors back as values. The
// zero test returns an int, so it leaves its error pending instead. Inverse works in place on a
// slot, while negation and power leave their operand to the caller.
static const char *const unary_names[] = {"negation", "power", "inverse"};
// The values index unary_names, so both must keep the same order: UNARY_POWER is 1 and picks
// "power".
enum unary_kind { UNARY_NEGATE, UNARY_POWER, UNARY_INVERSE };

/* The table of a value's type, or the error when it has none: UNAVAILABLE for the
 * algebra's types until they are registered, else `fallback`. */
static const ops_type_hooks *hooks_or_error(const object *a, unary_kind kind, object **error,
                                            object *(*fallback)(const object *))
{
    const ops_type_hooks *hooks = ops_type(a->type);
    if (!hooks) *error = ops_is_algebra_type(a->type) ? ops_unavailable(unary_names[kind], a->type)
                                                      : fallback(a);
    return hooks;
}

static object *bad_params(const object *) { return ops_fail("BAD_PARAMS"); }

static object *cannot_invert(const object *a)
{
    return error_with_detail("CANNOT_INV", object_type_name(a->type));
}

object *ops_negate(object *a)
{
    object *error = nullptr;
    const ops_type_hooks *hooks = hooks_or_error(a, UNARY_NEGATE, &error, bad_params);
    if (!hooks) return error;
    if (!hooks->negate) return bad_params(a);
    // A refused enter returns before the hook runs and needs no leave; a successful one must be
    // paired with the leave below.
    if (!ops_nesting_enter()) return ops_nesting_error();
    object *negated = hooks->negate(a);
    ops_nesting_leave();
    return negated;
}

object *ops_power(object *base, int n)
{
    // Negative exponents stop here, so the power hooks called below may count n down or cast it to
    // unsigned.
    if (n < 0) return ops_fail("BAD_PARAMS");
    if (base->type == OBJ_RING && !ops_type(OBJ_RING)) return ops_unavailable("power", OBJ_RING);
    object *error = nullptr;
    const ops_type_hooks *hooks = hooks_or_error(base, UNARY_POWER, &error, bad_params);
    if (!hooks) return error;
    return hooks->power ? hooks->power(base, n) : bad_params(base);
}

void ops_inverse(object **slot)
{
    object *a = *slot, *result = nullptr;
    const ops_type_hooks *hooks = hooks_or_error(a, UNARY_INVERSE, &result, cannot_invert);
    if (hooks) result = hooks->inverse ? hooks->inverse(a) : cannot_invert(a);
    // The old value is released only now because the hook and cannot_invert both read it.
    object_release(a);
    *slot = result;
}

// An answer of 0 can also mean that the test failed, so a caller must look at math_error to tell
// the two apart.
int object_is_zero(const object *a)
{
    const ops_type_hooks *hooks = ops_type(a->type);
    if (hooks && hooks->is_zero) return hooks->is_zero(a);
    if (a->type == OBJ_DOUBLE) return *(const double *)a->value == 0.0;
    math_error_set(hooks || !ops_is_algebra_type(a->type)
                       ? ops_fail("BAD_PARAMS") : ops_unavailable("zero test", a->type));
    return 0;
}

object *object_zero(int type, ring *r)
{
    switch (type) {
    case OBJ_INT:    return object_new_int(0);
    case OBJ_BIGINT: return object_new_bigint(bigint_new());
    case OBJ_COEFF:
        // Without a ring that can initialise a coefficient, the case falls through to the error at
        // the end.
        if (r && r->ops.init) {
            coeff c;
            r->ops.init(&c);
            return object_new_coeff(c, r);
        }
        break;
    case OBJ_POLY:
    case OBJ_RATFUN:
        return object_new_poly(nullptr, r);   /* the zero polynomial is the empty one */
    default:
        break;
    }
    return error_with_detail("BAD_PARAMS", "in INTERNAL function object_zero");
}
