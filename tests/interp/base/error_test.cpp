// Tests of error values: the table lookup, its fallback, shared values and detail texts.
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/eval/panel.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

#include <gtest/gtest.h>
#include <string>

/* MEMORY.ERR is process-wide: each test starts without it, puts in the table it needs, and
 * the table of the tests that ran before comes back afterwards (err_table borrows it, so it
 * must stay alive while the test replaces the field). */
class errors : public ::testing::Test {
protected:
    object *saved_table = nullptr;   /* counted reference to the MEMORY.ERR found at set-up */

    void SetUp() override
    {
        rum_init();
        panel_atoms_init();
        object_constants_init();
        if (!memory_record) memories_init();
        saved_table = env_get(memory_record, "ERR");
        env_remove(&memory_record, "ERR");
        err_set_detail(nullptr);
    }
    void TearDown() override
    {
        env_remove(&memory_record, "ERR");
        if (saved_table) record_set_field_take(&memory_record, "ERR", saved_table);
        err_clear_context();
        object_release(math_error_take());
    }
    /* MEMORY.ERR := a RECORD holding UNDEF_VAR. */
    static void install_table(void)
    {
        named_list table = env_new();
        object *message = object_new_error(string_dup("Undefined variable"));
        record_set_field_take(&table, "UNDEF_VAR", message);
        record_set_field_take(&memory_record, "ERR", object_new_record(table));
    }
    static std::string message_of(const object *error) { return reinterpret_cast<const char *>(error->value); }
};

TEST_F(errors, unknown_before_the_table_is_filled)
{
    object *error = error_by_name("UNDEF_VAR");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->type, OBJ_ERROR);
    EXPECT_EQ(message_of(error), "Error Unknown");
    object_release(error);
}

TEST_F(errors, err_that_is_not_a_record_gives_unknown)
{
    record_set_field_take(&memory_record, "ERR", object_new_int(3));
    object *error = error_by_name("UNDEF_VAR");
    EXPECT_EQ(message_of(error), "Error Unknown");
    object_release(error);
}

TEST_F(errors, table_values_are_shared_and_raised_by_two)
{
    install_table();
    object *first = error_by_name("UNDEF_VAR");
    int count = first->refcount;
    object *second = error_by_name("UNDEF_VAR");
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->refcount, count + 2);
    EXPECT_EQ(message_of(first), "Undefined variable");
    /* Each raise keeps one reference for good; give them back so that the value goes
       when the test removes the table. */
    for (int i = 0; i < 2; i++) object_release(first);
    for (int i = 0; i < 2; i++) object_release(second);
    object *absent = error_by_name("NOT_A_CODE");
    EXPECT_EQ(message_of(absent), "Error Unknown");
    object_release(absent);
}

TEST_F(errors, detail_formats)
{
    object *expected = error_expected(OBJ_INT, OBJ_STRING);
    ASSERT_NE(err_detail, nullptr);
    EXPECT_STREQ(err_detail->text, "INT but found STRING");
    object_release(expected);

    object *cannot = error_cannot_apply("Deg", OBJ_BIGINT);
    EXPECT_STREQ(err_detail->text, "Deg to INT");
    object_release(cannot);

    object *internal = error_internal("object_free");
    EXPECT_STREQ(err_detail->text, "[object_free]");
    object_release(internal);

    struct detail_case { const char *name, *format, *first, *second, *text; };
    static const detail_case cases[] = {
        {"operator", "%s+%s",   "INT", "STRING", "INT+STRING"},
        {"cast",     "%s to %s", "INT", "ZMOD",  "INT to ZMOD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        err_set_detailf(c.format, c.first, c.second);   /* replaces the detail before it */
        EXPECT_STREQ(err_detail->text, c.text);
    }
}

TEST_F(errors, long_details_are_cut)
{
    std::string huge(500, 'x');
    object *error = error_internal(huge.c_str());
    EXPECT_EQ(std::string(err_detail->text).size(), static_cast<size_t>(ERR_DETAIL_MAX));
    object_release(error);
    err_set_detail(nullptr);
    EXPECT_EQ(err_detail, nullptr);
}

TEST_F(errors, pending_error)
{
    math_error_set(error_by_name("INDEX_NEG"));
    math_error_set(error_by_name("INDEX_TOO_BIG"));   /* the first is released, not leaked */
    object *taken = math_error_take();
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(math_error, nullptr);
    object_release(taken);
}
