// Memory that runs out: the marks a statement puts back when its evaluation was cut short.
#include "interp/eval/statement_marks.h"

#include "algebra/groebner/gb_core.h"
#include "interp/eval/definitions.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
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

object *error_no_memory(void)
{
    mem_reserve_release();
    mem_trim();
    if (memory_refused_hook) memory_refused_hook();
    object_release(math_error);
    math_error = nullptr;
    err_clear_context();
    return error_by_name("NO_MEMORY");
}
