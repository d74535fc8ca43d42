// Series of ideal and module records: numerators of a Groebner basis, the caches, the "PSeries" key.
#pragma once

#include "algebra/hilbert/multigraded.h"
#include "algebra/hilbert/sppoly.h"

struct module_rec;
struct vlist;
struct shift_list;
struct ivec_array;
struct object;
struct ring;

/* Installs the series operations of the records (copy, release, description); once. */
void module_series_init(void);

/*
 * Numerators of the leading power products of a list of engine vectors: one monomial
 * ideal per component, k = abs(count of shifts) components when there are shifts, else
 * rank.  On failure null (or 0) with the error in math_error (TOO_BIG, INTERRUPTED, or
 * BAD_PARAMS for a shift of negative degree).
 */
unipoly  *module_hilbert_numerator(const vlist *list, const shift_list *shifts, int rank, ring *r);
int       module_hilbert_numerator_mg(const vlist *list, const shift_list *shifts, const ivec_array *weights,
                                      int rank, ring *r, ring *series, poly **result);
SpPoly   *sppoly_of_gbasis(const vlist *list, const shift_list *shifts, int rank, ring *r);
mvsppoly *mvsppoly_of_gbasis(const vlist *list, const shift_list *shifts, int rank, const ivec_array *weights,
                             ring *r, ring *series);

/* The series of M's Groebner basis, new (M unchanged); null with the error pending, or
 * CANNOT_COMPUTE "(missing GBasis)" when M has none. */
SpPoly   *module_pseries(const module_rec *M);
/* Replaces M's series by that of its basis elements of degree <= d.  0, or -1 with the
 * error pending (M's series is then gone). */
int       module_pseries_trunc(module_rec *M, int d);

/* --- the language's view ---------------------------------------------------------------- */
/* UVPoincareQuotient of a record: the cached series, computed and kept when absent. */
object   *module_uv_poincare(module_rec *M);
/* MVPoincare of a record: the cached series when it was made for these weights in this
 * numerator ring, else computed and kept. */
object   *module_mv_poincare(module_rec *M, const ivec_array *weights, ring *series);
/* Reading "PSeries": the cached series as a LIST (tagged "$vemra/hp.PSeries" for an
 * ideal), or null when there is none. */
object   *module_pseries_field(const module_rec *M, int ideal);
/* Assignment to "PSeries": the value is checked (sppoly_from_object); BAD_PARAMS keeps the
 * old series.  Returns null on success, else the ERROR. */
object   *module_set_pseries(module_rec *M, const object *value);
