// Start-up shared by the benchmarks: the value layer alone, or the whole interpreter.
#pragma once

#include "algebra/ring.h"
#include "interp/base/frontend.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/base/pool.h"
#include "interp/eval/startup.h"

/* Pool, atoms, shared values, memories and the start-up rings: enough to build values,
   rings and polynomials by calls.  Once per process. */
inline void bench_values_setup(void)
{
    static bool done = false;
    if (done) return;
    done = true;
    rum_init();
    node_atoms_init();
    object_constants_init();
    memories_init();
    rings_init();
}

/* The whole interpreter with the start-up file of the package library, then the given
   statements (may be null).  Once per process. */
inline void bench_interpreter_setup(const char *statements)
{
    static bool done = false;
    if (done) return;
    done = true;
    fe_init();
    interp_source_string("<< VemraPackagePath()+'/vemra/init.vem';");
    if (statements) interp_source_string(statements);
}
