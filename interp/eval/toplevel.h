// The running interpreter's top-level state: output framing, the call depth, error codes.
#pragma once

struct dlist;
struct node;
struct object;

/*
 * The entry points a front end calls (interp_init, eval_toplevel, interp_source_string,
 * ...) are declared in interp/eval/startup.h; this header holds the process-wide state that the
 * evaluator and the builtins share with the top level.  The interpreter is not
 * re-entrant: one instance of each per process.
 */

/* Set by the printing commands when a statement printed on OUT by itself: the top level
   then ends that output with a new line and the rule. */
extern int printed_flag;

/* Copies of the statements under evaluation, innermost first (option ComputationStack). */
extern dlist *computation_stack;

/* Number of user-function bodies running; 0 at the top level. */
extern int call_depth;

/* Prints a result on OUT the way the top level does: the value (or the error with its
   context), a new line and the rule.  The QUITTING error prints only the new line and rule. */
void toplevel_print_result(object *result);

/* The error of code as the shared value of the error table, or null when the table holds
   no such code: errors are recognised by their code, never by their message text. */
int error_is(const object *value, const char *code);
