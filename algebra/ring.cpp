// Ring records: creation, reference counting, release and the field test.
#include "algebra/ring.h"

#include "algebra/coeff.h"
#include "algebra/indets.h"
#include "algebra/ordering.h"
#include "algebra/pp.h"

#include "interp/values/convert.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

ring *cur_ring = nullptr;
ring *ring_z   = nullptr;
ring *ring_q   = nullptr;
ring *ring_shz = nullptr;

/* Power products of a ring of up to 100 indeterminates come from a size class that
 * already holds blocks: polynomial arithmetic makes and drops them at every step. */
static void ring_prealloc_pp(int nvars)
{
    if (nvars > 0 && nvars <= 100) rum_prealloc((size_t)(nvars + 2) * sizeof(int), 2000);
}

ring *ring_new(const char *name, int kind, int char_code, ring *coeff_ring,
               indet_table *indets, ordmat *ordering, int ord_code, int module_order)
{
    ring *r = rum_new<ring>();
    *r = ring{};
    on_refusal release([r] {   /* what it took; the indeterminates and ordering stay the caller's */
        env_free(r->env);
        string_free(r->name);
        rum_delete(r);
    });
    r->kind = kind;
    r->refcount = 1;
    r->locked = 0;
    r->env = env_new();
    r->char_code = char_code;
    r->half_char = char_code / 2;
    r->coeff_ring = kind == 1 ? r : coeff_ring;
    r->name = string_dup(name);
    r->nvars = (int16_t)indet_table_count(indets);
    r->indets = indets;
    r->ordering = ordering;
    r->ord_code = (int16_t)ord_code;
    r->elim_start = -1;
    r->elim_end = -1;
    r->module_order = (int16_t)module_order;
    r->level = r->nvars / 2;
    ring_prealloc_pp(r->nvars);
    if (const coeff_ops *ops = coeff_ops_for_code(char_code)) r->ops = *ops;
    return r;
}

ring *ring_new_poly(int char_code, ring *coeff_ring, const char *const *names, int n,
                    int ord_code)
{
    ring *r = ring_new(nullptr, 2, char_code, coeff_ring, indet_table_from_names(names, n),
                       nullptr, 0, 1);
    ring_set_ordering(r, nullptr, ord_code, -1, -1);
    ring_set_weights(r, pp_new_const(n, 1));
    return r;
}

void ring_set_weights(ring *r, int *weights)
{
    pp_free(r->weights);
    ivec_array_free(r->weight_matrix);
    r->weights = weights;
    r->weight_matrix = nullptr;   /* refused below, the ring frees no matrix twice */
    r->weight_matrix = ivec_array_new(1);
    int *row = ivec_new(r->nvars);
    for (int i = 1; i <= r->nvars; i++) row[i] = weights[i];
    r->weight_matrix->rows[0] = row;
}

void ring_free(ring *r)
{
    if (!r) return;
    string_free(r->name);
    indet_table_free(r->indets);
    ordmat_free(r->ordering);
    env_free(r->env);
    ivec_array_free(r->weight_matrix);
    pp_free(r->weights);
    rum_delete(r);
}

ring *ring_ref(ring *r)
{
    if (r) r->refcount++;
    return r;
}

/* A ring leaves the ring environment when its last holder goes. The entry holds a
 * counted RING value, so normally it is gone already; an entry of that name that holds
 * another ring (defined later under the same name) must stay, or a ring still in use
 * would be freed. The entry's RING value no longer counts, so it is not released again. */
static void ring_env_forget(ring *r)
{
    object **slot = r->name ? env_find_slot(ring_env, r->name) : nullptr;
    if (!slot || (*slot)->type != OBJ_RING || (ring *)(*slot)->value != r) return;
    *slot = object_ref(null_object);
    env_remove(&ring_env, r->name);
}

/* A ring that gave up its name to a new ring of that name lives on only for the values
 * that still use it. When ENV's entry is its last holder, the entry goes, and with it the
 * ring. An entry whose RING value is held elsewhere as well stays. */
static void ring_env_drop_renamed(ring *r)
{
    object **slot = env_find_slot(ring_env, r->name);
    if (!slot || (*slot)->type != OBJ_RING || (ring *)(*slot)->value != r || (*slot)->refcount != 1)
        return;
    env_remove(&ring_env, r->name);   /* releases the RING value: the ring's count reaches 0 */
}

void ring_release(ring *r)
{
    if (!r) return;
    if (--r->refcount > 0) {
        if (r->refcount == 1 && r->renamed) ring_env_drop_renamed(r);
        return;
    }
    ring_env_forget(r);
    ring_free(r);
}

int ring_is_poly_ring(const ring *r) { return r && (r->kind == 2 || r->kind == 3); }

int int_is_prime(int n)
{
    if (n < 2) return 0;
    if (n < 4) return 1;
    if (n % 2 == 0 || n % 3 == 0) return 0;
    if (n <= 24) return 1;
    for (long d = 5, step = 2; d * d <= n; d += step, step = 6 - step)
        if (n % d == 0) return 0;
    return 1;
}

int ring_coeffs_are_field(const ring *r)
{
    int code = r->char_code;
    if (code == CHAR_Z || code == CHAR_SHORT_INT) return 0;
    if (code >= 2) return int_is_prime(code);
    return 1;
}

/* --- printing --------------------------------------------------------------------------- */

node *coeff_ring_to_tree(int char_code)
{
    if (char_code >= 2) return node_op1(builtin_atom(" ZMod"), node_int(char_code));
    switch (char_code) {
    case CHAR_Z:            return node_literal("Z");
    case CHAR_Q:            return node_literal("Q");
    case CHAR_SHORT_INT:    return node_literal("ShZ");
    case CHAR_SHORT_RAT:    return node_literal("ShQ");
    case CHAR_SHORT_DOUBLE: return node_literal("ShD");
    default:                return node_literal("?");
    }
}

node *poly_ring_to_tree(const ring *r)
{
    return node_op2(builtin_atom(" POLY_RING"), indet_table_node(r->indets),
                    coeff_ring_to_tree(r->char_code));
}

node *ring_to_tree(const ring *r)
{
    if (!r) return nullptr;
    return r->kind == 1 ? coeff_ring_to_tree(r->char_code) : poly_ring_to_tree(r);
}

/* --- the start-up rings -------------------------------------------------------------------- */

/* ENV holds a RING value of the ring, a reference of its own; the global keeps the
 * creator's reference, so the start-up rings are never freed. */
static void ring_env_register(ring *r)
{
    record_set_field_take(&ring_env, r->name, object_new_ring(ring_ref(r)));
}

void rings_init(void)
{
    if (ring_z) return;
    ring_z = ring_new("Z", 1, CHAR_Z, nullptr, nullptr, nullptr, 0, 1);
    ring_q = ring_new("Q", 1, CHAR_Q, nullptr, nullptr, nullptr, 0, 1);
    ring_shz = ring_new("ShZ", 1, CHAR_SHORT_INT, nullptr, nullptr, nullptr, 0, 1);
    ring_env_register(ring_z);
    ring_env_register(ring_q);
    cur_ring = ring_z;
}
