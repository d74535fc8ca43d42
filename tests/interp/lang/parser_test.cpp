// Tests of the parser: tree shapes, precedence, error recovery, one command per call.
#include <gtest/gtest.h>

#include "tests/interp/lang/lang_fixture.h"

// Parses command texts and compares the trees, written out by the fixture, with expected strings.
// Tables drive the tests of tree shapes, syntax errors and recovery; the others check where
// reading stops and how nesting and lexeme limits are reported. An error is itself a tree,
// TERROR(message, line, device), and parsing continues with the next command, so many tests read
// on until "EOF" to show that nothing was left over or lost. Each lang_input replaces the device
// and resets the scanner, which keeps the cases independent.
struct tree_case { const char *name, *input, *tree; };

// A bare expression is wrapped in EVAL, and several statements in COMMANDS; a single one stands
// alone. IF alternates conditions and branches, so an odd number of children means that the last
// is the Else part: five for If, Elsif, Else. DEFINE holds name, parameters, body, TRUE for the
// short form, and the help text or Null. A decimal drops its point and is divided by a power of
// ten with as many zeros as decimals: 1.25 gives 125 over 100, and 0.50 keeps its leading zero as
// 050.
static const tree_case tree_cases[] = {
    {"assignment", "X := 3;", "ASSIGN(Var(X), 3)"},
    {"return without parentheses node", "Return (X);", "Return(Var(X))"},
    {"return of a sum", "Return (X) + 1;", "Return(SUM(PARENTHESIS(Var(X)), 1))"},
    {"juxtaposition and power", "2x^2 - 3;", "EVAL(SUBTRACT(MULT(2, POW(INDET(x), 2)), 3))"},
    {"xy multiplies", "xy;", "EVAL(MULT(INDET(x), INDET(y)))"},
    {"two numbers multiply", "2 3;", "EVAL(MULT(2, 3))"},
    {"indices in a row", "L[1][2];", "EVAL(Comp(Comp(Var(L), 1), 2))"},
    {"indices in one list", "L[1,2];", "EVAL(Comp(Comp(Var(L), 1), 2))"},
    {"field then index", "X.Y[1];", "EVAL(Comp(RecordComp(Var(X), Var(Y)), 1))"},
    {"field by expression", "X.Var('a');", "EVAL(RecordComp(Var(X), Var(STRING(a))))"},
    {"indexed indeterminate", "x[1,2];", "EVAL(INDET(x, 1, 2))"},
    {"if with elsif and else", "If A Then B Elsif W Then D Else E End;",
     "IF(Var(A), EVAL(Var(B)), Var(W), EVAL(Var(D)), EVAL(Var(E)))"},
    {"if without else", "If A Then B Elsif W Then D EndIf;",
     "IF(Var(A), EVAL(Var(B)), Var(W), EVAL(Var(D)))"},
    {"if statement, not postfix", "If A Then B End;", "IF(Var(A), EVAL(Var(B)))"},
    {"postfix if", "Print X If Y;", "IF(Var(Y), Print(Var(X)))"},
    {"time takes the postfix if", "Time S If W;", "EVAL(TIME(IF(Var(W), EVAL(Var(S)))))"},
    {"short definition", "F(X, Y) := X + Y;",
     "DEFINE(F, LIST(X, Y), Return(SUM(Var(X), Var(Y))), TRUE, Null)"},
    {"define", "Define F(X) Help 'h' Return X EndDefine;",
     "DEFINE(F, LIST(X), Return(Var(X)), FALSE, STRING(h))"},
    {"empty statement before the end", "Define F(X) Return X; End;",
     "DEFINE(F, LIST(X), COMMANDS(Return(Var(X)), SKIP), FALSE, Null)"},
    {"define without help, any arguments", "Define F(...) End;",
     "DEFINE(F, DOTS, SKIP, FALSE, Null)"},
    {"comprehension with condition", "[X^2 | X In 1..5 And X > 2];",
     "EVAL(ALL(Var(X), RANGE(1, 5), IsGT(Var(X), 2), POW(Var(X), 2)))"},
    {"comprehension without condition", "[X | X In L];",
     "EVAL(ALL(Var(X), Var(L), TRUE, Var(X)))"},
    {"selection", "[X In L | X > 2];", "EVAL(ALL(Var(X), Var(L), IsGT(Var(X), 2), Var(X)))"},
    {"ring with modifiers", "Use R ::= Q[x,y], DegLex;",
     "DEFINE_AND_USE(Var(R), POLY_RING(INDET_INFO(INDET_DECL(x), INDET_DECL(y)), Var(Q)), "
     "RING_MODIFIERS(DegLex))"},
    {"unnamed ring", "Use Z/(7)[x y[1..2]];",
     "DEFINE_AND_USE(Var(CurrentRingEnv), POLY_RING(INDET_INFO(INDET_DECL(x), "
     "INDET_DECL(y, RANGE(1, 2))), ZMod(7)), RING_MODIFIERS)"},
    {"use a ring", "Use R;", "USE(Var(R))"},
    {"ring definition", "R ::= Q[t];",
     "DEFINE_RING(Var(R), POLY_RING(INDET_INFO(INDET_DECL(t)), Var(Q)), RING_MODIFIERS)"},
    {"ring evaluation", "R :: x + 1;", "EVAL(SUM(COCOLON(Var(R), INDET(x)), 1))"},
    {"negation binds to the power", "-A*B;", "EVAL(MULT(CHANGE_SIGN(Var(A)), Var(B)))"},
    {"negated square", "-x^2;", "EVAL(CHANGE_SIGN(POW(INDET(x), 2)))"},
    {"minus minus", "A - -B;", "EVAL(SUBTRACT(Var(A), CHANGE_SIGN(Var(B))))"},
    {"difference, not product", "x - 1;", "EVAL(SUBTRACT(INDET(x), 1))"},
    {"left association", "1 - 2 - 3;", "EVAL(SUBTRACT(SUBTRACT(1, 2), 3))"},
    {"product before sum", "2 + 3 * 4;", "EVAL(SUM(2, MULT(3, 4)))"},
    {"untagged takes the sum", "@A + B;", "EVAL(Untagged(SUM(Var(A), Var(B))))"},
    {"decimal", "1.25;", "EVAL(Fraction(125, 100))"},
    {"decimal with zeros", "0.50;", "EVAL(Fraction(050, 100))"},
    {"Z/", "Z/(7);", "EVAL(Fraction(Var(Z), PARENTHESIS(7)))"},
    {"not equal", "A <> B;", "EVAL(NOT(IsEQ(Var(A), Var(B))))"},
    {"IsIn", "A IsIn B;", "EVAL(FUN_APPL(IsIn, LIST(Var(A), Var(B))))"},
    {"colon", "A : B;", "EVAL(FUN_APPL(Colon, LIST(Var(A), Var(B))))"},
    {"boolean operators", "Not A Or B And C;",
     "EVAL(OR(NOT(Var(A)), AND(Var(B), Var(C))))"},
    {"cartesian", "A >< B >< C;", "EVAL(CARTESIAN(Var(A), Var(B), Var(C)))"},
    {"modular power", "A % 3;", "EVAL(ZPMK(Var(A), 3))"},
    {"call", "F(1, 'a');", "EVAL(FUN_APPL(F, LIST(1, STRING(a))))"},
    {"call with dots", "F(...);", "EVAL(FUN_APPL(F, DOTS))"},
    {"package call", "$mypkg.Twice(4);", "EVAL(FUN_APPL($mypkg, Twice, LIST(4)))"},
    {"alias call", "P.Twice();", "EVAL(FUN_APPL(P, Twice, LIST))"},
    {"function reference", "&F();", "EVAL(Function(STRING(\"\"), STRING(F)))"},
    {"qualified function reference", "&$p.F();", "EVAL(Function(STRING($p), STRING(F)))"},
    {"matrix", "Mat[[1,2]];", "EVAL(Mat(LIST(LIST(1, 2))))"},
    {"record", "Record[A := 1, INT = 2];", "EVAL(Record(BIND(Var(A), 1), BIND(Var(INT), 2)))"},
    {"empty record and list", "[Record[], []];", "EVAL(LIST(Record, LIST))"},
    {"atom word", "NewLine;", "EVAL(NewLine)"},
    {"cond", "Cond A Then 1 Elsif B Then 2 Else 3 EndCond;",
     "EVAL(Cond(Var(A), 1, Var(B), 2, 3))"},
    {"print on", "Print 1, 2 On D;", "PRINTON(Var(D), LIST(1, 2))"},
    {"println on", "PrintLn On D;", "PRINTON_AND_CR(Var(D), LIST)"},
    {"println", "PrintLn;", "PrintLn"},
    {"for with step", "For I := 1 To 9 Step 2 Do X EndFor;",
     "FOR(Var(I), EVAL(Var(X)), 1, 9, 2)"},
    {"foreach with a block", "Foreach I In L Do X; Y End;",
     "FOREACH(Var(I), Var(L), COMMANDS(EVAL(Var(X)), EVAL(Var(Y))))"},
    {"while", "While A Do Break End;", "WHILE(Var(A), BREAK)"},
    {"repeat until", "Repeat X Until Y;", "REPEAT(EVAL(Var(X)), Var(Y))"},
    {"repeat", "Repeat X End;", "REPEAT(EVAL(Var(X)), FALSE)"},
    {"catch", "Catch X In E EndCatch;", "CATCH(EVAL(Var(X)), Var(E))"},
    {"block", "Block X; Y End;", "COMMANDS(EVAL(Var(X)), EVAL(Var(Y)))"},
    {"using", "Using R Do X End;", "USING(Var(R), EVAL(Var(X)))"},
    {"panel by name", "Panel (N);", "Panel(N)"},
    {"panel by expression", "Panel ('N');", "Panel(STRING(N))"},
    {"set", "Set Echo;", "SET(Var(Echo), TRUE)"},
    {"set value", "Set Timer := 0;", "SET(Var(Timer), 0)"},
    {"unset", "Unset Echo;", "SET(Var(Echo), FALSE)"},
    {"source a string", "Source 'f';", "Source(STRING(f))"},
    {"source a package", "<< $p;", "Source(PKG_ID($p))"},
    {"destroy", "Destroy X, Y;", "DESTROY(Var(X), Var(Y))"},
    {"delete", "Delete X;", "DELETE_VARS(Var(X))"},
    {"clear", "Clear;", "CLEAR"},
    {"describe", "Describe X;", "DESCRIBE(Var(X))"},
    {"quit", "Quit;", "QUIT"},
    {"skip", ";", "SKIP"},
    {"end of input", "", "EOF"},
    {"help line", "? Gbasis\n", "HELP( Gbasis)"},
    {"alias", "Alias A := $q, B := $r;", "ALIAS_CMD(ALIAS(Var(A), PKG_ID($q)), ALIAS(Var(B), PKG_ID($r)))"},
    {"alias in", "Alias A := $q In X; Y EndAlias;",
     "ALIAS_IN(ALIASES(ALIAS(Var(A), PKG_ID($q))), COMMANDS(EVAL(Var(X)), EVAL(Var(Y))))"},
    {"package", "Package $p Alias A := $q; F() := 1; End;",
     "ALIAS_IN(ALIASES(ALIAS(Var(A), PKG_ID($q))), PACKAGE(PKG_ID($p), "
     "EXPORT(DEFINE(F, LIST, Return(1), TRUE, Null))))"},
    {"empty package", "Package $p EndPackage;", "PACKAGE(PKG_ID($p), EXPORT)"},
};

TEST(parser, tree_shapes)
{
    for (const tree_case &c : tree_cases) {
        SCOPED_TRACE(c.name);
        // Only the first command of each input is compared.
        EXPECT_EQ(lang_parse(c.input), c.tree);
    }
}

static const char *const syntax_errors[] = {
    "A = B = W;", "A^B^W;", "A*-B;", "2^-1;", "A - B .. W;", "$P.F(X) := X;", "X := := 3;",
    "F(X) := := 1;", ")", "#", "If A Then B;", "Use R ::= ;",
};

TEST(parser, syntax_errors_give_terror)
{
    for (const char *input : syntax_errors) {
        SCOPED_TRACE(input);
        lang_input(input);
        std::string first = lang_next_command();
        // This loop ends only if the parser moves forward after every error; a parser stuck on one
        // token would hang here.
        while (lang_next_command() != "EOF") {}   /* the rest reads as new commands */
        // rfind with position 0 tests for a prefix, so 0 means that the text starts with the
        // error.
        EXPECT_EQ(first.rfind("TERROR(parse error, 1, test)", 0), 0u) << first;
    }
}

/* A syntax error drops the whole statement that holds it, up to the ";" that ends the
   outermost statement open at the error, and the next statement is read as usual.  Each
   input is followed by "Next;". */
struct recovery_case { const char *name, *input; };

// The dropped rest must be followed with its nesting. In "X := := While A Do B; C; EndWhile;" the
// first two semicolons are inside the While, so only the one after EndWhile ends the statement. A
// postfix If opens no block: "X := := F(1) If A;" ends at its only semicolon, and waiting for an
// EndIf would swallow Next. Brackets are not counted, so "X := F(1, ;" ends at once although its
// bracket stays open.
static const recovery_case recovery_cases[] = {
    {"slip in a plain statement", "X := := 3;"},
    {"no name to assign to", "i := 5;"},
    {"inside an If", "If A Then B; X := := 1; C; EndIf;"},
    {"inside an Elsif", "If A Then B Elsif W Then X := := 1; C Else D End;"},
    {"inside a Define with help", "Define F() Help 'h'; B; X := := 1; C; EndDefine;"},
    {"inside a For", "For I := 1 To 2 Do B; X := := 1; EndFor;"},
    {"inside a Foreach", "Foreach I In L Do X := := 1; B; EndForeach;"},
    {"inside nested blocks", "While A Do If B Then X := := 1; C; EndIf; D; EndWhile;"},
    {"inside a Repeat", "Repeat X := := 1; B; Until A;"},
    {"inside a Block", "Block X := := 1; B; EndBlock;"},
    {"inside a Catch", "Catch X := := 1; B; In E EndCatch;"},
    {"inside an Alias In", "Alias A := $q In X := := 1; B EndAlias;"},
    {"inside a Package", "Package $p Define F() X := := 1; End; End;"},
    {"inside an If after a Define head", "Define F() If A Then X := := 1; B; EndIf; C; EndDefine;"},
    {"inside Time If", "Time If A Then X := := 1; B; EndIf;"},
    {"postfix If before the error", "PrintLn 1 If X = ;"},
    {"postfix If inside a block", "If A Then PrintLn 1 If X = ; B; EndIf;"},
    {"postfix If after Time", "Time PrintLn 1 If X = ;"},
    {"an open bracket is not counted", "X := F(1, ;"},
    {"an open list is not counted", "X := [1, 2;"},
    {"a block in the dropped rest", "X := := While A Do B; C; EndWhile;"},
    {"a block keyword at the error", "X := While A Do B; C; EndWhile;"},
    {"If after Do in the dropped rest", "X := := While A Do If B Then C; D; EndIf; E EndWhile;"},
    {"If after a Define head in the dropped rest",
     "X := := Define F() If A Then B; C; EndIf; D; EndDefine;"},
    {"If after Help in the dropped rest",
     "X := := Define F(X, (Y)) Help 'h' If A Then B; C; EndIf; EndDefine;"},
    {"postfix If in the dropped rest", "X := := F(1) If A;"},
    {"Alias In in the dropped rest", "X := := Alias A := $q In B; C EndAlias;"},
    {"Cond in the dropped rest", "X := := Cond A Then 1 Else 2 End;"},
    {"refused short definition", "$P.F(X) := X;"},
    {"refused short definition in a Package", "Package $p F(1) := 2; G() := 3; End;"},
};

TEST(parser, a_syntax_error_drops_its_whole_statement)
{
    for (const recovery_case &c : recovery_cases) {
        SCOPED_TRACE(c.name);
        lang_input(std::string("1;\n") + c.input + " Next;");
        EXPECT_EQ(lang_next_command(), "EVAL(1)");
        EXPECT_EQ(lang_next_command(), "TERROR(parse error, 2, test)");
        EXPECT_EQ(lang_next_command(), "EVAL(Var(Next))");
        EXPECT_EQ(lang_next_command(), "EOF");
    }
}

/* The error keeps the line where it was found, however far the statement goes on; the
   device is left just after the ";" that ends it; a statement that the input ends
   inside leaves the end as the next command, also for the keyword Eof. */
TEST(parser, a_dropped_statement_ends_where_it_should)
{
    lang_input("If A Then\nX := := 1;\nB;\nEndIf;Rest");
    EXPECT_EQ(lang_next_command(), "TERROR(parse error, 2, test)");
    auto *state = (dev_istring *)cur_input->state;
    // The first line takes 10 characters, the second 11, "B;" and its line break 3 and "EndIf;" 6,
    // which makes 30: the semicolon after EndIf is read and "Rest" is not.
    EXPECT_EQ(state->position, 30);

    // None of these has a semicolon that closes the outermost statement, so dropping runs to the
    // end. The end must not be swallowed with the statement: it has to come back as a command of
    // its own. In the last input the keyword Eof plays that part.
    static const char *const unfinished[] = {"X := := 3", "If A Then X := := 1; B;",
                                             "X := F(1, ", "X := := 1 Eof Next;"};
    for (const char *input : unfinished) {
        SCOPED_TRACE(input);
        lang_input(input);
        EXPECT_EQ(lang_next_command(), "TERROR(parse error, 1, test)");
        EXPECT_EQ(lang_next_command(), "EOF");
    }
    /* the end put back belongs to the text that was dropped */
    lang_input("X := := 1 Eof");
    // The pending end is left unread on purpose: if lang_input did not discard it, the next call
    // would return "EOF" instead of Next.
    lang_next_command();
    lang_input("Next;");
    EXPECT_EQ(lang_next_command(), "EVAL(Var(Next))");
}

TEST(parser, end_of_input_inside_a_command)
{
    lang_input("X := 1\n");
    EXPECT_EQ(lang_next_command(), "TERROR(parse error, 2, test)");
    EXPECT_EQ(lang_next_command(), "EOF");
}

/* The parser must leave the device just after the ";" that ends a command, whatever
   token came before it, so that another device may be read next. */
TEST(parser, reads_nothing_after_the_semicolon)
{
    // The commands differ in what stands before the semicolon, including names, numbers and fields
    // that might have gone on, where a parser is tempted to read one token ahead. A help line ends
    // with its line break instead.
    static const char *const commands[] = {
        "F(x);", "1.5;", "Mat;", "Source $p;", "'a';", "X.Y;", "X.Y.Z;", "x-1;", "A<B;", "P.F;",
        "Mat ;", "Z;", "? help\n",
    };
    for (const char *command : commands) {
        SCOPED_TRACE(command);
        lang_input(std::string(command) + "Rest");
        lang_next_command();
        // The cast holds because lang_input always installs a string device.
        auto *state = (dev_istring *)cur_input->state;
        // For "F(x);" the position must be 5, with "Rest" untouched.
        EXPECT_EQ(state->position, (int)strlen(command));
        EXPECT_EQ(lang_next_command().rfind("TERROR(parse error, ", 0), 0u);  /* Rest, EOF */
    }
}

/* One error for the command that overflows: its rest is dropped up to the ";" that closes
   it (each token left over was a command, and an error, of its own), and the next command
   is read as usual; at the end of the input, the end is the next command. */
TEST(parser, deep_nesting_overflows_the_stack)
{
    // The closing brackets and the semicolon are all part of the dropped rest, so one error must
    // cover some 40000 characters before "2;" is read.
    std::string deep = std::string(20000, '(') + "1" + std::string(20000, ')') + ";";
    lang_input(deep + " 2;");
    EXPECT_EQ(lang_next_command(), "TERROR(parser stack overflow, 1, test)");
    EXPECT_EQ(lang_next_command(), "EVAL(2)");
    EXPECT_EQ(lang_next_command(), "EOF");
    // With no semicolon to stop at, dropping must finish at the end of the input.
    lang_input(std::string(20000, '['));
    EXPECT_EQ(lang_next_command(), "TERROR(parser stack overflow, 1, test)");
    EXPECT_EQ(lang_next_command(), "EOF");

    // The counterpart of the refusals above: 500 levels must still fit, so the limit cannot simply
    // be lowered.
    std::string fits = std::string(500, '(') + "1" + std::string(500, ')') + ";";
    lang_input(fits);
    EXPECT_EQ(lang_next_command().rfind("EVAL(PARENTHESIS(PARENTHESIS(", 0), 0u);
}

/* Left-recursive chains grow the tree but not the stack: a tree too deep for later
   recursion over it ends like a stack overflow. */
TEST(parser, chains_of_sums_and_products_of_any_length_are_accepted)
{
    // These links are repeated three times PARSER_MAX_DEPTH, so the chain is far longer than the
    // nesting limit. The last one mixes both kinds, adding a sum and a product at each step.
    static const char *const links[] = {"+1", "-1", "*x", "+2*x"};
    for (const char *link : links) {
        SCOPED_TRACE(link);
        std::string chain = "X";
        for (int i = 0; i < 3 * PARSER_MAX_DEPTH; i++)
            chain += link;
        lang_input(chain + ";");
        // Taken as a tree because lang_tree_text calls itself for every level, which such a depth
        // could exhaust.
        node *tree = lang_next_tree();   /* too long to compare as text */
        // An error is also a non-null tree, so the operator has to be checked.
        EXPECT_NE(tree->op, parser_atom_id(PA_TERROR));
        node_free(tree);
        EXPECT_EQ(lang_next_command(), "EOF");
    }
    /* An operand nested in parentheses is nesting all the same. */
    std::string nested = "X";
    // Each round adds a pair of parentheses around the whole: two rounds give "((X+1)+1)". Ten
    // levels beyond the limit must be refused, although sums alone are not limited.
    for (int i = 0; i < PARSER_MAX_DEPTH + 10; i++)
        nested = "(" + nested + "+1)";
    lang_input(nested + ";");
    EXPECT_EQ(lang_next_command(), "TERROR(parser stack overflow, 1, test)");
}

TEST(parser, deep_chains_are_refused)
{
    // Unlike sums and products, these links count towards the depth limit: a chain ten links
    // beyond it gives one error, and its rest is dropped up to the semicolon.
    static const char *const links[] = {" Or A", "[1]", ".F", " If A"};
    for (const char *link : links) {
        SCOPED_TRACE(link);
        std::string chain = "X";
        for (int i = 0; i < PARSER_MAX_DEPTH + 10; i++)
            chain += link;
        lang_input(chain + ";");
        EXPECT_EQ(lang_next_command(), "TERROR(parser stack overflow, 1, test)");
        EXPECT_EQ(lang_next_command(), "EOF");

        chain = "X";
        // Chains of 1000 links must still be accepted, so PARSER_MAX_DEPTH has to leave room for
        // them.
        for (int i = 0; i < 1000; i++)
            chain += link;
        lang_input(chain + ";");
        // The text is only searched for an error; the shape of the tree is not checked.
        EXPECT_EQ(lang_next_command().find("TERROR"), std::string::npos);
    }
}

TEST(parser, overlong_lexeme_ends_the_command_in_an_error)
{
    scanner_limit_lexeme(8);
    // The string has twelve letters, well over the limit of 8, while the other lexemes are
    // shorter. The error ends the whole assignment, and "1;" is read normally.
    lang_input("X := 'abcdefghijkl'; 1;");
    EXPECT_EQ(lang_next_command(), "TERROR(scanner input buffer overflow, 1, test)");
    EXPECT_EQ(lang_next_command(), "EVAL(1)");
    // The limit outlasts the reset in lang_input, as this test itself relies on, so it must be
    // undone here or later tests would fail on ordinary long words.
    scanner_limit_lexeme(0);
}
