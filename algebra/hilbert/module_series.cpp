// Series of ideal and module records: numerators of a Groebner basis, the caches, the "PSeries" key.
#include "algebra/hilbert/module_series.h"

#include <cstdlib>
#include <vector>

#include "algebra/groebner/module_rec.h"
#include "algebra/hilbert/series_glue.h"
#include "algebra/mvec.h"
#include "interp/base/error.h"
#include "interp/values/olist.h"
#include "interp/base/strings.h"

/* --- numerators of a basis ------------------------------------------------------------------ */

/* The leading power products of the list's entries, borrowed from the engine vectors. */
static std::vector<hilbert_lead> leads_of(const vlist *list)
{
    std::vector<hilbert_lead> leads;
    if (!list) return leads;
    for (const vlist_atom *atom = list->first; atom; atom = atom->next) {
        const evector *e = atom->value;
        // Entries without a leading term are skipped, so indices here need not match the list.
        // lt_pos counts from 0 and the component in hilbert_lead from 1, hence the + 1.
        if (e && e->lt) leads.push_back({e->lt_pos + 1, e->lt->pp});
    }
    return leads;
}

static hilbert_shifts shifts_of(const shift_list *shifts, int rank)
{
    // Without shifts the rank alone gives the number of components; with them the length of the
    // shift list counts and rank is ignored.
    if (!shifts) return {rank, nullptr};
    return {shift_list_len(shifts), shifts->items};
}

unipoly *module_hilbert_numerator(const vlist *list, const shift_list *shifts, int rank, ring *r)
{
    // leads only borrows from the list, which must stay alive until the numerator is done.
    std::vector<hilbert_lead> leads = leads_of(list);
    hilbert_shifts components = shifts_of(shifts, rank);
    return hilbert_numerator_of_leads(leads.data(), (int)leads.size(), &components, r);
}

int module_hilbert_numerator_mg(const vlist *list, const shift_list *shifts, const ivec_array *weights,
                                int rank, ring *r, ring *series, poly **result)
{
    std::vector<hilbert_lead> leads = leads_of(list);
    hilbert_shifts components = shifts_of(shifts, rank);
    return hilbert_numerator_mg_of_leads(leads.data(), (int)leads.size(), &components, weights, r, series, result);
}

SpPoly *sppoly_of_gbasis(const vlist *list, const shift_list *shifts, int rank, ring *r)
{
    std::vector<hilbert_lead> leads = leads_of(list);
    hilbert_shifts components = shifts_of(shifts, rank);
    return sppoly_of_leads(leads.data(), (int)leads.size(), &components, r);
}

mvsppoly *mvsppoly_of_gbasis(const vlist *list, const shift_list *shifts, int rank, const ivec_array *weights,
                             ring *r, ring *series)
{
    std::vector<hilbert_lead> leads = leads_of(list);
    hilbert_shifts components = shifts_of(shifts, rank);
    return mvsppoly_of_leads(leads.data(), (int)leads.size(), &components, weights, r, series);
}

SpPoly *module_pseries(const module_rec *M)
{
    // The series is read off a Groebner basis, so a record without one is refused. The result goes
    // to the caller and is not stored in M.
    if (!M->gbasis) {
        math_error_set(error_by_name("CANNOT_COMPUTE"));
        err_set_detail("(missing GBasis)");
        return nullptr;
    }
    return sppoly_of_gbasis(M->gbasis, M->shifts, M->rank, M->ring);
}

int module_pseries_trunc(module_rec *M, int d)
{
    // The old series is dropped before the new one is tried, so after a failure (-1) M has none.
    sppoly_free(M->pseries);
    M->pseries = nullptr;
    vlist *part = vlist_copy_upto_degree(M->gbasis, d, M->ring);
    M->pseries = sppoly_of_gbasis(part, M->shifts, M->rank, M->ring);
    vlist_free(&part, M->ring);
    return M->pseries ? 0 : -1;
}

/* --- the language's view ------------------------------------------------------------------------ */

static object *pending_error(void)
{
    // A cause already recorded is passed on; the general error stands in when a step failed
    // without setting one.
    return math_error ? math_error_take() : error_by_name("CANNOT_COMPUTE");
}

object *module_uv_poincare(module_rec *M)
{
    // The series is computed once and kept in M, so a later call converts the stored one. After a
    // failure the field stays null, and the next call tries again.
    if (!M->pseries) M->pseries = module_pseries(M);
    if (!M->pseries) return pending_error();
    return sppoly_to_object(M->pseries);
}

object *module_mv_poincare(module_rec *M, const ivec_array *weights, ring *series)
{
    // The stored series counts only for the weights and ring it was made for.
    if (!mvsppoly_matches(M->mvpseries, weights, series)) {
        if (!M->gbasis) {
            math_error_set(error_by_name("CANNOT_COMPUTE"));
            err_set_detail("(missing GBasis)");
            return pending_error();
        }
        mvsppoly *s = mvsppoly_of_gbasis(M->gbasis, M->shifts, M->rank, weights, M->ring, series);
        if (!s) return pending_error();
        // Freed only after the new one exists, so a failed computation leaves the old series in
        // place.
        mvsppoly_free(M->mvpseries);
        M->mvpseries = s;
    }
    return mvsppoly_to_object(M->mvpseries);
}

object *module_pseries_field(const module_rec *M, int ideal)
{
    // Reports the stored series only; nothing is computed here, and null means there is none yet.
    if (!M->pseries) return nullptr;
    object *value = sppoly_to_object(M->pseries);
    if (ideal) value->tag = string_dup("$vemra/hp.PSeries");
    return value;
}

object *module_set_pseries(module_rec *M, const object *value)
{
    if (!value || value->type != OBJ_LIST) return error_by_name("BAD_PARAMS");
    // The value is converted before the old series is freed, so a list that is refused leaves M's
    // series unchanged. Null means success here.
    SpPoly *s = sppoly_from_object((const olist *)value->value, M->ring->nvars);
    if (!s) return pending_error();
    sppoly_free(M->pseries);
    M->pseries = s;
    return nullptr;
}

/* --- the records' series operations ---------------------------------------------------------------- */

static node *pseries_node(const SpPoly *s) { return sppoly_to_tree(s); }

void module_series_init(void)
{
    // hilbert_init runs this once. The hooks let the record code copy, free and show series
    // through function pointers.
    module_hooks.pseries_copy = sppoly_copy;
    module_hooks.pseries_free = sppoly_free;
    module_hooks.pseries_node = pseries_node;
    module_hooks.mvpseries_copy = mvsppoly_copy;
    module_hooks.mvpseries_free = mvsppoly_free;
}
