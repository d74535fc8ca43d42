// Typed constructors, takers and conversions of values, and values as printing trees.
#pragma once

#include <gmp.h>
#include "interp/values/object.h"
#include "algebra/ring.h"
#include "algebra/bignum.h"
#include "interp/ops/opmap.h"

struct node;
struct device;
struct olist;
struct named_list_entry;
struct panel;
struct ufun;
struct module_rec;
struct term;
struct mvec;
struct vlist;
struct ratfun;
typedef term poly;

/* --- ownership -------------------------------------------------------------------
 * Constructors take over the payload they are given (for counted payloads the caller's
 * reference) and take their own reference to the ring.
 * Takers consume one reference to the object and return the payload, owned by the
 * caller: moved out when the caller held the only reference, else copied (counted
 * payloads: count +1).
 * Conversions (object_take_as_*, object_take_short) consume their argument on every path
 * and work on a private duplicate when it is shared. On failure they return a neutral
 * payload (null, 0) and leave the error in math_error, with the detail in err_detail. */

/* --- typed constructors ------------------------------------------------------------ */
object *object_new_int(int n);
object *object_new_bool(int b);                 /* 2 (neither) makes no object: null */
object *object_new_zmod(zpvalue *pair);
object *object_new_double(double *d);
object *object_new_rat(mpq_ptr q);
object *object_new_bigint(mpz_ptr z);
/* A value of the type holding the payload, which it takes also when it is refused memory
   (the payload is then freed, as the value would free it). */
object *object_wrap(int type, intptr_t payload, ring *r);
object *object_new_cterm(node *n);
object *object_new_device(device *dev);
object *object_new_function(ufun *f);
object *object_new_ring(ring *r);
object *object_new_panel(panel *p);
object *object_new_poly(poly *p, ring *r);
object *object_new_coeff(coeff c, ring *r);
object *object_new_ratfun(ratfun *f, ring *r);
object *object_new_vector(mvec *v, ring *r);
object *object_new_vlist(vlist *l, ring *r);
object *object_new_string(char *text);
object *object_new_error(char *message);
object *object_new_module(module_rec *m, ring *r);
object *object_new_ideal(module_rec *m, ring *r);
object *object_new_record(named_list_entry *list);
object *object_new_list(olist *list);
object *object_new_mat(olist *rows);
object *object_new_type(int type, const char *tag_name);

/* Machine integer when n fits in 32 bits, else a big INT: arithmetic never wraps. */
object *object_new_integer(long long n);
/* The big INT n; the numbers near zero are shared values made once (never changed). */
object *object_new_bigint_word(long n);
/* The shared values of 0 to 255, made once at start-up. */
void object_shared_bigints_init(void);
/* The other shared values are let go, to be made again when next met: those still in use
   stay with their holders, no longer shared. */
void object_shared_bigints_drop(void);

/* --- takers ------------------------------------------------------------------------ */
/* The payload by the taker rule, whatever the type (r: the ring to copy in, or null for
 * the object's own). The typed takers below check the type first. */
intptr_t          object_take_payload(object *obj, ring *r);
coeff             object2coeff(object *obj);
object           *object_coeff_to_poly(object *obj, ring *r);
poly             *object_take_poly(object *obj, ring *r);
ratfun           *object_take_ratfun(object *obj, ring *r);
mvec             *object_take_vector(object *obj, ring *r);
vlist            *object_take_vlist(object *obj, ring *r);
zpvalue          *object_take_zmod(object *obj);
double           *object_take_double(object *obj);
olist            *object_take_olist(object *obj);
olist            *object_take_mat(object *obj);
named_list_entry *object_take_record(object *obj);
char             *object_take_string(object *obj);
char             *object_take_error_text(object *obj);
device           *object_take_device(object *obj);
ufun             *object_take_function(object *obj);
module_rec       *object_take_module(object *obj);
ring             *object_take_ring(object *obj);
panel            *object_take_panel(object *obj);
int               object_take_indet(object *obj);
intptr_t          object_take_word(object *obj);
int               object_take_bool(object *obj);

/* --- conversions ------------------------------------------------------------------- */
object           *object_cast(object *obj, int target, ring *r);  /* ERROR value on failure */
coeff             object_take_as_coeff(object *obj, ring *r);
poly             *object_take_as_poly(object *obj, ring *r);
int               object_take_short(object *obj);
mvec             *object_take_as_vector(object *obj, ring *r);
vlist            *object_take_as_vlist(object *obj, ring *r);
char             *object_take_as_string(object *obj);
module_rec       *object_take_as_ideal(object *obj, ring *r);
module_rec       *object_take_as_module(object *obj, ring *r);
olist            *object_take_as_olist(object *obj);
olist            *object_take_as_mat(object *obj);
ratfun           *object_take_as_ratfun(object *obj, ring *r);
mpz_ptr           object_take_as_bigint(object *obj);
mpq_ptr           object_take_as_rat(object *obj);
device           *object_take_as_device(object *obj);

/* The ERROR value of code, with err_detail := type name, text, type name. */
object *error_cannot_cast(const char *code, int from, const char *text, int to);

/* --- printing trees ------------------------------------------------------------------ */
/* The id of a builtin atom by its name (the not-found id 0 before registration). */
inline int builtin_atom(const char *name) { return op_map_lookup(PKG_BUILTIN, name); }

node *object_to_node(const object *obj);            /* null for null */
node *objtype2cterm(int type, const char *tag_name);
