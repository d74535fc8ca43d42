// Tests of the linear-algebra glue: kernels, solutions, inverses and determinants of
// matrices of interpreter values.
#include <gtest/gtest.h>

#include <gmp.h>

#include <string>
#include <vector>

#include "algebra/bignum.h"
#include "exact/errors.h"
#include "exact/glue/linalg_glue.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

// Checks the linear-algebra builtins by turning short texts into interpreter values, calling the
// builtin and comparing its result as text again. Inputs built by matrix() belong to the fixture
// and are freed in TearDown, while results belong to the test, which mostly frees them through
// take_text. Failures show in two globals, the pending error and err_detail, which outlive a call;
// clear_error reads the first and resets both. A test therefore calls it after each builtin that
// may fail, and looks at err_detail before doing so.
class linalg_glue : public ::testing::Test {
protected:
    // The initialisers run before any object or node is handled. Clearing then drops what an
    // earlier test may have left in the globals, so that a test sees just its own errors.
    void SetUp() override
    {
        rum_init();
        node_atoms_init();
        clear_error();
    }
    void TearDown() override
    {
        // The inputs are freed here, after the builtins have run, so a builtin that freed its
        // arguments would cause a double free.
        for (olist *m : made) olist_free(m);
        clear_error();
    }

    /* The pending error's code text ("" when none); the error is released. */
    static std::string clear_error()
    {
        object *error = math_error_take();
        // Whatever the pending error is, the answer is the same word: tests can tell failure from
        // success this way, but not one code from another.
        std::string code = error == nullptr ? "" : "error";
        object_release(error);
        // The detail is a separate global, so taking the error does not remove it. It must go back
        // to null, as several tests compare it with nullptr.
        node_free(err_detail);
        err_detail = nullptr;
        return code;
    }

    /* A value from text: "3", "-1/2", "4%7" (ZMOD 4 modulo 7), "s:abc" (a STRING). */
    static object *value(const std::string &text)
    {
        // The prefix is tested first, so a string may itself contain '%' or '/'. Plain integers
        // and both parts of a residue go through std::stoi and must fit an int; larger numbers
        // need a builder of their own, as in huge_singular.
        if (text.rfind("s:", 0) == 0) return object_new_string(string_dup(text.c_str() + 2));
        size_t percent = text.find('%');
        if (percent != std::string::npos)
            return object_new_zmod(zpvalue_new(std::stoi(text.substr(0, percent)), std::stoi(text.substr(percent + 1))));
        if (text.find('/') != std::string::npos) {
            mpq_ptr q = bigrat_new();
            mpq_set_str(q, text.c_str(), 10);
            // Reduces the fraction, as GMP requires: "2/4" becomes 1/2. "4/2" becomes 2 but is
            // still a RAT, which is how a whole RAT can be written.
            mpq_canonicalize(q);
            return object_new_rat(q);
        }
        return object_new_int(std::stoi(text));
    }

    /* Rows of values: the content of a MAT value (or a list of right-hand sides). */
    olist *matrix(const std::vector<std::vector<std::string>> &rows)
    {
        olist *M = olist_new((int)rows.size());
        for (size_t i = 0; i < rows.size(); i++) {
            olist *row = olist_new((int)rows[i].size());
            // Positions in an olist start at 1 and the vector's at 0, hence the shift here and for
            // the rows.
            for (size_t j = 0; j < rows[i].size(); j++) olist_put(row, (int)j + 1, value(rows[i][j]));
            olist_put(M, (int)i + 1, object_new_list(row));
        }
        // The fixture keeps ownership, so a call can be nested in a builtin's argument list and
        // the caller must not free the result.
        made.push_back(M);
        return M;
    }

    // Residues are written as value() reads them, "4%7". A RAT with denominator 1 prints without a
    // slash, exactly like an INT, so the text alone does not prove the type; check_determinants
    // tests that separately.
    static std::string text(const object *v)
    {
        if (v == nullptr) return "null";
        switch (v->type) {
        case OBJ_INT:    return std::to_string((int)v->value);
        case OBJ_BIGINT: { char *s = mpz_get_str(nullptr, 10, (mpz_ptr)v->value); std::string t(s); free(s); return t; }
        case OBJ_RAT:    { char *s = mpq_get_str(nullptr, 10, (mpq_ptr)v->value); std::string t(s); free(s); return t; }
        case OBJ_ZMOD:   return std::to_string(((zpvalue *)v->value)->value) + "%" + std::to_string(((zpvalue *)v->value)->p);
        case OBJ_LIST:   return text((olist *)v->value);
        default:         return "?";
        }
    }

    // Calls the overload for values, which calls this one for nested lists, so a matrix comes out
    // as "[[1, 2], [3, 4]]". A null list gives "null" and an empty one "[]", which keeps a refused
    // inverse apart from an empty one.
    static std::string text(const olist *list)
    {
        if (list == nullptr) return "null";
        std::string t = "[";
        for (int i = 1; i <= list->count; i++) t += (i > 1 ? ", " : "") + text(olist_get(list, i));
        return t + "]";
    }

    /* The text of a result list, which is then freed. */
    static std::string take_text(olist *list)
    {
        std::string t = text(list);
        olist_free(list);
        return t;
    }

    // In det, "null" stands for a call that returns no object.
    struct det_case { const char *name; std::vector<std::vector<std::string>> m; const char *det; };

    /* Each case's determinant by det, a RAT exactly when the expected text is a
     * fraction; the entries stay the caller's. */
    template <size_t N>
    void check_determinants(const det_case (&cases)[N], object *(*det_of)(olist *))
    {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            olist *M = matrix(c.m);
            // Taken before the call and compared after it, to catch a builtin that scales or
            // reduces the caller's entries in place.
            std::string before = text(M);
            object *det = det_of(M);
            EXPECT_EQ(text(det), c.det);
            // Distinguishes an INT from a whole RAT, which print alike: the expected "1" must not
            // be a RAT, and "1/6" must be one.
            if (det != nullptr) { EXPECT_EQ(det->type == OBJ_RAT, std::string(c.det).find('/') != std::string::npos); }
            object_release(det);
            // The cases expecting "null" may leave an error pending; it is dropped unchecked so
            // that it does not reach the next case.
            clear_error();
            EXPECT_EQ(text(M), before);
        }
    }

    std::vector<olist *> made;
};

TEST_F(linalg_glue, kernels)
{
    // The basis is compared as text, so scaling, sign and order of the vectors count too. For the
    // row 1/2, 1/3 the vector [-2, 3] gives -1 + 1 = 0, and modulo 5 the row 1, 2, 3 times [3, 1,
    // 0] gives 5, which is 0.
    struct kernel_case { const char *name; std::vector<std::vector<std::string>> m; const char *basis; };
    const kernel_case cases[] = {
        {"rational rank 1",  {{"1", "2"}, {"2", "4"}},         "[[-2, 1]]"},
        {"identity",         {{"1", "0"}, {"0", "1"}},         "[]"},
        {"one row",          {{"2", "3"}},                     "[[3, -2]]"},
        {"fractions",        {{"1/2", "1/3"}},                 "[[-2, 3]]"},
        {"modulo 7",         {{"1%7", "2%7"}, {"2%7", "4%7"}}, "[[5%7, 1%7]]"},
        {"modulo 7, full",   {{"1%7", "2%7"}, {"3%7", "4%7"}}, "[]"},
        {"modulo 5, wide",   {{"1%5", "2%5", "3%5"}},          "[[3%5, 1%5, 0%5], [2%5, 0%5, 1%5]]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(take_text(matrix_lin_ker(matrix(c.m))), c.basis);
        EXPECT_EQ(clear_error(), "");
    }
}

TEST_F(linalg_glue, kernel_of_bad_entries_and_bad_moduli_is_empty_with_an_error)
{
    // Three ways to be refused: an entry that is no number, a composite modulus, and a modulus too
    // large for the kernel, though matrix_det_exact accepts 46349 below. An empty basis is also
    // the right answer for an invertible matrix, so only the pending error tells the two apart.
    EXPECT_EQ(take_text(matrix_lin_ker(matrix({{"1", "s:x"}}))), "[]");
    EXPECT_EQ(clear_error(), "error");
    EXPECT_EQ(take_text(matrix_lin_ker(matrix({{"1%4", "2%4"}}))), "[]");
    EXPECT_EQ(clear_error(), "error");
    EXPECT_EQ(take_text(matrix_lin_ker(matrix({{"1%46349", "2%46349"}}))), "[]");
    EXPECT_EQ(clear_error(), "error");
}

TEST_F(linalg_glue, solutions)
{
    // Each inner list of rhs is one right-hand side, with an entry per matrix row, and gives one
    // solution in the same position.
    struct solve_case { const char *name; std::vector<std::vector<std::string>> m, rhs; const char *solutions; };
    // An unsolvable side gives an empty vector, not an error, and free variables are set to 0: x +
    // y = 2 yields [2, 0]. Residues are taken as plain integers, so 3%7 with side 1 gives 1/3 and
    // not a residue. With two sides, 2x = 1 and y/3 = 1 give [1/2, 3].
    const solve_case cases[] = {
        {"3x3",          {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "10"}}, {{"1", "1", "1"}}, "[[-1, 1, 0]]"},
        {"no solution",  {{"1", "1"}, {"1", "1"}}, {{"1", "2"}},               "[[]]"},
        {"free part",    {{"1", "1"}, {"1", "1"}}, {{"2", "2"}},               "[[2, 0]]"},
        {"first prime",  {{"15461", "1"}},         {{"1"}},                    "[[1/15461, 0]]"},
        {"two sides",    {{"2", "0"}, {"0", "1/3"}}, {{"1", "1"}, {"0", "1/2"}}, "[[1/2, 3], [0, 3/2]]"},
        {"zmod entries", {{"3%7"}},                {{"1"}},                    "[[1/3]]"},
        {"no sides",     {{"1"}},                  {},                         "[]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(take_text(matrix_lin_sol(matrix(c.m), matrix(c.rhs))), c.solutions);
        EXPECT_EQ(clear_error(), "");
    }
}

TEST_F(linalg_glue, solutions_refuse_bad_arguments_with_an_error)
{
    // The side has one entry for a matrix of two rows.
    EXPECT_EQ(take_text(matrix_lin_sol(matrix({{"1", "1"}, {"1", "1"}}), matrix({{"1"}}))), "[]");
    EXPECT_EQ(clear_error(), "error");
    /* the cast's detail ("STRING to RAT") must not stay behind on BAD_ARGS */
    EXPECT_EQ(take_text(matrix_lin_sol(matrix({{"1", "s:x"}}), matrix({{"1"}}))), "[]");
    // Has to come before clear_error, which sets err_detail to null itself and would make the
    // check pass whatever happened.
    EXPECT_EQ(err_detail, nullptr);
    EXPECT_EQ(clear_error(), "error");
    // The same refusal with the bad entry on the right-hand side, which is converted apart from
    // the matrix.
    EXPECT_EQ(take_text(matrix_lin_sol(matrix({{"1", "1"}}), matrix({{"s:y"}}))), "[]");
    EXPECT_EQ(err_detail, nullptr);
    EXPECT_EQ(clear_error(), "error");
}

TEST_F(linalg_glue, inverses)
{
    olist *hilbert = matrix({{"1", "1/2", "1/3"}, {"1/2", "1/3", "1/4"}, {"1/3", "1/4", "1/5"}});
    EXPECT_EQ(take_text(matrix_inverse_QQ(hilbert)), "[[9, -36, 30], [-36, 192, -180], [30, -180, 180]]");
    EXPECT_EQ(take_text(matrix_inverse_QQ(matrix({{"2"}}))), "[[1/2]]");

    // Emptied first, so that the detail examined below can only come from the singular matrix.
    node_free(err_detail);
    err_detail = nullptr;
    EXPECT_EQ(matrix_inverse_QQ(matrix({{"1", "1"}, {"1", "1"}})), nullptr);
    EXPECT_NE(math_error, nullptr);
    ASSERT_NE(err_detail, nullptr);
    // The text is accepted either in the first child of the detail node or in the node itself.
    EXPECT_STREQ(err_detail->count > 0 ? err_detail->children[0]->text : err_detail->text, "(det = 0)");
    // Just the detail is released here; the pending error is left for TearDown.
    node_free(err_detail);
    err_detail = nullptr;
}

TEST_F(linalg_glue, determinants)
{
    // One residue makes the whole result a residue: in "mixed" 2 * 3 = 6 gives 1 modulo 5.
    // Composite moduli are allowed here, 6 giving 0 modulo 6, and 2 * 46348 = 92696 leaves 46347
    // modulo 46349. Two different moduli, and a fraction, which is left to matrix_det_rational,
    // return no object.
    const det_case cases[] = {
        {"integers",       {{"2", "0"}, {"0", "3"}},                 "6"},
        {"modulo 5",       {{"2%5", "0%5"}, {"0%5", "3%5"}},         "1%5"},
        {"modulo 6",       {{"2%6", "0%6"}, {"0%6", "3%6"}},         "0%6"},
        {"mixed",          {{"2%5", "1"}, {"0", "3%5"}},             "1%5"},
        {"4x4",            {{"3", "1", "4", "1"}, {"5", "9", "2", "6"},
                            {"5", "3", "5", "8"}, {"9", "7", "9", "3"}}, "98"},
        {"prime too big",  {{"2%46349", "0%46349"}, {"0%46349", "46348%46349"}}, "46347%46349"},
        {"two moduli",     {{"2%5", "0%7"}, {"0%5", "3%5"}},         "null"},
        {"rational entry", {{"1/2", "0"}, {"0", "1"}},               "null"},
        {"string entry",   {{"s:x", "0"}, {"0", "1"}},               "null"},
        {"not square",     {{"1", "2"}},                             "null"},
    };
    check_determinants(cases, matrix_det_exact);
}

/* Rows scaled by the lcm of their denominators, the integer determinant divided back:
 * the quotient must come out in lowest terms, as an INT when whole. Expected values
 * computed with SymPy. */
TEST_F(linalg_glue, rational_determinants)
{
    // In "mixed" the rows are scaled by 2 and 3 to 1, 2 and 1, 3, with determinant 1, and 1 / 6 is
    // the answer. "shared denominators" needs the reduction: scaling by 12 and 30 gives 2, 3 and
    // 3, 2, so the quotient is -5/360 = -1/72. In "whole" it is 2/2 and must come back as the INT
    // 1.
    const det_case cases[] = {
        {"mixed",               {{"1/2", "1"}, {"1/3", "1"}},                 "1/6"},
        {"whole",               {{"1/2", "0"}, {"0", "2"}},                   "1"},
        {"singular",            {{"1/2", "1/3"}, {"3/2", "1"}},               "0"},
        {"signs",               {{"-2/3", "5/7", "1"}, {"1/4", "-1", "3/2"}, {"7", "1/9", "-5/6"}}, "797/56"},
        {"1x1",                 {{"-3/4"}},                                    "-3/4"},
        {"shared denominators", {{"1/6", "1/4"}, {"1/10", "1/15"}},           "-1/72"},
        {"6x6",
         {{"-433533/318973", "-13003/3361", "885427/929210", "-223313/240706", "355788/991703", "21585/669668"},
          {"67740/323429", "89916/206269", "-972268/87293", "-23406/12397", "559116/486901", "-513652/777131"},
          {"262834/172147", "153849/143081", "-210567/309077", "223312/102925", "67634/454485", "37843/204293"},
          {"30455/454384", "96004/69997", "794918/348279", "-347727/605551", "-801119/95263", "666737/968139"},
          {"395205/586441", "610793/755606", "49797/62275", "-625257/69352", "-280931/394549", "157531/488497"},
          {"-243516/320249", "-233251/287879", "100435/205753", "69047/19278", "-987319/107816", "154188/2135"}},
         "-2265457706376145514970940827735215682685309015497190303823759560081760813744601471562779261619260158551692696"
         "846214146439084773275166782093744704459292436626279133901161968882355773/81289584145118876952686682202573102777"
         "68173583194347659187802549351811364302610344949547033148033440561547460038442466505879623249411032921006876321"
         "019399209999113301840800000"},
        {"string entry",        {{"s:x", "0"}, {"0", "1/2"}},                 "null"},
        {"not square",          {{"1/2", "2"}},                               "null"},
    };
    check_determinants(cases, matrix_det_rational);
}

/* A matrix with no rows has no columns either (they are read from the first row). */
TEST_F(linalg_glue, matrices_without_rows)
{
    EXPECT_EQ(take_text(matrix_lin_ker(matrix({}))), "[]");
    EXPECT_EQ(clear_error(), "");
    // The single side has no entries, which fits a matrix of no rows. Its solution is the empty
    // vector, printed just like the answer for an unsolvable side, so the missing error is what
    // marks success.
    EXPECT_EQ(take_text(matrix_lin_sol(matrix({}), matrix({{}}))), "[[]]");
    EXPECT_EQ(clear_error(), "");
    EXPECT_EQ(take_text(matrix_inverse_QQ(matrix({}))), "[]");
    EXPECT_EQ(clear_error(), "");
    // No object comes back here, whereas the inverse above is an empty matrix; the error state is
    // left unchecked.
    object *det = matrix_det_exact(matrix({}));
    EXPECT_EQ(text(det), "null");
    object_release(det);
}

/* The callers test for a square matrix; a wider one must still fail cleanly. */
TEST_F(linalg_glue, inverse_of_a_non_square_matrix_is_refused)
{
    // Nothing is returned, so there is no result to free.
    EXPECT_EQ(matrix_inverse_QQ(matrix({{"1", "2", "3"}, {"4", "5", "6"}})), nullptr);
    EXPECT_EQ(clear_error(), "error");
}

/* Entries a*10^digits + b of a matrix whose rows repeat the first `distinct` ones, so
 * that every leading block of one row less is singular and the library's primes run
 * out on it. */
static olist *huge_singular(int n, int distinct, int digits)
{
    // The caller owns the matrix; the test below hands it to made.
    olist *M = olist_new(n);
    for (int i = 0; i < n; i++) {
        olist *row = olist_new(n);
        for (int j = 0; j < n; j++) {
            mpz_ptr z = bigint_new();
            mpz_ui_pow_ui(z, 10, (unsigned long)digits);
            // The row enters only as i % distinct, so with distinct = 3 row 3 repeats row 0, and
            // the leading 5x5 block of a 6x6 matrix already holds two equal rows. With distinct =
            // 1 each row starts 10^digits, 2 * 10^digits + 1, 5 * 10^digits + 2.
            mpz_mul_ui(z, z, (unsigned long)((i % distinct) * 7 + j * j + 1));
            mpz_add_ui(z, z, (unsigned long)(i % distinct + j));
            olist_put(row, j + 1, object_new_bigint(z));
        }
        olist_put(M, i + 1, object_new_list(row));
    }
    return M;
}

/* Expanding cofactors is the answer for a small matrix only: a larger one gets an error
 * rather than n! products of huge numbers. */
TEST_F(linalg_glue, determinants_when_the_primes_run_out)
{
    // Turned off for the failures this test provokes and back on at its end, as the setting is
    // global.
    report_error_print = 0;
    olist *small = huge_singular(3, 1, 8000), *large = huge_singular(6, 3, 8000);
    made.push_back(small);
    made.push_back(large);
    object *det = matrix_det_exact(small);
    EXPECT_EQ(det, nullptr);
    object_release(det);
    // Drops whatever the 3x3 call left, so that the detail checked below belongs to the 6x6 one.
    // The larger matrix answers with an error object, not with null.
    clear_error();
    det = matrix_det_exact(large);
    ASSERT_NE(det, nullptr);
    EXPECT_EQ(det->type, OBJ_ERROR);
    ASSERT_NE(err_detail, nullptr);
    EXPECT_STREQ(err_detail->text, "(prime list exhausted)");
    object_release(det);
    report_error_print = 1;
}

/* With the interrupt flag set, the installed poll stops the library at once: each
 * builtin answers the error without a detail (INTERRUPTED), never a wrong value, never
 * the error of exhausted primes, and writes no report; once the flag is cleared the same
 * calls succeed. */
TEST_F(linalg_glue, an_interruption_stops_the_library)
{
    // Needed before the loop: it installs the poll through which the library notices the flag.
    exact_glue_init();
    olist *M = matrix({{"2", "1", "0"}, {"1", "3", "1"}, {"0", "1", "4"}});
    olist *L = matrix({{"1", "2", "3"}});
    olist *K = matrix({{"1", "2", "3"}, {"2", "4", "6"}});
    // The interrupted round comes first and the same matrices are used again, so the second round
    // also shows that stopping halfway leaves neither inputs nor library state damaged.
    for (int interrupted = 1; interrupted >= 0; interrupted--) {
        SCOPED_TRACE(interrupted ? "interrupted" : "not interrupted");
        interrupt_flag = interrupted;
        std::string expected_error = interrupted ? "error" : "";
        // Capturing starts anew in each round and ends with GetCapturedStderr at the bottom, so a
        // report from any of the five calls is caught.
        testing::internal::CaptureStderr();
        object *det = matrix_det_exact(M);
        if (interrupted) {
            // The two determinants hand the error back as their result, while the three calls
            // below return an empty list or null and leave the error pending, which is why
            // clear_error is checked only for those.
            ASSERT_NE(det, nullptr);
            EXPECT_EQ(det->type, OBJ_ERROR);
        } else {
            // 2 * (3 * 4 - 1) - 1 * (1 * 4) = 22 - 4 = 18.
            EXPECT_EQ(text(det), "18");
        }
        EXPECT_EQ(err_detail, nullptr);
        object_release(det);
        object *rational = matrix_det_rational(M);
        EXPECT_EQ(rational != nullptr && rational->type == OBJ_ERROR, interrupted == 1);
        object_release(rational);
        // The solution can be checked against the rows: 2/3 + 1/3 = 1, 1/3 + 1 + 2/3 = 2 and 1/3 +
        // 8/3 = 3.
        EXPECT_EQ(take_text(matrix_lin_sol(M, L)), interrupted ? "[]" : "[[1/3, 1/3, 2/3]]");
        EXPECT_EQ(err_detail, nullptr);
        EXPECT_EQ(clear_error(), expected_error);
        olist *inverse = matrix_inverse_QQ(M);
        EXPECT_EQ(inverse == nullptr, interrupted == 1);
        olist_free(inverse);
        EXPECT_EQ(err_detail, nullptr);
        EXPECT_EQ(clear_error(), expected_error);
        olist *kernel = matrix_lin_ker(K);   /* a basis of two vectors, in no fixed form */
        // The second row is twice the first, so the rank is 1 and three columns leave 3 - 1 = 2
        // basis vectors. Just the number is compared, as the vectors themselves may differ.
        EXPECT_EQ(kernel->count, interrupted ? 0 : 2);
        olist_free(kernel);
        EXPECT_EQ(clear_error(), expected_error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    interrupt_flag = 0;
}
