// The front-end hooks: everything the interpreter needs from the program around it.
#pragma once
#include <atomic>

#include "interp/base/interrupt.h"

struct device;
struct node;

/*
 * Each program links exactly one implementation of these hooks: the terminal program
 * in interp/terminal/hooks.cpp, the graphical program in gui/engine/; both share the
 * file hooks and the messages on OUT of interp/base/file_hooks.cpp.  Every output hook
 * returns 0 on success: a multiplexer stops at the first member that answers
 * anything else, so a spurious non-zero would cut the log files off.
 */

/* --- interruption ----------------------------------------------------------------------- */
/* interrupt_flag and interrupt_pending() live in interp/base/interrupt.h. */
/* Set by the SIGINT handler; the interpreter prints "[ Caught interruption ]" for it at
   its next safe point (a handler must not print). */
extern std::atomic<int> interrupt_caught;
void interrupt_report_pending(void);   /* prints the message once if caught; safe point only */

/* --- messages ----------------------------------------------------------------------------- */
typedef int (*msg_printer)(node *message);
/* Wraps the text in a literal node, hands it to the printer, frees it. */
int msg_print(const char *text, msg_printer printer);

/* --- life cycle -------------------------------------------------------------------------- */
int  fe_init(void);                 /* status, 0 on success */
void fe_bye(void);
int  fe_quit_requested(void);
void fe_clear_quit_request(void);   /* graphical program only */
void fe_before_eval(node *unused);

/* --- messages on OUT ------------------------------------------------------------------------ */
int fe_print_node(node *n);
int fe_warning(node *message);
int fe_internal_error(node *message);
/* A notice outside what the statements print (a log dropped after failed writes), a whole
   line: the terminal's standard error, the window's error device. */
void fe_error_notice(const char *text);

/* --- devices --------------------------------------------------------------------------------- */
void    fe_on_interrupt_signal(int signal_number);
void    fe_create_standard_devices(void);
device *fe_open_input_file(const char *path, int protocol);
device *fe_open_output_file(const char *path, int protocol, const char *mode);
device *fe_open_input_window(const char *name, int protocol);
device *fe_open_output_window(const char *name, int protocol, const char *mode);
int     fe_file_getc(device *d);
int     fe_file_puts(const char *text, device *d);
int     fe_file_putc(int character, device *d);
int     fe_window_puts(const char *text, device *d);
int     fe_window_putc(int character, device *d);
int     fe_flush_output_file(device *d);
/* 1 when a write to the file's stream failed since the last call (a full disk, a closed
   pipe); the standard output keeps its failure for the exit status. */
int     fe_file_take_failure(device *d);
int     fe_flush_output_window(device *d);
int     fe_close_input_file(device *d);
int     fe_close_output_file(device *d);
int     fe_close_output_window(device *d);
int     fe_window_end_output(device *d);
void    fe_destroy_input_window(device *d);
void    fe_destroy_output_window(device *d);
int     fe_device_at_end(device *d);
void    fe_print_power(device *d, const node *power);
