// Builtins of polynomials called on parsed arguments, and the operators' polynomial rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "algebra/poly.h"
#include "algebra/pp.h"
#include "interp/base/interrupt.h"
#include "interp/builtins/builtins.h"
#include "interp/io/device.h"
#include "interp/ops/ops.h"
#include "interp/values/poly_value.h"
#include "tests/algebra/algebra_fixture.h"
#include "tests/interp/eval/statement_fixture.h"

/* Each ERROR's message is its own code (or the accessors' fixed text). */
class PolyBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        algebra_init_once();
        poly_module_init();
        static const char *const codes[] = {
            "LT_OF_ZERO", "LOG_ZERO", "NOT_A_SUBST", "EXPECTED_LIST", "UNAVAILABLE",
            "OBJS_OF_DIFF_RINGS", "CANNOT_COMPARE", "RING_DEP", "INTERRUPTED",
        };
        error_codes_install(codes);
    }
    // A refused operation can leave a pending error and a detail text, both process-wide, which
    // would otherwise reach the next test.
    void TearDown() override
    {
        object_release(math_error_take());
        err_clear_context();
    }

    // Runs a ring definition and drops its result. The helpers read cur_ring at the moment of each
    // call, so the definition has to come before the arguments that are parsed in it.
    static void use(const std::string &definition) { object_release(run_statement(definition, cur_ring)); }

    static object *call(const char *name, std::initializer_list<const char *> args)
    {
        return call_builtin(name, args, cur_ring);
    }

    /* The value as the printer shows it; an ERROR as "ERROR: message". */
    static std::string printed(object *value)
    {
        // Both ways out release value: the caller hands its reference over and must keep another
        // one if it needs the object afterwards.
        std::string text;
        // An ERROR carries its message directly as its value, so it is answered here, before the
        // coefficient step and the printer.
        if (value->type == OBJ_ERROR) {
            text = std::string("ERROR: ") + (const char *)value->value;
            object_release(value);
            return text;
        }
        // The normalised object replaces value, and it is the one released below.
        value = object_normalize_coeff(value);
        device *d = dev_new_ostring("test", PROTO_VEMRAL);
        object_print(value, d);
        // The text is copied into the std::string before the device that holds it is released.
        text = dev_ostring_text(d);
        dev_release(d);
        object_release(value);
        return text;
    }
};

// One call with its arguments as source text and the expected printed result. An initializer_list
// does not own its elements, so args stays valid only while the braces it was written in are
// alive: write the table inside the call of run_cases, as the tests do, and do not store it for
// later.
struct builtin_case {
    const char *name;
    std::initializer_list<const char *> args;
    const char *printed;
};

// Runs each case and compares the printed text. The fixture's call and printed come in as pointers
// because they are protected members, which a free function cannot name but a test body can.
static void run_cases(const std::vector<builtin_case> &cases,
                      object *(*call)(const char *, std::initializer_list<const char *>),
                      std::string (*printed)(object *))
{
    for (const auto &c : cases) {
        std::string label = c.name;
        for (const char *a : c.args) label += std::string(" ") + a;
        SCOPED_TRACE(label);
        EXPECT_EQ(printed(call(c.name, c.args)), c.printed);
        // A refusal must not leak into the next case, so the pending error and its detail are
        // dropped after each one.
        object_release(math_error_take());
        err_clear_context();
    }
}

// LM keeps the coefficient while LPP and LT give the bare power product: 3x^2 + y gives 3x^2, x^2
// and x^2. The zero polynomial, written x - x, has no leading term, so these three refuse it, but
// LC answers 0. Constants are not treated alike: LT takes 5 and gives 1, while IsTerm refuses 2.
TEST_F(PolyBuiltins, leading_terms_and_their_refusals)
{
    use("Use R ::= Q[x,y];");
    run_cases({
        {"LM",   {"3x^2 + y"}, "3x^2"},
        {"LPP",  {"3x^2 + y"}, "x^2"},
        {"LT",   {"3x^2 + y"}, "x^2"},
        {"LC",   {"3x^2 + y"}, "3"},
        {"LM",   {"x - x"},    "ERROR: LM: zero poly"},
        {"LPP",  {"x - x"},    "ERROR: LPP: zero poly"},
        {"LT",   {"x - x"},    "ERROR: LT_OF_ZERO"},
        {"LC",   {"x - x"},    "0"},
        {"LM",   {"0"},        "ERROR: LM: zero poly"},   /* 0 is the zero polynomial here */
        {"LM",   {"-5"},       "-5"},
        {"LM",   {"\"a\""},    "ERROR: LM: Poly/Vector expected"},
        {"LPP",  {"\"a\""},    "ERROR: LPP: Poly/Vector expected"},
        {"LT",   {"5"},        "1"},
        {"LC",   {"5"},        "5"},
        {"LT",   {"\"a\""},    "ERROR: BAD_PARAMS"},
        {"LPos", {"x"},        "ERROR: LPos: Vector expected"},
        {"IsPureLT", {"x^2 + y"}, "TRUE"},
        {"IsPureLT", {"x*y"},     "FALSE"},
        {"IsPureLT", {"x - x"},   "ERROR: LT_OF_ZERO"},
        {"IsTerm", {"x*y"},     "TRUE"},
        {"IsTerm", {"2x"},      "FALSE"},
        {"IsTerm", {"x - x"},   "FALSE"},
        {"IsTerm", {"2"},       "ERROR: IsTerm: Poly/Vector expected"},
        {"FirstNonZero",    {"x + 1"}, "x + 1"},
        {"FirstNonZeroPos", {"x - x"}, "0"},
        {"FirstNonZeroPos", {"x"},     "1"},
    }, call, printed);
}

// The lists follow the order of the terms and have no entry for a missing one, so zero gives an
// empty list. CoeffOfTerm answers 0 for a term that does not occur, and takes x^0 as the constant
// term but refuses a plain 3 in that place.
TEST_F(PolyBuiltins, term_lists_and_coefficients)
{
    use("Use R ::= Q[x,y];");
    run_cases({
        {"Support",      {"x^2 + 3xy"},     "[x^2, xy]"},
        {"Monomials",    {"x^2 + 3xy"},     "[x^2, 3xy]"},
        {"Coefficients", {"x^2 + 3xy"},     "[1, 3]"},
        {"Support",      {"x - x"},         "[ ]"},
        {"Support",      {"3"},             "ERROR: Poly/Vector expected"},
        {"CoeffOfTerm",  {"3x^2 + x", "x^2"}, "3"},
        {"CoeffOfTerm",  {"3x^2 + x", "y"},   "0"},
        {"CoeffOfTerm",  {"3x^2 + x", "x - x"}, "ERROR: CoeffOfTerm: zero poly"},
        {"CoeffOfTerm",  {"3x^2 + x", "3"},   "ERROR: CoeffOfTerm: Poly/Vector expected"},
        {"CoeffOfTerm",  {"4", "x^0"},        "4"},
    }, call, printed);
}

/* The list for a million terms is cleared in polled steps: with the flag raised it is given
 * up before any term is read, and each builtin answers INTERRUPTED (it took a null list). */
TEST_F(PolyBuiltins, term_lists_of_a_million_terms_answer_an_interruption)
{
    use("Use R ::= Z/(7)[x,y];");
    object *dense = call("DensePoly", {"1048576"});   /* 2^20 + 1 terms */
    ASSERT_EQ(dense->type, OBJ_POLY);
    for (object *(*list_of)(object *) : {ops_support, ops_monomials, ops_coefficients}) {
        // The flag is up only around the direct call, so that neither the parsing before it nor
        // the printing after it is interrupted.
        interrupt_flag = 1;
        object *result = list_of(dense);
        interrupt_flag = 0;
        EXPECT_EQ(printed(result), "ERROR: INTERRUPTED");
    }
    // The list functions only borrow dense: it served all three rounds and is released once here.
    object_release(dense);
}

TEST_F(PolyBuiltins, degrees_and_exponents)
{
    // With x of weight 1 and y of weight 2, x^2y has degree 2 + 2 = 4, and x^2 + y is homogeneous
    // because both terms have degree 2. DensePoly(4) therefore holds x^4, x^2y and y^2, and a
    // negative degree leaves no terms. Log gives the plain exponents of the leading term, [2, 1],
    // without the weights.
    use("Use R ::= Q[x,y], Weights(1,2);");
    run_cases({
        {"Deg",     {"x^2y + 1"}, "4"},
        {"Deg",     {"\"a\""},    "0"},
        {"MDeg",    {"x^2y + y"}, "[4]"},
        {"MDeg",    {"5"},        "[0]"},
        {"Log",     {"x^2y + y"}, "[2, 1]"},
        {"Log",     {"x - x"},    "ERROR: LOG_ZERO"},
        {"Log",     {"\"a\""},    "ERROR: BAD_PARAMS"},
        {"IsHomog", {"x^2 + y"},  "TRUE"},
        {"IsHomog", {"x + y"},    "FALSE"},
        {"IsHomog", {"5"},        "TRUE"},
        {"IsHomog", {"\"a\""},    "ERROR: BAD_PARAMS"},
        {"DensePoly", {"4"},      "x^4 + x^2y + y^2"},
        {"DensePoly", {"-1"},     "0"},
        {"DensePoly", {"100000000"}, "ERROR: TOO_BIG"},
        {"Der",     {"x^3y", "y"}, "x^3"},
        {"Der",     {"y^3", "y"},  "3y^2"},
    }, call, printed);
}

// Homogenized fills each term up to the top degree with its first argument: in x^3 + xy + 1 the
// term xy gains one y and 1 becomes y^3. Several polynomials give a list. SubstPoly replaces all
// indeterminates at once: swapping x and y turns x^2y into xy^2, where one replacement after the
// other would end in x^3. If an indeterminate is listed twice the last pair counts, so x = 2 gives
// 4y.
TEST_F(PolyBuiltins, derivatives_homogenisation_substitution)
{
    use("Use R ::= Q[x,y], DegLex;");
    run_cases({
        {"Der",         {"x^3", "x"},        "3x^2"},
        {"Der",         {"5", "x"},          "0"},
        {"Der",         {"x^3", "[x, y]"},   "ERROR: BAD_PARAMS"},
        {"Der",         {"x^3", "x^2"},      "ERROR: EXPECTED_INDET"},
        {"Der",         {"x^3"},             "ERROR: BAD_PARAMS_NUM"},
        {"Homogenized", {"y", "x^3 + x*y + 1"}, "x^3 + xy^2 + y^3"},
        {"Homogenized", {"y", "x^2", "x + 1"},  "[x^2, x + y]"},
        {"Homogenized", {"y", "x^2", "\"a\""},  "ERROR: BAD_PARAMS"},
        {"Homogenized", {"y"},                  "ERROR: BAD_PARAMS_NUM"},
        {"SubstPoly",   {"x^2*y", "[[x, y], [y, x]]"}, "xy^2"},
        {"SubstPoly",   {"x^2*y", "[[x, 1], [y, 2]]"}, "2"},
        {"SubstPoly",   {"x^2*y", "[[x, y + 1], [x, 2]]"}, "4y"},
        {"SubstPoly",   {"x^2*y", "[x]"},            "ERROR: NOT_A_SUBST"},
        {"SubstPoly",   {"x^2*y", "3"},              "ERROR: EXPECTED_LIST"},
        {"SubstPoly",   {"x^2*y", "[[x^2, 1]]"},     "ERROR: EXPECTED_INDET"},
        {"SubstPoly",   {"3", "[[x, 1]]"},           "ERROR: BAD_PARAMS"},
        {"DensePoly",   {"1", "2"},                  "ERROR: BAD_PARAMS_NUM"},
    }, call, printed);
}

// Division goes on only while the leading term can be divided: under DegLex y^2 leads y^2 + x and
// x does not divide it, so Mod keeps the whole polynomial, its x included. An exact case is xy + x
// = x(y + 1), with quotient x and remainder 0.
TEST_F(PolyBuiltins, division_operators)
{
    use("Use R ::= Q[x,y], DegLex;");
    run_cases({
        {"Mod",      {"y^2 + x", "x"},     "y^2 + x"},
        {"Div",      {"x*y + x", "y + 1"}, "x"},
        {"Mod",      {"x*y + x", "y + 1"}, "0"},
        {"Div",      {"x", "x - x"},       "ERROR: DIV_BY_ZERO"},
        {"Fraction", {"x^2 - y^2", "x + y"}, "x - y"},
        {"Fraction", {"6x", "3"},          "2x"},
    }, call, printed);
    // The integers are not a field, so division is refused even where it would be exact, as in 2x
    // by x.
    use("Use R ::= Z[x];");
    run_cases({
        {"Div", {"2x", "x"}, "ERROR: CANNOT_DIV"},
        {"Mod", {"2x", "x"}, "ERROR: CANNOT_DIV"},
    }, call, printed);
}

TEST_F(PolyBuiltins, powers_and_products)
{
    use("Use R ::= Q[x];");
    run_cases({{"Poly", {"(x + 1)^5"}, "x^5 + 5x^4 + 10x^3 + 10x^2 + 5x + 1"}}, call, printed);
    // Modulo 2 the middle term 2xy of the square vanishes.
    use("Use R ::= Z/(2)[x,y];");
    run_cases({{"Poly", {"(x + y)^2"}, "x^2 + y^2"}}, call, printed);
    // Modulo 6 two nonzero coefficients can multiply to zero: 2 * 3 = 6 = 0, so the product must
    // lose its term. 1073741824 is 2^30, and adding two such exponents gives 2^31, one more than a
    // signed 32-bit integer holds; the answer must be an ERROR and not a wrapped exponent.
    use("Use R ::= Z/(6)[x];");
    run_cases({
        {"Poly", {"(2x)*3"}, "0"},
        {"Poly", {"x^1073741824 * x^1073741824"}, "ERROR: TOO_BIG"},
        {"Poly", {"(x + 1)^1073741824 * x"}, "ERROR: TOO_BIG"},
    }, call, printed);
}

TEST_F(PolyBuiltins, casts_to_and_from_polynomials)
{
    use("Use R ::= Q[x,y];");
    run_cases({
        {"Poly", {"3"},        "3"},
        {"Poly", {"1/2"},      "1/2"},
        {"Poly", {"x", "2"},   "[x, 2]"},
    }, call, printed);
    // The inverse of 2 modulo 5 is 3, since 2 * 3 = 6 = 1, and it is printed as -2, the
    // representative nearest zero. 5 is 0 here, so 1/5 has no value.
    use("Use R ::= Z/(5)[x];");
    run_cases({
        {"Poly", {"1/2"},       "-2"},
        {"Poly", {"1/5"},       "ERROR: CANNOT_CAST"},
    }, call, printed);
}

/* Polynomials are ordered as power products, and only when both are terms. */
TEST_F(PolyBuiltins, order_of_terms)
{
    use("Use R ::= Q[x,y];");
    object *x = call("Poly", {"x"}), *y = call("Poly", {"y^2"}), *sum = call("Poly", {"x + 1"});
    EXPECT_EQ(ops_less(x, y), 1);
    EXPECT_EQ(ops_less(y, x), 0);
    // The answer 0 also stands for a refusal: sum has two terms and cannot be ordered, and only
    // the pending error tells this from a plain "not less".
    EXPECT_EQ(ops_less(sum, y), 0);
    EXPECT_EQ(printed(math_error_take()), "ERROR: CANNOT_COMPARE");
    EXPECT_EQ(ops_equal(x, x), 1);
    for (object *o : {x, y, sum}) object_release(o);
}

TEST_F(PolyBuiltins, moving_polynomials_between_q_and_z_mod_p)
{
    use("Use R ::= Q[x,y];");
    // The polynomial keeps the ring it was made in, so f stays over Q after the next definition
    // changes cur_ring.
    object *f = call("Poly", {"x^2/2 + 3y - 7"});
    use("Use S ::= Z/(7)[x,y,z];");
    EXPECT_EQ(printed(ops_qzp(f, cur_ring)), "-3x^2 + 3y");   /* 1/2 is 4 = -3, and 7 is 0 */
    object *g = call("Poly", {"6x + 1"});
    use("Use T ::= Q[x,y,z];");
    // The lift to Q takes residues from 0 to 6, so 6 stays 6, although the printer would show it
    // as -1 in Z/(7).
    EXPECT_EQ(printed(ops_zpq(g, cur_ring)), "6x + 1");
    EXPECT_EQ(printed(ops_qzp(g, cur_ring)), "ERROR: BAD_PARAMS");   /* not over Q */
    use("Use U ::= Q[x,y];");
    EXPECT_EQ(printed(ops_zpq(g, cur_ring)), "ERROR: BAD_PARAMS");   /* fewer indeterminates */
    object_release(f);
    object_release(g);
}

/* Fresh coefficients on the same power products; a zero draw drops its term. */
TEST_F(PolyBuiltins, randomized_keeps_the_power_products)
{
    // A field of three elements makes zero draws likely, so the rounds also meet results with
    // fewer terms.
    use("Use R ::= Z/(3)[x,y];");
    object *f = call("Poly", {"x^2 + y + 1"});
    for (int round = 0; round < 20; round++) {
        object *g = call("Randomized", {"x^2 + y + 1"});
        ASSERT_EQ(g->type, OBJ_POLY);
        // If every draw is zero the polynomial has no terms, its value is null and the loop is
        // skipped.
        for (const term *t = (const poly *)g->value; t; t = t->next) {
            bool found = false;
            // Each power product of g must occur in f; the reverse is not asked, because terms may
            // drop out.
            for (const term *s = (const poly *)f->value; s; s = s->next) found |= pp_equal(s->pp, t->pp) != 0;
            EXPECT_TRUE(found);
            EXPECT_FALSE(cur_ring->ops.is_zero(t->c));
        }
        object_release(g);
    }
    object_release(f);
    EXPECT_EQ(printed(call("Randomized", {"x - x"})), "0");
}

/* The casts out of polynomials and into them, with the details of their refusals. */
TEST_F(PolyBuiltins, casts_name_their_reason)
{
    use("Use R ::= Q[x,y];");
    ring *q_ring = cur_ring;
    struct cast_case { const char *name, *value; int target; const char *printed, *detail; };
    // Writing x - x + 5 keeps the constant a polynomial, so the cast starts from POLY. 2^40 is too
    // big for an INT but fits the big kind, which is why the same value is refused for one target
    // and accepted for the other.
    const cast_case cases[] = {
        {"x+1 to INT",     "x + 1",   OBJ_INT,    "ERROR: CANNOT_CAST", "to INT (non constant poly)"},
        {"x+1 to big INT", "x + 1",   OBJ_BIGINT, "ERROR: CANNOT_CAST", "to INT (non constant poly)"},
        {"x+1 to RAT",     "x + 1",   OBJ_RAT,    "ERROR: CANNOT_CAST", "to RAT (non constant poly)"},
        {"x to COEFF",     "x",       OBJ_COEFF,  "ERROR: CANNOT_CAST", "to COEFF (poly has degree > 1)"},
        {"5 to INT",       "x - x + 5", OBJ_INT,  "5", ""},
        {"0 to INT",       "x - x",   OBJ_INT,    "0", ""},
        {"2^40 to INT",    "x - x + 2^40", OBJ_INT, "ERROR: CANNOT_CAST", "to INT (integer too big)"},
        {"2^40 to big INT", "x - x + 2^40", OBJ_BIGINT, "1099511627776", ""},
        {"1/2 to big INT", "x - x + 1/2", OBJ_BIGINT, "ERROR: CANNOT_CAST", "POLY to INT"},
        {"1/2 to RAT",     "x - x + 1/2", OBJ_RAT, "1/2", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        object *value = call("Poly", {c.value});
        // Cleared first, so that the detail read below comes from this cast and a successful one
        // shows as empty.
        err_set_detail(nullptr);
        // The cast takes over the reference to value, so only its result is left to release.
        object *cast = object_cast(value, c.target, q_ring);
        // The text is copied at once, because err_detail is shared and later calls may replace it.
        std::string detail = err_detail && err_detail->text ? err_detail->text : "";
        EXPECT_EQ(printed(cast), c.printed);
        EXPECT_EQ(detail, c.detail);
    }
    object *x = call("Poly", {"x"});
    use("Use S ::= Z[x];");
    // x belongs to the ring over Q while cur_ring is now S, so the answer is null and the reason
    // waits as the pending error.
    EXPECT_EQ(object_take_as_poly(x, cur_ring), nullptr);   /* a cast would keep it as it is */
    EXPECT_EQ(printed(math_error_take()), "ERROR: RING_DEP");
    EXPECT_EQ(printed(call("Poly", {"1/2"})), "ERROR: CANNOT_CAST");
    EXPECT_STREQ(err_detail->text, "to POLY (coeffs are not in a field)");
    use("Use T ::= Z/(5)[x];");
    // A residue modulo 7 has no meaning in characteristic 5 and is refused, while 3 % 5 fits and
    // is printed as -2.
    EXPECT_EQ(printed(call("Poly", {"3 % 7"})), "ERROR: CANNOT_CAST");
    EXPECT_STREQ(err_detail->text, "to POLY (characteristic <> 7)");
    EXPECT_EQ(printed(call("Poly", {"3 % 5"})), "-2");
}

/* A coefficient word means something only in its own family: a constant of Q is not
 * reinterpreted as a residue. */
TEST_F(PolyBuiltins, constant_becomes_a_coefficient_only_in_its_own_family)
{
    use("Use R ::= Q[x];");
    object *half = call("Poly", {"x - x + 1/2"});
    use("Use S ::= Z/(7)[x];");
    // The cast uses up the reference it is given, so an extra one is passed here to keep half for
    // the second cast.
    object *refused = object_cast(object_ref(half), OBJ_COEFF, cur_ring);
    EXPECT_EQ(printed(refused), "ERROR: CANNOT_CAST");
    // Given its own ring, the same constant is accepted even though cur_ring is still S, and this
    // cast uses up the last reference.
    object *same = object_cast(half, OBJ_COEFF, half->ring);
    EXPECT_EQ(printed(same), "1/2");
}
