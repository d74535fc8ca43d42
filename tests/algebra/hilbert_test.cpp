// Series numerators: big-coefficient univariate polynomials, monomial-ideal numerators in one
// and several gradings, series values.
#include "tests/algebra/algebra_fixture.h"
#include "tests/interp/ops/ops_fixture.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <vector>

#include "algebra/hilbert/hilbert.h"
#include "algebra/hilbert/multigraded.h"
#include "algebra/hilbert/sppoly.h"
#include "algebra/hilbert/unipoly.h"
#include "algebra/mterm.h"
#include "algebra/poly.h"
#include "interp/values/convert.h"
#include "interp/base/interrupt.h"
#include "interp/values/olist.h"

// Checks Hilbert series numerators from the arithmetic up: univariate polynomials held as small or
// GMP integers, then numerators of monomial ideals in one and several gradings, then the values
// that carry a series. Expected results come from written-out coefficients, an exponential subset
// sum, the univariate path as a check on the multigraded one, and a data file. Helpers turn
// exponent rows into the list a numerator call takes over, and turn results into dense vectors or
// sorted terms. The tests that change the default capacity or raise the global interrupt flag put
// them back themselves.
class Hilbert : public Algebra {
protected:
    void SetUp() override
    {
        Algebra::SetUp();
        // The interruption test compares the pending error's code with this name, so it is
        // installed before the test bodies run.
        error_codes_install(std::vector<const char *>{"INTERRUPTED"});
        hilbert_init(1);
        hilbert_setup(4);
    }
};

/* --- helpers ------------------------------------------------------------------------------ */

static int64_t coeff_at(const unipoly *p, int i)
{
    // Reading through a GMP integer lets one helper serve both storage modes, so callers need not
    // know whether p is small or big.
    mpz_t c;
    mpz_init(c);
    unipoly_coeff_mpz(c, p, i);
    // The value has to fit a signed long; beyond that GMP returns only the low bits.
    int64_t v = mpz_get_si(c);
    mpz_clear(c);
    return v;
}

// The vector is dense and stops at the degree, so a comparison also checks that the degree was
// lowered after a cancellation.
static std::vector<int64_t> coeffs_of(const unipoly *p)
{
    std::vector<int64_t> c;
    for (int i = 0; i <= p->degree; i++) c.push_back(coeff_at(p, i));
    return c;
}

/* A small-integer polynomial with the given coefficients and bound. */
static unipoly *small_poly(std::vector<int> c, int bound)
{
    // The size is only a request, as the block may be larger. At least one coefficient is needed,
    // since an empty vector would give degree -1.
    unipoly *p = unipoly_new_small((int)c.size());
    for (size_t i = 0; i < c.size(); i++) p->c[i].small = c[i];
    p->degree = (int)c.size() - 1;
    // The bound is taken as given, not computed. It must be no less than the largest absolute
    // coefficient; passing a looser one is how tests steer the choice of mode.
    p->bound = bound;
    return p;
}

// One row per generator, one exponent per indeterminate, counted from 0. The row {2, 1} is x^2 y.
typedef std::vector<std::vector<int>> monomials;

/* A monomial list of the rows (taken by the numerator), every row a generator. */
static MTList *list_of(const monomials &rows, int n)
{
    // Item 0 exists from the start and is where pure powers are gathered. Rows are appended after
    // it, so even a row such as {2, 0} goes in as an ordinary term.
    MTList *list = mtlist_new(0, n);
    for (const auto &row : rows) {
        int *p = pp_from_array(row.data(), n);
        mtlist_append(list, mterm_from_pp(p));
        pp_free(p);
    }
    return list;
}

/* The numerator by the Taylor complex: sum over subsets S of the generators of
 * (-1)^|S| t^deg lcm(S).  Exponential, and independent of the recursion. */
static std::vector<int64_t> taylor_numerator(const monomials &rows, int n)
{
    // For x^2 and xy the empty set gives +1, each single generator gives -t^2, and the pair, with
    // lcm x^2 y, gives +t^3. The result is {1, 0, -2, 1}.
    std::vector<int64_t> c(1, 0);
    size_t count = rows.size();
    // The mask s = 0 is the empty subset and supplies the constant 1. The work doubles with each
    // generator; callers here stay at 12 rows or fewer, which is 4096 subsets.
    for (uint64_t s = 0; s < ((uint64_t)1 << count); s++) {
        std::vector<int> lcm(n, 0);
        int sign = 1;
        for (size_t i = 0; i < count; i++)
            if (s >> i & 1) {
                sign = -sign;
                for (int j = 0; j < n; j++) lcm[j] = std::max(lcm[j], rows[i][j]);
            }
        int d = 0;
        for (int e : lcm) d += e;
        if ((int)c.size() <= d) c.resize(d + 1, 0);
        c[d] += sign;
    }
    while (c.size() > 1 && c.back() == 0) c.pop_back();
    // Zeros left at the top by cancellation are gone, but one entry remains, so a zero sum is {0},
    // the same form coeffs_of gives for a zero numerator.
    return c;
}

// The list is handed over to the call, so only the resulting polynomial is freed here.
static std::vector<int64_t> numerator(const monomials &rows, int n)
{
    unipoly *p = hilbert_numerator_sized(list_of(rows, n));
    EXPECT_NE(p, nullptr);
    // EXPECT_NE records the failure but does not stop, so this return keeps the null from being
    // dereferenced. Callers see an empty vector, which no real numerator gives.
    if (!p) return {};
    std::vector<int64_t> c = coeffs_of(p);
    unipoly_free(p);
    return c;
}

/* x_i^a as a row of n exponents (0-based i). */
static std::vector<int> power(int n, int i, int a)
{
    std::vector<int> row(n, 0);
    row[i] = a;
    return row;
}

// Factors are pairs of a 0-based indeterminate and an exponent. A repeated indeterminate adds up:
// {2, 1} and {2, 2} together give exponent 3.
static std::vector<int> product(int n, std::initializer_list<std::pair<int, int>> factors)
{
    std::vector<int> row(n, 0);
    for (auto f : factors) row[f.first] += f.second;
    return row;
}

/* --- univariate polynomials ----------------------------------------------------------------- */

TEST_F(Hilbert, PowersOfOneMinusTChangeModeAtTheRightPower)
{
    // The largest coefficient of (1-t)^32 is C(32,16) = 601080390, which stays small. For the 33rd
    // power it is C(33,16) = 1166803110, which still fits 32 signed bits but already counts as too
    // large for the small mode.
    unipoly *p32 = unipoly_one_minus_x_pow(32, 0), *p33 = unipoly_one_minus_x_pow(33, 0);
    EXPECT_FALSE(unipoly_is_mpz(p32));
    EXPECT_TRUE(unipoly_is_mpz(p33));
    EXPECT_EQ(coeff_at(p33, 16), 1166803110);
    EXPECT_EQ(coeff_at(p33, 17), -1166803110);
    EXPECT_EQ(coeff_at(p33, 33), -1);
    unipoly *p101 = unipoly_one_minus_x_pow(101, 0);
    // The 100th power is made with 101 as its second argument, the degree it reaches after one
    // more factor 1-t. The multiplication returns the polynomial to use from then on, so the
    // argument is not freed separately.
    unipoly *expected = MultByOneMinusXExp(unipoly_one_minus_x_pow(100, 101), 1);
    EXPECT_TRUE(unipoly_equal(p101, expected));
    EXPECT_EQ(p101->degree, 101);
    for (unipoly *p : {p32, p33, p101, expected}) unipoly_free(p);
}

// The operands are built inside each call and only the result is freed, because the sum takes them
// over. The second argument is the power of t that multiplies the last operand.
TEST_F(Hilbert, ShiftedSumsKeepTheBoundAndTheDegree)
{
    // 1 + t^3: no coefficient receives a contribution from both operands, so the bound stays 1
    // instead of becoming 1 + 1.
    unipoly *p = unipoly_add_shifted(unipoly_new_one(0), 3, unipoly_new_one(0));
    EXPECT_EQ(coeffs_of(p), (std::vector<int64_t>{1, 0, 0, 1}));
    EXPECT_EQ(p->bound, 1);   /* no overlap */
    unipoly_free(p);
    // (1 + t) - t = 1. The leading coefficients cancel, so the degree has to fall from 1 to 0.
    p = unipoly_add_shifted(small_poly({1, 1}, 1), 1, small_poly({-1}, 1));
    EXPECT_EQ(coeffs_of(p), (std::vector<int64_t>{1}));
    EXPECT_EQ(p->degree, 0);
    unipoly_free(p);
    p = unipoly_sub_shifted(small_poly({1, 2}, 2), 0, small_poly({1, 2}, 2));
    EXPECT_TRUE(unipoly_is_zero(p));
    unipoly_free(p);
}

// Two constant polynomials a and b, each with its claimed bound, and the mode and bound expected
// of their sum.
struct mode_case {
    const char *name;
    int a, bound_a, b, bound_b;
    bool mpz;
    int bound;   /* when still small */
};

// The sum of the two bounds is tried first, and only if that is too large do the actual
// coefficients decide. In the first case the bound is 600000000 + 100000000 although the value is
// 500000000. In the last the bounds add to 1200000000, but the coefficients cancel, so the result
// stays small with bound 1, not 0.
TEST_F(Hilbert, SumsMoveToBigIntegersOnlyWhenTheExactMaximumIsTooLarge)
{
    static const mode_case cases[] = {
        {"fits", 600000000, 600000000, -100000000, 100000000, false, 700000000},
        {"too large", 600000000, 600000000, 600000000, 600000000, true, 0},
        {"bound too large, maximum small", 600000000, 600000000, -600000000, 600000000, false, 1},
    };
    for (const auto &c : cases) {
        unipoly *p = unipoly_add_shifted(small_poly({c.a}, c.bound_a), 0, small_poly({c.b}, c.bound_b));
        EXPECT_EQ(unipoly_is_mpz(p), c.mpz) << c.name;
        if (!c.mpz) {
            EXPECT_EQ(p->bound, c.bound) << c.name;
        }
        EXPECT_EQ(coeff_at(p, 0), (int64_t)c.a + c.b) << c.name;
        unipoly_free(p);
    }
}

TEST_F(Hilbert, ProductsChooseMachineIntegersByTheBound)
{
    // 30000 * 30000 = 900000000 stays in machine integers.
    unipoly *p = unipoly_mul(small_poly({30000}, 30000), small_poly({-30000}, 30000));
    EXPECT_FALSE(unipoly_is_mpz(p));
    EXPECT_EQ(coeff_at(p, 0), -900000000);
    unipoly_free(p);
    // 1600000000 fits 32 signed bits but is above the values seen to stay small, so only the value
    // is checked here, not the mode.
    p = unipoly_mul(small_poly({40000}, 40000), small_poly({40000}, 40000));
    EXPECT_EQ(coeff_at(p, 0), 1600000000);
    unipoly_free(p);
    // The product of the bounds, 2500000000, does not fit 32 signed bits, so the result must be
    // big for the value to be right.
    p = unipoly_mul(small_poly({50000}, 50000), small_poly({-50000}, 50000));
    EXPECT_TRUE(unipoly_is_mpz(p));
    EXPECT_EQ(coeff_at(p, 0), -2500000000LL);
    unipoly_free(p);
    /* four products meet in one coefficient: 4 * 20000^2 still fits, then the exact
       maximum (20000^2 * 4 at t^3) decides the mode */
    p = unipoly_mul(small_poly({20000, 20000, 20000, 20000}, 20000), small_poly({20000, 20000, 20000, 20000}, 20000));
    EXPECT_TRUE(unipoly_is_mpz(p));
    EXPECT_EQ(coeff_at(p, 3), 1600000000);
    EXPECT_EQ(coeff_at(p, 6), 400000000);
    unipoly_free(p);
    // (3 - t)(1 + t) = 3 + 3t - t - t^2, so the middle coefficient mixes signs.
    p = unipoly_mul(small_poly({3, -1}, 3), small_poly({1, 1}, 1));
    EXPECT_EQ(coeffs_of(p), (std::vector<int64_t>{3, 2, -1}));
    unipoly_free(p);
}

TEST_F(Hilbert, CoefficientDifferencesAreExactBeyondThirtyTwoBits)
{
    unipoly *p = unipoly_one_minus_x_pow(40, 0), *q = unipoly_one_minus_x_pow(40, 41);
    // q is now (1-t)^41, with coefficients that, like those of p, need more than 32 bits.
    q = MultByOneMinusXExp(q, 1);
    /* c_20((1-t)^40) - c_20((1-t)^41) = C(40,20) - C(41,20) = -C(40,19) */
    EXPECT_EQ(unipoly_coeff_diff_at(p, q, 20), -131282408400LL);
    // At the odd index 21 both coefficients are negative: -C(40,21) = -C(40,19) and -C(41,21) =
    // -C(41,20).
    EXPECT_EQ(unipoly_coeff_sum_at(p, q, 21), -131282408400LL - 269128937220LL);
    // An index past both degrees counts as coefficient 0 instead of reading beyond the arrays.
    EXPECT_EQ(unipoly_coeff_sum_at(p, q, 99), 0);
    unipoly_free(p);
    unipoly_free(q);
}

TEST_F(Hilbert, DefaultCapacityFollowsTheRingAndComesFromTheStack)
{
    // The default capacity is twice the argument, here 2 * 300. A request for 10 coefficients
    // still gets the full 600, so that blocks are interchangeable.
    hilbert_setup(300);
    EXPECT_EQ(unipoly_default_capacity(), 600);
    unipoly *p = unipoly_new_small(10);
    EXPECT_EQ(p->capacity, 600);
    // Counted before the free, so the next check shows that the released block went onto the
    // stack.
    int stacked = unipoly_pool_blocks();
    unipoly_free(p);
    EXPECT_EQ(unipoly_pool_blocks(), stacked + 1);
    // A new set-up empties the stack, since its blocks have the old capacity. It also restores the
    // value the fixture starts with.
    hilbert_setup(4);
    EXPECT_EQ(unipoly_pool_blocks(), 0);
}

/* --- numerators of monomial ideals ------------------------------------------------------- */

struct numerator_case {
    const char *name;
    int n;
    monomials generators;
    // Dense coefficients from t^0 up to the degree, with no trailing zeros.
    std::vector<int64_t> expected;
};

TEST_F(Hilbert, KnownNumerators)
{
    // In the non-minimal case x divides x^2 y, so the second generator changes nothing and 1 - t
    // is left. A constant generator makes the quotient zero, and hence the numerator {0}, while an
    // empty list leaves it at 1.
    const numerator_case cases[] = {
        {"maximal ideal from the table", 3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, -3, 3, -1}},
        {"two pure powers", 2, {{2, 0}, {0, 3}}, {1, 0, -1, -1, 0, 1}},
        {"one mixed term meeting a pure power", 2, {{2, 0}, {1, 1}}, {1, 0, -2, 1}},
        {"non-minimal input", 2, {{1, 0}, {2, 1}}, {1, -1}},
        {"repeated generators", 2, {{1, 1}, {1, 1}, {2, 0}}, {1, 0, -2, 1}},
        {"a constant gives the whole ring", 2, {{1, 1}, {0, 0}}, {0}},
        {"no generators", 2, {}, {1}},
        /* closed product: [(1 - t^3) - t^2 (1 - t^2)] (1 - t^2) for x^3, xy, zw */
        {"coprime mixed terms", 4, {{3, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}}, {1, 0, -2, -1, 2, 1, -1}},
    };
    for (const auto &c : cases) EXPECT_EQ(numerator(c.generators, c.n), c.expected) << c.name;
}

/* The same ideal reaches the group split, the pivot split and the closed product
 * depending on the number of indeterminates; all must agree with the Taylor sum. */
TEST_F(Hilbert, EveryPathAgreesWithTheTaylorSum)
{
    for (int n : {15, 16}) {
        monomials rows;
        // These four rows form a chain through indeterminates 0 to 4 and the next four one through
        // 6 to 11. The chains share no indeterminate, so the ideal splits into two independent
        // groups.
        for (int k = 0; k < 4; k++) rows.push_back(product(n, {{k, 1 + k % 2}, {k + 1, 1}}));
        for (int k = 6; k < 10; k++) rows.push_back(product(n, {{k, 2}, {k + 1, 1}, {k + 2, 1}}));
        EXPECT_EQ(numerator(rows, n), taylor_numerator(rows, n)) << n << " indeterminates";
    }
    // A fixed seed makes each run produce the same ideals, so a failing round number can be
    // reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 40; round++) {
        // n runs from 3 to 8 and count from 2 to 12, which keeps the subset sum small.
        int n = 3 + round % 6, count = 2 + round % 11;
        monomials rows;
        for (int g = 0; g < count; g++) {
            std::vector<int> row(n);
            // About one exponent in five is nonzero, so a whole row can be zero. Such a row is the
            // constant 1, and both sides must then give {0}.
            for (int &e : row) e = random() % 4 == 0 ? (int)(random() % 5) : 0;
            // Each third round forces a positive exponent into each row, so those rounds have no
            // constant generator.
            if (round % 3 == 0) row[random() % n] += 1 + random() % 3;
            rows.push_back(row);
        }
        EXPECT_EQ(numerator(rows, n), taylor_numerator(rows, n)) << "round " << round;
    }
}

TEST_F(Hilbert, PivotExponentsAroundOneHundredTwenty)
{
    // For e = 120 the generators are x^125, x^120 y, x^119 z^2, x^2 y^3 z and y z^4. The large
    // exponents of x lie close together, so they have to be told apart exactly.
    for (int e : {119, 120, 121}) {
        monomials rows = {power(3, 0, e + 5), product(3, {{0, e}, {1, 1}}), product(3, {{0, e - 1}, {2, 2}}),
                          product(3, {{0, 2}, {1, 3}, {2, 1}}), product(3, {{1, 1}, {2, 4}})};
        EXPECT_EQ(numerator(rows, 3), taylor_numerator(rows, 3)) << e;
    }
}

TEST_F(Hilbert, PurePowersInTheFirstItemCount)
{
    // Here item 0 is filled directly, with indeterminates counted from 1. Of x^4 and x^2 only x^2
    // matters, as it divides the other; with z this gives degree 2 + 1 and support 2.
    MTList *list = mtlist_new(0, 3);
    mterm_add_pure_power(1, 4, list->items[0]);
    mterm_add_pure_power(1, 2, list->items[0]);   /* the smaller exponent stays */
    mterm_add_pure_power(3, 1, list->items[0]);
    EXPECT_EQ(mterm_degree(list->items[0]), 3);
    EXPECT_EQ(mterm_support_len(list->items[0]), 2);
    int *xy = test_pp({1, 1, 0});
    mtlist_append(list, mterm_from_pp(xy));
    pp_free(xy);
    // The pure powers x^2 and z are already gathered in item 0, and xy is the one mixed term. The
    // result is (1 - 2t^2 + t^3)(1 - t) = 1 - t - 2t^2 + 3t^3 - t^4.
    unipoly *p = hilbert_numerator(list);
    EXPECT_EQ(coeffs_of(p), taylor_numerator({{2, 0, 0}, {0, 0, 1}, {1, 1, 0}}, 3));
    unipoly_free(p);
}

TEST_F(Hilbert, HugeDegreesAreRefusedBeforeAllocation)
{
    // The numerator could reach degree 2^23 + 2^23 + 1 = 16777217. The call is made directly
    // because the numerator helper would count the null as a failure.
    EXPECT_EQ(hilbert_numerator_sized(list_of({{1 << 23, 0}, {0, (1 << 23) + 1}}, 2)), nullptr);
    EXPECT_EQ(take_pending_error().code, "TOO_BIG");
    // (1 - t^65536)(1 - t) has degree 65537, hence 65538 coefficients counting t^0.
    EXPECT_EQ(numerator({{1 << 16, 0}, {0, 1}}, 2).size(), (size_t)(1 << 16) + 2);
}

TEST_F(Hilbert, InterruptedNumeratorsReportAndFreeTheirWork)
{
    monomials rows;
    for (int k = 0; k < 30; k++) rows.push_back(product(12, {{k % 12, 1 + k % 3}, {(k * 5 + 1) % 12, 1}, {(k * 7 + 3) % 12, 2}}));
    // The flag is raised before the call, so the outcome does not depend on timing.
    interrupt_flag = 1;
    EXPECT_EQ(hilbert_numerator_sized(list_of(rows, 12)), nullptr);
    // The flag is global and must be lowered by hand, or the later computations would stop too.
    interrupt_flag = 0;
    EXPECT_EQ(take_pending_error().code, "INTERRUPTED");
    ring *one = test_ring(CHAR_Q, "T");
    ivec_array *w = ivec_array_new(1);
    w->rows[0] = ivec_new(12);
    // Weight vectors are indexed from 1. All weights are one, so this grading is the ordinary
    // degree.
    for (int j = 1; j <= 12; j++) w->rows[0][j] = 1;
    poly *p = nullptr;
    interrupt_flag = 1;
    EXPECT_FALSE(hilbert_numerator_multigraded(list_of(rows, 12), w, one, &p));
    interrupt_flag = 0;
    EXPECT_EQ(take_pending_error().code, "INTERRUPTED");
    std::vector<int64_t> after = numerator(rows, 12);   /* the next computation is whole */
    ASSERT_FALSE(after.empty());
    // No generator is constant, so only the empty subset contributes at degree 0 and the first
    // coefficient must be 1.
    EXPECT_EQ(after[0], 1);
    ivec_array_free(w);
    ring_release(one);
}

/* --- several gradings --------------------------------------------------------------------- */

static ivec_array *weight_rows(std::vector<std::vector<int>> rows)
{
    ivec_array *w = ivec_array_new((int)rows.size());
    for (size_t r = 0; r < rows.size(); r++) {
        w->rows[r] = ivec_new((int)rows[r].size());
        // Moves the 0-based input to the 1-based weight vector. There is one row per grading and
        // one entry per indeterminate.
        for (size_t j = 0; j < rows[r].size(); j++) w->rows[r][j + 1] = rows[r][j];
    }
    return w;
}

/* The terms of a numerator as "c[e1, ..]" in the ring's order; the polynomial is freed. */
static std::string terms_text(poly *p, ring *series)
{
    std::string text;
    for (term *t = p; t; t = t->next) {
        // Each coefficient is converted from a copy, so the polynomial is still whole when
        // poly_free takes it.
        text += (text.empty() ? "" : " ") + std::to_string(coeff_to_int(coeff_copy(t->c, series), series)) + "[";
        for (int k = 1; k <= series->nvars; k++) text += (k > 1 ? "," : "") + std::to_string(t->pp[k]);
        text += "]";
    }
    poly_free(p, series);
    return text;
}

static std::string mv_numerator(const monomials &rows, int n, std::vector<std::vector<int>> weights, ring *series)
{
    ivec_array *w = weight_rows(weights);
    // If the call fails without setting p, the text comes out empty and the comparison fails as
    // well.
    poly *p = nullptr;
    EXPECT_TRUE(hilbert_numerator_multigraded(list_of(rows, n), w, series, &p));
    ivec_array_free(w);
    return terms_text(p, series);
}

TEST_F(Hilbert, MultigradedNumerators)
{
    ring *one = test_ring(CHAR_Q, "T"), *two = test_ring(CHAR_Z, "ST");
    EXPECT_EQ(mv_numerator({{2, 0}, {1, 1}}, 2, {{1, 1}}, one), "1[3] -2[2] 1[0]");
    // The first row counts x in S and the second counts y in T. So x^2 becomes S^2, xy becomes S
    // T, and their lcm x^2 y becomes S^2 T with sign +.
    EXPECT_EQ(mv_numerator({{2, 0}, {1, 1}}, 2, {{1, 0}, {0, 1}}, two), "1[2,1] -1[2,0] -1[1,1] 1[0,0]");
    /* a pure power outside every mixed term is its own factor (1 - S T) */
    EXPECT_EQ(mv_numerator({{0, 0, 1}, {2, 0, 0}, {1, 1, 0}}, 3, {{1, 1, 1}, {0, 0, 1}}, two),
              "-1[4,1] 2[3,1] 1[3,0] -2[2,0] -1[1,1] 1[0,0]");
    ring_release(one);
    ring_release(two);
}

/* With one row of ones the multigraded numerator is the univariate one, on every path. */
TEST_F(Hilbert, OneRowOfOnesGivesTheUnivariateNumerator)
{
    ring *one = test_ring(CHAR_Q, "T");
    std::mt19937 random(11);
    for (int round = 0; round < 20; round++) {
        // n runs from 6 to 17, so both sides of the step from 15 to 16 indeterminates are covered,
        // and count goes from 3 to 16.
        int n = 6 + round % 12, count = 3 + round % 14;
        monomials rows;
        for (int g = 0; g < count; g++) {
            std::vector<int> row(n, 0);
            // Two to four draws per row may hit the same indeterminate and add up, but no row is
            // left constant.
            for (int k = 0; k < 2 + g % 3; k++) row[random() % n] += 1 + random() % 3;
            rows.push_back(row);
        }
        std::vector<int64_t> uni = numerator(rows, n);
        ivec_array *w = weight_rows({std::vector<int>(n, 1)});
        poly *p = nullptr;
        ASSERT_TRUE(hilbert_numerator_multigraded(list_of(rows, n), w, one, &p));
        ivec_array_free(w);
        std::vector<int64_t> multi(uni.size(), 0);
        for (term *t = p; t; t = t->next) {
            coeff c = coeff_copy(t->c, one);
            // This stops the test before a term of too high a degree would be written past the end
            // of multi.
            ASSERT_LT(t->pp[1], (int)multi.size());
            multi[t->pp[1]] = coeff_to_int(c, one);
        }
        poly_free(p, one);
        EXPECT_EQ(multi, uni) << "round " << round;
    }
    ring_release(one);
}

/* --- series values -------------------------------------------------------------------------- */

TEST_F(Hilbert, SeriesValuesAreValidatedWhenRead)
{
    // A value is a pair: numerator entries of a coefficient and a one-element exponent list, then
    // the denominator lists. Equal exponents are added, so t^3 + 1 - t^3 has degree 0. The degree
    // is compared only for valid values.
    struct { const char *name, *value; bool valid; int degree; } cases[] = {
        {"plain", "[[[1, [0i]], [-1i, [2i]]], [[1i], [1i]]]", true, 2},
        {"any order, repeated exponents added", "[[[1, [2i]], [1, [0i]], [-2, [2i]]], [[1i], [1i]]]", true, 2},
        {"cancelling pairs", "[[[1, [3i]], [1, [0i]], [-1, [3i]]], [[1i], [1i]]]", true, 0},
        {"empty numerator", "[[], [[1i], [1i]]]", true, 0},
        {"negative exponent", "[[[1, [-1i]]], [[1i], [1i]]]", false, 0},
        {"coefficient not an integer", "[[[1/2, [0i]]], [[1i], [1i]]]", false, 0},
        {"two exponents", "[[[1, [0i, 1i]]], [[1i], [1i]]]", false, 0},
        {"denominator too short", "[[[1, [0i]]], [[1i]]]", false, 0},
        {"denominator entry not a list", "[[[1, [0i]]], [1i, [1i]]]", false, 0},
        {"weight zero", "[[[1, [0i]]], [[0i], [1i]]]", false, 0},
        {"not a pair", "[[[1, [0i]]]]", false, 0},
    };
    for (const auto &c : cases) {
        object *value = val(std::string(c.value));
        ASSERT_EQ(value->type, OBJ_LIST) << c.name;
        // The 2 is the number of denominator entries required, which is why a single entry is
        // refused.
        SpPoly *s = sppoly_from_object((const olist *)value->value, 2);
        EXPECT_EQ(s != nullptr, c.valid) << c.name;
        if (s) {
            // A numerator that was read is held in big integers even when its coefficients are
            // tiny; only the empty one stays small.
            EXPECT_EQ(unipoly_is_mpz(s->num), std::string(c.name) != "empty numerator") << c.name;
            EXPECT_EQ(s->num->degree, c.degree) << c.name;
        } else {
            EXPECT_EQ(take_pending_error().code, "BAD_PARAMS") << c.name;
        }
        sppoly_free(s);
        object_release(value);
    }
}

TEST_F(Hilbert, SeriesValuesReadBackToTheSameNumerator)
{
    SpPoly *s = sppoly_alloc();
    // (1-t)^38 has coefficients up to C(38,19) = 35345263800, so the trip through a value must
    // carry more than 32 bits.
    s->num = MultByOneMinusXExp(unipoly_one_minus_x_pow(35, 38), 3);
    ring *r = test_ring(CHAR_Q, "xy");
    s->den = ring_weights_to_lists(r);
    // The value does not take over s, which is compared and freed below while the value is
    // released on its own.
    object *value = sppoly_to_object(s);
    SpPoly *back = sppoly_from_object((const olist *)value->value, 2);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(unipoly_equal(back->num, s->num));
    SpPoly *copy = sppoly_copy(back);
    EXPECT_TRUE(unipoly_equal(copy->num, s->num));
    for (SpPoly *p : {s, back, copy}) sppoly_free(p);
    object_release(value);
    ring_release(r);
}

/* --- against another system ------------------------------------------------------------------ */

struct poincare_case {
    std::string name;
    int n = 0;
    std::vector<std::vector<int>> weights;
    monomials generators;
    std::vector<std::vector<int64_t>> terms;   /* coefficient, then the exponents, sorted */
};

// The file is read as whitespace-separated tokens: a marker, the name, n, the three counts, then
// weights, generators and terms. A file that cannot be opened gives an empty list, which the
// caller's count check catches.
static std::vector<poincare_case> read_poincare_cases(void)
{
    std::ifstream in(std::string(ALGEBRA_TEST_DATA) + "/hilbert/poincare.txt");
    std::vector<poincare_case> cases;
    std::string line;
    auto numbers = [&](size_t count) {
        std::vector<int64_t> v(count);
        for (auto &x : v) in >> x;
        return v;
    };
    while (in >> line) {
        if (line[0] == '#') {
            // Only the first token of the comment has been consumed, so the rest of its line is
            // dropped before the next marker is read.
            std::getline(in, line);
            continue;
        }
        poincare_case c;
        int rows, gens, terms;
        in >> c.name >> c.n >> rows >> gens >> terms;
        for (int r = 0; r < rows; r++) {
            auto v = numbers(c.n);
            c.weights.push_back(std::vector<int>(v.begin(), v.end()));
        }
        for (int g = 0; g < gens; g++) {
            auto v = numbers(c.n);
            c.generators.push_back(std::vector<int>(v.begin(), v.end()));
        }
        for (int t = 0; t < terms; t++) c.terms.push_back(numbers(1 + rows));
        cases.push_back(c);
    }
    return cases;
}

/* Sorted [coefficient, exponents] of a numerator polynomial; the polynomial is freed. */
static std::vector<std::vector<int64_t>> sorted_terms(poly *p, ring *series)
{
    std::vector<std::vector<int64_t>> terms;
    for (term *t = p; t; t = t->next) {
        std::vector<int64_t> row = {coeff_to_int(coeff_copy(t->c, series), series)};
        for (int k = 1; k <= series->nvars; k++) row.push_back(t->pp[k]);
        terms.push_back(row);
    }
    poly_free(p, series);
    // Sorts by exponents alone, leaving out the coefficient in front. For 1 - 2t^2 + t^3 the rows
    // become {1, 0}, {-2, 2}, {1, 3}.
    std::sort(terms.begin(), terms.end(), [](const auto &a, const auto &b) {
        return std::vector<int64_t>(a.begin() + 1, a.end()) < std::vector<int64_t>(b.begin() + 1, b.end());
    });
    return terms;
}

/* The univariate numerator of a weighted grading from exponents times weights, and the
 * multigraded numerator from true exponents, both as the other system has them. */
TEST_F(Hilbert, NumeratorsAgreeWithMacaulay2)
{
    std::vector<poincare_case> cases = read_poincare_cases();
    ASSERT_EQ(cases.size(), 320u);
    // The index is the number of gradings, and each ring has that many indeterminates. Slot 0 is
    // only a filler.
    ring *series[4] = {nullptr, test_ring(CHAR_Z, "T"), test_ring(CHAR_Z, "ST"), test_ring(CHAR_Q, "STU")};
    for (const auto &c : cases) {
        int k = (int)c.weights.size();
        ivec_array *w = weight_rows(c.weights);
        poly *p = nullptr;
        ASSERT_TRUE(hilbert_numerator_multigraded(list_of(c.generators, c.n), w, series[k], &p)) << c.name;
        ivec_array_free(w);
        EXPECT_EQ(sorted_terms(p, series[k]), c.terms) << c.name;
        // The univariate numerator has a single degree, so only cases with one grading go on.
        if (k != 1) continue;
        monomials stored = c.generators;
        // Multiplying exponents by weights turns weighted degree into plain degree: x^2 with
        // weight 3 is stored as x^6. The lcm is a maximum per indeterminate, so it scales in the
        // same way.
        for (auto &g : stored)
            for (int j = 0; j < c.n; j++) g[j] *= c.weights[0][j];
        std::vector<int64_t> dense = numerator(stored, c.n);
        std::vector<std::vector<int64_t>> uni;
        // Walking up the degrees and skipping zeros yields the same sorted pairs as the file, so
        // no sort is needed.
        for (size_t d = 0; d < dense.size(); d++)
            if (dense[d]) uni.push_back({dense[d], (int64_t)d});
        EXPECT_EQ(uni, c.terms) << c.name;
    }
    for (ring *r : series) ring_release(r);
}

/* A PSERIES value owns its series: duplicates are deep, release frees, printing shows it. */
TEST_F(Hilbert, SeriesValuesOwnTheirRecord)
{
    SpPoly *s = sppoly_alloc();
    s->num = unipoly_one_minus_x_pow(3, 0);
    s->den = olist_new(0);
    object *value = object_new(OBJ_PSERIES, nullptr, nullptr);
    // From here the object owns s, so the test frees it only through object_release.
    object_set_value(value, (intptr_t)s);
    object *copy = object_duplicate(value);
    const SpPoly *t = (const SpPoly *)copy->value;
    ASSERT_NE(t, s);
    EXPECT_TRUE(unipoly_equal(t->num, s->num));
    node *tree = object_to_node(copy);
    ASSERT_NE(tree, nullptr);
    EXPECT_GT(tree->count, 0);
    node_free(tree);
    // Both objects are released, so a shared record would be freed twice.
    object_release(value);
    object_release(copy);
}
