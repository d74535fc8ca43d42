// Tests of the evaluator through whole texts: redefinition while running, functions as
// values, errors recognised by code, call depth after failures, print hooks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "interp/device.h"
#include "interp/error.h"
#include "interp/eval.h"
#include "interp/frontend.h"
#include "interp/panel.h"
#include "interp/startup.h"
#include "interp/toplevel.h"
#include "tests/interp/value_fixture.h"

/* The package library's start-up file fills MEMORY.ERR with its own texts, while the other
 * tests of this executable raise a table of bare codes. So these tests run on an error table
 * of their own, swapped in for them and back out afterwards; both tables live to the end of
 * the process, since a raised table value is never freed. */
static object *library_table = nullptr;   /* counted reference, never released */
static object *outer_table = nullptr;     /* counted reference while this suite runs */

static void error_table_use(object *table)
{
    env_set(&memory_record, "ERR", table);
    err_table = (named_list)table->value;
}

/* The whole interpreter with its package library, started once per process. */
class eval_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interpreter_start_once();
        outer_table = env_get(memory_record, "ERR");
        if (library_table) {
            error_table_use(library_table);
            return;
        }
        library_table = object_new_record(env_new());
        error_table_use(library_table);
        interp_source_string("<< VemraPackagePath()+'/vemra/init.vem';");
    }
    static void TearDownTestSuite()
    {
        error_table_use(outer_table);
        object_release(outer_table);
        outer_table = nullptr;
    }

    /* Sources the text and returns what it printed on OUT. */
    static std::string run(const std::string &text)
    {
        device *capture = dev_new_ostring("capture", PROTO_VEMRAL);
        dev_multi_remove(dev_log, cur_output);
        dev_multi_add(dev_log, capture);
        interp_source_string(text.c_str());
        dev_multi_remove(dev_log, capture);
        dev_multi_add(dev_log, cur_output);
        std::string printed = dev_ostring_text(capture);
        dev_release(capture);
        return printed;
    }
};

static const std::string rule = "-------------------------------\n";

/* A source file for a test to read; false when it cannot be written. */
static bool write_file(const char *path, const char *text)
{
    std::FILE *file = std::fopen(path, "w");
    if (!file) return false;
    std::fputs(text, file);
    std::fclose(file);
    return true;
}

TEST_F(eval_test, a_function_redefined_while_it_runs_finishes_its_old_body)
{
    const char *path = "eval_test_redefine.vem";
    ASSERT_TRUE(write_file(path, "Define Self() Return 2; EndDefine;\n"));
    std::string text = "Define Self() Source \"" + std::string(path) + "\"; Return 1; EndDefine;\n"
                       "Self();\nSelf();\n";
    EXPECT_EQ(run(text), "1\n" + rule + "2\n" + rule);
    std::remove(path);
}

TEST_F(eval_test, a_function_value_keeps_the_definition_it_was_taken_from)
{
    EXPECT_EQ(run("Old() := 1; F := Function(\"Old\"); Old() := 2; Call(F); Old();"),
              "1\n" + rule + "2\n" + rule);
}

/* The quit commands' error is known by its code: a user's error with the same message is
   an ordinary error and is printed. */
TEST_F(eval_test, errors_are_recognised_by_code_not_by_message)
{
    EXPECT_EQ(run("Error(\"Quitting...\");"), "ERROR: Quitting...\nCONTEXT: Error(\"Quitting...\")\n" + rule);
    EXPECT_EQ(run("Catch Quit; In E EndCatch;"), "");
    EXPECT_TRUE(interp_quit_requested());
    interp_clear_quit();
    EXPECT_EQ(run("Type(E);"), "ERROR\n" + rule);
}

TEST_F(eval_test, failed_deep_recursion_leaves_no_depth_behind)
{
    std::string printed = run("Define Deep(N) Return Deep(N + 1); EndDefine;\nDeep(0);\n"
                              "Define Loop() While True Do Break EndWhile; Return 7; EndDefine;\nLoop();\n");
    EXPECT_NE(printed.find("ERROR: Too many nested function calls"), std::string::npos);
    EXPECT_NE(printed.find("7\n" + rule), std::string::npos);
    EXPECT_EQ(eval_depth, 0);
    EXPECT_EQ(call_depth, 0);
}

TEST_F(eval_test, tagged_values_print_through_their_hook_and_long_tags_have_none)
{
    std::string hook = run("Define Print_Pt(X) Print \"<\", Untagged(X), \">\"; EndDefine;\n"
                           "Tagged(3, \"Pt\");\n");
    EXPECT_EQ(hook, "<3>\n" + rule);
    std::string tag(400, 'T');
    std::string plain = run("Define Print_" + tag + "(X) Print \"hook\"; EndDefine;\n"
                            "Tagged(3, \"" + tag + "\");\n");
    EXPECT_EQ(plain.find("hook"), std::string::npos);
}

TEST_F(eval_test, a_text_sourced_by_a_function_has_a_scope_of_its_own)
{
    const char *path = "eval_test_scope.vem";
    ASSERT_TRUE(write_file(path, "Inner := 1;\nDefined(Outer);\n"));
    std::string source = "Source \"" + std::string(path) + "\";";
    EXPECT_EQ(run("Outer := 1;\nDefine S() Outer := 2; " + source + " Return Defined(Inner); EndDefine;\nS();\n"),
              "FALSE\n" + rule + "FALSE\n" + rule);
    EXPECT_EQ(run(source + "\nInner;\n"), "TRUE\n" + rule + "1\n" + rule);   /* top level: shared */
    std::remove(path);
}

TEST_F(eval_test, help_asks_the_library_function_of_the_topic)
{
    EXPECT_EQ(run("Define Help_Thing() Return \"about things\"; EndDefine;\nHelp(\"Thing\");\nHelp(\"Nothing\");\n"),
              "about things\n" + rule + "No help available for Nothing\n" + rule);
}
