// Test support for the operators on values: values written as short texts, results shown as texts.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/ops/ops.h"
#include "tests/interp/values/value_fixture.h"

/* Error codes the operators raise, on top of the value model's. */
static const char *const ops_error_codes[] = {
    "BAD_PARAMS", "DIV_BY_ZERO", "CANNOT_DIV", "CANNOT_INV", "OBJS_OF_DIFF_RINGS",
    "CANNOT_COMPARE", "UNAVAILABLE",
};

class Ops : public Values {
protected:
    void SetUp() override
    {
        Values::SetUp();
        error_codes_install(ops_error_codes);
    }
};

/* A value from a short text: "7" a big INT, "7i" a machine INT, "2/3" a RAT, "3%7" a
 * ZMOD, "'ab'" a STRING, "[a, b]" a LIST and "M[[a, b], [c, d]]" a MAT of such values. */
object *val(const char *&text);

inline void skip_blanks(const char *&text)
{
    while (*text == ' ') text++;
}

inline olist *val_items(const char *&text)
{
    olist *list = olist_new(0);
    text++;   /* '[' */
    skip_blanks(text);
    while (*text && *text != ']') {
        list = olist_append(list, val(text));
        skip_blanks(text);
        if (*text == ',') text++;
        skip_blanks(text);
    }
    if (*text == ']') text++;
    return list;
}

inline object *val(const char *&text)
{
    skip_blanks(text);
    if (*text == '[') return object_new_list(val_items(text));
    if (*text == 'M') {
        text++;
        olist *rows = val_items(text);
        return object_new_mat(rows);
    }
    if (*text == '\'') {
        const char *end = std::strchr(text + 1, '\'');
        std::string s(text + 1, end);
        text = end + 1;
        return make_string(s.c_str());
    }
    char *end;
    long n = std::strtol(text, &end, 10);
    text = end;
    if (*text == 'i') {
        text++;
        return object_new_int((int)n);
    }
    if (*text == '/') {
        long d = std::strtol(text + 1, &end, 10);
        text = end;
        return make_rat(n, d);
    }
    if (*text == '%') {
        long p = std::strtol(text + 1, &end, 10);
        text = end;
        return object_new_zmod(zpvalue_new_reduced(n, (int)p));
    }
    mpz_ptr z = bigint_new();
    mpz_set_si(z, n);
    return object_new_bigint(z);
}

inline object *val(const std::string &text)
{
    const char *p = text.c_str();
    return val(p);
}

/* The value as text in the notation of val, machine INTs marked with "i"; an ERROR as
 * "ERROR code: detail". */
inline std::string show(const object *obj)
{
    if (!obj) return "null";
    switch (obj->type) {
    case OBJ_INT:    return std::to_string((int)obj->value) + "i";
    case OBJ_BIGINT: {
        char *digits = mpz_get_str(nullptr, 10, (mpz_ptr)obj->value);
        std::string s(digits);
        free(digits);
        return s;
    }
    case OBJ_RAT: {
        char *digits = mpq_get_str(nullptr, 10, (mpq_ptr)obj->value);
        std::string s(digits);
        free(digits);
        return mpz_cmp_ui(mpq_denref((mpq_ptr)obj->value), 1) == 0 ? s + "/1" : s;
    }
    case OBJ_ZMOD: {
        const zpvalue *pair = (const zpvalue *)obj->value;
        return std::to_string(pair->value) + "%" + std::to_string(pair->p);
    }
    case OBJ_STRING: return "'" + std::string((const char *)obj->value) + "'";
    case OBJ_BOOL:   return obj->value ? "TRUE" : "FALSE";
    case OBJ_LIST:
    case OBJ_MAT: {
        const olist *list = (const olist *)obj->value;
        std::string s = obj->type == OBJ_MAT ? "M[" : "[";
        for (int i = 1; i <= list->count; i++) s += (i > 1 ? ", " : "") + show(olist_get(list, i));
        return s + "]";
    }
    case OBJ_ERROR: {
        std::string s = "ERROR " + std::string((const char *)obj->value);
        const node *detail = err_detail;
        if (detail && !detail->text && detail->count == 1) detail = detail->children[0];
        if (detail && detail->text) s += ": " + std::string(detail->text);
        return s;
    }
    default: return std::string("<") + object_type_name(obj->type) + ">";
    }
}

/* show of a result, which is released; the detail is cleared. */
inline std::string shown(object *result)
{
    std::string s = show(result);
    object_release(result);
    err_set_detail(nullptr);
    return s;
}
