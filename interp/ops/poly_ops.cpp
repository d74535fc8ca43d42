// Operators on polynomials: derivatives, homogenisation and moving polynomials between Q and Z/(p).
#include "interp/values/poly_value.h"

#include "algebra/bignum.h"
#include "algebra/coeff.h"
#include "algebra/poly.h"
#include "algebra/ratfun.h"
#include "algebra/pp.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"

static const poly *P(const object *obj) { return (const poly *)obj->value; }

/* An indeterminate index read in the handler's ring means nothing in another ring. */
static object *check_home(const object *f, ring *r)
{
    if (f->ring && f->ring != r) return error_with_detail("OBJS_OF_DIFF_RINGS", nullptr);
    return nullptr;
}

/* --- derivatives and homogenisation --------------------------------------------------------- */

object *ops_derivative(object *f, int indet, ring *r)
{
    if (object *wrong = check_home(f, r)) return wrong;
    switch (f->type) {
    case OBJ_POLY: {
        int pair[3] = {1, indet, 1};
        poly *derivative = poly_derivative_list(P(f), pair, r);
        return math_error ? math_error_take() : object_new_poly(derivative, r);
    }
    case OBJ_INT: case OBJ_BIGINT: case OBJ_RAT:
        return object_new_bigint(bigint_new());
    case OBJ_RATFUN:
        return ratfun_value_derivative(f, indet, r);
    default:
        return error_with_detail("BAD_PARAMS", nullptr);
    }
}

object *ops_homogenized(object *f, int indet, ring *r)
{
    if (f->type != OBJ_POLY) return error_with_detail("BAD_PARAMS", nullptr);
    if (object *wrong = check_home(f, r)) return wrong;
    poly *h;
    if (poly_homogenize(P(f), indet, &h, r) < 0)
        return error_with_detail("BAD_PARAMS", "(degrees not multiples of the indeterminate's weight)");
    return math_error ? math_error_take() : object_new_poly(h, r);
}

/* --- Q and Z/(p) ----------------------------------------------------------------------------------- */

/* A coefficient of one family carried into another; math_error on failure. */
typedef coeff (*coeff_carry)(coeff c, ring *from, ring *to);

static coeff carry_rational(coeff c, ring *from, ring *to)
{
    mpq_ptr q = coeff_to_bigrat(coeff_copy(c, from), from);
    coeff image = coeff_from_mpq(q, to);
    bigrat_free(q);
    return image;
}

static coeff carry_residue(coeff c, ring *from, ring *to)
{
    return coeff_from_int((int)c, to);
}

/* The identity map of the first indeterminates, in the layout pp_remap reads. */
static int *identity_map(int source_count, int target_count)
{
    int *map = pp_new(target_count);
    for (int i = 1; i <= target_count; i++) map[i] = i <= source_count ? i : 0;
    return map;
}

/* Every term of p carried into `to`, indeterminate i to indeterminate i; a term whose
 * new coefficient is zero is dropped. Null with math_error set on failure. */
static poly *carry_poly(const poly *p, ring *from, ring *to, coeff_carry carry)
{
    int *map = identity_map(from->nvars, to->nvars);
    poly_sum sum;
    poly_sum_init(&sum);
    on_refusal clear_work([&] {
        poly_sum_clear(&sum, to);
        pp_free(map);
    });
    for (; p && !math_error; p = p->next) {
        coeff c = carry(p->c, from, to);
        if (math_error || to->ops.is_zero(c)) {
            coeff_free(&c, to);
            continue;
        }
        term *t = term_made(c, [&] { return pp_remap(p->pp, from->weights, to->weights, map); }, to);
        if (!poly_sum_add_polled(&sum, t, to)) break;
    }
    pp_free(hand_over(map));
    if (!math_error) return poly_sum_take_polled(&sum, to);
    poly_sum_clear(&sum, to);
    return nullptr;
}

static int is_rational_code(int code) { return code == CHAR_Q || code == CHAR_Z; }

/* Source and target must have the coefficient families of the move, and the target at
 * least the source's indeterminates. */
static object *carry_value(object *f, ring *to, int from_mod_p)
{
    /* A number becomes a polynomial of the current ring, which must be a polynomial ring:
     * a POLY over a bare coefficient ring has no arithmetic behind it. */
    if (!ring_is_poly_ring(to)) return error_with_detail("BAD_PARAMS", from_mod_p ? "ZPQ" : "QZP");
    if (f->type != OBJ_POLY) {
        poly *p = object_take_as_poly(object_ref(f), to);
        return math_error ? math_error_take() : object_new_poly(p, to);
    }
    ring *from = f->ring;
    int source_ok = from_mod_p ? from->char_code >= 2 : is_rational_code(from->char_code);
    int target_ok = from_mod_p ? to->char_code == CHAR_Q : to->char_code >= 2;
    if (!source_ok || !target_ok || !ring_is_poly_ring(to) || to->nvars < from->nvars)
        return error_with_detail("BAD_PARAMS", from_mod_p ? "ZPQ" : "QZP");
    poly *p = carry_poly(P(f), from, to, from_mod_p ? carry_residue : carry_rational);
    if (math_error) return math_error_take();
    return object_new_poly(p, to);
}

object *ops_qzp(object *f, ring *r) { return carry_value(f, r, 0); }
object *ops_zpq(object *f, ring *r) { return carry_value(f, r, 1); }
