// Functions as values: ufun records, made from the packages' operator maps, and their trees.
#include "interp/values/ufun.h"

#include "interp/builtins/builtins.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/ops/opmap.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

// Function records are built from operator-map entries and turned into trees for printing. ufun_of
// looks a name up and passes what it finds to ufun_new, which duplicates names and nodes so that
// the record owns them. Values then share one record by count, so changing a record would change
// it for all its holders. ufun_payload_init ties these rules to OBJ_FUNCTION values.
ufun *ufun_new(const char *package, const char *name, int arity, const node *params,
               const node *body, int flag)
{
    ufun *f = rum_new<ufun>();
    *f = ufun{string_dup(package), string_dup(name), node_copy(params), node_copy(body),
              arity, 1, flag};
    return f;
}

ufun *ufun_ref(ufun *f)
{
    if (f) f->refcount++;
    return f;
}

void ufun_release(ufun *f)
{
    // With a count of 2 the first release stops here at 1, and the second goes on to free the
    // parts.
    if (!f || --f->refcount > 0) return;
    string_free(f->package);
    string_free(f->name);
    node_free(f->params);
    node_free(f->body);
    rum_delete(f);
}

ufun *ufun_of(const char *package, const char *name)
{
    int index = op_map_package(package);
    // An unknown package is mapped to not_found_id, so it leaves by the same null return as an
    // unknown name.
    int id = index < 0 ? not_found_id : op_map_lookup(index, name);
    op_map_entry *entry = id == not_found_id ? nullptr : op_map_entry_of(id);
    if (!entry) return nullptr;
    const node *handler = entry->body;
    // Without a handler of at least three children there are no nodes to copy, so the record takes
    // the builtin form with the entry's arity.
    if (!handler || handler->count < 3) return ufun_new(package, name, entry->arity, nullptr, nullptr, 0);
    int flag = handler->children[2]->op == atom_true;
    // The arity is 0 here because signature_node does not read it when params is set.
    return ufun_new(package, name, 0, handler->children[0], handler->children[1], flag);
}

static node *signature_node(const ufun *f, int op)
{
    // The tree gets copies of params and body, so freeing it leaves the record intact.
    node *children[5] = {
        node_literal(f->name),
        f->params ? node_copy(f->params) : node_int(f->arity),
        f->body ? node_copy(f->body) : node_op(builtin_id(" BUILTIN")),
        node_bool(f->flag),
        node_op(builtin_id("Null")),
    };
    return node_new(op, 5, children, nullptr);
}

node *ufun_to_node(const ufun *f)        { return signature_node(f, builtin_id(" Program2")); }
node *ufun_to_define_node(const ufun *f) { return signature_node(f, builtin_id(" DEFINE")); }

static void     release_payload(intptr_t value, ring *) { ufun_release((ufun *)value); }
static intptr_t share_payload(intptr_t value)           { return (intptr_t)ufun_ref((ufun *)value); }
// Copying adds a reference to the same record, and the ring plays no part.
static intptr_t copy_payload(intptr_t value, ring *)    { return share_payload(value); }
static node    *tree_of(const object *obj)              { return ufun_to_node((const ufun *)obj->value); }

void ufun_payload_init(void)
{
    static const object_payload_ops ops = {release_payload, copy_payload, share_payload, tree_of};
    object_register_payload(OBJ_FUNCTION, &ops);
}
