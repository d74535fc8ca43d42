// A second Ctrl-C that comes while an error is printed (the error of the first one, or any
// other): the error prints whole and once, with its line break and rule, and the second
// signal is reported after the statement.  The output stream raises the interrupt flag,
// as the signal handler does, when the error's context is written; the error once came
// out with an empty context, or without its rule, and then whole a second time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "interp/base/file_hooks.h"
#include "interp/base/frontend.h"
#include "interp/base/interrupt.h"
#include "tests/interp/eval/session_fixture.h"

namespace {

/* What the stream received, and whether it has signalled yet. */
struct signalling_stream {
    std::string text;
    bool        signalled = false;
};

ssize_t write_and_signal(void *cookie, const char *data, size_t size)
{
    auto *stream = static_cast<signalling_stream *>(cookie);
    stream->text.append(data, size);
    if (!stream->signalled && stream->text.find("CONTEXT: ") != std::string::npos) {
        stream->signalled = true;
        interrupt_caught = 1;   /* what fe_on_interrupt_signal does */
        interrupt_flag = 1;
    }
    return (ssize_t)size;
}

struct second_interruption_case {
    const char *name;
    bool        top_level;      /* else sourced, as the graphical program runs its texts */
    bool        first_signal;   /* the statement is interrupted at its start (top level) */
    const char *statement;
    const char *printed;
};

const std::string closing_rule = "-------------------------------\n";

const second_interruption_case second_interruption_cases[] = {
    {"interrupted statement at the top level", true, true, "X := 1 + 1;",
     "ERROR: Interrupted\nCONTEXT: X := 1 + 1\n"},
    {"failed statement at the top level", true, false, "X := NoSuchVariable;",
     "ERROR: Undefined variable NoSuchVariable\nCONTEXT: X := NoSuchVariable\n"},
    {"failed statement of a text", false, false, "X := NoSuchVariable;",
     "ERROR: Undefined variable NoSuchVariable\nCONTEXT: X := NoSuchVariable\n"},
};

}   // namespace

class second_interruption : public session_test {
protected:
    /* The statement run as the terminal's loop runs it (or sourced), its output going to a
       stream that signals at the error's context; what the stream received. */
    static std::string run_signalled(const second_interruption_case &c)
    {
        signalling_stream received;
        FILE *stream = fopencookie(&received, "w", {nullptr, write_and_signal, nullptr, nullptr});
        setvbuf(stream, nullptr, _IONBF, 0);
        device *out = file_device("signalling", DEV_OFILE, PROTO_VEMRAL, stream);
        dev_multi_remove(dev_log, cur_output);
        dev_multi_add(dev_log, out);
        if (c.top_level) {
            device *input = dev_new_istring("", string_dup(c.statement), PROTO_VEMRAL);
            node *statement = toplevel_read_statement(input);
            interrupt_flag = c.first_signal;
            eval_toplevel(statement);
            dev_release(input);
        } else {
            interp_source_string(c.statement);
        }
        interrupt_flag = 0;          /* the terminal's loop, before the next statement */
        interrupt_report_pending();
        dev_multi_remove(dev_log, out);
        dev_multi_add(dev_log, cur_output);
        dev_close(out);
        dev_release(out);
        return received.text;
    }
};

TEST_F(second_interruption, error_prints_whole_and_once)
{
    for (const second_interruption_case &c : second_interruption_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_signalled(c), c.printed + closing_rule + "[ Caught interruption ]\n");
    }
}
