// Factor, GCD and EvalPoly: interpreter polynomials converted to term lists over Z, the
// library's answers turned back into values.
#include "exact/glue/factor_glue.h"

#include <algorithm>
#include <vector>

#include "algebra/bignum.h"
#include "algebra/coeff.h"
#include "algebra/poly.h"
#include "algebra/pp.h"
#include "exact/dupff.h"
#include "exact/errors.h"
#include "exact/glue/memory_glue.h"
#include "exact/primes.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"
#include "interp/ops/ops_internal.h"

/* --- conversions ------------------------------------------------------------------------- */

void poly_common_denominator(mpz_t d, const poly *f, ring *r)
{
    mpz_set_ui(d, 1);
    if (r->char_code != CHAR_Q) return;
    for (const term *t = f; t != nullptr; t = t->next) {
        mpz_srcptr num, den;
        if (coeff_as_fraction(t->c, r, &num, &den) && den != nullptr) mpz_lcm(d, d, den);
    }
}

/* The coefficient of t as an integer: its residue, its integer, or d / den * num. */
static void coeff_integer(mpz_t out, const term *t, ring *r, const mpz_t d)
{
    if (r->char_code >= 2) { mpz_set_ui(out, (unsigned long)t->c); return; }
    if (r->char_code == CHAR_SHORT_INT) { mpz_set_si(out, (int)t->c); return; }
    mpz_srcptr num, den;
    coeff_as_fraction(t->c, r, &num, &den);
    if (den == nullptr) { mpz_mul(out, num, d); return; }
    mpz_divexact(out, d, den);
    mpz_mul(out, out, num);
}

static mvpoly convert_scaled(const poly *f, ring *r, const mpz_t d)
{
    mv_nvars = r->nvars;
    mvterm head, *tail = &head;
    head.next = nullptr;
    mpz_t c;
    mpz_init(c);
    on_refusal guard([&] {
        mvpoly_free(head.next);
        mpz_clear(c);
    });
    /* a stop leaves the terms converted so far: the callers answer INTERRUPTED; a
       refused term too, and the callers answer NO_MEMORY */
    for (long count = 1; f != nullptr && !((count & 4095) == 0 && interrupt_pending()); f = f->next, count++) {
        const term *t = f;
        coeff_integer(c, t, r, d);
        int32_t *e = mv_exps_new();
        for (int i = 0; e != nullptr && i < mv_nvars; i++) e[i] = t->pp[i + 1] / r->weights[i + 1];
        if ((tail->next = mvterm_new(c, e, nullptr)) == nullptr) break;
        tail = tail->next;
    }
    mpz_clear(c);
    return hand_over(head.next);
}

mvpoly poly_to_mvpoly(const poly *f, ring *r)
{
    mpz_t one;
    mpz_init_set_ui(one, 1);
    on_refusal guard([&] { mpz_clear(one); });
    mvpoly P = convert_scaled(f, r, one);
    mpz_clear(one);
    return P;
}

mvpoly poly_to_mvpoly_scaled(const poly *f, ring *r, const mpz_t d)
{
    return r->char_code == CHAR_Q ? convert_scaled(f, r, d) : poly_to_mvpoly(f, r);
}

poly *mvpoly_to_poly(mvpoly P, ring *r)
{
    poly_sum sum;
    poly_sum_init(&sum);
    on_refusal guard([&] { poly_sum_clear(&sum, r); });
    std::vector<int> e(r->nvars > 0 ? r->nvars : 1);
    bool stopped = false;
    for (long count = 1; P != nullptr; P = P->next, count++) {
        const mvterm *t = P;
        if ((count & 4095) == 0 && interrupt_pending()) {   /* the callers answer INTERRUPTED */
            poly_sum_clear(&sum, r);
            return nullptr;
        }
        if (mpz_sgn(t->coeff) == 0) continue;
        for (int i = 0; i < r->nvars; i++) e[i] = t->exps[i] * r->weights[i + 1];
        int *pp = nullptr;
        coeff c = 0;   /* freed as none */
        on_refusal term_guard([&] {
            coeff_free(&c, r);
            pp_free(pp);
        });
        pp = pp_from_array(e.data(), r->nvars);
        c = coeff_from_mpz(t->coeff, r);
        if (pp == nullptr || coeff_is_zero(c, r)) {
            coeff_free(&c, r);
            pp_free(hand_over(pp));
            continue;
        }
        term *u = term_new(c, pp);
        c = 0;
        pp = nullptr;
        if (!poly_sum_add_polled(&sum, u, r)) {
            stopped = true;
            break;
        }
    }
    poly *p = stopped ? nullptr : poly_sum_take_polled(&sum, r);
    if (stopped || (!p && interrupt_pending())) object_release(math_error_take());   /* the callers answer INTERRUPTED */
    return p;
}

/* --- failures ---------------------------------------------------------------------------- */

/* The result, unless Ctrl-C came while it was made: the conversions and the library stop
 * then, leaving parts of it. */
static object *unless_interrupted(object *result)
{
    if (!interrupt_pending()) return result;
    object_release(result);
    return error_by_name("INTERRUPTED");
}

/* 1 when the library's answer is to be discarded: it failed, Ctrl-C came, or it was
 * refused memory (it may answer as if it had succeeded then). */
static int library_failed(void) { return mv_failure != 0 || interrupt_pending() || exact_refused(); }

/* The ERROR for the failure kept by the library.  A stopped pass leaves its result
 * unspecified for the caller to discard, so nothing computed while Ctrl-C is pending is
 * given out, whatever the library answered.  A refused request throws (NO_MEMORY): the
 * caller's guard frees what it holds. */
static object *failure_error(void)
{
    if (interrupt_pending()) return error_by_name("INTERRUPTED");
    exact_refusal_check();
    switch (mv_failure) {
    case MV_INTERRUPTED:        return error_by_name("INTERRUPTED");
    case ERR_PRIMES_EXHAUSTED:  return error_with_detail("TOO_BIG", "(prime list exhausted)");
    /* without a refusal, the library's stated limits on a dense record or a power */
    case ERR_NO_MEMORY:         return error_by_name("TOO_BIG");
    case ERR_HENSEL_NOT_COPRIME: return error_internal("Hensel error: factors not coprime");
    default:                    return error_internal("factorisation failed");
    }
}

/* Families whose coefficients are no integers cannot be converted. */
static int has_integer_coeffs(const ring *r)
{
    return r->char_code != CHAR_SHORT_RAT && r->char_code != CHAR_SHORT_DOUBLE;
}

/* --- Factor -------------------------------------------------------------------------------- */

/* Takes f, also when refused. */
static object *pair(poly *f, int mult, ring *r)
{
    olist *p = nullptr;
    on_refusal guard([&] {
        poly_free(f, r);
        olist_free(p);
    });
    p = olist_new(2);
    olist_put(p, 1, object_new_poly(hand_over(f), r));
    olist_put(p, 2, object_new_int(mult));
    return object_new_list(hand_over(p));
}

/* The list of R's pairs, then [content / d, 1] unless that is 1. */
static object *factors_to_list(mvfactors R, ring *r, const mpz_t d)
{
    mpq_t content;
    mpq_init(content);
    olist *list = nullptr;
    on_refusal guard([&] {
        olist_free(list);
        mpq_clear(content);
    });
    list = olist_new(0);
    for (mvfactorlist node = R->factors; node != nullptr; node = node->next)
        list = olist_append(list, pair(mvpoly_to_poly(node->poly, r), node->mult, r));
    mpq_set_num(content, R->content);
    mpq_set_den(content, d);
    mpq_canonicalize(content);
    if (mpz_cmp_ui(mpq_numref(content), 1) != 0 || mpz_cmp_ui(mpq_denref(content), 1) != 0) {
        coeff c = r->char_code == CHAR_Q ? coeff_from_mpq(content, r) : coeff_from_mpz(R->content, r);
        list = olist_append(list, pair(poly_from_coeff(c, r), 1, r));
    }
    object *result = object_new_list(hand_over(list));
    mpq_clear(content);
    return result;
}

/* Over Z/(p): univariate polynomials only; a constant is its own content. */
static object *factor_modp(const poly *f, ring *r)
{
    const int p = r->char_code;
    if (!isprime_small((uint32_t)p) || p > 46341) return error_by_name("BAD_CHAR");
    mvpoly P = nullptr;
    mvfactors R = nullptr;
    mpz_t one;
    mpz_init_set_ui(one, 1);
    on_refusal guard([&] {
        mvpoly_free(P);
        mvfactors_free(R);
        mpz_clear(one);
    });
    exact_refusal_clear();
    P = poly_to_mvpoly(f, r);
    object *result = nullptr;
    if (interrupt_pending()) result = error_by_name("INTERRUPTED");
    else if (exact_refused()) result = nullptr;   /* a term refused */
    else if (mvpoly_nvars_used(P) >= 2) result = error_by_name("CANNOT_COMPUTE");
    else if (mvpoly_total_degree(P) > DUPFF_BERLEKAMP_MAXDEG) result = error_by_name("TOO_BIG");
    else {
        if (mvpoly_is_constant(P)) {
            R = mvfactors_new();   /* null when refused */
            if (R != nullptr && P == nullptr) mpz_set_ui(R->content, 0);
            else if (R != nullptr) mpz_set(R->content, P->coeff);
        } else R = mvpoly_factor_FF(P, (uint32_t)p);
        /* the factoriser gives up when Ctrl-C stops it, or when it is refused memory */
        if (R != nullptr && !interrupt_pending() && !exact_refused())
            result = unless_interrupted(factors_to_list(R, r, one));
        else if (interrupt_pending()) result = error_by_name("INTERRUPTED");
        else if (!exact_refused()) result = error_internal("factorisation failed");
    }
    exact_refusal_check();   /* NO_MEMORY for a refusal: the guard frees what is held */
    mvfactors_free(hand_over(R));
    mvpoly_free(hand_over(P));
    mpz_clear(one);
    return result;
}

object *poly_factor(const poly *f, ring *r)
{
    if (!has_integer_coeffs(r)) return error_by_name("BAD_CHAR");
    if (r->char_code >= 2) return factor_modp(f, r);
    mpz_t d;
    mpz_init(d);
    mvpoly P = nullptr;
    mvfactors R = nullptr;
    on_refusal guard([&] {
        mvfactors_free(R);
        mvpoly_free(P);
        mpz_clear(d);
        mv_failure = 0;
    });
    exact_refusal_clear();
    poly_common_denominator(d, f, r);
    P = poly_to_mvpoly_scaled(f, r, d);
    mv_failure = 0;
    if (!exact_refused()) R = mvpoly_factor_ZZ(P);
    object *result = library_failed() || R == nullptr ? failure_error()
                                                      : unless_interrupted(factors_to_list(R, r, d));
    mv_failure = 0;
    mvfactors_free(hand_over(R));
    mvpoly_free(hand_over(P));
    mpz_clear(d);
    return result;
}

/* --- GCD ----------------------------------------------------------------------------------- */

object *poly_gcd_QQ(const poly *f, const poly *g, ring *r)
{
    if (!has_integer_coeffs(r)) return error_by_name("BAD_CHAR");
    mpz_t df, dg;
    mpz_inits(df, dg, NULL);
    mvpoly F = nullptr, G = nullptr, H = nullptr;
    on_refusal guard([&] {
        for (mvpoly X : {F, G, H}) mvpoly_free(X);
        mpz_clears(df, dg, NULL);
        mv_failure = 0;
    });
    exact_refusal_clear();
    poly_common_denominator(df, f, r);
    poly_common_denominator(dg, g, r);
    F = poly_to_mvpoly_scaled(f, r, df);
    G = poly_to_mvpoly_scaled(g, r, dg);
    mv_failure = 0;
    if (!exact_refused()) H = mvpoly_gcd(F, G);
    object *result = library_failed() ? failure_error()
                                      : unless_interrupted(object_new_poly(mvpoly_to_poly(H, r), r));
    mv_failure = 0;
    for (mvpoly *X : {&F, &G, &H}) mvpoly_free(hand_over(*X));
    mpz_clears(df, dg, NULL);
    return result;
}

/* --- EvalPoly ------------------------------------------------------------------------------ */

/* The coordinates as rationals into pt (initialised by the caller); null, or the
 * taker's error. */
static object *take_coordinates(mpq_t *pt, object *const *values, int n)
{
    for (int i = 0; i < n; i++) {
        mpq_ptr q = object_take_as_rat(object_ref(values[i]));
        if (q == nullptr || math_error != nullptr) {
            bigrat_free(q);
            object *error = math_error_take();
            return error != nullptr ? error : error_by_name("BAD_PARAMS");
        }
        mpq_swap(pt[i], q);
        bigrat_free(q);
    }
    return nullptr;
}

/* value mod p; DIV_BY_ZERO when the denominator has no inverse. */
static object *zmod_value(mpq_srcptr value, int p)
{
    mpz_t modulus, inverse;
    mpz_init_set_si(modulus, p);
    mpz_init(inverse);
    on_refusal guard([&] { mpz_clears(modulus, inverse, NULL); });
    object *result = nullptr;
    if (mpz_invert(inverse, mpq_denref(value), modulus) != 0) {
        mpz_mul(inverse, inverse, mpq_numref(value));
        result = object_new_zmod(zpvalue_new_reduced((long)mpz_fdiv_ui(inverse, (unsigned long)p), p));
    } else result = error_by_name("DIV_BY_ZERO");
    mpz_clears(modulus, inverse, NULL);
    return result;
}

/* 1 when the value of F at pt could need more bits than a number may have: the powers
 * of the coordinates are computed in full (and 2^(2^31 - 1) takes minutes and gigabytes
 * without a chance to be interrupted), so a value too big is refused before the work. */
static int value_too_big(mvpoly F, mpq_t *pt, int n)
{
    std::vector<int> top(n > 0 ? n : 1, 0);
    mvpoly_max_exps(top.data(), F);
    double bits = 0;
    for (int i = 0; i < n; i++) {
        if (mpz_cmpabs_ui(mpq_numref(pt[i]), 1) <= 0 && mpz_cmp_ui(mpq_denref(pt[i]), 1) == 0) continue;
        size_t b = std::max(mpz_sizeinbase(mpq_numref(pt[i]), 2), mpz_sizeinbase(mpq_denref(pt[i]), 2));
        bits += (double)b * (double)top[i];
    }
    return bits > (double)OPS_MAX_RESULT_BITS;
}

object *poly_eval_at_point(const poly *f, object *const *values, ring *r)
{
    if (!has_integer_coeffs(r)) return error_by_name("BAD_CHAR");
    const int n = r->nvars;
    std::vector<mpq_t> pt(n > 0 ? n : 1);
    size_t made = 0;
    mpz_t d;
    mpz_init(d);
    mvpoly F = nullptr;
    mpq_ptr value = nullptr;
    on_refusal guard([&] {
        for (size_t i = 0; i < made; i++) mpq_clear(pt[i]);
        mpz_clear(d);
        mvpoly_free(F);
        bigrat_free(value);
    });
    for (; made < pt.size(); made++) mpq_init(pt[made]);
    exact_refusal_clear();
    object *result = take_coordinates(pt.data(), values, n);
    if (result == nullptr && r->char_code >= 2)
        for (int i = 0; i < n && result == nullptr; i++)
            if (mpz_gcd_ui(nullptr, mpq_denref(pt[i]), (unsigned long)r->char_code) != 1)
                result = error_by_name("DIV_BY_ZERO");
    if (result == nullptr) {
        poly_common_denominator(d, f, r);
        F = poly_to_mvpoly_scaled(f, r, d);
        if (interrupt_pending()) result = error_by_name("INTERRUPTED");
        else if (exact_refused()) exact_refusal_check();   /* a term refused */
        else if (value_too_big(F, pt.data(), n)) result = error_by_name("TOO_BIG");
        else {
            value = bigrat_new();
            mvpoly_eval_QQ(value, F, pt.data());
            exact_refusal_check();
            mpz_mul(mpq_denref(value), mpq_denref(value), d);
            mpq_canonicalize(value);
            if (interrupt_pending()) result = error_by_name("INTERRUPTED");
            else if (r->char_code >= 2) result = zmod_value(value, r->char_code);
            else result = object_new_rat(hand_over(value));
            bigrat_free(hand_over(value));
        }
        mvpoly_free(hand_over(F));
    }
    mpz_clear(d);
    for (auto &q : pt) mpq_clear(q);
    return result;
}
