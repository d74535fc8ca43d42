// Builtins of types, casts, tags and conditions.
#include "interp/builtins.h"

const builtin_binding type_builtins[] = {
    {nullptr, nullptr},
};
