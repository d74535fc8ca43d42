// Devices: the interpreter's channels for input and output (files, strings, windows, multiplexers).
#pragma once

struct node;
struct strbuf;

/* Kinds, in this order ("ORDER DEVICE KIND": device_kind_names follows it).  Closing a
   device stores its kind negated; every dispatch uses the absolute value unless a
   closed device is refused explicitly. */
enum device_kind {
    DEV_NULL     = 0,
    DEV_IFILE    = 1,
    DEV_OFILE    = 2,
    DEV_ISTRING  = 3,
    DEV_OSTRING  = 4,
    DEV_IWINDOW  = 5,
    DEV_OWINDOW  = 6,
    DEV_MULTIPLE = 7,
    DEV_KIND_COUNT
};

/* Protocols ("ORDER DEVICE PROTOCOL"). */
enum device_protocol {
    PROTO_NONE    = 0,
    PROTO_VEMRAL  = 1,   /* the language: the parser reads, the printer writes */
    PROTO_CTERM   = 2,   /* plain prefix notation */
    PROTO_MULTI   = 3,   /* multiplexers */
    PROTO_USERDEF = 4,   /* a name only */
    PROTO_COUNT
};

/* Status codes of device operations. */
enum {
    DEV_OK          = 0,
    DEV_UNSUPPORTED = 2001,   /* the kind or protocol does not support the operation */
    DEV_CLOSED      = 2002,   /* the device is closed */
};


/*
 * A device is reference counted: the creator holds the first reference; DEVICE values,
 * multiplexer membership, the current input and output pointers and the fields of the
 * system record DEV hold further ones.  dev_release frees it at 0.
 */
struct device {
    int   refcount;  /* 1 at creation */
    int   serial;    /* from a process-wide counter, tells devices apart */
    char *name;      /* owned: the path of a file, "" for sourced texts */
    int   kind;      /* device_kind, negated once closed */
    int   protocol;  /* device_protocol */
    void *state;     /* by kind: FILE* (files), dev_istring* , strbuf* (output
                        strings), olist* of DEVICE values (multiplexers: the members
                        in the order they were added), front-end handle (windows) */
    int   line;      /* 1 at creation; +1 for every newline read */
};

/* State of an input string. Invariant: 0 <= position <= strlen(text). */
struct dev_istring {
    char *text;      /* owned */
    int   position;  /* index of the next character to read */
};

/* --- process-wide devices ----------------------------------------------------------- */
extern device *cur_input;    /* the device the parser reads (set by dev_read_statement) */
extern device *cur_output;   /* the "stdout" device */
extern device *dev_out;      /* OUT: every result and message goes here (made at start-up) */
extern device *dev_log;      /* LOG: member of OUT; "stdout" then the log files */
extern int     dev_error;    /* 2002 after a read of a closed device */

/* --- creation and release -------------------------------------------------------------- */
device *dev_new(const char *name, int kind, int protocol);
device *dev_new_istring(const char *name, char *text, int protocol);  /* takes text */
device *dev_new_ostring(const char *name, int protocol);
device *dev_new_multi(const char *name);
device *dev_open(int kind, int protocol, const char *name, const char *text);
device *dev_ref(device *d);          /* one more reference; returns d */
void    dev_release(device *d);      /* one reference less; dev_free at 0; null ignored */
void    dev_free(device *d);         /* releases the state (never closes a stream) */
void    dev_multi_add(device *multi, device *d);
void    dev_multi_remove(device *multi, device *d);  /* INDEX_NEG pending when absent */

/* --- queries ------------------------------------------------------------------------- */
int         dev_kind(const device *d);        /* the absolute value of the kind */
int         dev_is_closed(const device *d);
const char *dev_kind_name(int kind);
const char *dev_protocol_name(int protocol);
const char *dev_ostring_text(device *d);      /* terminated text of an output string */
/* DEV_OK when text written to the device reaches it: an open output file, an output
   string or window, a multiplexer; DEV_CLOSED for a closed output file, DEV_UNSUPPORTED
   for input devices. */
int         dev_check_writable(const device *d);

/* --- operations ---------------------------------------------------------------------- */
int   dev_read_char(device *d);                       /* -1 at the end */
int   dev_write_string(const char *text, device *d);
int   dev_write_char(int character, device *d);
int   dev_flush(device *d);
/* 1 when text written to d (to a member of a multiplexer) since the last call was lost:
   the file's system refused it.  Flush first: a stream holds back what it has not written. */
int   dev_take_write_failure(device *d);
int   dev_close(device *d);
int   dev_rule(device *d);
int   dev_print_node(const node *n, device *d);
/* The same for a tree made for the printout: freed once printed, also when the printing is
   refused memory. */
int   dev_print_node_free(node *n, device *d);
node *dev_read_statement(device *d);
node *dev_describe(const device *d);

/* --- the log ------------------------------------------------------------------------ */
/* A member of LOG whose file refuses a write leaves LOG after the write, marked once for
   each of its memberships, and is reported on the error stream once the terminal's line
   has ended.  1 when d has such a mark, and one mark is taken: the CloseLog that would
   have removed the membership.  An OpenLog of d forgets its marks. */
int   dev_log_take_dropped(const device *d);
void  dev_log_forget_dropped(const device *d);

/* --- CTerm notation ---------------------------------------------------------------- */
/* A term nested deeper than CTERM_MAX_DEPTH (the language parser's bound) is refused with
   the parser's " TERROR" node "parser stack overflow"; a call with an argument count its
   builtin refuses is handed on as a call by name, which reports the count. */
enum { CTERM_TEXT_MAX = 1007, CTERM_NAME_MAX = 123, CTERM_MAX_DEPTH = 10000 };
void  cterm_write_node(device *d, const node *n);
node *cterm_read_term(device *d);
void  cterm_reset(void);            /* current character back to a blank */
