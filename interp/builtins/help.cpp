// Help: the help text of a user function, the library's Help_ functions, and the help form "? topic".
#include <cstring>

#include "interp/builtins/builtins.h"
#include "interp/eval/eval_atoms.h"
#include "interp/values/convert.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/eval/eval_handlers.h"
#include "interp/lang/node.h"
#include "interp/ops/opmap.h"
#include "interp/base/strings.h"
#include "interp/eval/toplevel.h"

/* The id of the library function Help_<name part of topic>, or not_found_id. */
static int help_function(const char *topic)
{
    const char *dot = std::strchr(topic, '.');
    char *function = string_printf("Help_%s", dot ? dot + 1 : topic);
    int id = not_found_id;
    if (dot) {
        char *package = string_printf("%.*s", (int)(dot - topic), topic);
        int index = op_map_package(package);
        if (index >= 0) id = op_map_lookup(index, function);
        string_free(package);
    } else {
        int package;
        id = op_map_find_any(function, &package);
    }
    string_free(function);
    return id;
}

static object *help_of(const char *topic, ring *r)
{
    int id = op_map_lookup(PKG_USER, topic);
    op_map_entry *entry = id == not_found_id ? nullptr : op_map_entry_of(id);
    if (entry && entry->help) return object_new_string(string_dup(entry->help));
    id = help_function(topic);
    if (id == not_found_id) return object_new_string(string_printf("No help available for %s", topic));
    node *call = node_op(id);
    object *result = eval_expr_catch(call, r);
    node_free(call);
    return result;
}

object *builtin_help(node *call, ring *r)
{
    if (call->count != 1) return error_by_name("BAD_PARAMS_NUM");
    object *topic = eval_expr(call->children[0], r);
    if (topic->type == OBJ_ERROR) return topic;
    if (topic->type != OBJ_STRING) {
        object *error = error_expected(OBJ_STRING, topic->type);
        object_release(topic);
        return error;
    }
    object *result = help_of((const char *)topic->value, r);
    object_release(topic);
    return result;
}

static bool only_blanks_and_semicolons(const char *text)
{
    return text[std::strspn(text, " \t\n;")] == 0;
}

/* The arguments of the manual for the text after "?": the topic with trailing blanks
   and semicolons blanked, and 0 when a second "?" asks for the short form, else 1. */
static node *manual_args(const char *text)
{
    if (only_blanks_and_semicolons(text)) return node_op(atom_list);
    char *topic = string_dup(text);
    for (size_t n = std::strlen(topic); n > 0 && std::strchr(" ;\t\n", topic[n - 1]); n--)
        topic[n - 1] = ' ';
    int full = 1;
    if (topic[0] == '?') {
        topic[0] = ' ';
        full = 0;
    }
    node *args[2] = {node_string(topic), node_int(full)};
    string_free(topic);
    return node_new(atom_list, 2, args, nullptr);
}

/* "? topic" asks the help package's manual. */
object *builtin_help_form(node *call, ring *r)
{
    const char *text = call->count > 0 && call->children[0]->text ? call->children[0]->text : "";
    node *parts[3] = {node_literal("$vemra/help"), node_literal("Man"), manual_args(text)};
    node *manual = node_new(ATOM_ID(" FUN_APPL"), 3, parts, nullptr);
    object *answer = eval_expr(manual, r);
    node_free(manual);
    /* Printed here, as an expression statement prints its value: a sourced text, and so
       every command set of the graphical program, prints no statement values. */
    if (answer->type == OBJ_ERROR || answer == null_object) return answer;
    object *result = print_with_hook(answer, dev_out, r);
    object_release(answer);
    printed_flag = 1;
    return result;
}
