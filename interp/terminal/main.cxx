// The terminal program: start up, source the start-up file, read and evaluate statements until quit.
#include "interp/io/device.h"
#include "interp/base/frontend.h"
#include "interp/eval/startup.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include <unistd.h>

/* Whatever still ends the program (a fault of the program itself) does not take the
   output of the statements before with it. */
[[noreturn]] static void flush_and_abort(void)
{
    std::fflush(stdout);
    std::abort();
}

/* Standard output's buffer is the program's own: the C library would take it from the heap
   at the first printout, wherever the heap's end stands then, and a first printout made
   while a large value is held would keep the heap's end up after the value is freed.  It
   is buffered as the library would buffer it: by lines on a terminal, else by blocks. */
static char stdout_buffer[BUFSIZ];

/* No arguments are read and no prompt is printed: the program reads standard input. */
int main()
{
    std::setvbuf(stdout, stdout_buffer, isatty(fileno(stdout)) ? _IOLBF : _IOFBF, sizeof stdout_buffer);
    std::set_terminate(flush_and_abort);
    int status;
    try {
        status = fe_init();
    } catch (const std::bad_alloc &) {
        status = 1;   /* memory runs out before there is a session: a failure to start */
    }
    if (status != 0) return status;
    device *terminal = cur_input;   /* "stdin": sourcing moves cur_input elsewhere */
    status = interp_source_string(startup_text);
    if (status != 0 && status != SOURCE_INTERRUPTED) return status;
    /* The end of standard input yields the end-of-input statement, which sets the quit
       flag: the loop has no other exit. */
    while (!fe_quit_requested()) {
        interrupt_flag = 0;          /* before the notice: the printer stops while it is set */
        interrupt_report_pending();
        eval_toplevel(toplevel_read_statement(terminal));
        std::fflush(stdout);   /* what a statement printed is out before the next one runs */
    }
    try {
        fe_bye();
    } catch (const std::bad_alloc &) {
        /* not even the farewell fits: the session ends all the same */
    }
    /* Output that could not be written (a full disk, a closed pipe) is a failure. */
    return std::fflush(stdout) != 0 || std::ferror(stdout) ? 1 : 0;
}
