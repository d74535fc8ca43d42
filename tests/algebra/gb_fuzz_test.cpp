// The Groebner engine under random strategy slots: every step returns, failures are pending errors.
#include "tests/algebra/poly_fixture.h"

#include <random>

#include "algebra/groebner/evector.h"
#include "algebra/groebner/gb_core.h"
#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/strategy_table.h"
#include "algebra/groebner/vlist.h"
#include "algebra/mvec.h"
#include "interp/base/error.h"

class EngineFuzz : public Polys {
protected:
    void SetUp() override
    {
        Polys::SetUp();
        static const char *const codes[] = {"CANNOT_COMPUTE", "CIP", "INTERRUPTED"};
        error_codes_install(codes);
    }
};

/* A random assignment that the language would accept: each position holds a slot whose
 * function may play that role, now and then 0 or a function not installed (they refuse). */
static void random_slots(std::mt19937 &rng, int *slots)
{
    for (int s = 0; s < GB_ROLES; s++) {
        std::vector<int> fit = {0}, installed;
        for (int k = 1; k < GB_STRATEGY_SLOTS; k++) {
            if (!(gb_strategy_table[k].roles & (1u << s))) continue;
            fit.push_back(k);
            if (gb_strategy_table[k].fn.record) installed.push_back(k);
        }
        bool any = installed.empty() || rng() % 10 == 0;
        slots[s] = any ? fit[rng() % fit.size()] : installed[rng() % installed.size()];
    }
    /* Mostly runnable: a step and a start from the specified recipes. */
    static const int steps[] = {1, 2, 36, 50, 52}, starts[] = {42, 53, 54};
    if (rng() % 4) slots[GB_ROLE_STEP] = steps[rng() % 5];
    if (rng() % 4) slots[GB_ROLE_START] = starts[rng() % 3];
}

/* Vectors of n components with small random polynomials in x, y. */
static module_rec *random_record(std::mt19937 &rng, int n, ring *r)
{
    vlist *gens = vlist_new();
    int count = 1 + rng() % 3;
    for (int g = 0; g < count; g++) {
        mvec *v = mvec_zero(n);
        for (int i = 0; i < n; i++) {
            poly *p = nullptr;
            for (int t = rng() % 3; t > 0; t--) {
                int *pp = pp_new(2);
                pp[1] = rng() % 3;
                pp[2] = rng() % 3;
                pp[0] = pp[1] + pp[2];
                p = poly_add_inplace(p, poly_insert_term(nullptr, term_new(coeff_from_int(1 + rng() % 5, r), pp), r), r);
            }
            v->comps[i] = p;
        }
        evector *e = ev_new(v, r);
        vlist_append(gens, vlist_atom_new(e));
        ev_release(e, r);
    }
    return module_from_gens(gens, n, r);
}

TEST_F(EngineFuzz, random_slots_never_crash)
{
    std::mt19937 rng(20261212);
    ring *rings[] = {test_ring(CHAR_Q, "xy"), test_ring(101, "xy", ORD_LEX), test_ring(CHAR_Z, "xy")};
    int failures = 0, moves = 0;
    for (int round = 0; round < 120; round++) {
        ring *r = rings[round % 3];
        module_rec *M = random_record(rng, 1 + rng() % 2, r);
        random_slots(rng, M->strategy);
        for (int move = 0; move < 200; move++) {
            moves += gb_one_move(M) != 0;
            if (math_error) {
                failures++;
                EXPECT_EQ(math_error->type, OBJ_ERROR);
                object_release(math_error_take());
            }
        }
        module_rec *copy = module_copy(M, r);
        gb_one_move(copy);
        object_release(math_error_take());
        module_release(copy, r);
        module_release(M, r);
    }
    EXPECT_GT(failures, 0);   /* refusals did happen, and came back as errors */
    EXPECT_GT(moves, 1000);   /* and the engine did real work in between */
    for (ring *r : rings) ring_release(r);
}

/* Every slot of the table in any fitting role, steps and starts included: the syzygy,
 * companion-chain, truncated and series-driven strategies get random records too (with
 * random degree and resolution bounds and a random number of tracked syzygies). */
TEST_F(EngineFuzz, every_slot_never_crashes)
{
    std::mt19937 rng(20261214);
    ring *rings[] = {test_ring(CHAR_Q, "xy"), test_ring(101, "xy", ORD_LEX), test_ring(CHAR_Z, "xy")};
    int moves = 0;
    for (int round = 0; round < 300; round++) {
        ring *r = rings[round % 3];
        module_rec *M = random_record(rng, 1 + rng() % 2, r);
        for (int s = 0; s < GB_ROLES; s++) {
            std::vector<int> fit = {0};
            for (int k = 1; k < GB_STRATEGY_SLOTS; k++)
                if (gb_strategy_table[k].roles & (1u << s)) fit.push_back(k);
            M->strategy[s] = fit[rng() % fit.size()];
        }
        if (rng() % 3 == 0) M->deg_trunc = rng() % 5;
        if (rng() % 3 == 0) M->res_trunc = rng() % 3;
        if (rng() % 3 == 0) M->syz_comps_num = rng() % 4;
        for (int move = 0; move < 200; move++) {
            moves += gb_one_move(M) != 0;
            if (math_error) {
                EXPECT_EQ(math_error->type, OBJ_ERROR);
                object_release(math_error_take());
            }
        }
        module_rec *copy = module_copy(M, r);
        gb_one_move(copy);
        object_release(math_error_take());
        module_release(copy, r);
        module_release(M, r);
    }
    EXPECT_GT(moves, 500);
    for (ring *r : rings) ring_release(r);
}
