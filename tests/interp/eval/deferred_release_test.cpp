// An interrupted statement's partial results are released once its error is printed: by then
// a ring the computation made for itself (a copy of the session's ring with integer
// coefficients, or under Lex) is gone, and the release must need nothing of it.  Built with
// the poll switch only (VEMRA_POLL_SWEEP), which interrupts a statement at a chosen poll; a
// release that reads such a ring is a stack-use-after-return (or a heap-use-after-free)
// under the sanitizer with detect_stack_use_after_return=1, a crash in a plain build.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "interp/base/interrupt.h"
#include "interp/base/release_later.h"
#include "interp/eval/startup.h"
#include "tests/interp/eval/session_fixture.h"

#if defined(VEMRA_POLL_SWEEP)

/* Each ring made for a computation, with a statement that hands a partial result of 4,096
 * terms or more in it to the release after the error, interrupted where it does. */
struct deferred_case {
    const char *name;
    const char *setup;       /* defines F */
    const char *statement;   /* assigns G */
    double at[2];            /* the polls interrupted, as fractions of the statement's polls */
};

static const deferred_case deferred_cases[] = {
    /* (x+2y+3z+5)^30 has 5,456 terms, copied with integer coefficients */
    {"integer_view_of_a_reduction", "Use Q[x,y,z]; F := (x + 2*y + 3*z + 5)^30;",
     "G := NR(F, [x^2 - y/3 - z/7, y^2 - z/11 + 1/13]);", {0.1, 0.25}},
    {"integer_view_of_a_normal_form", "Use Q[x,y,z]; F := (x + 2*y + 3*z + 5)^30;",
     "G := NF(F, Ideal(x^2 - y/3 - z/7, y^2 - z/11 + 1/13));", {0.1, 0.25}},
    /* the follower's sum, the quotient of F by x - y, passes 4,096 terms at the reduction's end */
    {"integer_view_of_the_syzygy_follower", "Use Q[x,y,z]; F := (x + 2*y + 3*z + 5)^30;",
     "G := Syz(Ideal(x - y, F));", {0.999, 0.99999}},
    /* (x+2y+3z+5w+7)^16 has 4,845 terms, made under Lex */
    {"lex_twin_of_a_power_under_an_ordering_matrix",
     "Use Q[x,y,z,w], Ord(Mat([[1,1,1,1],[0,0,0,-1],[0,0,-1,0],[0,-1,0,0]])); F := (x + 2*y + 3*z + 5*w + 7)^4;",
     "G := F^4;", {0.5, 0.9}},
};

class deferred_release : public session_test, public ::testing::WithParamInterface<deferred_case> {
protected:
    void TearDown() override
    {
        interrupt_at_poll(0);
        interrupt_flag = 0;
        run("F := 0; G := 0; Use Z;");
    }

    /* Runs the statement interrupted at poll k (none when k is LONG_MAX); answers its
       printout, and with made the polls it made. */
    static std::string run_interrupted(const std::string &statement, long k, long *made = nullptr)
    {
        interrupt_at_poll(k);
        std::string printed = run(statement);
        if (made) *made = interrupt_polls_counted();
        interrupt_at_poll(0);
        interrupt_flag = 0;
        return printed;
    }
};

TEST_P(deferred_release, needs_nothing_of_a_ring_made_for_the_computation)
{
    const deferred_case &c = GetParam();
    run(c.setup);
    long polls = 0;
    run_interrupted(c.statement, LONG_MAX, &polls);
    for (double at : c.at) {
        long k = (long)(polls * at);
        SCOPED_TRACE("interrupted at poll " + std::to_string(k) + " of " + std::to_string(polls));
        run("G := \"old\";");
        std::string printed = run_interrupted(c.statement, k);
        EXPECT_EQ(printed.find("ERROR: Interrupted\nCONTEXT: "), 0u) << printed;
        EXPECT_EQ(run("PrintLn G;"), run("PrintLn \"old\";"));
    }
}

/* A text sourced at the top level (each command of the graphical program) keeps the flag
 * raised after its interrupted statement, for the text's reader; the release after the
 * error runs with the flag down, as at the terminal's top level, or it hands its rest over
 * again at each 4,096 records, one call deeper each time. */
static int flag_at_release = -1;

TEST_F(deferred_release, runs_with_the_flag_down_after_a_sourced_text)
{
    release_later([](void *, void *) { flag_at_release = interrupt_flag; }, nullptr, nullptr);
    interrupt_at_poll(3);
    interp_source_string("For I := 1 To 100000 Do EndFor;");
    interrupt_at_poll(0);
    EXPECT_EQ(flag_at_release, 0);
    interrupt_flag = 0;
}

INSTANTIATE_TEST_SUITE_P(rings, deferred_release, ::testing::ValuesIn(deferred_cases),
                         [](const ::testing::TestParamInfo<deferred_case> &info) { return info.param.name; });

#endif
