// The series operators on values: univariate and multigraded Hilbert-Poincare series of lists, ideals and modules.
#include "algebra/hilbert/series_values.h"

#include <algorithm>
#include <vector>

#include "algebra/groebner/module_rec.h"
#include "algebra/hilbert/module_series.h"
#include "algebra/hilbert/series_glue.h"
#include "algebra/mvec.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/olist.h"

/* --- the leading terms of a LIST ------------------------------------------------------------ */

/* Leading terms of a LIST read as a Groebner basis.  Owns the power products it had to
 * make (the 1 of a non-zero constant); the others are borrowed from the list's entries. */
struct list_leads {
    ring                     *r = nullptr;   /* borrowed: the ring of the entries */
    std::vector<hilbert_lead> leads;
    std::vector<int *>        owned;        /* power products made here */
    std::vector<term *>       terms;        /* leading terms of vectors, owned */
    int                       components = 1;   /* at least 1: a list of polynomials */
    int                       longest = -1;     /* components of the longest vector */
    const shift_list         *shifts = nullptr; /* borrowed: of the longest vector */
    ~list_leads()
    {
        for (int *p : owned) pp_free(p);
        for (term *t : terms) term_free(t, r);
    }
};

static ring *ring_of_entries(const olist *list, ring *fallback)
{
    for (int i = 1; i <= list->count; i++)
        if (olist_get(list, i)->ring) return olist_get(list, i)->ring;
    return fallback;
}

static bool is_number(int type)
{
    return type == OBJ_INT || type == OBJ_BIGINT || type == OBJ_RAT || type == OBJ_ZMOD || type == OBJ_COEFF;
}

/* One entry: a polynomial gives its leading power product in component 1, a non-zero
 * number the power product 1.  null, or the ERROR for an entry that cannot be read. */
static object *add_entry_lead(list_leads &out, object *entry)
{
    if (entry->type == OBJ_POLY) {
        if (entry->ring != out.r) return error_by_name("OBJS_OF_DIFF_RINGS");
        const poly *p = (const poly *)entry->value;
        if (p) out.leads.push_back({1, p->pp});
        return nullptr;
    }
    if (entry->type == OBJ_VECTOR) {
        if (entry->ring != out.r) return error_by_name("OBJS_OF_DIFF_RINGS");
        const mvec *v = (const mvec *)entry->value;
        if (v->ncomps > out.longest) {   /* the first of the longest vectors gives the shifts */
            out.longest = v->ncomps;
            out.components = std::max(v->ncomps, 1);
            out.shifts = v->shifts;
        }
        int pos = 0;
        term *lt = mvec_leading_term(v, &pos, out.r);
        if (lt) {
            out.terms.push_back(lt);
            out.leads.push_back({pos + 1, lt->pp});
        }
        return nullptr;
    }
    if (!is_number(entry->type)) return error_by_name("BAD_PARAMS");
    poly *constant = object_take_as_poly(object_ref(entry), out.r);
    if (math_error) return math_error_take();
    if (constant) {
        int *one = pp_new(out.r->nvars);
        out.owned.push_back(one);
        out.leads.push_back({1, one});
        poly_free(constant, out.r);
    }
    return nullptr;
}

static object *read_list_leads(list_leads &out, const olist *list, ring *current)
{
    out.r = ring_of_entries(list, current);
    if (!out.r || !ring_is_poly_ring(out.r)) return error_by_name("BAD_PARAMS");
    for (int i = 1; i <= list->count; i++) {
        object *error = add_entry_lead(out, olist_get(list, i));
        if (error) return error;
    }
    return nullptr;
}

/* --- the operators --------------------------------------------------------------------------- */

static int is_record(const object *x) { return x->type == OBJ_IDEAL || x->type == OBJ_MODULE; }

/* The components of a LIST's vectors: those of the longest one's shift list when it has
 * one, else the largest component count. */
static hilbert_shifts shifts_of(const list_leads &leads)
{
    if (leads.shifts && shift_list_len(leads.shifts) >= leads.components)
        return {shift_list_len(leads.shifts), leads.shifts->items};
    return {leads.components, nullptr};
}

object *ops_uv_poincare(object *x, ring *r)
{
    if (is_record(x)) return module_uv_poincare((module_rec *)x->value);
    if (x->type != OBJ_LIST) return error_by_name("BAD_PARAMS");
    list_leads leads;
    object *error = read_list_leads(leads, (const olist *)x->value, r);
    if (error) return error;
    hilbert_shifts shifts = shifts_of(leads);
    SpPoly *series = sppoly_of_leads(leads.leads.data(), (int)leads.leads.size(), &shifts, leads.r);
    if (!series) return math_error_take();
    object *value = sppoly_to_object(series);
    sppoly_free(series);
    return value;
}

/* The weight matrix for the ring: rows of non-negative integers, as many as the numerator
 * ring has indeterminates.  null with the error in *error. */
static ivec_array *read_weights(object *weights, ring *r, ring *series, object **error)
{
    ivec_array *W = object_weights_matrix(weights, r);
    if (!W) {
        *error = math_error ? math_error_take() : error_by_name("BAD_PARAMS");
        return nullptr;
    }
    for (int row = 0; row < W->count; row++)
        for (int j = 1; j <= W->rows[row][0]; j++)
            if (W->rows[row][j] < 0) {
                ivec_array_free(W);
                *error = error_by_name("BAD_WEIGHTS");
                return nullptr;
            }
    if (series->nvars != W->count || (series->char_code != CHAR_Z && series->char_code != CHAR_Q)) {
        ivec_array_free(W);
        *error = error_by_name("BAD_PARAMS");
        return nullptr;
    }
    return W;
}

object *ops_mv_poincare(object *x, object *weights, ring *series, ring *r)
{
    if (weights->type != OBJ_LIST && weights->type != OBJ_MAT) return error_by_name("BAD_PARAMS");
    object *error = nullptr;
    if (is_record(x)) {
        module_rec *M = (module_rec *)x->value;
        ivec_array *W = read_weights(weights, M->ring, series, &error);
        if (!W) return error;
        object *value = module_mv_poincare(M, W, series);
        ivec_array_free(W);
        return value;
    }
    if (x->type != OBJ_LIST) return error_by_name("BAD_PARAMS");
    list_leads leads;
    error = read_list_leads(leads, (const olist *)x->value, r);
    if (error) return error;
    ivec_array *W = read_weights(weights, leads.r, series, &error);
    if (!W) return error;
    hilbert_shifts shifts = shifts_of(leads);
    mvsppoly *s = mvsppoly_of_leads(leads.leads.data(), (int)leads.leads.size(), &shifts, W, leads.r, series);
    ivec_array_free(W);
    if (!s) return math_error_take();
    object *value = mvsppoly_to_object(s);
    mvsppoly_free(s);
    return value;
}
