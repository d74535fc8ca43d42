// Test set-up of the algebra tests: the value model's set-up plus the atoms and error
// codes that rings, coefficients and orderings use.
#pragma once

#include "tests/interp/value_fixture.h"

#include "algebra/coeff.h"
#include "algebra/indets.h"
#include "algebra/ordering.h"
#include "algebra/pp.h"

inline void algebra_init_once(void)
{
    static bool done = false;
    values_init_once();
    if (done) return;
    done = true;
    static const char *const atoms[] = {
        " ZP", " SHORT_INT", " SHORT_RAT", " SHORT_DOUBLE", " INDET", " INDET_DECL",
        " INDET_INFO", " RANGE", " TERM", " POW", " POLY_RING",
    };
    for (const char *atom : atoms)
        if (op_map_lookup(PKG_BUILTIN, atom) == not_found_id) op_map_add(PKG_BUILTIN, atom, -1);
    static const char *const codes[] = {"CANNOT_DIV", "DIV_BY_ZERO", "CANNOT_INV"};
    for (const char *code : codes)
        record_set_field_take(&err_table, code, object_new_error(string_dup(code)));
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
