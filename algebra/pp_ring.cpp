// Power products of a ring: true exponents, indeterminate powers and print trees.
#include <climits>

#include "algebra/indets.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"

// Translates between the weighted entries a power product stores and true exponents: dividing by
// the weights removes them, multiplying builds a power of one indeterminate, and pp_to_tree writes
// a term as a tree of powers. Indeterminate numbers passed in are 0-based, while entries and
// weights start at 1.
static int *pp_unweighted(const int *p, const ring *r)
{
    int *q = pp_new(p[-1]);
    for (int i = 1; i <= p[-1]; i++) q[i] = p[i] / r->weights[i];
    return q;
}

int *pp_unweight(const int *p, const ring *r)
{
    int *q = pp_unweighted(p, r);
    long long sum = 0;
    for (int i = 1; i <= q[-1]; i++) sum += q[i];
    q[0] = (int)sum;   /* no larger than the weighted degree, which fits */
    return q;
}

// The degree word keeps the 0 from pp_new, so it must not be read as the degree of the result.
int *pp_unweight_raw(const int *p, const ring *r) { return pp_unweighted(p, r); }

int *pp_indet_power(int i, long long a, const ring *r)
{
    long long entry = a * r->weights[i + 1];
    if (a > INT_MAX || a < INT_MIN || entry > INT_MAX || entry < INT_MIN) {
        math_error_set(error_by_name("TOO_BIG"));
        return nullptr;
    }
    int *p = pp_new(r->nvars);
    p[i + 1] = p[0] = (int)entry;
    return p;
}

int pp_first_indet(const int *p, const ring *r)
{
    // The power product 1 answers nvars + 1, one past the last entry.
    if (!p || p[0] == 0) return r->nvars + 1;
    int i = 1;
    while (i <= p[-1] && p[i] == 0) i++;
    return i;
}

int *pp_div_by_indet(const int *p, int i)
{
    if (p[i + 1] == 0) return nullptr;
    int *q = pp_copy(p);
    q[i + 1]--;
    q[0]--;
    return q;
}

node *pp_to_tree(const int *p, const ring *r)
{
    int count = 0;
    for (int i = 1; p && p[0] != 0 && i <= p[-1]; i++) count += p[i] != 0;
    int i = 0;   /* the last indeterminate made a child */
    return node_of_children(builtin_atom(" TERM"), count, [p, r, &i](int) {
        // i survives from call to call, and count is the number of non-zero entries, so the scan
        // stays in range: entries 0, 2, 0, 3 give children at i = 2 and i = 4.
        while (p[++i] == 0) {}
        node *indet = indet_node(r->indets, i - 1), *exponent;
        {
            on_refusal release([indet] { node_free(indet); });
            exponent = node_int(p[i] / r->weights[i]);
        }
        return node_op2(builtin_atom(" POW"), indet, exponent);
    });
}
