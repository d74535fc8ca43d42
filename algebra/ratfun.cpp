// Rational functions: normal form through the GCD and LCM of the Groebner engine, and arithmetic.
#include "algebra/ratfun.h"

#include <climits>

#include "algebra/coeff.h"
#include "algebra/groebner/gb_syz.h"
#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"

// Builds, normalises and combines quotients of polynomials. Results that may have a common factor
// pass through ratfun_normalize, which cancels the GCD and makes the denominator monic; copies,
// negations and crosswise products skip it because they keep the normal form. Ownership is tracked
// by on_refusal guards, which free what a function holds when memory is refused. A pointer given
// away or freed early goes through hand_over, which clears the variable so that the guard does not
// free it again.
ratfun *ratfun_alloc(void)
{
    ratfun *f = rum_new<ratfun>();
    f->num = f->den = nullptr;
    return f;
}

void ratfun_free(ratfun *f, ring *r)
{
    if (!f) return;
    poly_free(f->num, r);
    poly_free(f->den, r);
    rum_free(sizeof(ratfun), f);
}

ratfun *ratfun_from_parts(poly *num, poly *den)
{
    ratfun *f = ratfun_alloc();
    f->num = num;
    f->den = den;
    return f;
}

/* A rational function of num and den, taken also when the record is refused memory. */
static ratfun *ratfun_taking(poly *num, poly *den, ring *r)
{
    on_refusal free_parts([&] {
        poly_free(num, r);
        poly_free(den, r);
    });
    return ratfun_from_parts(num, den);
}

/* Makes the two parts in turn: the first is freed when the second is refused. */
template <class MakeNum, class MakeDen> static ratfun *ratfun_of(MakeNum make_num, MakeDen make_den, ring *r)
{
    poly *num = make_num();
    on_refusal free_num([&] { poly_free(num, r); });
    poly *den = make_den();
    // ratfun_taking answers for num from here on, so free_num must already see null.
    return ratfun_taking(hand_over(num), den, r);
}

ratfun *ratfun_copy(const ratfun *f, ring *r)
{
    if (!f) return nullptr;
    return ratfun_of([&] { return poly_copy(f->num, r); }, [&] { return poly_copy(f->den, r); }, r);
}

static poly *poly_one(ring *r) { return poly_from_coeff(coeff_one(r), r); }

/* The exact quotient of f by g. */
static poly *exact_quotient(const poly *f, const poly *g, ring *r)
{
    poly *q = nullptr, *rem = nullptr;
    poly_div_rem(f, g, &q, &rem, r);
    // Callers divide by a GCD, or divide an LCM by one of its arguments, so the remainder carries
    // nothing.
    poly_free(rem, r);
    return q;
}

// Works in place and leaves f owned by the caller on failure too. With x - 1 as the GCD, (2x^2 -
// 2) / (4x - 4) becomes (2x + 2) / 4, and scaling by 1/4 gives (1/2 x + 1/2) / 1.
int ratfun_normalize(ratfun *f, ring *r)
{
    if (poly_is_zero(f->num)) {
        poly_free(hand_over(f->den), r);   /* f's holder frees it when the one is refused */
        f->den = poly_one(r);
        return 0;
    }
    poly *g = poly_gcd(f->num, f->den, r);
    if (math_error) {
        poly_free(g, r);
        return -1;
    }
    poly *num = nullptr;
    on_refusal free_work([&] {
        poly_free(g, r);
        poly_free(num, r);
    });
    // A constant GCD cancels nothing of positive degree, so the divisions are skipped.
    if (g && poly_deg(g) > 0) {
        num = exact_quotient(f->num, g, r);
        // Both quotients exist before either old part is freed; a refusal here leaves f whole.
        poly *den = exact_quotient(f->den, g, r);
        poly_free(f->num, r);
        poly_free(f->den, r);
        f->num = hand_over(num);
        f->den = den;
    }
    // Cleared now because free_work is still armed while the inverse is computed.
    poly_free(hand_over(g), r);
    coeff c = coeff_inverse_new(f->den->c, r);
    if (math_error) {
        coeff_free(&c, r);
        return -1;
    }
    on_refusal free_c([&] { coeff_free(&c, r); });
    // Both parts are scaled by the same inverse of the denominator's leading coefficient, so the
    // value is unchanged.
    f->den = poly_mul_coeff_inplace(f->den, c, r);
    f->num = poly_mul_coeff_inplace(f->num, c, r);
    coeff_free(&c, r);
    return 0;
}

/* f in normal form; null, f freed, when that fails.  Takes f, also when refused. */
static ratfun *normalized(ratfun *f, ring *r)
{
    on_refusal free_f([&] { ratfun_free(f, r); });
    if (ratfun_normalize(f, r) < 0) {
        ratfun_free(f, r);
        return nullptr;
    }
    return f;
}

ratfun *ratfun_make(poly *num, poly *den, ring *r)
{
    return normalized(ratfun_taking(num, den, r), r);
}

static ratfun *ratfun_copy_parts(const poly *num, const poly *den, ring *r)
{
    return ratfun_of([&] { return poly_copy(num, r); }, [&] { return poly_copy(den, r); }, r);
}

ratfun *ratfun_new(const poly *num, const poly *den, ring *r)
{
    return normalized(ratfun_copy_parts(num, den, r), r);
}

ratfun *ratfun_from_poly(poly *p, ring *r)
{
    // Already in normal form, as the denominator is 1. p passes through ratfun_of so that it is
    // freed when the one is refused.
    return ratfun_of([&] { return p; }, [&] { return poly_one(r); }, r);
}

ratfun *ratfun_from_poly_copy(const poly *p, ring *r) { return ratfun_from_poly(poly_copy(p, r), r); }

ratfun *ratfun_from_node(const node *n, ring *r)
{
    return normalized(ratfun_of([&] { return poly_from_node(n->children[0], r); },
                                [&] { return poly_from_node(n->children[1], r); }, r),
                      r);
}

/* a + b, or a - b when subtract. */
static ratfun *ratfun_sum(const ratfun *a, const ratfun *b, int subtract, ring *r)
{
    // Each numerator is multiplied by what its denominator lacks of the LCM. The sum can still
    // cancel: 1/(x^2 + x) + 1/(x + 1) gives (x + 1)/(x^2 + x), which ratfun_make reduces to 1/x.
    poly *L = poly_lcm(a->den, b->den, r);
    if (math_error || !L) {
        poly_free(L, r);
        return nullptr;
    }
    poly *qa = nullptr, *qb = nullptr, *sa = nullptr, *sb = nullptr;
    on_refusal free_work([&] {
        for (poly *p : {L, qa, qb, sa, sb}) poly_free(p, r);
    });
    qa = exact_quotient(L, a->den, r);
    qb = exact_quotient(L, b->den, r);
    // The exponent range is checked before any product is formed.
    if (!poly_product_fits(a->num, qa) || !poly_product_fits(b->num, qb)) {
        for (poly **p : {&L, &qa, &qb}) poly_free(hand_over(*p), r);
        math_error_set(error_with_detail("TOO_BIG", "(exponents of the result)"));
        return nullptr;
    }
    sa = poly_mul(a->num, qa, r);
    sb = poly_mul(b->num, qb, r);
    poly_free(hand_over(qa), r);
    poly_free(hand_over(qb), r);
    if (subtract) poly_negate_inplace(sb, r);
    poly *sum = poly_add_inplace(hand_over(sa), hand_over(sb), r);
    return ratfun_make(sum, hand_over(L), r);
}

ratfun *ratfun_add(const ratfun *a, const ratfun *b, ring *r) { return ratfun_sum(a, b, 0, r); }
ratfun *ratfun_sub(const ratfun *a, const ratfun *b, ring *r) { return ratfun_sum(a, b, 1, r); }

/* (p1 / q1) * (p2 / q2) cancelled crosswise: p1 against q2 and p2 against q1.  Both halves
 * are in normal form with monic denominators, so their product is too. */
static ratfun *cross_product(const poly *p1, const poly *q2, const poly *p2, const poly *q1, ring *r)
{
    ratfun *x = nullptr, *y = nullptr;
    on_refusal free_halves([&] {
        ratfun_free(x, r);
        ratfun_free(y, r);
    });
    // Neither operand has a common factor of its own, so only p1 with q2 and p2 with q1 can
    // cancel. For x/(x + 1) times (x + 1)/x both halves reduce to 1/1 before anything is
    // multiplied.
    x = ratfun_new(p1, q2, r);
    y = x ? ratfun_new(p2, q1, r) : nullptr;
    ratfun *result = nullptr;
    if (x && y)
        result = ratfun_of([&] { return poly_mul(x->num, y->num, r); }, [&] { return poly_mul(x->den, y->den, r); }, r);
    ratfun_free(x, r);
    ratfun_free(y, r);
    return result;
}

ratfun *ratfun_mul(const ratfun *a, const ratfun *b, ring *r)
{
    return cross_product(a->num, b->den, b->num, a->den, r);
}

ratfun *ratfun_div(const ratfun *a, const ratfun *b, ring *r)
{
    // Multiplies by the swapped parts of b without building an inverse; ratfun_new makes b's
    // numerator monic in its new role as denominator.
    return cross_product(a->num, b->num, b->den, a->den, r);
}

ratfun *ratfun_invert(ratfun *f, ring *r)
{
    poly *t = f->num;
    f->num = f->den;
    f->den = t;
    // The swapped parts have no new common factor, but the new denominator need not be monic: 2/x
    // turns into x/2 and then (1/2 x)/1. On null f still belongs to the caller.
    if (ratfun_normalize(f, r) < 0) return nullptr;
    return f;
}

ratfun *ratfun_neg_copy(const ratfun *f, ring *r)
{
    ratfun *c = ratfun_copy(f, r);
    poly_negate_inplace(c->num, r);
    return c;
}

/* Replaces *acc by *acc * b; 0 when the product failed (then *acc is freed). */
static int mul_into(ratfun **acc, const ratfun *b, ring *r)
{
    // The product is complete before *acc is freed, so b may be *acc itself, as in the squaring
    // step of ratfun_power.
    ratfun *p = ratfun_mul(*acc, b, r);
    ratfun_free(*acc, r);
    *acc = p;
    return p != nullptr;
}

ratfun *ratfun_power(const ratfun *f, int n, ring *r)
{
    if (n < 0) {
        // -INT_MIN does not fit an int, so that case raises f to INT_MAX and multiplies by f once
        // more.
        ratfun *p = ratfun_power(f, n == INT_MIN ? INT_MAX : -n, r);
        on_refusal free_p([&] { ratfun_free(p, r); });
        if (p && n == INT_MIN && !mul_into(&p, f, r)) return nullptr;
        if (!p) return nullptr;
        if (!ratfun_invert(p, r)) {
            ratfun_free(p, r);
            return nullptr;
        }
        return p;
    }
    if (n == 0) return ratfun_from_poly(poly_one(r), r);
    if (n == 1) return ratfun_copy(f, r);
    ratfun *result = nullptr, *base = nullptr;
    on_refusal free_work([&] {
        ratfun_free(result, r);
        ratfun_free(base, r);
    });
    result = ratfun_from_poly(poly_one(r), r);
    base = ratfun_copy(f, r);
    // Before each pass result * base^n equals the wanted power. For n = 5, result becomes f and
    // base f^2, then base f^4 with n = 1, and the multiplication after the loop gives f^5.
    // Stopping at 1 saves a squaring that would not be used.
    while (n > 1) {
        if (interrupt_pending()) {
            if (!math_error) math_error_set(error_by_name("INTERRUPTED"));
            break;
        }
        if (n % 2 == 1 && !mul_into(&result, base, r)) break;
        if (!mul_into(&base, base, r)) break;
        n /= 2;
    }
    // A failed mul_into leaves a null, and an interrupt leaves math_error set; either one discards
    // both factors.
    if (result && base && !math_error) {
        mul_into(&result, base, r);
        ratfun_free(hand_over(base), r);
        return hand_over(result);
    }
    ratfun_free(hand_over(result), r);
    ratfun_free(hand_over(base), r);
    return nullptr;
}

// Quotient rule: (num' * den - den' * num) / den^2, then normalised. For 1/x, dn is 0 and dd is 1,
// which gives -1/x^2.
ratfun *ratfun_derivative(const ratfun *f, int i, ring *r)
{
    poly *dn = nullptr, *dd = nullptr, *a = nullptr, *b = nullptr;
    on_refusal free_work([&] {
        for (poly *p : {dn, dd, a, b}) poly_free(p, r);
    });
    dn = poly_derivative(f->num, i, r);
    dd = math_error ? nullptr : poly_derivative(f->den, i, r);
    if (math_error) {   /* interrupted */
        poly_free(hand_over(dn), r);
        return nullptr;
    }
    // When the denominator's derivative vanishes, num' / den is enough and the denominator need
    // not be squared.
    if (poly_is_zero(dd)) {
        // Copied in its own statement, while dn is still guarded; only then is dn handed over.
        poly *den = poly_copy(f->den, r);
        return ratfun_make(hand_over(dn), den, r);
    }
    if (!poly_product_fits(f->den, f->den) || !poly_product_fits(dn, f->den) || !poly_product_fits(dd, f->num)) {
        /* the products below would leave the exponent range (their exponents wrap) */
        poly_free(hand_over(dn), r);
        poly_free(hand_over(dd), r);
        math_error_set(error_with_detail("TOO_BIG", "(exponents of the result)"));
        return nullptr;
    }
    a = poly_mul(dn, f->den, r);
    b = poly_mul(dd, f->num, r);
    poly_free(hand_over(dn), r);
    poly_free(hand_over(dd), r);
    a = poly_sub_take(hand_over(a), hand_over(b), r);
    poly *den = poly_square(f->den, r);
    return ratfun_make(hand_over(a), den, r);
}

ratfun *ratfun_derivative_n(const ratfun *f, int i, int k, ring *r)
{
    ratfun *result = ratfun_copy(f, r);
    on_refusal free_result([&] { ratfun_free(result, r); });
    // Further derivatives of zero stay zero, so x^2 with k = 5 stops after three steps. A failed
    // step makes result null, which also ends the loop.
    for (int j = 0; j < k && result && !poly_is_zero(result->num); j++) {
        ratfun *next = ratfun_derivative(result, i, r);
        ratfun_free(result, r);
        result = next;
    }
    return result;
}

ratfun *ratfun_derivative_list(const ratfun *f, const int *pairs, ring *r)
{
    ratfun *result = ratfun_copy(f, r);
    on_refusal free_result([&] { ratfun_free(result, r); });
    for (int j = 0; j < pairs[0] && result && !poly_is_zero(result->num); j++) {
        // Pair j sits at 1 + 2j and 2 + 2j: the list 2, 0, 1, 3, 2 derives once by indeterminate
        // 0, then twice by indeterminate 3.
        ratfun *next = ratfun_derivative_n(result, pairs[1 + 2 * j], pairs[2 + 2 * j], r);
        ratfun_free(result, r);
        result = next;
    }
    return result;
}

poly *ratfun_take_num(ratfun *f, ring *r)
{
    poly *num = f->num;
    // Detached first, so that ratfun_free releases only the denominator and the record.
    f->num = nullptr;
    ratfun_free(f, r);
    return num;
}

node *ratfun_to_tree(const ratfun *f, ring *r)
{
    // A denominator of 1 is dropped, and the tree is then that of a plain polynomial.
    if (poly_is_one(f->den, r)) return poly_to_node(f->num, r);
    return node_op2(builtin_atom(" RATFUN"), poly_to_node(f->num, r), poly_to_node(f->den, r));
}

void ratfun_print(const ratfun *f, ring *r)
{
    node *n = ratfun_to_tree(f, r);
    dev_print_node_free(n, dev_out);
}
