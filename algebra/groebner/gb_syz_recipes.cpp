// The syzygy recipe and what stands on it: intersections, and LCM and GCD over Z/(p).
#include "algebra/groebner/gb_syz.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "algebra/coeff.h"
#include "algebra/groebner/evector.h"
#include "algebra/groebner/gb_core.h"
#include "algebra/groebner/gb_recipes.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"
#include "algebra/poly.h"
#include "algebra/poly_det.h"
#include "algebra/ring.h"
#include "exact/glue/factor_glue.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/object.h"

/* Slot numbers for s0..s14. */
static const int recipe_syz[15] = {45, 8, 15, 44, 16, 9, 11, 20, 21, 25, 27, 19, 0, 39, 43};

void module_syz_compute(module_rec *M, int n)
{
    if (gb_is_computing(M)) {
        math_error_set(error_by_name("CIP"));
        return;
    }
    if (M->syz) {
        if (n == M->syz_comps_num) return;
        gb_ctx_free(M);
    }
    M->syz_comps_num = n;
    M->started = 0;
    for (int i = 0; i < 15; i++) M->strategy[i] = recipe_syz[i];
    gb_run(M);
}

module_rec *module_intersect(module_rec *A, module_rec *B, ring *r)
{
    if (A->rank != B->rank) return nullptr;
    if ((A->shifts || B->shifts) && (!A->shifts || !B->shifts || !shift_list_equal(A->shifts, B->shifts)))
        return nullptr;
    module_rec *S = module_gens_count(B) < module_gens_count(A) ? B : A;
    module_rec *O = S == A ? B : A;
    int m = module_gens_count(S);
    vlist *gens = nullptr, *second = nullptr, *list = nullptr;
    module_rec *K = nullptr;
    on_refusal release([&] {
        vlist_free(&gens, r);
        vlist_free(&second, r);
        vlist_free(&list, r);
        module_release(K, r);
    });
    gens = vlist_copy(S->gens, r) ?: vlist_new();
    second = vlist_copy(O->gens, r) ?: vlist_new();
    gens = vlist_concat(hand_over(gens), hand_over(second));
    K = module_from_gens(hand_over(gens), A->rank, r);
    module_syz_compute(K, m);
    if (gb_failed()) {
        module_release(hand_over(K), r);
        return nullptr;
    }
    list = K->syz ? gb_combine_list(S->gens, K->syz->gens, r) : nullptr;
    module_release(hand_over(K), r);
    if (math_error) {   /* Ctrl-C in a sum after others were listed */
        vlist_free(&list, r);
        return nullptr;
    }
    if (!list) list = vlist_new();
    vlist_gb_pass(&list, r);
    if (gb_failed()) {
        vlist_free(&list, r);
        return nullptr;
    }
    return module_from_gens(hand_over(list), A->rank, r);
}

/* The quotient of f by g, the remainder freed. */
static poly *poly_quotient(const poly *f, const poly *g, ring *r)
{
    poly *q = nullptr, *rem = nullptr;
    poly_div_rem(f, g, &q, &rem, r);
    poly_free(rem, r);
    return q;
}

/* The exact quotient of f by g; a non-zero remainder is reported through *exact. */
static poly *poly_quotient_exact(const poly *f, const poly *g, int *exact, ring *r)
{
    poly *q = nullptr, *rem = nullptr;
    poly_div_rem(f, g, &q, &rem, r);
    *exact = poly_is_zero(rem);
    poly_free(rem, r);
    return q;
}

static poly *poly_gcd_exact_family(const poly *f, const poly *g, ring *r)
{
    object *h = poly_gcd_QQ(f, g, r);
    if (h->type != OBJ_POLY) {
        if (!math_error) math_error_set(object_ref(h));
        object_release(h);
        return nullptr;
    }
    poly *result;
    {
        on_refusal release([h] { object_release(h); });
        result = poly_copy((const poly *)h->value, r);
    }
    object_release(h);
    return result;
}

/* The principal ideal of a copy of f. */
static module_rec *principal(const poly *f, ring *r)
{
    poly *copy = poly_copy(f, r);
    on_refusal release([&] { poly_free(copy, r); });
    mvec *v = mvec_from_poly_at(copy, 0, 1);   /* refused: the copy is still ours */
    copy = nullptr;
    return module_from_vector(v, r);   /* takes v, also when refused */
}

/* --- the exponent range of the LCM ------------------------------------------------------ */

/* The least and greatest weighted degree of p's terms, and of each stored entry; entry 0 is
 * the degree word, entries 1..n the indeterminates. */
struct degree_span {
    std::vector<long long> low, high;
};

static degree_span degree_span_of(const poly *p, int n)
{
    degree_span s{std::vector<long long>(n + 1, INT64_MAX), std::vector<long long>(n + 1, 0)};
    for (; p; p = p->next)
        for (int i = 0; i <= n; i++) {
            long long e = p->pp ? p->pp[i] : 0;
            s.low[i] = std::min(s.low[i], e);
            s.high[i] = std::max(s.high[i], e);
        }
    return s;
}

/* Whether lcm(f, g) certainly has a degree beyond the exponent range; f, g non-zero over a
 * field.  A factor h of f splits the lowest and the highest degree of f, and so the spread
 * between them, into a part for h and a part for the cofactor, and the same holds for every
 * indeterminate.  So the degree of gcd(f, g) is at most the smaller lowest degree plus the
 * smaller spread, and at most the sum of those bounds over the indeterminates; the LCM has
 * the degree of f*g less the degree of the gcd.  The Groebner computation behind the LCM
 * can run for minutes before its last product would be refused: this answers at once. */
static bool lcm_leaves_range(const poly *f, const poly *g, ring *r)
{
    if (poly_product_fits(f, g)) return false;
    int n = r->nvars;
    degree_span a = degree_span_of(f, n), b = degree_span_of(g, n);
    auto share = [&](int i) {
        return std::min(a.low[i], b.low[i]) + std::min(a.high[i] - a.low[i], b.high[i] - b.low[i]);
    };
    long long by_indets = 0;
    for (int i = 1; i <= n; i++) by_indets += share(i);
    long long gcd_bound = std::min(share(0), by_indets);
    return a.high[0] + b.high[0] - gcd_bound > INT32_MAX;
}

/* The most an indeterminate's degree may be in either argument of an LCM, its monomial
 * factor set aside, when the other argument involves that indeterminate too.  Over Z and Q
 * the gcd behind the LCM works on dense images in one indeterminate, one coefficient a
 * degree: 2^24 of them take about 9 s and 850 MB, 2^30 would take the memory of a large
 * machine.  Over Z/(p) the Groebner computation of the intersection grows faster still,
 * by a reduction step each few degrees: there a degree of 10^4 already takes tens of
 * seconds.  A monomial factor, or an indeterminate of one argument only, costs neither
 * route anything: LCM(x^(2^30), y) and LCM(x^(2^30) + 1, x) answer at once. */
enum { LCM_MAX_DEGREE = 1 << 24 };

/* Whether some indeterminate has a degree beyond LCM_MAX_DEGREE in f or g, each divided
 * by its monomial factor (the spread of its true exponents), while both involve it. */
static bool lcm_degree_too_big(const poly *f, const poly *g, ring *r)
{
    int n = r->nvars;
    degree_span a = degree_span_of(f, n), b = degree_span_of(g, n);
    for (int i = 1; i <= n; i++) {
        long long in_f = (a.high[i] - a.low[i]) / r->weights[i], in_g = (b.high[i] - b.low[i]) / r->weights[i];
        if (in_f > 0 && in_g > 0 && std::max(in_f, in_g) > LCM_MAX_DEGREE) return true;
    }
    return false;
}

/* Over Z/(p) the LCM generates the intersection of (f) and (g).  The intersection's first
 * generator is checked as a divisor of f*g; should it not divide, the one minimal element
 * of the intersection's Groebner basis is taken instead. */
static poly *poly_lcm_modp(const poly *f, const poly *g, ring *r)
{
    /* with zero divisors degrees do not add up, and the bound does not hold */
    if (ring_coeffs_are_field(r) && lcm_leaves_range(f, g, r)) {
        math_error_set(error_with_detail("TOO_BIG", "(exponents of the result)"));
        return nullptr;
    }
    module_rec *F = nullptr, *G = nullptr, *I = nullptr;
    poly *result = nullptr, *P = nullptr, *q = nullptr;
    mvec *v = nullptr;
    on_refusal release([&] {
        module_release(F, r);
        module_release(G, r);
        module_release(I, r);
        poly_free(result, r);
        poly_free(P, r);
        poly_free(q, r);
        mvec_free(v, r);
    });
    F = principal(f, r);
    G = principal(g, r);
    I = module_intersect(F, G, r);
    module_release(hand_over(F), r);
    module_release(hand_over(G), r);
    if (!I) return nullptr;
    if (I->gens && I->gens->count > 0) {
        v = ev_value(I->gens->first->value, r);
        result = v->ncomps > 0 ? poly_copy(v->comps[0], r) : nullptr;
        mvec_free(hand_over(v), r);
    }
    if (result) {
        int exact = 0;
        if (poly_product_fits(f, g)) {
            P = poly_mul(f, g, r);
            q = poly_quotient_exact(P, result, &exact, r);
            poly_free(hand_over(q), r);
            poly_free(hand_over(P), r);
        } else {
            /* f*g leaves the exponent range; result, a multiple of g, divides f*g exactly
               when result/g divides f */
            q = poly_quotient_exact(result, g, &exact, r);
            if (exact) poly_free(poly_quotient_exact(f, q, &exact, r), r);
            poly_free(hand_over(q), r);
        }
        if (!exact) {
            module_gb(I);
            if (!gb_failed() && I->gbasis && I->gbasis->count > 0) {
                v = ev_value(I->gbasis->first->value, r);
                poly_free(hand_over(result), r);
                result = v->ncomps > 0 ? poly_copy(v->comps[0], r) : nullptr;
                mvec_free(hand_over(v), r);
            }
        }
    }
    module_release(hand_over(I), r);
    return hand_over(result);
}

/* f / g where g divides f.  Over Z the division with remainder would need the inverse of
 * g's leading coefficient, so the quotient is found by exact division, which also serves
 * Q.  Null with the error pending when interrupted (or should g not divide f). */
static poly *poly_quotient_divisor(const poly *f, const poly *g, ring *r)
{
    poly *q = nullptr;
    if (!poly_div_exact(f, g, &q, r) && !math_error) math_error_set(error_by_name("CANNOT_COMPUTE"));
    return q;
}

poly *poly_lcm(const poly *f, const poly *g, ring *r)
{
    if (poly_is_zero(f) || poly_is_zero(g)) return nullptr;
    if (lcm_degree_too_big(f, g, r)) {   /* before the work, whatever the coefficients */
        math_error_set(error_with_detail("TOO_BIG", "(degree of the arguments)"));
        return nullptr;
    }
    if (r->char_code >= 2) return poly_lcm_modp(f, g, r);
    poly *G = poly_gcd_exact_family(f, g, r);
    if (!G) return nullptr;
    poly *result = nullptr, *P = nullptr, *q = nullptr;
    on_refusal release([&] {
        poly_free(G, r);
        poly_free(P, r);
        poly_free(q, r);
    });
    if (poly_product_fits(f, g)) {
        P = poly_mul(f, g, r);
        result = poly_quotient_divisor(P, G, r);
        poly_free(hand_over(P), r);
    } else {
        /* f*g leaves the exponent range (its exponents would wrap): f * (g/G) instead,
           when that fits */
        q = poly_quotient_divisor(g, G, r);
        if (q && poly_product_fits(f, q)) result = poly_mul(f, q, r);
        else if (q) math_error_set(error_with_detail("TOO_BIG", "(exponents of the result)"));
        poly_free(hand_over(q), r);
    }
    poly_free(hand_over(G), r);
    return result;
}

poly *poly_gcd(const poly *f, const poly *g, ring *r)
{
    if (poly_is_zero(f)) return poly_copy(g, r);
    if (poly_is_zero(g)) return poly_copy(f, r);
    if (f->pp[0] == 0 || g->pp[0] == 0) return poly_from_coeff(coeff_one(r), r);
    if (r->char_code < 2) return poly_gcd_exact_family(f, g, r);
    poly *L = poly_lcm(f, g, r);
    if (!L) return nullptr;
    poly *result = nullptr, *P = nullptr, *q = nullptr;
    on_refusal release([&] {
        poly_free(L, r);
        poly_free(P, r);
        poly_free(q, r);
    });
    if (poly_product_fits(f, g)) {
        P = poly_mul(f, g, r);
        result = poly_quotient(P, L, r);
        poly_free(hand_over(P), r);
    } else {
        /* the same quotient f*g/L without the product, whose exponents would wrap */
        q = poly_quotient(L, g, r);
        result = poly_quotient(f, q, r);
        poly_free(hand_over(q), r);
    }
    poly_free(hand_over(L), r);
    return result;
}
