// Typed constructors and takers: wrapping a payload in a value and taking it out again.
#include "interp/values/convert.h"

#include <climits>
#include <new>

#include "algebra/groebner/vlist.h"
#include "algebra/poly.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

/* --- typed constructors ------------------------------------------------------------- */

/* The payload is taken also when the value cannot be made: a refused allocation frees it
   (a product of many terms would otherwise stay with nobody). */
object *object_wrap(int type, intptr_t payload, ring *r)
{
    object *obj;
    try {
        obj = object_new(type, nullptr, r);
    } catch (const std::bad_alloc &) {
        const object_payload_ops *ops = object_payload((objtype)type);
        if (ops && ops->free && payload) ops->free(payload, r);
        throw;
    }
    object_set_value(obj, payload);
    return obj;
}

/* What object_wrap makes of a type that needs no ring, field by field: the integers are
   made too often to go through the general checks, or through a guard. */
static object *wrap_number(objtype type, intptr_t payload)
{
    object *obj = undo_if_refused([] { return rum_new<object>(); }, [=] {   /* the payload was to be taken */
        if (type == OBJ_BIGINT) bigint_free((mpz_ptr)payload);
    });
    obj->tag = nullptr;
    obj->type = type;
    obj->ring = nullptr;
    obj->value = payload;
    obj->refcount = 1;
    return obj;
}

object *object_new_int(int n)                         { return wrap_number(OBJ_INT, n); }
object *object_new_zmod(zpvalue *pair)                { return object_wrap(OBJ_ZMOD, (intptr_t)pair, nullptr); }
object *object_new_double(double *d)                  { return object_wrap(OBJ_DOUBLE, (intptr_t)d, nullptr); }
object *object_new_rat(mpq_ptr q)                     { return object_wrap(OBJ_RAT, (intptr_t)q, nullptr); }
object *object_new_bigint(mpz_ptr z)                  { return wrap_number(OBJ_BIGINT, (intptr_t)z); }
object *object_new_cterm(node *n)                     { return object_wrap(OBJ_CTERM, (intptr_t)n, nullptr); }
object *object_new_device(device *dev)                { return object_wrap(OBJ_DEVICE, (intptr_t)dev, nullptr); }
object *object_new_function(ufun *f)                  { return object_wrap(OBJ_FUNCTION, (intptr_t)f, nullptr); }
object *object_new_ring(ring *r)                      { return object_wrap(OBJ_RING, (intptr_t)r, nullptr); }
object *object_new_panel(panel *p)                    { return object_wrap(OBJ_PANEL, (intptr_t)p, nullptr); }
object *object_new_poly(poly *p, ring *r)             { return object_wrap(OBJ_POLY, (intptr_t)p, r); }
object *object_new_coeff(coeff c, ring *r)            { return object_wrap(OBJ_COEFF, c, r); }
object *object_new_ratfun(ratfun *f, ring *r)         { return object_wrap(OBJ_RATFUN, (intptr_t)f, r); }
object *object_new_vector(mvec *v, ring *r)           { return object_wrap(OBJ_VECTOR, (intptr_t)v, r); }
object *object_new_string(char *text)                 { return object_wrap(OBJ_STRING, (intptr_t)text, nullptr); }
object *object_new_error(char *message)               { return object_wrap(OBJ_ERROR, (intptr_t)message, nullptr); }
object *object_new_module(module_rec *m, ring *r)     { return object_wrap(OBJ_MODULE, (intptr_t)m, r); }
object *object_new_ideal(module_rec *m, ring *r)      { return object_wrap(OBJ_IDEAL, (intptr_t)m, r); }
object *object_new_record(named_list_entry *list)     { return object_wrap(OBJ_RECORD, (intptr_t)list, nullptr); }
object *object_new_list(olist *list)                  { return object_wrap(OBJ_LIST, (intptr_t)list, nullptr); }
object *object_new_mat(olist *rows)                   { return object_wrap(OBJ_MAT, (intptr_t)rows, nullptr); }

/* A null vector list becomes a new empty one. */
object *object_new_vlist(vlist *l, ring *r)           { return object_wrap(OBJ_VLIST, (intptr_t)(l ? l : vlist_new()), r); }

object *object_new_bool(int b)
{
    return b == 0 || b == 1 ? object_wrap(OBJ_BOOL, b, nullptr) : nullptr;
}

/* A TYPE value never holds the machine INT: both integer kinds are the type INT. */
object *object_new_type(int type, const char *tag_name)
{
    if (tag_name) {
        object *obj = object_new(OBJ_TYPE, tag_name, nullptr);
        object_set_value(obj, OBJ_TAGGED);
        return obj;
    }
    return object_wrap(OBJ_TYPE, type == OBJ_INT ? OBJ_BIGINT : type, nullptr);
}

object *object_new_integer(long long n)
{
    if (n >= INT_MIN && n <= INT_MAX) return object_new_int((int)n);
    return object_new_bigint(bigint_from_int((long)n));
}

/* The big INTs of the numbers met most (counters, indices, small sums) are made once and
   shared like any value: a result among them costs no allocation.  A shared value always
   has another holder besides the table, so nobody takes its payload out or changes it. */
enum { SHARED_BIGINT_MIN = -1024, SHARED_BIGINT_MAX = 16383 };
static object *shared_bigints[SHARED_BIGINT_MAX - SHARED_BIGINT_MIN + 1];

object *object_new_bigint_word(long n)
{
    if (n >= SHARED_BIGINT_MIN && n <= SHARED_BIGINT_MAX) {
        object *&shared = shared_bigints[n - SHARED_BIGINT_MIN];
        if (!shared) shared = object_new_bigint(bigint_from_int(n));
        return object_ref(shared);
    }
    return object_new_bigint(bigint_from_int(n));
}

/* The numbers below this one are made at start-up and kept: they lie low in the heap among
   the session's first records.  Made later, the 0 of "X := 0" would lie among the blocks of
   the large value it replaces, and keep the heap's end from coming back once it is freed. */
enum { SHARED_BIGINT_KEPT = 256 };

void object_shared_bigints_init(void)
{
    for (long n = 0; n < SHARED_BIGINT_KEPT; n++) object_release(object_new_bigint_word(n));
}

/* The others lie where the heap stood when each number was first met, often deep in a large
   computation: kept, they would hold the heap's end up after its memory is freed. */
void object_shared_bigints_drop(void)
{
    for (long n = SHARED_BIGINT_MIN; n <= SHARED_BIGINT_MAX; n++) {
        if (n >= 0 && n < SHARED_BIGINT_KEPT) continue;
        object *&shared = shared_bigints[n - SHARED_BIGINT_MIN];
        object_release(shared);
        shared = nullptr;
    }
}

/* --- takers --------------------------------------------------------------------------- */

/* The payload of obj for the caller: moved out when the caller held the only reference,
 * otherwise a copy by the type's rule (counted payloads: count +1). Consumes obj. */
/* The value is taken also when its copy is refused memory. */
intptr_t object_take_payload(object *obj, ring *r)
{
    intptr_t value = obj->value;
    if (obj->refcount == 1) {
        object_clear(obj);
    } else {
        on_refusal release([obj] { object_release(obj); });
        const object_payload_ops *ops = object_payload(obj->type);
        if (!ops) value = 0;
        else if (ops->share) value = ops->share(value);
        else value = ops->copy(value, r ? r : obj->ring);
    }
    object_release(obj);
    return value;
}

/* The payload of an object of the expected type; any other type (or null) is refused
 * with EXPECTED, released, and gives 0. */
static intptr_t take_typed(object *obj, int type, ring *r)
{
    if (obj && obj->type == type) return object_take_payload(obj, r);
    math_error_set(error_expected(type, obj ? obj->type : OBJ_NULL));
    object_release(obj);
    return 0;
}

/* Callers test the type first; a value that is not a coefficient is an internal fault,
 * reported as such and never turned into a coefficient. */
coeff object2coeff(object *obj)
{
    if (!obj || obj->type != OBJ_COEFF) {
        math_error_set(error_internal("object2coeff"));
        object_release(obj);
        return 0;
    }
    return object_take_payload(obj, obj->ring);
}

object *object_coeff_to_poly(object *obj, ring *r)
{
    coeff c = object2coeff(obj);
    if (math_error) return nullptr;
    return object_new_poly(poly_from_coeff(c, r), r);
}

poly *object_take_poly(object *obj, ring *r)       { return (poly *)take_typed(obj, OBJ_POLY, r); }
ratfun *object_take_ratfun(object *obj, ring *r)   { return (ratfun *)take_typed(obj, OBJ_RATFUN, r); }
mvec *object_take_vector(object *obj, ring *r)     { return (mvec *)take_typed(obj, OBJ_VECTOR, r); }
vlist *object_take_vlist(object *obj, ring *r)     { return (vlist *)take_typed(obj, OBJ_VLIST, r); }
zpvalue *object_take_zmod(object *obj)             { return (zpvalue *)take_typed(obj, OBJ_ZMOD, nullptr); }
double *object_take_double(object *obj)            { return (double *)take_typed(obj, OBJ_DOUBLE, nullptr); }
olist *object_take_olist(object *obj)              { return (olist *)take_typed(obj, OBJ_LIST, nullptr); }
olist *object_take_mat(object *obj)                { return (olist *)take_typed(obj, OBJ_MAT, nullptr); }
device *object_take_device(object *obj)            { return (device *)take_typed(obj, OBJ_DEVICE, nullptr); }
ufun *object_take_function(object *obj)            { return (ufun *)take_typed(obj, OBJ_FUNCTION, nullptr); }
ring *object_take_ring(object *obj)                { return (ring *)take_typed(obj, OBJ_RING, nullptr); }
char *object_take_error_text(object *obj)          { return (char *)take_typed(obj, OBJ_ERROR, nullptr); }

named_list_entry *object_take_record(object *obj)
{
    return (named_list_entry *)take_typed(obj, OBJ_RECORD, nullptr);
}

module_rec *object_take_module(object *obj)
{
    if (obj && obj->type == OBJ_IDEAL) return (module_rec *)object_take_payload(obj, nullptr);
    return (module_rec *)take_typed(obj, OBJ_MODULE, nullptr);
}

char *object_take_string(object *obj)
{
    if (obj && obj->type == OBJ_STRING) return (char *)object_take_payload(obj, nullptr);
    object_release(obj);
    return string_dup("");
}

panel *object_take_panel(object *obj)
{
    panel *p = obj && obj->type == OBJ_PANEL ? (panel *)obj->value : nullptr;
    object_release(obj);
    return p;
}

int object_take_indet(object *obj)
{
    int index = obj && obj->type == OBJ_POLY ? poly_indet_index((const poly *)obj->value, obj->ring) : -1;
    object_release(obj);
    if (index < 0) math_error_set(error_by_name("EXPECTED_INDET"));
    return index;
}

intptr_t object_take_word(object *obj)
{
    intptr_t word = obj->value;
    object_release(obj);
    return word;
}

int object_take_bool(object *obj)
{
    if (obj && obj->type == OBJ_BOOL) return (int)object_take_word(obj);
    math_error_set(error_cannot_cast("CANNOT_CAST", obj ? obj->type : OBJ_NULL, " to ", OBJ_BOOL));
    object_release(obj);
    return 2;
}

object *error_cannot_cast(const char *code, int from, const char *text, int to)
{
    err_set_detailf("%s%s%s", object_type_name(from), text, object_type_name(to));
    return error_by_name(code);
}
