// Environment builtins: the process environment, the package directory, the clock, version and random seed.
#include "interp/builtins/bi_system.h"

#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/base/paths.h"
#include "interp/base/pool.h"
#include "interp/base/random_state.h"
#include "interp/base/strings.h"
#include "interp/base/timeutil.h"

/* AddDevice and RemoveDevice: kept for old texts, they do nothing. */
object *bi_nothing(node *, ring *) { return object_ref(null_object); }

object *bi_debug_version(node *, ring *) { return object_new_bool(0); }

object *bi_tao(node *, ring *) { return object_new_string(string_dup("Tao ;-)")); }

/* No command is ever run, whatever the argument: a session must not reach the shell. */
object *bi_system(node *, ring *) { return error_by_name("SYSTEM_CALL_PROHIBITED"); }

// The path is copied first, so the new STRING value gets text of its own and does not hold the
// pointer that vemra_package_path returned.
object *bi_package_path(node *, ring *)
{
    return object_new_string(string_dup(vemra_package_path()));
}

// An unset variable and one set to the empty text give the same answer, an empty STRING, so a
// program cannot tell them apart here.
object *bi_get_env(node *call, ring *r)
{
    object *error;
    char *name = arg_text(call->children[0], r, &error);
    // A null name means the argument gave no text; arg_text has then filled in error, which
    // becomes the result.
    if (!name) return error;
    const char *value = sys_getenv(name);
    string_free(name);
    return object_new_string(string_dup(value ? value : ""));
}

/* Date() or Date(format): the local time; an empty format means the default one. */
object *bi_date(node *call, ring *r)
{
    if (call->count > 1) return error_by_name("BAD_PARAMS_NUM");
    // The text from sys_date goes into the value without a string_dup, unlike the borrowed texts
    // elsewhere in these builtins.
    if (call->count == 0) return object_new_string(sys_date(""));
    object *format = eval_expr(call->children[0], r);
    if (format->type == OBJ_ERROR) return format;
    on_refusal release([&format] { object_release(format); });
    if (format->type != OBJ_STRING) {
        err_set_statement(call);
        object *error = error_expected(OBJ_STRING, format->type);
        // hand_over empties format as it passes the pointer on, so the refusal handler, which
        // captured it by reference, cannot release the same object a second time.
        object_release(hand_over(format));
        return error;
    }
    object *result = object_new_string(sys_date(reinterpret_cast<const char *>(format->value)));
    object_release(hand_over(format));
    return result;
}

/* " TIME"(S): S's own value when it has one, else how long it took. */
object *bi_time(node *call, ring *r)
{
    long wall_start, cpu_start, wall_end, cpu_end;
    sys_time(&wall_start);
    sys_cpu_time(&cpu_start);
    object *result = eval_statement_in_ring(call->children[0], r);
    // The test is by address: only the shared null_object counts as having no value. An ERROR, or
    // a Null object made separately, is returned as it is, without any timing.
    if (result != null_object) return result;
    object_release(result);
    sys_time(&wall_end);
    sys_cpu_time(&cpu_end);
    named_list fields = env_new();
    record_set_field_take(&fields, "Cpu", object_new_integer(sys_time_diff(cpu_end, cpu_start)));
    // User holds the wall clock difference, while Cpu holds the processor time difference.
    record_set_field_take(&fields, "User", object_new_integer(sys_time_diff(wall_end, wall_start)));
    return object_with_tag(object_new_record(fields), "Time");
}

object *bi_infos(node *, ring *)
{
    static const struct { const char *name, *text; } texts[] = {
        {"MajorVersion",     "4.3"},
        {"MinorVersion",     "h"},
        {"PolyVersion",      "[TRESKALI,TRESKALI]"},
        {"ShortPolyVersion", "TT"},
        {"System",           "UNIX"},
        {"Version",          "4.3"},
    };
    named_list fields = env_new();
    for (const auto &field : texts)
        record_set_field_take(&fields, field.name, object_new_string(string_dup(field.text)));
    record_set_field_take(&fields, "MaxChar", object_new_int(32767));
    record_set_field_take(&fields, "MaxExp", object_new_int(2147483647));
    return object_new_record(fields);
}

object *bi_seed(node *call, ring *r)
{
    int seed = eval_int(call->children[0], r);
    // Every int is a possible seed, so failure shows only in math_error and not in the returned
    // number.
    if (math_error) return math_error_take();
    // The cast wraps a negative seed round: -1 becomes the largest unsigned long. The same seed
    // still gives the same argument each time.
    interp_random_seed(static_cast<unsigned long>(seed));
    return object_ref(null_object);
}
