// Conversions between value types: object_cast and the object_take_as_ family.
#include <climits>
#include <cstdlib>

#include "interp/values/convert.h"
#include "algebra/coeff.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/poly.h"
#include "algebra/ratfun.h"
#include "interp/io/device.h"
#include "interp/values/matrix.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"
#include "interp/values/olist.h"
#include "interp/base/strings.h"

/* Every conversion consumes its argument on every path. Sources of another type are
 * read and their parts copied into the new payload, so the other holders of a shared
 * argument keep their value; a payload of the target type itself goes by the taker
 * rule (moved when the conversion held the only reference). */

/* --- failures ----------------------------------------------------------------------- */

/* CANNOT_CAST with the detail "<from> to <to>"; releases the argument (also when the error
   is refused memory, as every fail_ does). */
static void fail_generic(object *obj, int to)
{
    on_refusal release([obj] { object_release(obj); });
    // The type has to be read before the release below, which may free obj. A null obj is reported
    // as OBJ_NULL, so callers can pass on whatever they were given without testing it first.
    math_error_set(error_cannot_cast("CANNOT_CAST", obj ? obj->type : OBJ_NULL, " to ", to));
    object_release(obj);
}

/* CANNOT_CAST with the detail "to <to><reason>"; releases the argument. */
static void fail_reason(object *obj, int to, const char *reason)
{
    on_refusal release([obj] { object_release(obj); });
    object *error = error_by_name("CANNOT_CAST");
    err_set_detailf("to %s%s", object_type_name(to), reason);
    math_error_set(error);
    object_release(obj);
}

// Serves refusals whose code says everything, such as RING_DEP or EMPTY_VECTOR: it adds no detail
// text. Like the other fail_ helpers it ends the caller's hold on obj, so the caller must return
// without touching obj again.
static void fail_code(object *obj, const char *code)
{
    on_refusal release([obj] { object_release(obj); });
    math_error_set(error_by_name(code));
    object_release(obj);
}

// TODO(rational functions): each caller is a conversion to a type that is not built yet;
// it answers the error of the builtins that are not available yet, and the issue that
// builds the type fills in its row.
static void fail_missing(object *obj, int to)
{
    on_refusal release([obj] { object_release(obj); });
    math_error_set(error_with_detail("UNAVAILABLE", object_type_name(to)));
    object_release(obj);
}

/* --- coefficients through the ring's operations -------------------------------------- */

static int ring_has_coeffs(const ring *r) { return r && r->ops.init && r->ops.from_mpz; }

// The result is the caller's to clear, as poly_of_rat does with the denominator; z is only read
// and stays with the value it lies in. r must have passed ring_has_coeffs or an equivalent test.
static coeff coeff_of_mpz(mpz_srcptr z, ring *r)
{
    return coeff_from_mpz(z, r);
}

static coeff coeff_of_mpq(mpq_srcptr q, ring *r)
{
    return coeff_from_mpq(q, r);
}

/* --- constant polynomials ------------------------------------------------------------ */

/* 1 when the POLY value is constant; else 0 with the failure reported and the
 * argument released. */
static int is_constant_poly(object *obj, int to)
{
    if (poly_deg((const poly *)obj->value) == 0) return 1;
    fail_reason(obj, to, " (non constant poly)");
    return 0;
}

/* --- INT (machine) ------------------------------------------------------------------- */

int object_take_short(object *obj)
{
    // The result 0 is both a valid number and the answer on failure, so a caller has to look at
    // math_error to tell them apart. Each successful case reads n out of the payload before the
    // release, since the release may free that payload.
    long n = 0;
    switch (obj ? obj->type : OBJ_NULL) {
    case OBJ_INT:
        return (int)object_take_word(obj);
    case OBJ_BIGINT:
        // A break in this switch means the number was refused while obj is still held; the shared
        // exit after the switch reports it and releases obj. Cases that report for themselves must
        // return instead, or obj would be released twice.
        if (!bigint_fits_int((mpz_ptr)obj->value)) break;
        n = mpz_get_si((mpz_ptr)obj->value);
        object_release(obj);
        return (int)n;
    case OBJ_RAT: {
        mpq_ptr q = (mpq_ptr)obj->value;
        // Both tests are needed: 7/2 fails the first, and an integral value beyond the int range
        // fails the second. Once both pass, the numerator alone is the number, as in 6/1 giving 6.
        if (!bigrat_is_integer(q) || !bigint_fits_int(mpq_numref(q))) {
            fail_reason(obj, OBJ_INT, "");
            return 0;
        }
        n = mpz_get_si(mpq_numref(q));
        object_release(obj);
        return (int)n;
    }
    case OBJ_ZMOD:
        // The stored residue is taken as it stands, without zpvalue_symmetric, which the
        // conversion to RAT applies. The same ZMOD value may therefore give different numbers as
        // INT and as RAT.
        n = ((zpvalue *)obj->value)->value;
        object_release(obj);
        return (int)n;
    case OBJ_COEFF:
        if (!obj->ring || !coeff_fits_int(obj->value, obj->ring)) break;
        n = coeff_to_int(obj->value, obj->ring);
        object_release(obj);
        return (int)n;
    case OBJ_POLY: {
        if (!is_constant_poly(obj, OBJ_INT)) return 0;
        const poly *p = (const poly *)obj->value;
        // A null p is the zero polynomial, which has no coefficient to test and fits in any case.
        // The size test has to come before the conversion below, which gives back a plain int.
        if (p && !coeff_fits_int(p->c, obj->ring)) break;
        n = poly_const_to_machine_int(p, obj->ring);
        object_release(obj);
        return (int)n;
    }
    default:
        fail_generic(obj, OBJ_INT);
        return 0;
    }
    fail_reason(obj, OBJ_INT, " (integer too big)");
    return 0;
}

/* --- INT (big) ------------------------------------------------------------------------ */

static mpz_ptr bigint_of_coeff(const object *obj)
{
    coeff c = obj->value;
    // The ring's char_code tells how the word c is to be read: as a pointer to an mpz, as a
    // pointer to an mpq, or as the number itself. A value without a ring is handled as
    // CHAR_SHORT_RAT, for which no case is listed, and so gives null. Results are fresh numbers,
    // because c still belongs to obj.
    switch (obj->ring ? obj->ring->char_code : CHAR_SHORT_RAT) {
    case CHAR_Z:         return bigint_copy((mpz_ptr)c);
    case CHAR_Q:         return bigrat_is_integer((mpq_ptr)c) ? bigint_copy(mpq_numref((mpq_ptr)c)) : nullptr;
    case CHAR_SHORT_INT: return bigint_from_int((long)c);
    default:             return nullptr;
    }
}

// Builds a separate big integer from the source and releases the source at the end, except for a
// BIGINT, whose payload goes through the taker. Null means failure with the error pending. A
// rational or a constant polynomial must be integral: 6/1 gives 6, while 7/2 is refused.
mpz_ptr object_take_as_bigint(object *obj)
{
    mpz_ptr z = nullptr;
    object *held = obj;   /* released here when a refusal passes, until handed on */
    // The guard captures held by reference, so it acts on the value held has at the moment of a
    // refusal. Every path that gives obj away must null held first, through hand_over or by
    // assignment; otherwise a refusal further on would release obj a second time.
    on_refusal release([&held] { object_release(held); });
    switch (obj ? obj->type : OBJ_NULL) {
    case OBJ_BIGINT:
        // object_take_payload consumes its argument even when the copy is refused memory, so held
        // is emptied before the call starts and the guard has nothing left to do.
        return (mpz_ptr)object_take_payload(hand_over(held), nullptr);
    case OBJ_INT:
        z = bigint_from_int((int)obj->value);
        break;
    case OBJ_RAT:
        if (!bigrat_is_integer((mpq_ptr)obj->value)) {
            fail_reason(hand_over(held), OBJ_BIGINT, "");
            return nullptr;
        }
        z = bigint_copy(mpq_numref((mpq_ptr)obj->value));
        break;
    case OBJ_ZMOD:
        z = bigint_from_int(((zpvalue *)obj->value)->value);
        break;
    case OBJ_COEFF:
        z = bigint_of_coeff(obj);
        if (!z) {
            fail_generic(hand_over(held), OBJ_BIGINT);
            return nullptr;
        }
        break;
    case OBJ_POLY:
        held = nullptr;   /* the test releases it when it fails */
        if (!is_constant_poly(obj, OBJ_BIGINT)) return nullptr;
        held = obj;
        // The conversion gets its own copy of the polynomial, so the one in obj stays whole for
        // obj's release and for any other holder of the value.
        z = poly_const_to_int(poly_copy((const poly *)obj->value, obj->ring), obj->ring);
        if (!z) {
            // Drops the error left by the polynomial conversion before fail_generic sets its own,
            // so the user sees CANNOT_CAST with both type names and not a message from the inner
            // step.
            object_release(math_error_take());
            fail_generic(hand_over(held), OBJ_BIGINT);
            return nullptr;
        }
        break;
    default:
        fail_generic(hand_over(held), OBJ_BIGINT);
        return nullptr;
    }
    object_release(hand_over(held));
    return z;
}

/* --- RAT ---------------------------------------------------------------------------------- */

mpq_ptr object_take_as_rat(object *obj)
{
    // Follows the same ownership scheme as object_take_as_bigint: held is emptied whenever obj is
    // given away, and the single release after the switch serves the cases that only read obj.
    // COEFF has no case here and is refused with the generic error.
    mpq_ptr q = nullptr;
    object *held = obj;   /* released here when a refusal passes, until handed on */
    on_refusal release([&held] { object_release(held); });
    switch (obj ? obj->type : OBJ_NULL) {
    case OBJ_RAT:
        return (mpq_ptr)object_take_payload(hand_over(held), nullptr);
    case OBJ_INT:
        q = bigrat_from_int((int)obj->value);
        break;
    case OBJ_BIGINT:
        q = bigrat_new_from_mpz((mpz_ptr)obj->value);
        break;
    case OBJ_ZMOD:
        q = bigrat_from_int(zpvalue_symmetric((zpvalue *)obj->value));
        break;
    case OBJ_POLY:
        held = nullptr;   /* the test releases it when it fails */
        if (!is_constant_poly(obj, OBJ_RAT)) return nullptr;
        held = obj;
        q = poly_const_to_rat(poly_copy((const poly *)obj->value, obj->ring), obj->ring);
        if (!q) {
            object_release(math_error_take());
            fail_generic(hand_over(held), OBJ_RAT);
            return nullptr;
        }
        break;
    default:
        fail_generic(hand_over(held), OBJ_RAT);
        return nullptr;
    }
    object_release(hand_over(held));
    return q;
}

/* --- COEFF ---------------------------------------------------------------------------------- */

/* The coefficient of a constant polynomial; its word must mean the same in r. */
static coeff coeff_of_constant_poly(object *obj, ring *r)
{
    const poly *p = (const poly *)obj->value;
    // Only the characteristic codes are compared, not the rings themselves: a constant carries no
    // indeterminates, so its coefficient can move between rings that share a code. This test comes
    // before the degree test, so a polynomial from another characteristic gets the generic error
    // whatever its degree.
    if (!r || r->char_code != obj->ring->char_code) {
        fail_generic(obj, OBJ_COEFF);
        return 0;
    }
    if (poly_deg(p) != 0) {
        fail_reason(obj, OBJ_COEFF, " (poly has degree > 1)");
        return 0;
    }
    coeff c;
    {
        // obj->ring is used for the copy because the coefficient lives there, and a null
        // polynomial yields that ring's zero. The braces limit the guard to this step; the plain
        // release after them covers the normal path.
        on_refusal release([obj] { object_release(obj); });
        c = p ? coeff_copy(p->c, obj->ring) : coeff_zero(obj->ring);
    }
    object_release(obj);
    return c;
}

// A COEFF is unwrapped without comparing its ring with r, so a caller that needs r's coefficients
// has to compare first, as object_take_as_poly does. ZMOD is not accepted here;
// object_take_as_poly converts it by a route of its own.
coeff object_take_as_coeff(object *obj, ring *r)
{
    int type = obj ? obj->type : OBJ_NULL;
    if (type == OBJ_COEFF) return object2coeff(obj);
    if (type != OBJ_INT && type != OBJ_BIGINT && type != OBJ_RAT && type != OBJ_POLY) {
        fail_generic(obj, OBJ_COEFF);
        return 0;
    }
    // Polynomials leave before the ring test because coeff_of_constant_poly makes its own check,
    // including the one for a null r. The number types below have to build a new coefficient and
    // need the ring's operations for it.
    if (type == OBJ_POLY) return coeff_of_constant_poly(obj, r);
    if (!ring_has_coeffs(r)) {
        fail_missing(obj, OBJ_COEFF);
        return 0;
    }
    coeff c;
    {
        on_refusal release([obj] { object_release(obj); });
        if (type == OBJ_INT) c = coeff_from_int((int)obj->value, r);
        else if (type == OBJ_BIGINT) c = coeff_of_mpz((mpz_ptr)obj->value, r);
        else c = coeff_of_mpq((mpq_ptr)obj->value, r);
    }
    object_release(obj);
    return c;
}

/* --- STRING, DEVICE -------------------------------------------------------------------------- */

/* The text written so far to an output-string device; "" for any other device. */
static char *device_text(device *dev)
{
    // Both branches return a fresh string, so the caller owns the result in either case and the
    // device keeps its own text.
    if (dev_kind(dev) != DEV_OSTRING) return string_dup("");
    return string_dup(dev_ostring_text(dev));
}

// Only STRING and DEVICE are accepted; numbers and polynomials are not printed into text here but
// refused with CANNOT_CAST. The device's text is duplicated before obj is released, since that
// release may end the device as well.
char *object_take_as_string(object *obj)
{
    int type = obj ? obj->type : OBJ_NULL;
    if (type == OBJ_STRING) return object_take_string(obj);
    if (type != OBJ_DEVICE) {
        fail_generic(obj, OBJ_STRING);
        return nullptr;
    }
    char *text;
    {
        on_refusal release([obj] { object_release(obj); });
        text = device_text((device *)obj->value);
    }
    object_release(obj);
    return text;
}

device *object_take_as_device(object *obj)
{
    if (obj && obj->type == OBJ_DEVICE) return object_take_device(obj);
    fail_generic(obj, OBJ_DEVICE);
    return nullptr;
}

/* --- LIST, MAT ------------------------------------------------------------------------------- */

olist *object_take_as_olist(object *obj)
{
    switch (obj ? obj->type : OBJ_NULL) {
    case OBJ_NULL:
        // Two kinds of null meet in this case. A null pointer is a missing value and is refused
        // below, while a real value of type OBJ_NULL converts to the empty list.
        if (!obj) break;
        object_release(obj);
        return olist_new(0);
    case OBJ_LIST:
    case OBJ_MAT:
        // LIST and MAT both carry an olist, so a matrix becomes the list of its rows with no
        // rebuilding.
        return (olist *)object_take_payload(obj, nullptr);
    case OBJ_VECTOR: {
        // obj may hold the last reference to its ring, and the taker consumes obj. The extra
        // reference keeps the ring alive until the vector has been read and freed, because both
        // steps need it.
        ring *home = ring_ref(obj->ring);
        mvec *v = nullptr;
        on_refusal release([&] {
            mvec_free(v, home);
            ring_release(home);
        });
        v = object_take_vector(obj, home);
        olist *list = olist_from_vector(v, home);
        // olist_from_vector only reads v, so v is freed here. hand_over empties the variable the
        // guard looks at, which keeps the guard from freeing the same vector again.
        mvec_free(hand_over(v), home);
        ring_release(home);
        return list;
    }
    case OBJ_VLIST: {
        ring *home = ring_ref(obj->ring);
        vlist *l = nullptr;
        on_refusal release([&] {
            vlist_free(&l, home);
            ring_release(home);
        });
        l = object_take_vlist(obj, home);
        olist *list = olist_from_vlist(l, home);
        vlist_free(&l, home);
        ring_release(home);
        return list;
    }
    default:
        break;
    }
    fail_generic(obj, OBJ_LIST);
    return nullptr;
}

/* One row of POLYs per vector of a vector list, or per generator of a record (its
 * minimal generators when it has none). */
static olist *rows_of_vectors(object *obj)
{
    // The ring is held separately because both branches consume obj, possibly its last other
    // holder, before the rows are built.
    ring *home = ring_ref(obj->ring);
    olist *rows;
    if (obj->type == OBJ_VLIST) {
        // The vector list passes to rows_from_vlist and is not freed here. In the other branch the
        // generators stay part of the record M and go with it, so M may be released only after the
        // rows are made.
        rows = rows_from_vlist(object_take_vlist(obj, home), home);
    } else {
        module_rec *M = object_take_module(obj);
        rows = rows_from_module_gens(M->gens && M->gens->count ? M->gens : M->min_gens, home);
        module_release(M, home);
    }
    ring_release(home);
    return rows;
}

olist *object_take_as_mat(object *obj)
{
    switch (obj ? obj->type : OBJ_NULL) {
    case OBJ_MAT:
        return (olist *)object_take_payload(obj, nullptr);
    case OBJ_LIST:
        // Tested while obj is still whole, so that the failure can release it in one piece. Rows
        // of lengths 2 and 3, for example, give MAT_RECT before anything has been taken apart.
        if (!olist_is_rectangular((const olist *)obj->value)) {
            fail_code(obj, "MAT_RECT");
            return nullptr;
        }
        return matrix_from_rows_padded(object_take_olist(obj));
    case OBJ_VECTOR: {
        olist *rows;
        {
            // The row holder is allocated while obj is still guarded, and the braces end that
            // guard before obj is handed to object_take_as_olist. If it were still active there, a
            // refusal would release obj twice, since that conversion consumes its argument itself.
            on_refusal release([obj] { object_release(obj); });
            rows = olist_new(1);
        }
        on_refusal release([rows] { olist_free(rows); });   /* its slot is null until set */
        olist_put(rows, 1, object_new_list(object_take_as_olist(obj)));
        return rows;
    }
    case OBJ_VLIST:
    case OBJ_IDEAL:
    case OBJ_MODULE:
        return rows_of_vectors(obj);
    default:
        fail_generic(obj, OBJ_MAT);
        return nullptr;
    }
}

/* --- ring-dependent targets -------------------------------------------------------------------- */

/* --- POLY ---------------------------------------------------------------------------------------- */

static poly *poly_of_rat(object *obj, ring *r)
{
    // A fraction needs its denominator inverted, so the ring's coefficients must form a field. The
    // test covers every RAT, even one whose denominator is 1.
    if (!ring_coeffs_are_field(r)) {
        fail_reason(obj, OBJ_POLY, " (coeffs are not in a field)");
        return nullptr;
    }
    mpq_ptr q = (mpq_ptr)obj->value;
    coeff c = 0;
    int vanishes;
    {
        on_refusal release([obj] { object_release(obj); });
        // A denominator that is nonzero as an integer can still vanish in r. In characteristic 7
        // the 7 of 3/7 becomes 0 and the fraction has no value; in characteristic 5 it becomes 2,
        // and the conversion goes on. The denominator is mapped by itself first so that the whole
        // fraction is converted only when that is possible.
        coeff den = coeff_of_mpz(mpq_denref(q), r);
        vanishes = r->ops.is_zero(den);
        r->ops.clear(&den);
        if (!vanishes) c = coeff_of_mpq(q, r);
    }
    // Reported only after the guarded block has ended: fail_reason releases obj under a guard of
    // its own, and with both guards active a refusal would release it twice.
    if (vanishes) {
        fail_reason(obj, OBJ_POLY, " (division by zero)");
        return nullptr;
    }
    object_release(obj);
    return poly_from_coeff(c, r);
}

// A residue has meaning only modulo its own p, so p must equal the ring's characteristic code
// exactly: 3 modulo 7 goes into a ring of characteristic 7 and is refused in one of characteristic
// 5. The message names the p of the value, not that of the ring.
static poly *poly_of_zmod(object *obj, ring *r)
{
    const zpvalue *pair = (const zpvalue *)obj->value;
    if (pair->p != r->char_code) {
        object *error = error_by_name("CANNOT_CAST");
        err_set_detailf("to %s (characteristic <> %d)", object_type_name(OBJ_POLY), pair->p);
        math_error_set(error);
        object_release(obj);
        return nullptr;
    }
    coeff c;
    {
        on_refusal release([obj] { object_release(obj); });
        c = coeff_from_int(pair->value, r);
    }
    object_release(obj);
    return poly_from_coeff(c, r);
}

// The common tests come first, so the cases below can rely on them: a polynomial must belong to
// this very ring, and number sources need a ring with coefficient operations. A null result may be
// the zero polynomial, so failure shows only in math_error.
poly *object_take_as_poly(object *obj, ring *r)
{
    int type = obj ? obj->type : OBJ_NULL;
    if (type == OBJ_POLY) {
        if (obj->ring == r) return object_take_poly(obj, r);
        fail_code(obj, "RING_DEP");
        return nullptr;
    }
    // Vectors are exempt because their component is already a polynomial and no coefficient has to
    // be built. For a COEFF the characteristic codes must agree, since its word is passed on
    // unchanged; ring_has_coeffs also rejects a null r before r->char_code is read.
    if (type != OBJ_VECTOR &&
        (!ring_has_coeffs(r) || (type == OBJ_COEFF && obj->ring && obj->ring->char_code != r->char_code))) {
        fail_generic(obj, OBJ_POLY);
        return nullptr;
    }
    switch (type) {
    case OBJ_COEFF:
        return poly_from_coeff(object2coeff(obj), r);
    case OBJ_INT: case OBJ_BIGINT:
        return poly_from_coeff(object_take_as_coeff(obj, r), r);
    case OBJ_RAT:
        return poly_of_rat(obj, r);
    case OBJ_ZMOD:
        return poly_of_zmod(obj, r);
    case OBJ_VECTOR: {
        if (((const mvec *)obj->value)->ncomps != 1) {
            fail_reason(obj, OBJ_POLY, " (vector rank <> 1)");
            return nullptr;
        }
        mvec *v = object_take_vector(obj, r);
        poly *f = v->comps[0];
        // The polynomial is moved out of the vector, not copied. Without clearing the slot,
        // mvec_free would free the polynomial that is about to be returned.
        v->comps[0] = nullptr;
        mvec_free(v, r);
        return f;
    }
    default:
        fail_generic(obj, OBJ_POLY);
        return nullptr;
    }
}

// Every source except RATFUN goes through object_take_as_poly and gets its checks and error
// messages. Failure is read from math_error, because a null p is also the zero polynomial; for
// that to work, no earlier error may be pending when this is called.
ratfun *object_take_as_ratfun(object *obj, ring *r)
{
    switch (obj ? obj->type : OBJ_NULL) {
    case OBJ_RATFUN:
        return (ratfun *)object_take_payload(obj, r);
    case OBJ_POLY: case OBJ_INT: case OBJ_BIGINT: case OBJ_RAT: case OBJ_ZMOD: case OBJ_COEFF: {
        poly *p = object_take_as_poly(obj, r);
        if (math_error) {
            poly_free(p, r);
            return nullptr;
        }
        return ratfun_from_poly(p, r);
    }
    default:
        fail_generic(obj, OBJ_RATFUN);
        return nullptr;
    }
}

mvec *object_take_as_vector(object *obj, ring *r)
{
    switch (obj ? obj->type : OBJ_NULL) {
    case OBJ_VECTOR:
        /* as for polynomials: another ring's vector would be read with this ring's
           coefficients and indeterminates */
        if (obj->ring != r) {
            fail_code(obj, "RING_DEP");
            return nullptr;
        }
        return (mvec *)object_take_payload(obj, r);
    case OBJ_LIST:
        // The length is checked before the list is taken, so fail_code can still release the whole
        // value. A list of one element passes even in a ring without indeterminates; from two
        // elements on the ring must be a polynomial ring.
        if (((const olist *)obj->value)->count == 0) {
            fail_code(obj, "EMPTY_VECTOR");
            return nullptr;
        }
        /* Vectors of several components are ordered by the ring's term ordering, which
           a ring without indeterminates lacks. */
        if (((const olist *)obj->value)->count >= 2 && !ring_is_poly_ring(r)) {
            fail_code(obj, "ONLY_POLY_VECTORS");
            return nullptr;
        }
        return vector_from_olist(object_take_olist(obj), r);
    case OBJ_MAT: {
        if (((const olist *)obj->value)->count != 1) {
            fail_reason(obj, OBJ_VECTOR, " (matrix has more than one row)");
            return nullptr;
        }
        olist *rows = object_take_mat(obj);
        // The row gets a reference of its own before the matrix list is freed, which would
        // otherwise take the row with it. The recursive call then applies the same length and ring
        // checks as for a list given directly.
        object *row = object_ref(olist_get(rows, 1));
        olist_free(rows);
        return object_take_as_vector(row, r);
    }
    /* every value that converts to a constant polynomial: a printed Ideal(2, 3/2) or
       Ideal(x, 1 % 7) reads back */
    case OBJ_POLY: case OBJ_INT: case OBJ_BIGINT: case OBJ_RAT: case OBJ_ZMOD: {
        poly *f = object_take_as_poly(obj, r);
        if (math_error) return nullptr;
        on_refusal drop([&] { poly_free(f, r); });   /* taken also when the vector is refused */
        return mvec_from_poly_at(f, 0, 1);
    }
    default:
        fail_generic(obj, OBJ_VECTOR);
        return nullptr;
    }
}

// Sources are just VLIST and LIST; a single vector or a matrix is refused. Errors about individual
// elements come from olist_to_vlist, which takes over the list.
vlist *object_take_as_vlist(object *obj, ring *r)
{
    switch (obj ? obj->type : OBJ_NULL) {
    case OBJ_VLIST:
        return (vlist *)object_take_payload(obj, r);
    case OBJ_LIST:
        return olist_to_vlist(object_take_olist(obj), r);
    default: {
        /* the vector list has no type name of its own in the language */
        object *error = error_by_name("CANNOT_CAST");
        err_set_detailf("%s to VLIST", object_type_name(obj ? obj->type : OBJ_NULL));
        math_error_set(error);
        object_release(obj);
        return nullptr;
    }
    }
}

/* The record of any accepted source; null with the error pending. */
static module_rec *module_rec_of(object *obj, ring *r, int to)
{
    switch (obj ? obj->type : OBJ_NULL) {
    case OBJ_ERROR:   /* passed on as the pending error itself */
        // obj itself becomes the pending error, so it is not released here, unlike on the other
        // failing paths.
        math_error_set(obj);
        return nullptr;
    case OBJ_IDEAL:
    case OBJ_MODULE:
        if (obj->ring != r) {   /* the new value would claim this ring for another's record */
            fail_code(obj, "RING_DEP");
            return nullptr;
        }
        return object_take_module(obj);
    case OBJ_VLIST: {
        vlist *gens = object_take_vlist(obj, r);
        // The rank is the highest component that occurs in the list, so generators reaching
        // component 3 give a module of rank 3. It is computed before the list is handed over.
        return module_from_gens(gens, vlist_max_component(gens), r);
    }
    case OBJ_LIST:
        // The target matters only for a plain list, which has a separate builder for ideals. The
        // other sources give the same record for both targets, and take_as_module_rec checks the
        // rank afterwards.
        if (to == OBJ_IDEAL) return ideal_from_olist(object_take_olist(obj), r);
        return module_from_olist(object_take_olist(obj), r);
    case OBJ_MAT:
        return module_from_olist(object_take_mat(obj), r);
    case OBJ_POLY: case OBJ_BIGINT: case OBJ_VECTOR: {
        mvec *v = object_take_as_vector(obj, r);
        return math_error ? nullptr : module_from_vector(v, r);
    }
    default:
        fail_generic(obj, to);
        return nullptr;
    }
}

// A module record is returned as it comes. For an ideal two more rules are enforced: the rank must
// be below 2, and the generator list must not be empty, so an ideal without generators receives
// the zero vector as its only one.
static module_rec *take_as_module_rec(object *obj, ring *r, int to)
{
    module_rec *M = module_rec_of(obj, r, to);
    if (!M || to != OBJ_IDEAL) return M;
    if (M->rank >= 2) {
        module_release(M, r);
        math_error_set(error_by_name("CANNOT_CAST"));
        err_set_detail("MODULE to IDEAL: rank must be 1");
        return nullptr;
    }
    if (M->gens && M->gens->count > 0) return M;
    // The append below changes the record in place, so a shared record is copied first and this
    // holder's count on the old one is given back. The return above spares records that already
    // have generators this copy.
    if (M->refcount > 1) {   /* the other holders keep their record as it is */
        module_rec *copy = module_copy(M, M->ring);
        module_release(M, r);
        M = copy;
    }
    if (!M->gens) M->gens = vlist_new();
    vlist_append_copy(M->gens, mvec_zero(1), M->ring);
    return M;
}

module_rec *object_take_as_ideal(object *obj, ring *r)  { return take_as_module_rec(obj, r, OBJ_IDEAL); }
module_rec *object_take_as_module(object *obj, ring *r) { return take_as_module_rec(obj, r, OBJ_MODULE); }

/* --- object_cast --------------------------------------------------------------------------------- */

/* The payload of each target type, from any source (the conversion consumes it). */
typedef intptr_t (*cast_fn)(object *obj, ring *r);

// These adapters give every conversion the same signature, so one table can hold them all. The
// payload travels as a plain word: pointers are cast, while a coefficient or machine int is the
// word itself. Conversions that need no ring leave that parameter unnamed.
static intptr_t cast_coeff(object *o, ring *r)  { return object_take_as_coeff(o, r); }
static intptr_t cast_poly(object *o, ring *r)   { return (intptr_t)object_take_as_poly(o, r); }
static intptr_t cast_short(object *o, ring *)   { return object_take_short(o); }
static intptr_t cast_vector(object *o, ring *r) { return (intptr_t)object_take_as_vector(o, r); }
static intptr_t cast_vlist(object *o, ring *r)  { return (intptr_t)object_take_as_vlist(o, r); }
static intptr_t cast_string(object *o, ring *)  { return (intptr_t)object_take_as_string(o); }
static intptr_t cast_ideal(object *o, ring *r)  { return (intptr_t)object_take_as_ideal(o, r); }
static intptr_t cast_module(object *o, ring *r) { return (intptr_t)object_take_as_module(o, r); }
static intptr_t cast_list(object *o, ring *)    { return (intptr_t)object_take_as_olist(o); }
static intptr_t cast_mat(object *o, ring *)     { return (intptr_t)object_take_as_mat(o); }
static intptr_t cast_ratfun(object *o, ring *r) { return (intptr_t)object_take_as_ratfun(o, r); }
static intptr_t cast_bigint(object *o, ring *)  { return (intptr_t)object_take_as_bigint(o); }
static intptr_t cast_rat(object *o, ring *)     { return (intptr_t)object_take_as_rat(o); }
static intptr_t cast_device(object *o, ring *)  { return (intptr_t)object_take_as_device(o); }

// Adding a target takes an adapter above and a row here. The payload returned by the adapter must
// be of the kind object_wrap expects for that target, since nothing checks the pairing. A target
// without a row, such as OBJ_ZMOD, makes object_cast fail.
static const struct { int target; cast_fn convert; } cast_table[] = {
    {OBJ_COEFF,  cast_coeff},
    {OBJ_POLY,   cast_poly},
    {OBJ_INT,    cast_short},
    {OBJ_VECTOR, cast_vector},
    {OBJ_VLIST,  cast_vlist},
    {OBJ_STRING, cast_string},
    {OBJ_IDEAL,  cast_ideal},
    {OBJ_MODULE, cast_module},
    {OBJ_LIST,   cast_list},
    {OBJ_MAT,    cast_mat},
    {OBJ_RATFUN, cast_ratfun},
    {OBJ_BIGINT, cast_bigint},
    {OBJ_RAT,    cast_rat},
    {OBJ_DEVICE, cast_device},
};

static cast_fn cast_for(int target)
{
    for (const auto &entry : cast_table)
        if (entry.target == target) return entry.convert;
    return nullptr;
}

// Turns the pending-error style of the conversions into a returned value: the result is either the
// converted object or the error object, and math_error is left clear. It must be entered with no
// error pending, or a successful conversion would be taken for a failed one.
object *object_cast(object *obj, int target, ring *r)
{
    // A value already of the target type comes back as the same object, with its references
    // unchanged and its ring not compared with r.
    if (obj && obj->type == target) return obj;
    cast_fn convert = cast_for(target);
    if (!convert) {
        fail_generic(obj, target);
        return math_error_take();
    }
    intptr_t payload = convert(obj, r);
    // The payload cannot signal failure, since 0 is a valid INT and null a valid polynomial; only
    // math_error tells. On success object_wrap takes over the payload and frees it should the new
    // value be refused memory.
    if (math_error) return math_error_take();
    return object_wrap(target, payload, r);
}
