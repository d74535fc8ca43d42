// Groebner bases, leading terms and membership of random ideals against reference data.
#include "tests/algebra/poly_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "algebra/groebner/evector.h"
#include "algebra/groebner/gb_recipes.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"

/* The data (data/gb_singular.txt, made by data/make_gb_singular.py) holds 200 random
 * ideals of 2 to 4 indeterminates and 2 to 4 generators of degree at most 3, over Q and
 * Z/(32003), in DegRevLex, DegLex and Lex: their reduced Groebner bases (monic) and two
 * membership probes each, one inside the ideal and one random. */

static evector *ideal_elem(poly *p, ring *r) { return ev_new(mvec_from_poly_at(p, 0, 1), r); }

static poly *first_component(const evector *e, ring *r)
{
    mvec *v = ev_value(e, r);
    poly *p = v->ncomps > 0 ? v->comps[0] : nullptr;
    if (v->ncomps > 0) v->comps[0] = nullptr;
    mvec_free(v, r);
    return p;
}

static poly *monic(poly *p, ring *r)
{
    if (!p) return p;
    coeff inverse = coeff_inverse_new(p->c, r);
    p = poly_mul_coeff_inplace(p, inverse, r);
    coeff_free(&inverse, r);
    return p;
}

/* A basis as sorted printed polynomials, so that two bases compare as sets. */
static std::vector<std::string> shown(const std::vector<poly *> &basis, ring *r)
{
    std::vector<std::string> out;
    for (poly *p : basis) out.push_back(show(p, r));
    std::sort(out.begin(), out.end());
    return out;
}

static std::vector<poly *> reduced_basis(module_rec *M, ring *r)
{
    vlist *copy = vlist_copy(M->gbasis, r);
    vlist_gb_pass(&copy, r);
    std::vector<poly *> out;
    for (vlist_atom *a = copy->first; a; a = a->next) out.push_back(monic(first_component(a->value, r), r));
    vlist_free(&copy, r);
    return out;
}

TEST_F(Polys, groebner_bases_agree_with_reference_data)
{
    std::ifstream in(std::string(ALGEBRA_TEST_DATA) + "/gb_singular.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.rfind("case ", 0) != 0) continue;
        std::istringstream head(line);
        std::string word, name, order;
        int code = 0, nvars = 0, ngens = 0;
        head >> word >> name >> code >> order >> nvars >> ngens;
        SCOPED_TRACE(line);
        int ord = order == "lex" ? ORD_LEX : order == "deglex" ? ORD_DEGLEX : ORD_DEGREVLEX;
        ring *r = test_ring(code, std::string("abcd").substr(0, nvars).c_str(), ord);
        vlist *gens = vlist_new();
        for (int i = 0; i < ngens; i++) {
            evector *e = ideal_elem(read_data_poly(in, r), r);
            vlist_append(gens, vlist_atom_new(e));
            ev_release(e, r);
        }
        int count = 0;
        in >> word >> count;
        std::vector<poly *> expected;
        for (int i = 0; i < count; i++) expected.push_back(read_data_poly(in, r));
        module_rec *M = module_from_gens(gens, 1, r);
        module_gb(M);
        ASSERT_EQ(math_error, nullptr);
        std::vector<poly *> got = reduced_basis(M, r);
        EXPECT_EQ(shown(got, r), shown(expected, r));

        /* The leading terms of the (minimal, unreduced) basis are those of the reduced one. */
        module_rec *L = module_lt(M, r);
        std::vector<std::string> leads, expected_leads;
        for (vlist_atom *a = L->gens->first; a; a = a->next) {
            poly *p = first_component(a->value, r);
            leads.push_back(show(p, r));
            poly_free(p, r);
        }
        for (poly *p : expected) {
            poly *t = poly_from_coeff(coeff_one(r), r);
            pp_free(t->pp);
            t->pp = pp_copy(p->pp);
            expected_leads.push_back(show(t, r));
            poly_free(t, r);
        }
        std::sort(leads.begin(), leads.end());
        std::sort(expected_leads.begin(), expected_leads.end());
        EXPECT_EQ(leads, expected_leads);
        module_release(L, r);

        for (int k = 0; k < 2; k++) {
            int member = 0;
            in >> word >> member;
            vlist *probe = vlist_new();
            evector *e = ideal_elem(read_data_poly(in, r), r);
            vlist_append(probe, vlist_atom_new(e));
            ev_release(e, r);
            EXPECT_EQ(module_contains_vlist(probe, M), member) << "probe " << k;
            ASSERT_EQ(math_error, nullptr);
            vlist_free(&probe, r);
        }
        for (poly *p : got) poly_free(p, r);
        for (poly *p : expected) poly_free(p, r);
        module_release(M, r);
        ring_release(r);
        cases++;
    }
    EXPECT_EQ(cases, 200);
}
