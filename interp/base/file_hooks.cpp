// The file hooks both programs share: devices on C streams, and messages and terms on OUT.
#include "interp/base/file_hooks.h"

#include "interp/io/device.h"
#include "interp/base/frontend.h"
#include "interp/base/pool.h"
#include "interp/lang/node.h"
#include "interp/print/printer.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

static FILE *dev_stream(device *d) { return static_cast<FILE *>(d->state); }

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

/* --- files ------------------------------------------------------------------------------- */

device *file_device(const char *name, int kind, int protocol, FILE *stream)
{
    on_refusal close([stream] {   /* taken, also when refused: an open file would stay open */
        if (stream != stdin && stream != stdout && stream != stderr) std::fclose(stream);
    });
    device *d = dev_new(name, kind, protocol);
    d->state = stream;
    return d;
}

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

int fe_file_take_failure(device *d)
{
    FILE *stream = dev_stream(d);
    if (!stream || !std::ferror(stream)) return 0;
    if (stream != stdout) std::clearerr(stream);
    return 1;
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
