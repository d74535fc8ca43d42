// Substitution of polynomials for indeterminates.
#include "algebra/poly.h"

#include "algebra/coeff.h"
#include "algebra/pp.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"

/* Arrays of up to this many replacements come from the pool. */
enum { SUBST_POOL_ENTRIES = 200 };

// Counts at least one slot, so a ring without indeterminates still asks for a non-zero size.
// subst_free hands the same figure back to the pool, so nvars must not change in between.
static size_t repl_bytes(const ring *r) { return sizeof(poly *) * (r->nvars ? r->nvars : 1); }

subst *subst_new(ring *r)
{
    subst *s = rum_new<subst>();
    s->flags = nullptr;
    // flags stays null until pp_new succeeds, and pp_free accepts null, so this cleanup works
    // whichever allocation is refused.
    on_refusal free_s([&] {
        pp_free(s->flags);
        rum_delete(s);
    });
    s->flags = pp_new(r->nvars);
    size_t bytes = repl_bytes(r);
    s->repl = static_cast<poly **>(r->nvars <= SUBST_POOL_ENTRIES ? rum_malloc(bytes)
                                                                    : mem_malloc(bytes));
    for (int i = 0; i < r->nvars; i++) s->repl[i] = nullptr;
    return s;
}

void subst_free(subst *s, ring *r)
{
    for (int i = 1; i <= r->nvars; i++)
        if (s->flags[i]) poly_free(s->repl[i - 1], r);
    pp_free(s->flags);
    if (r->nvars <= SUBST_POOL_ENTRIES) rum_free(repl_bytes(r), s->repl);
    else mem_free(s->repl);
    rum_delete(s);
}

// Takes over g, which subst_free later releases. The flag, not the pointer, marks an indeterminate
// as replaced, so a null g still counts as a replacement. flags counts from 1 and repl from 0,
// hence the shift.
void subst_set(subst *s, int i, poly *g, ring *r)
{
    if (s->flags[i + 1]) poly_free(s->repl[i], r);
    s->flags[i + 1] = 1;
    s->repl[i] = g;
}

poly *poly_subst_pp(const int *pp, const subst *s, ring *r)
{
    poly *result = poly_from_coeff(coeff_one(r), r), *factor = nullptr;
    on_refusal free_work([&] {
        poly_free(result, r);
        poly_free(factor, r);
    });
    for (int i = 0; i < r->nvars; i++) {
        // Entries are exponents times weights: an entry of 6 with weight 2 asks for the third
        // power.
        int a = pp[i + 1] / r->weights[i + 1];
        if (a == 0) continue;
        factor = s->flags[i + 1] ? poly_power(s->repl[i], a, r) : poly_indet_power(i, a, r);
        poly *product = math_error ? nullptr : poly_mul(factor, result, r);
        // poly_mul leaves its operands to the caller, so both are freed here, even when an error
        // in making the factor skipped the product.
        poly_free(hand_over(factor), r);
        poly_free(result, r);
        result = product;
        if (math_error) return nullptr;   /* interrupted */
    }
    return result;
}

poly *poly_subst_term(const term *t, const subst *s, ring *r)
{
    poly *image = poly_subst_pp(t->pp, s, r);
    on_refusal free_image([&] { poly_free(image, r); });
    image = poly_mul_coeff_inplace(image, t->c, r);
    // Scaling can make coefficients vanish, as 2 times 3 does modulo 6.
    return poly_drop_zero_coeffs(image, r);
}

poly *poly_subst(const poly *p, const subst *s, ring *r)
{
    if (!p || p->pp[0] == 0) return poly_copy(p, r);
    poly_sum sum;
    poly_sum_init(&sum);
    on_refusal clear_sum([&] { poly_sum_clear(&sum, r); });
    for (; p; p = p->next) {
        poly_sum_add(&sum, poly_subst_term(p, s, r), r);
        // Polled once per term. An error already pending is kept and a bare interruption is turned
        // into one.
        if (math_error || interrupt_pending()) {
            poly_sum_clear(&sum, r);
            if (!math_error) math_error_interrupted();
            return nullptr;
        }
    }
    return poly_sum_take(&sum, r);
}

/* Every power of a replacement must be computable, and every term's image has degree
 * at most the sum over its indeterminates of exponent times the degree of what replaces
 * it, which must stay an int. */
int subst_fits(const poly *p, const subst *s, ring *r)
{
    for (; p; p = p->next) {
        long long bound = 0;
        for (int i = 0; i < r->nvars; i++) {
            int a = p->pp[i + 1] / r->weights[i + 1];
            if (s->flags[i + 1] && !poly_power_fits(s->repl[i], a, r)) return 0;
            // Replacing x by a polynomial of degree 4 in x^3 adds 12; an unreplaced indeterminate
            // adds its weighted entry. Testing after each addition keeps the long long itself from
            // overflowing.
            bound += (long long)a * (s->flags[i + 1] ? poly_deg(s->repl[i]) : r->weights[i + 1]);
            if (bound > INT32_MAX) return 0;
        }
    }
    return 1;
}
