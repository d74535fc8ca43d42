// Test set-up shared by the value-model tests: atoms, shared values, memories, error table.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>

#include "algebra/ring.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/frontend.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/values/olist.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"
#include "tests/interp/interpreter_fixture.h"

/* Error codes the value model raises; each test ERROR's message is its own code, so a
 * test can tell which code came back. */
static const char *const value_error_codes[] = {
    "CANNOT_CAST", "INTERNAL", "EXPECTED", "TOO_BIG", "INDEX_NEG", "INDEX_TOO_BIG",
    "MAT_RECT", "EMPTY_VECTOR", "EXPECTED_INDET", "OLIST_SIZE", "BAD_PARAMS_NUM",
    "BAD_WEIGHTS", "RING_DEP",
};

/* Atoms that the printing trees use; registered here when the builtins are absent. */
static const char *const value_atoms[] = {
    " BREAK", "Null", "NULL", "TAGGED", "Tagged", " COCOLON", "Record", " LONG_INT",
    " LONG_RAT", " ZPVALUE", " FLOAT", " ERROR", "INT", "LIST", "STRING", " DOUBLE", "Mat",
    " ZMod",
};

/* MEMORY.ERR gets, for each code, an ERROR whose message is the code itself. Called at every
 * set-up: the tests of one executable share the table, and the package library's start-up
 * file, sourced by some of them, puts its own texts in. A code already holding its test
 * value keeps it, since a raised table value is never freed. */
inline void error_codes_install(std::span<const char *const> codes)
{
    for (const char *code : codes) {
        object *held = env_get(err_table, code);
        bool ours = held && held->type == OBJ_ERROR && std::strcmp((const char *)held->value, code) == 0;
        object_release(held);
        if (!ours) record_set_field_take(&err_table, code, object_new_error(string_dup(code)));
    }
}

inline void values_init_once(void)
{
    static bool done = false;
    if (!done) {
        done = true;
        interpreter_start_once();
        node_atoms_init();
        for (const char *atom : value_atoms)
            if (op_map_lookup(PKG_BUILTIN, atom) == not_found_id) op_map_add(PKG_BUILTIN, atom, -1);
        object_constants_init();
        memories_init();
        rings_init();
    }
    error_codes_install(value_error_codes);
}

class Values : public ::testing::Test {
protected:
    void SetUp() override { values_init_once(); }
    void TearDown() override
    {
        object_release(math_error_take());
        err_set_detail(nullptr);
    }
};

/* The pending error's message (its code in these tests) and detail; clears both. */
struct pending_error {
    std::string code, detail;
};
inline pending_error take_pending_error(void)
{
    pending_error e;
    object *error = math_error_take();
    if (error && error->type == OBJ_ERROR) e.code = (const char *)error->value;
    if (err_detail && err_detail->text) e.detail = err_detail->text;
    object_release(error);
    err_set_detail(nullptr);
    return e;
}

/* The ERROR value's message and the detail; releases the value and clears the detail. */
inline pending_error error_of(object *value)
{
    math_error_set(value && value->type == OBJ_ERROR ? value : nullptr);
    if (!value || value->type != OBJ_ERROR) object_release(value);
    return take_pending_error();
}

inline object *make_bigint(const char *digits)
{
    mpz_ptr z = bigint_new();
    mpz_set_str(z, digits, 10);
    return object_new_bigint(z);
}

inline object *make_rat(long num, long den)
{
    mpq_ptr q = bigrat_new();
    mpq_set_si(q, num, den);
    mpq_canonicalize(q);
    return object_new_rat(q);
}

inline object *make_list(std::initializer_list<object *> items)
{
    olist *list = olist_new((int)items.size());
    int i = 1;
    for (object *item : items) olist_put(list, i++, item);
    return object_new_list(list);
}

inline object *make_string(const char *text) { return object_new_string(string_dup(text)); }
