// Sourcing texts from files and devices, and the two builtins the start-up file needs first.
#include "interp/builtins.h"
#include "interp/convert.h"
#include "interp/device.h"
#include "interp/error.h"
#include "interp/eval.h"
#include "interp/eval_handlers.h"
#include "interp/frontend.h"
#include "interp/node.h"
#include "interp/panel.h"
#include "interp/paths.h"
#include "interp/startup.h"
#include "interp/strings.h"

/* The input device a Source argument names (a new reference), or null with the error in
   *error.  A text beginning with "$" names a package of the package library. */
static device *source_device(object *value, object **error)
{
    if (value->type == OBJ_DEVICE) return dev_ref((device *)value->value);
    if (value->type != OBJ_STRING) {
        *error = error_by_name("SOURCE_BAD_FILE");
        return nullptr;
    }
    const char *text = (const char *)value->value;
    char *path = text[0] == '$' ? pkg_file_name(text) : string_dup(text);
    device *d = fe_open_input_file(path, PROTO_VEMRAL);
    if (!d) {
        *error = error_by_name("CANNOT_OPEN");
        err_set_detail(path);
    }
    string_free(path);
    return d;
}

/* An interruption of the sourced text shows itself at the next statement. */
object *builtin_source(node *call, ring *r)
{
    if (option_on(panel_general, opt_trace_sources)) dev_print_node(call, dev_out);
    object *value = eval_expr_catch(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    object *error = nullptr;
    device *d = source_device(value, &error);
    object_release(value);
    if (!d) return error;
    interp_source_device(d);
    dev_release(d);
    return object_ref(null_object);
}

object *builtin_package_path(node *, ring *)
{
    return object_new_string(string_dup(vemra_package_path()));
}

/* Error(message) or Error(message, context): a new ERROR value; the context's value
   becomes the detail. */
object *builtin_error(node *call, ring *r)
{
    if (call->count < 1 || call->count > 2) return error_by_name("BAD_PARAMS_NUM");
    object *message = eval_expr(call->children[0], r);
    if (message->type != OBJ_STRING && message->type != OBJ_ERROR) {
        object_release(message);
        object *error = error_by_name("EXPECTED");
        node_free(err_detail);
        err_detail = node_copy(call->children[0]);
        return error;
    }
    object *result = object_new_error(string_dup((const char *)message->value));
    object_release(message);
    if (call->count == 2) {
        object *context = eval_expr(call->children[1], r);
        if (context->type == OBJ_ERROR) {
            object_release(result);
            return context;
        }
        node_free(err_detail);
        err_detail = object_to_node(context);
        object_release(context);
    }
    return result;
}
