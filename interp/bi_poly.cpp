// Builtins of polynomials and vectors.
#include "interp/builtins.h"

const builtin_binding poly_builtins[] = {
    {nullptr, nullptr},
};
