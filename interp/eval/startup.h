// Start-up, top level and shutdown: the entry points through which a front end runs the interpreter.
#pragma once

struct device;
struct node;

/* Sourced once by each program right after start-up: the package library's start-up file. */
inline constexpr char startup_text[] = "<< VemraPackagePath()+'/vemra/init.vem';";

enum {
    SOURCE_INTERRUPTED = 1000,   /* status of a source loop stopped by an interruption */
    SOURCE_REFUSED     = 1001,   /* a Source statement's text whose reading ran out of memory */
};

int  interp_early_init(void);                 /* pool, core atoms, operator maps, option atoms */
int  interp_init(void);                       /* everything else; status, 0 on success */
/* The next statement of d, null at its end; memory that runs out while it is read is
   reported (without a context: there is no statement), and the empty statement comes
   back instead. */
node *toplevel_read_statement(device *d);
int  eval_toplevel(node *statement);          /* takes the statement; prints its value */
int  eval_sourced(node *statement);           /* takes the statement; prints only errors */
int  interp_source_device(device *d);         /* every statement of d, then closes it */
int  interp_source_string(const char *text);  /* sources a text through an input string */
void interp_shutdown(void);
