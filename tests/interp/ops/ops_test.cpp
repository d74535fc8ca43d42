// Tests of the arithmetic operators on numbers, residues, strings, lists and matrices.
#include "tests/interp/ops/ops_fixture.h"

#include "interp/values/promote.h"

#include <utility>
#include <vector>

// Checks the operators by running texts through them: val makes an object of a text, the operator
// works on it, and shown gives the text to compare with the expected one. Two tables drive the
// binary and the unary operators, while integers near the word limits are compared with what GNU
// MP computes directly. Further tests take the shared zero, powers too large to form and the zero
// test. Operands stay with the test, which releases them after the operators have used them.
typedef object *(*binary_op)(object *, object *);

// In these texts a trailing i marks a machine INT and plain digits a big one, so 2i and 2 are
// different operands. The expected text uses the same notation and so checks the kind of the
// result as well as its value.
struct binary_case { const char *name; binary_op op; const char *a, *b, *expected; };

// Div and Mod keep the remainder non-negative: -7 = 2*(-4) + 1 and -7 = (-2)*4 + 1, so Mod is 1
// both times. The residue quotient 1%7 by 3%7 is 5%7 because 3*5 = 15 leaves 1. A scalar times a
// list keeps a failing entry's error inside the list, and names the entry's type first even with
// the scalar on the left; subtracting lists gives the first error in place of the list.
static const binary_case binary_cases[] = {
    {"machine sum stays machine",      ops_add,      "2i",  "3i",  "5i"},
    {"machine sum never wraps",        ops_add,      "2147483647i", "1i", "2147483648"},
    {"machine product never wraps",    ops_multiply, "65536i", "65536i", "4294967296"},
    {"machine meets big",              ops_add,      "2i",  "3",   "5"},
    {"big difference",                 ops_subtract, "2",   "5",   "-3"},
    {"rational sum in lowest terms",   ops_add,      "1/2", "1/3", "5/6"},
    {"rational sum that is whole",     ops_add,      "1/2", "1/2", "1"},
    {"integer meets rational",         ops_multiply, "2",   "1/4", "1/2"},
    {"two machine INTs divided",       ops_divide,   "6i",  "3i",  "2"},
    {"two INTs divided to a RAT",      ops_divide,   "2",   "4",   "1/2"},
    {"division by zero",               ops_divide,   "1",   "0",   "ERROR DIV_BY_ZERO"},
    {"Div floor for positive divisor", ops_div,      "-7",  "2",   "-4"},
    {"Mod is non-negative",            ops_mod,      "-7",  "2",   "1"},
    {"Div for negative divisor",       ops_div,      "-7",  "-2",  "4"},
    {"Mod for negative divisor",       ops_mod,      "-7",  "-2",  "1"},
    {"Div of machine INTs",            ops_div,      "-7i", "-2i", "4"},
    {"Mod of machine INTs",            ops_mod,      "7i",  "-2i", "1"},
    {"Div of the smallest machine INT",ops_div,      "-2147483648i", "-1i", "2147483648"},
    {"Div by zero refused",            ops_div,      "5",   "0",   "ERROR DIV_BY_ZERO"},
    {"Mod of rationals",               ops_mod,      "1/2", "1/3", "ERROR BAD_PARAMS: RAT,RAT"},
    {"Mod of unrelated types",         ops_mod,      "1/2", "'a'", "ERROR BAD_PARAMS: RAT mod STRING"},
    {"Div of unrelated types",         ops_div,      "1",   "'a'", "ERROR CANNOT_DIV: INT by STRING"},
    {"Div of rationals",               ops_div,      "1/2", "1/4", "2"},
    {"residue sum",                    ops_add,      "5%7", "4%7", "2%7"},
    {"residue difference",             ops_subtract, "1%7", "4%7", "4%7"},
    {"residues of two moduli added",   ops_add,      "1%7", "1%5", "ERROR BAD_PARAMS"},
    {"residues of two moduli multiplied", ops_multiply, "2%7", "3%5", "ERROR BAD_PARAMS"},
    {"residues of two moduli divided", ops_divide,   "2%7", "3%5", "ERROR BAD_PARAMS"},
    {"residue quotient",               ops_divide,   "1%7", "3%7", "5%7"},
    {"residue by a non-unit",          ops_divide,   "1%6", "2%6", "ERROR CANNOT_DIV"},
    {"residue by zero",                ops_divide,   "1%7", "0%7", "ERROR DIV_BY_ZERO"},
    {"INT plus ZMOD is not converted", ops_add,      "1",   "3%7", "ERROR CANNOT_CAST: INT to ZMOD"},
    {"INT times ZMOD",                 ops_multiply, "2",   "3%7", "6%7"},
    {"ZMOD times negative INT",        ops_multiply, "3%7", "-1i", "4%7"},
    {"ZMOD times big negative INT",    ops_multiply, "3%7", "-1",  "4%7"},
    {"RAT plus ZMOD",                  ops_add,      "1/2", "3%7", "ERROR BAD_PARAMS: RAT+ZMOD"},
    {"strings concatenate",            ops_add,      "'ab'", "'cd'", "'abcd'"},
    {"INT plus STRING",                ops_add,      "3",   "'a'", "ERROR BAD_PARAMS: INT+STRING"},
    {"STRING minus STRING",            ops_subtract, "'a'", "'b'", "ERROR BAD_PARAMS: STRING-STRING"},
    {"lists add entry by entry",       ops_add,      "[1, 2]", "[3, 1/2]", "[4, 5/2]"},
    {"lists of different lengths",     ops_add,      "[1, 2]", "[3]", "ERROR OLIST_SIZE"},
    {"first failing entry decides",    ops_subtract, "[1, 'a']", "[3, 2]", "ERROR BAD_PARAMS: STRING-INT"},
    {"list times scalar",              ops_multiply, "[1, 2]", "1/2", "[1/2, 1]"},
    {"scalar times list",              ops_multiply, "3", "[1, 'a']", "[3, ERROR BAD_PARAMS: STRING*INT]"},
    {"list times list",                ops_multiply, "[1]", "[2]", "ERROR BAD_PARAMS: LIST*LIST"},
    {"list times string",              ops_multiply, "[1]", "'a'", "ERROR BAD_PARAMS: LIST*STRING"},
    {"matrix product",                 ops_multiply, "M[[1, 2], [3, 4]]", "M[[5], [6]]", "M[[17], [39]]"},
    {"matrix product of residues",     ops_multiply, "M[[1%7, 2%7]]", "M[[3%7], [4%7]]", "M[[4%7]]"},
    {"matrix product of wrong sizes",  ops_multiply, "M[[1, 2]]", "M[[1, 2]]", "ERROR BAD_PARAMS"},
    {"matrices add",                   ops_add,      "M[[1, 2]]", "M[[1, 2]]", "M[[2, 4]]"},
};

TEST_F(Ops, binary_operations)
{
    for (const auto &c : binary_cases) {
        SCOPED_TRACE(c.name);
        object *a = val(c.a), *b = val(c.b);
        EXPECT_EQ(shown(c.op(a, b)), c.expected);
        object_release(a);
        object_release(b);
    }
}

/* Sums, differences and products of integers of both kinds near the edges of the machine
   INT and of the word: the value GNU MP gives, a machine INT exactly when both operands
   are machine INTs and the result fits one, whether or not the word arithmetic applies. */
TEST_F(Ops, integer_arithmetic_at_the_edges_of_the_word)
{
    // The values sit on both sides of the limits: 2147483647 and -2147483648 bound the int,
    // 3037000500 squared is just above 2^63 - 1, 2^62 doubled is 2^63, and the last two need more
    // than 64 bits.
    static const char *const numbers[] = {
        "0", "1", "-1", "2147483647", "-2147483648", "2147483648", "3037000500", "-3037000500",
        "4611686018427387904", "9223372036854775807", "-9223372036854775807", "18446744073709551616",
        "-18446744073709551617"};
    std::vector<object *> values;
    for (const char *text : numbers) {
        mpz_ptr z = bigint_new();
        mpz_set_str(z, text, 10);
        values.push_back(object_new_bigint(z));
        // A number that fits an int goes in a second time as a machine INT, so mixed pairs are
        // tried too: 13 numbers, five of them twice, make 18 values. The object has taken z over
        // by now, but z can still be read through it.
        if (mpz_fits_sint_p(z)) values.push_back(object_new_int((int)mpz_get_si(z)));
    }
    const struct { binary_op op; void (*exact)(mpz_ptr, mpz_srcptr, mpz_srcptr); } ops[] = {
        {ops_add, mpz_add}, {ops_subtract, mpz_sub}, {ops_multiply, mpz_mul}};
    mpz_t x, y, expected;
    mpz_inits(x, y, expected, nullptr);
    for (object *a : values)
        for (object *b : values)
            for (const auto &op : ops) {
                // In the pair the mpz_t becomes a pointer, so z refers to x or y itself and the
                // assignments below fill them, not copies.
                for (auto [v, z] : {std::pair{a, x}, std::pair{b, y}}) {
                    if (v->type == OBJ_INT) mpz_set_si(z, (int)v->value);
                    else mpz_set(z, (mpz_srcptr)v->value);
                }
                op.exact(expected, x, y);
                object *result = op.op(a, b);
                SCOPED_TRACE(show(a) + " " + show(b));
                // The kind depends on the operands as well as the size: 1i + 1i stays machine,
                // 2147483647i + 1i becomes big because 2147483648 does not fit, and a big 1 plus
                // 1i stays big although 2 would fit.
                bool machine = a->type == OBJ_INT && b->type == OBJ_INT && mpz_fits_sint_p(expected);
                ASSERT_EQ(result->type, machine ? OBJ_INT : OBJ_BIGINT);
                if (machine) EXPECT_EQ(mpz_cmp_si(expected, (int)result->value), 0);
                else EXPECT_EQ(mpz_cmp(expected, (mpz_srcptr)result->value), 0);
                int less = ops_less(a, b), equal = ops_equal(a, b);
                // Comparing with a bool asks for exactly 0 or 1 from ops_less and ops_equal;
                // another nonzero value would fail.
                EXPECT_EQ(less, mpz_cmp(x, y) < 0);
                EXPECT_EQ(equal, mpz_cmp(x, y) == 0);
                object_release(result);
            }
    mpz_clears(x, y, expected, nullptr);
    for (object *v : values) object_release(v);
}

TEST_F(Ops, shared_zero_is_neutral_only_where_the_sum_is_defined)
{
    object *residue = val("3%7"), *text = val("'a'");
    // A nonzero INT plus a residue is refused in the table above, but zero passes the residue
    // through unchanged. A string is still refused, so the shortcut must look at the other
    // operand's type first.
    EXPECT_EQ(shown(ops_add(int_zero, residue)), "3%7");
    EXPECT_EQ(shown(ops_add(residue, int_zero)), "3%7");
    EXPECT_EQ(shown(ops_add(int_zero, text)), "ERROR BAD_PARAMS: INT+STRING");
    object_release(residue);
    object_release(text);
}

struct unary_case { const char *name, *value; int n; const char *power, *negated, *inverse; };

// Only the power uses n. 3%7 to the 2147483647 is 3%7 again, since 3^6 leaves 1 and 2147483647
// leaves 1 on division by 6. Powers of a machine INT come out big, while its negation stays
// machine if it fits, which 2147483648 does not.
static const unary_case unary_cases[] = {
    {"machine INT", "-2i", 3, "-8", "2i", "-1/2"},
    {"smallest machine INT", "-2147483648i", 1, "-2147483648", "2147483648", "-1/2147483648"},
    {"big INT to the 0", "5", 0, "1", "-5", "1/5"},
    {"one inverts to an INT", "1", 2, "1", "-1", "1"},
    {"zero has no inverse", "0", 2, "0", "0", "ERROR DIV_BY_ZERO"},
    {"rational", "-2/3", 2, "4/9", "2/3", "-3/2"},
    {"residue", "3%7", 6, "1%7", "4%7", "5%7"},
    {"residue to a large power", "3%7", 2147483647, "3%7", "4%7", "5%7"},
    {"residue without inverse", "2%4", 0, "1%4", "2%4", "ERROR CANNOT_INV"},
    {"list", "[1, 'a']", 2, "ERROR BAD_PARAMS", "[-1, ERROR BAD_PARAMS]", "ERROR CANNOT_INV: LIST"},
    {"matrix", "M[[1, 1], [0, 1]]", 5, "M[[1, 5], [0, 1]]", "M[[-1, -1], [0, -1]]", "M[[1, -1], [0, 1]]"},
    {"non-square matrix", "M[[1, 2]]", 2, "ERROR EXPECTED: a square matrix", "M[[-1, -2]]",
     "ERROR EXPECTED: a square matrix"},
    {"string", "'a'", 2, "ERROR BAD_PARAMS", "ERROR BAD_PARAMS", "ERROR CANNOT_INV: STRING"},
};

TEST_F(Ops, powers_negations_and_inverses)
{
    for (const auto &c : unary_cases) {
        SCOPED_TRACE(c.name);
        object *a = val(c.value);
        EXPECT_EQ(shown(ops_power(a, c.n)), c.power);
        EXPECT_EQ(shown(ops_negate(a)), c.negated);
        // ops_inverse replaces the object in the slot, so the slot gets a reference of its own and
        // a stays usable.
        object *slot = object_ref(a);
        ops_inverse(&slot);
        EXPECT_EQ(shown(slot), c.inverse);
        // A count of 1 shows that the slot's reference was given up and that no operator kept one
        // on the operand.
        EXPECT_EQ(a->refcount, 1);
        object_release(a);
    }
}

TEST_F(Ops, huge_powers_are_refused_not_attempted)
{
    object *two = val("2"), *one = val("-1"), *half = val("1/2");
    EXPECT_EQ(shown(ops_power(two, 2147483647)), "ERROR TOO_BIG");
    // The denominator would grow just as the integer does, so a rational base is refused too. The
    // base -1 below takes the same exponent, because its powers do not grow.
    EXPECT_EQ(shown(ops_power(half, 2147483647)), "ERROR TOO_BIG");
    EXPECT_EQ(shown(ops_power(one, 2147483647)), "-1");
    object *big = ops_power(two, 1 << 27);   /* just over half the limit: its square is too big */
    EXPECT_EQ(shown(ops_multiply(big, big)), "ERROR TOO_BIG");
    object_release(big);
    object_release(two);
    object_release(one);
    object_release(half);
}

TEST_F(Ops, zero_test)
{
    for (const char *zero : {"0i", "0", "0%5", "M[[0, 0], [0, 0%3]]", "M[]"}) {
        SCOPED_TRACE(zero);
        object *a = val(zero);
        EXPECT_TRUE(object_is_zero(a));
        EXPECT_EQ(math_error, nullptr);
        object_release(a);
    }
    object *text = val("'a'");
    // False alone does not mean nonzero: for a value that cannot be tested it comes with a pending
    // error, which the caller has to look at.
    EXPECT_FALSE(object_is_zero(text));
    EXPECT_EQ(take_pending_error().code, "BAD_PARAMS");
    object_release(text);
}
