// Error builtins: making ERROR values in the language and reading their messages.
#include "interp/builtins/bi_system.h"

#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/base/strings.h"

static const char *error_text(const object *error)
{
    return reinterpret_cast<const char *>(error->value);
}

/* GetErrMesg(E): the message of E's ERROR, else of the pending error, else "". */
object *bi_get_err_mesg(node *call, ring *r)
{
    object *value = eval_expr(call->children[0], r);
    if (value->type != OBJ_ERROR) {
        object_release(value);
        value = math_error_take();
    }
    object_release(math_error_take());
    object *result = object_new_string(string_dup(value ? error_text(value) : ""));
    object_release(value);
    return result;
}

/* Error(M) or Error(M, X): a new ERROR with M's text (M a STRING or an ERROR); X becomes
   the detail. */
object *bi_error(node *call, ring *r)
{
    if (call->count != 1 && call->count != 2) return error_by_name("BAD_PARAMS_NUM");
    object *message = eval_expr(call->children[0], r);
    if (message->type != OBJ_STRING && message->type != OBJ_ERROR) {
        object_release(message);
        object *error = error_by_name("EXPECTED");
        node_free(err_detail);
        err_detail = node_copy(call->children[0]);
        return error;
    }
    if (call->count == 2) {
        object *context = eval_expr(call->children[1], r);
        if (context->type == OBJ_ERROR) {
            object_release(message);
            return context;
        }
        node_free(err_detail);
        err_detail = object_to_node(context);
        object_release(context);
    }
    object *result = object_new_error(string_dup(error_text(message)));
    object_release(message);
    return result;
}
