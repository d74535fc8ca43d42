// Builtins of types, casts, tags and conditions: types as values, Cast, the tag of a value,
// and truth values of conditions.
#include <cstring>
#include <vector>

#include "interp/builtins/bi_args.h"
#include "interp/builtins/builtins.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/eval/eval.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/ops/opmap.h"
#include "interp/ops/ops.h"
#include "interp/values/promote.h"
#include "interp/base/strings.h"

/* --- type names ------------------------------------------------------------------------
 * One handler serves every type name; it tells them apart by the name of the call's id.
 * " OLDMAT" survives from an older matrix type and names NULL. */
struct type_name {
    const char *name;
    int         code;
};

// Two rows do not map to a code of the same name: INT stands for OBJ_BIGINT and " OLDMAT" for
// OBJ_NULL. Names with a leading blank must keep it here, since the search compares whole strings.
static const type_name type_names[] = {
    {"NULL",     OBJ_NULL},   {"TYPE",     OBJ_TYPE},   {"RING",      OBJ_RING},
    {"POLY",     OBJ_POLY},   {"BOOL",     OBJ_BOOL},   {"CTERM",     OBJ_CTERM},
    {"VECTOR",   OBJ_VECTOR}, {"STRING",   OBJ_STRING}, {"IDEAL",     OBJ_IDEAL},
    {"MODULE",   OBJ_MODULE}, {"PANEL",    OBJ_PANEL},  {"LIST",      OBJ_LIST},
    {"MAT",      OBJ_MAT},    {"RATFUN",   OBJ_RATFUN}, {"INT",       OBJ_BIGINT},
    {"RAT",      OBJ_RAT},    {"ERROR",    OBJ_ERROR},  {"RECORD",    OBJ_RECORD},
    {"ZMOD",     OBJ_ZMOD},   {" DOUBLE",  OBJ_DOUBLE}, {"TAGGED",    OBJ_TAGGED},
    {"DEVICE",   OBJ_DEVICE}, {"FUNCTION", OBJ_FUNCTION}, {" OLDMAT", OBJ_NULL},
};

// A linear search in which the first equal name wins. A name bound to bi_type_name in
// type_builtins but left out of type_names raises no error: it falls through to OBJ_NULL and acts
// as NULL, so a new type name needs a row in both tables.
static int type_code_of(const char *name)
{
    for (const type_name &t : type_names)
        if (strcmp(t.name, name) == 0) return t.code;
    return OBJ_NULL;
}

static object *tagged_type(node *call, ring *r)
{
    // TAGGED without an argument gets the empty string as its tag, not a null pointer, while the
    // plain type names pass null.
    if (call->count == 0) return object_new_type(OBJ_TAGGED, "");
    object *value = eval_expr(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    // The conversion takes over value, so nothing releases it afterwards; failure shows only in
    // math_error, which must be checked before tag is used.
    char *tag = object_take_as_string(value);
    if (math_error) return math_error_take();
    // The guard frees the text if object_new_type is refused. On the normal path the explicit
    // string_free does it, because the new type does not take the caller's text over.
    on_refusal release([tag] { string_free(tag); });
    object *type = object_new_type(OBJ_TAGGED, tag);
    string_free(tag);
    return type;
}

static object *bi_type_name(node *call, ring *r)
{
    int code = type_code_of(op_name(call->op));
    // TAGGED accepts zero or one argument and the other type names none. INT with one argument
    // gives 1 > 0 and so BAD_PARAMS_NUM, and the argument is never evaluated.
    int most = code == OBJ_TAGGED ? 1 : 0;
    if (call->count > most) return error_by_name("BAD_PARAMS_NUM");
    if (code == OBJ_TAGGED) return tagged_type(call, r);
    return object_new_type(code, nullptr);
}

/* --- Type and Cast ---------------------------------------------------------------------- */

/* A TYPE value's own tag is the name of a TAGGED type, not a tag of the value. */
static object *type_of(const object *value)
{
    const char *tag = value->type == OBJ_TYPE ? nullptr : value->tag;
    return object_new_type(value->type, tag);
}

/* A variable is looked up, not evaluated: Type of an ERROR held in a variable is ERROR. */
static object *bi_type(node *call, ring *r)
{
    node *arg = call->children[0];
    if (node_is_var(arg)) {
        // The entry's value is only read through its slot and stays with the variable, so nothing
        // is released here. A null entry has two meanings: a failure recorded in math_error, which
        // is tested first, or simply an undefined name.
        named_list_entry *entry = env_lookup_var(arg, 0, r);
        if (entry) return type_of(*entry->slot);
        if (math_error) return math_error_take();
        return error_with_node("UNDEF_VAR", arg);
    }
    // There is deliberately no ERROR test on this value: an argument that evaluates to an ERROR is
    // typed like any other value, and the answer is the type ERROR.
    object *value = eval_expr(arg, r);
    on_refusal release([value] { object_release(value); });
    object *type = type_of(value);
    object_release(value);
    return type;
}

// Evaluates the value, then the type, and lets object_cast do the conversion. An ERROR from the
// value returns before the type is evaluated, and each error gets the context of the argument that
// caused it.
static object *bi_cast(node *call, ring *r)
{
    object *value = eval_expr(call->children[0], r);
    if (value->type == OBJ_ERROR) return error_in_context(value, call->children[0]);
    object *type = nullptr;
    {
        // The guard captures by reference because type is still null when it is set up; it must
        // see whatever type and value hold at the moment of a refusal.
        on_refusal release([&] {
            object_release(value);
            object_release(type);
        });
        type = eval_expr(call->children[1], r);
        if (type->type != OBJ_TYPE) {
            // An ERROR in the type's place is kept by taking an extra reference, since type itself
            // is released just below. A value of another type becomes an "expected TYPE" error
            // instead.
            object *error = type->type == OBJ_ERROR ? object_ref(type)
                                                    : error_expected(OBJ_TYPE, type->type);
            object_release(hand_over(type));
            object_release(hand_over(value));
            return error_in_context(error, call->children[1]);
        }
    }
    // The code is copied out before the TYPE object that holds it is released. From here value
    // belongs to object_cast, which is why no release follows.
    int code = (int)type->value;
    object_release(type);
    return object_cast(value, code, r);
}

/* --- tags --------------------------------------------------------------------------------- */

static object *bi_tag(node *call, ring *r)
{
    object *value = eval_expr(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    object *tag;
    {
        on_refusal release([value] { object_release(value); });
        // An untagged value answers with an empty string rather than an error. The text is
        // duplicated because the value that owns the tag is released right after.
        tag = object_new_string(string_dup(value->tag ? value->tag : ""));
    }
    object_release(value);
    return tag;
}

/* A duplicate carrying tag (taken over); the payload is shared or copied by its type's
 * rule, so the original keeps its own tag. */
static object *with_tag(object *value, char *tag)
{
    // The tag may be null, which is how bi_untagged removes one. The duplicate's own tag is freed
    // before the new pointer is stored, otherwise it would leak.
    object *copy;
    {
        on_refusal release([value, tag] {   /* both taken also when refused */
            object_release(value);
            string_free(tag);
        });
        copy = object_duplicate(value);
    }
    object_release(value);
    string_free(copy->tag);
    copy->tag = tag;
    return copy;
}

/* The tag is read first and checked before the value is evaluated. */
static object *bi_tagged(node *call, ring *r)
{
    if (call->count != 2) return error_by_name("BAD_PARAMS_NUM");
    object *name = eval_expr(call->children[1], r);
    if (name->type == OBJ_ERROR) return name;
    char *tag = object_take_string(name);
    object *value = nullptr;
    {
        on_refusal release([&] {
            string_free(tag);
            object_release(value);
        });
        // With an empty tag the first argument is not evaluated at all, so it has no side effects;
        // the NULL_TAG error takes the value's place and leaves through the common ERROR exit
        // below.
        value = tag[0] ? eval_expr(call->children[0], r) : error_by_name("NULL_TAG");
        if (value->type == OBJ_TYPE) {
            object_release(hand_over(value));
            value = error_by_name("CANNOT_TAG_TYPE");
        }
    }
    // A value that already carries the same tag is returned as it is, without a duplicate: tagging
    // a value tagged "a" with "a" again only frees the new text.
    if (value->type == OBJ_ERROR || (value->tag && strcmp(value->tag, tag) == 0)) {
        string_free(tag);
        return value;
    }
    return with_tag(value, tag);
}

static object *bi_untagged(node *call, ring *r)
{
    if (call->count != 1) return error_in_context(error_by_name("BAD_PARAMS_NUM"), call);
    object *value = eval_expr(call->children[0], r);
    // A TYPE is returned unchanged because its tag is part of the type it names. A value without a
    // tag needs no duplicate either.
    if (value->type == OBJ_ERROR || value->type == OBJ_TYPE || !value->tag) return value;
    return with_tag(value, nullptr);
}

/* --- conditions and tests on values ----------------------------------------------------------- */

static object *is_in(node *call, ring *r)
{
    // All arguments are evaluated before they are counted, so a call with three evaluates all
    // three and then answers BAD_PARAMS_NUM. An ERROR among them is therefore reported ahead of a
    // wrong count.
    std::vector<object *> values;
    if (object *error = args_eval_all(call, r, values)) return error;
    if (values.size() != 2) {
        args_release(values);
        return error_by_name("BAD_PARAMS_NUM");
    }
    int found;
    {
        on_refusal release([&values] { args_release(values); });
        found = ops_is_in(values[0], values[1]);
    }
    args_release(values);
    // The result of ops_is_in counts only when math_error is clear, so the error is tested before
    // the BOOL is built.
    return math_error ? math_error_take() : object_new_bool(found != 0);
}

/* AND, OR, NOT, the comparisons, Defined, TRUE and FALSE: the condition evaluator knows
 * them all; this turns its answer into a value.  IsIn is answered here, and the condition
 * evaluator comes here for it. */
static object *bi_condition(node *call, ring *r)
{
    // As a local static the id is looked up on the first call, when the names are registered; a
    // file-scope constant could be initialised before builtins_init and keep 0. Testing for IsIn
    // before eval_condition also matters: the evaluator sends IsIn back here, and the two would
    // call each other without end.
    static const int is_in_id = builtin_id("IsIn");
    if (call->op == is_in_id) return is_in(call, r);
    int holds = eval_condition(call, r);
    if (math_error) return math_error_take();
    return object_new_bool(holds != 0);
}

typedef int (*value_test)(const object *value);

// Shared frame of the one-argument tests: the test only reads the value, which is released here
// whatever the outcome. A failure inside the test arrives through math_error and replaces the
// answer.
static object *test_value(node *call, ring *r, value_test test)
{
    object *value = eval_expr(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    int holds = test(value);
    object_release(value);
    return math_error ? math_error_take() : object_new_bool(holds != 0);
}

static int has_no_ring(const object *value) { return object_find_ring(value) == nullptr; }
static int one_ring(const object *value)    { return object_rings_agree(value) != 0; }

static object *bi_is_ring_indep(node *call, ring *r) { return test_value(call, r, has_no_ring); }
static object *bi_is_zero(node *call, ring *r)       { return test_value(call, r, object_is_zero); }

static object *bi_no_more_than_one_ring(node *call, ring *r)
{
    if (call->count == 0) return error_by_name("BAD_PARAMS_NUM");
    // Any number of arguments is reduced to one value, so a single ring check covers them all. The
    // empty call is refused beforehand.
    object *value = eval_single_or_list(call, r);
    if (value->type == OBJ_ERROR) return value;
    int agree = one_ring(value);
    object_release(value);
    return math_error ? math_error_take() : object_new_bool(agree);
}

// Binds names to handlers only; ids come from the registration list or, for TRUE and FALSE, from
// atoms that exist earlier. The order of rows is therefore free, but the spelling must match
// exactly, including a leading blank, and the null row must stay last because the search stops
// there.
const builtin_binding type_builtins[] = {
    {"NULL",              bi_type_name},
    {"TYPE",              bi_type_name},
    {"RING",              bi_type_name},
    {"POLY",              bi_type_name},
    {"BOOL",              bi_type_name},
    {"CTERM",             bi_type_name},
    {"VECTOR",            bi_type_name},
    {"STRING",            bi_type_name},
    {"IDEAL",             bi_type_name},
    {"MODULE",            bi_type_name},
    {"PANEL",             bi_type_name},
    {"LIST",              bi_type_name},
    {"MAT",               bi_type_name},
    {"RATFUN",            bi_type_name},
    {"INT",               bi_type_name},
    {"RAT",               bi_type_name},
    {"ERROR",             bi_type_name},
    {"RECORD",            bi_type_name},
    {"ZMOD",              bi_type_name},
    {" DOUBLE",           bi_type_name},
    {"TAGGED",            bi_type_name},
    {"DEVICE",            bi_type_name},
    {"FUNCTION",          bi_type_name},
    {" OLDMAT",           bi_type_name},
    {"AND",               bi_condition},
    {"OR",                bi_condition},
    {"NOT",               bi_condition},
    {"IsEQ",              bi_condition},
    {"IsGE",              bi_condition},
    {"IsGT",              bi_condition},
    {"IsIn",              bi_condition},
    {"IsLE",              bi_condition},
    {"IsLT",              bi_condition},
    {"Defined",           bi_condition},
    {"FALSE",             bi_condition},
    {"TRUE",              bi_condition},
    {"Type",              bi_type},
    {"Cast",              bi_cast},
    {"Tag",               bi_tag},
    {"Tagged",            bi_tagged},
    {"Untagged",          bi_untagged},
    {"IsRingIndep",       bi_is_ring_indep},
    {"IsZero",            bi_is_zero},
    {"NoMoreThanOneRing", bi_no_more_than_one_ring},
    {nullptr,             nullptr},
};
