// LLL reduction of integer lattices with integral Gram-Schmidt data.
#include "exact/lattice/lll.h"

#include <cstddef>
#include <utility>

#include "exact/alloc.h"
#include "exact/poll.h"

namespace {

/* One reduction. Rows and the d_i are indexed from 1 internally (row i is b[i - 1]),
 * d[0] = 1; lambda(k, j) for j < k. */
struct lll_run {
    mpz_t **b;
    int n, m;
    // Each d_i is the Gram determinant of the first i rows. It divides the later terms exactly, so
    // it must stay non-zero.
    mpz_t *d;
    mpz_t *lam;                /* (n + 1)^2 entries: lambda_kj at k (n + 1) + j */
    // Scratch for the methods; nothing in it is kept from one call to the next.
    mpz_t u, t, q, B;

    mpz_t *row(int i) { return b[i - 1]; }
    mpz_t &lambda(int k, int j) { return lam[(size_t)k * (n + 1) + j]; }

    void dot(mpz_t out, int i, int j)
    {
        mpz_set_ui(out, 0);
        for (int c = 0; c < m; c++) mpz_addmul(out, row(i)[c], row(j)[c]);
    }

    /* b_k -= q b_l with lambda kept, when |2 lambda_kl| > d_l */
    void reduce(int k, int l)
    {
        mpz_mul_2exp(t, lambda(k, l), 1);
        mpz_abs(t, t);
        if (mpz_cmp(t, d[l]) <= 0) return;
        /* q = nearest integer to lambda_kl / d_l */
        mpz_mul_2exp(q, lambda(k, l), 1);
        // Rounds by floor((2 lambda + d) / (2 d)), which also serves negative values: lambda = -7,
        // d = 5 gives floor(-9 / 10) = -1 and leaves lambda = -2.
        mpz_add(q, q, d[l]);
        mpz_mul_2exp(t, d[l], 1);
        mpz_fdiv_q(q, q, t);
        for (int c = 0; c < m; c++) mpz_submul(row(k)[c], q, row(l)[c]);
        mpz_submul(lambda(k, l), q, d[l]);
        // Only entries left of l change here. The vector b*_k stays the same, so no d_i needs an
        // update.
        for (int i = 1; i < l; i++) mpz_submul(lambda(k, i), q, lambda(l, i));
    }

    // Exchanges rows k and k - 1 and repairs the data without new dot products. Of the d_i only
    // d_(k-1) changes, and lambda(k, k - 1) keeps its value. Rows (3,0), (1,1) have d = 1, 9, 9
    // and lambda = 3, so B = (1 * 9 + 9) / 9 = 2, the squared norm of (1,1).
    void swap(int k, int kmax)
    {
        std::swap(b[k - 1], b[k - 2]);
        for (int j = 1; j <= k - 2; j++) mpz_swap(lambda(k, j), lambda(k - 1, j));
        mpz_t &mu = lambda(k, k - 1);
        mpz_mul(B, d[k - 2], d[k]);
        mpz_addmul(B, mu, mu);
        mpz_divexact(B, B, d[k - 1]);
        for (int i = k + 1; i <= kmax; i++) {
            // The old lambda(i, k) is saved because both new entries need it and the next line
            // overwrites it.
            mpz_set(t, lambda(i, k));
            mpz_mul(lambda(i, k), d[k], lambda(i, k - 1));
            mpz_submul(lambda(i, k), mu, t);
            mpz_divexact(lambda(i, k), lambda(i, k), d[k - 1]);
            mpz_mul(u, B, t);
            mpz_addmul(u, mu, lambda(i, k));
            mpz_divexact(lambda(i, k - 1), u, d[k]);
        }
        // Written last, since the loop above divides by the old d_(k-1).
        mpz_set(d[k - 1], B);
    }

    /* Gram-Schmidt data of row k from those of the rows before; 0 when dependent. */
    int extend(int k)
    {
        // Column j uses lambda(k, i) for i < j, so the columns must be filled in ascending order.
        for (int j = 1; j <= k; j++) {
            dot(u, k, j);
            for (int i = 1; i < j; i++) {
                mpz_mul(u, u, d[i]);
                mpz_submul(u, lambda(k, i), lambda(j, i));
                mpz_divexact(u, u, d[i - 1]);
            }
            if (j < k) mpz_set(lambda(k, j), u);
            else mpz_set(d[k], u);
        }
        return mpz_sgn(d[k]) != 0;
    }

    /* 1 when the Lovasz condition fails: 4 d_k d_(k-2) < 3 d_(k-1)^2 - 4 lambda^2 */
    int lovasz_fails(int k)
    {
        mpz_mul(u, d[k], d[k - 2]);
        mpz_mul_2exp(u, u, 2);
        mpz_mul(t, d[k - 1], d[k - 1]);
        mpz_mul_ui(t, t, 3);
        mpz_mul(q, lambda(k, k - 1), lambda(k, k - 1));
        mpz_mul_2exp(q, q, 2);
        mpz_sub(t, t, q);
        return mpz_cmp(u, t) < 0;
    }

    // Rows before k are reduced, and rows up to kmax have Gram-Schmidt data. For (3,0), (1,1) the
    // test 36 < 207 forces a swap; then q = 2 turns the second row into (1,-2), 36 < 8 is false,
    // and k passes n.
    int run()
    {
        mpz_set_ui(d[0], 1);
        dot(d[1], 1, 1);
        if (mpz_sgn(d[1]) == 0) return -1;
        int k = 2, kmax = 1;
        while (k <= n) {
            // Stopping here leaves the rows a basis of the same lattice, perhaps only partly
            // reduced.
            if (ExactPoll()) return -2;
            if (k > kmax) {
                kmax = k;
                if (!extend(k)) return -1;
            }
            // The Lovasz test needs only this entry reduced; the others wait until the row is
            // known to stay.
            reduce(k, k - 1);
            if (lovasz_fails(k)) {
                swap(k, kmax);
                if (k > 2) k--;
                continue;
            }
            // Downwards, because reducing by row l alters lambda(k, i) for i < l and would undo
            // earlier work.
            for (int l = k - 2; l >= 1; l--) reduce(k, l);
            k++;
        }
        return 0;
    }
};

}  // namespace

int ZZlll(mpz_t **b, int n, int m, mpz_t *d)
{
    if (n <= 0) return 0;
    const size_t cells = (size_t)(n + 1) * (n + 1);
    lll_run L{b, n, m, d, new mpz_t[cells], {}, {}, {}, {}};
    for (size_t i = 0; i < cells; i++) mpz_init(L.lam[i]);
    mpz_inits(L.u, L.t, L.q, L.B, NULL);
    ExactUnwind guard([&] {
        for (size_t i = 0; i < cells; i++) mpz_clear(L.lam[i]);
        delete[] L.lam;
        mpz_clears(L.u, L.t, L.q, L.B, NULL);
    });
    if (n == 1) {
        mpz_set_ui(d[0], 1);
        L.dot(d[1], 1, 1);
    }
    int result = n == 1 ? (mpz_sgn(d[1]) != 0 ? 0 : -1) : L.run();
    for (size_t i = 0; i < cells; i++) mpz_clear(L.lam[i]);
    delete[] L.lam;
    mpz_clears(L.u, L.t, L.q, L.B, NULL);
    return result;
}
