// Element-wise operations on object lists: sums, differences, scalings, negation, equality.
#include "interp/base/pool.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/values/olist.h"
#include "interp/ops/ops.h"
#include "interp/values/promote.h"
#include "interp/eval/toplevel.h"

/* Entry by entry a op b; the first failing entry's ERROR goes to math_error. */
static olist *olist_pairwise(const olist *a, const olist *b, object *(*op)(object *, object *))
{
    if (a->count != b->count) {
        err_set_detail(nullptr);
        math_error_set(error_by_name("OLIST_SIZE"));
        return nullptr;
    }
    olist *result = olist_new(a->count);
    if (!result) return nullptr;
    on_refusal drop([&] { olist_free(result); });
    for (int i = 1; i <= a->count; i++) {
        object *value = interrupt_pending() ? error_interrupted() : op(olist_get(a, i), olist_get(b, i));
        if (value->type == OBJ_ERROR) {
            olist_free(result);   /* the slots not yet filled are null */
            math_error_set(value);
            return nullptr;
        }
        olist_put(result, i, value);
    }
    return result;
}

olist *olist_add(const olist *a, const olist *b)      { return olist_pairwise(a, b, ops_add); }
olist *olist_subtract(const olist *a, const olist *b) { return olist_pairwise(a, b, ops_subtract); }

/* An entry whose value is too big to make (or too deeply nested to reach) fails the whole
 * list: left in its slot, the ERROR would pass for an entry of a value that does not exist.
 * So does an interruption, which stops the rest of the list.  Then 1, with the list freed
 * and the error pending. */
static int refused_entry(olist *result, object *value)
{
    if (!error_is(value, "TOO_BIG") && !error_is(value, "INTERRUPTED")) return 0;
    olist_free(result);   /* the slots not yet filled are null */
    math_error_set(value);
    return 1;
}

/* Every entry times obj (the entry on the left); a failing product stays as its entry. */
olist *olist_multiply_each(const olist *list, object *obj)
{
    olist *result = olist_new(list->count);
    on_refusal drop([&] { olist_free(result); });
    for (int i = 1; result && i <= list->count; i++) {
        object *value = interrupt_pending() ? error_interrupted() : ops_multiply(olist_get(list, i), obj);
        if (refused_entry(result, value)) return nullptr;
        olist_put(result, i, value);
    }
    return result;
}

/* A failing negation stays as its entry. */
olist *olist_negate_each(const olist *list)
{
    olist *result = olist_new(list->count);
    on_refusal drop([&] { olist_free(result); });
    for (int i = 1; result && i <= list->count; i++) {
        object *value = interrupt_pending() ? error_interrupted() : ops_negate(olist_get(list, i));
        if (refused_entry(result, value)) return nullptr;
        olist_put(result, i, value);
    }
    return result;
}

static int comparable(const object *a, const object *b)
{
    return a->type == b->type || object_can_promote(a->type, b->type) ||
           object_can_promote(b->type, a->type);
}

int olist_equal(const olist *a, const olist *b)
{
    if (a->count != b->count) return 0;
    for (int i = 1; i <= a->count; i++) {
        object *x = olist_get(a, i), *y = olist_get(b, i);
        if (!comparable(x, y) || !ops_equal(x, y)) return 0;
    }
    return 1;
}

/* Entries that cannot be compared with obj count as unequal. */
int olist_contains(const olist *list, const object *obj)
{
    for (int i = 1; i <= list->count; i++) {
        if (ops_equal(olist_get(list, i), const_cast<object *>(obj))) return 1;
        /* incomparable counts as unequal; a comparison too deep to make stays pending */
        if (math_error && error_is(math_error, "TOO_BIG")) return 0;
        if (math_error) object_release(math_error_take());
    }
    return 0;
}
