// Arithmetic operators on values: the shared prologue, promotion, mixed products, dispatch by type.
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/olist.h"
#include "interp/base/pool.h"
#include "interp/ops/ops_internal.h"
#include "interp/values/promote.h"

/* --- the per-type tables -------------------------------------------------------------- */

static const ops_type_hooks *type_hooks[OBJ_TYPE_COUNT] = {
    [OBJ_NULL] = nullptr, [OBJ_TYPE] = nullptr,
    [OBJ_COEFF]  = &ops_coeff_hooks,
    [OBJ_RING] = nullptr, [OBJ_POLY] = nullptr, [OBJ_BOOL] = nullptr, [OBJ_CTERM] = nullptr,
    [OBJ_INT]    = &ops_machine_int_hooks,
    [OBJ_PSERIES] = nullptr, [OBJ_VECTOR] = nullptr, [OBJ_VLIST] = nullptr,
    [OBJ_STRING] = &ops_string_hooks,
    [OBJ_IDEAL] = nullptr, [OBJ_MODULE] = nullptr, [OBJ_PANEL] = nullptr,
    [OBJ_LIST]   = &ops_list_hooks,
    [OBJ_MAT]    = &ops_mat_hooks,
    [OBJ_RATFUN] = nullptr,
    [OBJ_BIGINT] = &ops_bigint_hooks,
    [OBJ_RAT]    = &ops_rat_hooks,
    [OBJ_ERROR] = nullptr, [OBJ_RECORD] = nullptr,
    [OBJ_ZMOD]   = &ops_zmod_hooks,
};

void ops_register_type(int type, const ops_type_hooks *hooks)
{
    if (ops_is_algebra_type(type) || type == OBJ_RING) type_hooks[type] = hooks;
}

const ops_type_hooks *ops_type(int type)
{
    return type >= 0 && type < OBJ_TYPE_COUNT ? type_hooks[type] : nullptr;
}

int ops_is_algebra_type(int type)
{
    switch (type) {
    case OBJ_POLY: case OBJ_VECTOR: case OBJ_IDEAL: case OBJ_MODULE:
    case OBJ_RATFUN:
        return 1;
    default:
        return 0;
    }
}

/* --- errors ------------------------------------------------------------------------------ */

object *ops_fail(const char *code)
{
    err_set_detail(nullptr);
    return error_by_name(code);
}

/* ORDER OPS_BINARY: the code and the connecting text of each operation's type error. */
static const struct { const char *code, *text, *unrelated_text; } type_errors[] = {
    /* OPS_ADD      */ {"BAD_PARAMS", "+", "+"},
    /* OPS_SUBTRACT */ {"BAD_PARAMS", "-", "-"},
    /* OPS_MULTIPLY */ {"BAD_PARAMS", "*", "*"},
    /* OPS_DIVIDE   */ {"BAD_PARAMS", "/", "/"},
    /* OPS_DIV      */ {"CANNOT_DIV", " by ", " by "},
    /* OPS_MOD      */ {"BAD_PARAMS", ",", " mod "},   /* "T,T" for one type without Mod */
};
static_assert(sizeof type_errors / sizeof type_errors[0] == OPS_MOD + 1, "ORDER OPS_BINARY");

object *ops_type_error(ops_binary op, const object *a, const object *b)
{
    const char *text = a->type == b->type ? type_errors[op].text : type_errors[op].unrelated_text;
    return error_cannot_cast(type_errors[op].code, a->type, text, b->type);
}

object *ops_unavailable(const char *operation, int type)
{
    object *error = error_by_name("UNAVAILABLE");
    err_set_detailf("%s of %s", operation, object_type_name(type));
    return error;
}

/* --- depth of nesting -------------------------------------------------------------------------- */

int ops_nesting_depth = 0;

int ops_nesting_enter(void)
{
    if (ops_nesting_depth >= OPS_MAX_NESTING) return 0;
    ops_nesting_depth++;
    return 1;
}

void ops_nesting_leave(void) { ops_nesting_depth--; }
void ops_nesting_restore(int level) { ops_nesting_depth = level; }

object *ops_nesting_error(void) { return error_with_detail("TOO_BIG", "(nesting of values)"); }

/* --- dispatch on two values of one type ------------------------------------------------------- */

typedef object *(*binary_fn)(object *, object *);

static binary_fn slot_of(const ops_type_hooks *hooks, ops_binary op)
{
    switch (op) {
    case OPS_ADD:      return hooks->add;
    case OPS_SUBTRACT: return hooks->subtract;
    case OPS_MULTIPLY: return hooks->multiply;
    case OPS_DIVIDE:   return hooks->quotient;
    case OPS_DIV:      return hooks->div;
    case OPS_MOD:      return hooks->mod;
    }
    return nullptr;
}

/* ORDER OPS_BINARY */
static const char *const op_names[] = {"sum", "difference", "product", "quotient", "Div", "Mod"};
static_assert(sizeof op_names / sizeof op_names[0] == OPS_MOD + 1, "ORDER OPS_BINARY");

static object *apply_same_type(ops_binary op, object *a, object *b)
{
    const ops_type_hooks *hooks = ops_type(a->type);
    if (!hooks && ops_is_algebra_type(a->type)) return ops_unavailable(op_names[op], a->type);
    binary_fn f = hooks ? slot_of(hooks, op) : nullptr;
    return f ? f(a, b) : ops_type_error(op, a, b);
}

/* --- the prologue ------------------------------------------------------------------------------ */

static ring *result_ring(const object *a, const object *b) { return a->ring ? a->ring : b->ring; }

static object *binary(ops_binary op, object *a, object *b);

/* Converts one operand to the other's type and applies the operation again, the operands
 * kept in their written order. The sum and the product convert the right operand when
 * they can; the others the left one. */
static object *promote_and_apply(ops_binary op, object *a, object *b)
{
    int right_first = op == OPS_ADD || op == OPS_MULTIPLY;
    int right_to_left = object_can_promote(b->type, a->type);
    int left_to_right = object_can_promote(a->type, b->type);
    if (!right_to_left && !left_to_right) return ops_type_error(op, a, b);
    int convert_right = right_first ? right_to_left : !left_to_right;
    ring *r = result_ring(a, b);
    object *converted = object_cast(object_ref(convert_right ? b : a), convert_right ? a->type : b->type, r);
    if (converted->type == OBJ_ERROR) return converted;
    object *result = undo_if_refused([=] { return convert_right ? binary(op, a, converted) : binary(op, converted, b); },
                                     [converted] { object_release(converted); });
    object_release(converted);
    return result;
}

/* The shared INT 0 is the neutral element of the sum (the start of sums of entries), for
 * every pair that the type rules accept; with any other type it is an ordinary INT. */
static object *neutral_sum(object *a, object *b)
{
    if (a == int_zero && (b->type == OBJ_INT || object_can_promote(OBJ_INT, b->type)))
        return object_ref(b);
    if (b == int_zero && (a->type == OBJ_INT || object_can_promote(OBJ_INT, a->type)))
        return object_ref(a);
    return nullptr;
}

static object *mixed_product(object *a, object *b);
static object *mixed_quotient(object *a, object *b);

static object *binary_nested(ops_binary op, object *a, object *b);

static object *binary(ops_binary op, object *a, object *b)
{
    if (!ops_nesting_enter()) return ops_nesting_error();
    object *result = binary_nested(op, a, b);
    ops_nesting_leave();
    return result;
}

/* Two machine INTs give a machine INT when the result fits (object_new_integer), any other
   pair a big INT, as the hooks and the mixed sums do; the nesting bound holds here too. */
object *ops_integer_words(char op, object *a, object *b)
{
    long x, y, z;
    if (!ops_integer_word(a, &x) || !ops_integer_word(b, &y) || a->tag || b->tag || math_error ||
        ops_nesting_depth >= OPS_MAX_NESTING)
        return nullptr;
    bool overflow = op == '+' ? __builtin_add_overflow(x, y, &z)
                  : op == '-' ? __builtin_sub_overflow(x, y, &z)
                              : __builtin_mul_overflow(x, y, &z);
    if (overflow) return nullptr;
    if (a->type == OBJ_INT && b->type == OBJ_INT) return object_new_integer(z);
    return object_new_bigint_word(z);
}

static object *binary_nested(ops_binary op, object *a, object *b)
{
    if (op <= OPS_MULTIPLY) {
        object *quick = ops_integer_words(op == OPS_ADD ? '+' : op == OPS_SUBTRACT ? '-' : '*', a, b);
        if (quick) return quick;
    }
    if (ops_rings_differ(a, b)) return ops_fail("OBJS_OF_DIFF_RINGS");
    if (op == OPS_ADD) {
        object *same = neutral_sum(a, b);
        if (same) return same;
    }
    if (a->type == b->type) {
        /* A free module over its zero submodule is a quotient like any other (R^2/0 is R^2). */
        if (op == OPS_DIVIDE && ops_type(a->type) && ops_type(a->type)->is_zero && a->type != OBJ_MODULE) {
            int zero = object_is_zero(b);
            if (math_error) return math_error_take();
            if (zero) return ops_fail("DIV_BY_ZERO");
        }
        return apply_same_type(op, a, b);
    }
    object *mixed = op == OPS_MULTIPLY ? mixed_product(a, b)
                  : op == OPS_DIVIDE   ? mixed_quotient(a, b)
                                       : ops_mixed_integer_sum(op, a, b);
    return mixed ? mixed : promote_and_apply(op, a, b);
}

object *ops_add(object *a, object *b)      { return binary(OPS_ADD, a, b); }
object *ops_subtract(object *a, object *b) { return binary(OPS_SUBTRACT, a, b); }
object *ops_multiply(object *a, object *b) { return binary(OPS_MULTIPLY, a, b); }
object *ops_divide(object *a, object *b)   { return binary(OPS_DIVIDE, a, b); }
object *ops_div(object *a, object *b)      { return binary(OPS_DIV, a, b); }
object *ops_mod(object *a, object *b)      { return binary(OPS_MOD, a, b); }

/* --- mixed products and quotients ---------------------------------------------------------------- */

/* The scalars of the mixed rules: numbers of every kind. */
static int is_scalar(int type)
{
    return type == OBJ_INT || type == OBJ_BIGINT || type == OBJ_RAT || type == OBJ_ZMOD ||
           type == OBJ_DOUBLE;
}

static int is_integer(int type) { return type == OBJ_INT || type == OBJ_BIGINT; }

/* A multiplier taken as a polynomial of the ring r; an ERROR when it does not convert. */
static object *as_poly(object *x, ring *r)
{
    return x->type == OBJ_POLY ? object_ref(x) : object_cast(object_ref(x), OBJ_POLY, r);
}

/* A VECTOR, IDEAL or MODULE times a POLY or a scalar, through the type's scale hook. */
static object *scale(object *holder, object *factor)
{
    const ops_type_hooks *hooks = ops_type(holder->type);
    if (!hooks || !hooks->scale) return ops_unavailable("product", holder->type);
    object *poly = as_poly(factor, holder->ring);
    if (poly->type == OBJ_ERROR) return poly;
    on_refusal release([poly] { object_release(poly); });
    object *result = hooks->scale(holder, poly);
    object_release(poly);
    return result;
}

static object *each_entry_times(object *list, object *factor)
{
    olist *products = olist_multiply_each((const olist *)list->value, factor);
    if (!products) return math_error_take();
    return list->type == OBJ_MAT ? object_new_mat(products) : object_new_list(products);
}

static int is_module_record(int type) { return type == OBJ_IDEAL || type == OBJ_MODULE; }
static int is_container(int type)
{
    return type == OBJ_VECTOR || is_module_record(type) || type == OBJ_LIST || type == OBJ_MAT;
}

/* The product rules for two types that differ, tried before promotion; null when none
 * applies. */
static object *mixed_product(object *a, object *b)
{
    int ta = a->type, tb = b->type;
    if (ta == OBJ_ZMOD && is_integer(tb)) return ops_zmod_times_integer(a, b);
    if (tb == OBJ_ZMOD && is_integer(ta)) return ops_zmod_times_integer(b, a);
    if (ta == OBJ_POLY && is_scalar(tb)) {
        object *p = as_poly(b, a->ring);
        on_refusal release([p] { object_release(p); });
        object *result = p->type == OBJ_ERROR ? object_ref(p) : ops_multiply(a, p);
        object_release(p);
        return result;
    }
    if (tb == OBJ_POLY && is_scalar(ta)) {
        object *p = as_poly(a, b->ring);
        on_refusal release([p] { object_release(p); });
        object *result = p->type == OBJ_ERROR ? object_ref(p) : ops_multiply(p, b);
        object_release(p);
        return result;
    }
    if (ta == OBJ_VECTOR && (tb == OBJ_POLY || is_scalar(tb))) return scale(a, b);
    if (tb == OBJ_VECTOR && (ta == OBJ_POLY || is_scalar(ta))) return scale(b, a);
    if (is_module_record(ta) && (tb == OBJ_POLY || (is_scalar(tb) && tb != OBJ_DOUBLE)))
        return scale(a, b);
    if (is_module_record(tb) && (ta == OBJ_POLY || is_scalar(ta))) return scale(b, a);
    if (is_module_record(ta) && is_module_record(tb)) {
        object *module = ta == OBJ_MODULE ? a : b, *ideal = ta == OBJ_MODULE ? b : a;
        const ops_type_hooks *hooks = ops_type(OBJ_MODULE);
        if (!hooks || !hooks->multiply) return ops_unavailable("product", OBJ_MODULE);
        return hooks->multiply(module, ideal);
    }
    int list_a = ta == OBJ_LIST || ta == OBJ_MAT, list_b = tb == OBJ_LIST || tb == OBJ_MAT;
    if (list_a && (tb == OBJ_POLY || tb == OBJ_RATFUN || is_scalar(tb))) return each_entry_times(a, b);
    if (list_b && (ta == OBJ_POLY || ta == OBJ_RATFUN || is_scalar(ta))) return each_entry_times(b, a);
    if (is_container(ta) || is_container(tb)) return ops_type_error(OPS_MULTIPLY, a, b);
    return nullptr;
}

/* The quotient rules for two types that differ; null when none applies. */
static object *mixed_quotient(object *a, object *b)
{
    if (a->type == OBJ_RING) {
        const ops_type_hooks *hooks = ops_type(OBJ_RING);
        if (b->type != OBJ_IDEAL) return ops_type_error(OPS_DIVIDE, a, b);
        if (!hooks || !hooks->quotient) return ops_unavailable("quotient", OBJ_RING);
        return hooks->quotient(a, b);
    }
    if (a->type != OBJ_VECTOR) return nullptr;
    if (b->type != OBJ_RAT && !is_integer(b->type) && b->type != OBJ_ZMOD)
        return ops_type_error(OPS_DIVIDE, a, b);
    object *inverse = object_ref(b);
    on_refusal release([&inverse] { object_release(inverse); });   /* ops_inverse leaves it when refused */
    ops_inverse(&inverse);
    if (inverse->type == OBJ_ERROR) return hand_over(inverse);
    object *result = ops_multiply(a, inverse);
    object_release(inverse);
    return result;
}
