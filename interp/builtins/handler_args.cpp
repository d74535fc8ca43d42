// Argument helpers of the handlers: an argument evaluated and taken as a device or a text.
#include "interp/builtins/bi_system.h"

#include "interp/values/convert.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"
#include "interp/eval/eval.h"
#include "interp/values/object.h"
#include "interp/base/strings.h"

// Evaluates a handler's argument and hands it over as a device or a text. On failure the result is
// null and the ERROR value, owned by the caller, comes back through the error parameter.
// object_with_tag instead replaces the tag of an object and returns that same object.
device *arg_device(node *arg, ring *r, const char *refusal, object **error)
{
    *error = nullptr;
    object *value = eval_expr(arg, r);
    if (value->type == OBJ_ERROR) {
        *error = value;
        return nullptr;
    }
    // Without a refusal code, a value of another type goes on to the conversion below, whose
    // failure is collected from math_error.
    if (value->type != OBJ_DEVICE && refusal) {
        on_refusal release([value] { object_release(value); });
        object *refused = error_by_name(refusal);
        {
            on_refusal release_error([refused] { object_release(refused); });
            err_set_detailf("but found %s", object_type_name(value->type));
        }
        *error = refused;
        // Released only after the detail is written, which still reads the value's type.
        object_release(value);
        return nullptr;
    }
    device *d = object_take_as_device(value);
    if (!d) *error = math_error_take();
    return d;
}

char *arg_text(node *arg, ring *r, object **error)
{
    *error = nullptr;
    object *value = eval_expr(arg, r);
    if (value->type == OBJ_ERROR) {
        *error = value;
        return nullptr;
    }
    char *text = object_take_as_string(value);
    if (!text) *error = math_error_take();
    return text;
}

object *object_with_tag(object *obj, const char *tag)
{
    on_refusal release([obj] { object_release(obj); });
    char *copy = string_dup(tag);   /* first: refused, obj keeps a tag of its own */
    string_free(obj->tag);
    obj->tag = copy;
    return obj;
}
