// Error values: ERROR values made from an error code, and the pending error of plain functions.
#pragma once

struct node;
struct object;

/*
 * An error code ("UNDEF_VAR", "QUITTING", ...) is only a key: error_by_name looks it up
 * in the error table, the field "ERR" of MEMORY, which the start-up file of the package
 * library fills with one ERROR value per code.  A code that is not there (before
 * start-up, or when ERR was replaced) gives a fresh ERROR "Error Unknown".
 *
 * The discipline of math_error: a function that returns a plain value (an int, a
 * polynomial, a record) and fails stores an ERROR value here and returns its neutral
 * value; the caller tests math_error right after the call and either returns it as its
 * own result (taking the reference and clearing the global) or releases it.  A
 * pending error never outlives the statement that raised it.
 */
extern object *math_error;      /* the pending error, or null */
extern node   *err_detail;      /* owned literal: the detail printed after the message */
extern node   *err_statement;   /* owned copy of the failing statement ("CONTEXT: ") */
/* The statement the top level is running (borrowed, or null; it outlives the printing of
   its error), and whether the failing statement is that one: it is then the context, in
   place of a copy in err_statement, which for a statement of a million terms costs
   seconds. */
extern const node *err_outer_statement;
extern bool        err_context_is_outer;

enum { ERR_DETAIL_MAX = 111 };  /* characters of a formatted detail */

extern const char *const error_unknown_message;   /* "Error Unknown" */

/* --- making errors (each returns a new reference) ------------------------------------- */
object *error_by_name(const char *code);
object *error_internal(const char *text);                       /* INTERNAL, "[text]" */
/* EXPECTED, detail "<expected> but found <found>" with the printable names of two
   type codes (objtype). */
object *error_expected(int expected_type, int found_type);
/* CANNOT_APPLY, detail "<operation> to <type name>". */
object *error_cannot_apply(const char *operation, int type);
object *error_with_detail(const char *code, const char *detail);

/* Stores an ERROR in math_error (releasing a pending one first). */
void math_error_set(object *error);
/* Hands the pending error over to the caller and clears the global. */
object *math_error_take(void);
/* INTERRUPTED, without a detail: what a long loop that saw interrupt_pending() answers
   once it has freed its work.  The second stores it in math_error, for functions that
   return a plain value (their neutral value then). */
object *error_interrupted(void);
void math_error_interrupted(void);

/* --- details ------------------------------------------------------------------------- */
/* Each frees the old node first; null clears it.  Refused memory for the new one leaves
   none (the memory error that follows has no detail). */
void err_set_detail(const char *text);
void err_set_detailf(const char *format, ...) /* formatted, at most ERR_DETAIL_MAX chars */
    __attribute__((format(printf, 1, 2)));
void err_set_detail_node(const node *detail); /* a copy of the node */
/* A copy of the statement as the context, in place of the one recorded: an expression
   that names the failure better than its statement does. */
void err_set_statement(const node *statement);
void err_clear_context(void);                 /* frees err_detail and err_statement */

/* --- printing ------------------------------------------------------------------------- */
node *node_error(const char *message);        /* " ERROR"(literal message) */
