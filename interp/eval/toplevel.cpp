// Start-up, the top level and shutdown: brings the interpreter up and runs statements and texts.
#include "interp/eval/toplevel.h"
#include "interp/values/ufun.h"

#include "algebra/groebner/gb_core.h"
#include "algebra/hilbert/hilbert.h"
#include "algebra/poly.h"
#include "algebra/ring.h"
#include "exact/glue/linalg_glue.h"
#include "interp/builtins/builtins.h"
#include "interp/eval/eval_atoms.h"
#include "interp/values/convert.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/lang/scanner.h"
#include "interp/eval/eval.h"
#include "interp/base/frontend.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/ops/opmap.h"
#include "interp/eval/panel.h"
#include "interp/base/pool.h"
#include "interp/base/random_state.h"
#include "interp/base/release_later.h"
#include "interp/print/printer.h"
#include "interp/eval/startup.h"
#include "interp/eval/statement_marks.h"
#include "interp/base/strings.h"
#include "interp/values/vector_value.h"

#include <new>

int    printed_flag = 0;
dlist *computation_stack = nullptr;
int    call_depth = 0;

int interp_early_init(void)
{
    rum_init();
    gmp_set_memory_functions_pool();
    panel_atoms_init();
    return 0;
}

/* The small classes that nodes, names and values use most, filled ahead of the first
   statement so that start-up does not refill them block by block. */
static void mem_pools_init(void)
{
    static const struct { int size, count; } classes[] = {
        {2, 2000},  {3, 2000},  {5, 1000},  {6, 1000},   {7, 1000},   /* short names */
        {4, 6000},  {8, 6000},  {12, 6000}, {16, 12000}, {20, 6000},
        {24, 2000}, {28, 2000}, {32, 2000}, {36, 2000},  {40, 2000},
    };
    rum_init();
    for (const auto &c : classes) rum_prealloc((size_t)c.size, c.count);
}

static int atom_or_add(const char *name, int arity)
{
    int id = op_map_lookup(PKG_BUILTIN, name);
    return id != not_found_id ? id : op_map_add(PKG_BUILTIN, name, arity);
}

static void node_constants_init(void)
{
    newline_node = node_op(atom_or_add("NewLine", 0));
    dashes_node = node_op(atom_or_add(" DASHES", -1));
}

static void devices_init(void)
{
    dev_out = dev_new_multi("out");
    dev_log = dev_new_multi("log");
    dev_multi_add(dev_out, dev_log);
    dev_multi_add(dev_log, cur_output);
    record_set_field_take(&device_record, "STDOUT", object_new_device(dev_ref(cur_output)));
    record_set_field_take(&device_record, "STDIN", object_new_device(dev_ref(cur_input)));
    record_set_field_take(&device_record, "OUT", object_new_device(dev_ref(dev_out)));
}

/* The algebra's own start-up: the pool class of its terms, the vector and module values,
 * the Groebner strategy table, the series numerators, and the exact library's poll. */
static void engine_init(void)
{
    poly_module_init();
    vector_values_init();
    gb_strategies_init();
    hilbert_init(1);
    exact_glue_init();
}

int interp_init(void)
{
    interp_random_seed(1);
    mem_pools_init();
    panels_init();
    builtins_init();
    node_constants_init();
    computation_stack = node_list_new();
    print_init_table();
    interp_clear_quit();
    object_constants_init();
    object_shared_bigints_init();
    ufun_payload_init();
    memories_init();   /* the memories, linked as MEMORY and its fields DEV, ENV, PKG, ERR */
    rings_init();      /* ENV with Z and Q; Z is the current ring */
    call_depth = 0;
    panel_registry_init();
    devices_init();
    engine_init();
    alias_tables_init();
    mem_reserve_take();
    return 0;
}

void interp_shutdown(void)
{
    release_later_run();
    interp_random_clear();
}

/* --- one statement ---------------------------------------------------------------------------- */

/* The value the error table holds for code (a new reference), or null. */
static object *err_table_code(const char *code)
{
    object *table = env_get(memory_record, "ERR");
    object *known = table && table->type == OBJ_RECORD ? env_get((named_list)table->value, code) : nullptr;
    object_release(table);
    return known;
}

int error_is(const object *value, const char *code)
{
    if (!value || value->type != OBJ_ERROR) return 0;
    object *known = err_table_code(code);
    int same = known == value;
    object_release(known);
    return same;
}

/* The quit commands are the only statements that set the quit flag and fail: without
   an error table (a failed start-up) that tells their error apart. */
static int is_quitting(const object *result)
{
    object *known = err_table_code("QUITTING");
    object_release(known);
    if (known) return error_is(result, "QUITTING");
    return result->type == OBJ_ERROR && interp_quit_requested();
}

/* A pending error that outlived its statement is a fault of the code that raised it. */
static void clear_stale_math_error(void)
{
    if (!math_error) return;
    object_release(error_internal("unexpected math_error != object_NULL"));
    object_release(math_error);
    math_error = nullptr;
}

static void fresh_computation_stack(void)
{
    if (!option_on(panel_general, opt_computation_stack)) return;
    while (computation_stack->count > 0) node_stack_pop(computation_stack);
}

/* The break marker and the return marker have no meaning above every loop and function. */
static object *settle_markers(object *result)
{
    if (result == break_marker) {
        object_release(result);
        err_record_statement();
        return error_by_name("BREAK_WITHOUT_LOOP");
    }
    if (result == return_marker) {
        object_release(result);
        return object_ref(null_object);
    }
    return result;
}

static void store_computation_stack(const object *result)
{
    if (result->type != OBJ_ERROR || !option_on(panel_general, opt_computation_stack)) return;
    olist *copies = olist_new(0);
    for (dlist_cell *c = computation_stack->head; c; c = c->next)
        copies = olist_append(copies, object_new_cterm(node_copy((node *)c->data)));
    record_set_field_take(&memory_record, "ComputationStack", object_new_list(copies));
}

/* --- interruptions ------------------------------------------------------------------------------ */

/* The flag is cleared once the statement has ended, so that what follows can be printed:
 * first the end of a cut line, then the notice, in the order they happened. */
static bool take_interruption(void)
{
    if (!interrupt_flag.exchange(0)) return false;
    if (print_take_cut()) dev_print_node(newline_node, dev_out);
    interrupt_report_pending();
    return true;
}

/* INTERRUPTED with the statement as context. */
static object *interrupted_error(const node *statement)
{
    if (!err_statement && statement == err_outer_statement) err_context_is_outer = true;
    else if (!err_statement) err_statement = node_copy(statement);
    return error_interrupted();
}

/* A statement that ended while an interruption was pending: a value still to be printed
 * is dropped for the ERROR INTERRUPTED; a statement that ran to its end with the Null
 * value keeps it, and the interruption is only reported. */
static object *settle_interruption(object *result, const node *statement)
{
    print_take_cut();   /* a mark left by a printout inside the statement */
    if (!take_interruption() || result == null_object || result->type == OBJ_ERROR) return result;
    object *error = interrupted_error(statement);   /* first: refused, the result is still the caller's */
    object_release_later(result);
    return error;
}

/* The value's printout was interrupted: its line is ended, and the error follows. */
static void print_interrupted_printout(const node *statement)
{
    take_interruption();
    object *error = interrupted_error(statement);
    toplevel_print_result(error);
    object_release(error);
}

/* An error's printout is made whole before any of it is written: one cut short by a
 * refused allocation would be followed by the memory error's own printout, and the
 * reader would see the beginning of the message twice. */
static void print_error_whole(const object *error)
{
    device *text = dev_new_ostring("", PROTO_VEMRAL);
    on_refusal release([text] { dev_release(text); });
    object_print(error, text);
    dev_write_string(dev_ostring_text(text), dev_out);
    dev_release(text);
}

/* The error, if any, then the line break and the rule that end a statement's printout,
 * whole: a Ctrl-C that comes meanwhile (a second one, after the one the error may report)
 * cuts none of it, and is reported after the statement. */
static void print_error_lines(const object *error)
{
    bool was = print_hold_interruptions(true);
    on_refusal restore([was] { print_hold_interruptions(was); });
    if (error && !is_quitting(error)) print_error_whole(error);
    dev_print_node(newline_node, dev_out);
    dev_rule(dev_out);
    printed_flag = 0;
    print_hold_interruptions(was);
}

/* What the statement printed itself, ended so, whole. */
static void close_own_output(void)
{
    if (printed_flag) print_error_lines(nullptr);
}

/* What the error printer prints (a tagged error goes to its print hook). */
static bool prints_as_error(const object *result)
{
    return result->type == OBJ_ERROR && !result->tag;
}

void toplevel_print_result(object *result)
{
    if (prints_as_error(result)) {
        print_error_lines(result);
        return;
    }
    if (!is_quitting(result)) {
        object *hook = print_with_hook(result, dev_out, cur_ring);
        object_release(hook);
    }
    dev_print_node(newline_node, dev_out);
    dev_rule(dev_out);
    printed_flag = 0;
}

/* --- memory that runs out outside a statement's evaluation ------------------------------------ */

/* The error's message as it is, and the rule: printing a value builds its tree first,
   and the session's data may have left no room even for that. */
static void print_message_plainly(const object *error)
{
    try {
        dev_write_string("ERROR: ", dev_out);
        dev_write_string((const char *)error->value, dev_out);
        dev_print_node(newline_node, dev_out);
        dev_rule(dev_out);
    } catch (const std::bad_alloc &) {
    }
}

/* NO_MEMORY with the statement (if any) as context. */
static void print_no_memory(const node *statement)
{
    object *error = error_no_memory();
    try {
        /* the statement the top level runs is its own context: no copy while memory is short */
        if (statement && statement == err_outer_statement) err_context_is_outer = true;
        else if (statement) err_statement = node_copy(statement);
        toplevel_print_result(error);
    } catch (const std::bad_alloc &) {
        print_message_plainly(error);
    }
    printed_flag = 0;
    object_release(error);
}

/* Runs the statement through run; memory that runs out outside its evaluation (printing
   its value, say) puts the marks back and prints the error in place of what was left.  A
   statement that was refused memory let the reserve go: it is taken back when there is
   room again. */
static void run_guarded(void (*run)(node *), node *statement)
{
    statement_marks marks;
    statement_marks_take(&marks);
    const node *outer = err_outer_statement;   /* a sourced text runs inside a statement */
    bool outer_is_context = err_context_is_outer;
    err_outer_statement = statement;
    err_context_is_outer = false;
    try {
        run(statement);
    } catch (const std::bad_alloc &) {
        statement_marks_restore(&marks);
        eval_set_running_statement(nullptr);
        print_no_memory(statement);
    }
    err_outer_statement = outer;
    err_context_is_outer = outer_is_context;
    mem_reserve_take();
}

/* What is left of the line whose statement could not be read: the next reading begins
   after it, so that a reading that fails again still moves on through the input.  False
   at the end of the input. */
static bool skip_rest_of_line(device *d)
{
    scanner_reset();
    int c = 0;
    while (c != '\n' && c != -1) c = dev_read_char(d);
    return c != -1;
}

/* The next statement of d, null at its end.  A request refused while the statement is
 * read spends the reserve of the error path (mem_spend_reserve), so that a statement a
 * little too large is still read whole and runs.  Memory that runs out even so throws
 * std::bad_alloc, once the parser and the scanner have freed all they held of it. */
static node *read_spending_reserve(device *d)
{
    scanner_await_statement();
    bool spending = mem_spend_reserve(true);
    on_refusal restore([spending] {
        mem_spend_reserve(spending);
        mem_trim();   /* the reading's blocks are free: their room joins again */
    });
    node *statement = dev_read_statement(d);
    mem_spend_reserve(spending);
    return statement;
}

/* Memory that runs out while the statement is read is reported, the rest of its line
 * skipped, and the empty statement stands for it (null when no input is left). */
node *toplevel_read_statement(device *d)
{
    try {
        return read_spending_reserve(d);
    } catch (const std::bad_alloc &) {
        bool more = skip_rest_of_line(d);
        print_no_memory(nullptr);
        if (!more) return nullptr;
    }
    try {
        return node_op(atom_skip);
    } catch (const std::bad_alloc &) {
        return nullptr;   /* not even a node: nothing more can be run */
    }
}

/* A Ctrl-C that came while the statement was read is its interruption: the flag is left
   as it is (scanner_await_statement). */
static void toplevel_run(node *statement)
{
    clear_stale_math_error();
    err_clear_context();
    eval_set_running_statement(nullptr);
    printed_flag = 0;
    if (option_on(panel_general, opt_echo)) {
        dev_print_node(statement, dev_out);
        dev_print_node(newline_node, dev_out);
    }
    fresh_computation_stack();
    bool timed = option_on(panel_general, opt_timer);
    object *result = settle_markers(timed ? eval_timed(statement) : eval_statement(statement));
    on_refusal release([&result] { object_release(result); });   /* its printout refused */
    result = settle_interruption(result, statement);
    store_computation_stack(result);
    if (timed || result != null_object) {
        close_own_output();
        toplevel_print_result(result);
        if (interrupt_flag && !prints_as_error(result)) print_interrupted_printout(statement);
    } else {
        close_own_output();
    }
    object_release(result);
}

int eval_toplevel(node *statement)
{
    if (!statement) {            /* an input that yields no statements has nothing more */
        interp_request_quit();
        return 0;
    }
    run_guarded(toplevel_run, statement);
    eval_set_running_statement(nullptr);
    node_free(statement);
    release_later_run();   /* what an interruption left, now that its error is printed */
    memory_give_back_if_due(true);
    return 0;
}

static void sourced_run(node *statement)
{
    clear_stale_math_error();
    printed_flag = 0;
    fresh_computation_stack();
    const node *enclosing = eval_running_statement();   /* the Source statement, if any */
    object *result = settle_markers(eval_statement(statement));
    on_refusal release([&result] { object_release(result); });   /* its printout refused */
    bool interrupted = take_interruption();   /* the error below must print in full */
    /* Inside a Source statement the interruption is that statement's to report. */
    bool reported_above = interrupted && enclosing && error_is(result, "INTERRUPTED");
    if (result->type == OBJ_ERROR && !reported_above) {
        store_computation_stack(result);
        print_error_lines(result);
    } else {
        close_own_output();
    }
    if (result->type == OBJ_ERROR) {
        object_release(math_error);
        math_error = nullptr;
    }
    eval_set_running_statement(enclosing);
    object_release(result);
    if (interrupted) interrupt_flag = 1;
}

int eval_sourced(node *statement)
{
    const node *enclosing = eval_running_statement();   /* the Source statement, if any */
    run_guarded(sourced_run, statement);
    eval_set_running_statement(enclosing);
    node_free(statement);
    if (!enclosing) release_later_run();   /* a Source statement's error comes first */
    memory_give_back_if_due(!enclosing);
    return interrupt_flag ? SOURCE_INTERRUPTED : 0;
}

/* --- whole texts ------------------------------------------------------------------------------- */

/* The next statement of a sourced text, whose reading Ctrl-C cuts short: the empty
   statement then stands for what was read, and ends with INTERRUPTED.  Memory that runs
   out while a Source statement's text is read ends the text (*refused, and null): the
   Source statement reports it, with itself as context.  A text sourced by no statement
   (the start-up text, a command text of the graphical program) reports it as the top
   level does and goes on. */
static node *read_sourced_statement(device *d, bool *refused)
{
    bool was = scanner_interruptible(true);
    node *statement = nullptr;
    try {
        statement = eval_running_statement() ? read_spending_reserve(d) : toplevel_read_statement(d);
    } catch (const std::bad_alloc &) {
        *refused = true;
    }
    scanner_interruptible(was);
    if (!scanner_take_interrupted() || *refused) return statement;
    node_free(statement);
    return node_op(atom_skip);
}

int interp_source_device(device *d)
{
    named_list caller_memory = local_memory;
    bool own_memory = call_depth > 0;   /* a text sourced by a function gets its own scope */
    if (own_memory) {
        local_memory = env_new();
        env_changed();
    }
    int eof = ATOM_ID(" EOF");
    int status = 0;
    while (status == 0 && !interp_quit_requested() && !fe_device_at_end(d)) {
        bool refused = false;
        node *statement = read_sourced_statement(d, &refused);
        if (refused) status = SOURCE_REFUSED;
        if (!statement) break;
        if (statement->op == eof) {
            node_free(statement);
            break;
        }
        status = eval_sourced(statement);
    }
    dev_close(d);
    /* What the scanner put back (the end of a faulty last statement) belongs to this text. */
    scanner_reset();
    if (own_memory) {
        env_free(local_memory);
        local_memory = caller_memory;
        env_changed();
    }
    return status;
}

int interp_source_string(const char *text)
{
    device *d = dev_new_istring("", string_dup(text), PROTO_VEMRAL);
    int status = interp_source_device(d);
    dev_release(d);
    return status;
}
