// Test support for whole sessions: the interpreter with its package library, texts sourced
// and their printout captured.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "interp/io/device.h"
#include "interp/eval/eval.h"
#include "interp/eval/startup.h"
#include "interp/eval/toplevel.h"
#include "tests/interp/values/value_fixture.h"

/* The line that ends every printout at the top level. */
inline const std::string rule = "-------------------------------\n";

/* The package library's start-up file fills MEMORY.ERR with its own texts, while the other
 * tests of this executable raise a table of bare codes. So these tests run on an error table
 * of their own, swapped in for them and back out afterwards; both tables live to the end of
 * the process, since a raised table value is never freed. */
inline object *library_table = nullptr;   /* counted reference, never released */
inline object *outer_table = nullptr;     /* counted reference while a suite runs */

inline void error_table_use(object *table)
{
    env_set(&memory_record, "ERR", table);
    err_table = (named_list)table->value;
}

/* The whole interpreter with its package library, started once per process. */
class session_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interpreter_start_once();
        outer_table = env_get(memory_record, "ERR");
        if (library_table) {
            error_table_use(library_table);
            return;
        }
        library_table = object_new_record(env_new());
        error_table_use(library_table);
        interp_source_string("<< VemraPackagePath()+'/vemra/init.vem';");
    }
    static void TearDownTestSuite()
    {
        error_table_use(outer_table);
        object_release(outer_table);
        outer_table = nullptr;
    }

    /* Sources the text and returns what it printed on OUT. */
    static std::string run(const std::string &text)
    {
        device *capture = dev_new_ostring("capture", PROTO_VEMRAL);
        dev_multi_remove(dev_log, cur_output);
        dev_multi_add(dev_log, capture);
        interp_source_string(text.c_str());
        dev_multi_remove(dev_log, capture);
        dev_multi_add(dev_log, cur_output);
        std::string printed = dev_ostring_text(capture);
        dev_release(capture);
        return printed;
    }
};

