// Test set-up of the polynomial tests: polynomials written as term tables, shown as text.
#pragma once

#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "algebra/bignum.h"
#include "algebra/poly.h"
#include "tests/algebra/algebra_fixture.h"

class Polys : public Algebra {
protected:
    void SetUp() override
    {
        Algebra::SetUp();
        poly_module_init();
    }
};

/* A ring released at the end of the test. */
struct scoped_ring {
    ring *r;
    explicit scoped_ring(ring *made) : r(made) {}
    ~scoped_ring() { ring_release(r); }
    operator ring *() const { return r; }
};

/* One term: a rational coefficient num/den and the true exponents. */
struct test_term {
    long num;
    std::vector<int> exps;
    long den = 1;
};

/* The sum of the terms in r (weights taken into account); equal power products add up. */
inline poly *mk(ring *r, std::initializer_list<test_term> terms)
{
    poly *p = nullptr;
    for (const test_term &t : terms) {
        mpq_t q;
        mpq_init(q);
        mpq_set_si(q, t.num, t.den);
        mpq_canonicalize(q);
        coeff c = coeff_from_mpq(q, r);
        mpq_clear(q);
        int *pp = pp_new(r->nvars);
        for (int i = 0; i < (int)t.exps.size(); i++) {
            pp[i + 1] = t.exps[i] * r->weights[i + 1];
            pp[0] += pp[i + 1];
        }
        p = poly_insert_term(p, term_new(c, pp), r);
    }
    return p;
}

/* A polynomial of the reference data files: a word, the number of terms, then per term a
 * coefficient (an integer or a fraction) and the exponents of the ring's indeterminates.
 * With in_order the terms are kept in the file's order, so a test can check the order it
 * expects; otherwise they are added up in the ring's order. */
inline poly *read_data_poly(std::istream &in, ring *r, bool in_order = false)
{
    std::string word;
    int count = 0;
    in >> word >> count;
    term head = {0, nullptr, nullptr}, *tail = &head;
    poly *sum = nullptr;
    for (int k = 0; k < count; k++) {
        std::string text;
        in >> text;
        mpq_t q;
        mpq_init(q);
        mpq_set_str(q, text.c_str(), 10);
        mpq_canonicalize(q);
        int *pp = pp_new(r->nvars);
        for (int i = 1; i <= r->nvars; i++) {
            in >> pp[i];
            pp[0] += pp[i];
        }
        term *t = term_new(coeff_from_mpq(q, r), pp);
        mpq_clear(q);
        if (in_order)
            tail = tail->next = t;
        else
            sum = poly_add_inplace(sum, poly_insert_term(nullptr, t, r), r);
    }
    return in_order ? head.next : sum;
}

/* "c*[e1,e2,...] + ..." in term order, coefficients as rationals (residues symmetric). */
inline std::string show(const poly *p, ring *r)
{
    if (!p) return "0";
    std::string text;
    for (; p; p = p->next) {
        mpq_ptr q = coeff_to_bigrat(coeff_copy(p->c, r), r);
        char *digits = mpq_get_str(nullptr, 10, q);
        text += std::string(text.empty() ? "" : " + ") + digits + "*[";
        free(digits);
        bigrat_free(q);
        for (int i = 1; i <= r->nvars; i++)
            text += (i > 1 ? "," : "") + std::to_string(p->pp[i] / r->weights[i]);
        text += "]";
    }
    return text;
}

/* Compares and frees the computed polynomial. */
inline void expect_poly(poly *got, std::initializer_list<test_term> want, ring *r)
{
    poly *expected = mk(r, want);
    EXPECT_EQ(show(got, r), show(expected, r));
    EXPECT_TRUE(poly_equal(got, expected, r));
    poly_free(got, r);
    poly_free(expected, r);
}
