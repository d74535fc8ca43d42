// Tests of the printer: node trees printed on an output-string device, compared as text.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "algebra/bignum.h"
#include "interp/values/convert.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/ops/opmap.h"
#include "interp/eval/panel.h"
#include "interp/print/printer.h"
#include "interp/base/strings.h"
#include "tests/interp/interpreter_fixture.h"

namespace {

/* Atoms the trees below use; the builtin registration normally makes them. */
const char *const atom_names[] = {
    " SHORT_INT", " LONG_INT", " SHORT_DOUBLE", " SHORT_RAT", " LONG_RAT", " ZP", " FLOAT",
    " DOUBLE", " MONOMIAL", " POLY", " TERM", " POW", " INDET", " INDET_DECL", " INDET_INFO",
    " RATFUN", " ZPVALUE", " COCOLON", " SUM", " SUBTRACT", " MULT", " PARENTHESIS", "Record",
    "Mat", "Module", "Var", " FUN_APPL", " EVAL", " ASSIGN", " IF", "Cond", " FOR", " FOREACH",
    " WHILE", " USING", " REPEAT", " COMMANDS", " SKIP", " DEFINE", " Program2", " BUILTIN",
    "Return", "Null", " DOTS", " ERROR", " TERROR", "Tagged", "TAGGED", "INT", "EEE", " PAIR",
    " MEM_STAT", " POLY_RING", " ZMod", " DEFINE_AND_USE", " RING_MODIFIERS", "DegLex",
    " ALL", "Source", "Comp", " RecordComp", " CHANGE_SIGN", "IsLE", "NewLine", " DASHES",
    "NULL", "RAT", "STRING", " ZPMK", " CARTESIAN",
};

// Gives each test an empty string device and the same printer settings. A test builds a tree or a
// value, hands it to show or show_value, which consume it, and compares the text. The indentation
// option, indent_column and the error context are global, so they are reset around each test.
struct Printer : ::testing::Test {
    // Owned by the fixture and replaced by taken, so a test must not keep a copy of this pointer
    // across a call of show, show_value or taken.
    device *dev = nullptr;

    // The order matters: the interpreter and the node atoms come first, then the names the trees
    // use, and print_init_table last, when those names have their ids.
    static void SetUpTestSuite()
    {
        interpreter_start_once();
        node_atoms_init();
        if (!panel_general) panels_init();   /* a second set would orphan the first */
        // Names that start-up has already registered keep their ids; only the missing ones are
        // added.
        for (const char *name : atom_names)
            if (op_map_lookup(PKG_BUILTIN, name) == not_found_id) op_map_add(PKG_BUILTIN, name, -1);
        print_init_table();
    }

    void SetUp() override
    {
        dev = dev_new_ostring("test", PROTO_VEMRAL);
        print_set_indentation(0);
        panel_set_option(panel_general, opt_no_error_context, 0);
        indent_column = 0;
    }

    void TearDown() override
    {
        dev_release(dev);
        // Tests that set err_statement leave the tree there, and this call drops it together with
        // the detail, so the next error printed does not show them.
        err_clear_context();
        print_set_indentation(0);
        panel_set_option(panel_general, opt_no_error_context, 0);   /* the suites after it print contexts */
    }

    /* Prints the tree the way the top level does, frees it and returns the text. */
    std::string show(node *n)
    {
        print_tree_indented(dev, n, 0);
        node_free(n);
        return taken();
    }

    /* Prints a value as the top level does, releases it and returns the text. */
    std::string show_value(object *obj)
    {
        object_print(obj, dev);
        object_release(obj);
        return taken();
    }

    // The text is copied out before its device is released, and a new device takes its place. Each
    // call therefore returns just what was printed since the last one, which lets a test print
    // several times.
    std::string taken()
    {
        std::string text = dev_ostring_text(dev);
        dev_release(dev);
        dev = dev_new_ostring("test", PROTO_VEMRAL);
        return text;
    }
};

// An unknown name fails the test at this point, with the name in the message, instead of as a
// puzzling difference in the printed text. A new atom for the trees has to come from start-up or
// be added to atom_names.
int atom(const char *name)
{
    int id = op_map_lookup(PKG_BUILTIN, name);
    EXPECT_NE(id, not_found_id) << name;
    return id;
}

// The children pass to the new node and are freed with it, so a tree is released through its root
// alone. The array is on the stack and holds 16 pointers: a call may give at most 16 children, and
// node_new must not keep the array itself.
node *mk(const char *name, std::initializer_list<node *> children = {})
{
    node *array[16];
    int count = 0;
    for (node *c : children) array[count++] = c;
    return node_new(atom(name), count, count ? array : nullptr, nullptr);
}

// Bare text that prints without quotes, as names, digits and exponents need; node_string makes the
// quoted kind.
node *lit(const char *text) { return node_literal(text); }
node *var(const char *name) { return mk("Var", {lit(name)}); }
// The sign belongs to the text, so num("-1") is one number node, while \" CHANGE_SIGN\" around
// num("1") is an operator applied to a number.
node *num(const char *text) { return mk(" SHORT_INT", {lit(text)}); }
node *list(std::initializer_list<node *> children = {}) { return mk(" LIST", children); }

/* x^e of one indeterminate, optionally subscripted. */
node *power(const char *indet, const char *exponent) { return mk(" POW", {mk(" INDET", {lit(indet)}), lit(exponent)}); }
// Without powers the \" TERM\" child is left out, which makes the monomial a constant. The printer
// needs that difference: a coefficient 1 is dropped before x but has to be written when it stands
// alone.
node *monomial(node *coefficient, std::initializer_list<node *> powers)
{
    if (powers.size() == 0) return mk(" MONOMIAL", {coefficient});
    return mk(" MONOMIAL", {coefficient, mk(" TERM", powers)});
}

/* --- numbers ---------------------------------------------------------------------------- */

struct number_case {
    const char *name;
    const char *atom;
    const char *first, *second;   /* second: denominator or residue, null for one-text numbers */
    // 0 prints the number plainly, 1 as a later summand with its sign set off by a blank, 2 as the
    // leading coefficient and 3 as a later one. The two coefficient modes leave out a 1, so -1
    // gives "-1", "- 1", "-" and "- " in turn.
    int mode;
    const char *expected;
};

// For \" ZP\" the first text is the modulus and the second the residue, shown by its
// representative nearest zero: modulo 7, 3 stays 3, but 4 prints as 4 - 7 = -3 and 6 as -1. Modulo
// 2 the residue 1 stays 1. The unit rule of the coefficient modes applies after this step, so 6
// modulo 7 as a leading coefficient is just "-".
const number_case number_cases[] = {
    {"int plain",                 " SHORT_INT", "5",   nullptr, 0, "5"},
    {"int summand",               " SHORT_INT", "5",   nullptr, 1, "+ 5"},
    {"negative int summand",      " SHORT_INT", "-5",  nullptr, 1, "- 5"},
    {"negative int plain",        " SHORT_INT", "-5",  nullptr, 0, "-5"},
    {"negative int lead coeff",   " SHORT_INT", "-5",  nullptr, 2, "-5"},
    {"one as lead coeff",         " SHORT_INT", "1",   nullptr, 2, ""},
    {"one as later coeff",        " SHORT_INT", "1",   nullptr, 3, "+ "},
    {"minus one as lead coeff",   " SHORT_INT", "-1",  nullptr, 2, "-"},
    {"minus one as later coeff",  " SHORT_INT", "-1",  nullptr, 3, "- "},
    {"minus one plain",           " SHORT_INT", "-1",  nullptr, 0, "-1"},
    {"one as summand",            " SHORT_INT", "1",   nullptr, 1, "+ 1"},
    {"big int",                   " LONG_INT",  "-123456789012345678901234567890", nullptr, 3,
                                  "- 123456789012345678901234567890"},
    {"decimal",                   " SHORT_DOUBLE", "1.5", nullptr, 0, "1.5"},
    {"rational",                  " SHORT_RAT", "1",   "2",  0, "1/2"},
    {"negative rational summand", " LONG_RAT",  "-3",  "4",  1, "- 3/4"},
    {"rational over one",         " LONG_RAT",  "5",   "1",  0, "5"},
    {"rational unit coeff",       " SHORT_RAT", "-1",  "1",  2, "-"},
    {"rational half coeff",       " SHORT_RAT", "1",   "2",  2, "1/2"},
    {"zp small residue",          " ZP",        "7",   "3",  0, "3"},
    {"zp large residue",          " ZP",        "7",   "4",  0, "-3"},
    {"zp large residue summand",  " ZP",        "7",   "4",  1, "- 3"},
    {"zp minus one later coeff",  " ZP",        "7",   "6",  3, "- "},
    {"zp minus one lead coeff",   " ZP",        "7",   "6",  2, "-"},
    {"zp one later coeff",        " ZP",        "7",   "1",  3, "+ "},
    {"zp zero summand",           " ZP",        "7",   "0",  1, "+ 0"},
    {"zp mod 2",                  " ZP",        "2",   "1",  0, "1"},
    {"zp big prime",              " ZP",        "4294967291", "4294967290", 0, "-1"},
};

TEST_F(Printer, numbers_in_every_mode)
{
    for (const auto &c : number_cases) {
        SCOPED_TRACE(c.name);
        node *n = c.second ? mk(c.atom, {lit(c.first), lit(c.second)}) : mk(c.atom, {lit(c.first)});
        // Called directly because show prints whole trees and offers no way to choose the mode.
        print_number(dev, n, c.mode);
        node_free(n);
        EXPECT_EQ(taken(), c.expected);
    }
}

TEST_F(Printer, number_values)
{
    // The node's texts are printed as they stand; bringing 5 modulo 7 to -2 happens before the
    // node is made, as the zmod value near the end of the first transcript test shows.
    EXPECT_EQ(show(mk(" ZPVALUE", {lit("-2"), lit("7")})), "-2 % 7");
    EXPECT_EQ(show(mk(" FLOAT", {lit("1.500000")})), "1.500000");
    EXPECT_EQ(show(mk(" DOUBLE")), "DOUBLE");
    EXPECT_EQ(show(mk("INT")), "INT");
}

/* --- polynomials ------------------------------------------------------------------------- */

TEST_F(Printer, polynomials)
{
    /* x^2 + 2xy - y + 1 */
    EXPECT_EQ(show(mk(" POLY", {monomial(num("1"), {power("x", "2")}),
                                monomial(num("2"), {power("x", "1"), power("y", "1")}),
                                monomial(num("-1"), {power("y", "1")}),
                                monomial(num("1"), {})})),
              "x^2 + 2xy - y + 1");
    /* -x^3 - 3x */
    EXPECT_EQ(show(mk(" POLY", {monomial(num("-1"), {power("x", "3")}),
                                monomial(num("-3"), {power("x", "1")})})),
              "-x^3 - 3x");
    // An empty sum is the zero polynomial and must still print something.
    EXPECT_EQ(show(mk(" POLY")), "0");
    // With no indeterminate after it, the coefficient 1 is written out; the leading coefficient
    // mode alone would give an empty text here.
    EXPECT_EQ(show(mk(" POLY", {monomial(num("1"), {})})), "1");
    EXPECT_EQ(show(mk(" POLY", {monomial(num("-1"), {})})), "-1");
    /* over Z/(7): 6x + 3 shows the symmetric residues */
    EXPECT_EQ(show(mk(" POLY", {monomial(mk(" ZP", {lit("7"), lit("6")}), {power("x", "1")}),
                                monomial(mk(" ZP", {lit("7"), lit("3")}), {})})),
              "-x + 3");
    /* a subscripted indeterminate and an exponent 0 factor, which prints nothing */
    node *indexed = mk(" POW", {mk(" INDET", {lit("x"), lit("1"), lit("2")}), lit("3")});
    EXPECT_EQ(show(mk(" POLY", {monomial(mk(" SHORT_RAT", {lit("1"), lit("2")}),
                                         {indexed, power("y", "0")})})),
              "1/2x[1,2]^3");
}

// The shape of each side decides about brackets. A sum gets them above or below the line, and so
// does the product xy below it, while a single power or a constant stands bare, as in x/2.
TEST_F(Printer, rational_functions)
{
    node *x_plus_1 = mk(" POLY", {monomial(num("1"), {power("x", "1")}), monomial(num("1"), {})});
    node *xy = mk(" POLY", {monomial(num("1"), {power("x", "1"), power("y", "1")})});
    EXPECT_EQ(show(mk(" RATFUN", {x_plus_1, xy})), "(x + 1)/(xy)");

    node *x = mk(" POLY", {monomial(num("1"), {power("x", "1")})});
    EXPECT_EQ(show(mk(" RATFUN", {x, mk(" POLY", {monomial(num("2"), {})})})), "x/2");

    node *one = mk(" POLY", {monomial(num("1"), {})});
    node *x_squared = mk(" POLY", {monomial(num("3"), {power("x", "2")})});
    EXPECT_EQ(show(mk(" RATFUN", {one, x_squared})), "1/3x^2");

    node *y = mk(" POLY", {monomial(num("1"), {power("y", "1")})});
    node *x_minus_1 = mk(" POLY", {monomial(num("1"), {power("x", "1")}), monomial(num("-1"), {})});
    EXPECT_EQ(show(mk(" RATFUN", {y, x_minus_1})), "y/(x - 1)");
}

TEST_F(Printer, value_of_another_ring)
{
    // The ring comes first in the tree as in the text. The exponent 1 of a is not written, the 2
    // of b is.
    node *ab2 = mk(" POLY", {monomial(num("1"), {power("a", "1"), power("b", "2")})});
    EXPECT_EQ(show(mk(" COCOLON", {lit("S"), ab2})), "S :: ab^2");
}

/* --- lists, records, matrices, tags --------------------------------------------------------- */

node *sample_record()
{
    // Builds a new tree at each call, because show frees the one it prints.
    return mk("Record", {node_bind("A", node_string("x")), node_bind("B", num("1"))});
}

TEST_F(Printer, lists_and_records)
{
    EXPECT_EQ(show(list({num("1"), node_string("a"), node_bool(1), list(), sample_record()})),
              "[1, \"a\", TRUE, [ ], Record[A = \"x\", B = 1]]");
    EXPECT_EQ(show(mk("Record")), "Record[ ]");
    // atom_ideal is already an id, so the node is made directly, without the lookup in mk. An
    // empty call keeps round brackets with nothing between them, unlike the empty list and record
    // with their blank.
    EXPECT_EQ(show(node_new(atom_ideal, 0, nullptr, nullptr)), "Ideal()");
    // The node_noindent wrapper leaves no trace in the text; it affects line breaks alone.
    EXPECT_EQ(show(mk("Module", {node_noindent(list({num("1"), num("2")}))})), "Module([1, 2])");
}

TEST_F(Printer, strings_lose_quotes_only_at_the_top)
{
    EXPECT_EQ(show(node_string("top")), "top");
    EXPECT_EQ(show(list({node_string("in")})), "[\"in\"]");
    EXPECT_EQ(show(node_string("x\"y")), "x\"y");
    // A quote inside the string is written as it is, without an escape, also where the string
    // itself is quoted.
    EXPECT_EQ(show(list({node_string("x\"y")})), "[\"x\"y\"]");
}

TEST_F(Printer, empty_node_prints_nothing)
{
    // A null tree counts as printed: the result is 1 and the device stays empty.
    EXPECT_EQ(print_tree_indented(dev, nullptr, 0), 1);
    EXPECT_EQ(taken(), "");
}

TEST_F(Printer, indentation_breaks_sequences)
{
    print_set_indentation(1);
    // Each entry starts a line two blanks further in, and the closing bracket stays behind the
    // last entry instead of taking its own line.
    EXPECT_EQ(show(list({num("1"), num("2"), num("3")})), "[\n  1,\n  2,\n  3]");
    EXPECT_EQ(show(list({list({num("1")}), list({num("2")})})), "[\n  [\n    1],\n  [\n    2]]");
    EXPECT_EQ(show(sample_record()), "Record[\n  A = \"x\",\n  B = 1]");
    EXPECT_EQ(show(list()), "[ ]");
    // Each level must take back the two blanks it added. A column left over would shift whatever
    // is printed next.
    EXPECT_EQ(indent_column, 0);
    /* the indeterminates of a polynomial leave the column alone */
    node *poly = mk(" POLY", {monomial(num("1"), {power("x", "2")}), monomial(num("1"), {})});
    EXPECT_EQ(show(list({poly, num("2")})), "[\n  x^2 + 1,\n  2]");
    /* a " NOINDENT" child prints on one line and the option comes back on */
    EXPECT_EQ(show(list({node_noindent(list({num("1"), num("2")}))})), "[\n  [1, 2]]");
    EXPECT_TRUE(print_indentation_on());
}

node *sample_matrix()
{
    // The rows are wrapped in node_noindent so that they stay on one line when Indentation is on.
    return mk("Mat", {list({node_noindent(list({num("1"), num("2")})),
                            node_noindent(list({num("3"), num("4")}))})});
}

TEST_F(Printer, matrices_one_row_a_line)
{
    // Rows get their own lines even with Indentation off. This layout belongs to a list inside
    // Mat: without rows it prints "[]" with no blank, and a child that is not a list, such as the
    // variable below, prints as an ordinary argument.
    EXPECT_EQ(show(sample_matrix()), "Mat([\n  [1, 2],\n  [3, 4]\n])");
    EXPECT_EQ(show(mk("Mat", {list()})), "Mat([])");
    EXPECT_EQ(show(mk("Mat")), "Mat()");
    EXPECT_EQ(show(mk("Mat", {var("M")})), "Mat(M)");
    /* the same with Indentation on: rows stay whole, two blanks in from the column */
    print_set_indentation(1);
    EXPECT_EQ(show(list({sample_matrix()})), "[\n  Mat([\n    [1, 2],\n    [3, 4]\n  ])]");
}

TEST_F(Printer, tags_and_types_print_as_calls)
{
    EXPECT_EQ(show(mk("Tagged", {num("3"), node_string("x")})), "Tagged(3, \"x\")");
    EXPECT_EQ(show(mk("TAGGED", {node_string("x")})), "TAGGED(\"x\")");
    // A Null without children prints as a bare name, whereas an empty Mat keeps its brackets.
    EXPECT_EQ(show(mk("Null")), "Null");
}

TEST_F(Printer, calls_of_packages)
{
    // op_map_add returns a number within the package, and op_id joins it with the package to form
    // the id a node needs. Functions of the user package print without a prefix, those of another
    // package with it, as $mypkg.Twice.
    int user = op_map_add(PKG_USER, "UserF", 2);
    node *args[] = {num("1"), var("X")};
    EXPECT_EQ(show(node_new(op_id(PKG_USER, user), 2, args, nullptr)), "UserF(1, X)");

    int package = op_map_init("$mypkg");
    int twice = op_map_add(package, "Twice", 1);
    node *four[] = {num("4")};
    EXPECT_EQ(show(node_new(op_id(package, twice), 1, four, nullptr)), "$mypkg.Twice(4)");

    /* unresolved calls keep the written form, without blanks */
    EXPECT_EQ(show(mk(" FUN_APPL", {lit("F"), list({num("1"), num("2")})})), "F(1,2)");
    // With three children the first is the package; with two, the function name comes first. The
    // arguments are a list in both forms.
    EXPECT_EQ(show(mk(" FUN_APPL", {lit("$mypkg"), lit("Twice"), list({num("4")})})), "$mypkg.Twice(4)");
    EXPECT_EQ(show(mk(" FUN_APPL", {lit("G"), list()})), "G()");
}

/* --- panels ------------------------------------------------------------------------------------- */

node *option(const char *kind, node *kind_child, const char *name, const char *value, node *names = nullptr)
{
    // The kind is a node of its own, and in these trees the \" ENUM\" kind alone has a child. The
    // names of the choices, when given, become the fourth child of the option.
    node *kind_node = kind_child ? mk(kind, {kind_child}) : mk(kind);
    if (names) return mk(" OPTION", {kind_node, lit(name), lit(value), names});
    return mk(" OPTION", {kind_node, lit(name), lit(value)});
}

TEST_F(Printer, panels)
{
    // The option names are filled with dots to the longest name plus three: Indentation has 11
    // letters, so the width is 14 and Echo gets 10 dots. Flags print as TRUE or FALSE. The choices
    // of an enumeration count from 1, so the value 2 marks Slow. The panel's own name does not
    // appear.
    node *p = mk(" PANEL", {lit("GENERAL"),
                            option(" FLAG", nullptr, "Echo", "0"),
                            option(" FLAG", nullptr, "Indentation", "1"),
                            option(" NUM", nullptr, "Size", "42"),
                            option(" ENUM", lit("2"), "Mode", "2", list({lit("Fast"), lit("Slow")}))});
    EXPECT_EQ(show(p), "\n"
                       "Echo.......... : FALSE\n"
                       "Indentation... : TRUE\n"
                       "Size.......... : 42\n"
                       "Mode.......... : ( ) Fast\n"
                       "               : (o) Slow\n");
    EXPECT_EQ(show(mk(" PANEL", {lit("EMPTY")})), "\n");
}

TEST_F(Printer, the_general_panel_after_start_up)
{
    node *p = panel_to_node(panel_general);
    std::string text = show(p);
    /* the longest names, SuppressWarnings and ComputationStack, set the width 16 */
    EXPECT_NE(text.find("\nEcho" + std::string(15, '.') + " : FALSE\n"), std::string::npos) << text;
    // 14 letters and 5 dots make the same 19 columns as 4 and 15 for Echo. An option with a name
    // longer than 16 letters would change both counts. The value is FALSE because SetUp turned the
    // option off.
    EXPECT_NE(text.find("\nNoErrorContext" + std::string(5, '.') + " : FALSE\n"), std::string::npos) << text;
}

/* --- statements and definitions -------------------------------------------------------------------- */

struct statement_case {
    const char *name;
    // A function instead of a tree, because each case is printed twice and show frees the tree it
    // prints.
    node *(*make)();
    const char *flat;       /* Indentation off */
    const char *indented;   /* Indentation on */
};

// The order of children often differs from the printed order. \" IF\" takes pairs of condition and
// body, and an odd last child is the Else part: three children give Else, four give ElsIf. \"
// FOR\" has the body second, before the bounds and the optional step; \" REPEAT\" has it before
// the condition. \" EVAL\" has the value before the ring, and \" ALL\" has the variable, the list,
// the condition and then the result, where the condition TRUE is left out. What follows # in a
// variable name is not printed.
const statement_case statement_cases[] = {
    {"if else",
     [] { return mk(" IF", {var("A"), var("B"), var("W")}); },
     "If A Then B Else W EndIf",
     "If A Then \n  B\nElse \n  W\nEndIf"},
    {"if elsif",
     [] { return mk(" IF", {var("A"), var("B"), var("C"), var("D")}); },
     "If A Then B ElsIf C Then D EndIf",
     "If A Then \n  B\nElsIf C Then \n  D\nEndIf"},
    {"cond",
     [] { return mk("Cond", {var("A"), var("B")}); },
     "Cond A Then B EndCond",
     "Cond A Then \n  B\nEndCond"},
    {"repeat",
     [] { return mk(" REPEAT", {var("B"), var("W")}); },
     "Repeat B Until W",
     "Repeat \n  B\nUntil W"},
    {"while, two blanks before Do",
     [] { return mk(" WHILE", {var("X"), var("B")}); },
     "While X  Do B EndWhile",
     "While X Do \n  B\nEndWhile"},
    {"using",
     [] { return mk(" USING", {var("R"), var("B")}); },
     "Using R  Do B EndUsing",
     "Using R Do \n  B\nEndUsing"},
    {"for",
     [] { return mk(" FOR", {var("I"), var("B"), num("1"), num("10")}); },
     "For I := 1 To 10 Do B EndFor",
     "For I := 1 To 10 Do \n  B\nEndFor"},
    {"for with step",
     [] { return mk(" FOR", {var("I"), var("B"), num("10"), num("1"), num("-1")}); },
     "For I := 10 To 1 Step -1 Do B EndFor",
     "For I := 10 To 1 Step -1 Do \n  B\nEndFor"},
    {"foreach, list kept on one line",
     [] { return mk(" FOREACH", {var("X"), list({num("1"), num("2")}), var("B")}); },
     "Foreach X In [1, 2] Do B EndForeach",
     "Foreach X In [1, 2] Do \n  B\nEndForeach"},
    {"commands with a skip",
     [] { return mk(" COMMANDS", {mk(" ASSIGN", {var("X"), num("3")}), mk(" SKIP"), var("X")}); },
     "X := 3; ; X",
     "X := 3; ; \nX"},
    {"nested blocks",
     [] { return mk(" WHILE", {var("C"), mk(" COMMANDS", {mk(" IF", {var("A"), var("B")}), var("D")})}); },
     "While C  Do If A Then B EndIf; D EndWhile",
     "While C Do \n  If A Then \n    B\n  EndIf; \n  D\nEndWhile"},
    {"unique name marker",
     [] { return var("X#3"); },
     "X", "X"},
    {"var of an expression",
     [] { return mk("Var", {mk(" PARENTHESIS", {node_string("X")})}); },
     "Var((\"X\"))", "Var((\"X\"))"},
    {"context of an operator error",
     [] { return mk(" EVAL", {mk(" SUM", {num("3"), node_string("a")})}); },
     "3 + \"a\"", "3 + \"a\""},
    {"call read as a product",
     [] { return mk(" MULT", {var("Foo"), mk(" PARENTHESIS", {num("1")})}); },
     "Foo * (1)", "Foo * (1)"},
    {"evaluation in a ring",
     [] { return mk(" EVAL", {var("X"), var("R")}); },
     "R :: X", "R :: X"},
    {"selections",
     [] { return mk(" ASSIGN", {mk("Comp", {var("L"), num("2")}), mk(" RecordComp", {var("MEMORY"), var("X")})}); },
     "L[2] := MEMORY.X", "L[2] := MEMORY.X"},
    {"comparison and sign",
     [] { return mk("IsLE", {mk(" CHANGE_SIGN", {var("X")}), num("2")}); },
     "-X <= 2", "-X <= 2"},
    {"list comprehension",
     [] { return mk(" ALL", {var("X"), var("L"), node_bool(1), var("Y")}); },
     "[Y|X In L]", "[Y|X In L]"},
    {"list comprehension with a condition",
     [] { return mk(" ALL", {var("X"), var("L"), mk("IsLE", {var("X"), num("2")}), var("X")}); },
     "[X|X In L And X <= 2]", "[X|X In L And X <= 2]"},
    {"source",
     [] { return mk("Source", {node_string("f.vem")}); },
     "<< \"f.vem\";\n", "<< \"f.vem\";\n"},
    {"ring definition",
     [] {
         // Inside \" POLY_RING\" the indeterminates come first and the coefficient ring second,
         // the reverse of the printed Z/(7)[x,y[1,2]]. Further texts in an \" INDET_DECL\" are
         // printed in brackets after the name.
         return mk(" DEFINE_AND_USE",
                   {var("R"),
                    mk(" POLY_RING", {mk(" INDET_INFO", {mk(" INDET_DECL", {lit("x")}),
                                                         mk(" INDET_DECL", {lit("y"), lit("1"), lit("2")})}),
                                      mk(" ZMod", {num("7")})}),
                    mk(" RING_MODIFIERS", {mk("DegLex")})});
     },
     "Use R ::= Z/(7)[x,y[1,2]],DegLex", "Use R ::= Z/(7)[x,y[1,2]],DegLex"},
    {"ring of listed indeterminates",
     [] { return mk(" POLY_RING", {list({lit("a"), lit("b")}), var("Q")}); },
     "Q[ab]", "Q[ab]"},
};

TEST_F(Printer, statements_with_and_without_indentation)
{
    for (const auto &c : statement_cases) {
        SCOPED_TRACE(c.name);
        // Set again in each round, since the round before it ends with Indentation on.
        print_set_indentation(0);
        EXPECT_EQ(show(c.make()), c.flat);
        print_set_indentation(1);
        EXPECT_EQ(show(c.make()), c.indented);
        EXPECT_EQ(indent_column, 0);
    }
}

node *double_body()
{
    // Two statements, so that a printed definition shows both the separator and the line break.
    // The signature tests use it as well, where nothing of it may appear.
    return mk(" COMMANDS", {mk(" ASSIGN", {var("Y"), mk(" MULT", {num("2"), var("X")})}),
                            mk("Return", {var("Y")})});
}

TEST_F(Printer, definitions)
{
    // The children are the name, the parameters, the body, the flag for the short form and the
    // help, with Null for no help. With the flag set, the body's Return is not written and its
    // expression alone follows the := sign.
    node *short_form = mk(" DEFINE", {lit("F"), list({lit("X"), lit("Y")}),
                                      mk("Return", {mk(" SUM", {var("X"), var("Y")})}),
                                      node_bool(1), mk("Null")});
    EXPECT_EQ(show(short_form), "F(X,Y) := X + Y");

    node *user = mk(" DEFINE", {lit("Double"), list({lit("X")}), double_body(), node_bool(0), mk("Null")});
    // A full definition is laid out over several lines although Indentation is off here, so the
    // printer switches it on for the body. The next check makes sure that it is switched back.
    EXPECT_EQ(show(user), "Define Double(X)\n  Y := 2 * X; \n  Return(Y)\nEndDefine;");
    EXPECT_FALSE(print_indentation_on());

    // \" DOTS\" in place of the parameter list stands for any number of arguments, and a string as
    // the last child is printed as the help text after the head.
    node *helped = mk(" DEFINE", {lit("G"), mk(" DOTS"), mk("Return"), node_bool(0),
                                  node_string("Any number")});
    EXPECT_EQ(show(helped), "Define G(...) Help \"Any number\"\n  Return\nEndDefine;");

    // A builtin has a count instead of parameter names, so names are made up from it: 1 gives X1.
    // With no body to lay out, the definition stays on one line.
    node *builtin = mk(" DEFINE", {lit("Len"), lit("1"), mk(" BUILTIN"), node_bool(0), mk("Null")});
    EXPECT_EQ(show(builtin), "Define Len(X1) /* built in */ EndDefine;");
}

TEST_F(Printer, function_values_show_their_signature)
{
    // The same five children as a definition, but just the head is printed. A count of 2 becomes
    // X1,X2, 0 an empty pair of brackets and -1 the dots. Parameters given by name may be plain
    // texts or Var nodes.
    struct { const char *name; node *tree; const char *expected; } cases[] = {
        {"builtin of one",  mk(" Program2", {lit("Len"), lit("1"), mk(" BUILTIN"), node_bool(0), mk("Null")}), "Len(X1)"},
        {"builtin of two",  mk(" Program2", {lit("GCD"), lit("2"), mk(" BUILTIN"), node_bool(0), mk("Null")}), "GCD(X1,X2)"},
        {"builtin of none", mk(" Program2", {lit("Tao"), lit("0"), mk(" BUILTIN"), node_bool(0), mk("Null")}), "Tao()"},
        {"builtin of any",  mk(" Program2", {lit("Print"), lit("-1"), mk(" BUILTIN"), node_bool(0), mk("Null")}), "Print(...)"},
        {"user",            mk(" Program2", {lit("F"), list({lit("X"), var("Y")}), double_body(), node_bool(0), mk("Null")}), "F(X,Y)"},
        {"user of any",     mk(" Program2", {lit("H"), mk(" DOTS"), double_body(), node_bool(0), mk("Null")}), "H(...)"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(c.tree), c.expected);
    }
}

/* --- errors --------------------------------------------------------------------------------------------- */

TEST_F(Printer, error_with_detail_and_context)
{
    // node_error gets the message alone; the detail and the statement reach the printout through
    // the global error state, so both are set before the error is shown.
    err_set_detail("Y");
    err_statement = mk(" EVAL", {var("Y")});
    EXPECT_EQ(show(node_error("Undefined variable")), "ERROR: Undefined variable Y\nCONTEXT: Y");

    // The option hides the context line but not the detail. The statement is still set, so its
    // absence from the text is due to the option.
    panel_set_option(panel_general, opt_no_error_context, 1);
    EXPECT_EQ(show(node_error("Undefined variable")), "ERROR: Undefined variable Y");

    // The option is still on, so the last check is about the detail: clearing the context has to
    // remove it too.
    err_clear_context();
    EXPECT_EQ(show(node_error("Plain")), "ERROR: Plain");
}

TEST_F(Printer, error_context_of_a_block_is_indented_after_the_label)
{
    print_set_indentation(1);
    err_statement = mk(" IF", {var("A"), var("B")});
    // The lines after the first are moved right past the label, and B stands two blanks further in
    // than EndIf, as it would without the label.
    EXPECT_EQ(show(node_error("Bad")),
              "ERROR: Bad\nCONTEXT: If A Then \n               B\n             EndIf");
}

/* A Ctrl-C that comes while an error prints (a second one, after the one it reports)
   cuts none of it: its context once came out empty.  A value's printout stops at it. */
TEST_F(Printer, an_error_prints_whole_while_an_interruption_is_pending)
{
    err_statement = mk(" EVAL", {var("Y")});
    interrupt_flag = 1;
    EXPECT_EQ(show(node_error("Interrupted")), "ERROR: Interrupted\nCONTEXT: Y");
    // The same pending interruption that left the error whole stops this list before its first
    // character.
    EXPECT_EQ(show(list({num("1"), num("2")})), "");
    // SetUp and TearDown do not touch the interrupt flag, so the test puts it back itself. Left
    // on, it would cut the printouts of the tests that follow.
    interrupt_flag = 0;
    print_take_cut();
}

/* The quit commands' error is known by its code at the top level, never by its text:
   the printer shows a message like any other. */
TEST_F(Printer, the_quit_message_prints_like_any_other)
{
    err_statement = mk(" EVAL", {var("Y")});
    EXPECT_EQ(show(node_error("Quitting...")), "ERROR: Quitting...\nCONTEXT: Y");
}

TEST_F(Printer, parse_error_line)
{
    EXPECT_EQ(show(mk(" TERROR", {lit("parse error"), lit("3"), lit("stdin")})),
              "ERROR: parse error in line 3 of device stdin");
    // A device name much longer than usual has to come out whole, with nothing lost at its end.
    std::string long_name(400, 'd');
    EXPECT_EQ(show(mk(" TERROR", {lit("parse error"), lit("1"), lit(long_name.c_str())})),
              "ERROR: parse error in line 1 of device " + long_name);
}

/* --- values as the user sees them -------------------------------------------------------------------------- */

object *string_value(const char *text) { return object_new_string(string_dup(text)); }

// Takes the items over: the callers pass new objects and release the list alone. The entries of an
// olist count from 1, hence the start of i.
object *list_value(std::initializer_list<object *> items)
{
    olist *list = olist_new((int)items.size());
    int i = 1;
    for (object *item : items) olist_put(list, i++, item);
    return object_new_list(list);
}

TEST_F(Printer, values_of_the_first_transcript)
{
    named_list fields = env_new();
    // B goes in before A, yet the record prints A first, so the order comes from the names and not
    // from the order of insertion.
    record_set_field_take(&fields, "B", object_new_int(1));
    record_set_field_take(&fields, "A", string_value("x"));
    object *list = list_value({object_new_int(1), string_value("a"), object_new_bool(1), list_value({}),
                               object_new_record(fields)});
    EXPECT_EQ(show_value(list), "[1, \"a\", TRUE, [ ], Record[A = \"x\", B = 1]]");
    EXPECT_EQ(show_value(string_value("top")), "top");
    olist *rows = olist_new(2);
    olist_put(rows, 1, list_value({object_new_int(1), object_new_int(2)}));
    olist_put(rows, 2, list_value({object_new_int(3), object_new_int(4)}));
    EXPECT_EQ(show_value(object_new_mat(rows)), "Mat([\n  [1, 2],\n  [3, 4]\n])");
    // The arguments are the value and then the modulus. 5 prints as 5 - 7 = -2, the representative
    // nearest zero.
    EXPECT_EQ(show_value(object_new_zmod(zpvalue_new(5, 7))), "-2 % 7");
}

TEST_F(Printer, number_values_and_types)
{
    mpz_ptr big = bigint_new();
    mpz_set_str(big, "-123456789012345678901234567890", 10);
    EXPECT_EQ(show_value(object_new_bigint(big)), "-123456789012345678901234567890");
    mpz_t numerator, denominator;
    mpz_init_set_si(numerator, 6);
    mpz_init_set_si(denominator, -8);
    // 6 and -8 have the common divisor 2, and the sign moves to the numerator, which gives -3/4.
    // The two inputs still belong to the test, which clears them afterwards.
    EXPECT_EQ(show_value(object_new_rat(bigrat_from_two(numerator, denominator))), "-3/4");
    mpz_clears(numerator, denominator, nullptr);
    // A double value prints with six decimals, while a \" SHORT_DOUBLE\" node prints the text it
    // was given, such as 1.5.
    EXPECT_EQ(show_value(object_new_double(double_new(1.5))), "1.500000");
    EXPECT_EQ(show_value(object_new_type(OBJ_DOUBLE, nullptr)), "DOUBLE");
    EXPECT_EQ(show_value(object_new_type(OBJ_RAT, nullptr)), "RAT");
    EXPECT_EQ(show_value(object_new_type(OBJ_TAGGED, "x")), "TAGGED(\"x\")");
    // The tag goes in when the object is made and the number afterwards. A tagged value prints as
    // a call of Tagged, so the tag stays visible.
    object *tagged = object_new(OBJ_INT, "x", nullptr);
    object_set_value(tagged, 3);
    EXPECT_EQ(show_value(tagged), "Tagged(3, \"x\")");
    EXPECT_EQ(show_value(object_new_error(string_dup("Division by zero"))), "ERROR: Division by zero");
}

/* --- the rest of the fixed forms ---------------------------------------------------------------------------- */

TEST_F(Printer, fixed_texts)
{
    // The maximum is the first child but is printed second.
    EXPECT_EQ(show(mk(" MEM_STAT", {lit("200"), lit("100")})),
              "--> Memory Used: 100 bytes: (Max.: 200 bytes).\n");
    EXPECT_EQ(show(mk(" DASHES")), "-------------------------------\n");
    EXPECT_EQ(show(mk("NewLine")), "\n");
    EXPECT_EQ(show(mk(" DOTS")), "...");
}

TEST_F(Printer, long_names_are_written_whole)
{
    std::string name(300, 'N');
    // The name has 300 letters before its marker, so this covers two things: the marker #12 is
    // removed, and nothing of the name is cut off with it.
    EXPECT_EQ(show(var((name + "#12").c_str())), name);
}

/* Error contexts show these as the user wrote them: "Cast(6 % 7, INT)", not " ZPMK(6, 7)". */
TEST_F(Printer, residue_and_cartesian_operators_print_as_written)
{
    EXPECT_EQ(show(mk(" ZPMK", {var("A"), num("7")})), "A % 7");
    EXPECT_EQ(show(mk(" ZPMK", {mk(" CHANGE_SIGN", {num("1")}), num("7")})), "-1 % 7");
    // The operator takes more than two operands, and the sign is written between each two
    // neighbours.
    EXPECT_EQ(show(mk(" CARTESIAN", {list({num("1"), num("2")}), list({num("3")}), var("L")})),
              "[1, 2] >< [3] >< L");
}

TEST_F(Printer, atoms_without_handler_print_as_calls)
{
    // \" CATCH\" is not in atom_names, so it may or may not exist by now and is added only if
    // missing. Without a handler its name is written as registered, with the leading blank,
    // followed by the children as arguments.
    int catch_atom = op_map_lookup(PKG_BUILTIN, " CATCH");
    if (catch_atom == not_found_id) catch_atom = op_map_add(PKG_BUILTIN, " CATCH", -1);
    node *children[] = {var("X"), var("E")};
    EXPECT_EQ(show(node_new(catch_atom, 2, children, nullptr)), " CATCH(X, E)");
}

TEST_F(Printer, eee_trees)
{
    EXPECT_EQ(show(mk("EEE")), "0");
    EXPECT_EQ(show(mk("EEE", {mk(" PAIR", {lit("a"), num("1")})})), "|--a--> 1");
    // A pair with a number ends in an arrow and the number, while a pair with a nested tree
    // continues on the same line with that tree's first pair. A line with a lone bar separates
    // neighbouring pairs at either level.
    node *tree = mk("EEE", {mk(" PAIR", {lit("a"), num("1")}),
                            mk(" PAIR", {lit("b"), mk("EEE", {mk(" PAIR", {lit("c"), num("2")}),
                                                              mk(" PAIR", {lit("d"), num("3")})})})});
    EXPECT_EQ(show(tree), "|--a--> 1\n"
                          "|\n"
                          "|--b--|--c--> 2\n"
                          "     |\n"
                          "     |--d--> 3");
}

TEST_F(Printer, deep_indentation_is_written_in_full)
{
    print_set_indentation(1);
    node *deep = num("7");
    // Each of the 120 lists adds two blanks, so the 7 stands 240 blanks in. The indentation must
    // not stop at some fixed width, and the column must still come back to 0.
    for (int i = 0; i < 120; i++) deep = list({deep});
    std::string text = show(deep);
    EXPECT_NE(text.find("\n" + std::string(240, ' ') + "7]"), std::string::npos);
    EXPECT_EQ(indent_column, 0);
}

}  // namespace
