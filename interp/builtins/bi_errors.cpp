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
    object *result;
    {
        on_refusal release([value] { object_release(value); });
        result = object_new_string(string_dup(value ? error_text(value) : ""));
    }
    object_release(value);
    return result;
}

/* Error(M) or Error(M, X): a new ERROR with M's text (M a STRING or an ERROR); X becomes
   the detail. */
object *bi_error(node *call, ring *r)
{
    if (call->count != 1 && call->count != 2) return error_by_name("BAD_PARAMS_NUM");
    object *message = eval_expr(call->children[0], r);
    object *context = nullptr, *error = nullptr;
    on_refusal release([&] {
        object_release(message);
        object_release(context);
        object_release(error);
    });
    if (message->type != OBJ_STRING && message->type != OBJ_ERROR) {
        object_release(hand_over(message));
        error = error_by_name("EXPECTED");
        node_free(err_detail);
        err_detail = nullptr;
        err_detail = node_copy(call->children[0]);
        return hand_over(error);
    }
    if (call->count == 2) {
        context = eval_expr(call->children[1], r);
        if (context->type == OBJ_ERROR) {
            object_release(hand_over(message));
            return hand_over(context);
        }
        node_free(err_detail);
        err_detail = nullptr;
        err_detail = object_to_node(context);
        object_release(hand_over(context));
    }
    object *result = object_new_error(string_dup(error_text(message)));
    object_release(hand_over(message));
    return result;
}
