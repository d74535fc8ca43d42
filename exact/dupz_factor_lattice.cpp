// Univariate factorisation over Z: recombination of many lifted factors at once by
// lattice reduction on the power sums of their roots, where the subset search would
// have to try too many subsets.
#include <algorithm>
#include <cmath>
#include <vector>

#include "exact/alloc.h"
#include "exact/bigint.h"
#include "exact/dupz_factor.h"
#include "exact/lattice/lll.h"
#include "exact/poll.h"

/* Power sums used as lattice columns, at most. */
enum { LATTICE_MAX_TRACES = 8 };

/* out[j - 1] := lc^j times the j-th power sum of the roots of the monic g, centred
 * modulo M, for j = 1 .. N (Newton's identities). */
static void scaled_power_sums(std::vector<mpz_t *> &out, DUPZ g, int N, const mpz_t lc, const mpz_t M)
{
    const int d = g->deg;
    mpz_t *s = new mpz_t[N + 1];
    for (int j = 0; j <= N; j++) mpz_init(s[j]);
    mpz_t half, lcj;
    mpz_inits(half, lcj, NULL);
    ExactUnwind guard([&] {
        for (int j = 0; s != nullptr && j <= N; j++) mpz_clear(s[j]);
        delete[] s;
        mpz_clears(half, lcj, NULL);
    });
    mpz_fdiv_q_2exp(half, M, 1);
    mpz_set_ui(lcj, 1);
    for (int j = 1; j <= N; j++) {
        /* s_j = -(j c_(d-j) + sum_(t<j) c_(d-t) s_(j-t)), c_(d-t) = 0 past the constant */
        mpz_set_ui(s[j], 0);
        if (j <= d) mpz_mul_ui(s[j], g->coeffs[d - j], (unsigned long)j);
        for (int t = 1; t < j && t <= d; t++) mpz_addmul(s[j], g->coeffs[d - t], s[j - t]);
        mpz_neg(s[j], s[j]);
        mpz_mod(s[j], s[j], M);
        mpz_mul(lcj, lcj, lc);
        mpz_mod(lcj, lcj, M);
        mpz_mul(*out[j - 1], s[j], lcj);
        mpz_mod(*out[j - 1], *out[j - 1], M);
        if (mpz_cmp(*out[j - 1], half) > 0) mpz_sub(*out[j - 1], *out[j - 1], M);
    }
    for (int j = 0; j <= N; j++) mpz_clear(s[j]);
    delete[] ExactHandOver(s);
    mpz_clears(half, lcj, NULL);
}

/* x / D rounded to the nearest integer (D > 0). */
static void round_div(mpz_t out, const mpz_t x, const mpz_t D)
{
    mpz_t t;
    mpz_init(t);
    ExactUnwind guard([&] { mpz_clear(t); });
    mpz_mul_2exp(out, x, 1);
    mpz_add(out, out, D);
    mpz_mul_2exp(t, D, 1);
    mpz_fdiv_q(out, out, t);
    mpz_clear(t);
}

/* The classes of the partition whose indicator vectors span the rows (s x r small
 * integers), from their reduced echelon form; empty when it is no partition. */
static std::vector<std::vector<int>> partition_from_rows(const std::vector<std::vector<long>> &rows, int r)
{
    const int s = (int)rows.size();
    std::vector<mpq_t *> A(s, nullptr);
    long made = 0;   /* rationals initialised, row by row (all of them once the rows swap) */
    mpq_t f, t;   /* one by one: GNU MP may refuse the second */
    mpq_init(f);
    ExactUnwind guard_f([&] { mpq_clear(f); });
    mpq_init(t);
    ExactUnwind guard([&] {
        for (int i = 0; i < s && A[i] != nullptr; i++) {
            for (int j = 0; j < r && (long)i * r + j < made; j++) mpq_clear(A[i][j]);
            delete[] A[i];
        }
        mpq_clear(t);
    });
    for (int i = 0; i < s; i++) {
        A[i] = new mpq_t[r];
        for (int j = 0; j < r; j++) {
            mpq_init(A[i][j]);
            made++;
            mpq_set_si(A[i][j], rows[i][j], 1);
        }
    }
    int rank = 0;
    for (int j = 0; j < r && rank < s; j++) {
        int p = rank;
        while (p < s && mpq_sgn(A[p][j]) == 0) p++;
        if (p == s) continue;
        std::swap(A[p], A[rank]);
        mpq_inv(f, A[rank][j]);
        for (int c = 0; c < r; c++) mpq_mul(A[rank][c], A[rank][c], f);
        for (int i = 0; i < s; i++) {
            if (i == rank || mpq_sgn(A[i][j]) == 0) continue;
            mpq_set(f, A[i][j]);
            for (int c = 0; c < r; c++) {
                mpq_mul(t, f, A[rank][c]);
                mpq_sub(A[i][c], A[i][c], t);
            }
        }
        rank++;
    }
    std::vector<std::vector<int>> classes(rank);
    bool ok = rank == s;
    for (int j = 0; j < r && ok; j++) {
        int owner = -1;
        for (int i = 0; i < rank && ok; i++) {
            if (mpq_sgn(A[i][j]) == 0) continue;
            if (mpq_cmp_si(A[i][j], 1, 1) != 0 || owner >= 0) ok = false;
            owner = i;
        }
        if (owner < 0) ok = false;
        else if (ok) classes[owner].push_back(j);
    }
    for (mpq_t *row : A) {
        for (int j = 0; j < r; j++) mpq_clear(row[j]);
        delete[] row;
    }
    mpq_clears(f, t, NULL);
    if (!ok) classes.clear();
    return classes;
}

/* The short vectors' first r coordinates after reducing the lattice of the power sums:
 * rows e_i | round(t_ij / D_j) for the factors, and 0 | M_j = round(M / D_j) for each
 * column. A true factor's 0/1 vector meets small sums, within the rounding of its r
 * terms; the other directions are stretched by M_j. Empty when no column has room. */
static std::vector<std::vector<long>> short_vectors(DUPZfactor_state st, const std::vector<DUPZ> &g, const mpz_t M)
{
    const int r = (int)g.size(), n = st->f->deg;
    const mpz_srcptr lc = st->f->coeffs[n];
    const double log_bound = st->bounds->root + ZZlog(lc);
    std::vector<std::vector<long>> result;
    /* the columns that leave M_j at least 2^(r/2 + 40) above the true sums */
    std::vector<int> traces;
    for (int j = 1; j <= LATTICE_MAX_TRACES && j <= n; j++)
        if ((ZZlog(M) - std::log((double)n) - j * log_bound) / std::log(2.0) > r / 2.0 + 48) traces.push_back(j);
    if (traces.empty()) return result;
    const int N = traces.back(), c = (int)traces.size(), dim = r + c;
    mpz_t D;
    mpz_init(D);
    std::vector<mpz_t *> ps(N), rows;   /* null until made */
    std::vector<std::vector<mpz_t *>> T(r, std::vector<mpz_t *>(c));
    mpz_t *d = nullptr;
    mpq_t gs;
    bool gs_made = false;
    auto drop_last_row = [&]() {
        for (int j = 0; j < dim; j++) mpz_clear(rows.back()[j]);
        delete[] rows.back();
        rows.pop_back();
    };
    ExactUnwind guard([&] {
        for (auto &p : ps)
            if (p != nullptr) { mpz_clear(*p); delete[] p; }
        for (auto &row : T)
            for (auto &p : row)
                if (p != nullptr) { mpz_clear(*p); delete[] p; }
        while (!rows.empty()) drop_last_row();
        for (int i = 0; d != nullptr && i <= dim; i++) mpz_clear(d[i]);
        delete[] d;
        if (gs_made) mpq_clear(gs);
        mpz_clear(D);
    });
    rows.reserve((size_t)dim + 1);   /* a push refused would lose its row */
    /* D_j: at least twice the bound on the true sums, and large enough that M_j keeps
     * only the bits the separation needs, which keeps the reduction's numbers short */
    const double keep_bits = r + 60.0, M_bits = ZZlog(M) / std::log(2.0);
    auto set_divisor = [&](mpz_t out, int j) {
        double sum_bits = std::ceil((std::log((double)n) + j * log_bound) / std::log(2.0)) + 1;
        mpz_set_ui(out, 0);
        mpz_setbit(out, (mp_bitcnt_t)std::max(sum_bits, std::floor(M_bits - keep_bits)));
    };
    /* T[i][k] = round(t_ij / D_j) for trace j = traces[k] of factor i */
    for (auto &p : ps) { p = new mpz_t[1]; mpz_init(*p); }
    for (int i = 0; i < r; i++) {
        scaled_power_sums(ps, g[i], N, lc, M);
        for (int k = 0; k < c; k++) {
            T[i][k] = new mpz_t[1];
            mpz_init(*T[i][k]);
            set_divisor(D, traces[k]);
            round_div(*T[i][k], *ps[traces[k] - 1], D);
        }
    }
    /* The lattice of rows e_i | T[i] and 0 | M_j, fed one column at a time: after each
     * reduction the last rows whose Gram-Schmidt norm exceeds the bound on a true vector
     * go, since every vector within the bound lies in the span of the rows before them
     * (a vector using the last row is at least that row's Gram-Schmidt norm long). The
     * later columns then meet a lattice of smaller dimension. Rows have dim entries;
     * those of columns not fed yet stay zero. */
    const double err = 0.75 * r + 2, bound2 = r + c * err * err;
    for (int i = 0; i < r; i++) {
        rows.push_back(new mpz_t[dim]);
        for (int j = 0; j < dim; j++) mpz_init(rows.back()[j]);
        mpz_set_ui(rows.back()[i], 1);
    }
    d = new mpz_t[dim + 1];
    for (int i = 0; i <= dim; i++) mpz_init(d[i]);
    mpq_init(gs);
    gs_made = true;
    bool reduced = true;
    for (int k = 0; k < c && reduced && !rows.empty(); k++) {
        /* the new column of each row: its combination of the factors' entries */
        for (mpz_t *row : rows)
            for (int i = 0; i < r; i++)
                if (mpz_sgn(row[i]) != 0) mpz_addmul(row[r + k], row[i], *T[i][k]);
        rows.push_back(new mpz_t[dim]);
        for (int j = 0; j < dim; j++) mpz_init(rows.back()[j]);
        set_divisor(D, traces[k]);
        round_div(rows.back()[r + k], M, D);
        const int nrows = (int)rows.size();
        reduced = ZZlll(rows.data(), nrows, dim, d) == 0;
        int s = 0;
        for (int i = 0; reduced && i < nrows; i++) {
            mpq_set_num(gs, d[i + 1]);
            mpq_set_den(gs, d[i]);
            mpq_canonicalize(gs);
            if (mpq_get_d(gs) <= bound2) s = i + 1;
        }
        while ((int)rows.size() > s) drop_last_row();
    }
    mpq_clear(gs);
    gs_made = false;
    if (reduced)
        for (mpz_t *row : rows) {
            std::vector<long> v(r);
            bool fits = true;
            for (int j = 0; j < r; j++) {
                fits = fits && mpz_fits_slong_p(row[j]);
                v[j] = fits ? mpz_get_si(row[j]) : 0;
            }
            if (!fits) { result.clear(); break; }
            result.push_back(v);
        }
    for (int i = 0; i <= dim; i++) mpz_clear(d[i]);
    delete[] ExactHandOver(d);
    for (auto &p : ps) { mpz_clear(*p); delete[] ExactHandOver(p); }
    for (auto &row : T)
        for (auto &p : row) { mpz_clear(*p); delete[] ExactHandOver(p); }
    while (!rows.empty()) drop_last_row();
    mpz_clear(D);
    return result;
}

/* lc times the product of the class's factors modulo M, centred, made primitive with a
 * positive leading coefficient. */
static DUPZ class_candidate(DUPZ f, const std::vector<DUPZ> &g, const std::vector<int> &cls, const mpz_t M)
{
    DUPZ h = DUPZnew_const(1);
    if (h == nullptr) return nullptr;   /* refused */
    mpz_t half, c;
    mpz_inits(half, c, NULL);
    ExactUnwind guard([&] {
        DUPZfree(h);
        mpz_clears(half, c, NULL);
    });
    mpz_set(h->coeffs[0], f->coeffs[f->deg]);
    for (int i : cls) {
        DUPZ p = DUPZmul(h, g[i]);
        DUPZfree(ExactHandOver(h));
        if (p == nullptr) {   /* refused */
            mpz_clears(half, c, NULL);
            return nullptr;
        }
        h = p;
        DUPZmod_mpz(h, M);
    }
    mpz_fdiv_q_2exp(half, M, 1);
    for (int i = 0; i <= h->deg; i++)
        if (mpz_cmp(h->coeffs[i], half) > 0) mpz_sub(h->coeffs[i], h->coeffs[i], M);
    while (h->deg >= 0 && mpz_sgn(h->coeffs[h->deg]) == 0) h->deg--;
    if (h->deg > 0) {
        DUPZcontent(c, h);
        mpz_abs(c, c);
        if (mpz_sgn(h->coeffs[h->deg]) < 0) mpz_neg(c, c);
        DUPZdiv_mpz(h, c);
    }
    mpz_clears(half, c, NULL);
    return ExactHandOver(h);
}

int DUPZrecomb_lattice(DUPZfactor_state st, DUPZ *lifted, const int *idx, int r, const mpz_t M)
{
    DUPZ f = st->f;
    const mpz_srcptr lc = f->coeffs[f->deg];
    /* the centred products recover lc times a factor only with this much precision */
    if (r < 2 || mpz_sgn(lc) < 0 || ZZlog(M) <= 2 * ZZlog(lc) + st->bounds->B_min + 0.7) return 0;
    std::vector<DUPZ> g(r);
    for (int i = 0; i < r; i++) g[i] = lifted[idx[i]];
    std::vector<std::vector<int>> classes = partition_from_rows(short_vectors(st, g, M), r);
    if (classes.empty()) return 0;
    /* the search's order: by number of lifted factors, then by their index sets */
    std::sort(classes.begin(), classes.end(), [](const std::vector<int> &a, const std::vector<int> &b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<DUPZ> found;
    found.reserve(classes.size());   /* a push refused would lose its record */
    DUPZ rest = DUPZcopy(f), q = DUPZnew(f->deg), rem = DUPZnew(f->deg);
    ExactUnwind guard([&] {
        for (DUPZ h : found) DUPZfree(h);
        for (DUPZ x : {rest, q, rem}) DUPZfree(x);
    });
    bool ok = rest != nullptr && q != nullptr && rem != nullptr;   /* else refused */
    for (const auto &cls : classes) {
        if (!ok) break;
        DUPZ h = class_candidate(f, g, cls, M);
        if (h == nullptr) { ok = false; break; }   /* refused */
        found.push_back(h);
        if (h->deg <= 0) { ok = false; break; }
        DUPZdiv4(q, rem, rest, h);
        if (rem->deg >= 0) { ok = false; break; }
        DUPZswap(rest, q);
    }
    /* a division refused leaves a remainder that proves nothing */
    ok = ok && !ExactPoll() && rest->deg == 0 && mpz_cmpabs_ui(rest->coeffs[0], 1) == 0;
    if (ok) {
        for (DUPZ h : found) DUPZfactors_add(st->result, h);
        if (mpz_sgn(rest->coeffs[0]) < 0) DUPZfactors_negate_content(st->result);
        f->deg = 0;
    }
    for (DUPZ &h : found) DUPZfree(ExactHandOver(h));
    for (DUPZ *x : {&rest, &q, &rem}) DUPZfree(ExactHandOver(*x));
    return ok;
}
