// Test support: the whole interpreter, started once per process.
#pragma once

#include "interp/base/frontend.h"

/* Every suite that names atoms or builtins starts the interpreter first, whatever ran
 * before it: a suite that entered a builtin's name on its own before the start-up would
 * leave that name with two ids, the parser using the first and the handler table filled
 * at the second.  A second start-up would build the devices, builtins and memories again
 * under the tests that hold the first ones. */
inline void interpreter_start_once(void)
{
    static bool started = false;
    if (started) return;
    started = true;
    fe_init();
}
