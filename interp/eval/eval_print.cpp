// Printing commands: Print and PrintLn (also On a device), Describe, expression statements, print hooks.
#include <cstdio>
#include <cstring>

#include "algebra/ring.h"
#include "interp/builtins/bi_args.h"
#include "interp/builtins/builtins.h"
#include "interp/eval/eval_atoms.h"
#include "interp/values/convert.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/eval/eval.h"
#include "interp/base/pool.h"
#include "interp/eval/eval_handlers.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/base/strings.h"
#include "interp/eval/toplevel.h"

/* --- user print hooks ---------------------------------------------------------------------------- */

enum { HOOK_NAME_MAX = 219 };

/* The id of the hook kind_T for a value tagged T or P.T (looked up in the package P), or
   not_found_id.  A name too long for a hook is no hook. */
static int hook_id(const object *value, const char *kind)
{
    if (!value->tag) return not_found_id;
    if (value->type == OBJ_TYPE && value->value == OBJ_TAGGED) return not_found_id;
    const char *dot = std::strchr(value->tag, '.');
    const char *tag_part = dot ? dot + 1 : value->tag;
    char name[HOOK_NAME_MAX + 1];
    int length = std::snprintf(name, sizeof name, "%s_%s", kind, tag_part);
    if (length < 0 || length > HOOK_NAME_MAX) return not_found_id;
    if (!dot) {
        int package;
        return op_map_find_any(name, &package);
    }
    char *package_name = string_printf("%.*s", (int)(dot - value->tag), value->tag);
    int package = op_map_package(package_name);
    string_free(package_name);
    return package < 0 ? not_found_id : op_map_lookup(package, name);
}

/* Calls the hook with the value, passed through a fresh local variable; refused memory
   leaves no variable behind. */
static object *call_hook(int hook, object *value, ring *r)
{
    char *name = name_make_unique("PP");
    node *call = nullptr;
    on_refusal release([&] {
        node_free(call);
        env_remove(&local_memory, name);
        string_free(name);
    });
    env_set(&local_memory, name, value);
    node *arg = node_op1(ATOM_ID("Var"), node_literal(name));
    call = node_new(hook, 1, &arg, nullptr);
    object *result = eval_expr_catch(call, r);
    node_free(hand_over(call));
    env_remove(&local_memory, name);
    string_free(hand_over(name));
    return result;
}

object *print_with_hook(object *value, device *dev, ring *r)
{
    int hook = hook_id(value, "Print");
    if (hook != not_found_id) return call_hook(hook, value, r);
    object_print(value, dev);
    return object_ref(null_object);
}

object *describe_with_hook(object *value, device *dev, ring *r)
{
    int hook = hook_id(value, "Describe");
    if (hook != not_found_id) return call_hook(hook, value, r);
    object_print_debug(value, dev);
    return object_ref(null_object);
}

/* --- the commands ---------------------------------------------------------------------------------- */

/* Prints the items on target; the first error (of an item or of a hook) stops. */
static object *print_items(node *items, int from, device *target, ring *r)
{
    int newline = ATOM_ID("NewLine");
    for (int i = from; i < items->count; i++) {
        node *item = items->children[i];
        if (item->op == newline) {
            dev_print_node(newline_node, target);
            continue;
        }
        object *value = eval_expr_catch(item, r);
        if (value->type == OBJ_ERROR) return value;
        object *hook;
        {
            on_refusal release([value] { object_release(value); });
            hook = print_with_hook(value, target, r);
        }
        object_release(value);
        if (hook->type == OBJ_ERROR) return hook;
        object_release(hook);
        if (interrupt_pending()) return error_interrupted();   /* a cut printout */
    }
    return object_ref(null_object);
}

/* The target device, held until the printing ends (it may exist only for this command). */
static object *print_target(node *call, ring *r, device **target)
{
    object *value = eval_expr_catch(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    on_refusal release([value] { object_release(value); });
    if (value->type != OBJ_DEVICE) {
        object *error = error_by_name("EXPECTED_DEV");
        object_release(value);
        return error;
    }
    device *d = (device *)value->value;
    object *error = dev_check_writable(d) == DEV_OK ? nullptr : error_with_detail("CANNOT_WRITE", d->name);
    if (!error) *target = dev_ref(d);
    object_release(value);
    return error;
}

object *builtin_print(node *call, ring *r)
{
    bool on_device = call->op == ATOM_ID(" PRINTON") || call->op == ATOM_ID(" PRINTON_AND_CR");
    bool line = call->op == ATOM_ID("PrintLn") || call->op == ATOM_ID(" PRINTON_AND_CR");
    device *target = nullptr;
    if (!on_device) target = dev_ref(dev_out);
    else if (call->count < 2) return error_by_name("BAD_PARAMS_NUM");
    else if (object *error = print_target(call, r, &target)) return error;
    printed_flag = 1;
    object *result = nullptr;
    on_refusal release([&] {
        dev_release(target);
        object_release(result);
    });
    result = print_items(on_device ? call->children[1] : call, 0, target, r);
    if (line) dev_print_node(newline_node, target);
    if (on_device) {   /* text the device's file refused (a full disk) is an error too */
        dev_flush(target);
        if (dev_take_write_failure(target) && result->type != OBJ_ERROR) {
            object_release(hand_over(result));
            result = error_with_detail("CANNOT_WRITE", target->name);
        }
    }
    printed_flag = target == dev_out;
    dev_release(target);
    return result;
}

/* Describe F, F the name of a function and of no variable, describes the function. */
static object *describe_argument(node *arg, ring *r)
{
    if (node_is_var(arg) && !env_lookup_var(arg, 0, r) && !math_error) {
        char *name = eval_var_name(arg, r);
        object *function = name ? function_of_name(name) : nullptr;
        string_free(name);
        if (function && function->type == OBJ_FUNCTION) return function;
        object_release(function);
        if (math_error) object_release(math_error_take());
    }
    return eval_expr_catch(arg, r);
}

object *builtin_describe(node *call, ring *r)
{
    object *value = describe_argument(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    object *result = describe_with_hook(value, dev_out, r);
    object_release(value);
    printed_flag = 1;
    return result;
}

/* An expression statement: its value becomes It and is printed. */
object *builtin_eval(node *call, ring *r)
{
    if (!r) return error_by_name("UNDEF_RING");
    object *value = eval_expr_catch(call->children[0], r);
    if (value->type == OBJ_ERROR || value == null_object) return value;
    if (value == return_marker) {
        object_release(value);
        return object_ref(null_object);
    }
    object *result;
    {
        on_refusal release([value] { object_release(value); });
        env_set(&local_memory, "It", value);
        if (math_error) {
            object_release(value);
            return math_error_take();
        }
        result = print_with_hook(value, dev_out, r);
    }
    object_release(value);
    printed_flag = 1;
    if (interrupt_pending() && result->type != OBJ_ERROR) {   /* a cut printout */
        object_release(result);
        return error_interrupted();
    }
    return result;
}
