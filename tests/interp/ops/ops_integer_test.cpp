// Tests of the integer and residue operators: factorials, integer roots, residues modulo m.
#include "tests/interp/ops/ops_fixture.h"

// Runs factorials, integer roots and the making of residues on values written as text, and
// compares the result as shown by the fixture. A row sets either op1 or op2, and that choice
// decides whether b is parsed at all. Errors come back as values and are compared as text like any
// other result. Random integers have a test of their own, since their value cannot be foretold.
struct integer_case { const char *name; object *(*op1)(object *); object *(*op2)(object *, object *);
                      const char *a, *b, *result; };

// Roots are cut towards zero: Iroot(-9, 3) is -2, since -2 cubed is -8, where rounding down would
// give -3. A negative number has a root only for an odd exponent. Residues are shown from 0
// upwards, so -1 % 7 is 6%7. The modulus must fit a short integer, and 32768 is one more than the
// largest, 32767.
static const integer_case integer_cases[] = {
    {"5!",                  ops_factorial, nullptr, "5",    "", "120"},
    {"0!",                  ops_factorial, nullptr, "0i",   "", "1"},
    {"(-1)!",               ops_factorial, nullptr, "-1",   "", "ERROR EXPECTED: non-negative INT"},
    {"huge factorial",      ops_factorial, nullptr, "2000000000", "", "ERROR TOO_BIG"},
    {"factorial of a word", ops_factorial, nullptr, "'a'",  "", "ERROR CANNOT_CAST: STRING to INT"},
    {"Isqrt(17)",           ops_isqrt,     nullptr, "17",   "", "4"},
    {"Isqrt(-1)",           ops_isqrt,     nullptr, "-1",   "", "ERROR EXPECTED: non-negative INT"},
    {"Randomized of a word",ops_randomized,nullptr, "'a'",  "", "ERROR BAD_PARAMS"},
    {"Iroot(-8, 3)",        nullptr, ops_iroot,     "-8",   "3",     "-2"},
    {"Iroot(-9, 3)",        nullptr, ops_iroot,     "-9",   "3",     "-2"},
    {"Iroot(-8, 2)",        nullptr, ops_iroot,     "-8",   "2",     "ERROR EXPECTED: non-negative INT"},
    {"Iroot(8, 0)",         nullptr, ops_iroot,     "8",    "0",     "ERROR EXPECTED: positive INT"},
    {"-1 % 7",              nullptr, ops_zmod_make, "-1",   "7",     "6%7"},
    {"-1i % 7i",            nullptr, ops_zmod_make, "-1i",  "7i",    "6%7"},
    {"5 % 0",               nullptr, ops_zmod_make, "5",    "0",     "ERROR DIV_BY_ZERO"},
    {"5 % -3",              nullptr, ops_zmod_make, "5",    "-3",    "ERROR BAD_PARAMS"},
    {"5 % 32768",           nullptr, ops_zmod_make, "5",    "32768", "ERROR EXPECTED: short integer"},
    {"1/2 % 7",             nullptr, ops_zmod_make, "1/2",  "7",     "ERROR BAD_PARAMS"},
};

TEST_F(Ops, factorials_roots_and_residues)
{
    for (const auto &c : integer_cases) {
        SCOPED_TRACE(c.name);
        object *a = val(c.a), *b = c.op2 ? val(c.b) : nullptr;
        // shown releases the result and clears the error detail, so the detail of one row cannot
        // appear in the next.
        EXPECT_EQ(shown(c.op1 ? c.op1(a) : c.op2(a, b)), c.result);
        object_release(a);
        object_release(b);
    }
}

TEST_F(Ops, random_integers_ignore_the_argument)
{
    object *five = val("5");
    object *r = ops_randomized(five);
    EXPECT_EQ(r->type, OBJ_BIGINT);
    // Fewer than 33 binary digits means that the size of the number fits in 32 bits.
    EXPECT_LT(mpz_sizeinbase((mpz_ptr)r->value, 2), 33u);
    object_release(r);
    object_release(five);
}
