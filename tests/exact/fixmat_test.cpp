// Tests of fixed-width integer matrices: every word operation against GNU MP on random
// and extreme values of each width.
#include <gtest/gtest.h>

#include <vector>

#include "exact/fixmat.h"

namespace {

struct big {
    mpz_t z;
    big() { mpz_init(z); }
    ~big() { mpz_clear(z); }
    big(const big &) = delete;
    big &operator=(const big &) = delete;
};

/* Values within the invariant of `limbs` words: random sizes, and the extremes. */
struct value_source {
    gmp_randstate_t state;
    explicit value_source(unsigned long seed) { gmp_randinit_default(state); gmp_randseed_ui(state, seed); }
    ~value_source() { gmp_randclear(state); }

    /* the invariant: -2^room <= x < 2^room; narrow values have |x| < 2^(64 (limbs - 1) - 1) */
    static unsigned long room(int limbs) { return 64ul * (limbs - 1) + 30; }
    static unsigned long narrow_room(int limbs) { return 64ul * (limbs - 1) - 1; }

    void random(mpz_ptr x, int limbs, bool narrow = false)
    {
        mpz_urandomb(x, state, gmp_urandomm_ui(state, narrow ? narrow_room(limbs) : room(limbs)) + 1);
        if (gmp_urandomb_ui(state, 1)) mpz_neg(x, x);
    }
    /* 0, 1, +-2^63, +-(2^64 - 1), the two ends of the range and -1, each taken as
     * the end of the range when the range is smaller */
    static void extreme(mpz_ptr x, int limbs, int which)
    {
        mpz_set_ui(x, 0);
        switch (which) {
        case 0: break;
        case 1: case 8: mpz_set_ui(x, 1); break;
        case 2: case 3: mpz_setbit(x, 63); break;
        case 4: case 5: mpz_set_ui(x, ~0ul); break;
        case 6: mpz_setbit(x, room(limbs)); mpz_sub_ui(x, x, 1); break;
        default: mpz_setbit(x, room(limbs)); break; /* as -2^room, the most negative */
        }
        if (mpz_sizeinbase(x, 2) > room(limbs) && which != 7) {
            mpz_set_ui(x, 0);
            mpz_setbit(x, room(limbs));
            mpz_sub_ui(x, x, 1);
        }
        if (which == 3 || which == 5 || which == 7 || which == 8) mpz_neg(x, x);
    }
    static const int extremes = 9;
};

int fits_invariant(mpz_srcptr x, int limbs)
{
    big bound;
    mpz_setbit(bound.z, value_source::room(limbs));
    if (mpz_cmp(x, bound.z) >= 0) return 0;
    mpz_neg(bound.z, bound.z);
    return mpz_cmp(x, bound.z) >= 0;
}

std::vector<fixlimb> words_of(mpz_srcptr x, int limbs)
{
    std::vector<fixlimb> w(limbs);
    fixmat_set_mpz(w.data(), x, limbs);
    return w;
}

std::string text_of(const fixlimb *x, int limbs)
{
    big z;
    fixmat_get_mpz(z.z, x, limbs);
    char *s = mpz_get_str(nullptr, 10, z.z);
    std::string t(s);
    free(s);
    return t;
}

std::string text_of(mpz_srcptr x)
{
    char *s = mpz_get_str(nullptr, 10, x);
    std::string t(s);
    free(s);
    return t;
}

/* fixmat_fdiv(a, b) against mpz_fdiv_qr: the same quotient and remainder when the
 * quotient fits a signed word, a refusal otherwise. */
void expect_fdiv(mpz_srcptr a, mpz_srcptr b, int limbs)
{
    big q, r;
    mpz_fdiv_qr(q.z, r.z, a, b);
    std::vector<fixlimb> wa = words_of(a, limbs), wb = words_of(b, limbs), wr(limbs);
    int64_t quot = 0;
    const int ok = fixmat_fdiv(&quot, wr.data(), wa.data(), wb.data(), limbs);
    SCOPED_TRACE(testing::Message() << text_of(a) << " fdiv " << text_of(b) << " in " << limbs << " words");
    ASSERT_EQ(ok, mpz_fits_slong_p(q.z));
    if (!ok) return;
    EXPECT_EQ(quot, mpz_get_si(q.z));
    EXPECT_EQ(text_of(wr.data(), limbs), text_of(r.z));
}

}  // namespace

TEST(fixmat, conversions_round_trip_and_widen)
{
    value_source source(7);
    for (int limbs = FIXMAT_MIN_LIMBS; limbs <= FIXMAT_MAX_LIMBS; limbs++) {
        fixmat M;
        fixmat_init(M, 3, 5);
        while (M.limbs < limbs) ASSERT_TRUE(fixmat_widen(M));
        std::vector<std::string> texts;
        big x;
        for (int e = 0; e < 15; e++) {
            if (e < value_source::extremes) value_source::extreme(x.z, limbs, e);
            else source.random(x.z, limbs);
            if (e != 7) { ASSERT_LE(fixmat_limbs_for(x.z), limbs) << text_of(x.z); }
            fixmat_set_mpz(fixmat_entry(M, e / 5, e % 5), x.z, limbs);
            EXPECT_TRUE(fixmat_fits(fixmat_entry(M, e / 5, e % 5), limbs));
            texts.push_back(text_of(x.z));
        }
        EXPECT_EQ(fixmat_widen(M), limbs < FIXMAT_MAX_LIMBS);
        for (int e = 0; e < 15; e++) EXPECT_EQ(text_of(fixmat_entry(M, e / 5, e % 5), M.limbs), texts[e]);
    }
}

TEST(fixmat, negation_and_comparison_of_absolute_values)
{
    value_source source(11);
    for (int limbs = FIXMAT_MIN_LIMBS; limbs <= FIXMAT_MAX_LIMBS; limbs++)
        for (int t = 0; t < 200; t++) {
            big a, b;
            if (t < value_source::extremes * value_source::extremes) {
                value_source::extreme(a.z, limbs, t % value_source::extremes);
                value_source::extreme(b.z, limbs, t / value_source::extremes);
            } else {
                source.random(a.z, limbs);
                source.random(b.z, limbs);
            }
            std::vector<fixlimb> wa = words_of(a.z, limbs), wb = words_of(b.z, limbs);
            const int c = mpz_cmpabs(a.z, b.z);
            EXPECT_EQ(fixmat_cmpabs(wa.data(), wb.data(), limbs), (c > 0) - (c < 0)) << text_of(a.z) << " " << text_of(b.z);
            mpz_neg(a.z, a.z);
            EXPECT_EQ(fixmat_negate(wa.data(), 1, limbs), fits_invariant(a.z, limbs));
            EXPECT_EQ(text_of(wa.data(), limbs), text_of(a.z));
        }
}

TEST(fixmat, submul_is_exact_and_tells_when_the_result_outgrows)
{
    value_source source(13);
    const int64_t multipliers[] = {0, 1, -1, 2, -3, INT64_MAX, INT64_MIN, INT64_MIN + 1, 1ll << 40};
    for (int limbs = FIXMAT_MIN_LIMBS; limbs <= FIXMAT_MAX_LIMBS; limbs++)
        for (int t = 0; t < 300; t++) {
            big r, p, expected, factor;
            source.random(r.z, limbs);
            const int64_t q = t < 9 * 4       ? multipliers[t % 9]
                              : t % 2 == 0 ? (int64_t)gmp_urandomb_ui(source.state, 64)
                                           : (int64_t)gmp_urandomb_ui(source.state, 33) - (1ll << 32) + 1;
            /* beyond 2^32 the contract wants a narrow p */
            const bool narrow = q >= 1ll << 32 || q <= -(1ll << 32);
            if (t < value_source::extremes && !narrow) value_source::extreme(p.z, limbs, t);
            else source.random(p.z, limbs, narrow);
            mpz_set_si(factor.z, q);
            mpz_mul(expected.z, factor.z, p.z);
            mpz_sub(expected.z, r.z, expected.z);
            /* two entries in a row, so that a carry cannot leak from one to the next */
            std::vector<fixlimb> wr = words_of(r.z, limbs), wp = words_of(p.z, limbs);
            wr.insert(wr.end(), wr.begin(), wr.end());
            wp.insert(wp.end(), wp.begin(), wp.end());
            if (narrow) { ASSERT_TRUE(fixmat_narrow(wp.data(), 2, limbs)); }
            const int fit = fixmat_submul(wr.data(), wp.data(), q, 2, limbs);
            SCOPED_TRACE(testing::Message() << text_of(r.z) << " - " << q << " * " << text_of(p.z));
            EXPECT_EQ(text_of(wr.data(), limbs), text_of(expected.z));
            EXPECT_EQ(text_of(wr.data() + limbs, limbs), text_of(expected.z));
            EXPECT_EQ(fit, fits_invariant(expected.z, limbs));
        }
}

/* Quotients of every size, from 0 to beyond a word, with both signs of the dividend,
 * and the quotients at the edges of a signed word. */
TEST(fixmat, floor_division_agrees_with_gnu_mp)
{
    value_source source(17);
    for (int limbs = FIXMAT_MIN_LIMBS; limbs <= FIXMAT_MAX_LIMBS; limbs++) {
        const unsigned long room = value_source::room(limbs);
        for (int t = 0; t < 400; t++) {
            big a, b;
            source.random(a.z, limbs);
            const unsigned long bits = mpz_sizeinbase(a.z, 2), gap = gmp_urandomm_ui(source.state, 80);
            mpz_urandomb(b.z, source.state, bits > gap + 1 ? bits - gap : 1 + gmp_urandomm_ui(source.state, room));
            mpz_add_ui(b.z, b.z, 1);
            expect_fdiv(a.z, b.z, limbs);
        }
        /* a = q b + r for the quotients around the ends of a word and the estimate's reach */
        const char *quotients[] = {"9223372036854775807", "9223372036854775808", "-9223372036854775808",
                                   "-9223372036854775809", "1099511627776", "-1099511627777", "2147483648",
                                   "-2147483649", "1", "-1", "0"};
        for (const char *text : quotients)
            for (int t = 0; t < 12; t++) {
                big q, b, a, r;
                mpz_set_str(q.z, text, 10);
                mpz_urandomb(b.z, source.state, 1 + gmp_urandomm_ui(source.state, room > 66 ? room - 65 : 1));
                mpz_add_ui(b.z, b.z, 1);
                mpz_urandomm(r.z, source.state, b.z);
                if (t % 3 == 0) mpz_set_ui(r.z, 0);
                if (t % 3 == 1) mpz_sub_ui(r.z, b.z, 1);
                mpz_mul(a.z, q.z, b.z);
                mpz_add(a.z, a.z, r.z);
                if (!fits_invariant(a.z, limbs)) continue;
                expect_fdiv(a.z, b.z, limbs);
            }
        for (int x = 0; x < value_source::extremes; x++)
            for (int y : {1, 2, 4, 6}) {
                big a, b;
                value_source::extreme(a.z, limbs, x);
                value_source::extreme(b.z, limbs, y);
                expect_fdiv(a.z, b.z, limbs);
            }
    }
}

/* Runs of up to 40 terms, with multipliers of both signs summing below the bound, over
 * more entries than one chunk of sums. */
TEST(fixmat, sums_of_products_are_exact)
{
    value_source source(19);
    const int entries = 21;
    for (int limbs = FIXMAT_MIN_LIMBS; limbs <= FIXMAT_MAX_LIMBS; limbs++)
        for (int t = 0; t < 40; t++) {
            const int terms = 1 + t;
            std::vector<std::vector<fixlimb>> rows(terms);
            std::vector<const fixlimb *> p(terms);
            std::vector<int64_t> q(terms);
            std::vector<fixlimb> r;
            std::vector<std::string> expected;
            int64_t total = 0;
            int all_fit = 1;
            for (int s = 0; s < terms; s++) {
                const int64_t left = FIXMAT_SUM_BOUND - 1 - total;
                q[s] = (int64_t)gmp_urandomm_ui(source.state, (unsigned long)(left < 4 ? 1 : left / 2));
                if (gmp_urandomb_ui(source.state, 1)) q[s] = -q[s];
                total += q[s] < 0 ? -q[s] : q[s];
            }
            for (int e = 0; e < entries; e++) {
                big x, factor, product;
                source.random(x.z, limbs);
                std::vector<fixlimb> w = words_of(x.z, limbs);
                r.insert(r.end(), w.begin(), w.end());
                for (int s = 0; s < terms; s++) {
                    big y;
                    if (e < value_source::extremes) value_source::extreme(y.z, limbs, (e + s) % value_source::extremes);
                    else source.random(y.z, limbs);
                    std::vector<fixlimb> wy = words_of(y.z, limbs);
                    rows[s].insert(rows[s].end(), wy.begin(), wy.end());
                    mpz_set_si(factor.z, q[s]);
                    mpz_mul(product.z, factor.z, y.z);
                    mpz_sub(x.z, x.z, product.z);
                }
                expected.push_back(text_of(x.z));
                all_fit &= fits_invariant(x.z, limbs);
            }
            for (int s = 0; s < terms; s++) p[s] = rows[s].data();
            EXPECT_EQ(fixmat_submul_sum(r.data(), p.data(), q.data(), terms, entries, limbs), all_fit);
            for (int e = 0; e < entries; e++)
                EXPECT_EQ(text_of(r.data() + e * limbs, limbs), expected[e]) << terms << " terms in " << limbs << " words";
        }
}
