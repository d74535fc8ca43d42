// The terminal program's front-end hooks: devices on the standard I/O streams, windows as no-ops.
// The file hooks are shared with the graphical program (interp/base/file_hooks.cpp).
#include "interp/io/device.h"
#include "interp/base/file_hooks.h"
#include "interp/base/frontend.h"
#include "interp/lang/node.h"
#include "interp/eval/panel.h"
#include "interp/print/printer.h"
#include "interp/eval/startup.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

/* Made and kept; nothing writes to them.  Not static: a write-only static would be
   optimised away, and the devices would look leaked. */
device *stderr_device = nullptr;
device *echo_device = nullptr;

/* --- life cycle --------------------------------------------------------------------------- */

/* Only async-signal-safe work here: the interpreter prints the message itself at its
   next safe point (interrupt_report_pending). */
void fe_on_interrupt_signal(int)
{
    interrupt_caught = 1;
    interrupt_flag = 1;
}

static void install_interrupt_handler(void)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = fe_on_interrupt_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;   /* a read at the terminal goes on */
    sigaction(SIGINT, &action, nullptr);
}

/* Devices come from the pool, so the pool and the atoms exist before them; interp_init
   puts "stdout" into LOG and both standard devices into DEV, so they exist before it. */
int fe_init(void)
{
    install_interrupt_handler();
    interp_early_init();
    fe_create_standard_devices();
    node_atoms_init();
    return interp_init();
}

void fe_bye(void)
{
    interp_shutdown();
    msg_print("-- Bye\n", fe_print_node);
}

int fe_quit_requested(void) { return interp_quit_requested(); }

void fe_before_eval(node *) {}

/* --- standard devices ---------------------------------------------------------------------- */

void fe_create_standard_devices(void)
{
    cur_input = file_device("stdin", DEV_IFILE, PROTO_VEMRAL, stdin);
    cur_output = file_device("stdout", DEV_OFILE, PROTO_VEMRAL, stdout);
    /* "stderr" writes on standard output too: messages never go to the error stream. */
    stderr_device = file_device("stderr", DEV_OFILE, PROTO_VEMRAL, stdout);
    echo_device = file_device("echo", DEV_OFILE, PROTO_VEMRAL, stdout);
    dev_ref(cur_input);    /* the current-device references */
    dev_ref(cur_output);
}

/* Not through "stderr", which writes on standard output: a notice must not change what
   the statements print there. */
void fe_error_notice(const char *text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

/* --- windows: the terminal has none --------------------------------------------------------- */

device *fe_open_input_window(const char *, int) { return nullptr; }
device *fe_open_output_window(const char *, int, const char *) { return nullptr; }
int  fe_window_puts(const char *, device *) { return 0; }
int  fe_window_putc(int, device *) { return 0; }
int  fe_flush_output_window(device *) { return 0; }
int  fe_close_output_window(device *) { return 0; }
int  fe_window_end_output(device *d) { return dev_print_node(dashes_node, d); }
void fe_destroy_input_window(device *) {}
void fe_destroy_output_window(device *) {}

