// Selection of components of values and fields of records.
#include "interp/builtins.h"

const builtin_binding component_builtins[] = {
    {nullptr, nullptr},
};
