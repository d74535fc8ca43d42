// Memory that runs out: the marks a statement puts back when its evaluation was cut short.
#include "interp/eval/statement_marks.h"

#include "algebra/groebner/gb_core.h"
#include "interp/eval/definitions.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/values/convert.h"
#include "interp/values/object.h"
#include "interp/ops/ops_internal.h"
#include "interp/eval/panel.h"
#include "interp/base/pool.h"
#include "interp/print/printer.h"
#include "interp/eval/toplevel.h"

void statement_marks_restore(const statement_marks *marks)
{
    if (local_memory != marks->local_memory) {
        local_memory = marks->local_memory;
        env_changed();
    }
    local_layout = marks->local_layout;
    call_depth = marks->call_depth;
    eval_depth = marks->eval_depth;
    ops_nesting_restore(marks->ops_nesting);
    source_nesting_restore(marks->source_depth);
    indent_column = marks->indent_column;
    print_matrices_inline = marks->matrices_inline;
    if (panel_general && option_on(panel_general, opt_indentation) != marks->indentation)
        panel_set_option(panel_general, opt_indentation, marks->indentation);
    if (panel_general && option_on(panel_general, opt_trace) != marks->trace)
        panel_set_option(panel_general, opt_trace, marks->trace);
    rum_bulk_restore(marks->bulk_level);
    gb_runs_abandon(marks->gb_runs);
}

void (*memory_refused_hook)(void) = nullptr;

static bool refused_since_given_back = false;
static bool renew_pending = false;   /* given back since the variables were last made again */

void memory_give_back(void)
{
    gmp_scratch_release_left();
    object_shared_bigints_drop();
    mem_trim();
    refused_since_given_back = false;
    renew_pending = true;
}

/* The session's variables made or set while a large value was held lie among its blocks (the
 * entry of G, made when G := (x+y+z+1)^60 stores its value; It, set by Len(G)) and keep the
 * heap's end up once the value is freed.  After a trim they are made again, low in the free
 * room, and a second trim gives back the room they held.  (What their values hold beyond
 * the value's own record stays where it is.)  Only between statements: a running one may
 * hold the records it reads without a reference. */
void memory_give_back_if_due(bool between_statements)
{
    /* Without a limit on the address space the room a statement freed stays with the heap,
       which gives the system the pages at its end by itself and hands the rest to the next
       statement: a trim would join every small block freed (a tenth of the time of a list
       comprehension over a range) to give back room that nothing counts. */
    if (refused_since_given_back) memory_give_back();
    else if (mem_trim_due()) {
        if (mem_space_limited()) memory_give_back();
        else mem_trim_waive();
    }
    if (!between_statements || !renew_pending) return;
    if (env_renew(&local_memory) > 0) memory_give_back();
    renew_pending = false;
}

/* What the statement left is freed before the heap is trimmed: a block freed after it would
   wait in the pool wherever the computation had put it. */
object *error_no_memory(void)
{
    mem_reserve_release();
    if (memory_refused_hook) memory_refused_hook();
    object_release(math_error);
    math_error = nullptr;
    err_clear_context();
    memory_give_back();
    refused_since_given_back = true;   /* the frames above free more on their way out */
    return error_by_name("NO_MEMORY");
}
