// Builtins that answer through the exact arithmetic library: primes, factors, linear algebra.
#include "interp/builtins.h"

const builtin_binding exact_builtins[] = {
    {nullptr, nullptr},
};
