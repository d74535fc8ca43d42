// Builtins of Groebner bases, modules, series and toric ideals.
#include "interp/builtins.h"

const builtin_binding groebner_builtins[] = {
    {nullptr, nullptr},
};
