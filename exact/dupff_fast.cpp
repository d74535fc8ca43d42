// Products and remainders of dense polynomials over the current prime field at high
// degree: Kronecker substitution into GNU MP's multiplication, and division by a power
// series inverse of the reversed divisor. Exact, so their results are the schoolbook ones.
#include "exact/dupff_fast.h"

#include <cstdlib>
#include <cstring>
#include <gmp.h>
#include <new>
#include <vector>

#include "exact/alloc.h"
#include "exact/ff.h"
#include "exact/poll.h"

static_assert(GMP_NUMB_BITS == 64, "the packing below fills 64-bit limbs");

static int bit_length(uint64_t v)
{
    int b = 0;
    for (; v != 0; v >>= 1) b++;
    return b;
}

/* Coefficients packed into slots of b bits, coefficient 0 in the lowest slot. */
static void pack(mp_limb_t *limbs, size_t nlimbs, const FFelem *c, int n, int b)
{
    memset(limbs, 0, nlimbs * sizeof(mp_limb_t));
    for (int i = 0; i < n; i++) {
        if (c[i] == 0) continue;
        uint64_t bit = (uint64_t)i * (uint64_t)b;
        size_t w = bit / 64;
        int s = (int)(bit % 64);
        limbs[w] |= (mp_limb_t)c[i] << s;
        if (s + b > 64 && s != 0) limbs[w + 1] |= (mp_limb_t)c[i] >> (64 - s);
    }
}

static void mul_fast(FFelem *out, const FFelem *f, int nf, const FFelem *g, int ng)
{
    if (nf < ng) { const FFelem *t = f; f = g; g = t; int n = nf; nf = ng; ng = n; }
    const uint32_t p = FF_current.p;
    const int b = 2 * bit_length(p - 1) + bit_length((uint64_t)ng);
    const size_t lf = ((size_t)nf * b + 63) / 64 + 1, lg = ((size_t)ng * b + 63) / 64 + 1;
    std::vector<mp_limb_t> F(lf), G(lg), P(lf + lg);
    pack(F.data(), lf, f, nf, b);
    pack(G.data(), lg, g, ng, b);
    if (ng == nf && f == g) mpn_sqr(P.data(), F.data(), (mp_size_t)lf);
    else mpn_mul(P.data(), F.data(), (mp_size_t)lf, G.data(), (mp_size_t)lg);
    const uint64_t mask = b == 64 ? ~(uint64_t)0 : (((uint64_t)1 << b) - 1);
    for (int i = 0; i < nf + ng - 1; i++) {
        uint64_t bit = (uint64_t)i * (uint64_t)b;
        size_t w = bit / 64;
        int s = (int)(bit % 64);
        uint64_t v = P[w] >> s;
        if (s != 0 && s + b > 64) v |= P[w + 1] << (64 - s);
        out[i] = (FFelem)((v & mask) % p);
    }
}

/* out[0..k-1] := the inverse of the power series a[0..na-1] (a[0] non-zero) modulo x^k,
 * by Newton's iteration: each step doubles the precision with two products. */
static void series_inverse(FFelem *out, const FFelem *a, int na, int k)
{
    const uint32_t p = FF_current.p;
    out[0] = FFdiv(1, a[0]);
    std::vector<FFelem> e(2 * (size_t)k + 1), t(2 * (size_t)k + 1);
    /* a look at the poll between the steps (a stop leaves out unspecified); a single
       product of GNU MP cannot be asked inside, and at ten million coefficients it takes
       a second or two */
    for (int l = 1; l < k && !ExactPoll();) {
        int l2 = 2 * l < k ? 2 * l : k;
        int la = na < l2 ? na : l2;
        /* a g = 1 + x^l E modulo x^l2 */
        mul_fast(e.data(), a, la, out, l);
        int ne = l2 - l;
        for (int i = 0; i < ne; i++) e[i] = l + i < la + l - 1 ? e[l + i] : 0;
        mul_fast(t.data(), out, l < ne ? l : ne, e.data(), ne);
        for (int i = 0; i < ne; i++) out[l + i] = t[i] == 0 ? 0 : p - t[i];
        l = l2;
    }
}

static void rem_fast(FFelem *r, const FFelem *a, int da, const FFelem *m, int dm)
{
    const uint32_t p = FF_current.p;
    if (da < dm) {
        for (int i = 0; i < dm; i++) r[i] = i <= da ? a[i] : 0;
        return;
    }
    const int k = da - dm + 1;   /* length of the quotient */
    std::vector<FFelem> mrev(dm + 1), inv(k), arev(k), qrev(2 * (size_t)k), q(k), qm((size_t)k + dm);
    for (int i = 0; i <= dm; i++) mrev[i] = m[dm - i];
    series_inverse(inv.data(), mrev.data(), dm + 1, k);
    if (ExactPoll()) return;    /* r unspecified */
    for (int i = 0; i < k; i++) arev[i] = a[da - i];
    mul_fast(qrev.data(), arev.data(), k, inv.data(), k);
    if (ExactPoll()) return;
    for (int i = 0; i < k; i++) q[i] = qrev[k - 1 - i];
    /* r = a - q m, of which only the coefficients below dm survive */
    int nq = k, nm = dm < k + dm ? dm : k + dm;
    mul_fast(qm.data(), q.data(), nq < dm ? nq : dm, m, nm);
    int produced = (nq < dm ? nq : dm) + nm - 1;
    for (int i = 0; i < dm; i++) {
        FFelem s = i < produced ? qm[i] : 0;
        /* q's coefficients above dm - 1 do not reach below x^dm */
        r[i] = a[i] >= s ? a[i] - s : a[i] + p - s;
    }
}

/* The scratch above is the standard library's and GNU MP's, whose refusals throw: here
 * they take the library's failure path instead (the refusal kept, out or r unspecified),
 * so that the records of the polynomials over Z/(p) never meet a throw and their
 * callers, which hold records of their own, need no guards. */
void FFpoly_mul_fast(FFelem *out, const FFelem *f, int nf, const FFelem *g, int ng)
{
    try {
        mul_fast(out, f, nf, g, ng);
    } catch (const std::bad_alloc &) {
        ExactNoteRefused();
    }
}

void FFpoly_rem_fast(FFelem *r, const FFelem *a, int da, const FFelem *m, int dm)
{
    try {
        rem_fast(r, a, da, m, dm);
    } catch (const std::bad_alloc &) {
        ExactNoteRefused();
    }
}
