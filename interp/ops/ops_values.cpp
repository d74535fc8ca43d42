// Arithmetic of strings, lists, matrices of values and ring coefficients.
#include <cstring>

#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/values/matrix.h"
#include "interp/values/olist.h"
#include "interp/ops/ops_internal.h"
#include "interp/base/strings.h"

/* --- STRING ---------------------------------------------------------------------------- */

static const char *text_of(const object *a) { return (const char *)a->value; }

static object *string_add(object *a, object *b)
{
    char *joined = string_concat(text_of(a), text_of(b));
    // A null from string_concat becomes the TOO_BIG error here, so object_new_string is not given
    // a null.
    return joined ? object_new_string(joined) : error_by_name("TOO_BIG");
}

static int string_equal(object *a, object *b) { return std::strcmp(text_of(a), text_of(b)) == 0; }
// The order is that of the bytes, not of numbers or a locale: "10" comes before "9", and "B"
// before "a".
static int string_less(object *a, object *b)  { return std::strcmp(text_of(a), text_of(b)) < 0; }

const ops_type_hooks ops_string_hooks = {
    .add = string_add, .equal = string_equal, .less = string_less,
};

/* --- LIST -------------------------------------------------------------------------------- */

static const olist *list_of(const object *a) { return (const olist *)a->value; }

// Turns the outcome of a list operation into a value. A null list means failure, and the pending
// error becomes the result. Otherwise the model, which is the left operand in sums and
// differences, decides between MAT and LIST.
static object *wrap_like(const object *model, olist *list)
{
    if (!list) return math_error_take();
    return model->type == OBJ_MAT ? object_new_mat(list) : object_new_list(list);
}

static object *list_add(object *a, object *b)      { return wrap_like(a, olist_add(list_of(a), list_of(b))); }
static object *list_subtract(object *a, object *b) { return wrap_like(a, olist_subtract(list_of(a), list_of(b))); }
static object *list_negate(object *a)              { return wrap_like(a, olist_negate_each(list_of(a))); }
static int     list_equal(object *a, object *b)    { return olist_equal(list_of(a), list_of(b)); }

const ops_type_hooks ops_list_hooks = {
    .add = list_add, .subtract = list_subtract, .negate = list_negate, .equal = list_equal,
};

/* --- MAT ------------------------------------------------------------------------------------ */

static object *not_square(void) { return error_with_detail("EXPECTED", "a square matrix"); }
static object *not_rectangular(void) { return ops_fail("MAT_RECT"); }

static object *mat_multiply(object *a, object *b)
{
    // Both shapes are checked before the product, so a ragged operand gives MAT_RECT, while a
    // failure inside matrix_mul gives BAD_PARAMS or the interruption.
    if (!matrix_is_rectangular(list_of(a)) || !matrix_is_rectangular(list_of(b)))
        return not_rectangular();
    olist *product = matrix_mul(list_of(a), list_of(b));
    if (!product) {   /* an entry's error is reported as the product's; Ctrl-C as itself */
        // The entry's error must be taken off the pending slot as well as released; left there, it
        // would be read as the failure of a later operation.
        if (math_error) object_release(math_error_take());
        return interrupt_pending() ? error_interrupted() : ops_fail("BAD_PARAMS");
    }
    return object_new_mat(product);
}

static object *mat_power(object *a, int n)
{
    if (!matrix_is_square(list_of(a))) return not_square();
    olist *power = matrix_power(list_of(a), n);
    // Unlike in mat_multiply, the pending error is passed on as it stands, so the caller sees what
    // went wrong with an entry.
    return power ? object_new_mat(power) : math_error_take();
}

static object *mat_inverse(object *a)
{
    if (!matrix_is_square(list_of(a))) return not_square();
    olist *inverse = matrix_inverse(list_of(a));
    return inverse ? object_new_mat(inverse) : math_error_take();
}

/* Every entry of rows 1..r and columns 1..c is zero; a matrix without rows is zero. */
static int mat_is_zero(const object *a)
{
    const olist *m = list_of(a);
    if (!matrix_is_rectangular(m)) {
        math_error_set(not_rectangular());
        return 0;
    }
    // Entries count from 1. The test above has shown the rows to be equally long, so each row's
    // own count can serve as the column limit.
    for (int i = 1; i <= m->count; i++) {
        const olist *row = list_of(olist_get(m, i));
        // object_is_zero also answers 0 for an entry it cannot test, so the scan stops there and
        // leaves that error pending for the caller.
        for (int j = 1; j <= row->count; j++)
            if (!object_is_zero(olist_get(row, j))) return 0;
    }
    return 1;
}

// Sum, difference, negation and equality are the LIST functions; wrap_like sees a MAT as its
// model, so the results stay matrices.
const ops_type_hooks ops_mat_hooks = {
    .add = list_add, .subtract = list_subtract, .multiply = mat_multiply,
    .negate = list_negate, .power = mat_power, .inverse = mat_inverse,
    .is_zero = mat_is_zero, .equal = list_equal,
};

/* --- COEFF: the coefficient operations of the value's ring ------------------------------------ */

typedef void (*coeff_binary)(coeff *, coeff, coeff, ring *);

/* The coefficient an operation left in c as a COEFF value, or the pending error (c cleared). */
static object *coeff_result(coeff c, ring *r)
{
    // The test reads the shared pending error, not a status of the operation itself. An error left
    // over from earlier work would therefore discard a good coefficient, so none may be pending
    // when the operation starts.
    if (math_error) {
        if (r->ops.clear) r->ops.clear(&c);
        return math_error_take();
    }
    return object_new_coeff(c, r);
}

// Only the ring of a is consulted, and b's coefficient is read as belonging to it, so the operands
// must share a ring before they get here. A missing ring or ring operation gives an error naming
// `what`.
static object *coeff_apply(coeff_binary f, const object *a, const object *b, const char *what)
{
    ring *r = a->ring;
    if (!r || !f || !r->ops.init) return ops_unavailable(what, OBJ_COEFF);
    coeff c;
    // The operation writes into c, so c must be initialised first; from then on coeff_result
    // either wraps it in a value or clears it.
    r->ops.init(&c);
    f(&c, a->value, b->value, r);
    return coeff_result(c, r);
}

// The ring is tested before its table is read. A null function then makes coeff_apply report the
// sum as unavailable, and the four functions below work the same way.
static object *coeff_add(object *a, object *b)      { return coeff_apply(a->ring ? a->ring->ops.add : nullptr, a, b, "sum"); }
static object *coeff_subtract(object *a, object *b) { return coeff_apply(a->ring ? a->ring->ops.sub : nullptr, a, b, "difference"); }
static object *coeff_multiply(object *a, object *b) { return coeff_apply(a->ring ? a->ring->ops.mul : nullptr, a, b, "product"); }
static object *coeff_div(object *a, object *b)      { return coeff_apply(a->ring ? a->ring->ops.div : nullptr, a, b, "Div"); }
static object *coeff_mod(object *a, object *b)      { return coeff_apply(a->ring ? a->ring->ops.rem : nullptr, a, b, "Mod"); }

static object *coeff_quotient(object *a, object *b)
{
    // The quotient is offered only over a field, though the work is the same as for Div, which has
    // no such test.
    if (!a->ring || !ring_coeffs_are_field(a->ring)) return ops_fail("CANNOT_DIV");
    return coeff_div(a, b);
}

static object *coeff_negate(object *a)
{
    ring *r = a->ring;
    if (!r || !r->ops.neg || !r->ops.init) return ops_unavailable("negation", OBJ_COEFF);
    coeff c;
    r->ops.init(&c);
    r->ops.neg(&c, a->value, r);
    return object_new_coeff(c, r);
}

/* Square and multiply in the ring. */
static object *coeff_power(object *a, int n)
{
    ring *r = a->ring;
    if (!r || !r->ops.from_ratio || !r->ops.init) return ops_unavailable("power", OBJ_COEFF);
    coeff one;
    r->ops.init(&one);
    r->ops.from_ratio(&one, 1, 1, r);
    object *result = object_new_coeff(one, r), *base = object_ref(a);
    // The bits of n are used from the lowest up. For n = 5, the first round makes result a and
    // base a^2, the second makes base a^4, and the third makes result a^5. For n = 0 the loop does
    // not run and the one of the ring is returned.
    for (unsigned e = (unsigned)n; e && result->type != OBJ_ERROR; e >>= 1) {
        if (e & 1u) {
            object *next = coeff_multiply(result, base);
            // The old result is an operand of the product, so it can be released only once next
            // exists. If next is an error, it becomes the result and the loop condition ends the
            // work.
            object_release(result);
            result = next;
        }
        // After the last bit no further square is needed; computing one would waste work and could
        // turn a finished result into an error.
        if (e > 1) {
            object *square = coeff_multiply(base, base);
            object_release(base);
            base = square;
            if (base->type == OBJ_ERROR) {
                object_release(result);
                // The error becomes the result through a second reference, because base is
                // released after the loop and the caller still needs the error.
                result = object_ref(base);
            }
        }
    }
    object_release(base);
    return result;
}

static object *coeff_inverse(object *a)
{
    ring *r = a->ring;
    if (!r || !r->ops.inv || !r->ops.init || !r->ops.is_zero) return ops_unavailable("inverse", OBJ_COEFF);
    // Zero is caught before inv runs. For other elements without an inverse, an error set by inv
    // is picked up by coeff_result.
    if (r->ops.is_zero(a->value)) return ops_fail("DIV_BY_ZERO");
    coeff c;
    r->ops.init(&c);
    r->ops.inv(&c, a->value, r);
    return coeff_result(c, r);
}

static int coeff_is_zero(const object *a)
{
    if (!a->ring || !a->ring->ops.is_zero) {
        math_error_set(ops_unavailable("zero test", OBJ_COEFF));
        return 0;
    }
    return a->ring->ops.is_zero(a->value);
}

static int coeff_equal(object *a, object *b)
{
    if (!a->ring || !a->ring->ops.equal) {
        math_error_set(ops_unavailable("equality", OBJ_COEFF));
        return 0;
    }
    return a->ring->ops.equal(a->value, b->value);
}

/* b - a is positive: the ring's order. */
static int coeff_less(object *a, object *b)
{
    ring *r = a->ring;
    if (!r || !r->ops.is_positive || !r->ops.sub || !r->ops.init) {
        math_error_set(ops_unavailable("order", OBJ_COEFF));
        return 0;
    }
    coeff d;
    r->ops.init(&d);
    // The operands are swapped on purpose: a = 2 and b = 5 give d = 3, which is positive, so a is
    // less.
    r->ops.sub(&d, b->value, a->value, r);
    int less = r->ops.is_positive(d, r);
    // d is never wrapped in a value, so nothing else would free it.
    if (r->ops.clear) r->ops.clear(&d);
    return less;
}

const ops_type_hooks ops_coeff_hooks = {
    .add = coeff_add, .subtract = coeff_subtract, .multiply = coeff_multiply,
    .quotient = coeff_quotient, .div = coeff_div, .mod = coeff_mod,
    .negate = coeff_negate, .power = coeff_power, .inverse = coeff_inverse,
    .is_zero = coeff_is_zero, .equal = coeff_equal, .less = coeff_less,
};

/* --- matrix operators -------------------------------------------------------------------------- */

/* The MAT's rows after the checks of Det and Adjoint; null with *error set otherwise. */
static const olist *square_matrix(const object *m, object **error)
{
    if (m->type != OBJ_MAT) {
        *error = ops_fail("BAD_PARAMS");
        return nullptr;
    }
    // A matrix can fail in two ways: 2 rows of 3 entries are reported as not square, while rows of
    // unequal length give MAT_RECT.
    if (!matrix_is_square(list_of(m))) {
        *error = matrix_is_rectangular(list_of(m)) ? not_square() : not_rectangular();
        return nullptr;
    }
    return list_of(m);
}

object *ops_det(object *m)
{
    object *error = nullptr;
    const olist *rows = square_matrix(m, &error);
    // matrix_det already yields a value to return, unlike matrix_adjoint below, which yields a
    // bare list or null with the error pending.
    return rows ? matrix_det(rows) : error;
}

object *ops_adjoint(object *m)
{
    object *error = nullptr;
    const olist *rows = square_matrix(m, &error);
    if (!rows) return error;
    olist *adj = matrix_adjoint(rows);
    return adj ? object_new_mat(adj) : math_error_take();
}

object *ops_minors(object *m, int k)
{
    if (m->type != OBJ_MAT) return ops_fail("BAD_PARAMS");
    // Minors do not need a square matrix, so square_matrix is not used here. The result is a plain
    // LIST, not a MAT.
    if (!matrix_is_rectangular(list_of(m))) return not_rectangular();
    olist *minors = matrix_minors(list_of(m), k);
    return minors ? object_new_list(minors) : math_error_take();
}
