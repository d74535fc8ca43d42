// Univariate factorisation over Z: logarithmic bounds on roots and on the
// coefficients of factors, which fix the p-adic precision.
#include <cmath>
#include <cstdlib>

#include "exact/alloc.h"
#include "exact/bigint.h"
#include "exact/dupz_factor.h"

double log_binomial(int n, int k)
{
    double sum = 0;
    int m = k < n - k ? k : n - k;
    for (int i = 1; i <= m; i++) sum += log_unsigned((unsigned long)(n - i + 1)) - log_unsigned((unsigned long)i);
    return sum;
}

/* log of the sum over the coefficients of f_i^2 / weight(i), weight given as a log. */
static double log_sum_of_squares(DUPZ f, int bombieri)
{
    double sum = -INFINITY;
    for (int i = 0; i <= f->deg; i++) {
        if (mpz_sgn(f->coeffs[i]) == 0) continue;
        double term = 2 * ZZlog(f->coeffs[i]) - (bombieri ? log_binomial(f->deg, i) : 0.0);
        sum = log_add_exp(sum, term);
    }
    return sum;
}

double DUPZlog_norm_over_lc(DUPZ f)
{
    if (f->deg < 0) return -1;
    return log_sum_of_squares(f, 0) / 2 - ZZlog(f->coeffs[f->deg]);
}

double DUPZlog_bombieri_norm(DUPZ f) { return log_sum_of_squares(f, 1) / 2; }

double DUPZlog_root_bound_max(DUPZ f)
{
    int n = f->deg;
    double log_lc = ZZlog(f->coeffs[n]), best = -log_lc;
    for (int i = 0; i < n; i++) {
        if (mpz_sgn(f->coeffs[i]) == 0) continue;
        double v = (ZZlog(f->coeffs[i]) - log_lc) / (n - i);
        if (v > best) best = v;
    }
    return std::log(2.0) + best;
}

double DUPZlog_root_bound_binomial(DUPZ f)
{
    int n = f->deg;
    double log_lc = ZZlog(f->coeffs[n]), best = -log_lc - n * std::log(2.0);
    for (int i = 0; i < n; i++) {
        if (mpz_sgn(f->coeffs[i]) == 0) continue;
        double v = (ZZlog(f->coeffs[i]) - log_lc - log_binomial(n, i)) / (n - i);
        if (v > best) best = v;
    }
    return best - std::log(std::pow(2.0, 1.0 / n) - 1);
}

double DUPZlog_root_bound(DUPZ f)
{
    double a = DUPZlog_root_bound_max(f), b = DUPZlog_root_bound_binomial(f);
    return a < b ? a : b;
}

/* log root bound of the reversed f (f(0) is non-zero). */
static double reversed_root_bound(DUPZ f)
{
    DUPZ r = DUPZcopy(f);
    if (r == nullptr) return 0;   /* refused: any value, the caller discards the result */
    ExactUnwind guard([&] { DUPZfree(r); });
    DUPZreverse(r);
    double bound = DUPZlog_root_bound(r);
    DUPZfree(ExactHandOver(r));
    return bound;
}

/* The three coefficient bounds for a factor of degree at most d; B is the least. */
static void coefficient_bounds(DUPZbounds b)
{
    int n = b->n, d = b->d;
    double B1 = (log_binomial(n, d) + log_binomial(d, d / 2) - std::log(2.0)) / 2 + b->log_bombieri;
    double B2 = 0;
    for (int j = 0; j <= d; j++) {
        double from_lc = b->log_lc + (d - j) * b->root + log_binomial(d, j);
        double from_tc = b->log_tc + j * b->root_rev + log_binomial(d, j);
        double v = from_lc < from_tc ? from_lc : from_tc;
        if (v > B2) B2 = v;
    }
    double B3 = d * std::log(2.0) + b->log_norm + b->log_lc;
    b->B_min = std::fmin(B1, std::fmin(B2, B3));
    b->B = b->B_min;
}

/* The measures of f itself. */
static void measure(DUPZbounds b, DUPZ f)
{
    b->n = f->deg;
    b->log_lc = ZZlog(f->coeffs[f->deg]);
    b->log_tc = ZZlog(f->coeffs[0]);
    b->log_bombieri = DUPZlog_bombieri_norm(f);
    b->log_norm = DUPZlog_norm_over_lc(f);
}

DUPZbounds DUPZbounds_new(DUPZ f, int d)
{
    DUPZbounds b = (DUPZbounds)ExactMalloc(sizeof *b);
    if (b == nullptr) return nullptr;
    ExactUnwind guard([&] { ExactFree(b); });
    measure(b, f);
    b->d = d;
    b->root = DUPZlog_root_bound(f);
    b->root_rev = reversed_root_bound(f);
    coefficient_bounds(b);
    return ExactHandOver(b);
}

void DUPZbounds_update(DUPZbounds b, DUPZ f, int d)
{
    measure(b, f);
    b->d = d;
    b->root = std::fmin(b->root, DUPZlog_root_bound(f));
    b->root_rev = std::fmin(b->root_rev, reversed_root_bound(f));
    coefficient_bounds(b);
}

void DUPZbounds_free(DUPZbounds b) { ExactFree(b); }
