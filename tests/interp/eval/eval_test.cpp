// Tests of the evaluator through whole texts: redefinition while running, functions as
// values, errors recognised by code, call depth after failures, print hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "interp/builtins/builtins.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/base/frontend.h"
#include "interp/ops/opmap.h"
#include "interp/base/strings.h"
#include "interp/eval/panel.h"
#include "interp/eval/startup.h"
#include "interp/eval/toplevel.h"
#include "tests/interp/eval/session_fixture.h"

class eval_test : public session_test {};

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

/* --- every builtin under hostile calls ----------------------------------------------------- */

/* The builtins a test may call with any arguments: not those that open files, change the
 * output devices or run other programs. */
static std::vector<std::pair<std::string, int>> callable_builtins(void)
{
    static const char *const excluded[] = {"OpenDevice", "OpenLog", "AddDevice", "RemoveDevice",
                                           "CloseLog", "System", "Source", "Help", "Starting", "Tao"};
    std::vector<std::pair<std::string, int>> names;
    int highest = name_map_highest(op_maps[PKG_BUILTIN]->names);
    for (int index = 2; index <= highest; index++) {
        int id = op_id(PKG_BUILTIN, index);
        std::string name = op_name(id);
        if (name.empty() || name[0] == ' ' || !builtin_handlers[id]) continue;
        bool skip = false;
        for (const char *x : excluded) skip = skip || name == x;
        if (!skip) names.push_back({name, op_map_entry_of(id)->arity});
    }
    return names;
}

static std::string call_text(const std::string &name, const std::vector<std::string> &args)
{
    std::string text = name + "(";
    for (size_t i = 0; i < args.size(); i++) text += (i ? ", " : "") + args[i];
    return text + ")";
}

/* An argument of the wrong type is the caller's mistake: the answer is an error that says
 * so, never the internal error that means the system is broken. */
TEST_F(eval_test, no_builtin_answers_a_wrong_type_with_an_internal_error)
{
    static const char *const values[] = {"0", "-3", "2/3", "3 % 7", "\"x\"", "TRUE", "[1, 2]",
                                         "Record[A = 1]", "Mat([[1, 2], [3, 4]])", "x", "INT", "Null",
                                         "OpenDevice(4, 1, \"o\", \"\")", "Function(\"Len\")", "R"};
    run("Use R ::= Q[x, y];\n");
    auto names = callable_builtins();
    ASSERT_GT(names.size(), 150u);
    int refused = 0;   /* calls answered with an error: most of them */
    for (const auto &[name, arity] : names) {
        std::vector<int> counts = arity >= 0 ? std::vector<int>{arity} : std::vector<int>{1, 2};
        for (int count : counts)
            for (const char *value : values) {
                std::vector<std::string> same(count, value), first_int(count, value);
                if (count > 0) first_int[0] = "1";
                for (const auto &args : {same, first_int}) {
                    std::string text = call_text(name, args);
                    SCOPED_TRACE(text);
                    std::string printed = run(text + ";\n");
                    /* at the start of a line: the error table's own printout holds the text */
                    EXPECT_EQ(("\n" + printed).find("\nERROR: Internal error"), std::string::npos) << printed;
                    refused += printed.rfind("ERROR: ", 0) == 0;
                }
            }
    }
    run("Use Z;\n");
    EXPECT_GT(refused, 2000);
}

/* A statement read in prefix notation meets the argument-count check of a call written in
 * the language, for every builtin whose name that notation can spell. */
TEST_F(eval_test, every_builtin_read_in_prefix_notation_checks_its_argument_count)
{
    int checked = 0;
    for (const auto &[name, arity] : callable_builtins()) {
        bool spellable = true;
        for (size_t i = 1; i < name.size(); i++) spellable = spellable && (isalpha((unsigned char)name[i]) || name[i] == '_');
        if (arity < 0 || !spellable) continue;
        for (int count : {0, 1, arity + 1}) {
            if (count == arity) continue;
            std::vector<std::string> args(count, "TRUE");
            std::string text = call_text(name, args);
            for (auto &c : text) if (c == ' ') c = '\0';
            text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
            SCOPED_TRACE(text);
            device *capture = dev_new_ostring("capture", PROTO_VEMRAL);
            dev_multi_remove(dev_log, cur_output);
            dev_multi_add(dev_log, capture);
            cterm_reset();
            device *d = dev_new_istring("s", string_dup(text.c_str()), PROTO_CTERM);
            interp_source_device(d);
            dev_release(d);
            dev_multi_remove(dev_log, capture);
            dev_multi_add(dev_log, cur_output);
            std::string printed = dev_ostring_text(capture);
            dev_release(capture);
            EXPECT_EQ(printed.rfind("ERROR: Wrong number of parameters", 0), 0u) << printed;
            checked++;
        }
    }
    EXPECT_GT(checked, 200);
}
