// Statement evaluator: control commands, printing commands and the statement dispatch.
#include "interp/builtins.h"

const builtin_binding statement_builtins[] = {
    {nullptr, nullptr},
};
