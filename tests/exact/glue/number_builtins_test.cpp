// Tests of the NextPrime and Mod2Rat front ends on interpreter values.
#include <gtest/gtest.h>

#include <string>

#include "algebra/bignum.h"
#include "exact/glue/number_builtins.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/object.h"
#include "interp/eval/panel.h"
#include "interp/base/pool.h"

// Feeds the next-prime and modular-to-rational builtins native ints, raw big integers and
// interpreter objects, and compares the printed results with tables. Each result goes through
// text(), which releases it, so the tests release only the arguments they built. SetUp runs the
// three interpreter initialisers before each test, since the tests create and print interpreter
// objects.
class number_builtins : public ::testing::Test {
protected:
    void SetUp() override
    {
        rum_init();
        panel_atoms_init();
        object_constants_init();
    }
    /* The value as text: machine INTs with an "m" prefix, big INTs and RATs plain. */
    static std::string text(object *v)
    {
        std::string s;
        char *t = nullptr;
        if (v->type == OBJ_INT) s = "m" + std::to_string((int)v->value);
        else if (v->type == OBJ_BIGINT) t = mpz_get_str(nullptr, 10, (mpz_srcptr)v->value);
        else if (v->type == OBJ_RAT) t = mpq_get_str(nullptr, 10, (mpq_ptr)v->value);
        else if (v->type == OBJ_ERROR) s = "ERROR";
        if (t != nullptr) { s = t; free(t); }
        object_release(v);
        return s;
    }
};

TEST_F(number_builtins, next_prime)
{
    // The "m" prefix tells two zero results apart: 46337 and 46340 give a big-integer 0, while
    // 46341, 2147483647 and -5 give a machine 0.
    struct { int n; const char *next; } cases[] = {
        {1, "2"}, {2, "3"}, {7, "11"}, {10, "11"}, {46336, "46337"},
        {46337, "0"}, {46340, "0"}, {46341, "m0"}, {-5, "m0"}, {2147483647, "m0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(text(builtin_next_prime(c.n)), c.next);
        mpz_ptr z = bigint_from_int(c.n);
        EXPECT_EQ(text(builtin_next_prime_big(z)), c.n > 46340 || c.n < 0 ? "m0" : c.next);
        bigint_free(z);
    }
    object *big = object_new_bigint(bigint_from_int(7));
    EXPECT_EQ(text(builtin_next_prime_value(big)), "11");
    object_release(big);
    object *rat = object_new_rat(bigrat_from_bigint(bigint_from_int(7)));
    EXPECT_EQ(text(builtin_next_prime_value(rat)), "ERROR");
    object_release(rat);
}

TEST_F(number_builtins, mod2rat)
{
    // 34 * 3 = 102 is 1 mod 101, hence 1/3; 500001 * 2 = 1000002 is -1 mod 1000003, hence -1/2.
    // With D = 1 the same residue can only come back as an integer.
    struct { long x, m, D; const char *q; } cases[] = {
        {34, 101, 10, "1/3"}, {500001, 1000003, 10, "-1/2"}, {500001, 1000003, 1, "500001"},
        {34, 101, 51, "0"},
    };
    for (const auto &c : cases) {
        object *x = object_new_int((int)c.x), *m = object_new_int((int)c.m), *D = object_new_bigint(bigint_from_int(c.D));
        EXPECT_EQ(text(builtin_mod2rat_values(x, m, D)), c.q);
        for (object *v : {x, m, D}) object_release(v);
    }
    object *x = object_new_int(34), *m = object_new_int(101);
    // The rational 10/1 equals an accepted integer bound, yet the expected result is an error: the
    // object's type decides, not its value.
    object *D = object_new_rat(bigrat_from_bigint(bigint_from_int(10)));
    EXPECT_EQ(text(builtin_mod2rat_values(x, m, D)), "ERROR");
    for (object *v : {x, m, D}) object_release(v);
}
