// Statement evaluator: the statement dispatch, blocks, conditionals, loops, Catch, Return, Quit.
#include <cstring>
#include <new>

#include "algebra/ring.h"
#include "interp/builtins/builtins.h"
#include "interp/eval/eval_atoms.h"
#include "interp/values/convert.h"
#include "interp/eval/definitions.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/eval/eval_handlers.h"
#include "interp/base/frontend.h"
#include "interp/base/interrupt.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/eval/panel.h"
#include "interp/eval/statement_marks.h"
#include "interp/eval/var_rename.h"
#include "interp/base/strings.h"
#include "interp/base/timeutil.h"
#include "interp/eval/toplevel.h"

/* --- the dispatch ------------------------------------------------------------------------------- */

/* Trace: the statement is shown before it runs, and a user function Debugger, when there
   is one, gets control.  Trace is off meanwhile so the debugger's own statements run
   untraced. */
static void trace_statement(node *statement)
{
    panel_set_option(panel_general, opt_trace, 0);
    dev_print_node(statement, dev_out);
    int debugger = op_map_lookup(PKG_USER, "Debugger");
    if (debugger != not_found_id) {
        node *call = node_op(debugger);
        object_release(eval_expr_catch(call, cur_ring));
        node_free(call);
    } else {
        dev_print_node(newline_node, dev_out);
    }
    panel_set_option(panel_general, opt_trace, 1);
}

static object *undefined_alias(node *statement, char *alias)
{
    err_set_statement(statement);
    object *error = error_by_name("CANNOT_USE_ALIAS");
    err_set_detail(alias);
    string_free(alias);
    return error;
}

static object *run_handler(node *statement)
{
    builtin_handler handler = statement->op > 0 && statement->op < BUILTIN_TABLE_SIZE
                                  ? builtin_handlers[statement->op] : nullptr;
    if (!handler) return error_by_name("UNKN_CMD");
    if (!option_on(panel_general, opt_computation_stack)) return handler(statement, cur_ring);
    node_stack_push(&computation_stack, statement);
    object *result = handler(statement, cur_ring);
    if (result->type != OBJ_ERROR) node_stack_pop(computation_stack);
    return result;
}

/* The statement evaluated last, borrowed: it becomes the error context (a copy in
   err_statement) only when an error comes back, so that statements that succeed cost no
   copy.  Whoever frees a tree that may hold it puts back the statement it had before. */
static const node *statement_running = nullptr;

/* A copy of statement_running taken just before its first call was rewritten into a
   direct call, so that the context shows the statement as it was written. */
static node *written_form = nullptr;

static void forget_written_form(void)
{
    node_free(written_form);
    written_form = nullptr;
}

const node *eval_running_statement(void) { return statement_running; }

void eval_set_running_statement(const node *statement)
{
    if (statement != statement_running && written_form) forget_written_form();
    statement_running = statement;
}

void eval_keep_written_form(void)
{
    if (!written_form && statement_running) written_form = node_copy(statement_running);
}

void err_record_statement(void)
{
    if (err_statement || err_context_is_outer || !statement_running) return;
    if (!written_form && statement_running == err_outer_statement) {
        err_context_is_outer = true;
        return;
    }
    err_statement = written_form ? written_form : node_copy(statement_running);
    written_form = nullptr;
}

static object *statement_run(node *statement)
{
    /* The empty statement is nobody's writing: an interruption there names the statement
       around it. */
    if (statement->op == atom_skip && statement_running) {
        if (!interrupt_flag) return object_ref(null_object);
        node_free(err_statement);
        err_statement = nullptr;
        err_record_statement();
        return error_by_name("INTERRUPTED");
    }
    fe_before_eval(nullptr);
    if (interrupt_pending()) {
        /* Ctrl-C came before the statement began (while the top level read it, say): the
           statement is named all the same, as it would be had it begun */
        if (!statement_running) eval_set_running_statement(statement);
        err_record_statement();
        return error_interrupted();
    }
    if (err_statement) {
        node_free(err_statement);
        err_statement = nullptr;
    }
    err_context_is_outer = false;
    /* A block is no statement of its own: its statements name themselves, and an
       interruption between them names the statement around the block. */
    if (statement->op != atom_commands || !statement_running) eval_set_running_statement(statement);
    if (err_detail) err_set_detail(nullptr);
    if (!statement->alias_free && statement->op != ATOM_ID(" ALIAS_IN") &&
        statement->op != ATOM_ID(" DEFINE")) {
        char *alias = alias_check_statement(statement);
        if (alias) return undefined_alias(statement, alias);
    }
    if (option_on(panel_general, opt_trace)) trace_statement(statement);
    object *result = run_handler(statement);
    if (result->type == OBJ_ERROR)   /* the statement's copy refused: the error goes */
        undo_if_refused(err_record_statement, [result] { object_release(result); });
    return result;
}

/* The statement's context for NO_MEMORY; none when even its copy cannot be had. */
static void record_statement_if_possible(node *statement)
{
    eval_set_running_statement(statement);
    try {
        err_record_statement();
    } catch (const std::bad_alloc &) {
        err_statement = nullptr;
    }
}

/* Memory that ran out anywhere inside ends the statement with NO_MEMORY (see
   interp/eval/statement_marks.h): the nearest statement catches it, and its own caller goes
   on as after any other error. */
object *eval_statement(node *statement)
{
    statement_marks marks;
    statement_marks_take(&marks);
    try {
        return statement_run(statement);
    } catch (const std::bad_alloc &) {
        statement_marks_restore(&marks);
        object *error = error_no_memory();
        record_statement_if_possible(statement);
        return error;
    }
}

/* The current ring is borrowed, and it comes back when the statement ends: while the
   statement runs in another ring, the outer one is locked, so that it can be neither
   redefined nor destroyed under it. */
object *eval_statement_in_ring(node *statement, ring *r)
{
    ring *outer = cur_ring;
    bool lock = outer && outer != r && !outer->locked;
    if (lock) outer->locked = 1;
    cur_ring = r;
    object *result = eval_statement(statement);
    cur_ring = outer;
    if (lock) outer->locked = 0;
    return result;
}

/* A Null result becomes the record of the time it took, tagged "Time". */
object *eval_timed(node *statement)
{
    long wall, cpu, wall_after, cpu_after;
    sys_time(&wall);
    sys_cpu_time(&cpu);
    object *result = eval_statement(statement);
    if (result != null_object) return result;
    object_release(result);
    sys_time(&wall_after);
    sys_cpu_time(&cpu_after);
    named_list fields = env_new();
    record_set_field_take(&fields, "User", object_new_integer(sys_time_diff(wall_after, wall)));
    record_set_field_take(&fields, "Cpu", object_new_integer(cpu_after - cpu));
    object *record = object_new_record(fields);
    record->tag = string_dup("Time");
    return record;
}

/* --- blocks and conditionals ------------------------------------------------------------------ */

static object *builtin_commands(node *call, ring *r)
{
    for (int i = 0; i < call->count; i++) {
        object *result = eval_statement_in_ring(call->children[i], r);
        if (result != null_object) return result;
        object_release(result);
    }
    return object_ref(null_object);
}

static object *builtin_if(node *call, ring *r)
{
    int i = 0;
    for (; i + 1 < call->count; i += 2) {
        int truth = eval_condition(call->children[i], r);
        if (math_error) return math_error_take();
        if (truth) return eval_statement_in_ring(call->children[i + 1], r);
    }
    if (i < call->count) return eval_statement_in_ring(call->children[i], r);
    return object_ref(null_object);
}

/* --- loops -------------------------------------------------------------------------------------- */

enum { LOOP_GOES_ON, LOOP_ENDS };

/* The result of one pass: the Null value goes on; the break marker ends the loop with
   the Null value; anything else ends it and is the loop's result (kept in *result). */
static int loop_pass(object **result)
{
    if (*result == null_object) {
        object_release(*result);
        *result = nullptr;
        return LOOP_GOES_ON;
    }
    if (*result == break_marker) {
        object_release(*result);
        *result = object_ref(null_object);
    }
    return LOOP_ENDS;
}

/* 1 or 0, or -1 with the condition's error in *result. */
static int loop_condition(node *condition, ring *r, object **result)
{
    int truth = eval_condition(condition, r);
    if (!math_error) return truth;
    *result = math_error_take();
    return -1;
}

static object *builtin_while(node *call, ring *r)
{
    object *result = nullptr;
    int truth;
    while ((truth = loop_condition(call->children[0], r, &result)) == 1) {
        result = eval_statement_in_ring(call->children[1], r);
        if (loop_pass(&result) == LOOP_ENDS) return result;
    }
    return truth < 0 ? result : object_ref(null_object);
}

static object *builtin_repeat(node *call, ring *r)
{
    object *result = nullptr;
    int truth;
    do {
        result = eval_statement_in_ring(call->children[0], r);
        if (loop_pass(&result) == LOOP_ENDS) return result;
    } while ((truth = loop_condition(call->children[1], r, &result)) == 0);
    return truth < 0 ? result : object_ref(null_object);
}

/* The loop variable lives in a fresh local entry, so that a variable of the same name
   keeps its value and the loop leaves nothing behind.  The entry is found by name again
   whenever a variable space has changed since the last pass: the body may Clear the
   local memory or Delete the variable. */
struct loop_var {
    char             *name;        /* the variable's own name */
    char             *fresh;       /* the entry's name */
    named_list_entry *entry;       /* borrowed: the entry as of generation */
    unsigned long long generation; /* env_generation when entry was found; 0: none */
};

static bool loop_var_open(loop_var *v, node *var, ring *r)
{
    v->name = eval_var_name(var, r);
    if (!v->name) return false;
    v->fresh = nullptr;
    try {
        v->fresh = name_make_unique(v->name);
        v->generation = 0;
        env_set(&local_memory, v->fresh, null_object);
    } catch (const std::bad_alloc &) {
        string_free(v->fresh);
        string_free(v->name);
        throw;
    }
    return true;
}

static void loop_var_set(loop_var *v, object *value)
{
    if (v->generation == env_generation) {
        object_slot_assign(v->entry->slot, value);
        return;
    }
    env_set(&local_memory, v->fresh, value);
    v->entry = env_find(local_memory, v->fresh);
    v->generation = v->entry ? env_generation : 0;
}

static void loop_var_close(loop_var *v)
{
    env_remove(&local_memory, v->fresh);
    string_free(v->fresh);
    string_free(v->name);
}

static object *count_loop(node *body, loop_var *v, long long start, long long passes, int step)
{
    long long counter = start;
    for (long long i = 0; i < passes; i++, counter += step) {
        object *value = object_new_integer(counter);
        loop_var_set(v, value);
        object_release(value);
        object *result = eval_statement(body);
        if (loop_pass(&result) == LOOP_ENDS) return result;
    }
    return object_ref(null_object);
}

static object *builtin_for(node *call, ring *r)
{
    if (call->count < 4) return error_by_name("BAD_PARAMS_NUM");
    int start = eval_int(call->children[2], r);
    int end = math_error ? 0 : eval_int(call->children[3], r);
    int step = math_error || call->count < 5 ? 1 : eval_int(call->children[4], r);
    if (math_error) return math_error_take();
    if (step == 0) return error_by_name("FOR_STEP_0");
    long long span = step > 0 ? (long long)end - start : (long long)start - end;
    long long passes = span < 0 ? 0 : span / (step > 0 ? step : -(long long)step) + 1;
    if (passes == 0) return object_ref(null_object);
    loop_var v;
    if (!loop_var_open(&v, call->children[0], r)) return math_error_take();
    node *body = call->children[1];
    var_renaming renamed;
    object *result;
    try {
        var_rename(&renamed, {call->children[0], body}, v.name, v.fresh);
        result = count_loop(body, &v, start, passes, step);
    } catch (const std::bad_alloc &) {   /* the tree gets its names back on the way out */
        var_rename_back(&renamed);
        loop_var_close(&v);
        throw;
    }
    var_rename_back(&renamed);
    loop_var_close(&v);
    return result;
}

static object *each_element(node *body, loop_var *v, const olist *items)
{
    for (int i = 1; i <= items->count; i++) {
        loop_var_set(v, olist_get(items, i));
        object *result = eval_statement(body);
        if (loop_pass(&result) == LOOP_ENDS) return result;
    }
    return object_ref(null_object);
}

static object *as_list(object *value, ring *r)
{
    if (value->type == OBJ_LIST || value->type == OBJ_ERROR) return value;
    object *list = object_cast(value, OBJ_LIST, r);
    return list;
}

/* The list is evaluated once: changing the list variable in the body changes nothing
   of the visit. */
static object *builtin_foreach(node *call, ring *r)
{
    loop_var v;
    if (!loop_var_open(&v, call->children[0], r)) return math_error_take();
    const node *outer = eval_running_statement();
    node *body = nullptr;
    object *list = nullptr, *result;
    try {
        body = node_copy(call->children[2]);
        var_renaming renamed;   /* the copy keeps the fresh name to its end */
        var_rename(&renamed, {body}, v.name, v.fresh);
        for (auto &[text_node, own] : renamed.renamed) string_free(own);
        list = as_list(eval_expr(call->children[1], r), r);
        result = list->type == OBJ_ERROR ? object_ref(list) : each_element(body, &v, (const olist *)list->value);
    } catch (const std::bad_alloc &) {
        object_release(list);
        node_free(body);
        eval_set_running_statement(outer);
        loop_var_close(&v);
        throw;
    }
    object_release(list);
    node_free(body);   /* the copy held the statements evaluated last */
    eval_set_running_statement(outer);
    loop_var_close(&v);
    return result;
}

static object *builtin_break(node *, ring *)
{
    return object_ref(break_marker);
}

static object *builtin_skip(node *, ring *)
{
    return object_ref(null_object);
}

static object *builtin_return(node *call, ring *r)
{
    if (call->count == 0) return object_ref(return_marker);
    return eval_expr_catch(call->children[0], r);
}

/* --- Catch and Quit -------------------------------------------------------------------------------- */

/* Catch stops errors only: a returned value or a break goes on up. */
static object *builtin_catch(node *call, ring *r)
{
    if (call->count < 1) return object_ref(null_object);
    object *result = eval_statement_in_ring(call->children[0], r);
    if (result->type != OBJ_NULL && result->type != OBJ_ERROR) return result;
    if (call->count >= 2) {
        object *caught = result == return_marker ? object_ref(null_object) : object_ref(result);
        object *stored = eval_assign(call->children[1], caught, r);
        if (stored != caught && stored->type == OBJ_ERROR) {
            object_release(result);
            err_set_statement(call);
            return stored;
        }
        object_release(stored);
    }
    object_release(result);
    return object_ref(null_object);
}

static object *builtin_quit(node *, ring *)
{
    interp_request_quit();
    return error_by_name("QUITTING");
}

/* A statement the parser could not read: it carries its own message. */
static object *builtin_terror(node *call, ring *)
{
    dev_print_node(call, dev_out);
    printed_flag = 1;
    return object_ref(null_object);
}

const builtin_binding statement_builtins[] = {
    {" COMMANDS",        builtin_commands},
    {" IF",              builtin_if},
    {" WHILE",           builtin_while},
    {" REPEAT",          builtin_repeat},
    {" FOR",             builtin_for},
    {" FOREACH",         builtin_foreach},
    {" BREAK",           builtin_break},
    {" SKIP",            builtin_skip},
    {"Return",           builtin_return},
    {" CATCH",           builtin_catch},
    {" EVAL",            builtin_eval},
    {"Print",            builtin_print},
    {"PrintLn",          builtin_print},
    {" PRINTON",         builtin_print},
    {" PRINTON_AND_CR",  builtin_print},
    {"DESCRIBE",         builtin_describe},
    {" TERROR",          builtin_terror},
    {" QUIT",            builtin_quit},
    {" EOF",             builtin_quit},
    {nullptr, nullptr},
};
