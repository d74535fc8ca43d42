// Tests of option panels: the set rules, lookups, the registry order and the quit flag.
#include "interp/lang/node.h"
#include "interp/ops/opmap.h"
#include "interp/eval/panel.h"
#include "interp/base/pool.h"
#include "tests/interp/interpreter_fixture.h"

#include <gtest/gtest.h>
#include <string>

// Builds small throwaway panels to pin down what each option kind stores and where the tables are
// full, then checks the panels made at start-up, the registry search, the quit flag and the
// printed tree. Option and value numbers start at 1, so 0 can stand for refused or not found. The
// start-up panels, the registry and the quit flag belong to the whole process, so a change made in
// one test is visible to those that run after it.
class panels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interpreter_start_once();
    }
};

TEST_F(panels, set_rules_by_kind)
{
    panel *p = panel_new("Test");
    int flag = panel_add_option(OPTION_FLAG, p, "Flag");
    int number = panel_add_option(OPTION_NUMBER, p, "Number");
    int choice = panel_add_option(OPTION_ENUM, p, "Choice");
    EXPECT_EQ(panel_add_enum_value(p, choice, "One"), 1);
    EXPECT_EQ(panel_add_enum_value(p, choice, "Two"), 2);
    EXPECT_EQ(panel_add_enum_value(p, flag, "NotAnEnum"), 0);

    struct set_case { const char *name; int option, value, expected; };
    // The rows run in order on one panel and lean on each other: Choice is set to 2 first, and the
    // 3 and the 0 after it must leave that 2 in place.
    const set_case cases[] = {
        {"flag 5 stores 1",         flag,   5,  1},
        {"flag 0 stores 0",         flag,   0,  0},
        {"flag -3 stores 1",        flag,   -3, 1},
        {"number stores anything",  number, -77, -77},
        {"enum in range",           choice, 2,  2},
        {"enum above range ignored", choice, 3, 2},
        {"enum 0 ignored",          choice, 0,  2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel_set_option(p, c.option, c.value);
        EXPECT_EQ(panel_option_value(p, c.option), c.expected);
    }
    panel_set_option(p, 0, 9);                  /* outside 1..count: ignored */
    panel_set_option(p, p->count + 1, 9);
    EXPECT_EQ(panel_option_value(p, 0), 0);
    EXPECT_EQ(panel_find_option(p, "Number"), number);
    EXPECT_EQ(panel_find_option(p, "Absent"), 0);
    panel_free(p);
}

TEST_F(panels, limits)
{
    panel *p = panel_new("Full");
    for (int i = 1; i <= PANEL_MAX_OPTIONS; i++)
        EXPECT_EQ(panel_add_option(OPTION_FLAG, p, ("O" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(panel_add_option(OPTION_FLAG, p, "OneTooMany"), 0);
    panel_free(p);
    p = panel_new("Names");
    int choice = panel_add_option(OPTION_ENUM, p, "Choice");
    // The option's own name takes none of these places: all PANEL_MAX_NAMES values still fit after
    // "Choice", and the next one is refused.
    for (int i = 1; i <= PANEL_MAX_NAMES; i++)
        EXPECT_EQ(panel_add_enum_value(p, choice, ("V" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(panel_add_enum_value(p, choice, "TooMany"), 0);
    panel_free(p);
}

// Reads the shared panels as they stand, so a test that sets one of these options has to put it
// back.
TEST_F(panels, defaults)
{
    EXPECT_EQ(panel_option_value(panel_groebner, opt_sugar), 1);
    EXPECT_EQ(panel_option_value(panel_groebner, opt_full_red), 1);
    EXPECT_EQ(panel_option_value(panel_groebner, opt_single_step_red), 0);
    EXPECT_EQ(panel_option_value(panel_groebner, opt_verbose), 0);
    EXPECT_EQ(panel_general->count, 8);
    EXPECT_EQ(panel_find_option(panel_general, "NoErrorContext"), opt_no_error_context);
    EXPECT_FALSE(option_on(panel_general, opt_echo));
}

TEST_F(panels, registry_order_and_the_hidden_quit_flag)
{
    panel *found = nullptr;
    panel_register("GENERAL_TWIN", panel_new("GENERAL_TWIN"));
    panel_add_option(OPTION_FLAG, panel_find("GENERAL_TWIN"), "Echo");
    EXPECT_EQ(option_find("Echo", &found), opt_echo);
    EXPECT_EQ(found, panel_general);                       /* GENERAL sorts first */
    EXPECT_EQ(option_find("Verbose", &found), opt_verbose);
    EXPECT_EQ(found, panel_groebner);
    // found still holds panel_groebner from the search above, so the null check below shows that a
    // failed search clears it.
    EXPECT_EQ(option_find("Exit Vemra", &found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(panel_find("Internal Flags"), nullptr);
    EXPECT_EQ(panel_find("GROEBNER"), panel_groebner);
}

TEST_F(panels, quit_flag)
{
    // The flag may have been left raised by an earlier test, so it is lowered before the first
    // check, and again at the end for the tests that follow.
    interp_clear_quit();
    EXPECT_EQ(interp_quit_requested(), 0);
    interp_request_quit();
    EXPECT_EQ(interp_quit_requested(), 1);
    interp_clear_quit();
    EXPECT_EQ(interp_quit_requested(), 0);
}

TEST_F(panels, printed_form)
{
    node *printed = panel_to_node(panel_groebner);
    EXPECT_EQ(printed->op, atom_panel);
    // Child 0 is the panel's name and the options follow from child 1, so 5 means four options. An
    // ASSERT, because the lines below index the children.
    ASSERT_EQ(printed->count, 5);
    EXPECT_STREQ(printed->children[0]->text, "GROEBNER");
    const node *sugar = printed->children[1];
    EXPECT_EQ(sugar->op, atom_option);
    ASSERT_EQ(sugar->count, 3);
    EXPECT_EQ(sugar->children[0]->op, atom_flag);
    EXPECT_STREQ(sugar->children[1]->text, "Sugar");
    EXPECT_STREQ(sugar->children[2]->text, "1");
    EXPECT_STREQ(printed->children[3]->children[2]->text, "0");
    node_free(printed);
}
