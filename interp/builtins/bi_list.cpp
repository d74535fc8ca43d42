// Builtins of lists, strings and records: literals, constructors, in-place changes, ranges,
// cartesian products, character codes, conditionals and fresh names.
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "algebra/poly.h"
#include "interp/base/pool.h"
#include "interp/builtins/bi_args.h"
#include "interp/builtins/builtins.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/eval/eval.h"
#include "interp/eval/list_comprehension.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/ops/ops.h"
#include "interp/base/strings.h"

/* --- literals and constructors --------------------------------------------------------- */

static object *list_from_values(std::vector<object *> &values)
{
    /* a handler, not a guard: every list literal comes here */
    olist *list = undo_if_refused([&values] { return olist_new((int)values.size()); },
                                  [&values] { args_release(values); });
    // A refusal that is thrown is handled above; this branch handles a null list with its error
    // pending. Both ways release the values, which no list has taken yet.
    if (!list) {
        args_release(values);
        return math_error_take();
    }
    // Lists count from 1 and the vector from 0, so values[0] goes to entry 1. The references move
    // into the list, and the vector is then cleared so that no caller can release them again.
    for (size_t i = 0; i < values.size(); i++) olist_put(list, (int)i + 1, values[i]);
    values.clear();
    return object_new_list(list);
}

static object *builtin_list_literal(node *call, ring *r)
{
    std::vector<object *> values;
    if (object *error = args_eval_all(call, r, values)) return error;
    return list_from_values(values);
}

// The text is read straight from the child node and never evaluated. A literal without a child, or
// whose child has no text, is the empty string.
static object *bi_string_literal(node *call, ring *)
{
    const char *text = call->count > 0 && call->children[0]->text ? call->children[0]->text : "";
    return object_new_string(string_dup(text));
}

static object *bi_list(node *call, ring *r)
{
    object *value = eval_expr(call->children[0], r);
    if (value->type == OBJ_ERROR) return value;
    // object_cast takes value over, so nothing is released here. An ERROR is returned before the
    // cast and keeps its own message.
    return object_cast(value, OBJ_LIST, r);
}

/* The count first: a bad count makes no value. */
static object *bi_new_list(node *call, ring *r)
{
    if (call->count != 1 && call->count != 2)
        return error_in_context(error_by_name("BAD_PARAMS_NUM"), call);
    int n = eval_int(call->children[0], r);
    if (math_error) return math_error_take();
    if (n < 0) return error_with_detail("BAD_PARAMS", "expected non negative integer");
    // Without a second argument the filler is a fresh Null object, not the shared null_object.
    object *fill = call->count == 2 ? eval_expr(call->children[1], r)
                                    : object_new(OBJ_NULL, nullptr, nullptr);
    if (fill->type == OBJ_ERROR) return fill;
    olist *list;
    {
        // olist_fill leaves fill with this function, so it is released once on either way out: by
        // the handler when an allocation is refused, otherwise by the line after the block.
        on_refusal release([fill] { object_release(fill); });
        list = olist_fill(n, fill);
    }
    object_release(fill);
    return list ? object_new_list(list) : math_error_take();
}

static object *bi_concat(node *call, ring *r)
{
    std::vector<object *> values;
    if (object *error = args_eval_all(call, r, values)) return error;
    object *joined;
    {
        // ops_concat only borrows the operands. The handler lives in an inner block so that it is
        // gone before the loop below releases them in the ordinary way.
        on_refusal release([&values] { args_release(values); });
        joined = ops_concat(values.data(), (int)values.size());
    }
    for (object *value : values) object_release(value);
    return joined;
}

/* --- in-place changes of a list held in a variable --------------------------------------
 * The list is changed where it stands only when the variable is its one holder besides
 * this evaluation (reference count 2); otherwise a copy is changed and assigned back, so
 * that no other holder sees the change.  The count is read after every argument is
 * evaluated: Append(L, L) must not put L inside itself. */

typedef object *(*list_change)(object *list, intptr_t argument);

// The argument of a list_change is an intptr_t so that one type serves both changes: here it
// carries an object pointer, in change_remove an index. Each function must cast back to what its
// builtin put in.
static object *change_append(object *list, intptr_t item) { return ops_append(list, (object *)item); }
static object *change_remove(object *list, intptr_t i)    { return ops_remove(list, (int)i); }

/* change(list, argument) with the list released, also when a refused allocation passes. */
static object *change_and_release(object *list, list_change change, intptr_t argument)
{
    object *result;
    {
        on_refusal release([&] { object_release(list); });
        result = change(list, argument);
    }
    object_release(list);
    return result;
}

// Takes over the reference to list on every path, but never the argument: an item passed through
// it remains the caller's to release. The result is that of the change itself when made in place,
// or that of the assignment when a copy was changed.
static object *change_list(node *target, object *list, list_change change, intptr_t argument,
                           ring *r)
{
    if (list->type != OBJ_LIST) {
        object_release(list);
        return error_by_name("EXPECTED_LIST");
    }
    // In Append(L, L) the variable, list and item all hold the same object, so the count is 3 and
    // the copy is changed. A target that is not a plain variable takes the copy path even at 2.
    if (node_is_var(target) && list->refcount == 2) return change_and_release(list, change, argument);
    object *copy;
    {
        on_refusal release([&] { object_release(list); });
        copy = object_duplicate(list);
    }
    // The original is let go before the change, which from here on concerns only the copy.
    object_release(list);
    object *result;
    {
        on_refusal release([&] { object_release(copy); });
        result = change(copy, argument);
    }
    // A failed change drops the copy before any assignment, so the target keeps its old value.
    if (result->type == OBJ_ERROR) {
        object_release(copy);
        return result;
    }
    object_release(result);
    // The copy is handed to eval_assign and not released here. The assignment comes last, once the
    // change is known to have worked.
    return eval_assign(target, copy, r);
}

static object *bi_append(node *call, ring *r)
{
    object *list, *item;
    if (object *error = args_eval_pair(call, r, &list, &item)) return error;
    // The item is only lent to change_list, so this function releases it after success, error or
    // refusal alike. The list is not in the handler, because change_list takes it.
    on_refusal release([&] { object_release(item); });
    object *result = change_list(call->children[0], list, change_append, (intptr_t)item, r);
    object_release(item);
    return result;
}

static object *bi_remove(node *call, ring *r)
{
    object *list, *index;
    if (object *error = args_eval_pair(call, r, &list, &index)) return error;
    // object_take_short uses up index whether or not it converts, which leaves only the list to
    // release on failure. Whether i lies within the list is left to ops_remove.
    int i = object_take_short(index);
    if (math_error) {
        object_release(list);
        return math_error_take();
    }
    return change_list(call->children[0], list, change_remove, i, r);
}

/* --- one-argument operators -------------------------------------------------------------- */

typedef object *(*unary_op)(object *x);

// The shared frame of the one-argument builtins: op sees an evaluated value that is not an ERROR,
// borrows it and returns a new reference. It must not release x, since that is done here.
static object *apply_unary(node *call, ring *r, unary_op op)
{
    object *x = eval_expr(call->children[0], r);
    if (x->type == OBJ_ERROR) return x;
    on_refusal release([x] { object_release(x); });
    object *result = op(x);
    object_release(x);
    return result;
}

static object *bi_head(node *call, ring *r) { return apply_unary(call, r, ops_head); }
static object *bi_tail(node *call, ring *r) { return apply_unary(call, r, ops_tail); }

static object *len_value(object *x)
{
    int n = ops_len(x);
    // The pending error decides, not n, because the number alone does not show that ops_len
    // failed.
    return math_error ? math_error_take() : object_new_int(n);
}

static object *size_value(object *x)
{
    // The size is carried as a long long and made into a value by object_new_integer, so it is not
    // cut to an int as a length is.
    long long n = ops_size(x);
    return math_error ? math_error_take() : object_new_integer(n);
}

static object *bi_len(node *call, ring *r)  { return apply_unary(call, r, len_value); }
static object *bi_size(node *call, ring *r) { return apply_unary(call, r, size_value); }

/* --- ranges and cartesian products --------------------------------------------------------- */

/* Longer ranges are refused (TOO_BIG): every entry is a value of its own, about a
 * hundred bytes, and the system promises memory it cannot give, so a range of 2^28
 * entries would not fail but take the machine down. */
enum { RANGE_MAX_ENTRIES = 1 << 24 };

static object *integer_range(int a, int b)
{
    // Counted in long long because the int difference can overflow: from -2147483648 to 2147483647
    // there are 4294967296 entries. The range 3..5 gives 5 - 3 + 1 = 3, and 5..3 gives an empty
    // list rather than an error.
    long long n = b < a ? 0 : (long long)b - a + 1;
    // Tested before the list is made, so an oversized range allocates nothing. After it n is at
    // most 16777216, and the cast to int loses nothing.
    if (n > RANGE_MAX_ENTRIES) return error_by_name("TOO_BIG");
    olist *list = olist_new((int)n);
    if (!list) return math_error_take();
    on_refusal drop([&] { olist_free(list); });   /* the slots not yet filled are null */
    for (long long k = 0; k < n; k++) {
        // Polled at every entry, so a long range can be stopped midway. The part already built is
        // thrown away and the caller gets the interrupt error.
        if (interrupt_pending()) {
            olist_free(hand_over(list));   /* the slots not yet filled are null */
            return error_interrupted();
        }
        olist_put(list, (int)k + 1, object_new_bigint(bigint_from_int(a + k)));
    }
    return object_new_list(hand_over(list));
}

/* The indeterminates with indices a..b of their common ring, as POLY values. */
static object *indet_range(object *a, object *b)
{
    // A reference of its own, because a and b are released before the polynomials are made and
    // might have been the ones keeping the ring alive.
    ring *rg = ring_ref(a->ring);
    object *refused = nullptr;
    olist *list = nullptr;
    // All five are captured by reference and emptied through hand_over as they pass on, so at any
    // moment the handler releases just what is still held.
    on_refusal release([&] {
        object_release(a);
        object_release(b);
        object_release(refused);
        olist_free(list);
        ring_release(rg);
    });
    if (a->ring != b->ring) refused = error_by_name("OBJS_OF_DIFF_RINGS");
    // object_take_indet uses up a reference, so it gets an extra one and a itself stays for the
    // release below. The -1 is only a filler for a case already refused.
    int from = refused ? -1 : object_take_indet(object_ref(a));
    // Skipped once the first conversion has failed, so the error reported is the one about a.
    int to = refused || math_error ? -1 : object_take_indet(object_ref(b));
    object_release(hand_over(a));
    object_release(hand_over(b));
    if (!refused && math_error) refused = math_error_take();
    // Indices 2 and 5 give 5 - 2 + 1 = 4 entries, filled at positions 1 to 4. A reversed pair
    // gives an empty list, as with integers. After a refusal list stays null, which also keeps the
    // loop from running.
    list = refused ? nullptr : olist_new(to < from ? 0 : to - from + 1);
    for (int i = from; list && i <= to; i++)
        olist_put(list, i - from + 1, object_new_poly(poly_indet_power(i, 1, rg), rg));
    ring_release(hand_over(rg));
    return refused ? hand_over(refused) : object_new_list(hand_over(list));
}

static object *bi_range(node *call, ring *r)
{
    object *a, *b;
    if (object *error = args_eval_pair(call, r, &a, &b)) return error;
    // Only two POLY values make a range of indeterminates. Any other pair, a mixed one included,
    // goes through object_take_short and must convert to integers.
    if (a->type == OBJ_POLY && b->type == OBJ_POLY) return indet_range(a, b);
    int from;
    {
        // Only b needs the handler, since object_take_short has taken a.
        on_refusal release([b] { object_release(b); });
        from = object_take_short(a);
    }
    if (math_error) {
        object_release(b);
        return math_error_take();
    }
    int to = object_take_short(b);
    if (math_error) return math_error_take();
    return integer_range(from, to);
}

static object *bi_cartesian(node *call, ring *r)
{
    std::vector<object *> values;
    if (object *error = args_eval_all(call, r, values)) return error;
    // The operands become the entries of one list, since olist_cartesian works on a list of lists.
    // That they are lists is not checked here; a null product means an error is pending.
    object *lists = list_from_values(values);
    if (lists->type == OBJ_ERROR) return lists;
    on_refusal release([lists] { object_release(lists); });
    olist *product = olist_cartesian((const olist *)lists->value);
    object_release(lists);
    return product ? object_new_list(product) : math_error_take();
}

/* --- character codes ------------------------------------------------------------------------ */

static object *codes_of_text(const char *text)
{
    size_t n = strlen(text);
    // List positions are ints, so a longer text could not be indexed; with this test the casts
    // below keep the value.
    if (n > INT_MAX) return error_by_name("TOO_BIG");
    olist *codes = olist_new((int)n);
    if (!codes) return math_error_take();
    on_refusal drop([&] { olist_free(codes); });
    // The detour through unsigned char keeps codes within 0 to 255: where char is signed, byte
    // 0xE9 would otherwise come out as -23 instead of 233.
    for (size_t i = 0; i < n; i++) olist_put(codes, (int)i + 1, object_new_int((unsigned char)text[i]));
    return object_new_list(hand_over(codes));
}

/* Only the low eight bits of each code count, and a zero byte would end the text early:
 * such entries are left out. */
static object *text_of_codes(olist *codes)
{
    on_refusal release([&codes] { olist_free(codes); });   /* taken also when refused */
    std::string text;
    object *refused = nullptr;
    text.reserve(codes->count);   /* the bytes are never more than the codes */
    for (int i = 1; i <= codes->count && !refused; i++) {
        // The extra reference is for object_take_short to use up, while the list keeps its own.
        // For the codes 65, 256, 321 the low bytes are 65, 0 and 65, so the text is "AA". The
        // first entry that does not convert ends the loop, and its error replaces the text.
        int code = object_take_short(object_ref(olist_get(codes, i)));
        if (math_error) refused = math_error_take();
        else if (code & 0xFF) text += (char)(code & 0xFF);
    }
    olist_free(hand_over(codes));
    if (refused) return refused;
    // No zero byte was ever added, so the copy made from c_str has the whole text.
    return object_new_string(string_dup(text.c_str()));
}

// Works in both directions by the type of its argument: a STRING gives the list of its codes, and
// anything else must convert to a list of codes and gives a STRING.
static object *bi_ascii(node *call, ring *r)
{
    object *x = eval_expr(call->children[0], r);
    if (x->type == OBJ_ERROR) return x;
    if (x->type == OBJ_STRING) {
        object *codes;
        {
            on_refusal release([x] { object_release(x); });
            codes = codes_of_text((const char *)x->value);
        }
        object_release(x);
        return codes;
    }
    olist *codes = object_take_as_olist(x);
    if (math_error) return math_error_take();
    return text_of_codes(codes);
}

/* --- records ----------------------------------------------------------------------------------- */

/* One field item: " BIND"(name, value), or a name alone (the field then holds Null). */
static object *record_add_field(named_list *fields, node *item, ring *r)
{
    // A bind node without exactly two children is not split; the whole item then goes to
    // eval_var_name as if it were a name.
    int bound = item->op == atom_bind && item->count == 2;
    char *name = eval_var_name(bound ? item->children[0] : item, r);
    if (!name) return math_error_take();
    on_refusal release([name] { string_free(name); });
    object *value = bound ? eval_expr(item->children[1], r) : object_ref(null_object);
    if (value->type == OBJ_ERROR) {
        // The handler acts only when an allocation is refused, so an ordinary return has to free
        // the name itself.
        string_free(name);
        return value;
    }
    // The field takes over value but not name, which is why only the name is freed afterwards. The
    // null returned below tells bi_record that the field went in.
    record_set_field_take(fields, name, value);
    string_free(name);
    return nullptr;
}

static object *bi_record(node *call, ring *r)
{
    named_list fields = env_new();
    on_refusal release([&fields] { env_free(fields); });
    // Items are evaluated from left to right, and the first error discards the record with the
    // fields already set. The address of fields is passed on so that the callee can change the
    // list head itself.
    for (int i = 0; i < call->count; i++) {
        if (object *error = record_add_field(&fields, call->children[i], r)) {
            env_free(hand_over(fields));
            return error;
        }
    }
    return object_new_record(hand_over(fields));
}

static object *bi_fields(node *call, ring *r)
{
    object *x = eval_expr(call->children[0], r);
    if (x->type == OBJ_ERROR) return x;
    if (x->type != OBJ_RECORD) {
        object_release(x);
        return error_by_name("FIELDS_NOT_RECORD");
    }
    olist *names;
    {
        on_refusal release([x] { object_release(x); });
        // The names go into a list of their own before x is released, since the field list read
        // here belongs to the record.
        names = env_field_names((named_list)x->value);
    }
    object_release(x);
    return object_new_list(names);
}

/* --- conditionals, variables, fresh names ---------------------------------------------------- */

static object *bi_cond(node *call, ring *r)
{
    int i = 0;
    // Arguments go in pairs of condition and value, and a lone last one is the default. With 5
    // arguments the conditions are 0 and 2, and i ends at 4, the default. With 4 arguments i also
    // ends at 4, but nothing is left and the result is Null. Values of branches not chosen are
    // never evaluated.
    for (; i + 1 < call->count; i += 2) {
        int holds = eval_condition(call->children[i], r);
        // Checked before holds is looked at, so a condition that fails ends the call instead of
        // passing for false.
        if (math_error) return math_error_take();
        if (holds == 1) return eval_expr(call->children[i + 1], r);
    }
    if (i < call->count) return eval_expr(call->children[i], r);
    return object_ref(null_object);
}

/* A value of its own, unlike the shared Null object: as a statement it is printed. */
static object *bi_null(node *, ring *) { return object_new(OBJ_NULL, nullptr, nullptr); }

static object *bi_parenthesis(node *call, ring *r) { return eval_expr(call->children[0], r); }

static object *bi_var(node *call, ring *r)
{
    // A binding that env_bound finds for the node wins; the lookup by name runs only when there is
    // none.
    named_list_entry *entry = env_bound(call);
    if (!entry) entry = env_lookup_var(call, 0, r);
    // The value is shared with the variable's slot, not copied, so its reference count goes up by
    // one.
    if (entry) return object_ref(*entry->slot);
    // An error raised by the lookup itself comes before the general UNDEF_VAR, which is meant for
    // a name that was simply not found.
    if (math_error) return math_error_take();
    return error_with_node("UNDEF_VAR", call);
}

static object *bi_new_id(node *call, ring *r)
{
    if (call->count > 1) return error_by_name("BAD_PARAMS_NUM");
    // Without an argument the prefix is "V". The STRING takes over the text that name_make_unique
    // returns, so there is nothing to free here.
    if (call->count == 0) return object_new_string(name_make_unique("V"));
    object *prefix = eval_expr(call->children[0], r);
    if (prefix->type == OBJ_ERROR) return prefix;
    char *text = object_take_as_string(prefix);
    if (math_error) return math_error_take();
    // The prefix object is already used up by the conversion, so text is all that remains to be
    // freed, here on refusal and below otherwise.
    on_refusal drop([&] { string_free(text); });
    object *id = object_new_string(name_make_unique(text));
    string_free(text);
    return id;
}

// The leading space is part of a name, so " LIST" and "List" are two different builtins. The row
// of null pointers marks the end of the table, so new rows belong above it.
const builtin_binding list_builtins[] = {
    {" LIST",        builtin_list_literal},
    {" STRING",      bi_string_literal},
    {" ALL",         builtin_all},
    {" RANGE",       bi_range},
    {" CARTESIAN",   bi_cartesian},
    {" PARENTHESIS", bi_parenthesis},
    {"Append",       bi_append},
    {"Ascii",        bi_ascii},
    {"Concat",       bi_concat},
    {"Cond",         bi_cond},
    {"Fields",       bi_fields},
    {"Head",         bi_head},
    {"Len",          bi_len},
    {"List",         bi_list},
    {"NewId",        bi_new_id},
    {"NewList",      bi_new_list},
    {"Null",         bi_null},
    {"Record",       bi_record},
    {"Remove",       bi_remove},
    {"Size",         bi_size},
    {"Tail",         bi_tail},
    {"Var",          bi_var},
    {nullptr,        nullptr},
};
