// Weight vectors of term orderings, read from LIST values of integers.
#include "algebra/ring.h"
#include "interp/convert.h"
#include "interp/error.h"
#include "interp/olist.h"
#include "interp/pool.h"

/* A weight vector has the layout of a power product: n + 2 words addressed at word 0,
 * word -1 holding n, word 0 the sum of the entries, words 1..n the weights. */
// TODO(rings): use pp_new and pp_free once power products exist.
static int *weight_vector_new(int n)
{
    int *block = (int *)rum_malloc((size_t)(n + 2) * sizeof(int));
    for (int i = 0; i < n + 2; i++) block[i] = 0;
    block[0] = n;
    return block + 1;
}

static void weight_vector_free(int *weights)
{
    int n = weights[-1];
    rum_free((size_t)(n + 2) * sizeof(int), weights - 1);
}

int *weights_from_list(const olist *list, ring *r)
{
    int n = r->nvars;
    if (list->count != n) {
        object *error = error_by_name("BAD_PARAMS_NUM");
        err_set_detailf(": wanted a list of %d weights but found %d.", n, list->count);
        math_error_set(error);
        return nullptr;
    }
    int *weights = weight_vector_new(n);
    for (int i = 1; i <= n; i++) {
        /* a reference of our own: the conversion consumes it, the list keeps its element */
        weights[i] = object_take_short(object_ref(olist_get(list, i)));
        if (math_error) {
            weight_vector_free(weights);
            return nullptr;
        }
        weights[0] += weights[i];
    }
    return weights;
}

int *weights_positive_from_list(const olist *list, ring *r)
{
    int *weights = weights_from_list(list, r);
    if (!weights) return nullptr;
    for (int i = 1; i <= weights[-1]; i++)
        if (weights[i] < 1) {
            weight_vector_free(weights);
            math_error_set(error_by_name("BAD_WEIGHTS"));
            return nullptr;
        }
    return weights;
}

// TODO(rings): weight matrices are int-vector arrays (ivec_array_new); until those exist
// a weight matrix cannot be built and the ring definition reports it.
ivec_array *weights_matrix_from_list(const olist *list, ring *r)
{
    math_error_set(error_internal("weight matrices are not available yet"));
    return nullptr;
}

ivec_array *object_weights_matrix(const object *obj, ring *r)
{
    if (!obj || (obj->type != OBJ_LIST && obj->type != OBJ_MAT)) return nullptr;
    return weights_matrix_from_list((const olist *)obj->value, r);
}
