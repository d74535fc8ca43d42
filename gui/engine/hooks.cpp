// The graphical program's front-end hooks: output windows that feed the running engine thread.
// The file hooks and the messages on OUT are shared with the terminal (interp/base/file_hooks.cpp).
#include "gui/engine/hooks.h"

#include "gui/engine/enginethread.h"
#include "interp/io/device.h"
#include "interp/base/file_hooks.h"
#include "interp/base/frontend.h"
#include "interp/base/pool.h"
#include "interp/lang/node.h"
#include "interp/eval/panel.h"
#include "interp/print/printer.h"
#include "interp/eval/startup.h"
#include "interp/eval/statement_marks.h"

#include <cstdio>
#include <malloc.h>

void (*engineBeforeEvalHook)(void) = nullptr;

/* Made and kept for the interpreter's device record.  Not static: a write-only static
   would be optimised away, and the device would look leaked. */
device *stderr_device = nullptr;

/* --- life cycle --------------------------------------------------------------------------- */

/* Interruption comes from the output window, which sets interrupt_flag: no handler is
   installed for SIGINT.  Present for the common set of hooks. */
void fe_on_interrupt_signal(int)
{
    interrupt_caught = 1;
    interrupt_flag = 1;
}

int fe_init(void)
{
    /* One malloc arena for every thread: an engine thread's own arena, once full, wants a
       fresh 64 MB heap, which a computation that exhausted memory leaves nobody, and the
       next engine thread would die on its first allocation. */
    mallopt(M_ARENA_MAX, 1);
    memory_refused_hook = EngineThread::releaseWindowReserve;
    EngineThread::keepWindowReserve();
    interp_early_init();
    fe_create_standard_devices();
    node_atoms_init();
    int status = interp_init();
    rum_own_thread(false);   /* the engine threads run the interpreter from now on */
    return status;
}

void fe_bye(void)
{
    interp_shutdown();
    msg_print("-- Bye\n", fe_print_node);
}

int fe_quit_requested(void) { return interp_quit_requested() ? 1 : 0; }

void fe_clear_quit_request(void) { interp_clear_quit(); }

void fe_before_eval(node *)
{
    if (engineBeforeEvalHook) engineBeforeEvalHook();
}

/* --- standard devices ---------------------------------------------------------------------- */

void fe_create_standard_devices(void)
{
    cur_input = file_device("stdin", DEV_IFILE, PROTO_VEMRAL, stdin);
    cur_output = dev_new("stdout", DEV_OWINDOW, PROTO_VEMRAL);
    stderr_device = dev_new("stderr", DEV_OWINDOW, PROTO_VEMRAL);
    dev_ref(cur_input);    /* the current-device references */
    dev_ref(cur_output);
}

/* A desktop user never sees the process's standard error: the notice goes into the output
   window, through the error device. */
void fe_error_notice(const char *text)
{
    dev_write_string(text, stderr_device);
    dev_flush(stderr_device);
}

/* --- windows: every output window writes into the running engine thread ------------------- */

/* Only the start-up inside fe_init runs the interpreter without an engine thread; what it
   might print goes to the process's standard error. */
int fe_window_puts(const char *text, device *)
{
    if (EngineThread *engine = EngineThread::current()) engine->appendString(text);
    else std::fputs(text, stderr);
    return 0;
}

int fe_window_putc(int character, device *)
{
    if (EngineThread *engine = EngineThread::current()) engine->appendChar(char(character));
    else std::fputc(character, stderr);
    return 0;
}

int fe_flush_output_window(device *)
{
    if (EngineThread *engine = EngineThread::current()) engine->flush();
    else std::fflush(stderr);
    return 0;
}

device *fe_open_output_window(const char *name, int protocol, const char *)
{
    return dev_new(name, DEV_OWINDOW, protocol);
}

device *fe_open_input_window(const char *, int) { return nullptr; }
int  fe_close_output_window(device *) { return 0; }
int  fe_window_end_output(device *d) { return dev_print_node(dashes_node, d); }
void fe_destroy_input_window(device *) {}
void fe_destroy_output_window(device *) {}
