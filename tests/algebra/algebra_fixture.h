// Test set-up of the algebra tests: the value model's set-up plus the atoms and error
// codes that rings, coefficients and orderings use.
#pragma once

#include "tests/interp/values/value_fixture.h"

#include "algebra/coeff.h"
#include "algebra/indets.h"
#include "algebra/ordering.h"
#include "algebra/pp.h"
#include "interp/base/frontend.h"

/* The whole interpreter once per process, so that every atom has the id the parser and
 * the builtins agree on; each ERROR's message is its own code. */
inline void algebra_init_once(void)
{
    interpreter_start_once();
    static const char *const codes[] = {
        "ALREADY_DEF_INDET", "BAD_BASERING", "BAD_CHAR", "BAD_PARAMS", "BAD_PARAMS_NUM",
        "BAD_RANGE", "BAD_RING", "BAD_WEIGHTS", "CANNOT_CAST", "CANNOT_DIV", "CANNOT_INV",
        "CANNOT_RED_CURR_RING", "DIV_BY_ZERO", "EXPECTED", "EXPECTED_INDET", "INDEX_NEG",
        "INDEX_TOO_BIG", "LARGE_ORD_MAT_ENTRY", "NON_POLY_RING", "ORD_MAT_SINGULAR",
        "RING_ILLEGAL_MODIFIER", "RING_NO_INDETS", "TOO_BIG", "TOO_MANY_INDETS", "UNDEF_INDET",
        "UNDEF_RING", "UNKN_RING_ANN", "WRONG_LEVEL",
    };
    error_codes_install(codes);
}

class Algebra : public Values {
protected:
    void SetUp() override { algebra_init_once(); }
};

/* A polynomial ring of plain indeterminates named by the letters of names. */
inline ring *test_ring(int char_code, const char *letters, int ord_code = ORD_DEGREVLEX)
{
    std::vector<std::string> names;
    for (const char *c = letters; *c; c++) names.push_back(std::string(1, *c));
    std::vector<const char *> ptrs;
    for (auto &n : names) ptrs.push_back(n.c_str());
    ring *coeffs = char_code == CHAR_Q ? ring_q : char_code == CHAR_Z ? ring_z : nullptr;
    return ring_new_poly(char_code, coeffs, ptrs.data(), (int)ptrs.size(), ord_code);
}

/* A power product from its true exponents (all weights 1). */
inline int *test_pp(std::initializer_list<int> exps)
{
    std::vector<int> a(exps);
    return pp_from_array(a.data(), (int)a.size());
}
