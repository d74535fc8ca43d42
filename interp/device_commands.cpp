// Device commands of the language: Close and Flush of a device, OpenLog and CloseLog of the log.
#include "interp/definitions.h"

#include "interp/bi_system.h"
#include "interp/device.h"
#include "interp/error.h"
#include "interp/node.h"
#include "interp/object.h"

/* Runs the operation on the DEVICE argument; anything else is refused. */
static object *with_device(node *call, ring *r, void (*operation)(device *d))
{
    object *error;
    device *d = arg_device(call->children[0], r, "EXPECTED_DEV", &error);
    if (!d) return error;
    operation(d);
    dev_release(d);
    return math_error ? math_error_take() : object_ref(null_object);
}

static void close_device(device *d) { dev_close(d); }
static void flush_device(device *d) { dev_flush(d); }
static void log_add(device *d) { dev_multi_add(dev_log, d); }
static void log_remove(device *d) { dev_multi_remove(dev_log, d); }   /* INDEX_NEG if absent */

object *def_close(node *call, ring *r)     { return with_device(call, r, close_device); }
object *def_flush(node *call, ring *r)     { return with_device(call, r, flush_device); }
object *def_open_log(node *call, ring *r)  { return with_device(call, r, log_add); }
object *def_close_log(node *call, ring *r) { return with_device(call, r, log_remove); }
