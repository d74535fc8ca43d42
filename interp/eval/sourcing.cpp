// The Source command: runs the statements of a file, a package file or an input device.
#include "interp/eval/definitions.h"

#include "interp/values/convert.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/base/frontend.h"
#include "interp/lang/scanner.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/eval/panel.h"
#include "interp/eval/startup.h"
#include "interp/eval/statement_marks.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

/* A package name ("$" first) stands for its file in the package directory. */
static char *source_path(const char *text)
{
    return text[0] == '$' ? pkg_file_name(text) : string_dup(text);
}

/* Sourcing ends by closing the device: an output device (OUT above all) would be closed
   without a character read, so only input devices are accepted. */
static bool is_input(const device *d)
{
    int kind = dev_kind(d);
    return kind == DEV_IFILE || kind == DEV_ISTRING || kind == DEV_IWINDOW;
}

/* The device to read, with a reference for the caller; null with the error in *error. */
static device *source_device(node *arg, ring *r, object **error)
{
    *error = nullptr;
    char *path = nullptr;
    if (arg->op == builtin_atom(" PKG_ID") && arg->count == 1) {
        path = source_path(arg->children[0]->text);
    } else {
        object *value = eval_expr_catch(arg, r);
        if (value->type == OBJ_ERROR) {
            *error = value;
            return nullptr;
        }
        if (value->type == OBJ_DEVICE && is_input(reinterpret_cast<device *>(value->value)))
            return object_take_device(value);
        if (value->type != OBJ_STRING) {
            object_release(value);
            *error = error_by_name("SOURCE_BAD_FILE");
            return nullptr;
        }
        on_refusal release([value] { object_release(value); });
        path = source_path(reinterpret_cast<const char *>(value->value));
        object_release(value);
    }
    on_refusal release_path([&path] { string_free(path); });
    device *d = fe_open_input_file(path, PROTO_VEMRAL);
    if (!d) *error = error_with_detail("CANNOT_OPEN", path);
    string_free(hand_over(path));
    return d;
}

/* A text that sources itself would nest until the machine stack runs out; real package
   chains stay far below this. */
enum { SOURCE_MAX_DEPTH = 100 };
int source_depth = 0;

void source_nesting_restore(int level) { source_depth = level; }

/* A text cut short by an interruption ends the Source statement with INTERRUPTED and the
   statement as its context, so that a script (or a Catch) can tell it from a finished
   text; the sourced statement it stopped in printed nothing of it.  A statement of the
   text that memory could not hold while it was read ends the text the same way, with
   NO_MEMORY: what the reading held is free by then, and the statements after it are not
   run (a script would go on from the middle of a statement). */
object *def_source(node *call, ring *r)
{
    if (option_on(panel_general, opt_trace_sources)) dev_print_node(call, dev_out);  /* ends its line */
    if (source_depth >= SOURCE_MAX_DEPTH) return error_with_detail("SOURCE_TOO_DEEP", nullptr);
    object *error;
    device *d = source_device(call->children[0], r, &error);
    if (!d) return error;
    source_depth++;
    int status = interp_source_device(d);
    source_depth--;
    /* Characters the scanner put back belong to the text just read, not to the next. */
    scanner_reset();
    dev_release(d);
    if (status == SOURCE_REFUSED) return error_no_memory();   /* its context: this statement */
    if (status != SOURCE_INTERRUPTED) return object_ref(null_object);
    node_free(err_statement);   /* the context is this statement, not the one it stopped in */
    err_statement = nullptr;
    err_context_is_outer = false;
    return error_interrupted();
}
