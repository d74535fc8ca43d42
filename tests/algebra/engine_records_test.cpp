// Engine vectors, vector lists and ideal/module records: forms, list orders, deduplication, slots.
#include "tests/algebra/vector_fixture.h"

#include <climits>

#include "algebra/groebner/module_rec.h"
#include "algebra/groebner/strategy_table.h"
#include "interp/base/interrupt.h"
#include "interp/values/convert.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/eval/panel.h"

class EngineRecords : public Vectors {
protected:
    std::string full(const evector *e)
    {
        mvec *v = ev_value(e, r);
        std::string s = text(v);
        mvec_free(v, r);
        return s;
    }
    /* An ideal of the given polynomials. */
    module_rec *ideal(std::initializer_list<std::initializer_list<test_term>> gens)
    {
        vlist *list = vlist_new();
        for (auto &g : gens) vlist_append_copy(list, mvec_from_poly_at(mk(r, g), 0, 1), r);
        return module_from_gens(list, 1, r);
    }
    std::vector<std::string> gens_text(const module_rec *M)
    {
        std::vector<std::string> out;
        for (vlist_atom *a = M->gens->count ? M->gens->first : nullptr; a; a = a->next) out.push_back(full(a->value));
        return out;
    }
    std::vector<int> degrees(const vlist *list)
    {
        std::vector<int> out;
        for (vlist_atom *a = list->count ? list->first : nullptr; a; a = a->next) out.push_back(ev_degree(a->value));
        return out;
    }
};

/* The whole, split and reducing forms of one vector all give the same full vector. */
TEST_F(EngineRecords, FullVectorInEveryForm)
{
    const char *want = "1*[2,0] + 2*[0,1] | 1*[1,0] + 1*[0,0]";
    evector *whole = ev_new(vec({{{1, {2, 0}}, {2, {0, 1}}}, {{1, {1, 0}}, {1, {0, 0}}}}), r);
    EXPECT_EQ(whole->lt_pos, 0);
    EXPECT_EQ(full(whole), want);
    EXPECT_NE(ev_vector(whole), nullptr);

    evector *split = ev_copy(whole, r);
    ev_prepare(split, r);
    EXPECT_EQ(split->value, nullptr);
    ASSERT_NE(split->tail, nullptr);
    ASSERT_NE(split->lt_mterm, nullptr);
    EXPECT_EQ(text(split->tail), "2*[0,1] | 1*[1,0] + 1*[0,0]");
    EXPECT_EQ(full(split), want);

    /* reducing: pop the head, set it aside, then set aside a later term too */
    evector *reducing = ev_copy(whole, r);
    int pos = 0;
    term *head = ev_pop_lt(reducing, &pos, r);
    ev_set_aside(reducing, head, pos, r);
    term *next = ev_pop_lt(reducing, &pos, r);
    EXPECT_EQ(pos, 1);   /* x + 1 outranks 2y: the set-aside slots grow to position 1 */
    ev_set_aside(reducing, next, pos, r);
    ASSERT_NE(reducing->pending, nullptr);
    EXPECT_EQ(full(reducing), want);
    ev_normalize(reducing, r);
    EXPECT_EQ(text(reducing->value), want);
    EXPECT_EQ(reducing->pending, nullptr);
    EXPECT_EQ(reducing->tail, nullptr);
    for (evector *e : {whole, split, reducing}) ev_release(e, r);
}

/* Irreducible terms set aside in the order 3x^2, y, 1: the first is the leading term,
 * the others wait unsorted, and normalising sorts them in. */
TEST_F(EngineRecords, SetAsideOrderAndNormalize)
{
    evector *e = ev_new(vec({{{3, {2, 0}}, {1, {0, 1}}, {1, {0, 0}}}}), r);
    int pos = 0;
    while (term *t = ev_pop_lt(e, &pos, r)) ev_set_aside(e, t, pos, r);
    EXPECT_TRUE(mvec_is_zero(e->value));
    EXPECT_EQ(show(e->lt, r), "3*[2,0]");
    ASSERT_NE(e->pending, nullptr);
    EXPECT_EQ(show(e->pending->items[0], r), "1*[0,0] + 1*[0,1]");   /* pushed at the front */
    ev_normalize(e, r);
    EXPECT_EQ(text(e->value), "3*[2,0] + 1*[0,1] + 1*[0,0]");
    ev_release(e, r);

    /* an empty pending record still marks the reducing form */
    evector *one = ev_new(vec({{{1, {1, 0}}}}), r);
    term *t = ev_pop_lt(one, &pos, r);
    ev_set_aside(one, t, pos, r);
    ASSERT_NE(one->pending, nullptr);
    EXPECT_EQ(one->pending->count, 0);
    EXPECT_EQ(ev_vector(one), nullptr);   /* not whole: reported, no vector */
    EXPECT_EQ(full(one), "1*[1,0]");
    ev_release(one, r);
}

TEST_F(EngineRecords, ListsByDegreeAndTheirWalks)
{
    vlist *list = vlist_new();
    for (int d : {1, 2, 3}) vlist_append_copy(list, vec({{{1, {d, 0}}}}), r);
    evector *y2 = ev_new(vec({{{1, {0, 2}}}}), r);
    vlist_insert_by_degree(list, y2);
    EXPECT_EQ(degrees(list), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(list->first->next->value, y2);   /* before the old entry of degree 2 */
    evector *zero = ev_new(mvec_zero(1), r);
    vlist_insert_by_degree(list, zero);        /* degree 0: first */
    EXPECT_EQ(list->first->value, zero);
    EXPECT_EQ(list->count, 5);

    shift_list *pps = vlist_lead_pps(list, r);
    EXPECT_EQ(shift_list_len(pps), 5);
    EXPECT_TRUE(pp_is_one(pps->items[0]));     /* the entry without leading term */
    EXPECT_EQ(pps->items[2][2], 2);
    shift_list_release(pps);

    vlist *copy = vlist_copy_upto_degree(list, 2, r);
    EXPECT_EQ(degrees(copy), (std::vector<int>{0, 1, 2, 2}));
    EXPECT_EQ(degrees(list), (std::vector<int>{0, 1, 2, 2, 3}));   /* walked, order kept */

    /* an atom that is still linked is reported, cut loose and appended: no cycle */
    vlist_atom *linked = vlist_atom_new(y2);
    linked->next = copy->first;
    EXPECT_EQ(vlist_append(list, linked), 6);
    EXPECT_EQ(linked->next, nullptr);
    EXPECT_EQ(list->last, linked);
    EXPECT_EQ(y2->refcount, 3);

    vlist *joined = vlist_concat(list, copy);
    EXPECT_EQ(joined->count, 10);
    EXPECT_EQ(vlist_max_component(joined), 1);
    ev_release(y2, r);
    ev_release(zero, r);
    vlist_free(&joined, r);
    EXPECT_EQ(joined, nullptr);
}

TEST_F(EngineRecords, RemovingMembersKeepsOneOfEachDistinctVector)
{
    vlist *a = vlist_new(), *b = vlist_new();
    vlist_append_copy(a, vec({{{1, {1, 0}}}}), r);   /* x */
    vlist_append_copy(a, vec({{{1, {1, 0}}}}), r);   /* a's own repeat stays */
    vlist_append_copy(b, vec({{{1, {0, 1}}}}), r);   /* y */
    vlist_append_copy(b, vec({{{1, {1, 0}}}}), r);   /* x: already in a */
    vlist_append_copy(b, vec({{{2, {0, 1}}}}), r);   /* 2y: same shape, other coefficient */
    vlist_append_copy(b, vec({{{1, {0, 1}}}}), r);   /* y again */
    a = vlist_remove_members(a, b, r);
    std::vector<std::string> got;
    for (vlist_atom *at = a->first; at; at = at->next) got.push_back(full(at->value));
    EXPECT_EQ(got, (std::vector<std::string>{"1*[1,0]", "1*[1,0]", "1*[0,1]", "2*[0,1]"}));
    EXPECT_EQ(a->count, 4);
    vlist_free(&a, r);
}

TEST_F(EngineRecords, ReferencedRecordsAreNotFreed)
{
    evector *e = ev_new(vec({{{1, {1, 0}}}}), r);
    evector *held = e;
    ev_free(&held, r);            /* refcount 1: reported, kept */
    EXPECT_EQ(held, e);
    EXPECT_EQ(full(e), "1*[1,0]");
    ev_release(e, r);
    module_rec *M = ideal({{{1, {1, 0}}}});
    module_free(M, r);            /* referenced: kept */
    EXPECT_EQ(gens_text(M), std::vector<std::string>{"1*[1,0]"});
    module_release(M, r);
}

TEST_F(EngineRecords, IdealSumsProductsAndPowers)
{
    module_rec *I = ideal({{{1, {1, 0}}}, {{1, {0, 1}}}});   /* (x, y) */
    module_rec *J = ideal({{{1, {0, 1}}}, {{1, {2, 0}}}});   /* (y, x^2) */
    module_rec *sum = module_sum(I, J, r);
    EXPECT_EQ(gens_text(sum), (std::vector<std::string>{"1*[1,0]", "1*[0,1]", "1*[2,0]"}));
    module_rec *square = module_power(I, 2, r);
    EXPECT_EQ(gens_text(square), (std::vector<std::string>{"1*[2,0]", "1*[1,1]", "1*[0,2]"}));
    module_rec *cube = module_power(I, 3, r);
    EXPECT_EQ(gens_text(cube), (std::vector<std::string>{"1*[3,0]", "1*[2,1]", "1*[1,2]", "1*[0,3]"}));
    module_rec *unit = module_power(cube, 0, r);
    EXPECT_EQ(gens_text(unit), std::vector<std::string>{"1*[0,0]"});
    EXPECT_TRUE(module_is_free(unit));
    module_rec *once = module_power(J, 1, r);
    EXPECT_EQ(gens_text(once), gens_text(J));
    EXPECT_NE(once, J);
    /* A's own repeats stay: (x, x) * (1) keeps both */
    module_rec *twice = ideal({{{1, {1, 0}}}, {{1, {1, 0}}}}), *one = ideal({{{1, {0, 0}}}});
    module_rec *kept = module_mul(twice, one, r);
    EXPECT_EQ(kept->gens->count, 2);
    /* different ranks do not add */
    module_rec *free2 = module_free_of_rank(2, r);
    EXPECT_EQ(module_sum(I, free2, r), nullptr);
    EXPECT_FALSE(module_is_zero(I, r));
    module_rec *zero = ideal({{}});
    EXPECT_TRUE(module_is_zero(zero, r));
    for (module_rec *M : {I, J, sum, square, cube, unit, once, twice, one, kept, free2, zero})
        module_release(M, r);
}

/* A power of an ideal is refused before the work when it cannot fit: the n-th power of
 * its generator of largest degree leaves the exponent range, or the products of n of its
 * k generators, up to C(n + k - 1, k - 1), pass 2^24.  The interrupt flag is raised: a
 * refusal that came only after some work would be an interruption. */
TEST_F(EngineRecords, PowersRefuseExponentsThatDoNotFit)
{
    module_rec *huge = ideal({{{1, {INT_MAX / 2, 0}}}}), *maximal = ideal({{{1, {1, 0}}}, {{1, {0, 1}}}});
    module_rec *three = ideal({{{1, {1, 0}}}, {{1, {0, 1}}}, {{1, {1, 1}}, {1, {0, 0}}}});
    struct refused_case { const char *name; module_rec *I; int n; };
    const refused_case cases[] = {
        {"x^(2^30) cubed: exponents", huge, 3},
        {"(x, y) to the 2^31 - 1", maximal, INT_MAX},
        {"(x, y) to the 2^24: C(2^24 + 1, 1) products", maximal, 1 << 24},
        {"three generators to the 5792nd: C(5794, 2) products", three, 5792},
    };
    interrupt_flag = 1;
    for (const refused_case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(module_power(c.I, c.n, r), nullptr);
        pending_error e = take_pending_error();
        EXPECT_EQ(e.code, "TOO_BIG");
        EXPECT_EQ(e.detail, "(power of an ideal)");
    }
    interrupt_flag = 0;
    EXPECT_TRUE(poly_power_choices_fit(2, (1 << 24) - 1));
    EXPECT_TRUE(poly_power_choices_fit(3, 5791));
    for (module_rec *M : {huge, maximal, three}) module_release(M, r);
}

static object *int_list(std::initializer_list<int> values)
{
    olist *list = olist_new((int)values.size());
    int i = 1;
    for (int v : values) olist_put(list, i++, object_new_int(v));
    return object_new_list(list);
}

TEST_F(EngineRecords, StrategySlotsAreCheckedBeforeTheyAreWritten)
{
    module_rec *I = ideal({{{1, {1, 0}}}});
    object *good = int_list({1, 7, 15, 4, 16, 9, 10, 20, 22, 25, 27, 19, 0, 39, 42, 1, 1, 1, 1, 1});
    object *done = module_set_strategies(I, good);
    EXPECT_EQ(done->type, OBJ_NULL);
    object_release(done);
    std::vector<int> want = {1, 7, 15, 4, 16, 9, 10, 20, 22, 25, 27, 19, 0, 39, 42};
    EXPECT_EQ(std::vector<int>(I->strategy, I->strategy + 15), want);
    struct { std::initializer_list<int> slots; } refused[] = {
        {{42, 7, 15, 4, 16, 9, 10, 20, 22, 25, 27, 19, 0, 39, 1}},   /* start in the step role */
        {{1, 7, 15, 4, 16, 9, 10, 20, 22, 25, 27, 19, 5}},           /* s12 has no role */
        {{6}},                                                       /* an empty slot */
        {{101}},
        {{-1}},
        {{1, 7, 15, 51, 16, 9, 10, 38, 38, 25, 27, 19, 0, 51, 42}},  /* allowed: see below */
    };
    for (size_t k = 0; k + 1 < std::size(refused); k++) {
        object *bad = int_list(refused[k].slots);
        object *error = module_set_strategies(I, bad);
        EXPECT_EQ(error->type, OBJ_ERROR) << k;
        EXPECT_EQ(std::vector<int>(I->strategy, I->strategy + 15), want) << k;
        object_release(error);
        object_release(bad);
    }
    /* the do-nothing helpers fit every (record, element) role */
    object *helpers = int_list(refused[std::size(refused) - 1].slots);
    object *ok = module_set_strategies(I, helpers);
    EXPECT_EQ(ok->type, OBJ_NULL);
    object_release(ok);
    object_release(helpers);
    object_release(good);
    module_release(I, r);
}

TEST_F(EngineRecords, DescriptionsFollowTheRecord)
{
    module_rec *M = module_free_of_rank(2, r);
    node *plain = module_describe_node(M, r);
    ASSERT_EQ(plain->count, 2);   /* Gens and MRC only */
    EXPECT_STREQ(plain->children[1]->children[0]->text, "MRC");
    panel_set_option(panel_groebner, opt_verbose, 1);
    node *verbose = module_describe_node(M, r);
    panel_set_option(panel_groebner, opt_verbose, 0);
    ASSERT_EQ(verbose->count, 4);   /* and Discrepancy -1, KFL */
    EXPECT_STREQ(verbose->children[2]->children[0]->text, "Discrepancy");
    EXPECT_STREQ(verbose->children[3]->children[0]->text, "KFL");
    M->deg_trunc = 4;
    M->syz_comps_num = 2;
    node *bounds = module_describe_record(M, r);
    ASSERT_EQ(bounds->count, 3);
    EXPECT_STREQ(bounds->children[1]->children[0]->text, "DegTrunc");
    EXPECT_STREQ(bounds->children[2]->children[0]->text, "SyzCompsNum");
    module_rec *empty = module_new(3, r);
    node *printed = module_gens_to_node(empty, r);   /* Module([0, 0, 0]) */
    ASSERT_EQ(printed->count, 1);
    EXPECT_EQ(printed->children[0]->children[0]->count, 3);
    module_rec *S = module_syz_new(M);
    EXPECT_EQ(S->parent, M);
    EXPECT_EQ(S->res_trunc, INT_MAX);
    EXPECT_EQ(S->deg_trunc, 4);
    EXPECT_EQ(S->started, 1);
    module_rec *copy = module_copy(M, r);
    EXPECT_EQ(copy->deg_trunc, 4);
    EXPECT_EQ(copy->gens->count, 2);
    EXPECT_NE(copy->gens, M->gens);
    for (node *n : {plain, verbose, bounds, printed}) node_free(n);
    for (module_rec *R : {M, empty, S, copy}) module_release(R, r);
}
