// Tests of strings and string buffers: copies, trims, splits, comparison and buffer growth.
#include "interp/base/paths.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

// Checks the string helpers and the growing string buffer against literals or a std::string built
// alongside. Strings made by the copying helpers belong to the caller, who gives them back through
// string_free, while a buffer goes back through strbuf_free. Several lengths are chosen around 800
// bytes, the largest size the pool serves, because a block has to be released by the same route it
// was obtained. A null text is copied as null and may be freed.
TEST(strings, dup_around_the_pool_limit)
{
    rum_init();
    for (int length : {0, 6, 799, 800, 801, 5000}) {
        SCOPED_TRACE(length);
        std::string text(length, 'a');
        char *copy = string_dup(text.c_str());
        EXPECT_EQ(text, copy);
        string_free(copy);
    }
    EXPECT_EQ(string_dup(nullptr), nullptr);
    string_free(nullptr);
}

TEST(strings, trim_only_blanks)
{
    struct trim_case { const char *name, *text, *trimmed; };
    // Only blanks at the end go: a tab stops the trimming, and a blank between letters stays.
    static const trim_case cases[] = {
        {"two blanks",   "ab  ",  "ab"},
        {"blanks alone", "   ",   ""},
        {"tab stays",    "ab\t",  "ab\t"},
        {"inner blank",  "a b ",  "a b"},
        {"empty",        "",      ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char *trimmed = string_dup_trim(c.text);
        EXPECT_STREQ(trimmed, c.trimmed);
        string_free(trimmed);
    }
    EXPECT_EQ(string_dup_trim(nullptr), nullptr);
}

TEST(strings, upper_concat_basename)
{
    char *upper = string_upper_dup("aBc1_z");
    EXPECT_STREQ(upper, "ABC1_Z");
    string_free(upper);
    char *both = string_concat("foo", "bar");
    EXPECT_STREQ(both, "foobar");
    string_free(both);
    EXPECT_STREQ(string_basename("/a/b/c.vem"), "c.vem");
    EXPECT_STREQ(string_basename("plain"), "plain");
    // Nothing follows the last slash, so the base name is empty rather than "dir".
    EXPECT_STREQ(string_basename("dir/"), "");
}

TEST(strings, split2_at_a_dot)
{
    struct split_case { const char *name, *text, *first, *second; };
    // The cut is at the first dot, so "a.b.c" gives "a" and "b.c"; without a dot the whole text is
    // the second part and the first stays null.
    static const split_case cases[] = {
        {"qualified", "Pkg.Name", "Pkg", "Name"},
        {"plain",     "Name",     nullptr, "Name"},
        {"two dots",  "a.b.c",    "a", "b.c"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char *text = string_dup(c.text);
        char *first = nullptr, *second = nullptr;
        EXPECT_EQ(string_split2(text, ".", &first, &second), 0);
        if (c.first) {
            EXPECT_STREQ(first, c.first);
        } else {
            EXPECT_EQ(first, nullptr);
        }
        EXPECT_STREQ(second, c.second);
        // Only text is released: the two parts are not freed on their own.
        string_free(text);   /* released under its shorter length */
    }
}

TEST(strings, casecmp)
{
    // By plain character codes 'a' (97) comes after 'A' (65), so a negative answer shows that case
    // is folded before c is compared with D.
    EXPECT_LT(string_casecmp("abc", "ABD"), 0);
    EXPECT_EQ(string_casecmp("Help", "hELP"), 0);
    EXPECT_GT(string_casecmp("abcd", "ABC"), 0);
}

TEST(strings, package_file_name)
{
    setenv("VEMRA_PACKAGES", "/p", 1);
    // The reset has to follow setenv, or a path cached earlier would be used in the name.
    vemra_package_path_reset();
    char *name = pkg_file_name("$vemra/builtin");
    // The leading $ stands for the package path and a slash, and the extension .vpkg is added at
    // the end.
    EXPECT_STREQ(name, "/p/vemra/builtin.vpkg");
    string_free(name);
    unsetenv("VEMRA_PACKAGES");
    vemra_package_path_reset();
}

TEST(strbuf, grows_by_its_step)
{
    rum_init();
    strbuf *buffer = strbuf_new(10, 4);
    std::string expected;
    for (int i = 0; i < 95; i++) {
        strbuf_add_char(buffer, 'a' + i % 26);
        expected += static_cast<char>('a' + i % 26);
    }
    // The size starts at 10 and grows by 4: 94 is too small for 95 characters, and the next step
    // is 98.
    EXPECT_EQ(buffer->size, 98);
    EXPECT_EQ(buffer->length, 95);
    EXPECT_EQ(std::string(buffer->text), expected);
    strbuf_free(buffer);
}

TEST(strbuf, strings_across_the_heap_limit)
{
    strbuf *buffer = strbuf_new(50, 50);
    std::string expected;
    // Forty pieces of 36 characters make 1440, so the buffer outgrows the pool's 800 bytes on the
    // way and its contents must survive the move to the heap.
    for (int i = 0; i < 40; i++) {
        strbuf_add_string(buffer, "0123456789abcdefghijklmnopqrstuvwxyz");
        expected += "0123456789abcdefghijklmnopqrstuvwxyz";
    }
    strbuf_terminate(buffer);
    EXPECT_EQ(std::string(buffer->text), expected);
    EXPECT_GE(buffer->size, buffer->length);
    strbuf_free(buffer);
}
