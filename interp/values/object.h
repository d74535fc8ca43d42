// The value record of the interpreter: type codes, shared values and reference counting.
#pragma once

#include <cstdint>

struct ring;
struct node;
struct device;

/* --- type codes ----------------------------------------------------------------
 * The numbers are part of the language (TYPE values, Type(), casts): never renumber.
 * Both OBJ_INT (a signed 32-bit machine integer) and OBJ_BIGINT (a GNU MP integer)
 * print and are named "INT"; arithmetic promotes the machine INT when the two meet. */
enum objtype : int {
    OBJ_NULL     = 0,
    OBJ_TYPE     = 1,   /* value: a type code (never OBJ_INT: TYPE values store OBJ_BIGINT) */
    OBJ_COEFF    = 2,   /* value: a coefficient word of the ring's family */
    OBJ_RING     = 3,   /* value: counted ring */
    OBJ_POLY     = 4,   /* value: polynomial of the object's ring */
    OBJ_BOOL     = 5,   /* value: 0 or 1 */
    OBJ_CTERM    = 6,   /* value: owned syntax-tree node */
    OBJ_INT      = 7,   /* value: machine integer, always in the signed 32-bit range */
    OBJ_PSERIES  = 8,   /* value: Poincare series */
    OBJ_VECTOR   = 9,   /* value: module vector of the object's ring */
    OBJ_VLIST    = 10,  /* value: vector list of the Groebner engine; named "???" */
    OBJ_STRING   = 11,  /* value: owned string */
    OBJ_IDEAL    = 12,  /* value: counted module record */
    OBJ_MODULE   = 13,  /* value: counted module record */
    OBJ_PANEL    = 14,  /* value: option panel, not owned */
    OBJ_LIST     = 15,  /* value: owned olist */
    OBJ_MAT      = 16,  /* value: owned olist of row LISTs */
    OBJ_RATFUN   = 17,  /* value: rational function of the object's ring */
    OBJ_BIGINT   = 18,  /* value: GNU MP integer (mpz_ptr), named "INT" */
    OBJ_RAT      = 19,  /* value: GNU MP rational (mpq_ptr) */
    OBJ_ERROR    = 20,  /* value: owned message text */
    OBJ_RECORD   = 21,  /* value: owned named_list */
    OBJ_ZMOD     = 22,  /* value: owned zpvalue pair {modulus, residue} */
    OBJ_DOUBLE   = 23,  /* value: owned block holding a double */
    OBJ_TAGGED   = 24,  /* never a value: only the content of a TYPE value */
    OBJ_DEVICE   = 25,  /* value: counted device */
    OBJ_UNUSED26 = 26,  /* never created */
    OBJ_FUNCTION = 27,  /* value: counted user-function record */
};
enum { OBJ_TYPE_COUNT = 28 };

/* --- the value record ------------------------------------------------------------
 * Invariants: refcount >= 1 while anyone holds the object; ring is non-null only for
 * the ring-dependent types (COEFF, POLY, VECTOR, VLIST, IDEAL, MODULE, RATFUN) and is
 * then a counted reference; tag, when set, makes the value TAGGED. */
struct object {
    char         *tag;       /* owned string, or null */
    objtype       type;      /* how to read value */
    struct ring  *ring;      /* counted reference, or null */
    intptr_t      value;     /* one word: an integer or a pointer, read by type */
    int           refcount;  /* number of holders; 1 at creation */
};

/* --- shared values ----------------------------------------------------------------
 * Made once by object_constants_init, each holding a reference of its own, never freed.
 * They are told apart by identity: return_marker and null_object are both NULL values.
 * A function that returns one of them takes a reference first (object_ref). */
extern object *break_marker;   /* CTERM of the " BREAK" atom: leaves the nearest loop */
extern object *return_marker;  /* NULL: a return without a value */
extern object *null_object;    /* NULL: the value of statements that return nothing */
extern object *int_zero;       /* INT 0 (machine) */
extern object *int_one;        /* INT 1 (machine) */

void object_constants_init(void);

/* --- payloads owned by other modules ----------------------------------------------
 * Polynomials, vectors, ideals, series, devices, panels and functions live in their own
 * modules; each registers how its payload is released, duplicated and printed. A type
 * with nothing registered leaks its payload rather than touching it, and prints as NULL. */
struct object_payload_ops {
    void     (*free)(intptr_t value, struct ring *r);      /* release one holder's payload */
    intptr_t (*copy)(intptr_t value, struct ring *r);      /* duplicate (or count +1) */
    intptr_t (*share)(intptr_t value);                     /* counted payloads: count +1;
                                                              null: takers copy instead */
    node    *(*to_node)(const object *obj);                /* printing tree of the value */
};
void object_register_payload(objtype type, const object_payload_ops *ops);
const object_payload_ops *object_payload(objtype type);

/* --- creation, duplication and release ---------------------------------------------
 * object_new copies the tag and takes its own reference to the ring for the
 * ring-dependent types. A refused type code (TAGGED, 26, above 27) still gives a NULL
 * object and leaves INTERNAL pending in math_error. */
object  *object_new(int type, const char *tag, struct ring *r);
void     object_set_value(object *obj, intptr_t word);
void     object_set_duplicate_value(object *obj, intptr_t word, struct ring *r);
object  *object_duplicate(const object *obj);
void     object_clear(object *obj);
void     object_free(object *obj);
/* The record of a value held once, moved to a fresh block (tag, ring and payload go with
   it) and the old block freed; obj itself when it is shared or no block can be had. */
object  *object_move_record(object *obj);

/* count +1; returns obj (null stays null) */
inline object *object_ref(object *obj)
{
    if (obj) obj->refcount++;
    return obj;
}

/* count -1; frees at 0; null is ignored */
inline void object_release(object *obj)
{
    if (obj && --obj->refcount == 0) object_free(obj);
}

/* count -1; at 0 the value is freed once the interrupted statement's error has been
   printed (release_later): a value of millions of terms takes seconds to free */
void object_release_later(object *obj);

/* --- queries -------------------------------------------------------------------- */
const char *object_type_name(int type);   /* "INT" for 7 and 18; "???" for 10, 26, >27 */
int         object_same_tag(const object *a, const object *b);
intptr_t    object_value(const object *obj);
int         object_is_ring_dependent(int type);

/* --- normalisation -------------------------------------------------------------- */
object  *object_normalize_coeff_of(object *obj);   /* the work of the next, for those two */
/* COEFF to a plain number, VLIST to LIST; every other value (or null) as it is */
inline object *object_normalize_coeff(object *obj)
{
    return obj && (obj->type == OBJ_COEFF || obj->type == OBJ_VLIST) ? object_normalize_coeff_of(obj) : obj;
}
object  *object_simplify(object *obj);          /* RATFUN over 1 to POLY, RAT n/1 to INT; takes obj, also when refused */

/* --- printing ------------------------------------------------------------------- */
void     object_print(const object *obj, device *dev);
void     object_print_debug(const object *obj, device *dev);
node    *object_debug_tree(const object *obj);
