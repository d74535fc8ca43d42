// Tests of the scanner: token streams, keyword case rules, strings, comments, help lines.
#include <gtest/gtest.h>

#include "interp/base/frontend.h"
#include "interp/base/interrupt.h"
#include "tests/interp/lang/lang_fixture.h"

// Feeds short texts to the scanner and compares the tokens it yields, written out as text, with
// the expected line. Plain cases sit in a table that one loop runs through lang_tokens, where
// spaces part the tokens. The other tests load a text with lang_input and pull tokens singly with
// lang_next_token, because they look at state between two tokens. The lexeme limit, the
// interruptible setting and interrupt_flag outlive a test, so a test that changes one sets it back
// before it ends.
struct token_case { const char *name, *input, *tokens; };

// Letter case decides how a word is cut. Endif and EndIf both give ENDIF, but endif starts with a
// small letter and falls into five one-letter INDETs, and iF gives INDET(i) NAME(F). Spacing
// matters too: P.F( is one PKG_CALL while P.F ( is NAME . NAME, and Mat still opens a matrix
// across blanks but not across a tab. Lexemes left open at the end of the text raise no error
// token: "abc without its closing quote is STRING(abc).
static const token_case token_cases[] = {
    {"keyword case", "IF If iF ENDIF Endif EndIf endif",
     "IF IF INDET(i) NAME(F) ENDIF ENDIF ENDIF INDET(e) INDET(n) INDET(d) INDET(i) INDET(f) EOI"},
    {"And and Or are exact", "Or OR oR AnD And AND",
     "OR OR INDET(o) NAME(R) NAME(AnD) AND AND EOI"},
    {"atom words are exact", "RECORD Record RECORd Null NULL NUll Newline LEX Lex",
     "ATOM(RECORD) RECORD RECORD ATOM(Null) ATOM(NULL) NAME(NUll) NAME(Newline) NAME(LEX) "
     "ATOM(Lex) EOI"},
    {"keywords before (", "Not( Not ( Foo( Foo (",
     "NOT '(' NOT '(' CALL_NAME(Foo) '(' NAME(Foo) '(' EOI"},
    {"other keywords before ( are calls", "If( Print( LIST( Null( RETURN( Var( Panel(",
     "CALL_NAME(If) '(' CALL_NAME(Print) '(' CALL_NAME(LIST) '(' CALL_NAME(Null) '(' "
     "RETURN '(' VAR '(' PANEL '(' EOI"},
    {"xy is two indeterminates", "xy 2x", "INDET(x) INDET(y) NUMBER(2) INDET(x) EOI"},
    {"digits then letters", "12ab 1.5", "NUMBER(12) INDET(a) INDET(b) NUMBER(1) . NUMBER(5) EOI"},
    {"package forms", "$pkg.Fn( $pkg.var( $pkg.VAR(x) $vemra/user",
     "PKG_CALL($pkg.Fn) '(' PKG_NAME($pkg) . INDET(v) INDET(a) INDET(r) '(' "
     "NAME($pkg) DOT_VAR '(' INDET(x) ')' PKG_NAME($vemra/user) EOI"},
    {"package name then dot", "$p.F $p.", "PKG_NAME($p) . NAME(F) PKG_NAME($p) . EOI"},
    {"alias-qualified call", "P.F( P.F ( X.Var( X.VAR(",
     "PKG_CALL(P.F) '(' NAME(P) . NAME(F) '(' NAME(X) DOT_VAR '(' NAME(X) DOT_VAR '(' EOI"},
    {"no alias call after keywords", "If.F(", "IF . CALL_NAME(F) '(' EOI"},
    {"Mat [", "Mat   [ Mat\t[ MAT[ Mat( Mat x",
     "MAT_OPEN(Mat) '[' NAME(Mat) '[' ATOM(MAT) '[' CALL_NAME(Mat) '(' NAME(Mat) INDET(x) EOI"},
    {"Z/", "Z/ Zx/ Z /", "Z/ NAME(Zx) / NAME(Z) / EOI"},
    {"operators", ":: ::= := : << <= <> < >= >< > ... .. . & = % / @ ^ |",
     ":: ::= := : SOURCE <= <> '<' >= >< '>' ... .. . & = % / '@' '^' '|' EOI"},
    {"dots", ".... .Var( .Vx( .V",
     "... . DOT_VAR '(' . CALL_NAME(Vx) '(' . NAME(V) EOI"},
    {"Eof, Quit and Ciao", "QUIT Ciao CIAO Eof", "QUIT QUIT QUIT EOI"},
    {"strings with doubled quotes", "'it''s' \"a\"\"b\" 'x\ny' ''",
     "STRING(it's) STRING(a\"b) STRING(x\ny) STRING() EOI"},
    {"no escapes", "'a\\n'", "STRING(a\\n) EOI"},
    {"nested comments", "/* a /* b */ c */ x", "INDET(x) EOI"},
    {"line comments", "-- note\n// note\n- -", "'-' '-' EOI"},
    {"help line", "? Gbasis\nX", "HELP_TEXT( Gbasis) ';' NAME(X) EOI"},
    {"unterminated string", "\"abc", "STRING(abc) EOI"},
    {"unterminated comment", "x /* abc /* d */", "INDET(x) EOI"},
    {"end byte in the data", "a\x01 b", "INDET(a) EOI"},
    {"stray characters", "#~{\\`!", "'#' '~' '{' '\\' '`' '!' EOI"},
    {"ring arguments written in place", "Ord(Q[x]) NumIndets( Z/(7)[t]) IsPosTo(CoeffRing [s])",
     "RING_CALL_NAME(Ord) '(' NAME(Q) '[' INDET(x) ']' ')' RING_CALL_NAME(NumIndets) '(' Z/ '(' "
     "NUMBER(7) ')' '[' INDET(t) ']' ')' RING_CALL_NAME(IsPosTo) '(' NAME(CoeffRing) '[' INDET(s) "
     "']' ')' EOI"},
    {"expressions after a ring builtin", "Ord(Mat[[1]]) Ord(L[1]) Ord(M [I, J]) Ord(x[1]) Ord(Qx[1])",
     "CALL_NAME(Ord) '(' MAT_OPEN(Mat) '[' '[' NUMBER(1) ']' ']' ')' CALL_NAME(Ord) '(' NAME(L) '[' "
     "NUMBER(1) ']' ')' CALL_NAME(Ord) '(' NAME(M) '[' NAME(I) ',' NAME(J) ']' ')' CALL_NAME(Ord) "
     "'(' INDET(x) '[' NUMBER(1) ']' ')' CALL_NAME(Ord) '(' NAME(Qx) '[' NUMBER(1) ']' ')' EOI"},
};

TEST(scanner, token_streams)
{
    for (const token_case &c : token_cases) {
        // Every row fails at the same line of the loop, so the trace carries the row's name into
        // the message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lang_tokens(c.input), c.tokens);
    }
}

TEST(scanner, help_line_at_the_end_puts_the_semicolon_after_the_end)
{
    // With no newline after the help text, EOI arrives before the ';' that closes the statement. A
    // caller that stopped for good at the first EOI would never see that ';'. The table's help
    // line has a newline and gets its ';' first.
    lang_input("? Gbasis");
    EXPECT_EQ(lang_next_token(), "HELP_TEXT( Gbasis)");
    EXPECT_EQ(lang_next_token(), "EOI");
    EXPECT_EQ(lang_next_token(), "';'");
    EXPECT_EQ(lang_next_token(), "EOI");
}

TEST(scanner, end_of_input_repeats)
{
    lang_input("x");
    EXPECT_EQ(lang_next_token(), "INDET(x)");
    // Reading past the end is allowed and must keep giving EOI, so a caller may ask again without
    // keeping count.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(lang_next_token(), "EOI");
}

TEST(scanner, bytes_above_127_and_nul_are_not_tokens_of_the_language)
{
    /* never 0 (end of file for the parser) and never negative */
    lang_input(std::string("\xff\xc3", 2));
    // Bytes are taken as unsigned: 0xff is 255 and 0xc3 is 195. Read as signed characters they
    // would come out as -1 and -61.
    EXPECT_EQ(lang_next_token(), "?255");
    EXPECT_EQ(lang_next_token(), "?195");
    EXPECT_EQ(lang_next_token(), "EOI");
}

TEST(scanner, overlong_lexeme_becomes_one_error_token)
{
    scanner_limit_lexeme(8);
    // Both the string and the name have 12 letters against a limit of 8. Each is read to its own
    // end before the one OVERFLOW is given, so x and y follow as ordinary tokens and no rest of
    // the long lexeme turns up.
    EXPECT_EQ(lang_tokens("'abcdefghijkl' x Abcdefghijkl y"), "OVERFLOW INDET(x) OVERFLOW INDET(y) EOI");
    EXPECT_TRUE(scanner_take_overflow());
    // Taking the overflow mark also clears it, so two overflows in one text are reported once.
    EXPECT_FALSE(scanner_take_overflow());
    // Eight letters just fit. The quotes are not counted, since with them the lexeme would be 10
    // long.
    EXPECT_EQ(lang_tokens("'abcdefgh'"), "STRING(abcdefgh) EOI");
    // The limit stays in force between texts; left at 8 it would turn longer names in later tests
    // into OVERFLOW.
    scanner_limit_lexeme(0);
}

TEST(scanner, newlines_are_counted_by_the_device)
{
    lang_input("x\n'a\nb'\n/* \n */ y");
    EXPECT_EQ(lang_next_token(), "INDET(x)");
    EXPECT_EQ(lang_next_token(), "STRING(a\nb)");
    EXPECT_EQ(lang_next_token(), "INDET(y)");
    EXPECT_EQ(cur_input->line, 5);
}

/* A text being sourced ends at Ctrl-C, as if its device had ended; the terminal's reading
   (the default) goes on, since the top level never cuts it. */
TEST(scanner, ctrl_c_ends_only_an_interruptible_input)
{
    lang_input("a b");
    EXPECT_EQ(lang_next_token(), "INDET(a)");
    interrupt_flag = 1;
    // The flag is up, yet reading goes on to b and no interruption is recorded, because the input
    // is not interruptible by default.
    EXPECT_EQ(lang_next_token(), "INDET(b)");
    EXPECT_FALSE(scanner_take_interrupted());

    lang_input("a b c");
    // The call returns the setting it replaces, which is kept so that the end of the test can put
    // it back.
    bool was = scanner_interruptible(true);
    EXPECT_FALSE(was);
    // The flag is still up from the first half and has to come down before the first read, or the
    // text could end before a.
    interrupt_flag = 0;
    EXPECT_EQ(lang_next_token(), "INDET(a)");
    interrupt_flag = 1;
    // The rest of the text, b and c, is given up: the interruption looks like an ordinary end, and
    // only scanner_take_interrupted tells the two apart.
    EXPECT_EQ(lang_next_token(), "EOI");
    EXPECT_TRUE(scanner_take_interrupted());
    EXPECT_FALSE(scanner_take_interrupted());
    interrupt_flag = 0;
    EXPECT_TRUE(scanner_interruptible(was));
}

/* At the terminal a Ctrl-C while the reader waits for a statement interrupts nothing; one
   that comes once the statement has begun stays for its evaluation. */
TEST(scanner, ctrl_c_before_a_statement_begins_is_dropped)
{
    lang_input(" \n\t a b");
    interrupt_flag = 1;
    interrupt_caught = 1;
    // This call covers one statement only. The interrupt raised above is gone once the first token
    // is out, even with blanks and newlines before it.
    scanner_await_statement();
    EXPECT_EQ(lang_next_token(), "INDET(a)");
    EXPECT_EQ(interrupt_flag, 0);
    EXPECT_EQ(interrupt_caught, 0);   /* no notice for it either */
    // No new scanner_await_statement comes before this interrupt, so reading b must leave the flag
    // up.
    interrupt_flag = 1;
    EXPECT_EQ(lang_next_token(), "INDET(b)");
    EXPECT_EQ(interrupt_flag, 1);
    interrupt_flag = 0;
}
