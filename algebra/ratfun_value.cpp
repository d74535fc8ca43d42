// RATFUN values: payload rules and the operators on them.
#include "algebra/ratfun.h"

#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"
#include "interp/values/object.h"
#include "interp/ops/ops.h"
#include "interp/ops/ops_internal.h"

// Makes interpreter values out of rational-function arithmetic. The operators read their operands
// through RF, work in the ring of the left one, test exponent limits and zero divisors where a
// product, quotient or power could break them, and pass the fresh result to ratfun_value_new. That
// function takes the result over and decides whether an error, a polynomial or a RATFUN value
// comes out. ratfun_values_init enters the payload and operator tables under OBJ_RATFUN, so it has
// to run before such values are handled through those tables.
static const ratfun *RF(const object *obj) { return (const ratfun *)obj->value; }

static void     free_ratfun(intptr_t v, ring *r) { ratfun_free((ratfun *)v, r); }
static intptr_t copy_ratfun(intptr_t v, ring *r) { return (intptr_t)ratfun_copy((const ratfun *)v, r); }
static node    *ratfun_value_node(const object *obj) { return ratfun_to_tree(RF(obj), obj->ring); }

static const object_payload_ops ratfun_payload = {
    .free    = free_ratfun,
    .copy    = copy_ratfun,
    .share   = nullptr,
    .to_node = ratfun_value_node,
};

// Prefers the pending error, so the cause reported is the one the algebra raised; CANNOT_COMPUTE
// stands in when a null result came without one.
static object *failure(void)
{
    object *e = math_error ? math_error_take() : nullptr;
    return e ? e : error_by_name("CANNOT_COMPUTE");
}

object *ratfun_value_new(ratfun *f, ring *r)
{
    // f belongs to this function on every path. A pending error discards even a complete f.
    if (!f || math_error) {
        ratfun_free(f, r);
        return failure();
    }
    // A denominator of 1 never stays in a RATFUN value: a result reduced to (x+1)/1 leaves as the
    // polynomial x+1.
    if (poly_is_one(f->den, r)) return object_new_poly(ratfun_take_num(f, r), r);
    return object_new_ratfun(f, r);
}

/* Rational functions need a field of coefficients held exactly (not machine words). */
static int ratfun_ring_ok(const ring *r)
{
    // The field test alone also passes codes -2 and -3, which the second condition shuts out.
    // Z/(6) fails the first one, while Z/(7) and Q pass both.
    return ring_coeffs_are_field(r) && (r->char_code >= 2 || r->char_code == CHAR_Q);
}

object *ratfun_value_quotient(const poly *a, const poly *b, ring *r)
{
    // Tested before the ring, so dividing by 0 over Z reports DIV_BY_ZERO and not CANNOT_DIV.
    if (poly_is_zero(b)) return error_with_detail("DIV_BY_ZERO", nullptr);
    if (!ratfun_ring_ok(r)) return error_with_detail("CANNOT_DIV", nullptr);
    return ratfun_value_new(ratfun_new(a, b, r), r);
}

/* The powers of numerator and denominator stay within the polynomial limits. */
static int ratfun_power_fits(const ratfun *f, int n, const ring *r)
{
    return poly_power_fits(f->num, n, r) && poly_power_fits(f->den, n, r);
}

static object *rf_add(object *a, object *b) { return ratfun_value_new(ratfun_add(RF(a), RF(b), a->ring), a->ring); }
static object *rf_sub(object *a, object *b) { return ratfun_value_new(ratfun_sub(RF(a), RF(b), a->ring), a->ring); }

static object *rf_mul(object *a, object *b)
{
    // The test sees the parts before any cancelling, so a product may be refused although its
    // reduced form would be small.
    if (!poly_product_fits(RF(a)->num, RF(b)->num) || !poly_product_fits(RF(a)->den, RF(b)->den))
        return error_with_detail("TOO_BIG", "(exponents of the result)");
    return ratfun_value_new(ratfun_mul(RF(a), RF(b), a->ring), a->ring);
}

static object *rf_quotient(object *a, object *b)
{
    if (poly_is_zero(RF(b)->num)) return error_with_detail("DIV_BY_ZERO", nullptr);
    // (a/b) / (c/d) is ad / bc, hence the crosswise pairs.
    if (!poly_product_fits(RF(a)->num, RF(b)->den) || !poly_product_fits(RF(a)->den, RF(b)->num))
        return error_with_detail("TOO_BIG", "(exponents of the result)");
    return ratfun_value_new(ratfun_div(RF(a), RF(b), a->ring), a->ring);
}

static object *rf_negate(object *a) { return ratfun_value_new(ratfun_neg_copy(RF(a), a->ring), a->ring); }

static object *rf_power(object *a, int n)
{
    if (n < 0 && poly_is_zero(RF(a)->num)) return error_with_detail("DIV_BY_ZERO", nullptr);
    // A negative power swaps the parts, so the magnitude is what counts: -3 is tested as 3.
    // INT_MIN has no positive counterpart in an int and is tested as INT_MAX.
    if (!ratfun_power_fits(RF(a), n < 0 ? (n == INT_MIN ? INT_MAX : -n) : n, a->ring))
        return error_with_detail("TOO_BIG", "(power of a rational function)");
    return ratfun_value_new(ratfun_power(RF(a), n, a->ring), a->ring);
}

static object *rf_inverse(object *a)
{
    if (poly_is_zero(RF(a)->num)) return error_with_detail("DIV_BY_ZERO", nullptr);
    // ratfun_invert works in place, and the operand is still the caller's, so a copy is inverted.
    // The guard answers for that copy until hand_over passes it on.
    ratfun *f = ratfun_copy(RF(a), a->ring);
    on_refusal free_f([&] { ratfun_free(f, a->ring); });
    if (!ratfun_invert(f, a->ring)) {
        ratfun_free(hand_over(f), a->ring);
        return failure();
    }
    return ratfun_value_new(hand_over(f), a->ring);   /* taken, also when refused */
}

static int rf_is_zero(const object *a) { return poly_is_zero(RF(a)->num); }

/* Normal forms are unique: equal functions have equal parts. */
static int rf_equal(object *a, object *b)
{
    return poly_equal(RF(a)->num, RF(b)->num, a->ring) && poly_equal(RF(a)->den, RF(b)->den, a->ring);
}

static int       rf_len(const object *a)  { return poly_len(RF(a)->num) + poly_len(RF(a)->den); }
static long long rf_size(const object *a) { return poly_size(RF(a)->num, a->ring) + poly_size(RF(a)->den, a->ring); }

static const ops_type_hooks ratfun_hooks = {
    .add        = rf_add,
    .subtract   = rf_sub,
    .multiply   = rf_mul,
    .quotient   = rf_quotient,
    .div        = nullptr,
    .mod        = nullptr,
    .negate     = rf_negate,
    .power      = rf_power,
    .inverse    = rf_inverse,
    .scale      = nullptr,
    .is_zero    = rf_is_zero,
    .equal      = rf_equal,
    .less       = nullptr,
    .randomized = nullptr,
    .len        = rf_len,
    .size       = rf_size,
};

void ratfun_values_init(void)
{
    object_register_payload(OBJ_RATFUN, &ratfun_payload);
    ops_register_type(OBJ_RATFUN, &ratfun_hooks);
}

object *ratfun_value_derivative(const object *f, int indet, ring *r)
{
    return ratfun_value_new(ratfun_derivative(RF(f), indet, r), r);
}

object *ratfun_value_is_homog(const object *f)
{
    // -2 is the answer for a part that is not homogeneous. With all weights 1, (x^2+y^2)/x gives
    // true and (x+1)/y false.
    return object_new_bool(poly_homog_deg(RF(f)->num) != -2 && poly_homog_deg(RF(f)->den) != -2);
}

object *ratfun_value_part(const object *f, int den)
{
    // The part is copied, so the new value and f can be released independently.
    return object_new_poly(poly_copy(den ? RF(f)->den : RF(f)->num, f->ring), f->ring);
}
