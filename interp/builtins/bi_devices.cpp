// Device builtins: opening devices, reading and writing characters, the end-of-input test.
#include "interp/builtins/bi_system.h"

#include "interp/values/convert.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/base/frontend.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"
#include "interp/base/strings.h"

static void release_all(object **values, int count)
{
    for (int i = 0; i < count; i++) object_release(values[i]);
}

/* The pending error of a conversion, or null; the values not yet consumed are released
   when there is one. */
static object *conversion_failed(object **rest, int count)
{
    if (!math_error) return nullptr;
    release_all(rest, count);
    return math_error_take();
}

/* OpenDevice(Kind, Protocol, Name, Text) */
object *bi_open_device(node *call, ring *r)
{
    object *args[4] = {nullptr, nullptr, nullptr, nullptr};
    char *name = nullptr;
    on_refusal release([&] {   /* the arguments taken are null */
        release_all(args, 4);
        string_free(name);
    });
    for (int i = 0; i < 4; i++) {
        args[i] = eval_expr(call->children[i], r);
        if (args[i]->type == OBJ_ERROR) {
            release_all(args, i);
            return hand_over(args[i]);
        }
    }
    int kind = object_take_short(hand_over(args[0]));
    if (object *error = conversion_failed(args + 1, 3)) return error;
    int protocol = object_take_short(hand_over(args[1]));
    if (object *error = conversion_failed(args + 2, 2)) return error;
    name = object_take_as_string(hand_over(args[2]));
    if (object *error = conversion_failed(args + 3, 1)) return error;

    const char *text = args[3]->type == OBJ_STRING ? reinterpret_cast<const char *>(args[3]->value)
                                                   : nullptr;
    device *d = dev_open(kind, protocol, name, text);
    object *result = d ? object_new_device(d) : error_with_detail("CANNOT_OPEN", name);
    string_free(hand_over(name));
    object_release(hand_over(args[3]));
    return result;
}

/* The device of the first argument and the value of the second; null with the error to
   return in *error (nothing is then held). */
static device *device_and_value(node *call, ring *r, object **value, object **error)
{
    device *d = arg_device(call->children[0], r, nullptr, error);
    if (!d) return nullptr;
    on_refusal release([d] { dev_release(d); });
    *value = eval_expr(call->children[1], r);
    if ((*value)->type != OBJ_ERROR) return d;
    dev_release(d);
    *error = *value;
    return nullptr;
}

/* Get(D, N): the next N character codes of D, fewer at the end of its input. */
object *bi_get(node *call, ring *r)
{
    object *count_value, *error;
    device *d = device_and_value(call, r, &count_value, &error);
    if (!d) return error;
    olist *codes = nullptr;
    on_refusal release([&] {
        dev_release(d);
        olist_free(codes);
    });
    int count = object_take_short(count_value);
    if (math_error) {
        dev_release(hand_over(d));
        return math_error_take();
    }
    codes = olist_new(0);
    for (int i = 0; i < count; i++) {
        int c = dev_read_char(d);
        if (c < 0) break;
        codes = olist_append(codes, object_new_int(c));
    }
    dev_release(hand_over(d));
    return object_new_list(hand_over(codes));
}

/* Put(D, L): writes the entries of L as characters.  An entry that is not an integer
   stops the writing with its conversion error: what came before it is written. */
object *bi_put(node *call, ring *r)
{
    object *list_value, *error;
    device *d = device_and_value(call, r, &list_value, &error);
    if (!d) return error;
    olist *codes = nullptr;
    on_refusal release([&] {
        dev_release(d);
        olist_free(codes);
    });
    codes = object_take_as_olist(list_value);
    for (int i = 1; codes && i <= codes->count && !math_error; i++) {
        int c = object_take_short(object_ref(olist_get(codes, i)));
        if (!math_error) dev_write_char(c, d);
    }
    olist_free(hand_over(codes));
    dev_release(hand_over(d));
    return math_error ? math_error_take() : object_ref(null_object);
}

object *bi_eod(node *call, ring *r)
{
    if (call->count != 1) return error_by_name("BAD_PARAMS_NUM");
    object *error;
    device *d = arg_device(call->children[0], r, nullptr, &error);
    if (!d) return error;
    int at_end = fe_device_at_end(d);
    dev_release(d);
    return object_new_bool(at_end ? 1 : 0);
}
