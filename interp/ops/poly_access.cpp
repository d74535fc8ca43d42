// Accessors of polynomials: leading terms, coefficients, power products, degrees and term lists.
#include "interp/base/pool.h"
#include "interp/values/poly_value.h"

#include "algebra/coeff.h"
#include "algebra/poly.h"
#include "algebra/ratfun.h"
#include "algebra/pp.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/values/module_compare.h"
#include "interp/values/olist.h"
#include "interp/base/strings.h"
#include "interp/values/vector_value.h"

/* --- shared pieces ------------------------------------------------------------------------ */

static const poly *P(const object *obj) { return (const poly *)obj->value; }

// COEFF is not counted as a number here, so accessors that accept it, such as ops_log and
// ops_is_homog, test for it separately.
static int is_number(int type)
{
    return type == OBJ_INT || type == OBJ_BIGINT || type == OBJ_RAT || type == OBJ_ZMOD;
}

/* The accessor family reports with fixed texts rather than coded errors. */
static object *message(const char *text) { return object_new_error(string_dup(text)); }

/* The term t alone with coefficient one, as a POLY of r. */
static object *unit_term(const term *t, ring *r)
{
    // Only the power product comes from t: 3x^2y gives x^2y. Both parts are new, so the result
    // shares nothing with the polynomial it was read from.
    return object_new_poly(term_of_copy(coeff_one(r), t->pp, r), r);
}

static object *new_coeff(coeff c, ring *r) { return object_new_coeff(c, r); }

/* The ring a value lives in: its own, else the handler's. */
static ring *ring_of(const object *x, ring *r) { return x->ring ? x->ring : r; }

/* The value as a polynomial of ring r (a private copy); null with math_error set. */
static poly *as_poly(object *x, ring *r)
{
    // The conversion consumes a reference, so it is given an extra one and x stays with the
    // caller. The zero polynomial is also null, which is why callers test math_error before they
    // look at the pointer.
    return object_take_as_poly(object_ref(x), r);
}

/* --- leading term, coefficient, power product and monomial ------------------------------------- */

object *ops_lt(object *x, ring *r)
{
    if (x->type == OBJ_POLY) {
        if (!P(x)) return error_with_detail("LT_OF_ZERO", nullptr);
        return unit_term(P(x), x->ring);
    }
    // The number's value is not looked at, so even 0 has leading term 1. The shared int_one is
    // handed out with a new reference.
    if (is_number(x->type)) return object_ref(int_one);
    if (x->type == OBJ_VECTOR) return vec_lt(x);
    if (x->type == OBJ_IDEAL || x->type == OBJ_MODULE) return module_value_lt(x);
    return error_with_detail("BAD_PARAMS", nullptr);
}

object *ops_lc(object *x, ring *r)
{
    if (x->type == OBJ_POLY) {
        const poly *p = P(x);
        // Unlike the leading term, the leading coefficient of the zero polynomial exists: it is
        // the zero of the ring.
        return new_coeff(p ? coeff_copy(p->c, x->ring) : coeff_zero(x->ring), x->ring);
    }
    if (is_number(x->type)) {
        // The number goes through the ring's polynomials so that the answer is a coefficient of r
        // and not the number itself.
        poly *p = as_poly(x, r);
        if (math_error) return math_error_take();
        coeff c = p ? coeff_copy(p->c, r) : coeff_zero(r);
        poly_free(p, r);
        return new_coeff(c, r);
    }
    if (x->type == OBJ_VECTOR) return vec_lc(x);
    return error_with_detail("BAD_PARAMS", nullptr);
}

object *ops_lpp(object *x)
{
    // LPP drops the coefficient and LM keeps it: for 3x^2 they give x^2 and 3x^2.
    if (x->type == OBJ_POLY) return P(x) ? unit_term(P(x), x->ring) : message("LPP: zero poly");
    if (x->type == OBJ_VECTOR) return vec_lpp(x);
    return message("LPP: Poly/Vector expected");
}

object *ops_lm(object *x, ring *r)
{
    if (x->type == OBJ_POLY) {
        if (!P(x)) return message("LM: zero poly");
        return object_new_poly(term_copy(P(x), x->ring), x->ring);
    }
    // Without a ring there is nowhere to place the number, so it falls through to the message at
    // the end.
    if (is_number(x->type) && r) {   /* a constant polynomial of the ring: 0 is the zero poly */
        poly *p = as_poly(x, r);
        if (math_error) return math_error_take();
        if (!p) return message("LM: zero poly");
        object *lm = object_new_poly(term_copy(p, r), r);
        poly_free(p, r);
        return lm;
    }
    if (x->type == OBJ_VECTOR) return vec_lm(x);
    return message("LM: Poly/Vector expected");
}

/* Leading power product with at most one indeterminate; numbers are taken as constant
 * polynomials of the handler's ring. */
object *ops_is_pure_lt(object *x, ring *r)
{
    poly *p = as_poly(x, r);
    if (math_error) return math_error_take();
    // No error is pending at this point, so a null p can only be the zero polynomial.
    if (!p) return error_with_detail("LT_OF_ZERO", nullptr);
    int pure = term_is_pure_power(p);
    poly_free(p, r);
    return object_new_bool(pure);
}

object *ops_is_term(object *x)
{
    if (x->type == OBJ_POLY) return object_new_bool(poly_is_term(P(x), x->ring));
    if (x->type == OBJ_VECTOR) return vec_is_term(x);
    return message("IsTerm: Poly/Vector expected");
}

/* --- degrees --------------------------------------------------------------------------------- */

object *ops_deg(object *x)
{
    if (x->type == OBJ_POLY) return object_new_int(poly_deg(P(x)));
    if (x->type == OBJ_VECTOR) return vec_deg(x);
    // Values of other types, numbers included, have degree 0 instead of raising an error.
    return object_new_int(0);
}

// v[0] holds the number of entries and the entries start at 1, so {2, 3, 1} becomes the list [3,
// 1]. The vector stays with the caller, who frees it.
static object *int_vector_list(const int *v)
{
    olist *list = olist_new(v[0]);
    for (int k = 1; k <= v[0]; k++) olist_put(list, k, object_new_int(v[k]));
    return object_new_list(list);
}

/* A value that is not a polynomial has the zero multidegree of its ring (of the
 * handler's ring for a number). */
object *ops_mdeg(object *x, ring *r)
{
    if (x->type == OBJ_VECTOR) return vec_mdeg(x);
    ring *home = ring_of(x, r);
    // A null polynomial makes poly_mdeg return the zero multidegree, with its length taken from
    // the ring.
    int *degrees = poly_mdeg(x->type == OBJ_POLY ? P(x) : nullptr, home);
    object *list = int_vector_list(degrees);
    ivec_free(degrees);
    return list;
}

object *ops_log(object *x, ring *r)
{
    if (x->type != OBJ_POLY && x->type != OBJ_COEFF && !is_number(x->type))
        return error_with_detail("BAD_PARAMS", nullptr);
    ring *home = ring_of(x, r);
    // The copy is built in home, so its exponents, the weights below and the final free must all
    // use that same ring.
    poly *p = as_poly(x, home);
    if (math_error) return math_error_take();
    if (!p) return error_with_detail("LOG_ZERO", nullptr);
    olist *list = olist_new(home->nvars);
    // Only the leading term is read. Its stored exponents include the weight of the indeterminate,
    // so dividing recovers the plain exponent: 6 stored under weight 2 gives 3.
    for (int i = 1; i <= home->nvars; i++)
        olist_put(list, i, object_new_int(p->pp[i] / home->weights[i]));
    poly_free(p, home);
    return object_new_list(list);
}

object *ops_is_homog(object *x)
{
    // A result of -2 from poly_homog_deg marks a polynomial that is not homogeneous; any other
    // result counts as homogeneous.
    if (x->type == OBJ_POLY) return object_new_bool(poly_homog_deg(P(x)) != -2);
    if (is_number(x->type) || x->type == OBJ_COEFF) return object_new_bool(1);
    if (x->type == OBJ_VECTOR) return vec_is_homog(x);
    if (x->type == OBJ_RATFUN) return ratfun_value_is_homog(x);
    return error_with_detail("BAD_PARAMS", nullptr);
}

/* --- term lists ---------------------------------------------------------------------------------- */

enum term_part { PART_SUPPORT, PART_MONOMIAL, PART_COEFF };

// Each part is a fresh copy, so the list built from them does not depend on the polynomial's
// lifetime.
static object *term_part_value(const term *t, term_part part, ring *r)
{
    switch (part) {
    case PART_SUPPORT:  return unit_term(t, r);
    case PART_MONOMIAL: return object_new_poly(term_copy(t, r), r);
    default:            return new_coeff(coeff_copy(t->c, r), r);
    }
}

static object *term_list(object *x, term_part part)
{
    if (x->type == OBJ_VECTOR)
        return part == PART_SUPPORT ? vec_support(x) : part == PART_MONOMIAL ? vec_monomials(x) : vec_coefficients(x);
    if (x->type != OBJ_POLY) return message("Poly/Vector expected");
    // The terms are counted first so that the list has exactly one slot for each; the zero
    // polynomial gives an empty list.
    olist *list = olist_new(poly_len(P(x)));
    if (!list) return math_error_take();   /* interrupted while its slots were cleared */
    // The list is wrapped before it is filled, so that a single release of result also covers the
    // entries made so far.
    object *result = object_new_list(list);
    on_refusal drop([&] { object_release(result); });
    int i = 1;
    // An interrupt is looked for when i reaches 1024, 2048 and so on, which keeps the cost per
    // term low; shorter lists finish without a check.
    for (const term *t = P(x); t; t = t->next) {
        /* a value per term: a million terms took three seconds */
        if ((i & 1023) == 0 && interrupt_pending()) {
            object_release(hand_over(result));
            return error_interrupted();
        }
        olist_put(list, i++, term_part_value(t, part, x->ring));
    }
    return result;
}

object *ops_support(object *x)      { return term_list(x, PART_SUPPORT); }
object *ops_monomials(object *x)    { return term_list(x, PART_MONOMIAL); }
object *ops_coefficients(object *x) { return term_list(x, PART_COEFF); }

object *ops_first_non_zero(object *x)
{
    // A polynomial is treated like a vector with one component, so its first non-zero entry is
    // itself, and zero gives the zero polynomial.
    if (x->type == OBJ_POLY) return object_new_poly(poly_copy(P(x), x->ring), x->ring);
    if (x->type == OBJ_VECTOR) return vec_first_non_zero(x);
    return message("FirstNonZero: Vector expected");
}

object *ops_first_non_zero_pos(object *x)
{
    // Positions count from 1, and 0 says that there is no non-zero component.
    if (x->type == OBJ_POLY) return object_new_int(P(x) ? 1 : 0);
    if (x->type == OBJ_VECTOR) return vec_first_non_zero_pos(x);
    return message("Vector expected");
}

/* --- the coefficient of a term ----------------------------------------------------------------- */

static coeff poly_coeff_of_term(const poly *p, const int *pp, ring *r)
{
    // Comparing entry 0 first lets most mismatches skip the full pp_equal. In 3x^2 + 5, asking for
    // x^2 gives 3, while asking for x runs off the end and gives zero.
    for (; p; p = p->next)
        if (p->pp[0] == pp[0] && pp_equal(p->pp, pp)) return coeff_copy(p->c, r);
    return coeff_zero(r);
}

object *ops_coeff_of_term(object *x, object *t, ring *r)
{
    // Rings are compared only when both values have one, so a number without a ring passes and is
    // converted below.
    if (x->ring && t->ring && x->ring != t->ring) return message("CoeffOfTerm: Rings are incompatible");
    if (t->type == OBJ_VECTOR) return vec_coeff_of_term(x, t);
    if (t->type != OBJ_POLY) return message("CoeffOfTerm: Poly/Vector expected");
    if (!P(t)) return message("CoeffOfTerm: zero poly");
    // The ring of t decides: x is converted into it, and the coefficient returned belongs to it.
    ring *home = t->ring;
    poly *p = as_poly(x, home);
    if (math_error) return math_error_take();
    // Only the power product of t's leading term is used; its coefficient and any further terms
    // are ignored.
    coeff c = poly_coeff_of_term(p, P(t)->pp, home);
    poly_free(p, home);
    return new_coeff(c, home);
}
