// The terminal program's front-end hooks: devices on the standard I/O streams, windows as no-ops.
#include "interp/device.h"
#include "interp/frontend.h"
#include "interp/node.h"
#include "interp/panel.h"
#include "interp/printer.h"
#include "interp/startup.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

/* Made and kept; nothing writes to them.  Not static: a write-only static would be
   optimised away, and the devices would look leaked. */
device *stderr_device = nullptr;
device *echo_device = nullptr;

static FILE *dev_stream(device *d) { return static_cast<FILE *>(d->state); }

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

/* --- messages on OUT ------------------------------------------------------------------------ */

int fe_print_node(node *n)
{
    dev_print_node(n, dev_out);
    return 0;
}

int fe_warning(node *message)
{
    msg_print("-- WARNING: ", fe_print_node);
    dev_print_node(message, dev_out);
    dev_print_node(newline_node, dev_out);
    return 0;
}

int fe_internal_error(node *message)
{
    msg_print("-- INTERNAL ERROR ", fe_print_node);
    dev_print_node(message, dev_out);
    dev_print_node(newline_node, dev_out);
    return 0;
}

/* --- standard devices ---------------------------------------------------------------------- */

static device *file_device(const char *name, int kind, int protocol, FILE *stream)
{
    device *d = dev_new(name, kind, protocol);
    d->state = stream;
    return d;
}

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

/* --- files ------------------------------------------------------------------------------- */

/* A directory opens as a stream that reads nothing: it cannot be opened, like a missing path. */
device *fe_open_input_file(const char *path, int protocol)
{
    FILE *stream = std::fopen(path, "r");
    struct stat info;
    if (stream && fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        stream = nullptr;
    }
    return stream ? file_device(path, DEV_IFILE, protocol, stream) : nullptr;
}

device *fe_open_output_file(const char *path, int protocol, const char *mode)
{
    FILE *stream = stdout;
    if (path[0] && std::strcmp(path, "stdout") != 0)
        stream = std::fopen(path, (mode && std::strcmp(mode, "w") == 0) ? "w" : "a");
    return stream ? file_device(path, DEV_OFILE, protocol, stream) : nullptr;
}

/* Bytes are characters whatever their value: 0xFF is not the end of input. */
int fe_file_getc(device *d)
{
    FILE *stream = dev_stream(d);
    return stream ? std::fgetc(stream) : -1;
}

int fe_file_puts(const char *text, device *d)
{
    if (dev_stream(d)) std::fputs(text, dev_stream(d));
    return 0;
}

int fe_file_putc(int character, device *d)
{
    if (dev_stream(d)) std::fputc(character, dev_stream(d));
    return 0;
}

int fe_flush_output_file(device *d)
{
    if (dev_stream(d)) std::fflush(dev_stream(d));
    return 0;
}

/* The process's standard streams stay open: the standard devices keep using them. */
static void close_stream(device *d)
{
    FILE *stream = dev_stream(d);
    if (!stream) return;
    if (stream == stdout) std::fflush(stdout);
    else if (stream != stdin) std::fclose(stream);
    d->state = nullptr;
}

int fe_close_input_file(device *d)
{
    close_stream(d);
    return 0;
}

int fe_close_output_file(device *d)
{
    close_stream(d);
    return 0;
}

/* A closed device has nothing more to give, whatever its position was. */
int fe_device_at_end(device *d)
{
    if (!d || dev_is_closed(d)) return 1;
    switch (dev_kind(d)) {
    case DEV_IFILE:
        return !dev_stream(d) || std::feof(dev_stream(d));
    case DEV_ISTRING: {
        const dev_istring *input = static_cast<const dev_istring *>(d->state);
        return input->text[input->position] == '\0';
    }
    default:
        return 1;
    }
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

/* --- terms ---------------------------------------------------------------------------------- */

void fe_print_power(device *d, const node *power)
{
    const char *exponent = power->children[1]->text;
    if (std::strcmp(exponent, "0") == 0) return;
    print_indet(d, power->children[0]);   /* inside a printout: no flush, no new column */
    if (std::strcmp(exponent, "1") == 0) return;
    dev_write_string("^", d);
    dev_write_string(exponent, d);
}
