// Arithmetic of numbers: machine and big integers, rationals and residues modulo m.
#include <climits>
#include <cstdlib>

#include "algebra/bignum.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/ops/ops_internal.h"

/* --- results ------------------------------------------------------------------------- */

static mpz_ptr bigint_of(const object *a) { return (mpz_ptr)a->value; }
static mpq_ptr bigrat_of(const object *a) { return (mpq_ptr)a->value; }
// An INT keeps its machine word directly in the value field, while the other three readers take
// that field as a pointer. Check the type before choosing a reader.
static int     word_of(const object *a)   { return (int)a->value; }
static zpvalue *pair_of(const object *a)  { return (zpvalue *)a->value; }

/* A rational result in lowest terms: the big INT of its numerator when it is whole.
   Takes q, also when it is refused memory. */
static object *rat_result(mpq_ptr q)
{
    // q is handed over on both branches, so a caller must not use or free it afterwards. 6/3 comes
    // back as the big INT 2, 3/2 as a RAT.
    if (bigrat_is_integer(q)) return object_new_bigint(bigint_from_bigrat(q));
    return object_new_rat(q);
}

/* a / b in Q for integers a, b (b not zero), normalised. */
static object *integer_quotient(mpz_srcptr a, mpz_srcptr b)
{
    return rat_result(bigrat_from_two(a, b));
}

int ops_power_too_big(mpz_srcptr base, unsigned long n)
{
    // Powers of 0, 1 and -1 never grow, so no exponent is too large for them. Without this exit
    // the estimate below would count one bit per factor and refuse 1^n for a huge n.
    if (mpz_cmpabs_ui(base, 1) <= 0) return 0;
    // An estimate from above: a base of m bits gives a power of at most m*n bits. The product is
    // taken in double so that it cannot wrap. Base 2 has two bits, so 2^n passes up to n = 2^27.
    return (double)mpz_sizeinbase(base, 2) * (double)n > (double)OPS_MAX_RESULT_BITS;
}

/* --- big INT --------------------------------------------------------------------------- */

typedef void (*mpz_binary)(mpz_ptr, mpz_srcptr, mpz_srcptr);

// The result goes into a fresh integer z, so neither operand is changed and both may be the same
// object.
static object *bigint_apply(mpz_binary f, const object *a, const object *b)
{
    return object_new_bigint(bigint_made([=](mpz_ptr z) { f(z, bigint_of(a), bigint_of(b)); }));
}

/* A product of a and b would have more than OPS_MAX_RESULT_BITS bits. */
static int product_too_big(mpz_srcptr a, mpz_srcptr b)
{
    // A product of an m-bit and an n-bit number has m+n or m+n-1 bits, so the sum bounds it
    // without multiplying. A sum exactly at the limit still passes.
    return mpz_sizeinbase(a, 2) + mpz_sizeinbase(b, 2) > (size_t)OPS_MAX_RESULT_BITS;
}

static object *bigint_add(object *a, object *b)      { return bigint_apply(mpz_add, a, b); }
static object *bigint_subtract(object *a, object *b) { return bigint_apply(mpz_sub, a, b); }

static object *bigint_multiply(object *a, object *b)
{
    if (product_too_big(bigint_of(a), bigint_of(b))) return ops_fail("TOO_BIG");
    return bigint_apply(mpz_mul, a, b);
}

// Makes no zero test of its own: b must already be known to be nonzero, as integer_quotient
// requires.
static object *bigint_quotient(object *a, object *b)
{
    return integer_quotient(bigint_of(a), bigint_of(b));
}

/* The Euclidean pair a = q*b + r with 0 <= r < |b|; b is not zero. */
static void euclid(mpz_ptr q, mpz_ptr r, mpz_srcptr a, mpz_srcptr b)
{
    mpz_t magnitude;
    mpz_init(magnitude);
    undo_if_refused([&] {
        mpz_abs(magnitude, b);
        // Floor division by |b| puts r in 0..|b|-1 whatever the sign of a. For a = -7, b = -2 it
        // gives q = -4, r = 1.
        mpz_fdiv_qr(q, r, a, magnitude);
    }, [&magnitude] { mpz_clear(magnitude); });
    // Since a = q*|b| + r, a negative b only needs q negated, and r stays. In the example q
    // becomes 4, and 4*(-2) + 1 = -7.
    if (mpz_sgn(b) < 0) mpz_neg(q, q);
    mpz_clear(magnitude);
}

/* Div (want_quotient) or Mod of two big integers; a zero divisor is refused here as
 * well, since not every caller comes through the handlers' zero test. */
static object *bigint_euclid(mpz_srcptr a, mpz_srcptr b, int want_quotient)
{
    if (mpz_sgn(b) == 0) return ops_fail("DIV_BY_ZERO");
    // r starts null because the cleanup below names both pointers and may run before r has been
    // allocated.
    mpz_ptr q = bigint_new(), r = nullptr;
    undo_if_refused([&] {
        r = bigint_new();
        euclid(q, r, a, b);
    }, [&] {
        bigint_free(q);
        bigint_free(r);
    });
    // Both numbers are computed in either case. The wanted one passes to the result object and the
    // other must be freed here.
    if (want_quotient) {
        bigint_free(r);
        return object_new_bigint(q);
    }
    bigint_free(q);
    return object_new_bigint(r);
}

static object *bigint_div(object *a, object *b) { return bigint_euclid(bigint_of(a), bigint_of(b), 1); }
static object *bigint_mod(object *a, object *b) { return bigint_euclid(bigint_of(a), bigint_of(b), 0); }

static object *bigint_negate(object *a)
{
    return object_new_bigint(bigint_made([a](mpz_ptr z) { mpz_neg(z, bigint_of(a)); }));
}

static object *bigint_power(object *a, int n)
{
    // The size test comes before the power so that a huge result is never attempted. n must not be
    // negative, because the cast would turn it into an enormous exponent.
    if (ops_power_too_big(bigint_of(a), (unsigned long)n)) return ops_fail("TOO_BIG");
    return object_new_bigint(bigint_made([a, n](mpz_ptr z) { mpz_pow_ui(z, bigint_of(a), (unsigned long)n); }));
}

/* 1/n; zero has no inverse (0^(-1)). */
static object *integer_inverse(mpz_srcptr n)
{
    if (mpz_sgn(n) == 0) return ops_fail("DIV_BY_ZERO");
    mpz_t one;
    mpz_init_set_ui(one, 1);
    // The cleanup covers only a refusal; the normal path clears the constant itself on the next
    // line. The inverse of 2 is the RAT 1/2, while 1 and -1 give a big INT.
    object *result = undo_if_refused([&] { return integer_quotient(one, n); }, [&one] { mpz_clear(one); });
    mpz_clear(one);
    return result;
}

static object *bigint_inverse(object *a)          { return integer_inverse(bigint_of(a)); }
static int     bigint_is_zero(const object *a)    { return mpz_sgn(bigint_of(a)) == 0; }
static int     bigint_equal(object *a, object *b) { return mpz_cmp(bigint_of(a), bigint_of(b)) == 0; }
static int     bigint_less(object *a, object *b)  { return mpz_cmp(bigint_of(a), bigint_of(b)) < 0; }

object *ops_mixed_integer_sum(ops_binary op, const object *a, const object *b)
{
    /* a pending error would be the promotion's result: the general route reports it */
    if ((op != OPS_ADD && op != OPS_SUBTRACT) || math_error) return nullptr;
    bool big_left = a->type == OBJ_BIGINT && b->type == OBJ_INT;
    // Exactly one operand must be big and the other a machine INT. Null here is no error: it sends
    // the caller to the general route.
    if (!big_left && !(a->type == OBJ_INT && b->type == OBJ_BIGINT)) return nullptr;
    mpz_srcptr big = bigint_of(big_left ? a : b);
    long word = word_of(big_left ? b : a);
    /* big - word, word - big = -(big - word), or big + word */
    bool subtract = op == OPS_SUBTRACT;
    // The GMP calls below take an unsigned operand, so the word is split into its magnitude and
    // its sign.
    unsigned long magnitude = (unsigned long)(word >= 0 ? word : -word);
    return object_new_bigint(bigint_made([=](mpz_ptr z) {
        // Adds for big + 5 and big - (-5), subtracts for big - 5 and big + (-5).
        if ((word >= 0) != subtract) mpz_add_ui(z, big, magnitude);
        else mpz_sub_ui(z, big, magnitude);
        // With the word on the left, the value so far is big - word and needs its sign turned: 5 -
        // 100 is computed as 95, then negated to -95.
        if (subtract && !big_left) mpz_neg(z, z);
    }));
}

/* --- machine INT ------------------------------------------------------------------------
 * Sums, differences and products are taken in 64 bits and come back as a big INT when they
 * leave the 32-bit range, so nothing ever wraps. */

static object *int_add(object *a, object *b)      { return object_new_integer((long long)word_of(a) + word_of(b)); }
static object *int_subtract(object *a, object *b) { return object_new_integer((long long)word_of(a) - word_of(b)); }
// The widest product, (-2^31)^2 = 2^62, still fits 64 bits. The cast must stay on an operand:
// applied to the finished product it would come too late.
static object *int_multiply(object *a, object *b) { return object_new_integer((long long)word_of(a) * word_of(b)); }
// Widened before the sign changes, because -(-2147483648) does not fit a 32-bit int.
static object *int_negate(object *a)              { return object_new_integer(-(long long)word_of(a)); }

/* Calls a big-integer operation on the two machine words. */
static object *int_through_bigint(object *(*f)(mpz_srcptr, mpz_srcptr, int), object *a, object *b, int flag)
{
    mpz_t x, y;
    mpz_init_set_si(x, word_of(a));
    // At this point only x exists, so a refusal while y is being set up clears x alone. Once both
    // exist, the next step clears both.
    undo_if_refused([&] { mpz_init_set_si(y, word_of(b)); }, [&x] { mpz_clear(x); });
    object *result = undo_if_refused([&] { return f(x, y, flag); }, [&] { mpz_clears(x, y, nullptr); });
    mpz_clear(x);
    mpz_clear(y);
    return result;
}

// Gives integer_quotient the signature int_through_bigint expects; the flag is ignored.
static object *quotient_flagless(mpz_srcptr a, mpz_srcptr b, int) { return integer_quotient(a, b); }

static object *int_quotient(object *a, object *b) { return int_through_bigint(quotient_flagless, a, b, 0); }
// The flag asks bigint_euclid for the quotient, so machine INTs follow the same rule as big ones:
// 7 Div -2 is -3 with remainder 1. The result is a big INT even when it would fit a word.
static object *int_div(object *a, object *b)      { return int_through_bigint(bigint_euclid, a, b, 1); }
static object *int_mod(object *a, object *b)      { return int_through_bigint(bigint_euclid, a, b, 0); }

static object *int_power(object *a, int n)
{
    // bigint_power only reads its operand, so the temporary stays owned here and is released on
    // both paths. Going through it shares the size test.
    object *big = object_new_bigint(bigint_from_int(word_of(a)));
    object *result = undo_if_refused([=] { return bigint_power(big, n); }, [big] { object_release(big); });
    object_release(big);
    return result;
}

static object *int_inverse(object *a)
{
    mpz_t n;
    mpz_init_set_si(n, word_of(a));
    object *result = undo_if_refused([&] { return integer_inverse(n); }, [&n] { mpz_clear(n); });
    mpz_clear(n);
    return result;
}

static int int_is_zero(const object *a)    { return word_of(a) == 0; }
static int int_equal(object *a, object *b) { return word_of(a) == word_of(b); }
static int int_less(object *a, object *b)  { return word_of(a) < word_of(b); }

/* --- RAT ---------------------------------------------------------------------------------- */

typedef void (*mpq_binary)(mpq_ptr, mpq_srcptr, mpq_srcptr);

static object *rat_apply(mpq_binary f, const object *a, const object *b)
{
    // Passing through rat_result makes 1/2 + 1/2 the big INT 1 rather than a RAT.
    return rat_result(bigrat_made([=](mpq_ptr q) { f(q, bigrat_of(a), bigrat_of(b)); }));
}

static object *rat_add(object *a, object *b)      { return rat_apply(mpq_add, a, b); }
static object *rat_subtract(object *a, object *b) { return rat_apply(mpq_sub, a, b); }
static object *rat_multiply(object *a, object *b)
{
    mpq_srcptr x = bigrat_of(a), y = bigrat_of(b);
    // Numerators and denominators are tested apart, on their sizes before any common factor
    // cancels.
    if (product_too_big(mpq_numref(x), mpq_numref(y)) || product_too_big(mpq_denref(x), mpq_denref(y)))
        return ops_fail("TOO_BIG");
    return rat_apply(mpq_mul, a, b);
}

static object *rat_quotient(object *a, object *b)
{
    // GMP treats division by a zero rational as a fatal error, so zero must be caught first. The
    // table uses this function for Div as well.
    if (mpq_sgn(bigrat_of(b)) == 0) return ops_fail("DIV_BY_ZERO");
    return rat_apply(mpq_div, a, b);
}

static object *rat_negate(object *a)
{
    // Changing the sign cannot make a fraction whole, so rat_result is not needed.
    return object_new_rat(bigrat_made([a](mpq_ptr q) { mpq_neg(q, bigrat_of(a)); }));
}

/* Not normalised: a power of a rational stays a RAT. */
static object *rat_power(object *a, int n)
{
    mpq_srcptr base = bigrat_of(a);
    if (ops_power_too_big(mpq_numref(base), (unsigned long)n) ||
        ops_power_too_big(mpq_denref(base), (unsigned long)n))
        return ops_fail("TOO_BIG");
    // Powers of coprime numbers stay coprime and the denominator stays positive, so no reduction
    // is needed: (-2/3)^2 is 4/9. With n = 0 the result is the RAT 1/1.
    return object_new_rat(bigrat_made([base, n](mpq_ptr q) {
        mpz_pow_ui(mpq_numref(q), mpq_numref(base), (unsigned long)n);
        mpz_pow_ui(mpq_denref(q), mpq_denref(base), (unsigned long)n);
    }));
}

static object *rat_inverse(object *a)
{
    if (mpq_sgn(bigrat_of(a)) == 0) return ops_fail("DIV_BY_ZERO");
    // An inverse can be whole, hence rat_result: 1/3 gives the big INT 3, 2/3 the RAT 3/2.
    return rat_result(bigrat_made([a](mpq_ptr q) { mpq_inv(q, bigrat_of(a)); }));
}

static int rat_is_zero(const object *a)    { return mpq_sgn(bigrat_of(a)) == 0; }
// mpq_equal compares numerator and denominator separately, so it relies on both rationals being in
// lowest terms.
static int rat_equal(object *a, object *b) { return mpq_equal(bigrat_of(a), bigrat_of(b)) != 0; }
static int rat_less(object *a, object *b)  { return mpq_cmp(bigrat_of(a), bigrat_of(b)) < 0; }

/* --- ZMOD ----------------------------------------------------------------------------------
 * Residues of different moduli are refused by every operation: reducing one of them
 * modulo the other's modulus would give a number that means nothing. */

static int same_modulus(const object *a, const object *b) { return pair_of(a)->p == pair_of(b)->p; }

static object *zmod_result(long long value, int p)
{
    // The remainder keeps the sign of value, so what is passed on lies strictly between -p and p:
    // 2 - 5 modulo 7 passes -3.
    return object_new_zmod(zpvalue_new_reduced((long)(value % p), p));
}

static object *zmod_add(object *a, object *b)
{
    if (!same_modulus(a, b)) return ops_fail("BAD_PARAMS");
    return zmod_result((long long)pair_of(a)->value + pair_of(b)->value, pair_of(a)->p);
}

static object *zmod_subtract(object *a, object *b)
{
    if (!same_modulus(a, b)) return ops_fail("BAD_PARAMS");
    return zmod_result((long long)pair_of(a)->value - pair_of(b)->value, pair_of(a)->p);
}

static object *zmod_multiply(object *a, object *b)
{
    if (!same_modulus(a, b)) return ops_fail("BAD_PARAMS");
    return zmod_result((long long)pair_of(a)->value * pair_of(b)->value, pair_of(a)->p);
}

static object *zmod_negate(object *a)
{
    return zmod_result(-(long long)pair_of(a)->value, pair_of(a)->p);
}

/* The inverse of x modulo p by the extended Euclidean algorithm; -1 when gcd(x, p) != 1. */
static long long residue_inverse(long long x, long long p)
{
    // x is first brought into 0..p-1. Throughout the loop r0 = s0*x and r1 = s1*x modulo p, so
    // when r0 reaches 1, s0 is the inverse. For x = 3, p = 7 the remainders run 7, 3, 1, 0 and s0
    // ends at -2.
    long long r0 = p, r1 = ((x % p) + p) % p, s0 = 0, s1 = 1;
    while (r1 != 0) {
        long long q = r0 / r1, t = r0 - q * r1;
        r0 = r1; r1 = t;
        t = s0 - q * s1; s0 = s1; s1 = t;
    }
    // r0 is now gcd(x, p). For x = 4, p = 6 it is 2, so there is no inverse.
    if (r0 != 1) return p == 1 ? 0 : -1;
    // s0 may be negative, so it is shifted into 0..p-1: -2 becomes 5, and 3*5 = 15 = 1 modulo 7. A
    // negative return therefore always means failure.
    return ((s0 % p) + p) % p;
}

static object *zmod_quotient(object *a, object *b)
{
    if (!same_modulus(a, b)) return ops_fail("BAD_PARAMS");
    long long inverse = residue_inverse(pair_of(b)->value, pair_of(b)->p);
    if (inverse < 0) return ops_fail("CANNOT_DIV");
    // Modulo 7, 4/3 becomes 4*5 = 20, which is 6; indeed 6*3 = 18 = 4.
    return zmod_result(pair_of(a)->value * inverse, pair_of(a)->p);
}

/* Square and multiply: the same residue as n products, in log n steps. */
static object *zmod_power(object *a, int n)
{
    // 1 % p rather than 1, so that the zeroth power is also right for modulus 1, where the only
    // residue is 0.
    long long p = pair_of(a)->p, base = pair_of(a)->value % p, result = 1 % p;
    for (unsigned e = (unsigned)n; e; e >>= 1) {
        // base holds the value raised to 1, 2, 4, ... and is multiplied in where n has a bit set.
        // For 3^5 modulo 7 the result goes 1, 3, then 3*4 = 12 = 5.
        if (e & 1u) result = result * base % p;
        base = base * base % p;
    }
    return zmod_result(result, (int)p);
}

static object *zmod_inverse(object *a)
{
    long long inverse = residue_inverse(pair_of(a)->value, pair_of(a)->p);
    if (inverse < 0) return ops_fail("CANNOT_INV");
    return zmod_result(inverse, pair_of(a)->p);
}

static int zmod_is_zero(const object *a) { return pair_of(a)->value == 0; }
static int zmod_equal(object *a, object *b)
{
    // Different moduli make the values unequal rather than an error, unlike in the arithmetic.
    // Comparing the stored values relies on each residue having a single stored form.
    return same_modulus(a, b) && pair_of(a)->value == pair_of(b)->value;
}

/* --- tables ---------------------------------------------------------------------------------- */

const ops_type_hooks ops_machine_int_hooks = {
    .add = int_add, .subtract = int_subtract, .multiply = int_multiply,
    .quotient = int_quotient, .div = int_div, .mod = int_mod,
    .negate = int_negate, .power = int_power, .inverse = int_inverse,
    .is_zero = int_is_zero, .equal = int_equal, .less = int_less,
};

const ops_type_hooks ops_bigint_hooks = {
    .add = bigint_add, .subtract = bigint_subtract, .multiply = bigint_multiply,
    .quotient = bigint_quotient, .div = bigint_div, .mod = bigint_mod,
    .negate = bigint_negate, .power = bigint_power, .inverse = bigint_inverse,
    .is_zero = bigint_is_zero, .equal = bigint_equal, .less = bigint_less,
};

const ops_type_hooks ops_rat_hooks = {
    .add = rat_add, .subtract = rat_subtract, .multiply = rat_multiply,
    .quotient = rat_quotient,
    .div = rat_quotient,              /* Div of rationals is their quotient; no Mod */
    .negate = rat_negate, .power = rat_power, .inverse = rat_inverse,
    .is_zero = rat_is_zero, .equal = rat_equal, .less = rat_less,
};

// The slots left out are null, which refuses Div, Mod and order; ops_less then ends in
// cannot_compare.
const ops_type_hooks ops_zmod_hooks = {
    .add = zmod_add, .subtract = zmod_subtract, .multiply = zmod_multiply,
    .quotient = zmod_quotient,
    .negate = zmod_negate, .power = zmod_power, .inverse = zmod_inverse,
    .is_zero = zmod_is_zero, .equal = zmod_equal,   /* residues have no order */
};

/* --- mixed products ---------------------------------------------------------------------------- */

/* A residue times an integer of either kind, reduced modulo the residue's modulus. */
object *ops_zmod_times_integer(const object *residue, const object *integer)
{
    const zpvalue *pair = pair_of(residue);
    long factor;
    if (integer->type == OBJ_INT) {
        factor = word_of(integer);
    } else {
        // Any type other than INT is read as a big integer here, so the caller must pass one of
        // the two kinds.
        factor = (long)mpz_fdiv_ui(bigint_of(integer), (unsigned long)pair->p);
    }
    // Brings a negative factor into 0..p-1 and keeps the coming product small: -3 times 5 modulo 7
    // becomes 4*5 = 20, which is 6.
    long long reduced = ((long long)factor % pair->p + pair->p) % pair->p;
    return zmod_result(reduced * pair->value, pair->p);
}
