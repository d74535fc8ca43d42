// Builtins of devices, the system and the environment.
#include "interp/builtins.h"

const builtin_binding system_builtins[] = {
    {nullptr, nullptr},
};
