// Operators on containers: heads and tails, appending and removing, joining, components,
// lengths, storage sizes and membership.
#include <climits>
#include <cstring>
#include <vector>

#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"
#include "interp/values/named_list.h"
#include "interp/values/olist.h"
#include "interp/ops/ops.h"
#include "interp/ops/ops_internal.h"
#include "interp/eval/panel.h"
#include "interp/base/strings.h"

static olist *list_of(const object *obj) { return (olist *)obj->value; }

static object *null_result(void) { return object_ref(null_object); }

/* The types whose length, size and components the algebra supplies through the hooks
 * it registers; until it has, they answer UNAVAILABLE, never a wrong number. */
static int awaits_algebra(int type)
{
    return type == OBJ_POLY || type == OBJ_VECTOR || type == OBJ_IDEAL ||
           type == OBJ_MODULE || type == OBJ_RATFUN;
}

static const ops_type_hooks *algebra_hooks(int type)
{
    return awaits_algebra(type) ? ops_type(type) : nullptr;
}

/* --- heads, tails, appending and removing ------------------------------------------ */

object *ops_head(object *list)
{
    if (list->type != OBJ_LIST) return error_by_name("BAD_PARAMS");
    if (list_of(list)->count == 0) return error_by_name("CANNOT_APPLY_TO_EMPTY");
    return object_ref(olist_get(list_of(list), 1));
}

object *ops_tail(object *list)
{
    if (list->type != OBJ_LIST) return error_by_name("BAD_PARAMS");
    if (list_of(list)->count == 0) return error_by_name("CANNOT_APPLY_TO_EMPTY");
    olist *tail = olist_tail(list_of(list));
    return tail ? object_new_list(tail) : math_error_take();
}

object *ops_append(object *list, object *item)
{
    if (list->type != OBJ_LIST) return error_by_name("EXPECTED_LIST");
    list->value = (intptr_t)olist_append(list_of(list), object_ref(item));
    return null_result();
}

object *ops_remove(object *list, int i)
{
    if (list->type != OBJ_LIST) return error_by_name("EXPECTED_LIST");
    olist_remove(list_of(list), i);
    return math_error ? math_error_take() : null_result();
}

/* --- joining -------------------------------------------------------------------------- */

/* Lists and matrices lend their items where they stand (a copy first would take a
 * reference to each item twice); anything else is converted into a list of its own. */
static const olist *concat_part(object *value, olist **made)
{
    if (value->type == OBJ_LIST || value->type == OBJ_MAT) return list_of(value);
    *made = object_take_as_olist(object_ref(value));
    return *made;
}

/* Items joined per poll: taking a reference touches each item, a cache miss apiece. */
enum { CONCAT_POLL_ITEMS = 4096 };

static object *concat_lists(object *const *values, int n)
{
    std::vector<olist *> made(n, nullptr);
    std::vector<const olist *> parts(n, nullptr);
    long long total = 0;
    for (int i = 0; i < n && !math_error; i++) {
        parts[i] = concat_part(values[i], &made[i]);
        if (parts[i]) total += parts[i]->count;
    }
    olist *both = nullptr;
    if (!math_error && total > INT_MAX) math_error_set(error_by_name("TOO_BIG"));
    else if (!math_error) both = olist_new((int)total);
    int k = 0;
    for (int i = 0; both && i < n; i++)
        for (int j = 0; both && j < parts[i]->count; j++, k++) {
            if (k % CONCAT_POLL_ITEMS == 0 && interrupt_pending()) {
                olist_free(both);   /* the slots not yet filled are null */
                both = nullptr;
                math_error_interrupted();
                break;
            }
            both->items[k] = object_ref(parts[i]->items[j]);
        }
    for (olist *list : made) olist_free(list);
    return both ? object_new_list(both) : math_error_take();
}

object *ops_concat(object *const *values, int n)
{
    if (n == 0) return object_new_list(olist_new(0));
    if (n == 1) return object_ref(values[0]);   /* one value of any type is its own join */
    if (values[0]->type != OBJ_STRING) return concat_lists(values, n);
    char *text = string_dup((const char *)values[0]->value);
    on_refusal undo([&text] { string_free(text); });
    for (int i = 1; i < n; i++) {
        char *joined = values[i]->type == OBJ_STRING ? string_concat(text, (const char *)values[i]->value) : nullptr;
        string_free(hand_over(text));
        if (!joined) return error_by_name(values[i]->type == OBJ_STRING ? "TOO_BIG" : "BAD_PARAMS");
        text = joined;
    }
    return object_new_string(hand_over(text));
}

/* --- components ----------------------------------------------------------------------- */

static object *string_component(const char *text, int i)
{
    char one[2] = {text[i - 1], '\0'};
    return object_new_string(string_dup(one));
}

static object *rat_component(mpq_srcptr q, int i)
{
    return object_new_bigint(bigint_copy(i == 1 ? mpq_numref(q) : mpq_denref(q)));
}

static object *zmod_component(const zpvalue *pair, int i)
{
    return object_new_int(i == 1 ? zpvalue_symmetric(pair) : pair->p);
}

/* The caller has checked 1 <= i <= ops_len(x); the check is repeated so that a careless
 * caller gets an error rather than a read outside the value. */
object *ops_component(object *x, int i)
{
    if (x->type == OBJ_VECTOR) {
        const ops_type_hooks *hooks = algebra_hooks(x->type);
        if (!hooks || !hooks->component) return error_with_detail("UNAVAILABLE", "Comp");
    }
    int len = ops_len(x);
    if (math_error) {
        object_release(math_error_take());
        return error_by_name("BAD_PARAMS");
    }
    if (i < 1) return error_by_name("INDEX_NEG");
    if (i > len) return error_by_name("INDEX_TOO_BIG");
    switch (x->type) {
    case OBJ_STRING: return string_component((const char *)x->value, i);
    case OBJ_PANEL:  return object_new_int(panel_option_value((const panel *)x->value, i));
    case OBJ_LIST:
    case OBJ_MAT:    return object_ref(olist_get(list_of(x), i));
    case OBJ_RAT:    return rat_component((mpq_srcptr)x->value, i);
    case OBJ_ZMOD:   return zmod_component((const zpvalue *)x->value, i);
    case OBJ_VECTOR: return algebra_hooks(x->type)->component(x, i);
    default:         return error_by_name("BAD_PARAMS");
    }
}

/* --- lengths and sizes ------------------------------------------------------------------ */

int ops_len(object *x)
{
    switch (x->type) {
    case OBJ_INT:
    case OBJ_BIGINT: return 1;
    case OBJ_RAT:
    case OBJ_ZMOD:   return 2;
    case OBJ_LIST:
    case OBJ_MAT:    return list_of(x)->count;
    case OBJ_STRING: {
        size_t n = strlen((const char *)x->value);
        if (n <= INT_MAX) return (int)n;
        math_error_set(error_by_name("TOO_BIG"));
        return -1;
    }
    case OBJ_PANEL:  return ((const panel *)x->value)->count;
    default:
        break;
    }
    const ops_type_hooks *hooks = algebra_hooks(x->type);
    if (hooks && hooks->len) return hooks->len(x);
    if (awaits_algebra(x->type)) math_error_set(error_with_detail("UNAVAILABLE", "Len"));
    else math_error_set(error_cannot_apply("Len", x->type));
    return -1;
}

static long long size_of_entries(const olist *list);

static long long size_of_record(const named_list_entry *list)
{
    long long sum = 0;
    for (const named_list_entry *e = list->next; e; e = e->next) sum += ops_size(*e->slot);
    return sum;
}

/* An entry without a size counts 0 and leaves its error pending; the sum goes on, so
 * the last such entry names the error. */
long long ops_size(object *x)
{
    switch (x->type) {
    case OBJ_INT:
    case OBJ_COEFF:  return 1;
    case OBJ_BIGINT: return (long long)mpz_size((mpz_srcptr)x->value);
    case OBJ_RAT: {
        mpq_srcptr q = (mpq_srcptr)x->value;
        return (long long)(mpz_size(mpq_numref(q)) + mpz_size(mpq_denref(q)));
    }
    case OBJ_STRING: return (long long)strlen((const char *)x->value);
    case OBJ_LIST:
    case OBJ_MAT:
    case OBJ_RECORD: {
        if (!ops_nesting_enter()) {
            math_error_set(ops_nesting_error());
            return 0;
        }
        long long sum = x->type == OBJ_RECORD ? size_of_record((const named_list_entry *)x->value)
                                              : size_of_entries(list_of(x));
        ops_nesting_leave();
        return sum;
    }
    default:
        break;
    }
    /* Ideals and modules have no storage measure: they answer like any type without one. */
    bool measured = x->type != OBJ_IDEAL && x->type != OBJ_MODULE && awaits_algebra(x->type);
    const ops_type_hooks *hooks = measured ? algebra_hooks(x->type) : nullptr;
    if (hooks && hooks->size) return hooks->size(x);
    if (measured) math_error_set(error_with_detail("UNAVAILABLE", "Size"));
    else math_error_set(error_cannot_apply("Size", x->type));
    return 0;
}

static long long size_of_entries(const olist *list)
{
    long long sum = 0;
    for (int i = 1; i <= list->count; i++) sum += ops_size(olist_get(list, i));
    return sum;
}

/* --- membership ------------------------------------------------------------------------ */

int ops_is_in(object *a, object *b)
{
    if (b->type == OBJ_LIST) return olist_contains(list_of(b), a);   /* unequal where incomparable */
    if (b->type == OBJ_STRING && a->type == OBJ_STRING)
        return strstr((const char *)b->value, (const char *)a->value) != nullptr;
    math_error_set(error_by_name("BAD_PARAMS"));
    return 0;
}
