// Tests of devices: strings, files, closed devices, unsupported operations, multiplexers, CTerm.
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/values/object.h"
#include "interp/base/frontend.h"
#include "interp/lang/node.h"
#include "interp/ops/opmap.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Drives devices through their public calls: text goes in from memory strings or scratch files and
// comes back as characters, trees or return codes. Closing and releasing are separate steps: a
// closed device can still be asked things, and its memory is given up by the release. Some results
// travel outside the return value, in dev_error and math_error, which outlive a device, so the
// tests clear or take them. The CTerm reader likewise keeps state of its own that must be reset
// between texts. The probe here returns -1 once the process's standard output descriptor is
// closed.
static int fcntl_probe(void) { return fcntl(STDOUT_FILENO, F_GETFD); }

class devices : public ::testing::Test {
protected:
    // Runs before each test, so both calls are repeated many times in one process. The atoms must
    // exist before a test builds or compares nodes.
    void SetUp() override
    {
        rum_init();
        node_atoms_init();
    }
    // The device gets a heap copy of the text, never the literal or the caller's buffer, and the
    // tests leave that copy to it.
    static device *input(const char *text, int protocol = PROTO_VEMRAL)
    {
        return dev_new_istring("", string_dup(text), protocol);
    }
    // A file that cannot be opened also gives an empty string, so an empty result does not prove
    // that the file exists.
    static std::string read_file(const fs::path &path)
    {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The process id keeps test programs running at the same time apart. Within one process the
    // same name gives the same path, so each test uses its own prefix.
    fs::path scratch_file(const char *name)
    {
        return fs::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
    }
};

TEST_F(devices, input_string_reads_then_stays_at_the_end)
{
    device *d = input("ab\ncd");
    for (int expected : {97, 98, 10, 99, 100, -1, -1, -1}) EXPECT_EQ(dev_read_char(d), expected);
    EXPECT_EQ(d->line, 2);
    EXPECT_EQ(fe_device_at_end(d), 1);
    dev_release(d);
}

TEST_F(devices, high_bytes_are_characters)
{
    // As a signed char, 0xff would be -1, the same as the end of input; the reader has to return
    // 255. The literal is split because "\xffa" would read the a as another hex digit.
    device *d = input("\xff" "a");
    EXPECT_EQ(dev_read_char(d), 0xff);
    EXPECT_EQ(dev_read_char(d), 'a');
    EXPECT_EQ(dev_read_char(d), -1);
    dev_release(d);
}

TEST_F(devices, closed_devices)
{
    device *out = dev_new_ostring("o", PROTO_VEMRAL);
    EXPECT_EQ(dev_write_string("ab", out), DEV_OK);
    EXPECT_EQ(dev_close(out), DEV_OK);
    // Closing negates the kind instead of erasing it, so a closed device still tells what it was.
    EXPECT_EQ(out->kind, -DEV_OSTRING);
    EXPECT_EQ(dev_write_string("cd", out), DEV_OK);       /* a text still goes in */
    EXPECT_EQ(dev_write_char('e', out), DEV_CLOSED);     /* a character does not */
    EXPECT_STREQ(dev_ostring_text(out), "abcd");
    dev_release(out);

    device *in = input("xyz");
    dev_close(in);
    // -1 is also the plain end of input, so dev_error is what tells a closed device apart; it is
    // cleared first so that an old code cannot pass the check.
    dev_error = 0;
    EXPECT_EQ(dev_read_char(in), -1);
    EXPECT_EQ(dev_error, DEV_CLOSED);
    dev_release(in);
}

TEST_F(devices, unsupported_operations)
{
    device *in = input("text");
    EXPECT_EQ(dev_write_string("x", in), DEV_UNSUPPORTED);
    EXPECT_EQ(dev_write_char('x', in), DEV_UNSUPPORTED);
    EXPECT_EQ(dev_flush(in), DEV_OK);
    device *user = dev_new_ostring("u", PROTO_USERDEF);
    node *n = node_literal("x");
    EXPECT_EQ(dev_print_node(n, user), DEV_UNSUPPORTED);
    EXPECT_EQ(dev_read_statement(user), nullptr);
    EXPECT_EQ(dev_print_node(n, nullptr), DEV_OK);
    node_free(n);
    dev_release(user);
    dev_release(in);
    for (int kind : {int(DEV_IWINDOW), int(DEV_OWINDOW), 0, 8, -1})
        EXPECT_EQ(dev_open(kind, PROTO_VEMRAL, "w", "w"), nullptr) << kind;
}

TEST_F(devices, multiplexer_stops_at_the_first_failing_member)
{
    device *multi = dev_new_multi("m");
    device *first = dev_new_ostring("first", PROTO_VEMRAL);
    device *refusing = input("");
    device *last = dev_new_ostring("last", PROTO_VEMRAL);
    dev_multi_add(multi, first);
    dev_multi_add(multi, refusing);
    dev_multi_add(multi, last);
    // One reference is the test's own and one is the multiplexer's; removing a member or releasing
    // the multiplexer gives back only the latter.
    EXPECT_EQ(first->refcount, 2);
    // Members are written in the order they were added. The first already has the text when the
    // second refuses, and nothing is undone; the last never sees it.
    EXPECT_EQ(dev_write_string("hello", multi), DEV_UNSUPPORTED);
    EXPECT_STREQ(dev_ostring_text(first), "hello");
    EXPECT_STREQ(dev_ostring_text(last), "");
    dev_multi_remove(multi, refusing);
    EXPECT_EQ(refusing->refcount, 1);
    EXPECT_EQ(math_error, nullptr);
    dev_multi_remove(multi, refusing);                 /* no longer a member */
    ASSERT_NE(math_error, nullptr);
    EXPECT_EQ(math_error->type, OBJ_ERROR);
    // The error must be taken out and released here, or it would stay pending for later tests.
    object_release(math_error_take());
    EXPECT_EQ(dev_write_char('!', multi), DEV_OK);
    EXPECT_STREQ(dev_ostring_text(first), "hello!");
    EXPECT_STREQ(dev_ostring_text(last), "!");
    dev_release(multi);
    EXPECT_EQ(first->refcount, 1);
    dev_release(first);
    dev_release(refusing);
    dev_release(last);
}

TEST_F(devices, output_file_modes)
{
    fs::path path = scratch_file("vemra_dev_");
    // The file holds x, xx, xxx, x and xx after the five rounds: the second "w" starts it afresh
    // and "wx" adds to it. The y is never written, since each device is closed by then.
    for (const char *mode : {"w", "a", static_cast<const char *>(nullptr), "w", "wx"}) {
        device *d = dev_open(DEV_OFILE, PROTO_VEMRAL, path.c_str(), mode);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(dev_write_string("x", d), DEV_OK);
        EXPECT_EQ(dev_close(d), DEV_OK);
        EXPECT_EQ(dev_write_string("y", d), DEV_CLOSED);   /* its stream is gone */
        EXPECT_EQ(dev_flush(d), DEV_OK);
        EXPECT_EQ(dev_close(d), DEV_OK);
        dev_release(d);
    }
    /* "w" truncates; anything else, none included, appends. */
    EXPECT_EQ(read_file(path), "xx");
    fs::remove(path);
    EXPECT_EQ(dev_open(DEV_OFILE, PROTO_VEMRAL, "/no/such/dir/file", "w"), nullptr);
}

TEST_F(devices, output_file_on_standard_output_stays_usable)
{
    for (const char *path : {"", "stdout"}) {
        device *d = fe_open_output_file(path, PROTO_VEMRAL, "w");
        ASSERT_NE(d, nullptr);
        // Both names give the process's own stdout, so closing the device must leave that stream
        // open; otherwise the rest of the test output would be lost.
        EXPECT_EQ(d->state, stdout);
        EXPECT_EQ(dev_close(d), DEV_OK);
        dev_release(d);
        EXPECT_NE(fcntl_probe(), -1);
    }
}

TEST_F(devices, input_files_and_their_end)
{
    fs::path path = scratch_file("vemra_in_");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the device opens it.
    std::ofstream(path) << "A\n";
    device *d = dev_open(DEV_IFILE, PROTO_VEMRAL, path.c_str(), nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(fe_device_at_end(d), 0);
    EXPECT_EQ(dev_read_char(d), 'A');
    EXPECT_EQ(dev_read_char(d), '\n');
    EXPECT_EQ(dev_read_char(d), -1);
    // At the end of an open file any nonzero answer will do; the closed device below must give
    // exactly 1.
    EXPECT_NE(fe_device_at_end(d), 0);
    dev_close(d);
    EXPECT_EQ(fe_device_at_end(d), 1);    /* closed: no stream to ask */
    dev_release(d);
    fs::remove(path);
    EXPECT_EQ(dev_open(DEV_IFILE, PROTO_VEMRAL, path.c_str(), nullptr), nullptr);
}

// Both count as being at the end, so a loop that reads until the end stops at once.
TEST_F(devices, at_end_of_null_and_output_devices)
{
    EXPECT_EQ(fe_device_at_end(nullptr), 1);
    device *out = dev_new_ostring("o", PROTO_VEMRAL);
    EXPECT_EQ(fe_device_at_end(out), 1);
    dev_release(out);
}

TEST_F(devices, describe_shows_the_kind_of_a_closed_file)
{
    fs::path path = scratch_file("vemra_desc_");
    device *d = dev_open(DEV_OFILE, PROTO_CTERM, path.c_str(), "w");
    ASSERT_NE(d, nullptr);
    dev_close(d);
    node *record = dev_describe(d);
    // The second child holds the fields: its child 0 is the head, and each later child pairs a
    // name with a value wrapped in one more node. Hence 3 for the two fields Type and protocol.
    ASSERT_EQ(record->count, 2);
    const node *args = record->children[1];
    ASSERT_EQ(args->count, 3);
    EXPECT_STREQ(args->children[1]->children[0]->text, "Type");
    EXPECT_STREQ(args->children[1]->children[1]->children[0]->text, "OFile");
    EXPECT_STREQ(args->children[2]->children[1]->children[0]->text, "CTerm");
    node_free(record);
    dev_release(d);
    fs::remove(path);
}

TEST_F(devices, print_power)
{
    struct power_case { const char *exponent, *printed; };
    static const power_case cases[] = {{"0", ""}, {"1", "x"}, {"12", "x^12"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exponent);
        device *out = dev_new_ostring("o", PROTO_VEMRAL);
        // The list node is only a carrier for the base and the exponent; its own name is not
        // printed.
        node *power = node_op2(atom_list, node_literal("x"), node_literal(c.exponent));
        fe_print_power(out, power);
        EXPECT_STREQ(dev_ostring_text(out), c.printed);
        node_free(power);
        dev_release(out);
    }
}

TEST_F(devices, cterm_reader)
{
    // The name has to be entered before the reader can resolve it; an unknown one such as Nope
    // yields not_found_id instead.
    int foo = op_map_add(PKG_BUILTIN, "CtermFoo", -1);
    struct read_case { const char *name, *text; int op, count; const char *literal; };
    // Blanks are dropped outside quotes and kept inside them. A closing quote ends an argument
    // even without a comma, so "x""y" counts as two, and input that stops early still gives a
    // node.
    const read_case cases[] = {
        {"dots and blanks first", " .. . TRUE", atom_true, 0, nullptr},
        {"empty parentheses",     "TRUE()",     atom_true, 0, nullptr},
        {"quoted inner blanks",   "\"a  b\"",   atom_nbs, 0, "a  b"},
        {"unknown name",          "Nope(",      not_found_id, 0, nullptr},
        {"blanks inside a name",  "T R U E",    atom_true, 0, nullptr},
        {"arguments",             "CtermFoo(\"x\",TRUE,FALSE)", foo, 3, nullptr},
        {"arguments without comma", "CtermFoo(\"x\"\"y\")", foo, 2, nullptr},
        {"end of input",          "",           not_found_id, 0, nullptr},
        {"unfinished text",       "\"abc",      atom_nbs, 0, "abc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The reader's state is not part of the device, so a text that broke off, such as "Nope(",
        // could otherwise affect the next case.
        cterm_reset();
        device *d = input(c.text, PROTO_CTERM);
        node *n = dev_read_statement(d);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->op, c.op);
        EXPECT_EQ(n->count, c.count);
        if (c.literal) {
            EXPECT_STREQ(n->text, c.literal);
        }
        node_free(n);
        dev_release(d);
    }
    cterm_reset();
}

TEST_F(devices, cterm_bounds)
{
    // 5000 has to stay above CTERM_TEXT_MAX, or nothing would be cut and the size check would
    // fail. The limit counts the characters of the text without its terminator.
    std::string huge = "\"" + std::string(5000, 'q') + "\"";
    cterm_reset();
    device *d = input(huge.c_str(), PROTO_CTERM);
    node *n = dev_read_statement(d);
    EXPECT_EQ(std::string(n->text).size(), static_cast<size_t>(CTERM_TEXT_MAX));
    node_free(n);
    dev_release(d);
    std::string long_name(5000, 'Q');
    cterm_reset();
    d = input(long_name.c_str(), PROTO_CTERM);
    n = dev_read_statement(d);
    EXPECT_EQ(n->op, not_found_id);
    node_free(n);
    dev_release(d);
    cterm_reset();
}

TEST_F(devices, cterm_writer)
{
    device *out = dev_new_ostring("o", PROTO_CTERM);
    node *tree = node_op2(atom_list, node_literal("a b"), node_op(atom_true));
    EXPECT_EQ(dev_print_node(tree, out), DEV_OK);
    // Each term is written as a name with parentheses, even without arguments. The leading blank
    // and the empty TRUE() are both forms that the reader accepts.
    EXPECT_STREQ(dev_ostring_text(out), " LIST(\"a b\",TRUE())");
    node_free(tree);
    dev_release(out);
}
