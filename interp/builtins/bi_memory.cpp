// Read-only views of the interpreter's own records: memories and the panel registry.
#include "interp/builtins/bi_system.h"

#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"
#include "interp/eval/panel.h"
#include "interp/eval/ring_env.h"
#include "interp/base/strings.h"

static object *memory_listing(named_list memory)
{
    return object_with_tag(object_new_list(env_fields_with_values(memory)), "Memory");
}

/* Memory() lists the current local memory, Memory(R) the variables bound to ring R. */
object *bi_memory(node *call, ring *r)
{
    if (call->count > 1) return error_by_name("BAD_PARAMS_NUM");
    if (call->count == 0) return memory_listing(local_memory);
    char *name = eval_var_name(call->children[0], r);
    if (!name) return math_error_take();
    ring *named = env_find_ring(name);
    object *result = named ? memory_listing(named->env) : error_with_detail("UNDEF_RING", name);
    ring_release(named);
    string_free(name);
    return result;
}

object *bi_global_memory(node *, ring *)
{
    return memory_listing(memory_record);
}

/* The registered panels' names, in name order (the registry's own order). */
object *bi_panels(node *, ring *)
{
    olist *names = olist_new(0);
    for (const named_list_entry *e = panel_registry ? panel_registry->next : nullptr; e; e = e->next)
        names = olist_append(names, object_new_string(string_dup(e->name)));
    return object_new_list(names);
}
