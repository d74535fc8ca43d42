// Builtins of rings and indeterminates.
#include "interp/builtins.h"

const builtin_binding ring_builtins[] = {
    {nullptr, nullptr},
};
