// Series of ideal and module records: one ideal per component, shifts, the caches and the "PSeries" value.
#include "tests/algebra/poly_fixture.h"
#include "tests/interp/ops/ops_fixture.h"

#include "algebra/groebner/module_rec.h"
#include "algebra/hilbert/hilbert.h"
#include "algebra/hilbert/module_series.h"
#include "algebra/mvec.h"
#include "interp/values/convert.h"
#include "interp/values/olist.h"

// Checks the Hilbert series numerators computed from a module record's Groebner basis, and the
// copies of the series the record keeps. A test builds a record over Q[x, y], asks for its series
// and compares the numerator's coefficients, lowest degree first. SetUp prepares the error codes,
// the Hilbert code and both rings before a record is made; series is the ring in which multigraded
// answers are written. Records are released with r while it still exists, since TearDown gives up
// the rings last.
class ModuleSeries : public Polys {
protected:
    ring *r = nullptr, *series = nullptr;
    void SetUp() override
    {
        Polys::SetUp();
        error_codes_install(std::vector<const char *>{"CANNOT_COMPUTE"});
        hilbert_init(1);
        r = test_ring(CHAR_Q, "xy");
        series = test_ring(CHAR_Z, "ST");
    }
    void TearDown() override
    {
        ring_release(r);
        ring_release(series);
        Polys::TearDown();
    }

    /* A record of the given rank whose Groebner basis holds the vectors. */
    module_rec *with_basis(int rank, std::initializer_list<std::initializer_list<std::initializer_list<test_term>>> vectors)
    {
        module_rec *M = module_new(rank, r);
        M->gbasis = vlist_new();
        for (auto &v : vectors) {
            mvec *m = mvec_alloc((int)v.size());
            int i = 0;
            for (auto &c : v) m->comps[i++] = mk(r, c);
            vlist_append_copy(M->gbasis, m, r);
        }
        return M;
    }

    // Lists the numerator's coefficients from t^0 up to its degree, so 1 - t^2 gives {1, 0, -1}
    // and the zero numerator gives {0}.
    std::vector<int64_t> coeffs(const SpPoly *s)
    {
        std::vector<int64_t> c;
        mpz_t z;
        mpz_init(z);
        for (int i = 0; i <= s->num->degree; i++) {
            unipoly_coeff_mpz(z, s->num, i);
            c.push_back(mpz_get_si(z));
        }
        mpz_clear(z);
        return c;
    }

    // The series belongs to the caller and is freed here. EXPECT_NE does not end the function, so
    // a null series needs the early return before it is read.
    std::vector<int64_t> series_of(module_rec *M)
    {
        SpPoly *s = module_pseries(M);
        EXPECT_NE(s, nullptr);
        if (!s) return {};
        std::vector<int64_t> c = coeffs(s);
        sppoly_free(s);
        return c;
    }

    ivec_array *weights(std::vector<std::vector<int>> rows)
    {
        ivec_array *w = ivec_array_new((int)rows.size());
        for (size_t k = 0; k < rows.size(); k++) {
            w->rows[k] = ivec_new((int)rows[k].size());
            // Slot 0 of an ivec holds its length, so the entries start at 1.
            for (size_t j = 0; j < rows[k].size(); j++) w->rows[k][j + 1] = rows[k][j];
        }
        return w;
    }
};

TEST_F(ModuleSeries, OneIdealPerComponentWithTheShifts)
{
    /* rank 2, no basis elements, integer shifts (0, -1): 1 + t */
    module_rec *M = with_basis(2, {});
    // A negative count marks a list of integer shifts: -2 means two of them.
    M->shifts = shift_list_new(-2);
    M->shifts->items[0] = pp_new(2);
    M->shifts->items[1] = pp_new(2);
    M->shifts->items[1][1] = M->shifts->items[1][0] = 1;   /* integer shift -1: x^1 */
    EXPECT_EQ(series_of(M), (std::vector<int64_t>{1, 1}));
    module_release(M, r);
    /* the two unit vectors: the whole free module, numerator 0 */
    M = with_basis(2, {{{{1, {0, 0}}}, {}}, {{}, {{1, {0, 0}}}}});
    EXPECT_EQ(series_of(M), (std::vector<int64_t>{0}));
    module_release(M, r);
    /* (x, 0) and (0, y^2): (1 - t) + (1 - t^2) */
    M = with_basis(2, {{{{1, {1, 0}}}, {}}, {{}, {{1, {0, 2}}, {1, {1, 0}}}}});
    // The second vector also has the term x, but only its leading term y^2 counts: the sum is 2 -
    // t - t^2, where x would have given 2 - 2t.
    EXPECT_EQ(series_of(M), (std::vector<int64_t>{2, -1, -1}));
    module_release(M, r);
}

TEST_F(ModuleSeries, NegativeShiftDegreesAndMissingBasesAreRefused)
{
    module_rec *M = with_basis(1, {{{{1, {1, 0}}}}});
    M->shifts = shift_list_new(-1);
    M->shifts->items[0] = pp_new(2);
    // Slot 0 is the degree and must change along with the exponent. The component's generator
    // would then sit in degree -2, which a numerator in powers of t cannot hold.
    M->shifts->items[0][1] = M->shifts->items[0][0] = -2;   /* integer shift 2 */
    EXPECT_EQ(module_pseries(M), nullptr);
    EXPECT_EQ(take_pending_error().code, "BAD_PARAMS");
    module_release(M, r);
    M = module_new(1, r);
    EXPECT_EQ(module_pseries(M), nullptr);
    pending_error e = take_pending_error();
    EXPECT_EQ(e.code, "CANNOT_COMPUTE");
    EXPECT_EQ(e.detail, "(missing GBasis)");
    // The same failure through the interpreter's entry point arrives as an error object, not as a
    // null pointer.
    object *answer = module_uv_poincare(M);
    EXPECT_EQ(error_of(answer).code, "CANNOT_COMPUTE");
    module_release(M, r);
}

TEST_F(ModuleSeries, TruncatedSeriesUsesTheLowDegreesOnly)
{
    module_rec *M = with_basis(1, {{{{1, {2, 0}}}}, {{{1, {1, 1}}}}, {{{1, {0, 3}}}}});
    ASSERT_EQ(module_pseries_trunc(M, 2), 0);
    // Up to degree 2 only x^2 and xy count. Their lcm x^2*y has degree 3, hence 1 - 2t^2 + t^3.
    EXPECT_EQ(coeffs(M->pseries), (std::vector<int64_t>{1, 0, -2, 1}));
    ASSERT_EQ(module_pseries_trunc(M, 3), 0);
    // The larger bound must replace the stored series. With y^3 the monomials left are 1, x, y and
    // y^2, and (1 + 2t + t^2)(1 - t)^2 = 1 - 2t^2 + t^4.
    EXPECT_EQ(coeffs(M->pseries), (std::vector<int64_t>{1, 0, -2, 0, 1}));
    module_release(M, r);
}

/* The series cache answers only for the weights and the ring it was made with. */
TEST_F(ModuleSeries, MultigradedCacheFollowsTheWeightsAndTheRing)
{
    module_rec *M = with_basis(1, {{{{1, {2, 0}}}}, {{{1, {1, 1}}}}});
    ivec_array *first = weights({{1, 1}, {1, 0}}), *second = weights({{1, 1}, {0, 1}});
    object *a = module_mv_poincare(M, first, series);
    mvsppoly *cached = M->mvpseries;
    object *again = module_mv_poincare(M, first, series);
    // Equal weights and the same ring: the cached series stays in place instead of being built
    // anew.
    EXPECT_EQ(M->mvpseries, cached);
    EXPECT_EQ(shown(object_ref(a)), shown(object_ref(again)));
    object *b = module_mv_poincare(M, second, series);
    EXPECT_NE(shown(object_ref(a)), shown(object_ref(b)));
    EXPECT_TRUE(mvsppoly_matches(M->mvpseries, second, series));
    ring *other = test_ring(CHAR_Q, "UV");
    // The weights stay the same here, so the ring alone must make the cache out of date.
    object *c = module_mv_poincare(M, second, other);
    EXPECT_EQ(M->mvpseries->series, other);
    /* the copy of a record keeps its own series */
    module_rec *copy = module_copy(M, r);
    ASSERT_NE(copy->mvpseries, nullptr);
    EXPECT_NE(copy->mvpseries, M->mvpseries);
    module_release(copy, r);
    for (object *v : {a, again, b, c}) object_release(v);
    ivec_array_free(first);
    ivec_array_free(second);
    module_release(M, r);
    ring_release(other);
}

// The record has no basis, so the series can come only from the assignment. A null result means
// the value was accepted.
TEST_F(ModuleSeries, AssignedSeriesIsCheckedAndKept)
{
    module_rec *M = module_new(1, r);
    object *good = val(std::string("[[[1, [0i]], [-1, [2i]]], [[1i], [1i]]]"));
    object *bad = val(std::string("[[[1, [-1i]]], [[1i], [1i]]]"));
    EXPECT_EQ(module_set_pseries(M, good), nullptr);
    EXPECT_EQ(error_of(module_set_pseries(M, bad)).code, "BAD_PARAMS");
    ASSERT_NE(M->pseries, nullptr);
    // The pairs [1, [0i]] and [-1, [2i]] became 1 - t^2. The value with exponent -1 was refused in
    // between and must leave this series untouched.
    EXPECT_EQ(coeffs(M->pseries), (std::vector<int64_t>{1, 0, -1}));
    object *answer = module_uv_poincare(M);   /* the assigned series, no basis needed */
    EXPECT_EQ(answer->type, OBJ_LIST);
    for (object *v : {good, bad, answer}) object_release(v);
    module_release(M, r);
}
