// Option commands: Set and Unset of an option, Option to read one, Panel to show a panel.
#include "interp/eval/definitions.h"

#include "interp/values/convert.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/eval/panel.h"
#include "interp/base/strings.h"

/* A name is written as a name (a literal, or a variable node of one) or given as a string
   expression.  A new copy, or null with the error in *error. */
static char *option_name(node *n, ring *r, object **error)
{
    *error = nullptr;
    if (n->op == atom_nbs) return string_dup(n->text);
    if (n->op == builtin_atom("Var") && n->count == 1 && n->children[0]->op == atom_nbs)
        return string_dup(n->children[0]->text);
    object *value = eval_expr(n, r);
    if (value->type == OBJ_ERROR) {
        *error = value;
        return nullptr;
    }
    if (value->type == OBJ_STRING) return object_take_string(value);
    *error = error_with_detail("UNKN_OPT_OR_PANEL", nullptr);
    object_release(value);
    return nullptr;
}

/* The registered option of that name; null with UNKN_OPT_OR_PANEL in *error. */
static panel *option_lookup(node *n, ring *r, int *index, object **error)
{
    char *name = option_name(n, r, error);
    if (!name) return nullptr;
    panel *p = nullptr;
    *index = option_find(name, &p);
    if (*index == 0) *error = error_with_detail("UNKN_OPT_OR_PANEL", name);
    string_free(name);
    return *index ? p : nullptr;
}

/* " SET"(name, value): a flag takes a BOOL; for other kinds the value is evaluated and
   nothing is stored. */
object *def_set(node *call, ring *r)
{
    object *error;
    int index;
    panel *p = option_lookup(call->children[0], r, &index, &error);
    if (!p) return error;
    object *value = eval_expr(call->children[1], r);
    if (value->type == OBJ_ERROR) return value;
    object *result = object_ref(null_object);
    if (p->options[index].kind == OPTION_FLAG) {
        if (value->type == OBJ_BOOL) {
            panel_set_option(p, index, static_cast<int>(value->value));
        } else {
            object_release(result);
            result = error_with_detail("WRONG_OPTV", p->options[index].name);
        }
    }
    object_release(value);
    return result;
}

object *def_option(node *call, ring *r)
{
    object *error;
    int index;
    panel *p = option_lookup(call->children[0], r, &index, &error);
    if (!p) return error;
    if (p->options[index].kind != OPTION_FLAG) return object_ref(null_object);
    return object_new_bool(panel_option_value(p, index) ? 1 : 0);
}

object *def_panel(node *call, ring *r)
{
    object *error;
    char *name = option_name(call->children[0], r, &error);
    if (!name) return error;
    panel *p = panel_find(name);
    if (!p) error = error_with_detail("UNKN_OPT_OR_PANEL", name);
    string_free(name);
    if (!p) return error;
    node *tree = panel_to_node(p);
    dev_print_node_free(tree, dev_out);
    dev_rule(dev_out);
    return object_ref(null_object);
}
