// Expression evaluator: the dispatch, number literals, conditions, variable names and lookup.
#include "interp/eval/eval.h"

#include <cstdlib>
#include <cstring>

#include "algebra/bignum.h"
#include "algebra/ring.h"
#include "interp/builtins/builtins.h"
#include "interp/eval/eval_atoms.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/eval/eval_handlers.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/ops/ops.h"
#include "interp/base/strings.h"
#include "interp/eval/toplevel.h"

int eval_depth = 0;

enum { FIRST_DEFINED_ID = PKG_VEMLIB << OP_PACKAGE_SHIFT, MAX_EVAL_DEPTH = 1024 };

/* --- evaluation --------------------------------------------------------------------------------- */

/* The value of a literal of at most 18 digits, read without the general conversion;
   -1 for any other text. */
static long short_literal_value(const char *text)
{
    long value = 0;
    int digits = 0;
    for (; *text; text++, digits++) {
        if (*text < '0' || *text > '9' || digits == 18) return -1;
        value = value * 10 + (*text - '0');
    }
    return digits > 0 ? value : -1;
}

object *eval_int_literal(const node *literal)
{
    long value = literal->text ? short_literal_value(literal->text) : -1;
    if (value >= 0) return object_new_bigint_word(value);   /* small ones shared */
    bool read = false;
    mpz_ptr z = bigint_made([literal, &read](mpz_ptr digits) {
        read = literal->text && mpz_set_str(digits, literal->text, 10) == 0;
    });
    if (!read) {
        bigint_free(z);
        return error_with_detail("SYNTAX", literal->text ? literal->text : "");
    }
    return object_new_bigint(z);
}

/* A literal is read once; the value is shared from then on like a variable's. */
static object *literal_value(node *literal)
{
    if (!literal->literal_value) {
        object *value = eval_int_literal(literal);
        if (value->type == OBJ_ERROR) return value;
        literal->literal_value = value;
    }
    return object_ref(literal->literal_value);
}

/* A value a builtin made while Ctrl-C came is dropped for INTERRUPTED: one long call that
   never looks at the poll (the factorial of ten million, one GNU MP call) must not let its
   statement go on and assign it.  The Null value of a command whose work is done stays;
   the top level reports the interruption. */
static object *unless_interrupted(object *result)
{
    if (!interrupt_pending() || result->type == OBJ_ERROR || result->type == OBJ_NULL) return result;
    object_release_later(result);
    return error_interrupted();
}

object *eval_expr_dispatch(node *n, ring *r)
{
    if (n->op >= FIRST_DEFINED_ID) return eval_user_call(n, r);
    if (n->op == atom_nbs) return literal_value(n);
    builtin_handler handler = n->op > 0 ? builtin_handlers[op_index(n->op)] : nullptr;
    if (op_package(n->op) != PKG_BUILTIN || !handler) return error_by_name("UNKN_OP");
    return unless_interrupted(handler(n, r));
}

object *eval_expr(node *n, ring *r)
{
    bool counted = n->op >= FIRST_DEFINED_ID;
    object *result;
    if (counted && ++eval_depth >= MAX_EVAL_DEPTH)
        result = error_by_name("TOO_DEEP");
    else
        result = object_normalize_coeff(eval_expr_dispatch(n, r));
    if (counted) --eval_depth;
    return result;
}

object *eval_expr_catch(node *n, ring *r)
{
    object_release(math_error);
    math_error = nullptr;
    object *result = eval_expr(n, r);
    /* A handler that returned the pending error without taking it: one reference, now
       the result's alone (releasing it here could free the result). */
    if (result == math_error) math_error = nullptr;
    if (result->type == OBJ_ERROR && !err_statement && !eval_running_statement())
        err_statement = node_copy(n);
    return result;
}

object *eval_pending(node *n, ring *r)
{
    object *value = eval_expr(n, r);
    if (value->type != OBJ_ERROR) return value;
    math_error_set(value);
    return nullptr;
}

int eval_int(node *n, ring *r)
{
    object *value = eval_pending(n, r);
    return value ? object_take_short(value) : 0;
}

int eval_indet_arg(node *n, ring *r)
{
    object *value = eval_pending(n, r);
    return value ? object_take_indet(value) : -1;
}

int node_parse_int(const node *literal)
{
    return literal && literal->text ? (int)std::strtol(literal->text, nullptr, 10) : 0;
}

object *eval_single_or_list(node *call, ring *r)
{
    if (call->count == 1) return eval_expr(call->children[0], r);
    return builtin_handlers[atom_list](call, r);
}

/* --- conditions --------------------------------------------------------------------------------- */

/* The truth of a value that must be a BOOL; any other type leaves its error pending.
   Consumes the value. */
static int truth_of(object *value, object *(*refusal)(int type))
{
    if (value->type == OBJ_ERROR) {
        math_error_set(value);
        return 0;
    }
    int truth = 0;
    if (value->type == OBJ_BOOL) truth = value->value != 0;
    else math_error_set(refusal(value->type));
    object_release(value);
    return truth;
}

static object *cannot_cast_to_bool(int type)
{
    return error_cannot_cast("CANNOT_CAST", type, " to ", OBJ_BOOL);
}

static object *expected_bool(int type)
{
    object *error = error_by_name("EXPECTED_BOOL");
    err_set_detailf("but found %s", object_type_name(type));
    return error;
}

/* The truth of the result of a call, read without a type test: a BOOL by its value, an
   INT of either representation by being non-zero, Null as false, any other value as
   true.  Consumes the value. */
static int truth_of_call(object *value)
{
    int truth;
    switch (value->type) {
    case OBJ_ERROR:  math_error_set(value); return 0;
    case OBJ_BOOL:
    case OBJ_INT:    truth = value->value != 0; break;
    case OBJ_BIGINT: truth = mpz_sgn((mpz_ptr)value->value) != 0; break;
    case OBJ_NULL:   truth = 0; break;
    default:         truth = 1;
    }
    object_release(value);
    return truth;
}

/* Calls of user and library functions, of function values, and component and field
   selections are read by truth_of_call: code written for them may return a number. */
static bool is_call_form(int op)
{
    return op >= FIRST_DEFINED_ID || op == ATOM_ID(" FUN_APPL") || op == ATOM_ID("Comp") ||
           op == ATOM_ID(" RecordComp");
}

/* UNDEF_VAR with the reference itself as the detail. */
static object *undefined_variable(const node *var)
{
    object *error = error_by_name("UNDEF_VAR");
    err_set_detail_node(var);
    return error;
}

static int cond_eval_var(node *n, ring *r)
{
    named_list_entry *entry = env_lookup_var(n, 0, r);
    if (!entry) {
        if (!math_error) math_error_set(undefined_variable(n));
        return 0;
    }
    object *value = *entry->slot;
    if (value->type == OBJ_CTERM && value != break_marker)
        return eval_condition((node *)value->value, r);
    return truth_of(object_ref(value), expected_bool);
}

/* Both operands, in the order given; an ERROR of either is left pending. */
static bool eval_operands(node *first, node *second, ring *r, object **a, object **b)
{
    *a = eval_pending(first, r);
    if (!*a) return false;
    /* handlers, not guards: conditions run in every loop */
    *b = undo_if_refused([=] { return eval_pending(second, r); }, [a] { object_release(*a); });
    if (!*b) object_release(*a);
    return *b != nullptr;
}

/* less (a < b); with or_equal also a = b, unless the left side is a MODULE, whose
   order is inclusion and needs no second test. */
static int compare(node *first, node *second, ring *r, bool less, bool or_equal)
{
    object *a, *b;
    if (!eval_operands(first, second, r, &a, &b)) return 0;
    long x, y;   /* untagged integers of a word: what ops_less and ops_equal find */
    int truth;
    if (!a->tag && !b->tag && !math_error && ops_integer_word(a, &x) && ops_integer_word(b, &y)) {
        truth = less ? x < y || (or_equal && x == y) : x == y;
    } else {
        truth = undo_if_refused([=] {
            int found = less ? ops_less(a, b) : ops_equal(a, b);
            if (!found && or_equal && !math_error && a->type != OBJ_MODULE) found = ops_equal(a, b);
            return found;
        }, [=] {
            object_release(a);
            object_release(b);
        });
    }
    object_release(a);
    object_release(b);
    return math_error ? 0 : truth;
}

static int cond_defined(node *n, ring *r)
{
    object *value = eval_expr(n->children[0], r);
    int defined = value->type != OBJ_ERROR;
    object_release(value);
    return defined;
}

int eval_condition(node *n, ring *r)
{
    int op = n->op;
    if (op == atom_true) return 1;
    if (op == atom_false) return 0;
    if (n->count == 2) {
        node *a = n->children[0], *b = n->children[1];
        if (op == ATOM_ID("IsLT")) return compare(a, b, r, true, false);
        if (op == ATOM_ID("IsEQ")) return compare(a, b, r, false, false);
        if (op == ATOM_ID("IsGT")) return compare(b, a, r, true, false);
        if (op == ATOM_ID("IsLE")) return compare(a, b, r, true, true);
        if (op == ATOM_ID("IsGE")) return compare(b, a, r, true, true);
        if (op == ATOM_ID("AND") || op == ATOM_ID("OR")) {
            int first = eval_condition(a, r);
            if (math_error) return 0;
            if (op == ATOM_ID("AND") ? !first : first) return first;
            int second = eval_condition(b, r);
            return math_error ? 0 : second;
        }
    }
    if (op == ATOM_ID("NOT") && n->count == 1) {
        int value = eval_condition(n->children[0], r);
        return math_error ? 0 : !value;
    }
    if (op == ATOM_ID("Defined") && n->count == 1) return cond_defined(n, r);
    if (op == ATOM_ID(" PARENTHESIS") && n->count == 1) return eval_condition(n->children[0], r);
    if (op == ATOM_ID("Var")) return cond_eval_var(n, r);
    if (is_call_form(op)) return truth_of_call(eval_expr(n, r));
    return truth_of(eval_expr(n, r), cannot_cast_to_bool);
}

/* --- variables ---------------------------------------------------------------------------------- */

char *eval_var_name(node *n, ring *r)
{
    if (!n || n->op != ATOM_ID("Var") || n->count < 1) {
        math_error_set(error_by_name("EXPECTED_VAR"));
        return nullptr;
    }
    node *child = n->children[0];
    if (child->op == atom_nbs) return string_dup(child->text);
    object *value = eval_pending(child, r);
    if (!value) return nullptr;
    on_refusal release([value] { object_release(value); });
    char *name = string_dup(value->type == OBJ_STRING ? (const char *)value->value : "");
    object_release(value);
    return name;
}

static bool is_system_record_name(const char *name)
{
    static const char *const names[] = {"PKG", "DEV", "ENV", "ERR", "ComputationStack"};
    for (const char *s : names)
        if (std::strcmp(s, name) == 0) return true;
    return false;
}

/* The entry of name in the order of the lookup, or null; *local tells whether it is an
   entry of the local memory. */
static named_list_entry *lookup_name(const char *name, int create, bool *local)
{
    named_list_entry *entry = nullptr;
    *local = false;
    if (name[0] == 'M' && std::strcmp(name, "MEMORY") == 0) entry = env_find(global_memory, name);
    if (!entry && (entry = env_find(local_memory, name))) *local = true;
    if (!entry && is_system_record_name(name)) entry = env_find(memory_record, name);
    if (!entry) entry = env_find(ring_env, name);
    if (!entry && create) {
        env_add(&local_memory, name);
        entry = env_find(local_memory, name);
        *local = true;
    }
    return entry;
}

/* The literal name of a Var node, or null when the name is computed. */
static const char *literal_var_name(const node *var)
{
    if (var->op != ATOM_ID("Var") || var->count < 1) return nullptr;
    const node *child = var->children[0];
    return child->op == atom_nbs ? child->text : nullptr;
}

void env_bind(node *var, named_list_entry *entry, bool local)
{
    var->bound_local = local;
    /* a local of a function: by position, so that nested calls leave the binding */
    if (local && call_depth > 0 && std::strcmp(entry->name, "MEMORY") != 0) {
        unsigned long position = 0;
        for (named_list_entry *e = local_memory; e && e != entry; e = e->next) position++;
        var->bound_position = position;
        var->bound_generation = local_layout;
        var->bound_in_frame = 1;
        return;
    }
    var->bound = entry;
    var->bound_generation = env_generation;
    var->bound_in_frame = 0;
}

/* A Var node with a literal name keeps the entry it found (env_bind) until a variable
   space changes shape; only a computed name is looked up every time. */
named_list_entry *env_lookup_var(node *var, int create, ring *r)
{
    /* only a Var node with a literal name is ever bound */
    if (named_list_entry *bound = env_bound(var)) return bound;
    if (const char *literal = literal_var_name(var)) {
        bool local;
        named_list_entry *entry = lookup_name(literal, create, &local);
        if (entry) env_bind(var, entry, local);
        return entry;
    }
    char *name = eval_var_name(var, r);
    if (!name) return nullptr;
    bool local;
    named_list_entry *entry = lookup_name(name, create, &local);
    string_free(name);
    return entry;
}

const builtin_binding expression_builtins[] = {
    {" ASSIGN",       builtin_assign},
    {" FUN_APPL",     builtin_fun_appl},
    {" DEFINE",       builtin_define},
    {"Function",      builtin_function},
    {"Call",          builtin_call},
    {"Packages",      builtin_packages},
    {"Starting",      builtin_starting},
    {" PKG_ID",       builtin_pkg_id},
    {"Help",          builtin_help},
    {" HELP",         builtin_help_form},
    {nullptr, nullptr},
};
