// Statements refused memory at every request in turn: each ends with the memory error and
// its context printed once, gives back what it took, and leaves a session that answers as
// before.  Disabled in the discovered list: their own ctest entries run them (thousands of
// refusals leave a few words each, which each attempt measures here and the leak check at
// the end of the process would report).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "interp/base/pool.h"
#include "interp/base/strings.h"
#include "tests/interp/base/live_bytes.h"
#include "tests/interp/eval/session_fixture.h"

static const std::string no_memory = "ERROR: Not enough memory for this computation\n";

/* The error once, with its context (the statement, or a statement inside it), and the rule. */
static bool printed_once_with_context(const std::string &printed)
{
    std::string start = no_memory + "CONTEXT: ";
    if (printed.compare(0, start.size(), start) != 0 || printed.size() < start.size() + rule.size()) return false;
    size_t end = printed.find('\n', start.size());
    return end + 1 == printed.size() - rule.size() && printed.compare(end + 1, rule.size(), rule) == 0;
}

class memory_refusal : public session_test {
protected:
    struct refusal_case {
        const char *name;
        const char *setup;       /* run before each attempt, never refused */
        const char *statement;   /* one statement, refused at each request in turn */
        const char *after;       /* prints what it prints where the statement never ran */
        const char *cleanup;     /* frees what setup and statement made */
    };

    /* Sources text with the requests from the n-th on refused until the reserve is let go
       (none when n is 0); *made is set to the requests the text made. */
    static std::string run_refused(const std::string &text, long n, long *made)
    {
        device *capture = dev_new_ostring("capture", PROTO_VEMRAL);
        dev_multi_remove(dev_log, cur_output);
        dev_multi_add(dev_log, capture);
        device *input = dev_new_istring("", string_dup(text.c_str()), PROTO_VEMRAL);
        mem_refuse_from(n ? n : LONG_MAX);
        interp_source_device(input);
        *made = mem_requests_counted();
        mem_refuse_from(0);
        mem_reserve_take();   /* a text refused while it was read ends before it is taken back */
        dev_release(input);
        dev_multi_remove(dev_log, capture);
        dev_multi_add(dev_log, cur_output);
        std::string printed = dev_ostring_text(capture);
        dev_release(capture);
        return printed;
    }

    /* The requests made in reading the statement: a refusal among them spends the reserve of
       the error path, which ends the refusals, and the statement then runs whole (one that
       never ends would run for ever).  The refusal sweep covers reading; here each attempt
       refuses a request of the statement's own work. */
    static long reading_requests(const std::string &text)
    {
        device *input = dev_new_istring("", string_dup(text.c_str()), PROTO_VEMRAL);
        mem_refuse_from(LONG_MAX);
        node *statement = toplevel_read_statement(input);
        long made = mem_requests_counted();
        mem_refuse_from(0);
        node_free(statement);
        dev_release(input);
        return made;
    }

    /* A refused attempt may keep this much: records of a few words that a frame cut short
       had in hand, and the heap's own accounting (a stuck reference to one of the values
       here holds far more). */
    static constexpr long slack = 8192;


    /* Refuses the statement at each request in turn (every step-th, at most the first
     * `most`: a statement that never ends is refused at those alone), and checks the
     * printout, the session after it and the memory that stays taken. */
    static void refuse_each_request(const refusal_case &c, long step = 1, long most = LONG_MAX)
    {
        SCOPED_TRACE(c.name);
        run(c.setup);
        std::string fresh = run(c.after);
        run(c.cleanup);
        long made = most;
        for (int warm = 0; warm < 2; warm++) {   /* the first runs fill caches for good */
            run(c.setup);
            run_refused(c.statement, most == LONG_MAX ? 0 : most, &made);
            run(c.after);
            run(c.cleanup);
        }
        long total = std::min(made, most);
        long first = reading_requests(c.statement) + 1;
        ASSERT_GT(total, first);
        for (long n = first; n <= total; n += step) {
            SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(total));
            long before = live_bytes();
            run(c.setup);
            std::string printed = run_refused(c.statement, n, &made);
            std::string after = run(c.after);
            run(c.cleanup);
            long kept = live_bytes() - before;
            if (!printed_once_with_context(printed)) {
                ADD_FAILURE() << "printed:\n" << printed;
                return;
            }
            if (after != fresh) {
                EXPECT_EQ(after, fresh);
                return;
            }
            if (kept > slack) {
                EXPECT_LE(kept, slack);
                return;
            }
        }
    }
};

TEST_F(memory_refusal, DISABLED_groebner_bases)
{
    refuse_each_request({"Lex over Z/(32003)",
                         "Use Z/(32003)[a,b,c], Lex; I := Ideal(a*b - c^2 + 1, a^2*c - b + 3, b^2 - a*c + 2);",
                         "G := ReducedGBasis(I);", "1 + 1; ReducedGBasis(I);", "I := 0; G := 0;"},
                        2);
    refuse_each_request({"DegRevLex over Q",
                         "Use Q[x,y,z]; I := Ideal(x^2*y - 3/2*z^3 + 1, x*y*z - 2*y^2 + x, 5*z^2 - x*y + 1/3);",
                         "G := GBasis(I);", "GBasis(I);", "I := 0; G := 0;"},
                        2);
}

/* A strategy list that runs until memory is gone: refused at its first requests. */
TEST_F(memory_refusal, DISABLED_strategies_that_never_end)
{
    refuse_each_request({"a loop of strategies",
                         "Use Q[x,y,z]; I := Ideal(1); I.KFL := [40,7,14,51,47,9,10,38,22,25,29,18,0,39,43];",
                         "GB_DoAll(I);", "1 + 1; GBasis(Ideal(x^2 - y, x*y - 1));", "I := 0;"},
                        3, 3000);
}

TEST_F(memory_refusal, DISABLED_lists_loops_and_products)
{
    static const refusal_case cases[] = {
        {"comprehension", "Use Q[x,y];", "L := [x^K + y | K In 1..60];", "1 + 1; [K^2 | K In 1..3];", "L := 0;"},
        {"append in a loop", "Use Q[x,y]; L := [1, 2, 3];", "For K := 1 To 5 Do Append(L, (x + y)^K); EndFor;",
         "Len([K | K In 1..3]);", "L := 0;"},
        {"dense polynomial", "Use Q[x,y,z];", "F := DensePoly(6);", "1 + 1;", "F := 0;"},
        {"products and powers", "Use Q[x,y,z]; F := (x + 2*y - z/3)^4;", "G := F * F - F^2 + x;", "F + 1;",
         "F := 0; G := 0;"},
    };
    for (const refusal_case &c : cases) refuse_each_request(c, 3);
}

/* Powers by repeated products with the base (machine words, GNU MP integers after the
 * switch, residues; under Lex and sorted, for an ordering matrix; a power of cubes mod 3),
 * the reductions over Q on integer copies (a normal form, a syzygy
 * followed, the terms set aside by a reduced basis), and the ordering matrix made row by
 * row. */
TEST_F(memory_refusal, DISABLED_powers_syzygies_and_orderings)
{
    static const refusal_case cases[] = {
        {"power over Q in words", "Use Q[x,y,z];", "F := (x + 2*y - z/3)^16;", "1 + 1; (x - z)^3;", "F := 0;"},
        {"power over Q past a word", "Use Q[x,y,z];", "F := (x + 123457*y - z/3)^12;", "(x + 123457*y)^2;",
         "F := 0;"},
        {"power mod p", "Use Z/(32003)[x,y,z];", "F := (x + y - 2*z)^20;", "(x - z)^3;", "F := 0;"},
        {"power under an ordering matrix", "Use Q[x,y,z], Ord([[1,2,3],[0,1,-1],[0,0,-1]]);",
         "F := (x + 2*y - z/3 + 1)^12;", "1 + 1; (x - z)^3;", "F := 0;"},
        {"power mod 3 by its cubes", "Use Z/(3)[x,y,z];", "F := (x + y - z + 1)^18;", "(x - z)^3;", "F := 0;"},
        {"ordering matrix", "Use Q[x,y,z,w];", "O := Ord();", "Ord();", "O := 0;"},
    };
    for (const refusal_case &c : cases) refuse_each_request(c, 3);
    refuse_each_request({"syzygies over Q",
                         "Use Q[x,y,z]; I := Ideal(3/2*x^2*y - z^3, 5*y^2 - 7/3*x*z, x^3 - 2/9*y*z + 1);",
                         "S := Syz(I);", "Syz(I);", "I := 0; S := 0;"},
                        7);
    /* one reduction whose integer rest grows to some 30 KB */
    refuse_each_request({"normal form over Q",
                         "Use Q[x,y,z]; G := GBasis(Ideal(x^2 - y/2, y^2 - z/3, z^2 - x + 1/5));"
                         " F := (x + y/3 + z/7 + 1)^8;",
                         "N := NR(F, G);", "NR(F, G);", "G := 0; F := 0; N := 0;"},
                        7);
    refuse_each_request({"reduced basis over Q",
                         "Use Q[x,y,z], Lex; I := Ideal(2/3*x^2 - y*z, x*y - 5*z^2, y^3 - 1/7*x*z^2);",
                         "G := ReducedGBasis(I);", "ReducedGBasis(I);", "I := 0; G := 0;"},
                        5);
}
