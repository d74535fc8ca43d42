// POLY values: payload rules and the arithmetic that the operators on values call for them.
#include "interp/values/poly_value.h"

#include "algebra/coeff.h"
#include "algebra/poly.h"
#include "algebra/ratfun.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/ops/ops.h"
#include "interp/ops/ops_internal.h"

/* --- payload rules -------------------------------------------------------------------- */

static void     free_poly(intptr_t v, ring *r) { poly_free((poly *)v, r); }
static intptr_t copy_poly(intptr_t v, ring *r) { return (intptr_t)poly_copy((const poly *)v, r); }
static node    *poly_value_node(const object *obj)
{
    return poly_to_node((const poly *)obj->value, obj->ring);
}

static const object_payload_ops poly_payload = {
    .free    = free_poly,
    .copy    = copy_poly,
    .share   = nullptr,   /* polynomials are not counted: takers copy */
    .to_node = poly_value_node,
};

/* --- arithmetic ------------------------------------------------------------------------- */

static const poly *P(const object *obj) { return (const poly *)obj->value; }

static object *new_poly(poly *p, ring *r) { return object_new_poly(p, r); }

/* The result of a long operation, which leaves a null polynomial and INTERRUPTED pending
 * when it is interrupted. */
static object *long_result(poly *p, ring *r)
{
    return math_error ? math_error_take() : object_new_poly(p, r);
}

/* Division with remainder fails when the divisor is zero or when it is interrupted. */
static object *division_failure(void)
{
    return math_error ? math_error_take() : error_with_detail("DIV_BY_ZERO", nullptr);
}

static object *exponent_overflow(void)
{
    return error_with_detail("TOO_BIG", "(exponents of the result)");
}

static object *poly_value_add(object *a, object *b)
{
    return long_result(poly_add(P(a), P(b), a->ring), a->ring);
}

static object *poly_value_subtract(object *a, object *b)
{
    ring *r = a->ring;
    poly *f = poly_copy_polled(P(a), r);
    if (math_error) return math_error_take();
    poly *g = poly_copy_polled(P(b), r);
    if (math_error) {
        poly_free(f, r);
        return math_error_take();
    }
    return new_poly(poly_sub_take(f, g, r), r);
}

static object *poly_value_multiply(object *a, object *b)
{
    if (!poly_product_fits(P(a), P(b))) return exponent_overflow();
    return long_result(poly_mul(P(a), P(b), a->ring), a->ring);
}

static object *poly_value_negate(object *a)
{
    poly *p = poly_copy_polled(P(a), a->ring);
    if (math_error) return math_error_take();
    poly_negate_inplace(p, a->ring);
    return new_poly(p, a->ring);
}

/* A coefficient of p to the n-th power would be too big to hold (only integer and
 * rational coefficients grow). */
static int power_coeffs_too_big(const poly *p, int n, ring *r)
{
    for (; p; p = p->next) {
        mpz_srcptr num, den;
        if (!coeff_as_fraction(p->c, r, &num, &den)) return 0;
        if (ops_power_too_big(num, (unsigned long)n) || (den && ops_power_too_big(den, (unsigned long)n)))
            return 1;
    }
    return 0;
}

static object *poly_value_power(object *a, int n)
{
    if (!poly_power_fits(P(a), n, a->ring) || power_coeffs_too_big(P(a), n, a->ring))
        return error_with_detail("TOO_BIG", "(power of a polynomial)");
    return long_result(poly_power(P(a), n, a->ring), a->ring);
}

/* Division with remainder needs exact inverses of leading coefficients. */
static object *divide_with_remainder(object *a, object *b, int want_quotient)
{
    ring *r = a->ring;
    if (!ring_coeffs_are_field(r))
        return want_quotient ? error_with_detail("CANNOT_DIV", "POLY by POLY")
                             : error_with_detail("CANNOT_DIV", nullptr);
    poly *quotient, *remainder;
    if (!poly_div_rem(P(a), P(b), &quotient, &remainder, r)) return division_failure();
    if (want_quotient) {
        poly_free(remainder, r);
        return new_poly(quotient, r);
    }
    poly_free(quotient, r);
    return new_poly(remainder, r);
}

static object *poly_value_div(object *a, object *b) { return divide_with_remainder(a, b, 1); }
static object *poly_value_mod(object *a, object *b) { return divide_with_remainder(a, b, 0); }

/* A quotient that is a polynomial is that polynomial; any other quotient is a rational
 * function, which this layer does not build. */
static object *poly_value_quotient(object *a, object *b)
{
    ring *r = a->ring;
    if (!ring_coeffs_are_field(r)) return error_with_detail("CANNOT_DIV", nullptr);
    poly *quotient, *remainder;
    if (!poly_div_rem(P(a), P(b), &quotient, &remainder, r)) return division_failure();
    if (!remainder) return new_poly(quotient, r);
    poly_free(quotient, r);
    poly_free(remainder, r);
    return ratfun_value_quotient(P(a), P(b), r);
}

static object *poly_value_inverse(object *a)
{
    const poly *p = P(a);
    ring *r = a->ring;
    if (!p) return error_with_detail("DIV_BY_ZERO", nullptr);
    if (p->next || p->pp[0] != 0) {
        poly *one = poly_from_coeff(coeff_one(r), r);
        object *result = ratfun_value_quotient(one, p, r);
        poly_free(one, r);
        return result;
    }
    if (!ring_coeffs_are_field(r)) return error_with_detail("CANNOT_INV", nullptr);
    coeff inv = coeff_inverse_new(p->c, r);
    if (math_error) {
        coeff_free(&inv, r);
        return math_error_take();
    }
    return new_poly(poly_from_coeff(inv, r), r);
}

static int poly_value_is_zero(const object *a) { return a->value == 0; }

static int poly_value_equal(object *a, object *b)
{
    return poly_equal(P(a), P(b), a->ring);
}

/* Polynomials are ordered only as power products: both must be terms. */
static int poly_value_less(object *a, object *b)
{
    ring *r = a->ring;
    if (!poly_is_term(P(a), r) || !poly_is_term(P(b), r)) {
        math_error_set(error_with_detail("CANNOT_COMPARE", "(expected terms)"));
        return 0;
    }
    return r->term_cmp(P(b)->pp, P(a)->pp, r) == 1;
}

static object *poly_value_randomized(object *a)
{
    return new_poly(poly_random_coeffs(P(a), a->ring), a->ring);
}

static int       poly_value_len(const object *a)  { return poly_len(P(a)); }
static long long poly_value_size(const object *a) { return poly_size(P(a), a->ring); }

static const ops_type_hooks poly_hooks = {
    .add        = poly_value_add,
    .subtract   = poly_value_subtract,
    .multiply   = poly_value_multiply,
    .quotient   = poly_value_quotient,
    .div        = poly_value_div,
    .mod        = poly_value_mod,
    .negate     = poly_value_negate,
    .power      = poly_value_power,
    .inverse    = poly_value_inverse,
    .scale      = nullptr,           /* polynomials are the scalars of the other types */
    .is_zero    = poly_value_is_zero,
    .equal      = poly_value_equal,
    .less       = poly_value_less,
    .randomized = poly_value_randomized,
    .len        = poly_value_len,
    .size       = poly_value_size,
};

void poly_values_init(void)
{
    object_register_payload(OBJ_POLY, &poly_payload);
    ops_register_type(OBJ_POLY, &poly_hooks);
}
