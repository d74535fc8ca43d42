// Ring definitions in the language: statements parsed and run through the ring commands,
// the rings they make, their errors, and the ring builtins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "algebra/indets.h"
#include "algebra/poly.h"
#include "algebra/ordering.h"
#include "algebra/ordering_value.h"
#include "algebra/pp.h"
#include "algebra/ring.h"
#include "interp/builtins/builtins.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/frontend.h"
#include "interp/values/named_list.h"
#include "interp/values/olist.h"
#include "interp/eval/ring_env.h"
#include "tests/algebra/algebra_fixture.h"
#include "tests/interp/eval/statement_fixture.h"

/* The whole interpreter once per process; each ERROR's message is its own code. */
class RingDefine : public ::testing::Test {
protected:
    // The environment outlives each test, so R or S may still be current from the one before.
    // Plain redefinition of the current ring is refused, hence the move to another ring first. Its
    // characteristic 7 is also what CoeffRing is expected to give below.
    void SetUp() override
    {
        algebra_init_once();
        run("Use Z/(7)[t];");   /* a known current ring that no test redefines */
    }
    // The pending error and the error context are global, so what a test leaves behind would show
    // up in the outcome of the next one.
    void TearDown() override
    {
        object_release(math_error_take());
        err_clear_context();
    }

    /* Parses one statement and runs its handler in the current ring. */
    static object *eval_text(const std::string &text) { return run_statement(text, cur_ring); }

    /* "" for the Null value, the error's code otherwise (with ": detail" when there is one). */
    static std::string run(const std::string &text)
    {
        object *result = eval_text(text);
        std::string outcome;
        if (result->type == OBJ_ERROR) {
            outcome = (const char *)result->value;
            if (err_detail && err_detail->text) outcome += std::string(": ") + err_detail->text;
        } else if (result != null_object) {
            // Any other value gets a fixed word, so a definition that wrongly returns something
            // cannot pass for the empty outcome.
            outcome = "value";
        }
        // The code and the detail are copied into the string by now. The context must be cleared
        // after that copy, and before the next statement, which would otherwise report a stale
        // detail.
        object_release(result);
        err_clear_context();
        return outcome;
    }

    /* The builtin called with the expression statements' trees as arguments (the parser
     * leaves calls for the evaluator to resolve). */
    static object *call(const char *name, std::initializer_list<const char *> args = {})
    {
        return call_builtin(name, args, cur_ring);
    }

    // Returns a borrowed pointer, null when the name is not bound. It holds only while the
    // environment keeps that ring, so tests ask again after redefining a name.
    static ring *named(const char *name)
    {
        ring *r = env_find_ring(name);
        if (r) ring_release(r);   /* ENV keeps it */
        return r;
    }
};

TEST_F(RingDefine, DefaultsOfAPolynomialRing)
{
    ASSERT_EQ(run("Use R ::= Q[x,y,z];"), "");
    ring *r = named("R");
    ASSERT_EQ(r, cur_ring);
    EXPECT_EQ(r->nvars, 3);
    EXPECT_EQ(r->char_code, CHAR_Q);
    EXPECT_EQ(r->coeff_ring, ring_q);
    EXPECT_EQ(r->ord_code, ORD_DEGREVLEX);
    // Module order 1 is ToPos, the default, and 2 is PosTo.
    EXPECT_EQ(r->module_order, 1);
    EXPECT_EQ(r->level, 1);
    for (int i = 1; i <= 3; i++) EXPECT_EQ(r->weights[i], 1);
    EXPECT_EQ(r->weight_matrix->count, 1);
    EXPECT_EQ(r->term_cmp, term_cmp_degrevlex);
}

TEST_F(RingDefine, ModifiersSetOrderingWeightsModuleOrderAndLevel)
{
    ASSERT_EQ(run("S ::= Q[x,y,z], DegLex, PosTo, Level(3), Weights(1,2,3);"), "");
    ring *s = named("S");
    EXPECT_EQ(s->ord_code, ORD_DEGLEX);
    EXPECT_EQ(s->module_order, 2);
    EXPECT_EQ(s->level, 3);
    EXPECT_EQ(s->weights[3], 3);
    // Entry 0 of the weights keeps their sum, 1 + 2 + 3 = 6, as entry 0 of a power product keeps
    // the degree.
    EXPECT_EQ(s->weights[0], 6);
    ASSERT_EQ(run("S ::= Q[x[1..3], y], Elim(x);"), "");
    s = named("S");
    EXPECT_EQ(s->ord_code, ORD_ELIM);
    // A group name stands for all its members, so Elim(x) covers x[1..3]. The bounds count from 0
    // and include the end: 0 to 2, with y at 3 left out.
    EXPECT_EQ(s->elim_start, 0);
    EXPECT_EQ(s->elim_end, 2);
    ASSERT_EQ(run("S ::= Q[x,y,z,w], Elim(y..z), Lex;"), "");   /* the later ordering wins */
    EXPECT_EQ(named("S")->ord_code, ORD_LEX);
    // Lex is compared without a matrix, so nothing of the overridden Elim may remain here.
    EXPECT_EQ(named("S")->ordering, nullptr);
}

TEST_F(RingDefine, ErrorsOfDefinitions)
{
    // Several cases sit just past a limit: 32768 is one above the largest modulus, Level(4)
    // exceeds the three indeterminates, and 200 * 200 subscripts make 40000 indeterminates. The
    // range y..x[1] runs backwards because y comes after the whole x group.
    struct { const char *statement, *outcome; } cases[] = {
        {"S ::= Z/(32768)[x];",         "BAD_CHAR: 32768"},
        {"S ::= Q[x,x];",               "ALREADY_DEF_INDET: x"},
        {"S ::= Q[x[3..1]];",           "BAD_RANGE"},
        {"S ::= Q[x[1..200,1..200]];",  "TOO_MANY_INDETS"},
        {"S ::= Q[x[1..2000000000]];",  "TOO_MANY_INDETS"},
        {"S ::= Z/(7);",                "RING_NO_INDETS"},
        {"S ::= Q[x,y,z], Level(4);",   "WRONG_LEVEL: 4"},
        {"S ::= Q[x,y,z], Weights(1,2);", "BAD_PARAMS_NUM"},
        {"S ::= Q[x,y,z], Weights(1,0,2);", "BAD_WEIGHTS"},
        {"S ::= Q[x,y], Elim(w);",      "UNDEF_INDET"},
        {"S ::= Q[x[1..3],y], Elim(y..x[1]);", "BAD_RANGE"},
        {"S ::= Q[x,y], Elim(x, y);",   "BAD_PARAMS_NUM: for operator Elim"},
        {"S ::= NoSuchRing[x];",        "UNDEF_RING: NoSuchRing"},
        {"S ::= Q[x], Frobnicate(2);",  "BAD_PARAMS"},
        {"S ::= Q[x], ToPos, Xel, Mat;", "UNKN_RING_ANN"},
        {"Use NoSuchRing;",             "UNDEF_RING: NoSuchRing"},
        {"Use Q;",                      "RING_NO_INDETS"},
    };
    // S may be a ring from an earlier test or unbound. Comparing pointers covers both, since a
    // failed definition must leave even an unbound name alone.
    ring *before = named("S");
    for (auto c : cases) EXPECT_EQ(run(c.statement), c.outcome) << c.statement;
    EXPECT_EQ(named("S"), before);   /* a failed definition replaces nothing */
    ASSERT_EQ(run("R ::= Q[x];"), "");
    // A polynomial ring cannot serve as the coefficients of another one, and a ring defined by
    // naming an existing one takes no modifiers.
    EXPECT_EQ(run("S ::= R[y];"), "BAD_BASERING");
    EXPECT_EQ(run("Use R ::= R, Lex;"), "RING_ILLEGAL_MODIFIER");
}

/* The statement with the modulus literal of its Z/(...) replaced by text (negative
 * literals are written as a sign change, which only the evaluator computes). */
static std::string run_with_modulus(const char *modulus)
{
    // Parses a valid statement first and then edits its tree, because a negative modulus would not
    // come out of the parser as a single literal.
    node *tree = parse_one_statement("S ::= Z/(1)[x];");
    // The path goes from the statement to the ring expression, from there to its coefficients
    // Z/(1), and then to the modulus.
    node *literal = tree->children[1]->children[1]->children[0];
    // The node owns its text, so the old string is freed and the new one is a copy that node_free
    // can release.
    string_free(literal->text);
    literal->text = string_dup(modulus);
    object *result = builtin_handlers[tree->op](tree, cur_ring);
    node_free(tree);
    std::string outcome;
    // Only the code is reported here, without the detail that run appends.
    if (result->type == OBJ_ERROR) outcome = (const char *)result->value;
    object_release(result);
    err_clear_context();
    return outcome;
}

TEST_F(RingDefine, NegativeModuliSelectTheMachineFamilies)
{
    struct { const char *modulus; int code; } cases[] = {
        {"-1", CHAR_SHORT_INT}, {"-2", CHAR_SHORT_RAT}, {"-3", CHAR_SHORT_DOUBLE},
    };
    for (auto c : cases) {
        ASSERT_EQ(run_with_modulus(c.modulus), "") << c.modulus;
        EXPECT_EQ(named("S")->char_code, c.code);
        EXPECT_NE(named("S")->ops.mul, nullptr);
    }
    // The first value past the three families is refused, and so is one far below.
    for (const char *modulus : {"-4", "-32768"}) EXPECT_EQ(run_with_modulus(modulus), "BAD_CHAR") << modulus;
}

TEST_F(RingDefine, CharacteristicCodesOfTheCoefficients)
{
    // Modulus 0 selects Q and 1 selects Z. The largest modulus, 32767 = 7 * 4681, is accepted
    // although it is not prime. CoeffRing gives the 7 of the current ring set in SetUp.
    struct { const char *statement; int code; } cases[] = {
        {"S ::= Z/(32767)[x];", 32767}, {"S ::= Z/(0)[x];", CHAR_Q}, {"S ::= Z/(1)[x];", CHAR_Z},
        {"S ::= CoeffRing[x];", 7}, {"S ::= Z[x];", CHAR_Z},
    };
    for (auto c : cases) {
        ASSERT_EQ(run(c.statement), "") << c.statement;
        ring *s = named("S");
        EXPECT_EQ(s->char_code, c.code) << c.statement;
        EXPECT_NE(s->ops.add, nullptr) << c.statement;
    }
}

/* A ring defined from another's name holds its own reference: the start-up rings and a
 * redefined current ring survive. */
TEST_F(RingDefine, RedefiningKeepsEveryRingAlive)
{
    // The start-up rings are shared by the whole process. Three rounds of failing definitions must
    // leave their counts unchanged, so a reference lost or kept on the error path shows as a
    // difference.
    int z_count = ring_z->refcount, q_count = ring_q->refcount;
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(run("Use S ::= Q;"), "RING_NO_INDETS");
        EXPECT_EQ(run("S ::= Z;"), "RING_NO_INDETS");
    }
    EXPECT_EQ(ring_z->refcount, z_count);
    EXPECT_EQ(ring_q->refcount, q_count);
    ASSERT_EQ(run("Use R ::= Q[x,y];"), "");
    ring *r = cur_ring;
    int count = r->refcount;
    // Binding R to itself must take the new reference before the old one is dropped, or the ring
    // could die in between. The same pointer with the same count shows that both steps balance.
    EXPECT_EQ(run("Use R ::= R;"), "");
    EXPECT_EQ(cur_ring, r);
    EXPECT_EQ(r->refcount, count);
    EXPECT_EQ(run("R ::= Q[a];"), "CANNOT_RED_CURR_RING: R");
    EXPECT_EQ(run("Use R ::= Q[a];"), "");   /* the old R goes, the new one is current */
    // The old pointer r may dangle from here on, so the checks go through cur_ring.
    EXPECT_EQ(cur_ring->nvars, 1);
    EXPECT_EQ(named("R"), cur_ring);
}

TEST_F(RingDefine, BuiltinsInspectRings)
{
    ASSERT_EQ(run("Use R ::= Q[x,y,z], PosTo;"), "");
    auto int_of = [](const char *name, std::initializer_list<const char *> args) {
        object *v = call(name, args);
        // -99 marks a result that is not an integer, which no expected value equals.
        int n = v->type == OBJ_INT ? (int)v->value : -99;
        object_release(v);
        return n;
    };
    // Defined without Use, S leaves R current, so calls without arguments answer for R and its
    // three indeterminates.
    ASSERT_EQ(run("S ::= Z/(32003)[a,b];"), "");
    EXPECT_EQ(int_of("NumIndets", {}), 3);
    EXPECT_EQ(int_of("Characteristic", {}), 0);
    EXPECT_EQ(int_of("Characteristic", {"S"}), 32003);
    EXPECT_EQ(int_of("NumIndets", {"S"}), 2);
    object *pos_to = call("IsPosTo", {"R"});
    EXPECT_EQ(pos_to->type, OBJ_BOOL);
    EXPECT_EQ(pos_to->value, 1);
    object_release(pos_to);
    object *to_pos = call("IsToPos", {"S"});
    EXPECT_EQ(to_pos->value, 1);
    object_release(to_pos);
    object *limits = call("VemraLimits");
    ASSERT_EQ(limits->type, OBJ_RECORD);
    object *max_char = env_get((named_list)limits->value, "MaxChar");
    EXPECT_EQ(max_char->value, 32767);
    // The field is released on its own, besides the record it was read from.
    object_release(max_char);
    object_release(limits);
    object *ord = call("Ord");
    ASSERT_EQ(ord->type, OBJ_MAT);
    olist *rows = (olist *)ord->value;
    // The ordering matrix is square, with one row for each of the three indeterminates.
    EXPECT_EQ(rows->count, 3);
    object_release(ord);
    object *coefficients_only = call("Ord", {"Q"});
    // Builtins return errors as values, whose text is the code.
    EXPECT_EQ(std::string((const char *)coefficients_only->value), "NON_POLY_RING");
    object_release(coefficients_only);
    object *missing = call("NumIndets", {"NoSuchRing"});
    EXPECT_EQ(std::string((const char *)missing->value), "UNDEF_RING");
    object_release(missing);
}

TEST_F(RingDefine, OrderingMatricesFromValues)
{
    // Builds a list of row lists, filled from index 1. The entries are not released singly:
    // olist_free on the outer list is their only release.
    auto rows_of = [](std::initializer_list<std::initializer_list<int>> entries) {
        olist *rows = olist_new((int)entries.size());
        int i = 1;
        for (auto row : entries) {
            olist *list = olist_new((int)row.size());
            int j = 1;
            for (int v : row) olist_put(list, j++, object_new_integer(v));
            olist_put(rows, i++, object_new_list(list));
        }
        return rows;
    };
    // The rows (1, 1) and (1, 1) have determinant 0, so they cannot order anything. The entry
    // limits are not symmetric: 32768 is refused while -32768 passes.
    struct { std::initializer_list<std::initializer_list<int>> rows; const char *error; } cases[] = {
        {{{1, 0}, {-1, 1}}, ""},
        {{{1, 1}, {1, 1}}, "ORD_MAT_SINGULAR"},
        {{{32768, 0}, {0, 1}}, "LARGE_ORD_MAT_ENTRY"},
        {{{-32768, 0}, {0, 1}}, ""},   /* accepted with the warning */
    };
    for (auto &c : cases) {
        olist *rows = rows_of(c.rows);
        ordmat *m = ordmat_from_matrix(rows, 2);
        object *error = math_error_take();
        EXPECT_EQ(error ? std::string((const char *)error->value) : "", c.error);
        // Exactly one of matrix and error must be there: a refusal without an error, or a matrix
        // with one, fails.
        EXPECT_EQ(m == nullptr, error != nullptr);
        object_release(error);
        ordmat_free(m);
        olist_free(rows);
    }
}

TEST_F(RingDefine, IndeterminatesByNumberNameAndGroup)
{
    ASSERT_EQ(run("Use R ::= Q[x[1..3], y];"), "");
    auto index_of = [](object *v) {
        // poly_indet_index counts from 0 while Indet and IndetIndex count from 1, so Indet(4) is
        // expected at 3. A value that is not a polynomial gives -1.
        int i = v->type == OBJ_POLY ? poly_indet_index((const poly *)v->value, cur_ring) : -1;
        object_release(v);
        return i;
    };
    auto error_of = [](object *v) {
        std::string outcome = v->type == OBJ_ERROR ? (const char *)v->value : "no error";
        if (err_detail && err_detail->text) outcome += std::string(": ") + err_detail->text;
        object_release(v);
        err_clear_context();
        return outcome;
    };
    EXPECT_EQ(index_of(call("Indet", {"4"})), 3);
    EXPECT_EQ(error_of(call("Indet", {"0"})), "UNDEF_INDET: #0");
    EXPECT_EQ(error_of(call("Indet", {"5"})), "UNDEF_INDET: #5");
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits. The search at position 0 tests
    // only the start of the outcome, leaving the detail open.
    EXPECT_EQ(error_of(call("Indet", {"4294967297"})).rfind("CANNOT_CAST", 0), 0u);   /* never #1 */
    object *index = call("IndetIndex", {"x[2]"});
    EXPECT_EQ(index->value, 2);
    object_release(index);
    // The name comes without its subscripts, which IndetInd gives as a list.
    object *name = call("IndetName", {"x[2]"});
    EXPECT_STREQ((const char *)name->value, "x");
    object_release(name);
    object *subs = call("IndetInd", {"x[3]"});
    ASSERT_EQ(subs->type, OBJ_LIST);
    EXPECT_EQ(((olist *)subs->value)->count, 1);
    // The element is borrowed from the list and goes with it, so it gets no release.
    EXPECT_EQ(olist_get((olist *)subs->value, 1)->value, 3);
    object_release(subs);
    object *group = call("IndetName", {"x"});   /* a group is no indeterminate */
    EXPECT_EQ(group->type, OBJ_ERROR);
    object_release(group);
    err_clear_context();
    node *statement = parse_one_statement("x;");
    // Runs the handler of the expression below the statement, so the group's value comes back to
    // be inspected: a list of x[1], x[2] and x[3].
    object *members = builtin_handlers[statement->children[0]->op](statement->children[0], cur_ring);
    node_free(statement);
    ASSERT_EQ(members->type, OBJ_LIST);
    EXPECT_EQ(((olist *)members->value)->count, 3);
    object_release(members);
}
