// Test set-up of the module vector tests: vectors written as tables of term tables in Q[x,y].
#pragma once

#include <string>

#include "algebra/mvec.h"
#include "tests/algebra/poly_fixture.h"

class Vectors : public Polys {
protected:
    ring *r = nullptr;
    void SetUp() override
    {
        Polys::SetUp();
        r = test_ring(CHAR_Q, "xy");
    }
    void TearDown() override { ring_release(r); }

    /* A vector of polynomials given as term tables. */
    mvec *vec(std::initializer_list<std::initializer_list<test_term>> comps)
    {
        mvec *v = mvec_alloc((int)comps.size());
        int i = 0;
        for (auto &c : comps) v->comps[i++] = mk(r, c);
        return v;
    }
    /* The components shown one after the other, separated by " | ". */
    std::string text(const mvec *v)
    {
        std::string s;
        for (int i = 0; i < v->ncomps; i++) s += (i ? " | " : "") + show(v->comps[i], r);
        return s;
    }
};
