// The terminal program: start up, source the start-up file, read and evaluate statements until quit.
#include "interp/device.h"
#include "interp/frontend.h"
#include "interp/startup.h"

#include <cstdio>

/* No arguments are read and no prompt is printed: the program reads standard input. */
int main()
{
    int status = fe_init();
    if (status != 0) return status;
    device *terminal = cur_input;   /* "stdin": sourcing moves cur_input elsewhere */
    status = interp_source_string(startup_text);
    if (status != 0 && status != SOURCE_INTERRUPTED) return status;
    /* The end of standard input yields the end-of-input statement, which sets the quit
       flag: the loop has no other exit. */
    while (!fe_quit_requested()) {
        interrupt_flag = 0;          /* before the notice: the printer stops while it is set */
        interrupt_report_pending();
        eval_toplevel(dev_read_statement(terminal));
    }
    fe_bye();
    /* Output that could not be written (a full disk, a closed pipe) is a failure. */
    return std::fflush(stdout) != 0 || std::ferror(stdout) ? 1 : 0;
}
