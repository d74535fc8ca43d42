// Builtins of lists, strings and records.
#include "interp/builtins.h"

const builtin_binding list_builtins[] = {
    {nullptr, nullptr},
};
