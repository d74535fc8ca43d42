// VECTOR and vector-list values: payload rules, the arithmetic the operators call, accessors.
#include "interp/values/vector_value.h"

#include "algebra/coeff.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"
#include "interp/builtins/bi_args.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/olist.h"
#include "interp/ops/ops.h"
#include "interp/ops/ops_internal.h"
#include "interp/base/strings.h"

#include <string_view>

// VECTOR values get their memory rules, operator hooks and accessors here, on top of the mvec
// routines. vector_payloads_init registers the tables through which the rest of the interpreter
// reaches the static functions. The hooks and accessors leave their operands unchanged: they build
// new values and free the temporaries they made. Sums, differences and comparisons for equality
// first pass through in_module_of, which reconciles differing shifts.
static const mvec *V(const object *obj) { return (const mvec *)obj->value; }

/* The accessor family reports with fixed texts rather than coded errors. */
static object *message(const char *text) { return object_new_error(string_dup(text)); }

/* --- payload rules -------------------------------------------------------------------------- */

static void     free_vector(intptr_t v, ring *r) { mvec_free((mvec *)v, r); }
static intptr_t copy_vector(intptr_t v, ring *r) { return (intptr_t)mvec_copy((const mvec *)v, r); }
static node    *vector_node(const object *obj) { return mvec_to_tree(V(obj), obj->ring); }

static const object_payload_ops vector_payload = {
    .free    = free_vector,
    .copy    = copy_vector,
    .share   = nullptr,   /* vectors are not counted: takers copy */
    .to_node = vector_node,
};

static void free_vlist(intptr_t v, ring *r)
{
    // vlist_free takes the address of the pointer, hence the local variable.
    vlist *list = (vlist *)v;
    vlist_free(&list, r);
}
static intptr_t copy_vlist(intptr_t v, ring *r) { return (intptr_t)vlist_copy((const vlist *)v, r); }
static node    *vlist_node(const object *obj) { return vlist_to_list_node((const vlist *)obj->value, obj->ring); }

static const object_payload_ops vlist_payload = {
    .free    = free_vlist,
    .copy    = copy_vlist,
    .share   = nullptr,
    .to_node = vlist_node,
};

/* --- arithmetic ------------------------------------------------------------------------------- */

static object *new_vector(mvec *v, ring *r) { return object_new_vector(v, r); }

/* b in a's free module: a copy with a's shifts when the two lists differ (a vector of a
 * syzygy companion is stored times its shifts, one typed by the user is not: their sum
 * added the stored components and printed negative exponents), else null. */
static mvec *in_module_of(const object *a, const object *b)
{
    // Null means that the caller goes on with b itself, be it because the shifts agree or because
    // b could not adopt those of a.
    if (shift_list_equal(V(a)->shifts, V(b)->shifts)) return nullptr;
    mvec *copy = mvec_copy(V(b), a->ring);
    if (!mvec_adopt_shifts(copy, V(a)->shifts, a->ring)) {
        mvec_free(copy, a->ring);
        return nullptr;
    }
    return copy;
}

static object *vector_add(object *a, object *b)
{
    // The ranks are compared before a copy is made, so this exit has nothing to free.
    if (V(a)->ncomps != V(b)->ncomps) return ops_fail("NOT_RANK_HOM");
    mvec *other = in_module_of(a, b);
    object *sum = new_vector(mvec_add(V(a), other ? other : V(b), a->ring), a->ring);
    // The adopted copy served only as an operand, and the sum does not replace it, so it is
    // released here.
    mvec_free(other, a->ring);
    return sum;
}

static object *vector_subtract(object *a, object *b)
{
    if (V(a)->ncomps != V(b)->ncomps) return ops_fail("NOT_RANK_HOM");
    mvec *other = in_module_of(a, b);
    object *diff = new_vector(mvec_sub(V(a), other ? other : V(b), a->ring), a->ring);
    mvec_free(other, a->ring);
    return diff;
}

static object *vector_negate(object *a)
{
    // mvec_negate works in place, so it is given a copy and a keeps its value.
    mvec *v = mvec_copy(V(a), a->ring);
    mvec_negate(v, a->ring);
    return new_vector(v, a->ring);
}

/* f times every component; the exponents of each product are checked first. */
static object *vector_scale(object *a, object *f)
{
    const poly *p = (const poly *)f->value;
    if (!mvec_poly_product_fits(p, V(a))) return error_with_detail("TOO_BIG", "(exponents of the result)");
    return new_vector(mvec_poly_mul(p, V(a), a->ring), a->ring);
}

static int vector_is_zero(const object *a) { return mvec_is_zero(V(a)); }

// Since b is first rewritten to the shifts of a, two vectors that differ just in how their shifts
// are stored can compare equal.
static int vector_equal(object *a, object *b)
{
    mvec *other = in_module_of(a, b);
    int equal = mvec_equal(V(a), other ? other : V(b), a->ring);
    mvec_free(other, a->ring);
    return equal;
}

/* The single non-zero component of a vector term, or -1 when v is not a term. */
static int term_position(const mvec *v, ring *r)
{
    int found = -1;
    for (int i = 0; i < v->ncomps; i++) {
        if (!v->comps[i]) continue;
        // A second non-zero component or a component of several terms rules a term out. So (0, x,
        // 0) gives 1, while (x, y) and (x+y, 0) give -1; the zero vector also gives -1, as found
        // never changes.
        if (found >= 0 || !poly_is_term(v->comps[i], r)) return -1;
        found = i;
    }
    return found;
}

/* Vector terms are ordered by the module order; a smaller position is the greater one
 * under both orders. */
static int vector_less(object *a, object *b)
{
    ring *r = a->ring;
    int ia = term_position(V(a), r), ib = term_position(V(b), r);
    if (ia < 0 || ib < 0) {
        // The hook can return just 0 or 1, so the failure travels as a pending error and the 0
        // means nothing.
        math_error_set(error_with_detail("CANNOT_COMPARE", "(expected terms)"));
        return 0;
    }
    // Both positions are valid from here on, so the two components are non-null single terms.
    const int *pa = V(a)->comps[ia]->pp, *pb = V(b)->comps[ib]->pp;
    int order = r->term_cmp(pa, pb, r);
    // An order of 2 means that a has the smaller power product, and 0 that the two are equal. With
    // module_order 1 the power products decide and the position breaks ties; otherwise the
    // position decides first. For equal power products at ia = 2 and ib = 0, a is the lesser under
    // both.
    if (r->module_order == 1) return order != 0 ? order == 2 : ib < ia;
    return ia != ib ? ia > ib : order == 2;
}

static int       vector_len(const object *a)  { return V(a)->ncomps; }
static long long vector_size(const object *a) { return mvec_size(V(a), a->ring); }

/* Component i (1-based) without its shift. */
static object *vector_component(object *a, int i)
{
    // The index must lie between 1 and the number of components. The shift is taken off a copy,
    // because mvec_unshift_poly changes the polynomial it is given.
    poly *f = poly_copy(V(a)->comps[i - 1], a->ring);
    mvec_unshift_poly(&f, V(a), i, a->ring);
    return object_new_poly(f, a->ring);
}

static const ops_type_hooks vector_hooks = {
    .add        = vector_add,
    .subtract   = vector_subtract,
    .multiply   = nullptr,          /* no product of two vectors */
    .quotient   = nullptr,          /* only by numbers, through their inverse */
    .div        = nullptr,
    .mod        = nullptr,
    .negate     = vector_negate,
    .power      = nullptr,
    .inverse    = nullptr,
    .scale      = vector_scale,
    .is_zero    = vector_is_zero,
    .equal      = vector_equal,
    .less       = vector_less,
    .randomized = nullptr,
    .len        = vector_len,
    .size       = vector_size,
    .component  = vector_component,
};

// Vector lists get payload rules but no operator hooks.
void vector_payloads_init(void)
{
    object_register_payload(OBJ_VECTOR, &vector_payload);
    object_register_payload(OBJ_VLIST, &vlist_payload);
    ops_register_type(OBJ_VECTOR, &vector_hooks);
}

/* --- accessors ----------------------------------------------------------------------------------- */

object *vec_lt(object *x) { return new_vector(mvec_leading_unit(V(x), x->ring), x->ring); }

object *vec_lc(object *x) { return object_new_coeff(mvec_leading_coeff(V(x), x->ring), x->ring); }

object *vec_lpp(object *x)
{
    int pos;
    term *t = mvec_leading_term(V(x), &pos, x->ring);
    if (!t) return message("LPP: zero vector");
    // The term belongs to this function, so its coefficient can be swapped for one and the term
    // itself becomes the result: 3xy turns into xy.
    coeff_free(&t->c, x->ring);
    t->c = coeff_one(x->ring);
    return object_new_poly(t, x->ring);
}

object *vec_lm(object *x)
{
    int pos;
    term *t = mvec_leading_term(V(x), &pos, x->ring);
    if (!t) return message("LM: zero vector");
    // The term moves into the new vector at its old position, and the rank of x is passed on so
    // that the result has as many components.
    return new_vector(mvec_from_poly_at(t, pos, V(x)->ncomps), x->ring);
}

object *vec_lpos(object *x)
{
    // Positions are reported from 1, so 0 cannot be mistaken for a real one.
    if (mvec_is_zero(V(x))) return object_new_int(0);
    return object_new_int(mvec_leading_pos(V(x), x->ring) + 1);
}

object *vec_is_term(object *x) { return object_new_bool(term_position(V(x), x->ring) >= 0); }

object *vec_deg(object *x) { return object_new_int(mvec_max_degree(V(x))); }

object *vec_mdeg(object *x)
{
    int *degrees = mvec_max_mdeg(V(x), x->ring);
    // Entry 0 of degrees holds the length and the degrees follow from 1, which matches the
    // numbering of the list.
    olist *list = olist_new(degrees[0]);
    for (int k = 1; k <= degrees[0]; k++) olist_put(list, k, object_new_int(degrees[k]));
    ivec_free(degrees);
    return object_new_list(list);
}

object *vec_is_homog(object *x) { return object_new_bool(polys_are_homog_same_degree(V(x))); }

enum vector_term_part { PART_SUPPORT, PART_MONOMIAL, PART_COEFF };

/* Each term of the vector, leading term first, as a unit vector of its power product, a
 * one-term vector, or its coefficient. */
static object *vector_terms(object *x, vector_term_part part)
{
    ring *r = x->ring;
    int n = V(x)->ncomps, pos;
    // Popping takes the terms out of the vector, so it runs on a copy. A zero vector has nothing
    // to pop and gives an empty list.
    mvec *rest = mvec_copy(V(x), r);
    olist *list = olist_new(0);
    while (term *t = mvec_pop_leading_term(rest, &pos, r)) {
        object *item;
        if (part == PART_COEFF) {
            // The coefficient is copied before the term that holds it is freed.
            item = object_new_coeff(coeff_copy(t->c, r), r);
            term_free(t, r);
        } else {
            if (part == PART_SUPPORT) {
                // The old coefficient is released before one takes its place; after that the term
                // goes into the item and must not be freed here.
                coeff_free(&t->c, r);
                t->c = coeff_one(r);
            }
            item = new_vector(mvec_from_poly_at(t, pos, n), r);
        }
        list = olist_append(list, item);
    }
    mvec_free(rest, r);
    return object_new_list(list);
}

object *vec_support(object *x)      { return vector_terms(x, PART_SUPPORT); }
object *vec_monomials(object *x)    { return vector_terms(x, PART_MONOMIAL); }
object *vec_coefficients(object *x) { return vector_terms(x, PART_COEFF); }

// The result is an index from 0, or -1 for the zero vector; vec_first_non_zero_pos adds 1 to it.
static int first_non_zero(const mvec *v)
{
    for (int i = 0; i < v->ncomps; i++)
        if (v->comps[i]) return i;
    return -1;
}

object *vec_first_non_zero(object *x)
{
    int i = first_non_zero(V(x));
    if (i < 0) return message("FirstNonZero: zero vector");
    return object_new_poly(poly_copy(V(x)->comps[i], x->ring), x->ring);
}

object *vec_first_non_zero_pos(object *x)
{
    int i = first_non_zero(V(x));
    if (i < 0) return message("FirstNonZeroPos: zero vector");
    return object_new_int(i + 1);
}

object *vec_coeff_of_term(object *x, object *t)
{
    // The ring of t governs the whole lookup, and x is converted to it.
    ring *r = t->ring;
    int pos;
    term *lead = mvec_leading_term(V(t), &pos, r);
    if (!lead) return message("CoeffOfTerm: zero vector");
    // The conversion consumes a reference, so it is given one of its own and the caller keeps x.
    mvec *v = object_take_as_vector(object_ref(x), r);
    if (math_error) {
        term_free(lead, r);
        // The pending error is taken off and becomes the returned value, so it does not stay
        // pending.
        return math_error_take();
    }
    coeff c = coeff_zero(r);
    // A position beyond the components of v, or a power product that does not occur there, leaves
    // c at zero. Word 0 is compared first as a cheap test before pp_equal. For v = (y, 3x+1) and
    // the term x at position 1 the result is 3.
    if (pos < v->ncomps)
        for (const term *s = v->comps[pos]; s; s = s->next)
            if (s->pp[0] == lead->pp[0] && pp_equal(s->pp, lead->pp)) {
                // The initial zero is a coefficient too and is released before it is overwritten.
                coeff_free(&c, r);
                c = coeff_copy(s->c, r);
                break;
            }
    term_free(lead, r);
    mvec_free(v, r);
    return object_new_coeff(c, r);
}

object *vector_select_field(object *value, const char *name)
{
    if (std::string_view(name) != "Shifts") return error_naming("UNKN_FIELD", name);
    const shift_list *shifts = V(value)->shifts;
    // A vector without shifts yields a null value, not an empty list.
    if (!shifts) return object_new(OBJ_NULL, nullptr, nullptr);
    return object_new_list(olist_from_shift_list(shifts, value->ring));
}
