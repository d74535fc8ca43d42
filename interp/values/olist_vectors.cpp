// Object lists and the vector world: lists to vectors, vector lists and module records, and back.
#include <algorithm>
#include <new>

#include "algebra/coeff.h"
#include "algebra/groebner/module_rec.h"
#include "interp/base/pool.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/olist.h"
#include "interp/values/promote.h"

/* --- from the vector world to lists -------------------------------------------------------------- */

olist *olist_from_shift_list(const shift_list *shifts, ring *r)
{
    int k = shift_list_len(shifts);
    olist *list = olist_new(k);
    on_refusal drop([&] { olist_free(list); });
    for (int i = 1; i <= k; i++) {
        const int *entry = shifts->items[i - 1];
        object *item;
        if (shifts->count < 0) item = object_new_int(entry ? -entry[0] : 0);
        else item = object_new_poly(term_made(coeff_one(r), [&] { return entry ? pp_copy(entry) : pp_new(r->nvars); }, r), r);
        olist_put(list, i, item);
    }
    return list;
}

/* Component i (1-based) of v without its shift, as a POLY value. */
static object *unshifted_component(const mvec *v, int i, ring *r)
{
    poly *f = poly_copy(v->comps[i - 1], r);
    on_refusal drop([&] { poly_free(f, r); });
    mvec_unshift_poly(&f, v, i, r);
    return object_new_poly(hand_over(f), r);
}

olist *olist_from_vector(const mvec *v, ring *r)
{
    olist *list = olist_new(v->ncomps);
    on_refusal drop([&] { olist_free(list); });
    for (int i = 1; i <= v->ncomps; i++) olist_put(list, i, unshifted_component(v, i, r));
    return list;
}

#define EACH_ATOM(atom, list) \
    for (vlist_atom *atom = (list) && (list)->count ? (list)->first : nullptr; atom; atom = atom->next)

olist *olist_from_vlist(const vlist *l, ring *r)
{
    olist *list = olist_new(l ? l->count : 0);
    on_refusal drop([&] { olist_free(list); });
    int i = 1;
    EACH_ATOM(atom, l) olist_put(list, i++, object_new_vector(ev_value(atom->value, r), r));
    return list;
}

olist *olist_from_vlist_polys(const vlist *l, ring *r)
{
    olist *list = olist_new(l ? l->count : 0);
    mvec *v = nullptr;
    on_refusal drop([&] {
        olist_free(list);
        mvec_free(v, r);
    });
    int i = 1;
    EACH_ATOM(atom, l) {
        v = ev_value(atom->value, r);
        olist_put(list, i++, v->ncomps ? unshifted_component(v, 1, r) : object_new_poly(nullptr, r));
        mvec_free(v, r);
        v = nullptr;
    }
    return list;
}

/* Takes l: its vectors extended to the largest component count, as rows of POLYs. */
olist *rows_from_vlist(vlist *l, ring *r)
{
    int n = 0;
    EACH_ATOM(atom, l) n = std::max(n, ev_ncomps(atom->value));
    EACH_ATOM(atom, l) ev_normalize(atom->value, r);
    vlist_extend_components(l, n, nullptr);
    olist *rows = olist_new(l ? l->count : 0);
    int i = 1;
    EACH_ATOM(atom, l) olist_put(rows, i++, object_new_list(olist_from_vector(atom->value->value, r)));
    vlist_free(&l, r);
    return rows;
}

olist *rows_from_module_gens(const vlist *gens, ring *r)
{
    return rows_from_vlist(gens ? vlist_copy(gens, r) : vlist_new(), r);
}

/* --- from lists to the vector world -------------------------------------------------------------- */

/* Each element goes to its conversion (which consumes it) and its slot is cleared at
 * once, so that freeing the list after a failure releases only the elements not yet
 * reached. */
static object *take_element(olist *list, int i)
{
    object *item = olist_get(list, i);
    olist_put(list, i, object_new_int(0));
    return item;
}

mvec *vector_from_olist(olist *list, ring *r)
{
    if (list->count == 0) {
        olist_free(list);
        math_error_set(error_by_name("EMPTY_VECTOR"));
        return nullptr;
    }
    mvec *v = nullptr;
    try {
        v = mvec_alloc(list->count);
        for (int i = 1; i <= list->count; i++) {
            v->comps[i - 1] = object_take_as_poly(take_element(list, i), r);
            if (math_error) {
                mvec_free(v, r);
                olist_free(list);
                return nullptr;
            }
        }
    } catch (const std::bad_alloc &) {   /* the statement ends: its work goes with it */
        if (v) mvec_free(v, r);
        olist_free(list);
        throw;
    }
    olist_free(list);
    return v;
}

vlist *olist_to_vlist(olist *list, ring *r)
{
    vlist *l = nullptr;
    mvec *v = nullptr;
    on_refusal release([&] {   /* the list was to be taken */
        mvec_free(v, r);
        if (l) vlist_free(&l, r);
        olist_free(list);
    });
    l = vlist_new();
    for (int i = 1; i <= list->count; i++) {
        v = object_take_as_vector(take_element(list, i), r);
        if (math_error) {
            v = nullptr;
            vlist_free(&l, r);
            olist_free(hand_over(list));
            return nullptr;
        }
        vlist_append_copy(l, hand_over(v), r);   /* v is taken, also when refused */
    }
    olist_free(hand_over(list));
    return l;
}

static bool converts_to_poly(const object *x)
{
    return x->type == OBJ_POLY || object_can_promote(x->type, OBJ_POLY);
}

vlist *vlist_from_rows(olist *list, ring *r)
{
    if (list->count == 0) {
        olist_free(list);
        return vlist_new();
    }
    if (converts_to_poly(olist_get(list, 1))) {
        /* the whole list is one vector */
        olist *one = olist_new(1);
        olist_put(one, 1, object_new_list(list));
        return olist_to_vlist(one, r);
    }
    for (int i = 1; i <= list->count; i++) {
        int type = olist_get(list, i)->type;
        if (type != OBJ_LIST && type != OBJ_VECTOR) {
            object *error = error_by_name("CANNOT_CAST");
            err_set_detail("to VLIST");
            math_error_set(error);
            olist_free(list);
            return nullptr;
        }
    }
    return olist_to_vlist(list, r);
}

module_rec *ideal_from_olist(olist *list, ring *r)
{
    if (list->count == 0) list = olist_append(list, object_new_int(0));
    vlist *gens = olist_to_vlist(list, r);
    if (!gens) return nullptr;
    return module_from_gens(gens, vlist_max_component(gens), r);
}

module_rec *module_from_olist(olist *list, ring *r)
{
    vlist *gens = vlist_from_rows(list, r);
    if (!gens) return nullptr;
    return module_from_gens(gens, vlist_max_component(gens), r);
}
