// The value record of the interpreter: type codes, shared values and reference counting.
#include "interp/values/object.h"

#include <cstring>
#include <new>

#include "algebra/bignum.h"
#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/base/frontend.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/base/pool.h"
#include "interp/base/release_later.h"
#include "interp/base/strings.h"

object *break_marker  = nullptr;
object *return_marker = nullptr;
object *null_object   = nullptr;
object *int_zero      = nullptr;
object *int_one       = nullptr;

/* --- type names ------------------------------------------------------------------ */

/* ORDER OBJTYPE: one name per code. */
static const char *const type_names[] = {
    "NULL", "TYPE", "COEFF", "RING", "POLY", "BOOL", "CTERM", "INT", "PSERIES", "VECTOR",
    "???", "STRING", "IDEAL", "MODULE", "PANEL", "LIST", "MAT", "RATFUN", "INT", "RAT",
    "ERROR", "RECORD", "ZMOD", "DOUBLE", "TAGGED", "DEVICE", "???", "FUNCTION",
};
static_assert(sizeof type_names / sizeof type_names[0] == OBJ_TYPE_COUNT, "ORDER OBJTYPE");

const char *object_type_name(int type)
{
    return type >= 0 && type < OBJ_TYPE_COUNT ? type_names[type] : "???";
}

/* Codes that no value may have. */
static int type_is_refused(int type)
{
    return type < 0 || type >= OBJ_TYPE_COUNT || type == OBJ_TAGGED || type == OBJ_UNUSED26;
}

int object_is_ring_dependent(int type)
{
    switch (type) {
    case OBJ_COEFF: case OBJ_POLY: case OBJ_VECTOR: case OBJ_VLIST:
    case OBJ_IDEAL: case OBJ_MODULE: case OBJ_RATFUN:
        return 1;
    default:
        return 0;
    }
}

static void report_internal(const char *where)
{
    math_error_set(error_internal(where));
}

/* --- payload operations by type ------------------------------------------------------ */

static void     free_nothing(intptr_t, ring *) {}
static intptr_t copy_word(intptr_t v, ring *) { return v; }

static void free_coeff(intptr_t v, ring *r)
{
    coeff c = v;
    if (r && r->ops.clear) r->ops.clear(&c);
}
static intptr_t copy_coeff(intptr_t v, ring *r)
{
    if (!r || !r->ops.copy) return v;   /* word-valued families own nothing */
    coeff c;
    r->ops.init(&c);
    r->ops.copy(&c, v);
    return c;
}

static void     free_ring(intptr_t v, ring *)    { ring_release((ring *)v); }
static intptr_t copy_ring(intptr_t v, ring *)    { return (intptr_t)ring_ref((ring *)v); }
static void     free_node(intptr_t v, ring *)    { node_free((node *)v); }
static intptr_t copy_node(intptr_t v, ring *)    { return (intptr_t)node_copy((node *)v); }
static void     free_string(intptr_t v, ring *)  { string_free((char *)v); }
static intptr_t copy_string(intptr_t v, ring *)  { return (intptr_t)string_dup((char *)v); }
static void     free_olist(intptr_t v, ring *)   { olist_free((olist *)v); }
static intptr_t copy_olist(intptr_t v, ring *)   { return (intptr_t)olist_copy((olist *)v); }
static void     free_bigint(intptr_t v, ring *)  { bigint_free((mpz_ptr)v); }
static intptr_t copy_bigint(intptr_t v, ring *)  { return (intptr_t)bigint_copy((mpz_ptr)v); }
static void     free_bigrat(intptr_t v, ring *)  { bigrat_free((mpq_ptr)v); }
static intptr_t copy_bigrat(intptr_t v, ring *)  { return (intptr_t)bigrat_copy((mpq_ptr)v); }
static void     free_record(intptr_t v, ring *)  { env_free((named_list)v); }
static intptr_t copy_record(intptr_t v, ring *)  { return (intptr_t)env_copy((named_list)v); }
static void     free_zmod(intptr_t v, ring *)    { zpvalue_free((zpvalue *)v); }
static intptr_t copy_zmod(intptr_t v, ring *)    { return (intptr_t)zpvalue_copy2((zpvalue *)v); }
static void     free_double(intptr_t v, ring *)  { double_free((double *)v); }
static intptr_t copy_double(intptr_t v, ring *)  { return (intptr_t)double_copy((double *)v); }
static void     free_device(intptr_t v, ring *)  { dev_release((device *)v); }
static intptr_t copy_device(intptr_t v, ring *)  { return (intptr_t)dev_ref((device *)v); }
static intptr_t share_ring(intptr_t v)           { return (intptr_t)ring_ref((ring *)v); }
static intptr_t share_device(intptr_t v)         { return (intptr_t)dev_ref((device *)v); }

/* A type whose module has not registered its operations: its payload is left alone
 * (a leak is better than freeing what we cannot read), and a copy is refused. */
static intptr_t copy_unregistered(intptr_t, ring *)
{
    report_internal("object_set_duplicate_value");
    return 0;
}

/* Printing trees are made in the conversion module (object_to_node); the table only
 * carries the release and copy rules, and the trees of registered types. */
static constexpr object_payload_ops ops_word       = {free_nothing, copy_word, nullptr, nullptr};
static constexpr object_payload_ops ops_unregister = {free_nothing, copy_unregistered, nullptr, nullptr};

/* ORDER OBJTYPE */
static object_payload_ops payload_table[OBJ_TYPE_COUNT] = {
    /* NULL     */ ops_word,
    /* TYPE     */ ops_word,
    /* COEFF    */ {free_coeff,   copy_coeff,  nullptr,      nullptr},
    /* RING     */ {free_ring,    copy_ring,   share_ring,   nullptr},
    /* POLY     */ ops_unregister,
    /* BOOL     */ ops_word,
    /* CTERM    */ {free_node,    copy_node,   nullptr,      nullptr},
    /* INT      */ ops_word,
    /* PSERIES  */ ops_unregister,
    /* VECTOR   */ ops_unregister,
    /* VLIST    */ ops_unregister,
    /* STRING   */ {free_string,  copy_string, nullptr,      nullptr},
    /* IDEAL    */ ops_unregister,
    /* MODULE   */ ops_unregister,
    /* PANEL    */ ops_word,                                /* panels are not owned */
    /* LIST     */ {free_olist,   copy_olist,  nullptr,      nullptr},
    /* MAT      */ {free_olist,   copy_olist,  nullptr,      nullptr},
    /* RATFUN   */ ops_unregister,
    /* BIGINT   */ {free_bigint,  copy_bigint, nullptr,      nullptr},
    /* RAT      */ {free_bigrat,  copy_bigrat, nullptr,      nullptr},
    /* ERROR    */ {free_string,  copy_string, nullptr,      nullptr},
    /* RECORD   */ {free_record,  copy_record, nullptr,      nullptr},
    /* ZMOD     */ {free_zmod,    copy_zmod,   nullptr,      nullptr},
    /* DOUBLE   */ {free_double,  copy_double, nullptr,      nullptr},
    /* TAGGED   */ ops_word,                                /* refused before use */
    /* DEVICE   */ {free_device,  copy_device, share_device, nullptr},
    /* 26       */ ops_word,                                /* refused before use */
    /* FUNCTION */ ops_unregister,
};

void object_register_payload(objtype type, const object_payload_ops *ops)
{
    if (!type_is_refused(type)) payload_table[type] = *ops;
}

const object_payload_ops *object_payload(objtype type)
{
    return type_is_refused(type) ? nullptr : &payload_table[type];
}

/* --- creation, duplication and release ---------------------------------------------- */

/* Values are made by the million: the refusals here are handlers, not guards. */
object *object_new(int type, const char *tag, ring *r)
{
    object *obj = rum_new<object>();
    obj->tag = tag ? undo_if_refused([tag] { return string_dup(tag); }, [obj] { rum_delete(obj); }) : nullptr;
    obj->type = OBJ_NULL;
    obj->ring = nullptr;
    obj->value = 0;
    obj->refcount = 1;
    if (type_is_refused(type)) {
        report_internal("object_set_value");
        return obj;
    }
    obj->type = (objtype)type;
    if (object_is_ring_dependent(type)) obj->ring = ring_ref(r);
    return obj;
}

void object_set_value(object *obj, intptr_t word)
{
    if (type_is_refused(obj->type)) {
        report_internal("object_set_value");
        return;
    }
    obj->value = obj->type == OBJ_NULL ? 0 : word;
}

void object_set_duplicate_value(object *obj, intptr_t word, ring *r)
{
    if (type_is_refused(obj->type)) {
        report_internal("object_set_duplicate_value");
        return;
    }
    obj->value = obj->type == OBJ_NULL ? 0 : payload_table[obj->type].copy(word, r);
}

object *object_duplicate(const object *obj)
{
    if (!obj) return nullptr;
    object *copy = object_new(obj->type, obj->tag, obj->ring);
    undo_if_refused([=] { object_set_duplicate_value(copy, obj->value, obj->ring); },
                    [copy] {   /* the record without a payload */
                        object_clear(copy);
                        object_release(copy);
                    });
    return copy;
}

void object_clear(object *obj)
{
    string_free(obj->tag);
    obj->tag = nullptr;
    obj->type = OBJ_NULL;
    obj->value = 0;
}

static void object_free_one(object *obj)
{
    if (obj->tag) string_free(obj->tag);
    if (type_is_refused(obj->type)) report_internal("object_free");
    else payload_table[obj->type].free(obj->value, obj->ring);
    if (obj->ring) ring_release(obj->ring);
    rum_delete(obj);
}

/* For a value the session keeps for good that was made while a large value was held: its
   record lies among that value's blocks, and would keep the heap's end up once it is freed. */
object *object_move_record(object *obj)
{
    if (!obj || obj->refcount != 1) return obj;
    object *fresh;
    try {
        fresh = rum_new<object>();
    } catch (const std::bad_alloc &) {
        return obj;
    }
    *fresh = *obj;
    rum_delete(obj);
    return fresh;
}

/* Freeing a list frees its elements, which may be lists: a value nested a hundred
 * thousand deep would exhaust the stack.  So only the outermost call frees; the values
 * its payloads let go of wait in a queue and are freed one after another. */
/* The values waiting to be freed are linked through their tag field (each tag is freed as
 * the value joins): freeing needs no memory, so that a list of millions of entries is
 * freed whole also when memory has run out, and no queue grows with it.  Freeing them
 * takes seconds: an interruption that comes meanwhile leaves the rest of the queue to the
 * release after the statement's error. */
static void object_free_queue(void *what, void *);

static object *waiting_values = nullptr;   /* the last to join; linked by tag */

/* The queue, emptied in turn.  Kept out of object_free: a value that holds no others (a
   number, most of all) never gets here, and should not pay for the registers it takes. */
[[gnu::noinline]] static void object_free_waiting(bool &freeing)
{
    /* object_free_one through a lambda: its address taken, it would no longer be inlined
       into object_free */
    release_queue(waiting_values, [](object *value) -> char *& { return value->tag; },
                  [](object *value) { object_free_one(value); }, object_free_queue, freeing);
}

void object_free(object *obj)
{
    static bool freeing = false;
    if (!obj) return;
    if (obj->refcount != 0) {
        node *message = node_literal("attempt to free a referenced object");
        fe_internal_error(message);
        node_free(message);
        return;
    }
    if (freeing) {
        string_free(obj->tag);
        obj->tag = reinterpret_cast<char *>(waiting_values);
        waiting_values = obj;
        return;
    }
    freeing = true;
    object_free_one(obj);
    if (waiting_values) object_free_waiting(freeing);
    freeing = false;
}

/* what: values linked by their tag fields, each with no reference left. */
static void object_free_queue(void *what, void *)
{
    for (object *next = static_cast<object *>(what); next;) {
        object *value = next;
        next = reinterpret_cast<object *>(value->tag);
        value->tag = nullptr;
        object_free(value);
    }
}

static void object_release_now(void *what, void *) { object_free(static_cast<object *>(what)); }

void object_release_later(object *obj)
{
    if (obj && --obj->refcount == 0) release_later(object_release_now, obj, nullptr);
}

/* --- queries ------------------------------------------------------------------------ */

int object_same_tag(const object *a, const object *b)
{
    if (!a->tag || !b->tag) return !a->tag && !b->tag;
    return strcmp(a->tag, b->tag) == 0;
}

intptr_t object_value(const object *obj) { return obj->value; }

/* --- shared values ------------------------------------------------------------------- */

static object *shared_int(int n)
{
    object *obj = object_new(OBJ_INT, nullptr, nullptr);
    object_set_value(obj, n);
    return obj;
}

void object_constants_init(void)
{
    if (null_object) return;
    break_marker = object_new(OBJ_CTERM, nullptr, nullptr);
    object_set_value(break_marker, (intptr_t)node_op(op_map_lookup(PKG_BUILTIN, " BREAK")));
    return_marker = object_new(OBJ_NULL, nullptr, nullptr);
    null_object = object_new(OBJ_NULL, nullptr, nullptr);
    int_zero = shared_int(0);
    int_one = shared_int(1);
}

/* --- normalisation ---------------------------------------------------------------------- */

/* Turns obj (held only by the caller) into a value of `type` holding `value`, without
 * releasing the old payload: the caller has moved it into the new word. */
static object *object_retype(object *obj, int type, intptr_t value)
{
    ring *r = obj->ring;
    obj->ring = nullptr;
    obj->type = (objtype)type;
    obj->value = value;
    ring_release(r);
    return obj;
}

/* A coefficient leaves its ring as the plain number of the ring's family. */
static object *coeff_normalize(object *obj)
{
    on_refusal drop([&] { object_release(obj); });   /* taken, also when refused */
    if (obj->refcount != 1) {
        object *copy = object_duplicate(obj);
        object_release(obj);
        obj = copy;
    }
    const ring *r = obj->ring;
    int code = r ? r->char_code : CHAR_SHORT_RAT;
    intptr_t v = obj->value;
    if (code >= 2) return object_retype(obj, OBJ_ZMOD, (intptr_t)zpvalue_new((int)v, code));
    switch (code) {
    case CHAR_Z:            return object_retype(obj, OBJ_BIGINT, v);
    case CHAR_Q:            return object_retype(obj, OBJ_RAT, v);
    case CHAR_SHORT_INT:    return object_retype(obj, OBJ_INT, v);
    case CHAR_SHORT_DOUBLE: return object_retype(obj, OBJ_DOUBLE, v);
    default:                return obj;   /* no plain type: stays a coefficient */
    }
}

/* A vector list becomes a LIST of VECTORs: the language has no value of its own for it. */
object *object_normalize_coeff_of(object *obj)
{
    if (obj && obj->type == OBJ_COEFF) return coeff_normalize(obj);
    if (obj && obj->type == OBJ_VLIST) {
        ring *home = obj->ring;
        olist *list;
        {
            on_refusal drop([obj] { object_release(obj); });   /* taken, also when refused */
            list = olist_from_vlist((const vlist *)obj->value, home);
        }
        object_release(obj);
        return object_new_list(list);
    }
    return obj;
}

// TODO(polynomials): a rational function over 1 becomes the POLY of its numerator.
object *object_simplify(object *obj)
{
    if (!obj || obj->type != OBJ_RAT || !bigrat_is_integer((mpq_ptr)obj->value)) return obj;
    on_refusal release([obj] { object_release(obj); });   /* whole until then */
    if (obj->refcount != 1) {
        object *copy = object_new(OBJ_BIGINT, obj->tag, nullptr);
        on_refusal drop([copy] {   /* the record without a payload */
            object_clear(copy);
            object_release(copy);
        });
        object_set_value(copy, (intptr_t)bigint_copy(mpq_numref((mpq_ptr)obj->value)));
        object_release(obj);
        return copy;
    }
    /* The numerator is copied before the value changes: a refused copy leaves obj a RAT
       that its release frees, not one whose number is gone. */
    mpq_ptr q = (mpq_ptr)obj->value;
    mpz_ptr z = bigint_copy(mpq_numref(q));
    object_retype(obj, OBJ_BIGINT, (intptr_t)z);
    bigrat_free(q);
    return obj;
}
