// Reading a command refused memory at each request in turn: the refusal reaches the reader
// as std::bad_alloc once the parser has freed its stacks, the trees and lists on them and
// the tokens it held, and the scanner its buffers; nothing of the command stays taken, and
// the next command reads as in a fresh parser.
#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <string>

#include "interp/base/pool.h"
#include "tests/interp/base/live_bytes.h"
#include "tests/interp/lang/lang_fixture.h"

struct refused_read_case { const char *name; std::string text; };

/* Every kind of semantic value on the stacks, the builders that consume lists and texts,
   the error paths (a syntax error, a refused short definition) and a stack that grows. */
static const refused_read_case refused_read_cases[] = {
    {"list of literals", "L := [1, 22, 333, 'four', x, Y, Mat[[1, 2]], Record[A := 1]];"},
    {"chain of sums", "S := 1*x^0*y^0 + 2*x^1*y^0 - 3*x^2*y^1 + 4 / 5;"},
    {"definition with branches",
     "Define F(X, Var Y) Help 'h' If X > 0 Then Return X; Elsif X = 0 Then Y := 1; Else Return -X; EndIf; EndDefine;"},
    {"loops", "For K := 1 To 10 Step 2 Do Foreach E In L Do Print E, 1 On D; EndForeach; EndFor;"},
    {"indices and fields", "R.A[1][2, 3].Var('b') := Cond A Then 1 Else 2 EndCond;"},
    {"ring definition", "Use R ::= Z/(7)[x, y[1..2] z], DegLex, Weights(1, 2);"},
    {"ring argument with modifiers", "Ord(Q[x, y], Lex);"},
    {"decimal and qualified calls", "$mypkg.Twice(1.25) + P.F(...) + &$p.G() + &H();"},
    {"short definition", "F(X, Y) := X + Y;"},
    {"selection (a copy of its name)", "[X In L | X > 2 And Not X IsIn M];"},
    {"cartesian", "A >< B >< C;"},
    {"alias and package",
     "Alias P := $mypkg In Package $p Define F() Return P.G(1); EndDefine; EndPackage EndAlias;"},
    {"syntax error, the rest dropped", "X := := 3; If A Then B; End;"},
    {"short definition refused as written", "$P.F(X) := X;"},
    {"help line", "? groebner bases\n"},
    {"long string constant", "S := '" + std::string(3000, 'a') + "';"},
    {"stack that grows", "X := " + std::string(210, '(') + "1" + std::string(210, ')') + ";"},
};

class parser_refusal : public ::testing::Test {
protected:
    /* The tree of the first command of text and the requests its reading made. */
    static std::string read_whole(const std::string &text, long *made)
    {
        lang_input(text);
        mem_refuse_from(LONG_MAX);
        node *tree = parser_read_command();
        *made = mem_requests_counted();
        mem_refuse_from(0);
        std::string shape = lang_tree_text(tree);
        node_free(tree);
        return shape;
    }
};

TEST_F(parser_refusal, refused_reading_keeps_nothing)
{
    mem_reserve_release();   /* held, it would end the refusals at the first one */
    for (const refused_read_case &c : refused_read_cases) {
        SCOPED_TRACE(c.name);
        long made = 0;
        std::string whole = read_whole(c.text, &made);
        ASSERT_GT(made, 0);
        for (long n = 1; n <= made; n++) {
            SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(made));
            lang_input(c.text);
            long before = live_bytes();
            mem_refuse_from(n);
            bool thrown = false;
            try {
                node_free(parser_read_command());
            } catch (const std::bad_alloc &) {
                thrown = true;
            }
            mem_refuse_from(0);
            EXPECT_TRUE(thrown);
            long kept = live_bytes() - before;
            long next = 0;
            std::string after = read_whole("X := 3;", &next);   /* parser and scanner start afresh */
            if (kept != 0 || after != "ASSIGN(Var(X), 3)") {
                EXPECT_EQ(kept, 0);
                EXPECT_EQ(after, "ASSIGN(Var(X), 3)");
                break;
            }
        }
        long again = 0;
        EXPECT_EQ(read_whole(c.text, &again), whole);
        EXPECT_EQ(again, made);
    }
    mem_reserve_take();
}
