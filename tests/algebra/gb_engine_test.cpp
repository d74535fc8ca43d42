// The Groebner engine: stepping, statistics, pair filter, reductions and recipes on small ideals.
#include "tests/algebra/poly_fixture.h"

#include <random>

#include "algebra/groebner/evector.h"
#include "algebra/groebner/gb_core.h"
#include "algebra/groebner/gb_recipes.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/strategy_table.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"
#include "algebra/pp.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"

static const int kfl_standard[15] = {1, 7, 15, 4, 16, 9, 10, 20, 22, 25, 27, 19, 0, 39, 42};
static const int kfl_pass[15] = {52, 0, 15, 0, 0, 9, 10, 20, 0, 0, 0, 0, 0, 0, 53};

typedef std::initializer_list<test_term> poly_terms;

class Engine : public Polys {
protected:
    ring *r = nullptr;
    void SetUp() override
    {
        Polys::SetUp();
        static const char *const codes[] = {"CANNOT_COMPUTE", "CIP", "INTERRUPTED"};
        error_codes_install(codes);
    }
    void TearDown() override
    {
        object_release(math_error_take());
        if (r) ring_release(r);
    }
    /* An ideal record of the polynomials, in order, with the slots kfl (none: unset). */
    module_rec *ideal(std::initializer_list<poly_terms> gens, const int *kfl = nullptr)
    {
        vlist *list = vlist_new();
        for (const poly_terms &g : gens) {
            evector *e = ev_new(mvec_from_poly_at(mk(r, g), 0, 1), r);
            vlist_append(list, vlist_atom_new(e));
            ev_release(e, r);
        }
        module_rec *M = module_from_gens(list, 1, r);
        if (kfl)
            for (int i = 0; i < 15; i++) M->strategy[i] = kfl[i];
        return M;
    }
    /* The first components of a list's vectors, shown. */
    std::vector<std::string> shown(const vlist *list)
    {
        std::vector<std::string> out;
        for (vlist_atom *a = list ? list->first : nullptr; a; a = a->next) {
            mvec *v = ev_value(a->value, r);
            out.push_back(show(v->ncomps ? v->comps[0] : nullptr, r));
            mvec_free(v, r);
        }
        return out;
    }
    std::vector<std::string> shown(std::initializer_list<poly_terms> polys)
    {
        std::vector<std::string> out;
        for (const poly_terms &t : polys) {
            poly *p = mk(r, t);
            out.push_back(show(p, r));
            poly_free(p, r);
        }
        return out;
    }
    static std::vector<int> stats(const module_rec *M) { return {M->stats, M->stats + 10}; }
};

/* x^2 - y, xy - 1 in Q[x,y]: the inputs enter unreduced, xy - 1 first (by degree, the
 * later input of equal degree first); the second pair of y^2 - x is dropped by the filter,
 * the other reduces to zero. */
TEST_F(Engine, stepping_a_basis_keeps_the_specified_statistics)
{
    r = test_ring(CHAR_Q, "xy");
    module_rec *M = ideal({{{1, {2, 0}}, {-1, {0, 1}}}, {{1, {1, 1}}, {-1, {0, 0}}}}, kfl_standard);
    EXPECT_EQ(gb_one_move(M), 1);
    EXPECT_EQ(M->gbasis->count, 1);
    EXPECT_EQ(M->rules->count, 1);
    EXPECT_EQ(M->ivs->count, 1);
    EXPECT_EQ(gb_pairs_count(M->ips), 0);
    EXPECT_EQ(gb_current_degree(M), 2);
    EXPECT_TRUE(gb_is_computing(M));
    EXPECT_EQ(gb_run(M), 3);
    EXPECT_EQ(shown(M->gbasis), shown({{{1, {1, 1}}, {-1, {0, 0}}},
                                       {{1, {2, 0}}, {-1, {0, 1}}},
                                       {{1, {0, 2}}, {-1, {1, 0}}}}));
    EXPECT_EQ(stats(M), (std::vector<int>{0, 6, 1, 1, 1, 0, 2, 0, 0, 0}));
    EXPECT_EQ(gb_one_move(M), 0);
    EXPECT_FALSE(gb_is_computing(M));
    EXPECT_EQ(gb_current_degree(M), INT_MAX);
    module_release(M, r);
}

TEST_F(Engine, twisted_cubic_basis_and_statistics)
{
    r = test_ring(CHAR_Q, "xyz");
    module_rec *M = ideal({{{1, {3, 0, 0}}, {-1, {0, 1, 1}}},
                           {{1, {0, 2, 0}}, {-1, {1, 0, 1}}},
                           {{1, {0, 0, 2}}, {-1, {1, 1, 0}}}}, kfl_standard);
    EXPECT_EQ(gb_run(M), 11);
    EXPECT_EQ(shown(M->gbasis), shown({{{-1, {1, 1, 0}}, {1, {0, 0, 2}}},
                                       {{1, {0, 2, 0}}, {-1, {1, 0, 1}}},
                                       {{1, {3, 0, 0}}, {-1, {0, 1, 1}}},
                                       {{1, {2, 0, 1}}, {-1, {0, 1, 2}}},
                                       {{1, {0, 0, 4}}, {-1, {0, 1, 2}}},
                                       {{-1, {0, 1, 3}}, {1, {1, 0, 2}}}}));
    EXPECT_EQ(stats(M), (std::vector<int>{0, 30, 3, 5, 7, 0, 3, 0, 0, 2}));
    module_release(M, r);
}

/* S-vectors are never made monic; a replaced basis element stays among the rules. */
TEST_F(Engine, bases_keep_unnormalised_elements_and_replaced_rules)
{
    r = test_ring(CHAR_Q, "xy");
    module_rec *M = ideal({{{2, {1, 0}}, {3, {0, 1}}}, {{1, {1, 1}}, {-1, {0, 0}}}}, kfl_standard);
    gb_run(M);
    EXPECT_EQ(shown(M->gbasis), shown({{{2, {1, 0}}, {3, {0, 1}}}, {{3, {0, 2}, 2}, {1, {0, 0}}}}));
    EXPECT_EQ(shown(M->rules), shown({{{2, {1, 0}}, {3, {0, 1}}}, {{1, {1, 1}}, {-1, {0, 0}}},
                                      {{3, {0, 2}, 2}, {1, {0, 0}}}}));
    module_release(M, r);

    M = ideal({{{1, {2, 0}}, {1, {1, 1}}}, {{1, {1, 1}}}}, kfl_standard);
    gb_run(M);
    EXPECT_EQ(shown(M->gbasis), shown({{{1, {1, 1}}}, {{1, {2, 0}}, {1, {1, 1}}}}));
    module_release(M, r);
}

TEST_F(Engine, non_field_coefficients_refuse_instead_of_a_wrong_basis)
{
    r = test_ring(CHAR_Z, "xy");
    module_rec *M = ideal({{{2, {1, 0}}, {3, {0, 1}}}, {{1, {1, 1}}, {-1, {0, 0}}}}, kfl_standard);
    gb_run(M);
    ASSERT_NE(math_error, nullptr);
    EXPECT_EQ(take_pending_error().code, "CANNOT_DIV");
    module_release(M, r);

    M = ideal({{{1, {2, 0}}, {-1, {0, 1}}}, {{1, {1, 1}}, {-1, {0, 0}}}}, kfl_standard);
    gb_run(M);
    EXPECT_EQ(math_error, nullptr);
    EXPECT_EQ(M->gbasis->count, 3);
    module_release(M, r);
}

/* Empty or unfit slots stop the run with CANNOT_COMPUTE; the record stays freeable. */
TEST_F(Engine, empty_slots_refuse)
{
    r = test_ring(CHAR_Q, "xy");
    module_rec *M = ideal({{{1, {1, 0}}}, {{1, {0, 1}}, {1, {1, 0}}}});
    EXPECT_FALSE(gb_check_runnable(M));
    EXPECT_EQ(take_pending_error().code, "CANNOT_COMPUTE");
    int kfl[15];
    std::copy(kfl_standard, kfl_standard + 15, kfl);
    kfl[GB_ROLE_REDUCE] = 0;
    for (int i = 0; i < 15; i++) M->strategy[i] = kfl[i];
    gb_run(M);
    EXPECT_EQ(take_pending_error().code, "CANNOT_COMPUTE");
    EXPECT_EQ(M->cv, nullptr);   /* the element under work is dropped */
    module_release(M, r);
}

TEST_F(Engine, interreduction_pass)
{
    r = test_ring(CHAR_Q, "xy");
    module_rec *M = ideal({{{1, {1, 0}}, {1, {0, 1}}}, {{1, {1, 0}}}}, kfl_pass);
    EXPECT_EQ(gb_one_move(M), 1);
    EXPECT_EQ(gb_run(M), 2);
    EXPECT_EQ(shown(M->rules), shown({{{1, {1, 0}}}, {{1, {0, 1}}}}));
    /* the generators themselves are untouched */
    EXPECT_EQ(shown(M->gens), shown({{{1, {1, 0}}, {1, {0, 1}}}, {{1, {1, 0}}}}));
    module_release(M, r);
}

struct nr_case {
    const char *name;
    std::initializer_list<test_term> f;
    std::initializer_list<poly_terms> gens;
    std::initializer_list<test_term> rest;
};

TEST_F(Engine, normal_remainders)
{
    r = test_ring(CHAR_Q, "xy");
    const nr_case cases[] = {
        {"full reduction of the tail", {{1, {0, 2}}, {1, {1, 0}}}, {{{1, {1, 0}}, {-1, {0, 0}}}},
         {{1, {0, 2}}, {1, {0, 0}}}},
        {"through two rules", {{1, {3, 0}}}, {{{1, {2, 0}}, {-1, {0, 1}}}, {{1, {1, 1}}, {-1, {0, 0}}}},
         {{1, {0, 0}}}},
        {"by x - y", {{1, {2, 0}}, {1, {1, 1}}, {1, {0, 2}}}, {{{1, {1, 0}}, {-1, {0, 1}}}},
         {{3, {0, 2}}}},
    };
    for (const nr_case &c : cases) {
        SCOPED_TRACE(c.name);
        module_rec *M = ideal(c.gens);
        mvec *v = mvec_from_poly_at(mk(r, c.f), 0, 1);
        mvec *rest = poly_normal_remainder(v, M, r);
        ASSERT_NE(rest, nullptr);
        poly *expected = mk(r, c.rest);
        EXPECT_EQ(show(rest->comps[0], r), show(expected, r));
        EXPECT_EQ(M->flags & MODULE_SINGLE_STEP, 0u);
        poly_free(expected, r);
        mvec_free(rest, r);
        mvec_free(v, r);
        module_release(M, r);
    }
}

/* Filed pairs: equal cofactors keep the earlier pair, stats[4] counts the other. */
TEST_F(Engine, pair_orders)
{
    r = test_ring(CHAR_Q, "xy");
    module_rec *M = ideal({{{1, {1, 0}}}});
    gb_pair x{}, y{};
    x.lcm = test_pp({1, 1});
    y.lcm = test_pp({0, 2});
    EXPECT_EQ(gb_pair_order_lcm(M, &x, &y), 0);   /* y^2 goes first under order 23 */
    EXPECT_EQ(gb_pair_order_lcm(M, &y, &x), 1);
    EXPECT_EQ(gb_pair_order_degree(M, &y, &x), 0);
    x.sugar = 2, y.sugar = 3;
    EXPECT_EQ(gb_pair_order_sugar(M, &x, &y), 1);
    y.sugar = 2, y.sugar_offset = 1;
    EXPECT_EQ(gb_pair_order_sugar(M, &y, &x), 1);
    EXPECT_EQ(gb_pair_order_sugar_only(M, &x, &y), 0);
    pp_free(x.lcm);
    pp_free(y.lcm);
    module_release(M, r);
}

/* The bounded walk that removes a pending pair, written out: the reference for the index. */
static int walk_remove(gb_pair **chain, evector *a, evector *b, ring *r)
{
    long long bound = pp_lcm_deg(a->lt->pp, b->lt->pp);
    for (gb_pair **link = chain; *link; link = &(*link)->next) {
        gb_pair *p = *link;
        if (link != chain && gb_pair_deg(p) > bound) return 0;
        if (p->a == a && p->b == b) {
            *link = p->next;
            gb_pair_free(&p, r);
            return 1;
        }
        if (link == chain && gb_pair_deg(p) > bound) return 0;
    }
    return 0;
}

/* Filing, removing and taking pending pairs through the record's index leaves the chain
 * the stable merges and the bounded walk make, pair for pair: under every pair order and
 * both constructors (the plain pairs under the sugar order are not sorted by degree),
 * with duplicate pairs, the order switched midway and a chain copied in from elsewhere. */
TEST_F(Engine, pending_pairs_follow_the_merged_chain)
{
    r = test_ring(32003, "xyz");
    std::mt19937 rng(21);
    auto pick = [&rng](int n) { return (int)(rng() % (unsigned)n); };
    std::vector<evector *> elems;
    for (int i = 0; i < 7; i++) {
        poly *m = mk(r, {{1, {pick(4), pick(3), pick(3)}}});
        elems.push_back(ev_new(mvec_from_poly_at(m, 0, 1), r));
    }
    for (int order = 23; order <= 26; order++)
        for (int sugar = 0; sugar <= 1; sugar++) {
            module_rec *M = ideal({{{1, {1, 0, 0}}}}, kfl_standard);
            module_rec *Ref = ideal({{{1, {1, 0, 0}}}}, kfl_standard);
            M->strategy[GB_ROLE_PAIR_ORDER] = Ref->strategy[GB_ROLE_PAIR_ORDER] = order;
            gb_pair *ref = nullptr;
            for (int round = 0; round < 400; round++) {
                int op = pick(10);
                if (op < 4) {
                    gb_pair *fresh = nullptr;
                    for (int k = pick(5); k > 0; k--) {
                        evector *a = elems[pick(7)], *b = elems[pick(7)];
                        gb_pair *p = sugar ? gb_pair_new_sugar(M, a, b, 0) : gb_pair_new_plain(M, a, b, 0);
                        gb_pairs_merge_into(M, &fresh, p);
                    }
                    ref = gb_pairs_merge(Ref, ref, gb_pairs_copy(fresh));
                    gb_pairs_enter(M, fresh);
                } else if (op < 7) {
                    evector *a = elems[pick(7)], *b = elems[pick(7)];
                    int n = gb_pairs_count(ref);
                    if (n && pick(3)) {
                        const gb_pair *p = ref;
                        for (int k = pick(n); k > 0; k--) p = p->next;
                        a = p->a, b = p->b;
                    }
                    ASSERT_EQ(gb_pairs_remove(M, a, b), walk_remove(&ref, a, b, r)) << round;
                } else if (op < 9) {
                    gb_pair *p = gb_pending_pop(M), *q = gb_pairs_pop(&ref);
                    ASSERT_EQ(p == nullptr, q == nullptr);
                    if (p) { EXPECT_TRUE(p->a == q->a && p->b == q->b); }
                    gb_pair_free(&p, r);
                    gb_pair_free(&q, r);
                } else if (pick(2)) {
                    M->strategy[GB_ROLE_PAIR_ORDER] = Ref->strategy[GB_ROLE_PAIR_ORDER] = 23 + pick(4);
                } else {
                    gb_pair *copy = gb_pairs_copy(M->ips);
                    gb_pairs_free(&M->ips, r);
                    gb_pair_index_free(M);
                    M->ips = copy;
                }
                ASSERT_EQ(gb_pairs_count(M->ips), gb_pairs_count(ref)) << round;
                for (const gb_pair *p = M->ips, *q = ref; p; p = p->next, q = q->next)
                    ASSERT_TRUE(p->a == q->a && p->b == q->b && pp_equal(p->lcm, q->lcm)) << round;
            }
            gb_pairs_free(&ref, r);
            module_release(M, r);
            module_release(Ref, r);
        }
    for (evector *e : elems) ev_release(e, r);
}

/* Rules with pairwise coprime leading terms x^2, y^2, z^2 are a Groebner basis, so
 * f = h1 g1 + h2 g2 + h3 g3 + s, s a sum of the standard monomials (exponents at most
 * 1), reduces to exactly s.  Over Z/(p) under DegRevLex the reduction adds its products
 * up unreduced for p < 2^15 and reduced for larger p: small primes make many sums vanish
 * mod p on the way, which must drop exactly the terms reduced arithmetic drops. */
TEST_F(Engine, reductions_mod_p_keep_exact_sums)
{
    std::mt19937 rng(5);
    for (int p : {3, 7, 32003, 65521}) {
        SCOPED_TRACE(p);
        r = test_ring(p, "xyz");
        auto c = [&rng, p]() { return 1 + (long)(rng() % (unsigned)(p - 1)); };
        auto random_poly = [&](int degree) {
            poly *h = nullptr;
            for (int i = 0; i <= degree; i++)
                for (int j = 0; i + j <= degree; j++)
                    for (int k = 0; i + j + k <= degree; k++) h = poly_add_inplace(h, mk(r, {{c(), {i, j, k}}}), r);
            return h;
        };
        for (int round = 0; round < 20; round++) {
            module_rec *M = ideal(
                {{{1, {2, 0, 0}}, {c(), {1, 1, 0}}, {c(), {0, 1, 1}}, {c(), {1, 0, 0}}, {c(), {0, 0, 0}}},
                 {{1, {0, 2, 0}}, {c(), {1, 0, 1}}, {c(), {0, 1, 1}}, {c(), {0, 0, 2}}, {c(), {0, 1, 0}}},
                 {{1, {0, 0, 2}}, {c(), {1, 0, 0}}, {c(), {0, 1, 0}}, {c(), {0, 0, 0}}}});
            poly *s = nullptr;
            for (int mask = 0; mask < 8; mask++)
                s = poly_add_inplace(s, mk(r, {{c(), {mask & 1, (mask >> 1) & 1, (mask >> 2) & 1}}}), r);
            poly *f = poly_copy(s, r);
            for (vlist_atom *a = M->gens->first; a; a = a->next) {
                mvec *g = ev_value(a->value, r);
                poly *h = random_poly(3 + round % 3);
                f = poly_add_inplace(f, poly_mul(h, g->comps[0], r), r);
                poly_free(h, r);
                mvec_free(g, r);
            }
            mvec *v = mvec_from_poly_at(f, 0, 1);
            mvec *rest = poly_normal_remainder(v, M, r);
            ASSERT_NE(rest, nullptr);
            EXPECT_EQ(show(rest->comps[0], r), show(s, r)) << round;
            poly_free(s, r);
            mvec_free(rest, r);
            mvec_free(v, r);
            module_release(M, r);
        }
        ring_release(r);
        r = nullptr;
    }
}

/* Ctrl-C stops a run between steps; the next run finishes with the same basis. */
TEST_F(Engine, interrupted_run_resumes)
{
    r = test_ring(CHAR_Q, "xyz");
    module_rec *M = ideal({{{1, {3, 0, 0}}, {-1, {0, 1, 1}}},
                           {{1, {0, 2, 0}}, {-1, {1, 0, 1}}},
                           {{1, {0, 0, 2}}, {-1, {1, 1, 0}}}}, kfl_standard);
    gb_one_move(M);
    gb_one_move(M);
    interrupt_flag = 1;
    gb_run(M);
    interrupt_flag = 0;
    EXPECT_EQ(take_pending_error().code, "INTERRUPTED");
    EXPECT_TRUE(gb_is_computing(M));
    gb_run(M);
    EXPECT_EQ(math_error, nullptr);
    EXPECT_EQ(M->gbasis->count, 6);
    EXPECT_EQ(stats(M), (std::vector<int>{0, 30, 3, 5, 7, 0, 3, 0, 0, 2}));
    module_release(M, r);
}

/* A run that memory cut short (std::bad_alloc unwound out of it, its record still
 * registered) is abandoned by the statement that caught it: its work is freed, the record
 * is one whose computation never began, and its next run gives the basis of a fresh
 * record. */
TEST_F(Engine, abandoned_run_starts_over)
{
    r = test_ring(CHAR_Q, "xyz");
    auto cubic = [&] {
        return ideal({{{1, {3, 0, 0}}, {-1, {0, 1, 1}}},
                      {{1, {0, 2, 0}}, {-1, {1, 0, 1}}},
                      {{1, {0, 0, 2}}, {-1, {1, 1, 0}}}}, kfl_standard);
    };
    module_rec *M = cubic();
    int level = gb_runs_level();
    gb_run_enter(M);
    for (int i = 0; i < 4; i++) gb_one_move(M);
    EXPECT_EQ(gb_runs_level(), level + 1);
    gb_runs_abandon(level);
    EXPECT_EQ(gb_runs_level(), level);
    EXPECT_FALSE(gb_is_computing(M));
    EXPECT_EQ(M->started, 0);
    EXPECT_EQ(M->gbasis, nullptr);
    EXPECT_EQ(M->rules, nullptr);
    EXPECT_EQ(M->ips, nullptr);
    EXPECT_EQ(M->cv, nullptr);
    module_rec *fresh = cubic();
    gb_run(M);
    gb_run(fresh);
    EXPECT_EQ(math_error, nullptr);
    EXPECT_EQ(M->gbasis->count, 6);
    EXPECT_EQ(shown(M->gbasis), shown(fresh->gbasis));
    module_release(fresh, r);
    module_release(M, r);
}

/* A copy taken in the middle of a computation goes on independently. */
TEST_F(Engine, copied_records_continue_independently)
{
    r = test_ring(CHAR_Q, "xyz");
    module_rec *M = ideal({{{1, {3, 0, 0}}, {-1, {0, 1, 1}}},
                           {{1, {0, 2, 0}}, {-1, {1, 0, 1}}},
                           {{1, {0, 0, 2}}, {-1, {1, 1, 0}}}}, kfl_standard);
    for (int i = 0; i < 4; i++) gb_one_move(M);
    module_rec *C = module_copy(M, r);
    gb_run(M);
    gb_run(C);
    EXPECT_EQ(shown(C->gbasis), shown(M->gbasis));
    EXPECT_EQ(stats(C), stats(M));
    module_release(C, r);
    module_release(M, r);
}

/* The S-vector is made from the two tails (over Q from the rules' integer forms and
 * their monic tails): it must be exactly (1/lc(a)) cof_a a - (1/lc(b)) cof_b b, computed
 * by rational products.  Random pairs of three indeterminates whose tails share power
 * products (so terms of both tails meet, some cancel), with fractions, a large common
 * content and signs; each pair once with both rules split into leading term and tail, once
 * with one left whole. */
TEST_F(Engine, svectors_equal_the_rational_combination)
{
    for (int char_code : {(int)CHAR_Q, 32003}) {
        r = test_ring(char_code, "xyz");
        unsigned seed = 12345;
        auto next = [&seed](unsigned bound) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % bound;
        };
        auto random_poly = [&](long content) {
            poly *p = nullptr;
            int terms = 2 + (int)next(6);
            for (int k = 0; k < terms; k++) {
                long num = ((long)next(2000) - 1000) * content, den = 1 + (long)next(3) * (long)next(90);
                if (num == 0) num = content;
                poly *t = mk(r, {{num, {(int)next(3), (int)next(3), (int)next(2)}, den}});
                p = poly_add_inplace(p, t, r);
            }
            return p;
        };
        for (int round = 0; round < 200; round++) {
            long contents[] = {1, 6, 1000000007L, 999999937L * 3};
            poly *pa = random_poly(contents[next(4)]), *pb = random_poly(contents[next(4)]);
            if (!pa || !pb) {
                poly_free(pa, r);
                poly_free(pb, r);
                continue;
            }
            evector *a = ev_new(mvec_from_poly_at(poly_copy(pa, r), 0, 1), r);
            evector *b = ev_new(mvec_from_poly_at(poly_copy(pb, r), 0, 1), r);
            ev_split(a, r);
            if (round % 2) ev_split(b, r);
            gb_pair *p = gb_pair_alloc();
            p->a = a;
            p->b = b;
            p->lcm = pp_lcm(pa->pp, pb->pp);
            p->cof_a = pp_div(p->lcm, pa->pp);
            p->cof_b = pp_div(p->lcm, pb->pp);
            mvec *s = gb_svector(p, r);
            coeff ia = coeff_inverse_new(pa->c, r), ib = coeff_inverse_new(pb->c, r);
            r->ops.neg_in_place(&ib, r);
            term *ta = term_new(ia, pp_copy(p->cof_a)), *tb = term_new(ib, pp_copy(p->cof_b));
            poly *want = poly_add_inplace(poly_mul_term(pa, ta, r), poly_mul_term(pb, tb, r), r);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(show(s->ncomps ? s->comps[0] : nullptr, r), show(want, r)) << "round " << round;
            term_free(ta, r);
            term_free(tb, r);
            poly_free(want, r);
            mvec_free(s, r);
            gb_pair_free(&p, r);
            poly_free(pa, r);
            poly_free(pb, r);
        }
        ring_release(r);
        r = nullptr;
    }
}
