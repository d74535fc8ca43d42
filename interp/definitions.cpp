// Definition commands: functions, packages, aliases, rings in use, sourcing, options and logs.
#include "interp/builtins.h"

const builtin_binding definition_builtins[] = {
    {nullptr, nullptr},
};
