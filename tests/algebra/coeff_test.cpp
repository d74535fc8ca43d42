// Coefficient families: the arithmetic of each family, its errors and its print nodes.
#include "tests/algebra/algebra_fixture.h"

#include <climits>

// Worked values are checked against the coefficient families, partly through a ring's operation
// table and partly through the general coeff functions. Tests of residues and machine numbers
// build their ring with coeff_ring, while those of big integers and rationals use the shared
// ring_z and ring_q. Where a failure is provoked, the test reads the pending error's code right
// after the call. Coefficients of families that allocate are freed by hand, before the ring goes
// out of scope.
class Coeff : public Algebra {};

/* A coefficient ring of the given code, released at the end of the test. */
struct coeff_ring {
    ring *r;
    explicit coeff_ring(int code) : r(ring_new(nullptr, 1, code, nullptr, nullptr, nullptr, 0, 1)) {}
    // A copy of this struct would release the same ring a second time, so it is used as a plain
    // local.
    ~coeff_ring() { ring_release(r); }
};

TEST_F(Coeff, ResiduesModSevenFollowTheSymmetricConventions)
{
    coeff_ring z7(7);
    ring *r = z7.r;
    // For 1/-2 the denominator is 5 modulo 7, whose inverse is 3 because 5*3 = 15 = 1. For 3/2 the
    // inverse of 2 is 4, and 3*4 = 12 = 5.
    struct { int num, den; coeff expected; } ratios[] = {{-7, 1, 0}, {-1, 1, 6}, {1, -2, 3}, {3, 2, 5}, {0, 5, 0}};
    for (auto c : ratios) {
        coeff x = 0;
        r->ops.from_ratio(&x, c.num, c.den, r);
        EXPECT_EQ(x, c.expected) << c.num << "/" << c.den;
    }
    coeff x = 0;
    // Zero is the special case of negation: 7 - 0 would give 7, which lies outside the residues 0
    // to 6.
    r->ops.neg(&x, 0, r);    EXPECT_EQ(x, 0);
    r->ops.neg(&x, 3, r);    EXPECT_EQ(x, 4);
    r->ops.sub(&x, 2, 5, r); EXPECT_EQ(x, 4);
    // 123 is 17*7 + 4.
    r->ops.from_string(&x, "123", r); EXPECT_EQ(x, 4);
    // Residues up to 3 count as positive, and from 4 on they stand for negative numbers. This
    // agrees with coeff_to_bigrat below, which turns 4 into -3.
    EXPECT_TRUE(r->ops.is_positive(3, r));
    EXPECT_FALSE(r->ops.is_positive(4, r));
    EXPECT_TRUE(r->ops.is_minus_one(6, r));
    coeff two = 2;
    // 2 to the 10th is 1024 = 146*7 + 2. The power 0 to the 0 is fixed as 1.
    EXPECT_EQ(coeff_power(two, 10, r), 2);
    EXPECT_EQ(coeff_power(0, 0, r), 1);
    mpz_t minus_one;
    mpz_init_set_si(minus_one, -1);
    EXPECT_EQ(coeff_from_mpz(minus_one, r), 6);
    mpz_clear(minus_one);
    mpq_ptr q = coeff_to_bigrat(4, r);
    EXPECT_EQ(mpq_cmp_si(q, -3, 1), 0);
    bigrat_free(q);
    EXPECT_EQ(take_pending_error().code, "");
}

TEST_F(Coeff, ResiduesWithoutInverseReportCannotDiv)
{
    coeff_ring z7(7), z6(6);
    EXPECT_EQ(coeff_inverse_new(0, z7.r), 0);
    EXPECT_EQ(take_pending_error().code, "CANNOT_DIV");
    // 4 and 6 share the factor 2, so 4 has no inverse although it is not zero. The returned value
    // is left open and just the error is fixed.
    coeff_inverse_new(4, z6.r);
    EXPECT_EQ(take_pending_error().code, "CANNOT_DIV");
    // 5 is its own inverse modulo 6, since 25 = 4*6 + 1.
    EXPECT_EQ(coeff_inverse_new(5, z6.r), 5);
    // The inverse of 5 modulo 7 is 3, and 3*3 = 9 = 2.
    EXPECT_EQ(coeff_div_new(3, 5, z7.r), 2);
    EXPECT_EQ(take_pending_error().code, "");
}

/* Floor division: a = q*b + r must hold with the same q and r for every sign. */
TEST_F(Coeff, MachineIntegerQuotientAndRemainderAgree)
{
    coeff_ring shz(CHAR_SHORT_INT);
    // The quotient is rounded down, so a non-zero remainder takes the sign of the divisor: 7 =
    // (-4)*(-2) - 1, where truncation would give -3 and 1.
    struct { int a, b, q, r; } cases[] = {
        {-7, 2, -4, 1}, {7, -2, -4, -1}, {7, 2, 3, 1}, {-7, -2, 3, -1}, {6, -3, -2, 0},
    };
    for (auto c : cases) {
        // These coefficients hold the integer itself, as the casts below show, so there is nothing
        // to free.
        coeff q = coeff_div_new(c.a, c.b, shz.r), r = coeff_rem_new(c.a, c.b, shz.r);
        EXPECT_EQ((int)q, c.q) << c.a << " div " << c.b;
        EXPECT_EQ((int)r, c.r) << c.a << " rem " << c.b;
        EXPECT_EQ((int)q * c.b + (int)r, c.a);
    }
    coeff_div_new(1, 0, shz.r);
    EXPECT_EQ(take_pending_error().code, "DIV_BY_ZERO");
    EXPECT_EQ((int)coeff_add_new(INT_MAX, 1, shz.r), INT_MIN);   /* wraps by design */
}

TEST_F(Coeff, BigIntegerRemainderIsNonNegative)
{
    // Unlike the machine integers, the remainder stays at 0 or above for a negative divisor too: 7
    // by -2 gives -3 and 1 here, but -4 and -1 there.
    struct { int a, b, q, r; } cases[] = {{7, -2, -3, 1}, {-7, -2, 4, 1}, {-7, 2, -4, 1}, {7, 2, 3, 1}};
    for (auto c : cases) {
        coeff a = coeff_from_int(c.a, ring_z), b = coeff_from_int(c.b, ring_z);
        coeff q = coeff_div_new(a, b, ring_z), r = coeff_rem_new(a, b, ring_z);
        EXPECT_EQ(mpz_get_si((mpz_ptr)q), c.q) << c.a << " div " << c.b;
        EXPECT_EQ(mpz_get_si((mpz_ptr)r), c.r) << c.a << " mod " << c.b;
        for (coeff *x : {&a, &b, &q, &r}) coeff_free(x, ring_z);
    }
    coeff two = coeff_from_int(2, ring_z), zero = coeff_zero(ring_z);
    // A failed division still returns a coefficient, which is freed with the others at the end.
    coeff q = coeff_div_new(two, zero, ring_z);
    EXPECT_EQ(take_pending_error().code, "DIV_BY_ZERO");
    // 1/2 is not an integer, so the inverse of 2 must be refused even though 2 is not zero.
    coeff inv = coeff_inverse_new(two, ring_z);
    EXPECT_EQ(take_pending_error().code, "CANNOT_DIV");
    for (coeff *x : {&two, &zero, &q, &inv}) coeff_free(x, ring_z);
}

TEST_F(Coeff, RationalsAreAlwaysCanonical)
{
    coeff x = coeff_zero(ring_q);
    ring_q->ops.from_ratio(&x, -2, 2, ring_q);
    EXPECT_TRUE(ring_q->ops.is_minus_one(x, ring_q));
    node *n = coeff_to_node(x, ring_q);
    // The node spells out the denominator even when it is 1.
    EXPECT_STREQ(n->children[0]->text, "-1");
    EXPECT_STREQ(n->children[1]->text, "1");
    node_free(n);
    // The literal is neither reduced nor has it a positive denominator; reading 6/-4 has to give
    // -3/2.
    node *unreduced = node_op2(builtin_atom(" LONG_RAT"), node_literal("6"), node_literal("-4"));
    coeff y = coeff_from_literal(unreduced, ring_q);
    EXPECT_EQ(mpq_cmp_si((mpq_ptr)y, -3, 2), 0);
    // -3/2 is not whole, so it fits no int and has no big integer form; neither question may raise
    // an error.
    EXPECT_FALSE(coeff_fits_int(y, ring_q));
    EXPECT_EQ((void *)coeff_to_bigint(y, ring_q), nullptr);
    EXPECT_EQ(take_pending_error().code, "");
    node_free(unreduced);
    coeff_free(&x, ring_q);
    coeff_free(&y, ring_q);
}

/* Sums, differences and products of integers take a shortcut past GNU MP's rational
 * arithmetic; mixed operands, results that become whole and an output that is also an
 * operand must all come out canonical. */
TEST_F(Coeff, RationalArithmeticStaysCanonicalWithAndWithoutIntegers)
{
    ring *r = ring_q;
    // The sum of 1/3 and 2/3 has to shrink to 1. The last pair is 2^64 and its negative, too large
    // for a 64-bit word, with the product -2^128.
    struct { const char *a, *b, *sum, *difference, *product; } cases[] = {
        {"3", "4", "7", "-1", "12"},
        {"-3", "1/2", "-5/2", "-7/2", "-3/2"},
        {"1/3", "2/3", "1", "-1/3", "2/9"},
        {"2/3", "3/2", "13/6", "-5/6", "1"},
        {"18446744073709551616", "-18446744073709551616", "0", "36893488147419103232",
         "-340282366920938463463374607431768211456"},
    };
    auto make = [r](const char *text) {
        mpq_t q;
        mpq_init(q);
        mpq_set_str(q, text, 10);
        // mpq_set_str does not reduce, and GNU MP's rational functions expect canonical operands.
        mpq_canonicalize(q);
        coeff c = coeff_from_mpq(q, r);
        mpq_clear(q);
        return c;
    };
    auto text_of = [](coeff c) {
        // Given no buffer, GNU MP allocates the digits itself, so they are copied to a string and
        // then freed.
        char *digits = mpq_get_str(nullptr, 10, (mpq_ptr)c);
        std::string s = digits;
        free(digits);
        return s;
    };
    using slot = void (*)(coeff *, coeff, coeff, ring *);
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.a) + " and " + c.b);
        std::pair<slot, const char *> ops[] = {{r->ops.add, c.sum}, {r->ops.sub, c.difference}, {r->ops.mul, c.product}};
        for (auto [op, expected] : ops) {
            // Starting from 5/7 exposes a shortcut that sets the numerator alone: 3 + 4 would then
            // come out as 7/7 instead of 7.
            coeff a = make(c.a), b = make(c.b), out = make("5/7");   /* a fraction overwritten */
            op(&out, a, b, r);
            EXPECT_EQ(text_of(out), expected);
            // An operation that wrote part of its output before it had read both operands would go
            // wrong here.
            op(&a, a, b, r);   /* the output is the first operand */
            EXPECT_EQ(text_of(a), expected);
            for (coeff *x : {&a, &b, &out}) coeff_free(x, r);
        }
    }
}

TEST_F(Coeff, FractionsAreReadOnlyFromIntegerAndRationalFamilies)
{
    coeff_ring z7(7);
    // A whole number is reported with a null denominator, and -6/4 appears reduced as -3 and 2.
    // Residues have no fraction to show, so the answer is 0 and the two outputs are not examined.
    struct { ring *r; const char *text; int fraction; const char *num, *den; } cases[] = {
        {ring_q, "-9223372036854775809", 1, "-9223372036854775809", nullptr},
        {ring_q, "-6/4", 1, "-3", "2"},
        {ring_z, "18446744073709551616", 1, "18446744073709551616", nullptr},
        {z7.r, "3", 0, nullptr, nullptr},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.text);
        mpq_t q;
        mpq_init(q);
        mpq_set_str(q, c.text, 10);
        mpq_canonicalize(q);
        coeff x = coeff_from_mpq(q, c.r);
        mpq_clear(q);
        mpz_srcptr num = nullptr, den = nullptr;
        EXPECT_EQ(coeff_as_fraction(x, c.r, &num, &den), c.fraction);
        auto digits = [](mpz_srcptr z) {
            // A null number gets a text of its own, so that a missing denominator can be compared
            // like the others.
            if (!z) return std::string("null");
            char *text = mpz_get_str(nullptr, 10, z);
            std::string s = text;
            free(text);
            return s;
        };
        if (c.fraction) {
            EXPECT_EQ(digits(num), c.num);
            EXPECT_EQ(digits(den), c.den ? c.den : "null");
        }
        coeff_free(&x, c.r);
    }
}

TEST_F(Coeff, MachineRationalsStayReduced)
{
    coeff_ring shq(CHAR_SHORT_RAT);
    ring *r = shq.r;
    auto make = [&](int num, int den) {
        coeff c = coeff_zero(r);
        r->ops.from_ratio(&c, num, den, r);
        return c;
    };
    // This helper frees its argument, so it must be given a fresh coefficient. That is why half
    // goes in as a copy: it is still needed for the sum.
    auto expect = [&](coeff c, int num, int den) {
        EXPECT_EQ(((shortrat *)c)->num, num);
        EXPECT_EQ(((shortrat *)c)->den, den);
        coeff_free(&c, r);
    };
    coeff half = make(2, 4), third = make(1, 3), sixth = make(1, 6), two_thirds = make(2, 3),
          three_quarters = make(3, 4), minus_two_thirds = make(-2, 3);
    expect(coeff_copy(half, r), 1, 2);
    // Zero has a single form, 0/1, whatever denominator it was made with.
    expect(make(0, 5), 0, 1);
    expect(make(1, -2), -1, 2);
    expect(coeff_add_new(half, third, r), 5, 6);
    // 1/6 + 1/3 is 3/6 and has to be reduced to 1/2, as has the product 6/12 in the next line.
    expect(coeff_add_new(sixth, third, r), 1, 2);
    expect(coeff_mul_new(two_thirds, three_quarters, r), 1, 2);
    // Swapping the parts of -2/3 would leave the sign below; it has to move to the numerator.
    expect(coeff_inverse_new(minus_two_thirds, r), -3, 2);
    for (coeff *x : {&half, &third, &sixth, &two_thirds, &three_quarters, &minus_two_thirds}) coeff_free(x, r);
}

TEST_F(Coeff, MachineDoublesHaveNoRemainder)
{
    coeff_ring shd(CHAR_SHORT_DOUBLE);
    coeff four = coeff_from_int(4, shd.r), three = coeff_from_int(3, shd.r);
    // Division of doubles leaves nothing over, so 4 by 3 has remainder 0, where the integers would
    // give 1.
    coeff inv = coeff_inverse_new(four, shd.r), rem = coeff_rem_new(four, three, shd.r);
    // 0.25 is exact in binary, so it can be compared without a tolerance.
    EXPECT_EQ(*(double *)inv, 0.25);
    EXPECT_EQ(*(double *)rem, 0.0);
    for (coeff *x : {&four, &three, &inv, &rem}) coeff_free(x, shd.r);
}

/* Every family reads back the value that its print node shows (quarters for the doubles,
 * whose "%f" text is exact for them). */
TEST_F(Coeff, PrintNodesReadBackInEveryFamily)
{
    for (int code : std::initializer_list<int>{32003, 7, CHAR_Z, CHAR_Q, CHAR_SHORT_INT, CHAR_SHORT_RAT, CHAR_SHORT_DOUBLE}) {
        coeff_ring cr(code);
        ring *r = cr.r;
        for (int num : {0, 1, -1, 5, -12345}) {
            coeff a = coeff_zero(r);
            // The value read back is compared with a, not with the ratio, so it does not matter
            // what a family makes of thirds. For the doubles -12345/4 is -3086.25, well within the
            // six decimals of "%f".
            r->ops.from_ratio(&a, num, code == CHAR_SHORT_DOUBLE ? 4 : 3, r);
            node *n = coeff_to_node(a, r);
            coeff b = coeff_from_literal(n, r);
            EXPECT_TRUE(r->ops.equal(a, b)) << "code " << code << " value " << num;
            node_free(n);
            coeff_free(&a, r);
            coeff_free(&b, r);
        }
    }
}

TEST_F(Coeff, ResiduePairsInvertAndMultiply)
{
    // Each pair is the modulus followed by the value. The inverse of 3 modulo 7 is 5, since 15 =
    // 2*7 + 1.
    zpvalue three = {7, 3}, four = {6, 4}, five = {7, 5};
    zpvalue *inverse = zpvalue_inverse(&three);
    EXPECT_EQ(inverse->value, 5);
    // 4 has no inverse modulo 6, yet a pair with value 0 is returned along with the error, and it
    // has to be freed like the others.
    zpvalue *none = zpvalue_inverse(&four);
    EXPECT_EQ(none->value, 0);
    EXPECT_EQ(take_pending_error().code, "CANNOT_INV");
    // 5 times -1 is -5, which is brought back into range as 2.
    zpvalue *product = zpvalue_mul_int(&five, -1);
    EXPECT_EQ(product->value, 2);
    for (zpvalue *x : {inverse, none, product}) zpvalue_free(x);
}
