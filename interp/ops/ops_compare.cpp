// Equality and order of values.
#include <cstring>

#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/named_list.h"
#include "interp/ops/ops_internal.h"
#include "interp/values/promote.h"
#include "interp/values/ufun.h"

static int cannot_compare(const object *a, const char *text, const object *b)
{
    math_error_set(error_cannot_cast("CANNOT_COMPARE", a->type, text, b->type));
    return 0;
}

/* Converts one of two values of related types to the other's type (the left one when it
 * can) and compares again; 0 with math_error set when the conversion fails. */
static int compare_promoted(int (*compare)(object *, object *), object *a, object *b)
{
    int convert_left = object_can_promote(a->type, b->type);
    ring *r = a->ring ? a->ring : b->ring;
    object *converted = object_cast(object_ref(convert_left ? a : b), convert_left ? b->type : a->type, r);
    if (converted->type == OBJ_ERROR) {
        math_error_set(converted);
        return 0;
    }
    int result = convert_left ? compare(converted, b) : compare(a, converted);
    object_release(converted);
    return result;
}

static int related(int ta, int tb) { return object_can_promote(ta, tb) || object_can_promote(tb, ta); }

/* --- equality --------------------------------------------------------------------------- */

static int type_equal(const object *a, const object *b)
{
    if (a->value != b->value) return 0;
    return a->value != OBJ_TAGGED || (a->tag && b->tag && std::strcmp(a->tag, b->tag) == 0);
}

/* Two texts that may be absent: equal when both are absent or both hold the same text. */
static int same_text(const char *x, const char *y)
{
    return x == y || (x && y && std::strcmp(x, y) == 0);
}

/* The same function of the same package, whatever became of its definition since. */
static int function_equal(const ufun *f, const ufun *g)
{
    return same_text(f->package, g->package) && same_text(f->name, g->name);
}

static int equal_same_type(object *a, object *b)
{
    switch (a->type) {
    case OBJ_TYPE:   return type_equal(a, b);
    case OBJ_BOOL:   return a->value == b->value;
    case OBJ_RECORD: return record_equal((named_list)a->value, (named_list)b->value);
    case OBJ_FUNCTION: return function_equal((const ufun *)a->value, (const ufun *)b->value);
    default: break;
    }
    const ops_type_hooks *hooks = ops_type(a->type);
    if (hooks && hooks->equal) return hooks->equal(a, b);
    if (!hooks && ops_is_algebra_type(a->type)) {   /* all of them have an equality */
        math_error_set(ops_unavailable("equality", a->type));
        return 0;
    }
    return cannot_compare(a, " with ", b);
}

static int equal_nested(object *a, object *b);

int ops_equal(object *a, object *b)
{
    if (!ops_nesting_enter()) {
        math_error_set(ops_nesting_error());
        return 0;
    }
    int equal = equal_nested(a, b);
    ops_nesting_leave();
    return equal;
}

static int equal_nested(object *a, object *b)
{
    long x, y;
    if (!a->tag && !b->tag && !math_error && ops_integer_word(a, &x) && ops_integer_word(b, &y)) return x == y;
    if (ops_rings_differ(a, b)) return 0;
    if (a->type == OBJ_NULL || b->type == OBJ_NULL) return a->type == b->type;
    if (!(a->type == OBJ_TYPE && b->type == OBJ_TYPE) && !object_same_tag(a, b)) return 0;
    if (a->type == b->type) return equal_same_type(a, b);
    if (!related(a->type, b->type)) return 0;
    return compare_promoted(ops_equal, a, b);
}

int record_equal(named_list a, named_list b)
{
    const named_list_entry *x = a->next, *y = b->next;
    for (; x && y; x = x->next, y = y->next)
        if (std::strcmp(x->name, y->name) != 0 || !ops_equal(*x->slot, *y->slot)) return 0;
    return !x && !y;
}

/* --- order -------------------------------------------------------------------------------- */

static int less_same_type(object *a, object *b)
{
    if (a->type == OBJ_TYPE) return object_can_promote((int)a->value, (int)b->value);
    const ops_type_hooks *hooks = ops_type(a->type);
    if (hooks && hooks->less) return hooks->less(a, b);
    if (!hooks && ops_is_algebra_type(a->type) && a->type != OBJ_RATFUN) {
        math_error_set(ops_unavailable("order", a->type));
        return 0;
    }
    return cannot_compare(a, "<", b);
}

int ops_less(object *a, object *b)
{
    long x, y;   /* integers that fit a word, whatever their kinds and tags */
    if (!math_error && ops_integer_word(a, &x) && ops_integer_word(b, &y)) return x < y;
    /* an order (or a containment) between values of two rings is no question with an answer */
    if (ops_rings_differ(a, b)) {
        math_error_set(error_by_name("OBJS_OF_DIFF_RINGS"));
        return 0;
    }
    if (a->type == b->type) return less_same_type(a, b);
    if (!related(a->type, b->type)) return cannot_compare(a, "<", b);
    return compare_promoted(ops_less, a, b);
}
