// Error values: ERROR values made from an error code, and the pending error of plain functions.
#include "interp/error.h"

#include "interp/node.h"
#include "interp/opmap.h"
#include "interp/strings.h"

#include <cstdarg>
#include <cstdio>

// Keeps the pending error and its context in globals shared by the interpreter. Plain functions
// leave their failure in math_error, and a caller collects it with math_error_take. The detail
// lives apart from the error as a literal node, replaced by each new one and dropped together with
// the statement.
object *math_error = nullptr;
node   *err_detail = nullptr;
node   *err_statement = nullptr;

const char *const error_unknown_message = "Error Unknown";

/* --- details ------------------------------------------------------------------------- */

void err_set_detail(const char *text)
{
    node_free(err_detail);
    // A null text leaves no detail at all.
    err_detail = text ? node_literal(text) : nullptr;
}

void err_set_detailf(const char *format, ...)
{
    // The extra byte holds the terminating zero, so a detail has at most ERR_DETAIL_MAX
    // characters.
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
    // Nulled because the next err_set_detail frees this pointer again.
    err_detail = nullptr;
    node_free(err_statement);
    err_statement = nullptr;
}

node *node_error(const char *message)
{
    return node_op1(op_map_lookup(PKG_BUILTIN, " ERROR"), node_literal(message));
}

/* --- making errors ---------------------------------------------------------------------- */
/* TODO(values): the ERROR values need interp/object.h and interp/named_list.h. */

object *error_by_name(const char *) { return nullptr; }

object *error_with_detail(const char *code, const char *detail)
{
    object *error = error_by_name(code);
    err_set_detail(detail);
    return error;
}

object *error_internal(const char *text)
{
    object *error = error_by_name("INTERNAL");
    // The brackets count towards the limit: a text longer than ERR_DETAIL_MAX - 2 loses its
    // closing one.
    err_set_detailf("[%s]", text);
    return error;
}

object *error_expected(int, int) { return error_by_name("EXPECTED"); }

object *error_cannot_apply(const char *, int) { return error_by_name("CANNOT_APPLY"); }

void math_error_set(object *error) { math_error = error; }

object *math_error_take(void)
{
    object *error = math_error;
    // Cleared as it is handed over, so a second take gives null and later tests of math_error see
    // no failure.
    math_error = nullptr;
    return error;
}
