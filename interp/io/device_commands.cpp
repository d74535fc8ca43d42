// Device commands of the language: Close and Flush of a device, OpenLog and CloseLog of the log.
#include "interp/eval/definitions.h"

#include "interp/builtins/bi_system.h"
#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"

/* Whether d is the multiplexer target or holds it, directly or through its members. */
static bool dev_reaches(const device *d, const device *target)
{
    if (d == target) return true;
    if (dev_kind(d) != DEV_MULTIPLE) return false;
    const olist *members = static_cast<const olist *>(d->state);
    for (int i = 1; i <= members->count; i++)
        if (dev_reaches(reinterpret_cast<const device *>(olist_get(members, i)->value), target))
            return true;
    return false;
}

/* Each operation returns its error, or null when it succeeded. */
static object *close_device(device *d) { dev_close(d); return nullptr; }
static object *flush_device(device *d) { dev_flush(d); return nullptr; }

/* A log that held the log (OUT, LOG itself) would copy every character to itself for
   ever: it is refused. */
static object *log_add(device *d)
{
    if (dev_reaches(d, dev_log)) return error_with_detail("BAD_ARGS", "(the log would hold itself)");
    dev_log_forget_dropped(d);
    dev_multi_add(dev_log, d);
    return nullptr;
}

/* A live membership goes first; a log that stopped after a failed write has left LOG
   already, and its CloseLog only takes the mark it left. */
static object *log_remove(device *d)
{
    dev_multi_remove(dev_log, d);
    object *error = math_error_take();   /* INDEX_NEG when d is not a log */
    if (!error || !dev_log_take_dropped(d)) return error;
    object_release(error);
    return nullptr;
}

/* Runs the operation on the DEVICE argument; anything else is refused. */
static object *with_device(node *call, ring *r, object *(*operation)(device *d))
{
    object *error;
    device *d = arg_device(call->children[0], r, "EXPECTED_DEV", &error);
    if (!d) return error;
    {
        on_refusal release([d] { dev_release(d); });
        error = operation(d);
    }
    dev_release(d);
    return error ? error : object_ref(null_object);
}

object *def_close(node *call, ring *r)     { return with_device(call, r, close_device); }
object *def_flush(node *call, ring *r)     { return with_device(call, r, flush_device); }
object *def_open_log(node *call, ring *r)  { return with_device(call, r, log_add); }
object *def_close_log(node *call, ring *r) { return with_device(call, r, log_remove); }
