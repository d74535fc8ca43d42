// Tests of the high-degree products and remainders over Z/(p) against schoolbook
// arithmetic, on random polynomials from a fixed seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "exact/dupff_fast.h"
#include "exact/ff.h"

static std::vector<FFelem> naive_mul(const std::vector<FFelem> &f, const std::vector<FFelem> &g, uint32_t p)
{
    std::vector<FFelem> out(f.size() + g.size() - 1, 0);
    for (size_t i = 0; i < f.size(); i++)
        for (size_t j = 0; j < g.size(); j++) out[i + j] = (FFelem)((out[i + j] + (uint64_t)f[i] * g[j]) % p);
    return out;
}

static std::vector<FFelem> random_poly(int n, uint32_t p, bool top_nonzero)
{
    std::vector<FFelem> c(n);
    for (FFelem &x : c) x = (FFelem)(rand() % p);
    if (top_nonzero && c.back() == 0) c.back() = 1;
    return c;
}

/* Sizes around the packing's limb boundaries, the largest primes and p = 2. */
TEST(dupff_fast, products_and_remainders_match_schoolbook)
{
    srand(3);
    for (uint32_t p : {2u, 3u, 101u, 32003u, 46337u}) {
        FF F = FFctor(p);
        FFselect(F);
        for (int round = 0; round < 12; round++) {
            SCOPED_TRACE("p " + std::to_string(p) + " round " + std::to_string(round));
            int nf = 1 + rand() % 300, ng = 1 + rand() % 300;
            std::vector<FFelem> f = random_poly(nf, p, true), g = random_poly(ng, p, true);
            if (round == 0) for (FFelem &x : f) x = p - 1;       /* the largest sums */
            std::vector<FFelem> prod(nf + ng - 1);
            FFpoly_mul_fast(prod.data(), f.data(), nf, g.data(), ng);
            EXPECT_EQ(prod, naive_mul(f, g, p));
            /* a = q m + r with deg r < deg m, checked by rebuilding a */
            int dm = 1 + rand() % 200;
            std::vector<FFelem> m = random_poly(dm + 1, p, true), r(dm);
            FFpoly_rem_fast(r.data(), prod.data(), (int)prod.size() - 1, m.data(), dm);
            std::vector<FFelem> diff(prod);
            for (int i = 0; i < dm && i < (int)diff.size(); i++) diff[i] = (FFelem)((diff[i] + p - r[i]) % p);
            /* diff must be a multiple of m: reduce it by schoolbook division */
            FFelem inv = FFdiv(1, m[dm]);
            for (int i = (int)diff.size() - 1; i >= dm; i--) {
                FFelem c = (FFelem)((uint64_t)diff[i] * inv % p);
                for (int j = 0; j <= dm; j++) diff[i - dm + j] = (FFelem)((diff[i - dm + j] + (uint64_t)(p - c) * m[j]) % p);
            }
            for (int i = 0; i < dm && i < (int)diff.size(); i++) EXPECT_EQ(diff[i], 0u) << "coefficient " << i;
        }
        FFdtor(F);
    }
}
