// Coefficient interface: fresh coefficient words through a ring's operations, and
// conversions between coefficients, machine integers and big numbers.
#include "algebra/coeff.h"

#include <climits>
#include <new>

#include "algebra/bignum.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"

// Makes, combines and converts the coefficient words of a ring, either through the slots of r->ops
// or by switching on r->char_code. A maker goes through coeff_made, which initialises a word, lets
// one slot fill it and clears it again if memory is refused. Arithmetic leaves its operands with
// the caller, while the conversions to int, bigint and bigrat generally consume their word. The
// ZMOD functions at the end work on residue pairs with plain machine arithmetic and need no ring.
const coeff_ops *coeff_ops_for_code(int char_code)
{
    if (char_code >= 2) return &zp_ops;
    switch (char_code) {
    case CHAR_Z:            return &bigint_ops;
    case CHAR_Q:            return &bigrat_ops;
    case CHAR_SHORT_INT:    return &shortint_ops;
    case CHAR_SHORT_RAT:    return &shortrat_ops;
    case CHAR_SHORT_DOUBLE: return &shortdouble_ops;
    // A code without a family gives null, so the result must be tested before a slot is called.
    default:                return nullptr;
    }
}

/* A fresh word of the ring's family.  Each maker below frees it when setting it is
   refused (a big number's word holds a block already). */
static coeff coeff_fresh(ring *r)
{
    coeff c = 0;
    r->ops.init(&c);
    return c;
}

/* A fresh word that set(&c) gives its value, cleared when set is refused memory.  A handler
   rather than a guard: coefficients are made by the million, and a handler costs nothing
   until a refusal comes. */
template <class Set> static coeff coeff_made(ring *r, Set set)
{
    // Made outside the try: when init itself is refused there is no word to clear yet.
    coeff c = coeff_fresh(r);
    try {
        set(&c);
    } catch (const std::bad_alloc &) {
        r->ops.clear(&c);
        throw;
    }
    return c;
}

/* --- construction ------------------------------------------------------------------- */

coeff coeff_from_int(int n, ring *r)
{
    return coeff_made(r, [n, r](coeff *c) { r->ops.from_ratio(c, n, 1, r); });
}

coeff coeff_from_literal(const node *n, ring *r)
{
    return coeff_made(r, [n, r](coeff *c) { r->ops.from_node(c, n); });
}

coeff coeff_one(ring *r) { return coeff_from_int(1, r); }
// Zero is the word just as init leaves it, so a family's init must produce the value 0, as
// bigint_new does for Z.
coeff coeff_zero(ring *r) { return coeff_fresh(r); }

coeff coeff_copy(coeff a, ring *r)
{
    return coeff_made(r, [a, r](coeff *c) { r->ops.copy(c, a); });
}

/* Runs one binary slot on a fresh output word. */
static coeff coeff_binary(void (*op)(coeff *, coeff, coeff, ring *), coeff a, coeff b, ring *r)
{
    // A slot that reports an error still leaves a word here, so the caller frees the result even
    // after a division by zero in Z.
    return coeff_made(r, [=](coeff *c) { op(c, a, b, r); });
}

coeff coeff_add_new(coeff a, coeff b, ring *r) { return coeff_binary(r->ops.add, a, b, r); }
coeff coeff_sub_new(coeff a, coeff b, ring *r) { return coeff_binary(r->ops.sub, a, b, r); }
coeff coeff_mul_new(coeff a, coeff b, ring *r) { return coeff_binary(r->ops.mul, a, b, r); }
coeff coeff_div_new(coeff a, coeff b, ring *r) { return coeff_binary(r->ops.div, a, b, r); }
coeff coeff_rem_new(coeff a, coeff b, ring *r) { return coeff_binary(r->ops.rem, a, b, r); }

coeff coeff_inverse_new(coeff a, ring *r)
{
    return coeff_made(r, [a, r](coeff *c) { r->ops.inv(c, a, r); });
}

coeff coeff_neg_new(coeff a, ring *r)
{
    return coeff_made(r, [a, r](coeff *c) { r->ops.neg(c, a, r); });
}

coeff coeff_random(ring *r)
{
    return coeff_made(r, [r](coeff *c) { r->ops.random(c, r); });
}

coeff coeff_from_mpz(mpz_srcptr z, ring *r)
{
    return coeff_made(r, [z, r](coeff *c) { r->ops.from_mpz(c, z, r); });
}

coeff coeff_from_bigint(mpz_ptr z, ring *r)
{
    coeff c;
    try {
        c = coeff_from_mpz(z, r);
    } catch (const std::bad_alloc &) {
        bigint_free(z);   /* taken also when refused */
        throw;
    }
    bigint_free(z);
    return c;
}

coeff coeff_from_mpq(mpq_srcptr q, ring *r)
{
    // Both parts are mapped into r first and divided there, so the ring decides what the fraction
    // means: 3/4 in Z/(7) is 3 * 2 = 6, and -3/2 in Z is rounded down to -2 by bigint_div.
    coeff num = coeff_from_mpz(mpq_numref(q), r), den, c;
    try {
        den = coeff_from_mpz(mpq_denref(q), r);
    } catch (const std::bad_alloc &) {
        coeff_free(&num, r);
        throw;
    }
    try {
        c = coeff_div_new(num, den, r);
    } catch (const std::bad_alloc &) {
        coeff_free(&num, r);
        coeff_free(&den, r);
        throw;
    }
    coeff_free(&num, r);
    coeff_free(&den, r);
    return c;
}

void coeff_free(coeff *a, ring *r) { r->ops.clear(a); }

node *coeff_to_node(coeff a, ring *r)
{
    node *n = nullptr;
    r->ops.to_node(&n, a, r);
    return n;
}

/* --- other operations ----------------------------------------------------------------- */

coeff coeff_mul_int(coeff a, int n, ring *r)
{
    // The output word first holds n and is then both right operand and destination, which saves a
    // temporary but requires a mul slot that accepts such overlap.
    return coeff_made(r, [a, n, r](coeff *c) {
        r->ops.from_ratio(c, n, 1, r);
        r->ops.mul(c, a, *c, r);
    });
}

int coeff_greater(coeff a, coeff b, ring *r)
{
    // No slot compares two words, so the order is whatever is_positive says of the difference, a
    // temporary that must be freed.
    coeff d = coeff_sub_new(a, b, r);
    int greater = r->ops.is_positive(d, r);
    coeff_free(&d, r);
    return greater;
}

/* Square and multiply through the ring's mul, so Z/(p) stays reduced all the way. */
coeff coeff_power(coeff a, unsigned long n, ring *r)
{
    if (n == 0) return coeff_one(r);
    if (n == 1) return coeff_copy(a, r);
    // The exponent is halved down to 1, then each level squares and multiplies by a once more if
    // its n is odd. For n = 13 the exponents are 13, 6, 3, 1, and the results come back as a, a^3,
    // a^6, a^13.
    coeff half = coeff_power(a, n / 2, r);
    coeff result;
    try {   /* half goes also when the product's own word is refused, before its product */
        result = coeff_made(r, [&half, r](coeff *c) { r->ops.mul(c, half, half, r); });
    } catch (const std::bad_alloc &) {
        coeff_free(&half, r);
        throw;
    }
    coeff_free(&half, r);
    if (n % 2 == 1) {
        coeff odd;
        try {
            odd = coeff_made(r, [&result, a, r](coeff *c) { r->ops.mul(c, result, a, r); });
        } catch (const std::bad_alloc &) {
            coeff_free(&result, r);
            throw;
        }
        coeff_free(&result, r);
        result = odd;
    }
    return result;
}

int coeff_is_zero(coeff a, ring *r) { return r->ops.is_zero(a); }
int coeff_is_one(coeff a, ring *r) { return r->ops.is_one(a); }

/* --- conversions ------------------------------------------------------------------------ */

static mpz_srcptr Z(coeff c) { return (mpz_srcptr)c; }
// The word is the pointer itself, so this is a view of c's own number and ends when c is freed.
static mpq_srcptr Q(coeff c) { return (mpq_srcptr)c; }

int coeff_fits_int(coeff c, ring *r)
{
    switch (r->char_code) {
    case CHAR_Q: return bigrat_is_integer(Q(c)) && bigint_fits_int(mpq_numref(Q(c)));
    case CHAR_Z: return bigint_fits_int(Z(c));
    case CHAR_SHORT_RAT: return ((const shortrat *)c)->den == 1;
    // A double is never reported as exact, not even 2.0.
    case CHAR_SHORT_DOUBLE: return 0;
    // The word of the remaining families is itself the int.
    default: return 1;
    }
}

int coeff_to_int(coeff c, ring *r)
{
    int n;
    switch (r->char_code) {
    // Only the numerator is read, so 7/2 would give 7; coeff_fits_int tells beforehand whether the
    // result is exact.
    case CHAR_Q: n = (int)mpz_get_si(mpq_numref(Q(c))); break;
    case CHAR_Z: n = (int)mpz_get_si(Z(c)); break;
    case CHAR_SHORT_RAT: n = ((const shortrat *)c)->num; break;
    case CHAR_SHORT_DOUBLE: {
        double d = *(const double *)c;   /* NaN and values out of range give 0 */
        // The cast drops the fraction towards zero: -2.7 gives -2.
        n = d >= INT_MIN && d <= INT_MAX ? (int)d : 0;
        break;
    }
    // The word holds the number directly and owns no block, so this returns past the coeff_free
    // below.
    default: return (int)c;
    }
    coeff_free(&c, r);
    return n;
}

mpz_ptr coeff_to_bigint(coeff c, ring *r)
{
    switch (r->char_code) {
    case CHAR_Q:
        // Returns before anything is released: after this null the caller still owns c, unlike
        // after the null of the default case.
        if (!bigrat_is_integer(Q(c))) return nullptr;
        {
            mpz_ptr z = bigint_copy(mpq_numref(Q(c)));
            coeff_free(&c, r);
            return z;
        }
    // The same record changes hands without a copy, so c must not be freed afterwards.
    case CHAR_Z: return (mpz_ptr)c;
    case CHAR_SHORT_INT: return bigint_from_int((int)c);
    default:
        coeff_free(&c, r);
        math_error_set(error_by_name("CANNOT_CAST"));
        return nullptr;
    }
}

mpq_ptr coeff_to_bigrat(coeff c, ring *r)
{
    int code = r->char_code;
    if (code == CHAR_Q) return (mpq_ptr)c;
    if (code == CHAR_Z) return bigrat_from_bigint((mpz_ptr)c);
    if (code == CHAR_SHORT_INT) return bigrat_from_int((int)c);
    if (code >= 2) {
        long v = (long)c;
        // A residue above p/2 becomes negative: for p = 7, 5 gives -2 because 10 > 7, while 3
        // stays 3.
        return bigrat_from_int(2 * v > code ? v - code : v);
    }
    mpq_ptr q = bigrat_new();
    // mpq_set_si does not reduce, so q is canonical only because the pair is kept in reduced form
    // with a positive denominator.
    if (code == CHAR_SHORT_RAT) mpq_set_si(q, ((const shortrat *)c)->num, (unsigned long)((const shortrat *)c)->den);
    else mpq_set_d(q, *(const double *)c);
    coeff_free(&c, r);
    return q;
}

int coeff_size_estimate(coeff c, ring *r)
{
    if (r->char_code == CHAR_Q)
        return 4 * (int)(mpz_size(mpq_numref(Q(c))) + mpz_size(mpq_denref(Q(c))));
    if (r->char_code == CHAR_Z) return 4 * (int)mpz_size(Z(c));
    return 4;
}

int coeff_as_fraction(coeff c, ring *r, mpz_srcptr *num, mpz_srcptr *den)
{
    if (r->char_code == CHAR_Q) {
        *num = mpq_numref(Q(c));
        *den = bigrat_is_integer(Q(c)) ? nullptr : mpq_denref(Q(c));
        return 1;
    }
    // Here *num and *den are left unwritten.
    if (r->char_code != CHAR_Z) return 0;
    *num = Z(c);
    *den = nullptr;
    return 1;
}

/* --- ZMOD pairs ------------------------------------------------------------------------ */

int int_mod_inverse(int a, int p, int *inverse)
{
    // Euclid's algorithm keeping x = s0 * a and y = s1 * a modulo p. For a = 3, p = 7, x runs 3,
    // 7, 3, 1 and s0 runs 1, 0, 1, -2; the final -2 is lifted to 5, and 3 * 5 = 15 is 1 modulo 7.
    long long x = a, y = p, s0 = 1, s1 = 0;
    while (y != 0) {
        long long q = x / y, t = x % y;
        x = y;
        y = t;
        t = s0 - q * s1;
        s0 = s1;
        s1 = t;
    }
    // A negative a can end with x = -1, since % keeps the sign of the dividend; multiplying s0 by
    // x below corrects the sign. On failure *inverse is not written.
    if (x != 1 && x != -1) return 0;
    s0 = x * s0 % p;
    *inverse = (int)(s0 < 0 ? s0 + p : s0);
    return 1;
}

zpvalue *zpvalue_inverse(const zpvalue *pair)
{
    int inverse;
    if (int_mod_inverse(pair->value, pair->p, &inverse)) return zpvalue_new(inverse, pair->p);
    // The caller gets a pair to free here too, and only the pending error tells that its 0 is no
    // inverse.
    math_error_set(error_by_name("CANNOT_INV"));
    return zpvalue_new(0, pair->p);
}

zpvalue *zpvalue_mul_int(const zpvalue *pair, int n)
{
    // Reducing n first keeps both factors small enough for a 64-bit product. With p = 7, value 5
    // and n = -3, m becomes 4 and the result is 20 % 7 = 6.
    long long m = n % pair->p;
    if (m < 0) m += pair->p;
    return zpvalue_new_reduced((long)(pair->value * m % pair->p), pair->p);
}

zpvalue *zpvalue_mul_mpz(const zpvalue *pair, mpz_srcptr z)
{
    // The floor remainder is non-negative for negative z too, so no sign correction follows.
    long long m = (long long)mpz_fdiv_ui(z, (unsigned long)pair->p);
    return zpvalue_new_reduced((long)(pair->value * m % pair->p), pair->p);
}
