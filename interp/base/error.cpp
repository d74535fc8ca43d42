// Error values: ERROR values made from an error code, and the pending error of plain functions.
#include "interp/base/error.h"

#include "interp/values/convert.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/ops/opmap.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

#include <cstdarg>
#include <cstdio>

object *math_error = nullptr;
node   *err_detail = nullptr;
node   *err_statement = nullptr;
const node *err_outer_statement = nullptr;
bool        err_context_is_outer = false;

const char *const error_unknown_message = "Error Unknown";

/* --- details ------------------------------------------------------------------------- */

/* The old node goes before the new one is made: a refused one leaves no detail behind,
   never a freed one, which the memory error's own clearing would free again. */
void err_set_detail(const char *text)
{
    node_free(hand_over(err_detail));
    err_detail = text ? node_literal(text) : nullptr;
}

void err_set_detail_node(const node *detail)
{
    node_free(hand_over(err_detail));
    err_detail = detail ? node_copy(detail) : nullptr;
}

void err_set_statement(const node *statement)
{
    node_free(hand_over(err_statement));
    err_statement = statement ? node_copy(statement) : nullptr;
}

void err_set_detailf(const char *format, ...)
{
    char text[ERR_DETAIL_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);   /* cut, never overflowed */
    va_end(args);
    err_set_detail(text);
}

void err_clear_context(void)
{
    node_free(err_detail);
    err_detail = nullptr;
    node_free(err_statement);
    err_statement = nullptr;
    err_context_is_outer = false;
}

node *node_error(const char *message)
{
    return node_op1(op_map_lookup(PKG_BUILTIN, " ERROR"), node_literal(message));
}

/* --- making errors ---------------------------------------------------------------------- */

/* The table's value of a code, or null: MEMORY.ERR may be missing (before start-up) or
   replaced by the user with anything at all. */
static object *error_table_lookup(const char *code)
{
    if (!memory_record) return nullptr;
    object *table = env_get(memory_record, "ERR");
    object *found = nullptr;
    if (table && table->type == OBJ_RECORD)
        found = env_get(reinterpret_cast<named_list>(table->value), code);
    object_release(table);
    if (found && found->type != OBJ_ERROR) {
        object_release(found);
        found = nullptr;
    }
    return found;
}

/* A value of the table comes back with its count raised by two, one for the caller: it
   is shared by every raise of its code and is never freed while the table holds it. */
object *error_by_name(const char *code)
{
    object *found = error_table_lookup(code);
    if (found) return object_ref(found);
    return object_new_error(string_dup(error_unknown_message));
}

/* The detail first: refused there, no error is held yet (a detail without its error is
   cleared with the context of the memory error). */
object *error_with_detail(const char *code, const char *detail)
{
    err_set_detail(detail);
    return error_by_name(code);
}

object *error_internal(const char *text)
{
    err_set_detailf("[%s]", text);
    return error_by_name("INTERNAL");
}

object *error_expected(int expected_type, int found_type)
{
    err_set_detailf("%s but found %s", object_type_name(expected_type), object_type_name(found_type));
    return error_by_name("EXPECTED");
}

object *error_cannot_apply(const char *operation, int type)
{
    err_set_detailf("%s to %s", operation, object_type_name(type));
    return error_by_name("CANNOT_APPLY");
}

void math_error_set(object *error)
{
    object_release(math_error);
    math_error = error;
}

object *math_error_take(void)
{
    object *error = math_error;
    math_error = nullptr;
    return error;
}

object *error_interrupted(void)
{
    return error_with_detail("INTERRUPTED", nullptr);
}

void math_error_interrupted(void)
{
    math_error_set(error_interrupted());
}
