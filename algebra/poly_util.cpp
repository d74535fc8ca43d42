// Polynomial utilities: powers, division with remainder, homogenisation, derivatives, dense polynomials.
#include "algebra/poly.h"

#include "algebra/bignum.h"
#include "algebra/coeff.h"
#include "algebra/pp.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"

#include <new>
#include <vector>

/* --- division with remainder ---------------------------------------------------------------- */

static int term_is_constant(const term *t) { return !t->pp || t->pp[0] == 0; }

int poly_div_rem(const poly *f, const poly *g, poly **quotient, poly **remainder, ring *r)
{
    if (!g) return 0;
    *quotient = *remainder = nullptr;
    if (!f) return 1;
    coeff inv = coeff_inverse_new(g->c, r);
    poly *rem = nullptr;
    term head = {0, nullptr, nullptr}, *tail = &head;
    on_refusal drop([&] {   /* the inverse, the remainder and the quotient made so far */
        coeff_free(&inv, r);
        poly_free(rem, r);
        poly_free(head.next, r);
    });
    if (term_is_constant(g)) {
        rem = poly_copy(f, r);
        rem = poly_mul_coeff_inplace(rem, inv, r);
        coeff_free(&inv, r);
        *quotient = hand_over(rem);
        return 1;
    }
    rem = poly_copy(f, r);
    /* Each step cancels the leading term of the remainder, so the quotient's terms come
     * strictly decreasing and are appended at its end. */
    while (rem && pp_divides(g->pp, rem->pp)) {
        if (interrupt_pending()) {
            coeff_free(&inv, r);
            poly_free(rem, r);
            poly_free(head.next, r);
            math_error_interrupted();
            return 0;
        }
        term *t = term_made(coeff_mul_new(inv, rem->c, r), [&] { return pp_div(rem->pp, g->pp); }, r);
        tail = tail->next = t;   /* the quotient's, before the product may be refused */
        poly *product = poly_mul_term(g, t, r);
        rem = poly_sub_take(hand_over(rem), product, r);   /* takes both, also when refused */
    }
    coeff_free(&inv, r);
    *quotient = hand_over(head.next);
    *remainder = hand_over(rem);
    return 1;
}

/* --- homogenisation --------------------------------------------------------------------------- */

int poly_homogenize(const poly *p, int i, poly **out, ring *r)
{
    int d = poly_deg(p), weight = r->weights[i + 1];
    for (const term *t = p; t; t = t->next)
        if ((d - t->pp[0]) % weight != 0) return -1;
    poly_sum sum;
    poly_sum_init(&sum);
    *out = nullptr;
    for (const term *t = p; t; t = t->next) {
        term *lifted = term_copy(t, r);
        int missing = d - lifted->pp[0];
        lifted->pp[i + 1] += missing;
        lifted->pp[0] += missing;
        if (!poly_sum_add_polled(&sum, lifted, r)) return 0;
    }
    *out = poly_sum_take_polled(&sum, r);
    return 0;
}

/* --- derivatives ----------------------------------------------------------------------------- */

/* On the true exponent: the stored entry of x_(i+1) is its exponent times its weight. */
term *term_derivative(const term *t, int i, ring *r)
{
    int entry = t->pp ? t->pp[i + 1] : 0, weight = r->weights[i + 1];
    if (entry == 0) return nullptr;
    coeff c = coeff_mul_int(t->c, entry / weight, r);
    if (r->ops.is_zero(c)) {
        coeff_free(&c, r);
        return nullptr;
    }
    int *pp = pp_copy(t->pp);
    pp[i + 1] -= weight;
    pp[0] -= weight;
    return term_new(c, pp);
}

poly *poly_derivative(const poly *p, int i, ring *r)
{
    poly_sum sum;
    poly_sum_init(&sum);
    for (; p; p = p->next) {
        term *t = term_derivative(p, i, r);
        if (t && !poly_sum_add_polled(&sum, t, r)) return nullptr;
    }
    return poly_sum_take_polled(&sum, r);
}

poly *poly_derivative_n(const poly *p, int i, int k, ring *r)
{
    poly *result = poly_copy_polled(p, r);
    for (; k > 0 && result; k--) {
        poly *next = poly_derivative(result, i, r);
        poly_free(result, r);
        result = next;
    }
    return result;
}

poly *poly_derivative_list(const poly *p, const int *pairs, ring *r)
{
    poly *result = poly_copy_polled(p, r);
    for (int k = 0; k < pairs[0] && result; k++) {
        poly *next = poly_derivative_n(result, pairs[1 + 2 * k], pairs[2 + 2 * k], r);
        poly_free(result, r);
        result = next;
    }
    return result;
}

/* --- constants ----------------------------------------------------------------------------- */

int poly_const_to_machine_int(const poly *p, ring *r)
{
    return p ? coeff_to_int(coeff_copy(p->c, r), r) : 0;
}

/* Null for a fraction, without a pending error (the caller names its own). */
mpz_ptr poly_const_to_int(poly *p, ring *r)
{
    if (!p) return bigint_new();
    coeff c = coeff_copy(p->c, r);
    mpz_ptr z = coeff_to_bigint(c, r);
    if (!z && !math_error) coeff_free(&c, r);   /* a fraction is handed back, not taken */
    poly_free(p, r);
    return z;
}

mpq_ptr poly_const_to_rat(poly *p, ring *r)
{
    mpq_ptr q = p ? coeff_to_bigrat(coeff_copy(p->c, r), r) : bigrat_new();
    poly_free(p, r);
    return q;
}

/* --- dense polynomials --------------------------------------------------------------------- */

/* The power products of weighted degree d (pp entries are weighted exponents), one at a
 * time by an odometer over x_1..x_{n-1}: no stack frame per indeterminate, since a ring may
 * have tens of thousands.  Each of these positions counts down from the most it can take;
 * x_n takes what is left when its weight divides it (trying every exponent of the last
 * indeterminate would make the enumeration quadratic in the degree).  The non-zero
 * positions stand on a stack, so that finding the next one to count down costs nothing
 * when most entries are 0.  The terms come in decreasing lex order, which is the ring's own
 * order for Lex, DegLex and more: runs already in order are linked as they come and only
 * the runs are summed, since comparing power products of many indeterminates is dear. */
poly *poly_all_pps_of_degree(int d, ring *r)
{
    int n = r->nvars;
    if (d < 0 || n == 0) return nullptr;
    for (int i = 1; i <= n; i++)
        if (r->weights[i] <= 0) return nullptr;
    int *pp = pp_new(n);
    std::vector<int> nonzero;          /* positions below n with pp[i] > 0, increasing */
    int rest = d;
    auto fill_from = [&](int first) {  /* the most each position from `first` on can take */
        for (int i = first; i < n && rest > 0; i++) {
            pp[i] = rest / r->weights[i] * r->weights[i];
            rest -= pp[i];
            if (pp[i] > 0) nonzero.push_back(i);
        }
    };
    poly_sum sum;
    poly_sum_init(&sum);
    poly *run = nullptr;
    term *last = nullptr;
    bool stopped = false;   /* interrupted */
    try {
        fill_from(1);
        for (long count = 1;; count++) {
            if (rest % r->weights[n] == 0) {
                pp[n] = rest;
                pp[0] = d;
                term *t = term_new(coeff_one(r), pp_copy(pp));
                pp[n] = 0;
                if (last && r->term_cmp(last->pp, t->pp, r) != 1) {
                    poly *done = run;   /* the sum takes it, also when refused or interrupted */
                    run = t;
                    if (!poly_sum_add_polled(&sum, done, r)) {
                        stopped = true;
                        break;
                    }
                } else if (run) {
                    last->next = t;
                } else {
                    run = t;
                }
                last = t;
            }
            if (count % 4096 == 0 && interrupt_pending()) {
                stopped = true;
                break;
            }
            if (nonzero.empty()) break;
            int i = nonzero.back();
            pp[i] -= r->weights[i];
            rest += r->weights[i];
            if (pp[i] == 0) nonzero.pop_back();
            fill_from(i + 1);
        }
        pp_free(pp);
        pp = nullptr;
        poly *done = run;
        run = nullptr;
        if (stopped) {   /* the error is printed before these are freed */
            poly_free_later(done, r);
            poly_sum_free_later(&sum, r);
            if (!math_error) math_error_interrupted();
            return nullptr;
        }
        return poly_sum_add_polled(&sum, done, r) ? poly_sum_take_polled(&sum, r) : nullptr;
    } catch (const std::bad_alloc &) {   /* memory ran out: the terms made so far go */
        poly_free(run, r);
        poly_sum_clear(&sum, r);
        pp_free(pp);
        throw;
    }
}
