// Stand-in for the top level until it exists: starts up, sources nothing, ends at end of input.
//
// The real start-up and read-evaluate-print loop replace this file: once interp/toplevel.h
// exists it compiles to nothing, and it should then be deleted.
#if !__has_include("interp/toplevel.h")

#include "interp/builtins.h"
#include "interp/convert.h"
#include "algebra/poly.h"
#include "algebra/ring.h"
#include "interp/device.h"
#include "interp/frontend.h"
#include "interp/named_list.h"
#include "interp/node.h"
#include "interp/opmap.h"
#include "interp/panel.h"
#include "interp/pool.h"
#include "interp/printer.h"
#include "interp/startup.h"
#include "interp/strings.h"

int interp_early_init(void)
{
    rum_init();
    panel_atoms_init();
    return 0;
}

static int standin_atom(const char *name, int arity)
{
    int id = op_map_lookup(PKG_BUILTIN, name);
    return id != not_found_id ? id : op_map_add(PKG_BUILTIN, name, arity);
}

int interp_init(void)
{
    panels_init();
    builtins_init();
    newline_node = node_op(standin_atom("NewLine", 0));
    dashes_node = node_op(standin_atom(" DASHES", -1));
    interp_clear_quit();
    object_constants_init();
    memories_init();   /* links DEV, ENV, PKG, ERR into MEMORY and MEMORY into the global memory */
    rings_init();
    poly_module_init();
    panel_registry_init();
    dev_out = dev_new_multi("out");
    dev_log = dev_new_multi("log");
    dev_multi_add(dev_out, dev_log);
    dev_multi_add(dev_log, cur_output);
    record_set_field_take(&device_record, "STDOUT", object_new_device(dev_ref(cur_output)));
    record_set_field_take(&device_record, "STDIN", object_new_device(dev_ref(cur_input)));
    record_set_field_take(&device_record, "OUT", object_new_device(dev_ref(dev_out)));
    alias_tables_init();
    print_init_table();
    return 0;
}

static bool is_quit(const node *statement)
{
    return statement && (statement->op == op_map_lookup(PKG_BUILTIN, " EOF") ||
                         statement->op == op_map_lookup(PKG_BUILTIN, " QUIT"));
}

/* The quit commands end with the QUITTING error, whose message is not printed: only
   the new line and the rule remain of it. */
int eval_toplevel(node *statement)
{
    if (is_quit(statement)) {
        interp_request_quit();
        dev_print_node(newline_node, dev_out);
        dev_rule(dev_out);
    }
    node_free(statement);
    return 0;
}

int eval_sourced(node *statement)
{
    if (is_quit(statement)) interp_request_quit();
    node_free(statement);
    return 0;
}

int interp_source_device(device *d)
{
    int status = 0;
    while (status == 0 && !interp_quit_requested() && !fe_device_at_end(d)) {
        node *statement = dev_read_statement(d);
        if (!statement) break;
        if (statement->op == op_map_lookup(PKG_BUILTIN, " EOF")) {
            node_free(statement);
            break;
        }
        status = eval_sourced(statement);
    }
    dev_close(d);
    return status;
}

int interp_source_string(const char *text)
{
    device *d = dev_new_istring("", string_dup(text), PROTO_VEMRAL);
    int status = interp_source_device(d);
    dev_release(d);
    return status;
}

void interp_shutdown(void) {}

#endif
