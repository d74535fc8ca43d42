// Tests of matrices of values: determinants by both routes, adjoints, inverses and minors.
#include "tests/interp/ops/ops_fixture.h"

#include "interp/values/matrix.h"

// Borrows the row list without a new reference, so the result is valid only while m is held.
static const olist *rows_of(const object *m) { return (const olist *)m->value; }

struct det_case { const char *name, *matrix, *det; };

// Expected values are in printed form. The second is 2*(3*4 - 0*5) + 1*(1*5 - 3*0) = 29; the
// residues give 1*4 - 2*3 = -2, which is 5 mod 7.
static const det_case det_cases[] = {
    {"2 x 2 integers",          "M[[1, 2], [3, 4]]",                      "-2"},
    {"3 x 3 with zeros",        "M[[2, 0, 1], [1, 3, 0], [0, 5, 4]]",      "29"},
    {"rationals",               "M[[1/2, 1], [1/3, 1]]",                   "1/6"},
    {"residues",                "M[[1%7, 2%7], [3%7, 4%7]]",               "5%7"},
    {"machine and big INTs",    "M[[1i, 2], [3, 4i]]",                     "-2"},
    {"zero last row",           "M[[1, 2], [0, 0]]",                       "0"},
    {"1 x 1",                   "M[[5]]",                                  "5"},
    {"an entry without product","M[[1, 2], ['a', 4]]",                     "ERROR BAD_PARAMS: INT*STRING"},
};

TEST_F(Ops, determinants_by_expansion_and_exact_route_agree)
{
    for (const auto &c : det_cases) {
        SCOPED_TRACE(c.name);
        object *m = val(c.matrix);
        EXPECT_EQ(shown(matrix_det_cofactor(rows_of(m))), c.det);
        EXPECT_EQ(shown(ops_det(m)), c.det);
        // The case with 'a' can leave a pending error, which must not reach the next case.
        object_release(math_error_take());
        object_release(m);
    }
}

// Each kind of refusal has its own error: a LIST is the wrong type, uneven rows are no rectangle,
// and a wide or empty matrix is not square.
TEST_F(Ops, det_and_adjoint_refuse_what_is_not_a_square_matrix)
{
    object *wide = val("M[[1, 2, 3], [4, 5, 6]]"), *list = val("[[1]]");
    object *ragged = val("M[[1, 2], [3]]"), *empty = val("M[]");
    EXPECT_EQ(shown(ops_det(wide)), "ERROR EXPECTED: a square matrix");
    EXPECT_EQ(shown(ops_adjoint(wide)), "ERROR EXPECTED: a square matrix");
    EXPECT_EQ(shown(ops_det(list)), "ERROR BAD_PARAMS");
    EXPECT_EQ(shown(ops_det(ragged)), "ERROR MAT_RECT");
    EXPECT_EQ(shown(ops_det(empty)), "ERROR EXPECTED: a square matrix");
    EXPECT_EQ(shown(ops_minors(ragged, 1)), "ERROR MAT_RECT");
    for (object *o : {wide, list, ragged, empty}) object_release(o);
}

TEST_F(Ops, adjoints_and_inverses)
{
    object *m = val("M[[1, 2], [3, 4]]"), *z = val("M[[1%7, 2%7], [3%7, 4%7]]");
    object *singular = val("M[[1, 2], [2, 4]]"), *one = val("M[[7]]");
    EXPECT_EQ(shown(ops_adjoint(m)), "M[[4, -2], [-3, 1]]");
    // The adjoint of a 1 x 1 matrix is 1 whatever its entry, here as a machine INT.
    EXPECT_EQ(shown(ops_adjoint(one)), "M[[1i]]");
    // ops_inverse replaces the value in the slot, so the slot gets its own reference and m stays
    // usable.
    object *slot = object_ref(m);
    ops_inverse(&slot);
    // The adjoint [[4, -2], [-3, 1]] divided by the determinant -2.
    EXPECT_EQ(shown(slot), "M[[-2, 1], [3/2, -1/2]]");
    slot = object_ref(z);
    ops_inverse(&slot);   /* through the adjoint: residues are not rationals */
    // The determinant is 5 and its inverse mod 7 is 3, as 15 = 1 mod 7; the first entry is 4*3 =
    // 12 = 5.
    EXPECT_EQ(shown(slot), "M[[5%7, 1%7], [5%7, 3%7]]");
    slot = object_ref(singular);
    ops_inverse(&slot);
    // On failure the slot holds the error in place of the matrix.
    EXPECT_EQ(shown(slot), "ERROR CANNOT_INV: (det = 0)");
    for (object *o : {m, z, singular, one}) object_release(o);
}

TEST_F(Ops, minors_in_row_then_column_combination_order)
{
    object *m = val("M[[1, 2, 3], [4, 5, 6]]"), *square = val("M[[1, 2, 3], [4, 5, 6], [7, 8, 10]]");
    // The column pairs come in the order 12, 13, 23: 1*5 - 2*4 = -3, 1*6 - 3*4 = -6, 2*6 - 3*5 =
    // -3.
    EXPECT_EQ(shown(ops_minors(m, 2)), "[-3, -6, -3]");
    EXPECT_EQ(shown(ops_minors(m, 1)), "[1, 2, 3, 4, 5, 6]");
    EXPECT_EQ(shown(ops_minors(m, 3)), "ERROR BAD_PARAMS");
    EXPECT_EQ(shown(ops_minors(m, 0)), "ERROR BAD_PARAMS");
    EXPECT_EQ(shown(ops_minors(m, -1)), "ERROR BAD_PARAMS");
    object *minors = ops_minors(square, 2);
    // Three pairs of rows times three pairs of columns.
    EXPECT_EQ(rows_of(minors)->count, 9);
    object_release(minors);
    for (object *o : {m, square}) object_release(o);
}

TEST_F(Ops, matrix_powers)
{
    object *m = val("M[[1, 1], [1, 0]]");
    // Power 0 is the identity, made of machine INTs.
    EXPECT_EQ(shown(ops_power(m, 0)), "M[[1i, 0i], [0i, 1i]]");
    EXPECT_EQ(shown(ops_power(m, 10)), "M[[89, 55], [55, 34]]");
    object_release(m);
}

TEST(MathBinomial, values_and_overflow)
{
    EXPECT_EQ(math_binomial(5, 2), 10);
    EXPECT_EQ(math_binomial(3, 0), 1);
    EXPECT_EQ(math_binomial(3, 4), 0);
    // The true value 2333606220 exceeds 2147483647, so -1 is expected as the sign of overflow. The
    // next case is large but still fits.
    EXPECT_EQ(math_binomial(34, 17), 2333606220L > 2147483647L ? -1 : 2333606220L);
    EXPECT_EQ(math_binomial(33, 16), 1166803110);
}

TEST_F(Ops, rows_padded_with_zeros_leave_shared_rows_alone)
{
    object *short_row = val("[1]");
    olist *rows = olist_new(2);
    // The list and short_row now share this row, so padding it to the width of the longest row
    // must work on a copy.
    olist_put(rows, 1, object_ref(short_row));
    olist_put(rows, 2, val("[1, 2, 3]"));
    object *m = object_new_mat(matrix_from_rows_padded(rows));
    EXPECT_EQ(show(m), "M[[1, 0, 0], [1, 2, 3]]");
    EXPECT_EQ(show(short_row), "[1]");
    object_release(m);
    object_release(short_row);

    olist *bad = olist_new(1);
    // A string cannot serve as a row, so no matrix comes back and the reason is left pending.
    olist_put(bad, 1, val("'a'"));
    EXPECT_EQ(matrix_from_rows_padded(bad), nullptr);
    EXPECT_EQ(take_pending_error().code, "CANNOT_CAST");
}
