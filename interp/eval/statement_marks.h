// Memory that runs out: the marks a statement puts back when its evaluation was cut short.
#pragma once

#include "algebra/groebner/gb_core.h"
#include "interp/eval/definitions.h"
#include "interp/eval/eval.h"
#include "interp/values/named_list.h"
#include "interp/ops/ops_internal.h"
#include "interp/eval/panel.h"
#include "interp/base/pool.h"
#include "interp/print/printer.h"
#include "interp/eval/toplevel.h"

struct object;

/*
 * A refused allocation throws std::bad_alloc (interp/base/pool.h, and operator new of the
 * standard containers).  Every statement catches it (eval_statement): the statement ends
 * with the ERROR NO_MEMORY and the interpreter goes on with the next one.  A frame that
 * holds work which grows with the computation (the vector made from a list, the products
 * of an ideal power) catches it on the way, frees that work and throws it on, so that the
 * next statement has the memory back; the other frames the unwinding skips keep theirs
 * (a leak of a few records).  They also leave behind the process-wide marks they had
 * moved; a statement takes the marks when it begins and its catch puts them back.  The current ring is not among them: rings change
 * only by statements that mean it, and a ring replaced during the statement may be gone.
 */
struct statement_marks {
    named_list         local_memory;   /* borrowed: the memory of the running call */
    unsigned long long local_layout;
    int                call_depth;     /* user-function bodies running */
    int                eval_depth;     /* user-function calls under evaluation */
    int                ops_nesting;    /* nested values under an operation */
    int                source_depth;   /* texts sourced one inside the other */
    int                indent_column, matrices_inline, indentation, trace;   /* printing */
    int                bulk_level;     /* bulk mode of the pool */
    int                gb_runs;        /* Groebner runs under way */
};

/* Every statement takes them, so this is a handful of loads, inline. */
inline void statement_marks_take(statement_marks *marks)
{
    marks->local_memory = local_memory;
    marks->local_layout = local_layout;
    marks->call_depth = call_depth;
    marks->eval_depth = eval_depth;
    marks->ops_nesting = ops_nesting_level();
    marks->source_depth = source_nesting_level();
    marks->indent_column = indent_column;
    marks->matrices_inline = print_matrices_inline;
    marks->indentation = option_on(panel_general, opt_indentation);
    marks->trace = option_on(panel_general, opt_trace);
    marks->bulk_level = rum_bulk_level();
    marks->gb_runs = gb_runs_level();
}

/* Puts the marks back and abandons the engines' runs begun since they were taken. */
void statement_marks_restore(const statement_marks *marks);

/* The ERROR NO_MEMORY of a statement cut short, the pending error and detail dropped;
 * lets the reserve of the error path go first, and allocates nothing (the context is the
 * caller's to record).  Called once the statement's work is freed. */
object *error_no_memory(void);

/* The session's free memory goes back to the system, its address space included: the
 * shared values that only the session's tables hold, the pool's idle blocks and the room
 * at the heap's end.  error_no_memory calls it; memory_give_back_if_due at the end of a
 * statement that met a refusal, or released much memory under a limit on the address
 * space (mem_space_limited), calls it again, when what the statement's frames still held
 * has been freed too, and between statements (at the top level, or in a text sourced
 * there) also makes the session's variables again after it. */
void memory_give_back(void);
void memory_give_back_if_due(bool between_statements);

/* Called by error_no_memory, on the thread that ran out, when set: the work cut short stays
 * allocated, so a front end that shares the process (the graphical program's windows) lets
 * the memory it kept back for itself go here.  Null in the terminal program. */
extern void (*memory_refused_hook)(void);
