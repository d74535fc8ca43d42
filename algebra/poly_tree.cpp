// Polynomials and syntax trees: the printing nodes of terms and polynomials, and back.
#include "algebra/poly.h"

#include "algebra/coeff.h"
#include "algebra/indets.h"
#include "algebra/pp.h"
#include "interp/values/convert.h"
#include "interp/io/device.h"
#include "interp/eval/eval.h"
#include "interp/base/interrupt.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/base/pool.h"

/* --- terms ---------------------------------------------------------------------------- */

node *term_to_node(const term *t, ring *r)
{
    node *coefficient = coeff_to_node(t->c, r);
    int id = builtin_atom(" MONOMIAL");
    if (!t->pp || t->pp[0] == 0) return node_op1(id, coefficient);
    node *power;
    {
        on_refusal release([coefficient] { node_free(coefficient); });
        power = pp_to_tree(t->pp, r);
    }
    return node_op2(id, coefficient, power);
}

/* The flat index of an " INDET"(name, subscripts...) node in r; -1 when r has none. */
static int indet_index_of_node(const node *indet, ring *r)
{
    int *subs = ivec_new(indet->count - 1);
    for (int k = 1; k < indet->count; k++) subs[k] = node_parse_int(indet->children[k]);
    int index = indet_lookup(r->indets, indet->children[0]->text, indet->count > 1 ? subs : nullptr);
    ivec_free(subs);
    return index;
}

/* The power product of a " TERM" node of " POW"(indeterminate, exponent) children;
 * indeterminates that r does not know are left out. */
static int *pp_of_term_node(const node *n, ring *r)
{
    int *pp = pp_new(r->nvars);
    for (int k = 0; k < n->count; k++) {
        const node *power = n->children[k];
        int i = indet_index_of_node(power->children[0], r);
        if (i < 0) continue;
        pp[i + 1] += node_parse_int(power->children[1]) * r->weights[i + 1];
    }
    for (int i = 1; i <= r->nvars; i++) pp[0] += pp[i];
    return pp;
}

term *term_from_node(const node *n, ring *r)
{
    coeff c = coeff_from_literal(n->children[0], r);
    int *pp = n->count >= 2 ? pp_of_term_node(n->children[1], r) : pp_new(r->nvars);
    return term_new(c, pp);
}

void term_print(const term *t, ring *r)
{
    node *n = term_to_node(t, r);
    dev_print_node_free(n, dev_out);
}

/* --- polynomials ------------------------------------------------------------------------ */

node *poly_to_node(const poly *p, ring *r)
{
    /* the tree is for a printout, which an interruption cuts anyway: the terms made so
       far stand for the whole (a million terms took ten seconds) */
    return node_of_children(
        builtin_atom(" POLY"), poly_len(p),
        [&p, r](int) {
            node *n = term_to_node(p, r);
            p = p->next;
            return n;
        },
        [](int i) { return (i & 1023) != 1023 || !interrupt_pending(); });
}

poly *poly_from_node(const node *n, ring *r)
{
    poly_sum sum;
    poly_sum_init(&sum);
    on_refusal clear_sum([&] { poly_sum_clear(&sum, r); });
    for (int i = 0; i < n->count; i++) {
        term *t = term_from_node(n->children[i], r);
        if (r->ops.is_zero(t->c)) term_free(t, r);
        else poly_sum_add(&sum, t, r);
    }
    return poly_sum_take(&sum, r);
}

void poly_print(const poly *p, ring *r)
{
    node *n = poly_to_node(p, r);
    dev_print_node_free(n, dev_out);
}

/* --- monomial lists ----------------------------------------------------------------------- */

/* The true exponents of pp (the stored entries divided by the weights) as a LIST. */
static object *exponent_list(const int *pp, ring *r)
{
    olist *exponents = olist_new(r->nvars);
    for (int i = 1; i <= r->nvars; i++)
        olist_put(exponents, i, object_new_int(pp ? pp[i] / r->weights[i] : 0));
    return object_new_list(exponents);
}

object *poly_to_monomial_list(poly *p, ring *r)
{
    olist *pairs = olist_new(poly_len(p));
    for (int i = 1; p; i++) {
        olist *pair = olist_new(2);
        olist_put(pair, 1, object_new_coeff(p->c, r));
        olist_put(pair, 2, exponent_list(p->pp, r));
        olist_put(pairs, i, object_new_list(pair));
        term *next = p->next;
        pp_free(p->pp);
        rum_delete(p);   /* the coefficient now belongs to the COEFF value */
        p = next;
    }
    return object_new_list(pairs);
}
