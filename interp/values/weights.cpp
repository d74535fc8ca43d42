// Weight vectors of term orderings, read from LIST values of integers.
#include <climits>

#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/olist.h"
#include "interp/base/pool.h"

int *weights_from_list(const olist *list, ring *r)
{
    int n = r->nvars;
    if (list->count != n) {
        object *error = error_by_name("BAD_PARAMS_NUM");
        err_set_detailf(": wanted a list of %d weights but found %d.", n, list->count);
        math_error_set(error);
        return nullptr;
    }
    int *weights = pp_new(n);
    long long degree = 0;
    for (int i = 1; i <= n; i++) {
        /* a reference of our own: the conversion consumes it, the list keeps its element */
        weights[i] = object_take_short(object_ref(olist_get(list, i)));
        if (math_error) {
            pp_free(weights);
            return nullptr;
        }
        degree += weights[i];
    }
    if (degree < INT_MIN || degree > INT_MAX) {   /* the degree word must not wrap */
        pp_free(weights);
        math_error_set(error_by_name("TOO_BIG"));
        return nullptr;
    }
    weights[0] = (int)degree;
    return weights;
}

int *weights_positive_from_list(const olist *list, ring *r)
{
    int *weights = weights_from_list(list, r);
    if (!weights) return nullptr;
    for (int i = 1; i <= weights[-1]; i++)
        if (weights[i] < 1) {
            pp_free(weights);
            math_error_set(error_by_name("BAD_WEIGHTS"));
            return nullptr;
        }
    return weights;
}

/* Row 1 is the grading and must be positive; later rows may hold any integers. Every
 * row is read even after a failing one, so that its error is the one left pending. */
ivec_array *weights_matrix_from_list(const olist *list, ring *r)
{
    if (list->count == 0) {
        math_error_set(error_by_name("BAD_WEIGHTS"));
        return nullptr;
    }
    ivec_array *matrix = ivec_array_new(list->count);
    bool failed = false;
    for (int i = 1; i <= list->count; i++) {
        object *row = olist_get(list, i);
        if (row->type != OBJ_LIST) {
            math_error_set(error_by_name("BAD_WEIGHTS"));
            failed = true;
            continue;
        }
        const olist *entries = (const olist *)row->value;
        int *weights = i == 1 ? weights_positive_from_list(entries, r) : weights_from_list(entries, r);
        if (!weights) {
            if (i == 1) math_error_set(error_by_name("BAD_WEIGHTS"));
            failed = true;
            continue;
        }
        int *vector = ivec_new(r->nvars);
        for (int j = 1; j <= r->nvars; j++) vector[j] = weights[j];
        pp_free(weights);
        matrix->rows[i - 1] = vector;
    }
    if (!failed) return matrix;
    ivec_array_free(matrix);
    return nullptr;
}

ivec_array *object_weights_matrix(const object *obj, ring *r)
{
    if (!obj || (obj->type != OBJ_LIST && obj->type != OBJ_MAT)) return nullptr;
    return weights_matrix_from_list((const olist *)obj->value, r);
}
