// User functions: argument evaluation, parameter binding, the call, Var parameters written back.
#include <cstring>

#include "algebra/ring.h"
#include "interp/builtins/builtins.h"
#include "interp/eval/eval_atoms.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/base/interrupt.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/ops/opmap.h"
#include "interp/eval/panel.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"
#include "interp/eval/toplevel.h"

/* Bodies replaced while a call was running, freed when the outermost call ends. */
static dlist *retired_bodies = nullptr;

void op_map_retire_body(node *body)
{
    if (!body) return;
    if (call_depth == 0) {
        node_free(body);
        return;
    }
    if (!retired_bodies) retired_bodies = dlist_new();
    dlist_push_back(retired_bodies, body);
}

static void free_retired_bodies(void)
{
    if (call_depth > 0 || !retired_bodies) return;
    while (retired_bodies->count > 0) node_free((node *)dlist_pop_front(retired_bodies));
}

static bool is_dots(const node *n)
{
    return n->op == atom_dots;
}

char *param_name(const node *param)
{
    if (param->op == atom_nbs) return string_dup(param->text);
    if (is_dots(param)) return string_dup("ARGV");
    return param->count > 0 ? string_dup(param->children[0]->text) : string_dup("");
}

olist *eval_args_list(node *call, node *, ring *r)
{
    return eval_args_from(call, 0, r);
}

/* Argument i of a call: its value, or null with the error pending (a RING argument gives
   ARG_IS_RING). */
static object *eval_argument(node *call, int i, ring *r)
{
    object *value = eval_expr(call->children[i], r);
    if (value->type == OBJ_RING) {
        object_release(value);
        value = error_by_name("ARG_IS_RING");
    }
    if (value->type != OBJ_ERROR) return value;
    math_error_set(value);
    return nullptr;
}

olist *eval_args_from(node *call, int first, ring *r)
{
    /* room for every argument: no growing on the way */
    olist *args = olist_new(call->count > first ? call->count - first : 0);
    if (!args) args = olist_new(0);
    args->count = 0;
    undo_if_refused([&] {
        for (int i = first; i < call->count; i++) {
            object *value = eval_argument(call, i, r);
            if (!value) break;
            args = olist_append(args, value);
        }
    }, [&args] { olist_free(args); });
    return args;
}

/* Binds the arguments in the new local memory; BAD_PARAMS_NUM pending on a count
   mismatch.  Without arguments (a call with "..."), the caller's ARGV is passed on. */
static void bind_params(node *params, olist *args, named_list *memory)
{
    if (!args) {
        object *argv = env_get(local_memory, "ARGV");
        if (argv) env_set(memory, "ARGV", argv);
        object_release(argv);
        return;
    }
    if (is_dots(params)) {
        record_set_field_take(memory, "ARGV", object_new_list(olist_copy(args)));
        return;
    }
    if (params->count != args->count) {
        math_error_set(error_by_name("BAD_PARAMS_NUM"));
        return;
    }
    for (int i = 0; i < params->count; i++) {
        const node *param = params->children[i];
        if (param->op == atom_nbs) {   /* the usual parameter: its name needs no copy */
            env_set(memory, param->text, olist_get(args, i + 1));
            continue;
        }
        char *name = param_name(param);
        on_refusal release([name] { string_free(name); });
        env_set(memory, name, olist_get(args, i + 1));
        string_free(name);
    }
}

/* The final values of Var parameters go back to the caller's argument expressions; an
   argument that is not assignable is skipped. */
static void write_back_var_params(node *params, node *call, olist *args, named_list memory, ring *r)
{
    if (!args || is_dots(params)) return;
    for (int i = 0; i < params->count && i < call->count; i++) {
        node *param = params->children[i];
        if (param->op != ATOM_ID("Var")) continue;
        char *name = param_name(param);
        object *value = env_get(memory, name);
        string_free(name);
        if (!value || value == olist_get(args, i + 1)) {
            object_release(value);
            continue;
        }
        object *stored = eval_assign(call->children[i], value, r);
        bool fails = stored != value && stored->type == OBJ_ERROR;
        if (fails && error_is(stored, "BAD_LEFT_EXPR")) {
            object_release(stored);
            continue;
        }
        if (stored != null_object) {
            math_error_set(stored);
            return;
        }
        object_release(stored);
    }
}

/* Runs the body in the ring; the ring is locked meanwhile, so that it cannot be deleted
   under a running function. */
static object *run_body(node *body, ring *r)
{
    bool lock = r && !r->locked;
    if (lock) r->locked = 1;
    object *result = eval_statement_in_ring(body, r);
    if (lock) r->locked = 0;
    return result;
}

/* The layout number of the local memories bind_params builds from params with arguments:
   the same names in the same order each time.  Fresh when the list has none yet or a
   renaming voided it. */
static unsigned long long params_layout(node *params)
{
    if (params->bound_generation <= layout_floor) {
        env_changed();
        params->bound_generation = env_generation;
    }
    return params->bound_generation;
}

/* --- the local memories of calls -------------------------------------------------------------
 * A call's memory built from a parameter list holds the parameters and nothing else.  When
 * the body leaves it so (the memory's layout number at the end is the one it started with:
 * no entry joined, left or was renamed), its values are released and it is kept for the
 * next call with the same layout, which finds its entries and names made, and for plain
 * parameters the slots of the parameters in their order. */
enum { IDLE_MEMORIES = 16, MAX_PLAIN_PARAMS = 8 };
struct call_memory {
    named_list         memory;
    unsigned long long layout;
    int                slot_count;                /* slots known, 0 when not (yet) */
    object           **slots[MAX_PLAIN_PARAMS];   /* of the plain parameters, in order */
};
static call_memory *idle_memories[IDLE_MEMORIES];
static int idle_count = 0;

/* An idle memory of the layout, or a new empty one (layout 0: never kept). */
static call_memory *memory_of_layout(unsigned long long layout)
{
    for (int i = idle_count; layout && i-- > 0;) {
        if (idle_memories[i]->layout != layout) continue;
        call_memory *found = idle_memories[i];
        idle_memories[i] = idle_memories[--idle_count];
        return found;
    }
    call_memory *fresh = rum_new<call_memory>();
    on_refusal drop([fresh] { rum_delete(fresh); });
    fresh->memory = env_new();
    fresh->layout = layout;
    fresh->slot_count = 0;
    return fresh;
}

static void memory_free(call_memory *frame)
{
    unsigned long long outer = local_layout;   /* the callee's memory was never part of the
                                                  caller's: its end changes no layout */
    env_free(frame->memory);
    local_layout = outer;
    rum_delete(frame);
}

void eval_call_forget_idle_memories(void)
{
    while (idle_count > 0) memory_free(idle_memories[--idle_count]);
}

/* The memory of a finished call: kept when it still has its layout (the oldest idle one
   makes room), freed otherwise. */
static void memory_done(call_memory *frame, bool kept_layout)
{
    if (!kept_layout) {
        memory_free(frame);
        return;
    }
    for (named_list_entry *e = frame->memory->next; e; e = e->next) object_slot_assign(e->slot, null_object);
    if (idle_count == IDLE_MEMORIES) {
        memory_free(idle_memories[0]);
        std::memmove(idle_memories, idle_memories + 1, sizeof idle_memories - sizeof idle_memories[0]);
        idle_count--;
    }
    idle_memories[idle_count++] = frame;
}

/* Binds values to plain parameters, through the slots when the memory knows them. */
static void bind_values(node *params, object **values, int count, call_memory *frame)
{
    if (frame->slot_count == count) {
        for (int i = 0; i < count; i++) object_slot_assign(frame->slots[i], values[i]);
        return;
    }
    for (int i = 0; i < count; i++) env_set(&frame->memory, params->children[i]->text, values[i]);
    for (int i = 0; i < count; i++) frame->slots[i] = env_find_slot(frame->memory, params->children[i]->text);
    frame->slot_count = count;
}

/* The arguments of a call: a list (null for a call with "..."), or, for the usual call of a
   function whose parameters are plain names, the values in an array. */
struct call_arguments {
    olist   *list;
    object **values;
    int      count;
};

static void release_arguments(call_arguments args)
{
    if (args.list) olist_free(args.list);
    for (int i = 0; i < args.count; i++) object_release(args.values[i]);
}

/* Calls that bypass the expression evaluator (Call, print hooks) are limited here, with
   the same bound as calls by name: the process stack must not run out. */
enum { MAX_NESTED_BODIES = 1023 };

static object *call_function(node *params, node *body, call_arguments args, node *call, ring *r)
{
    if (call_depth >= MAX_NESTED_BODIES) {
        release_arguments(args);
        return error_by_name("TOO_DEEP");
    }
    call_depth++;
    bool with_arguments = args.list || args.values;
    unsigned long long caller_layout = local_layout;   /* before the new memory fills */
    call_memory *frame = nullptr;
    object *result = nullptr;
    named_list caller = local_memory;
    const node *caller_statement = eval_running_statement();
    try {
        unsigned long long layout = with_arguments ? params_layout(params) : 0;
        frame = memory_of_layout(layout);
        if (args.values) bind_values(params, args.values, args.count, frame);
        else bind_params(params, args.list, &frame->memory);
        named_list memory = frame->memory;
        bool kept_layout = false;
        if (math_error) {
            result = math_error_take();
        } else {
            local_memory = memory;
            env_changed();
            if (with_arguments) local_layout = layout;
            result = run_body(body, r);
            kept_layout = with_arguments && local_memory == memory && local_layout == layout;
            if (interrupt_pending() && result->type != OBJ_ERROR) {
                /* a Catch in the body may have stored the interruption: the caller still
                   ends with it */
                object_release(result);
                result = nullptr;
                result = error_interrupted();
            }
            if (result == break_marker || math_error) err_record_statement();
            eval_set_running_statement(caller_statement);   /* the body may go with the call */
            memory = frame->memory = local_memory;   /* Clear in the body may have replaced it */
            local_memory = caller;
            env_changed();
            local_layout = caller_layout;   /* nothing reaches the caller's memory meanwhile */
            if (call) write_back_var_params(params, call, args.list, memory, r);
            if (math_error && result->type != OBJ_ERROR) {
                object_release(result);
                result = math_error_take();
            }
            if (result == break_marker) {
                object_release(result);
                result = nullptr;
                result = error_by_name("BREAK_WITHOUT_LOOP");
            }
        }
        release_arguments(args);
        args = {nullptr, nullptr, 0};
        memory_done(frame, kept_layout);
        frame = nullptr;
        call_depth--;
        free_retired_bodies();
        object *answer = result;
        result = nullptr;
        return answer;
    } catch (const std::bad_alloc &) {
        /* A refused allocation outside the body (which catches its own) leaves the call:
           the caller's memory comes back, and the arguments and the call's memory go. */
        if (local_memory != caller) {
            if (frame) frame->memory = local_memory;
            local_memory = caller;
            env_changed();
        }
        local_layout = caller_layout;
        eval_set_running_statement(caller_statement);
        object_release(result);
        release_arguments(args);
        if (frame) memory_free(frame);
        call_depth--;
        throw;
    }
}

object *eval_call_user_function(node *params, node *body, olist *args, node *call, ring *r)
{
    return call_function(params, body, {args, nullptr, 0}, call, r);
}

/* A package of the library: its name begins with "$vemra/" (the user's own package
   excepted). */
bool is_library_package(const char *package)
{
    return package && std::strncmp(package, "$vemra/", 7) == 0 && std::strcmp(package, "$vemra/user") != 0;
}

/* --- the library's private rings ---------------------------------------------------------------
 * A ring that a library function defines under a hidden name (Elim's "_Elim#N": a name
 * beginning with "_", which listings leave out) is the call's own: it leaves ENV when the
 * call ends, however it ends (its last statement, an error, Ctrl-C, refused memory), so
 * that a computation cut short leaves no ring behind.  The ring itself goes with its last
 * holder (a release that Ctrl-C put off may hold it a little longer). */
enum { OWNED_RINGS_MAX = 64 };
static char *owned_rings[OWNED_RINGS_MAX];   /* owned names, the innermost call's last */
static int   owned_count = 0;
static int   library_depth = 0;              /* library calls running */

bool eval_call_owns_ring(char *name)
{
    if (library_depth == 0 || name[0] != '_' || owned_count == OWNED_RINGS_MAX) return false;
    owned_rings[owned_count++] = name;
    return true;
}

/* The rings owned above mark leave ENV.  Asks for no memory: it also runs while a refusal
   unwinds. */
static void drop_owned_rings(int mark)
{
    while (owned_count > mark) {
        char *name = owned_rings[--owned_count];
        object **slot = env_find_slot(ring_env, name);
        const ring *owned = slot && (*slot)->type == OBJ_RING ? (const ring *)(*slot)->value : nullptr;
        if (owned && owned != cur_ring && !owned->locked) env_remove(&ring_env, name);
        string_free(name);
    }
}

/* A library function runs untraced, and an error out of it shows the user's statement as
   its context: the library's inner statements mean nothing to the user. */
static object *library_call(node *params, node *body, call_arguments args, node *call, ring *r)
{
    int trace = option_on(panel_general, opt_trace);
    if (trace) panel_set_option(panel_general, opt_trace, 0);
    int owned_mark = owned_count;
    library_depth++;
    /* once the call's memory, which may hold their values, is gone; also when refused */
    auto leave = [owned_mark] {
        library_depth--;
        drop_owned_rings(owned_mark);
    };
    object *result = undo_if_refused([&] { return call_function(params, body, args, call, r); }, leave);
    leave();
    if (trace) panel_set_option(panel_general, opt_trace, 1);
    if (result->type == OBJ_ERROR) {
        node_free(err_statement);
        err_statement = nullptr;
    }
    return result;
}

static inline object *call_function_of(bool library, node *params, node *body, call_arguments args,
                                       node *call, ring *r)
{
    return library ? library_call(params, body, args, call, r) : call_function(params, body, args, call, r);
}

object *eval_call_function_of(const char *package, node *params, node *body, olist *args, node *call,
                              ring *r)
{
    return call_function_of(is_library_package(package), params, body, {args, nullptr, 0}, call, r);
}

/* Parameters that are plain names, as many as the call has arguments (and not "..."). */
static bool plain_params(const node *params, const node *call)
{
    if (params->count != call->count || params->count > MAX_PLAIN_PARAMS || is_dots(params)) return false;
    for (int i = 0; i < params->count; i++)
        if (params->children[i]->op != atom_nbs) return false;
    return true;
}

object *eval_user_call(node *call, ring *r)
{
    op_map_entry *entry = op_map_entry_of(call->op);
    node *handler = entry ? entry->body : nullptr;
    if (!handler || handler->count < 2) return error_by_name("UNKN_OP");
    node *params = handler->children[0], *body = handler->children[1];
    int package = op_package(call->op);
    bool library = package != PKG_USER && is_library_package(name_map_name(package_names, package));
    if (call->count == 1 && is_dots(call->children[0]))
        return call_function_of(library, params, body, {nullptr, nullptr, 0}, call, r);
    if (plain_params(params, call)) {
        /* the arguments as eval_args_list evaluates them, kept in an array */
        object *values[MAX_PLAIN_PARAMS];
        int count = 0;
        undo_if_refused([&] {
            for (; count < call->count; count++) {
                object *value = eval_argument(call, count, r);
                if (!value) break;
                values[count] = value;
            }
        }, [&] { release_arguments({nullptr, values, count}); });
        if (math_error) {
            release_arguments({nullptr, values, count});
            return math_error_take();
        }
        return call_function_of(library, params, body, {nullptr, values, count}, call, r);
    }
    olist *args = eval_args_list(call, params, r);
    if (math_error) {
        olist_free(args);
        return math_error_take();
    }
    return call_function_of(library, params, body, {args, nullptr, 0}, call, r);
}
