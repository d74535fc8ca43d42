// Expression evaluator: variables, assignment, conditions, calls of functions and packages.
#include "interp/builtins.h"

const builtin_binding expression_builtins[] = {
    {nullptr, nullptr},
};
