// Values as syntax trees: what the printer renders for each type, and printing entries.
#include "interp/values/convert.h"

#include "algebra/groebner/module_rec.h"

#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/eval/panel.h"
#include "interp/values/ufun.h"

#include <new>

/* The childless node of a type-name atom. COEFF, the machine INT and PSERIES have no
 * atom of their own (no TYPE value holds them): they get the not-found id. */
node *objtype2cterm(int type, const char *tag_name)
{
    switch (type) {
    case OBJ_TAGGED:
        if (!tag_name) {
            math_error_set(error_internal("objtype2cterm"));
            return nullptr;
        }
        return node_op1(builtin_atom("TAGGED"), node_string(tag_name));
    case OBJ_COEFF: case OBJ_INT: case OBJ_PSERIES:
        return node_op(not_found_id);
    case OBJ_NULL: case OBJ_VLIST: case OBJ_UNUSED26:
        return node_op(builtin_atom("NULL"));
    case OBJ_DOUBLE:
        return node_op(builtin_atom(" DOUBLE"));
    default:
        if (type < 0 || type >= OBJ_TYPE_COUNT) return node_op(builtin_atom("NULL"));
        return node_op(builtin_atom(object_type_name(type)));
    }
}

static node *coeff_to_node(const object *obj)
{
    ring *r = obj->ring;
    if (!r || !r->ops.to_node) return node_op(builtin_atom("NULL"));
    node *n = nullptr;
    r->ops.to_node(&n, obj->value, r);
    return n;
}

/* Matrices print through the matrix module when it has registered; else as Mat(rows). */
static node *mat_to_node(const object *obj)
{
    const object_payload_ops *ops = object_payload(OBJ_MAT);
    if (ops->to_node) return ops->to_node(obj);
    return node_op1(builtin_atom("Mat"), olist_to_node((const olist *)obj->value));
}

static node *registered_to_node(const object *obj)
{
    const object_payload_ops *ops = object_payload(obj->type);
    if (ops && ops->to_node) return ops->to_node(obj);
    return node_op(builtin_atom("NULL"));
}

static node *value_node(const object *obj)
{
    intptr_t v = obj->value;
    switch (obj->type) {
    case OBJ_NULL:    return node_op(builtin_atom("Null"));
    case OBJ_TYPE:    return objtype2cterm((int)v, obj->tag);
    case OBJ_COEFF:   return coeff_to_node(obj);
    case OBJ_RING:    return ring_to_tree((const ring *)v);
    case OBJ_BOOL:    return node_bool((int)v);
    case OBJ_CTERM:   return node_copy((const node *)v);
    case OBJ_INT:     return node_int((int)v);
    case OBJ_STRING:  return node_string((const char *)v);
    case OBJ_PANEL:   return panel_to_node((const panel *)v);
    case OBJ_LIST:    return olist_to_node((const olist *)v);
    case OBJ_MAT:     return mat_to_node(obj);
    case OBJ_BIGINT:  return bigint_to_node((mpz_srcptr)v);
    case OBJ_RAT:     return bigrat_to_node((mpq_srcptr)v);
    case OBJ_ERROR:   return node_error((const char *)v);
    case OBJ_RECORD:  return record_to_tree((named_list)v);
    case OBJ_ZMOD:    return zpvalue_to_node((const zpvalue *)v);
    case OBJ_DOUBLE:  return coeff_float_node((const double *)v);
    case OBJ_DEVICE:  return dev_describe((const device *)v);
    case OBJ_POLY: case OBJ_PSERIES: case OBJ_VECTOR: case OBJ_VLIST: case OBJ_IDEAL:
    case OBJ_MODULE: case OBJ_RATFUN: case OBJ_FUNCTION:
        return registered_to_node(obj);
    default:
        return node_op(builtin_atom("NULL"));
    }
}

/* A list or record nested deeper than this prints its inner part as "...": the trees
 * and the printer recurse once per level, and a value built in a loop can be nested far
 * deeper than the stack allows. */
enum { PRINT_MAX_DEPTH = 1000 };

node *object_to_node(const object *obj)
{
    static int depth = 0;
    if (!obj) return nullptr;
    if (depth >= PRINT_MAX_DEPTH) return node_literal("...");
    depth++;
    node *n;
    try {
        n = value_node(obj);
    } catch (const std::bad_alloc &) {   /* memory ran out: the statement ends, the depth stays right */
        depth--;
        throw;
    }
    depth--;
    if (!n) return nullptr;
    on_refusal release([&n] { node_free(n); });
    if (obj->ring && obj->ring != cur_ring) {
        node *name = node_literal(obj->ring->name ? obj->ring->name : "");
        n = node_op2(builtin_atom(" COCOLON"), name, hand_over(n));
    }
    int tagged_atom = builtin_atom("TAGGED");
    if (obj->tag && !(tagged_atom != not_found_id && n->op == tagged_atom)) {
        node *tag = node_string(obj->tag);
        n = node_op2(builtin_atom("Tagged"), hand_over(n), tag);
    }
    return hand_over(n);
}

/* --- printing entries ------------------------------------------------------------------ */

void object_print(const object *obj, device *dev)
{
    node *n = object_to_node(obj);
    dev_print_node_free(n, dev);
}

/* The description of an IDEAL or MODULE: a record of what its module record holds. */
static node *module_description(const object *obj)
{
    const module_rec *M = (const module_rec *)obj->value;
    node *binds = obj->type == OBJ_IDEAL ? module_describe_record(M, obj->ring) : module_describe_node(M, obj->ring);
    node *record = node_new_borrowing(builtin_atom("Record"), binds->count, binds->children, nullptr);
    for (int i = 0; i < binds->count; i++) binds->children[i] = nullptr;   /* moved */
    node_free(binds);
    return record;
}

node *object_debug_tree(const object *obj)
{
    if (obj->type == OBJ_FUNCTION) return ufun_to_define_node((const ufun *)obj->value);   /* its definition */
    node *type = obj->tag ? objtype2cterm(OBJ_TAGGED, obj->tag) : objtype2cterm(obj->type, nullptr);
    if (!type) type = node_op(builtin_atom("NULL"));
    bool record = (obj->type == OBJ_IDEAL || obj->type == OBJ_MODULE) && obj->value;
    node *value = record ? module_description(obj) : object_to_node(obj);
    node *fields[2] = {node_bind("Type", type), node_bind("Value", value)};
    return node_new(builtin_atom("Record"), 2, fields, nullptr);
}

void object_print_debug(const object *obj, device *dev)
{
    node *n = object_debug_tree(obj);
    dev_print_node_free(n, dev);
}
