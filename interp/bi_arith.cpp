// Builtins of arithmetic, numbers and matrices.
#include "interp/builtins.h"

const builtin_binding arith_builtins[] = {
    {nullptr, nullptr},
};
