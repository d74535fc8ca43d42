// Builtins of indeterminates: references, names, subscripts and indices, maps of
// polynomials between rings, and the elimination test.
#include "algebra/indets.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "algebra/ring_define.h"
#include "interp/builtins/bi_args.h"
#include "interp/builtins/bi_ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"
#include "interp/base/strings.h"

static object *indet_value(int i, ring *r) { return object_new_poly(poly_indet_power(i, 1, r), r); }

object *bi_indet(node *call, ring *r)
{
    int i = ring_indet_by_number(call, r);
    return i < 0 ? math_error_take() : indet_value(i, r);
}

olist *olist_indet_group(const char *group, ring *r)
{
    int first, last;
    indet_decl_range(r->indets, group, &first, &last);
    if (first < 0) return nullptr;
    olist *members = olist_new(last - first + 1);
    for (int i = first; i <= last; i++) olist_put(members, i - first + 1, indet_value(i, r));
    return members;
}

/* A bare name that is no indeterminate but an indexed group stands for all its members. */
object *bi_indet_ref(node *call, ring *r)
{
    int i = ring_indet_ref_index(call, r);
    if (i >= 0) return indet_value(i, r);
    if (math_error) return math_error_take();
    if (call->count == 1) {
        olist *group = olist_indet_group(call->children[0]->text, r);
        if (group) return object_new_list(group);
    }
    object *error = error_by_name("UNDEF_INDET");
    err_set_detail_node(call);
    return error;
}

/* The index of the indeterminate that the only argument evaluates to, or -1 with the
 * pending error. */
static int indet_argument(node *call, ring *r)
{
    if (call->count != 1) {
        math_error_set(error_by_name("BAD_PARAMS_NUM"));
        return -1;
    }
    return eval_indet_arg(call->children[0], r);
}

object *bi_indet_name(node *call, ring *r)
{
    int i = indet_argument(call, r);
    if (i < 0) return math_error_take();
    return object_new_string(string_dup(indet_name_at(r->indets, i)));
}

object *bi_indet_ind(node *call, ring *r)
{
    int i = indet_argument(call, r);
    if (i < 0) return math_error_take();
    int *subs = indet_subscripts(r->indets, i);
    olist *list = olist_new(subs[0]);
    for (int k = 1; k <= subs[0]; k++) olist_put(list, k, object_new_int(subs[k]));
    ivec_free(subs);
    return object_new_list(list);
}

object *bi_indet_index(node *call, ring *r)
{
    int i = indet_argument(call, r);
    return i < 0 ? math_error_take() : object_new_int(i + 1);
}

/* --- Map ------------------------------------------------------------------------------------ */

/* The ring that a string argument names, with the caller's reference; null with math_error. */
static ring *map_ring_argument(node *arg, ring *r)
{
    object *value = eval_pending(arg, r);
    if (!value) return nullptr;
    char *name = object_take_as_string(value);
    if (!name) return nullptr;
    ring *found = ring_find_named(name);
    string_free(name);
    return found;
}

/* The index map of L: entry i is the 1-based source indeterminate of target
 * indeterminate i, 0 for none. Every entry is checked, since it indexes the source's
 * exponents. Null with math_error. */
static int *map_indices(node *arg, ring *from, ring *to, ring *r)
{
    object *value = eval_pending(arg, r);
    if (!value) return nullptr;
    olist *list = object_take_as_olist(value);
    if (!list) return nullptr;
    int *map = nullptr;
    on_refusal drop([&] {
        olist_free(list);
        pp_free(map);
    });
    if (list->count != to->nvars) {
        math_error_set(error_by_name("BAD_PARAMS_NUM"));
        err_set_detailf(": wanted a list of %d indices but found %d.", to->nvars, list->count);
    } else {
        map = pp_new(to->nvars);
        for (int i = 1; i <= to->nvars && !math_error; i++) {
            map[i] = object_take_short(object_ref(olist_get(list, i)));
            if (!math_error && (map[i] < 0 || map[i] > from->nvars))
                math_error_set(error_by_name(map[i] < 0 ? "INDEX_NEG" : "INDEX_TOO_BIG"));
        }
    }
    olist_free(list);
    if (math_error) {
        pp_free(map);
        return nullptr;
    }
    return map;
}

/* Whether every exponent fits the target's weights; TOO_BIG pending when one does not.
 * Checked before any term is carried over, so that no term is made without its power
 * product. */
static bool map_fits(const poly *p, ring *from, ring *to, const int *map)
{
    for (; p; p = p->next) {
        int *image = pp_remap(p->pp, from->weights, to->weights, map);
        if (!image) return false;
        pp_free(image);
    }
    return true;
}

static object *map_poly(object *f, node *list_arg, ring *from, ring *to, ring *r)
{
    int *map = map_indices(list_arg, from, to, r);
    if (!map) return math_error_take();
    on_refusal drop([&map] { pp_free(map); });
    const poly *p = (const poly *)f->value;
    poly *image = map_fits(p, from, to, map) ? poly_map(p, from, to, map) : nullptr;
    pp_free(hand_over(map));
    return math_error ? math_error_take() : object_new_poly(image, to);
}

object *bi_map(node *call, ring *r)
{
    ring *from = nullptr, *to = nullptr;
    object *f = nullptr, *result = nullptr;
    on_refusal drop([&] {   /* the value and both rings, taken by this call */
        object_release(f);
        ring_release(from);
        ring_release(to);
    });
    from = map_ring_argument(call->children[1], r);
    to = from ? map_ring_argument(call->children[2], r) : nullptr;
    if (!to) {
        result = math_error_take();
    } else if (from->char_code != to->char_code || !ring_is_poly_ring(from) || !ring_is_poly_ring(to)) {
        result = error_by_name("CANNOT_CAST");
    } else {
        f = eval_expr(call->children[0], r);
        if (f->type == OBJ_ERROR) result = object_ref(f);
        else if (f->type != OBJ_POLY) result = error_by_name("BAD_PARAMS");
        else if (f->ring != from) result = object_ref(f);
        else result = map_poly(f, call->children[3], from, to, r);
        object_release(hand_over(f));
    }
    ring_release(hand_over(from));
    ring_release(hand_over(to));
    return result;
}

/* --- InElim ----------------------------------------------------------------------------------- */

/* None of the first K indeterminates occurs in F's leading power product. The zero
 * polynomial has none at all, so it passes for every K. */
object *bi_in_elim(node *call, ring *r)
{
    object *f, *k_value;
    if (object *error = args_eval_pair(call, r, &f, &k_value)) return error;
    int k = object_take_short(k_value);
    if (math_error) {
        object_release(f);
        return math_error_take();
    }
    poly *p = object_take_as_poly(f, r);
    if (math_error) return math_error_take();
    int first = p ? pp_first_indet(p->pp, r) : r->nvars + 1;
    poly_free(p, r);
    return object_new_bool(k < first);
}
