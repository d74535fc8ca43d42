// Tests of equality and order of values: promotion, tags, types, and the refusals.
#include "tests/interp/ops/ops_fixture.h"

#include "interp/values/ufun.h"

// Checks ops_equal and ops_less on pairs of values, mostly written as short texts that val parses.
// The table tests run both on each pair and take the pending error after the order. Equality
// between unlike values is usually a plain no, while an order that does not exist returns 0 and
// leaves CANNOT_COMPARE pending. A 0 from ops_less thus means "not less" only when no error is
// pending. The later tests build values that val cannot write: tagged values, types, nulls,
// doubles and functions.
struct compare_case { const char *name, *a, *b; int equal, less; const char *less_error; };

// Numbers are promoted before they are compared, also inside lists: 4/2 equals 2i, and [1, 2]
// equals [1, 4/2]. Residues agree by remainder, so 3%7 equals 10%7, but the moduli must agree too.
// Strings go by unsigned bytes: 0xc3 is 195 and comes after 'a', which is 97; as a signed byte it
// would come first.
static const compare_case compare_cases[] = {
    {"machine and big INT",        "3i",   "3",     1, 0, ""},
    {"INT below RAT",              "1",    "3/2",   0, 1, ""},
    {"RAT and its INT",            "4/2",  "2i",    1, 0, ""},
    {"negative machine INTs",      "-5i",  "-4i",   0, 1, ""},
    {"strings byte by byte",       "'ab'", "'b'",   0, 1, ""},
    {"string bytes unsigned",      "'a'",  "'\xc3'", 0, 1, ""},
    {"INT and STRING",             "3",    "'3'",   0, 0, "CANNOT_COMPARE INT<STRING"},
    {"residues equal",             "3%7",  "10%7",  1, 0, "CANNOT_COMPARE ZMOD<ZMOD"},
    {"residues of two moduli",     "3%7",  "3%5",   0, 0, "CANNOT_COMPARE ZMOD<ZMOD"},
    {"lists entry by entry",       "[1, 2]", "[1, 4/2]", 1, 0, "CANNOT_COMPARE LIST<LIST"},
    {"lists of different lengths", "[1]",  "[1, 2]", 0, 0, "CANNOT_COMPARE LIST<LIST"},
    {"list entries unrelated",     "[1]",  "['1']", 0, 0, "CANNOT_COMPARE LIST<LIST"},
    {"matrix and list",            "M[[1]]", "[[1]]", 0, 0, "CANNOT_COMPARE MAT<LIST"},
};

TEST_F(Ops, equality_and_order)
{
    for (const auto &c : compare_cases) {
        SCOPED_TRACE(c.name);
        object *a = val(c.a), *b = val(c.b);
        EXPECT_EQ(ops_equal(a, b), c.equal);
        // Checked before ops_less runs, so that an error raised by equality is not taken for one
        // from the order.
        EXPECT_EQ(math_error, nullptr);
        EXPECT_EQ(ops_less(a, b), c.less);
        // Taking the error also clears it, or the next row would fail its check after ops_equal.
        pending_error e = take_pending_error();
        EXPECT_EQ(e.code.empty() ? "" : e.code + " " + e.detail, c.less_error);
        object_release(a);
        object_release(b);
    }
}

TEST_F(Ops, tags_and_types)
{
    object *three = val("3"), *tagged = val("3");
    tagged->tag = string_dup("x");
    // Both hold 3; the tag alone makes them differ.
    EXPECT_FALSE(ops_equal(tagged, three));
    EXPECT_TRUE(ops_equal(tagged, tagged));

    object *int_type = object_new_type(OBJ_INT, nullptr), *rat_type = object_new_type(OBJ_RAT, nullptr);
    object *x_type = object_new_type(0, "x"), *y_type = object_new_type(0, "y");
    // Types have an order of their own, in which INT comes before RAT.
    EXPECT_TRUE(ops_less(int_type, rat_type));
    EXPECT_FALSE(ops_less(rat_type, int_type));
    EXPECT_FALSE(ops_equal(x_type, y_type));
    // A second object with the same tag name, to show that such types agree by name and not by
    // address.
    object *x_again = object_new_type(0, "x");
    EXPECT_TRUE(ops_equal(x_type, x_again));
    for (object *o : {three, tagged, int_type, rat_type, x_type, y_type, x_again}) object_release(o);
}

TEST_F(Ops, null_values_and_values_without_equality)
{
    object *null_value = object_new(OBJ_NULL, nullptr, nullptr), *one = val("1");
    // The NULL value made here is a separate object from the shared null_object, so equality
    // cannot rest on the address.
    EXPECT_TRUE(ops_equal(null_value, null_object));
    EXPECT_FALSE(ops_equal(one, null_value));
    object *d1 = object_new_double(double_new(1.0)), *d2 = object_new_double(double_new(1.0));
    // Even 1.0 against 1.0 is refused. The result is 0 as for unequal values, and only the pending
    // error tells the difference.
    EXPECT_FALSE(ops_equal(d1, d2));
    pending_error e = take_pending_error();
    EXPECT_EQ(e.code + " " + e.detail, "CANNOT_COMPARE DOUBLE with DOUBLE");
    for (object *o : {null_value, one, d1, d2}) object_release(o);
}

TEST_F(Ops, functions_are_equal_by_package_and_name)
{
    ufun_payload_init();   /* FUNCTION values release their records */
    object *f = object_new_function(ufun_new("$vemra/user", "F", 1, nullptr, nullptr, 0));
    // Differs from f in its fourth and last arguments but not in package or name, so the two must
    // count as equal.
    object *f_again = object_new_function(ufun_new("$vemra/user", "F", 2, nullptr, nullptr, 1));
    object *g = object_new_function(ufun_new("$vemra/user", "G", 1, nullptr, nullptr, 0));
    object *f_elsewhere = object_new_function(ufun_new("$vemra/vemlib", "F", 1, nullptr, nullptr, 0));
    EXPECT_TRUE(ops_equal(f, f_again));
    EXPECT_FALSE(ops_equal(f, g));
    EXPECT_FALSE(ops_equal(f, f_elsewhere));
    for (object *o : {f, f_again, g, f_elsewhere}) object_release(o);
}
