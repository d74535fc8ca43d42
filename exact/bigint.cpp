// Big-integer routines: Chinese remainder step, rational reconstruction with
// single-word Lehmer steps, absolute comparisons and logarithms.
#include "exact/bigint.h"

#include <cmath>

#include "exact/alloc.h"
#include "exact/ff.h"

/* ---------------------------------------------------------------------------------- */
/* Chinese remaindering                                                                 */

int ZZcrt_step_premod(mpz_t X, const mpz_t M, uint32_t r, uint32_t p, mpz_t scratch, uint32_t Mp)
{
    if (mpz_cmp_ui(M, 1) == 0) mpz_set_ui(X, 0);
    FFelem Xp = (FFelem)mpz_fdiv_ui(X, p);
    if (Xp == r) return 0;
    FFelem d = FFdiv(FFsub(r, Xp), Mp);
    mpz_mul_ui(scratch, M, d <= p / 2 ? d : p - d);
    if (d <= p / 2) mpz_add(X, X, scratch);
    else            mpz_sub(X, X, scratch);
    return 1;
}

int ZZcrt_step(mpz_t X, const mpz_t M, uint32_t r, uint32_t p)
{
    mpz_t scratch;
    mpz_init(scratch);
    ExactUnwind guard([&] { mpz_clear(scratch); });
    int changed = ZZcrt_step_premod(X, M, r, p, scratch, (uint32_t)mpz_fdiv_ui(M, p));
    mpz_clear(scratch);
    return changed;
}

/* ---------------------------------------------------------------------------------- */
/* Lehmer steps of the extended Euclidean algorithm                                     */

/* The 2x2 cofactor matrix of a run of single-word quotients: magnitudes u0, w0,
 * u1, w1 and a sign. w0 = 0 means no quotient was gathered. */
struct lehmer_cofactors {
    uint32_t u0, w0, u1, w1;
    int32_t sign;
};

/* Gathers the quotients of (a, b), a >= b > 0, that are certain to be quotients of
 * the full numbers whose leading words they are. */
static lehmer_cofactors lehmer_gather(uint32_t a, uint32_t b)
{
    uint64_t u0 = 1, u1 = 0, w0 = 0, w1 = 1;
    int32_t sign = 1;
    for (;;) {
        uint64_t q = a / b, r = a - q * b;
        uint64_t w = w0 + q * w1, u = u0 + q * u1;
        sign = -sign;
        if (r < w || b - r < w1 + w) break;
        u0 = u1; u1 = u; w0 = w1; w1 = w;
        a = b; b = (uint32_t)r;
    }
    return {(uint32_t)u0, (uint32_t)w0, (uint32_t)u1, (uint32_t)w1, sign};
}

/* (X, Y) := (u0*X - w0*Y, w1*Y - u1*X), both negated when sign = 1. */
static void lehmer_apply(const lehmer_cofactors *c, mpz_t X, mpz_t Y, mpz_t t1, mpz_t t2)
{
    mpz_mul_ui(t1, X, c->u0);
    mpz_submul_ui(t1, Y, c->w0);
    mpz_mul_ui(t2, Y, c->w1);
    mpz_submul_ui(t2, X, c->u1);
    if (c->sign == 1) { mpz_neg(t1, t1); mpz_neg(t2, t2); }
    mpz_swap(X, t1);
    mpz_swap(Y, t2);
}

/* ---------------------------------------------------------------------------------- */
/* Rational reconstruction                                                              */

/* num := A, den := 1 when A is small enough to be its own answer. */
static int ratrecon_trivial(mpz_t num, mpz_t den, const mpz_t A, size_t bD, size_t bM)
{
    if (bD + mpz_sizeinbase(A, 2) >= bM - 1) return 0;
    mpz_set(num, A);
    mpz_set_ui(den, 1);
    return 1;
}

/* Euclid on (B, A) with the cofactors (s0, s1) of A, until A = 0 or |s1| > D. */
static void ratrecon_euclid(mpz_t B, mpz_t A, mpz_t s0, mpz_t s1, const mpz_t D, size_t bD)
{
    mpz_t q, t1, t2;
    mpz_inits(q, t1, t2, NULL);
    ExactUnwind guard([&] { mpz_clears(q, t1, t2, NULL); });
    while (mpz_sgn(A) != 0 && ZZcmpabs(s1, D) <= 0) {
        size_t LB = mpz_sizeinbase(B, 2), LA = mpz_sizeinbase(A, 2), LS = mpz_sizeinbase(s1, 2);
        lehmer_cofactors c = {0, 0, 0, 0, 1};
        if (LB > 32 && LB - LA < 14 && LS + 16 < bD) {
            mpz_tdiv_q_2exp(t1, B, LB - 32);
            mpz_tdiv_q_2exp(t2, A, LB - 32);
            c = lehmer_gather((uint32_t)mpz_get_ui(t1), (uint32_t)mpz_get_ui(t2));
        }
        if (c.w0 != 0) {
            lehmer_apply(&c, B, A, t1, t2);
            lehmer_apply(&c, s0, s1, t1, t2);
            continue;
        }
        mpz_fdiv_qr(q, t1, B, A);
        mpz_swap(B, A);
        mpz_swap(A, t1);              /* (B, A) := (A, B mod A) */
        mpz_submul(s0, q, s1);
        mpz_swap(s0, s1);             /* (s0, s1) := (s1, s0 - q*s1) */
    }
    mpz_clears(q, t1, t2, NULL);
}

int ratrecon(mpz_t num, mpz_t den, const mpz_t D, const mpz_t x, const mpz_t m)
{
    if (mpz_sgn(m) == 0 || mpz_sgn(D) <= 0) return 1;
    mpz_t A, B, s0, s1, g;
    mpz_inits(A, B, s0, s1, g, NULL);
    ExactUnwind guard([&] { mpz_clears(A, B, s0, s1, g, NULL); });
    int result = 1;
    mpz_abs(B, m);
    mpz_mul_2exp(g, D, 1);
    if (mpz_cmp(g, B) >= 0) goto done;
    {
        mpz_mod(A, x, B);
        size_t bA = mpz_sizeinbase(A, 2), bM = mpz_sizeinbase(m, 2), bD = mpz_sizeinbase(D, 2);
        if (ratrecon_trivial(num, den, A, bD, bM)) { result = 0; goto done; }
        if (bA >= bM - 1) {
            mpz_sub(A, A, B);        /* the negative representative may be small */
            if (ratrecon_trivial(num, den, A, bD, bM)) { result = 0; goto done; }
            mpz_add(A, A, B);
        }
        mpz_set_ui(s0, 0);
        mpz_set_ui(s1, 1);
        ratrecon_euclid(B, A, s0, s1, D, bD);
        mpz_gcd(g, B, s0);
        if (mpz_sgn(s0) <= 0) { mpz_neg(num, B); mpz_neg(den, s0); }
        else                  { mpz_set(num, B); mpz_set(den, s0); }
        if (mpz_cmp_ui(g, 1) != 0) goto done;
        mpz_mul(g, B, D);
        mpz_mul_2exp(g, g, 1);
        mpz_abs(g, g);
        result = ZZcmpabs(g, m) >= 0 ? 1 : 0;
    }
done:
    mpz_clears(A, B, s0, s1, g, NULL);
    return result;
}

int ratrecon_bits(mpz_t num, mpz_t den, int k, const mpz_t x, const mpz_t m)
{
    mpz_t D;
    mpz_init_set_ui(D, 1);
    ExactUnwind guard([&] { mpz_clear(D); });
    mpz_mul_2exp(D, D, (mp_bitcnt_t)k);
    int result = ratrecon(num, den, D, x, m);
    mpz_clear(D);
    return result;
}

/* ---------------------------------------------------------------------------------- */
/* Comparisons and logarithms                                                           */

int ZZcmpabs(const mpz_t a, const mpz_t b) { return mpz_cmpabs(a, b); }

int ZZcmpabs_ui(const mpz_t a, unsigned long u) { return mpz_cmpabs_ui(a, u); }

/* Leading bits kept by ZZlog: a double holds 53, the conversion truncates the rest. */
enum { ZZLOG_BITS = 52 };

double ZZlog(const mpz_t a)
{
    if (mpz_sgn(a) == 0) return -INFINITY;
    size_t n = mpz_sizeinbase(a, 2);
    size_t s = n >= ZZLOG_BITS ? n - ZZLOG_BITS : 0;
    mpz_t top;
    mpz_init(top);
    ExactUnwind guard([&] { mpz_clear(top); });
    mpz_abs(top, a);
    mpz_tdiv_q_2exp(top, top, s);
    double d = mpz_get_d(top);
    mpz_clear(top);
    return (d == 1 ? 0.0 : log(d)) + (double)s * M_LN2;
}

double ZZlog_ratio(const mpq_t q) { return ZZlog(mpq_numref(q)) - ZZlog(mpq_denref(q)); }

double log_unsigned(unsigned long x) { return log((double)x); }

double log1p_small(double x)
{
    if (x > 0.01) return log(x + 1);
    return x * (1 - x * (1.0 / 2 - x * (1.0 / 3 - x * (1.0 / 4 - x / 5))));
}

double log_add_exp(double a, double b)
{
    if (b - 40 > a) return b;
    if (b < a - 40) return a;
    if (b > a) return b + log1p_small(exp(a - b));
    return a + log1p_small(exp(b - a));
}
