// Univariate Hilbert-Poincare series: the series record and its values.
#include "algebra/hilbert/sppoly.h"

#include <cstdint>
#include <gmp.h>

#include "algebra/hilbert/hilbert.h"
#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

/* --- the record ------------------------------------------------------------------------ */

SpPoly *sppoly_alloc(void)
{
    // Both fields are null from the start, so a record that is only partly filled can already go
    // to sppoly_free or sppoly_copy.
    SpPoly *s = rum_new<SpPoly>();
    s->num = nullptr;
    s->den = nullptr;
    return s;
}

void sppoly_free(SpPoly *s)
{
    if (!s) return;
    unipoly_free(s->num);
    olist_free(s->den);
    rum_delete(s);
}

SpPoly *sppoly_copy(const SpPoly *s)
{
    if (!s) return nullptr;
    // A field that is null in s stays null in the copy; otherwise the copy owns a numerator and a
    // denominator list of its own.
    SpPoly *copy = sppoly_alloc();
    copy->num = s->num ? unipoly_copy(s->num) : nullptr;
    copy->den = s->den ? olist_copy(s->den) : nullptr;
    return copy;
}

olist *ring_weights_to_lists(const ring *r)
{
    // Weights are read from index 1, and a ring without a weight vector counts every indeterminate
    // with weight 1. Three indeterminates with weights 1, 2, 3 give [[1], [2], [3]]; without
    // weights they give [[1], [1], [1]].
    int n = r->nvars;
    olist *den = olist_new(n);
    on_refusal drop([&] { olist_free(den); });   /* the entries put so far go with it */
    for (int i = 1; i <= n; i++) {
        olist *entry = olist_new(1);
        // Until entry has been put into den, the clean-up above cannot reach it, so a failure
        // while filling it must free it here before the exception goes on.
        try {
            olist_put(entry, 1, object_new_int(r->weights ? r->weights[i] : 1));
        } catch (const std::bad_alloc &) {
            olist_free(entry);
            throw;
        }
        olist_put(den, i, object_new_list(entry));   /* takes entry, also when refused */
    }
    return den;
}

/* --- values ------------------------------------------------------------------------------ */

object *sppoly_to_object(const SpPoly *s)
{
    // A record without a numerator becomes an empty list, which sppnum_to_unipoly reads back as
    // the zero polynomial.
    object *num = s->num ? unipoly_to_sppnum(s->num) : object_new_list(olist_new(0));
    // Null until the tag is set, so that the clean-up has a defined pointer if an earlier step
    // fails.
    olist *pair = nullptr;
    on_refusal drop([&] {
        object_release(num);
        olist_free(pair);
    });
    num->tag = string_dup("SpPoly");
    pair = olist_new(2);
    // From here num belongs to pair; hand_over takes it out of the clean-up, which would otherwise
    // release it a second time together with pair.
    olist_put(pair, 1, hand_over(num));
    olist_put(pair, 2, object_new_list(s->den ? olist_copy(s->den) : olist_new(0)));   /* taken when refused */
    return object_new_list(hand_over(pair));
}

node *sppoly_to_tree(const SpPoly *s)
{
    // The LIST value is only a stage on the way to the tree and is released once the tree has been
    // built.
    object *value = sppoly_to_object(s);
    node *tree = object_to_node(value);
    object_release(value);
    return tree;
}

static int is_list(const object *obj, int count)
{
    // A negative count accepts a list of any length. The type is tested before the cast, and a
    // null object is simply not a list.
    return obj && obj->type == OBJ_LIST && (count < 0 || ((const olist *)obj->value)->count == count);
}

// Casts without a check, so is_list must have succeeded on obj first.
static const olist *list_of(const object *obj) { return (const olist *)obj->value; }

static int is_integer(const object *obj)
{
    return obj->type == OBJ_INT || obj->type == OBJ_BIGINT;
}

/* The value of an INT of either kind within lo .. hi, else 0 with *ok false. */
static long integer_in(const object *obj, long lo, long hi, bool *ok)
{
    // An INT holds its number in the value field itself, a BIGINT points to a GNU MP integer. One
    // that does not fit a long is refused before conversion, since mpz_get_si would keep only its
    // low bits. Callers decide by ok, not by the number returned.
    long v = 0;
    if (obj->type == OBJ_INT) v = (long)obj->value;
    else if (obj->type == OBJ_BIGINT && mpz_fits_slong_p((mpz_srcptr)obj->value)) v = mpz_get_si((mpz_srcptr)obj->value);
    else return *ok = false, 0;
    *ok = v >= lo && v <= hi;
    return v;
}

/* An exponent: 0 .. the largest numerator degree. */
static int is_exponent(const object *obj)
{
    bool ok;
    // The upper limit matters because sppnum_to_unipoly allocates one slot for each power up to
    // the largest exponent and narrows that exponent to int.
    integer_in(obj, 0, HILBERT_MAX_DEGREE, &ok);
    return ok;
}

static int valid_numerator(const olist *num)
{
    // Each pair must have the shape [INT, [exponent]]. Order and repeated exponents are not
    // checked, because sppnum_to_unipoly adds every pair into the slot of its exponent.
    for (int i = 1; i <= num->count; i++) {
        const object *pair = olist_get(num, i);
        // The length test has to come first: only then may list_of cast the pair and entry 1 be
        // read.
        if (!is_list(pair, 2) || !is_integer(olist_get(list_of(pair), 1))) return 0;
        const object *exps = olist_get(list_of(pair), 2);
        if (!is_list(exps, 1) || !is_exponent(olist_get(list_of(exps), 1))) return 0;
    }
    return 1;
}

static int valid_denominator(const olist *den, int nvars)
{
    // A negative nvars leaves the number of factors open.
    if (nvars >= 0 && den->count != nvars) return 0;
    for (int i = 1; i <= den->count; i++) {
        const object *entry = olist_get(den, i);
        if (!is_list(entry, 1)) return 0;
        bool ok;
        // A weight of 0 is refused because its factor 1 - t^0 would be a zero in the denominator.
        integer_in(olist_get(list_of(entry), 1), 1, INT32_MAX, &ok);
        if (!ok) return 0;
    }
    return 1;
}

SpPoly *sppoly_from_object(const olist *value, int nvars)
{
    // The order of the tests carries the casts: both parts are known to be lists before the
    // validators walk through them.
    if (value->count != 2 || !is_list(olist_get(value, 1), -1) || !is_list(olist_get(value, 2), -1)
        || !valid_numerator(list_of(olist_get(value, 1)))
        || !valid_denominator(list_of(olist_get(value, 2)), nvars)) {
        math_error_set(error_by_name("BAD_PARAMS"));
        return nullptr;
    }
    SpPoly *s = sppoly_alloc();
    // sppnum_exp and sppnum_coeff cast without looking at types, so this conversion relies on the
    // validation above.
    s->num = sppnum_to_unipoly(list_of(olist_get(value, 1)));
    s->den = olist_copy(list_of(olist_get(value, 2)));
    return s;
}

/* --- the PSERIES value type --------------------------------------------------------------- */

static void free_series(intptr_t value, ring *) { sppoly_free((SpPoly *)value); }
static intptr_t copy_series(intptr_t value, ring *) { return (intptr_t)sppoly_copy((SpPoly *)value); }
static node *series_to_node(const object *obj) { return sppoly_to_tree((const SpPoly *)obj->value); }

void sppoly_value_init(void)
{
    // Static because the registration is given its address, which has to stay valid after this
    // function returns.
    static const object_payload_ops series_payload = {
        .free    = free_series,
        .copy    = copy_series,
        .share   = nullptr,          /* a series is copied, never shared */
        .to_node = series_to_node,
    };
    object_register_payload(OBJ_PSERIES, &series_payload);
}
