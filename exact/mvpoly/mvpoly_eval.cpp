// Term lists over Z at points: values, partial substitution, and the conversions to and
// from dense univariate polynomials.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "exact/alloc.h"
#include "exact/errors.h"
#include "exact/mvpoly/mvpoly.h"
#include "exact/poll.h"

static void dupz_strip(DUPZ f)
{
    while (f->deg >= 0 && mpz_sgn(f->coeffs[f->deg]) == 0) f->deg--;
}

/* --- values ----------------------------------------------------------------------------- */

/* Bits of |a| beyond the first: 0 for 0, 1 and -1, whose powers stay small. */
static size_t coordinate_bits(int a)
{
    return a == 0 || a == 1 || a == -1 ? 0 : (size_t)(32 - __builtin_clz((unsigned)(a < 0 ? -a : a)));
}

/* 1, with ERR_NO_MEMORY kept, when a^e would have more than MV_VALUE_BITS_MAX bits: a
 * degree near 2^31 gave powers of gigabytes that GNU MP computed for minutes, out of
 * reach of the poll, or failed to allocate. */
static int power_refused(int a, long e)
{
    if ((double)coordinate_bits(a) * (double)e <= (double)MV_VALUE_BITS_MAX) return 0;
    mv_fail(ERR_NO_MEMORY);
    return 1;
}

void mvpoly_pp_value(mpz_t out, const int32_t *e, const int *pt)
{
    mpz_t power;
    mpz_init(power);
    ExactUnwind guard([&] { mpz_clear(power); });
    mpz_set_ui(out, 1);
    for (int i = 0; i < mv_nvars; i++) {
        if (e[i] <= 0) continue;
        if (power_refused(pt[i], e[i])) { mpz_set_ui(out, 0); break; }
        mpz_set_si(power, pt[i]);
        mpz_pow_ui(power, power, (unsigned long)e[i]);
        mpz_mul(out, out, power);
    }
    mpz_clear(power);
}

void mvterm_value(mpz_t out, mvterm *t, const int *pt)
{
    mvpoly_pp_value(out, t->exps, pt);
    mpz_mul(out, out, t->coeff);
}

void mvpoly_eval_int(mpz_t out, mvpoly P, const int *pt)
{
    mpz_t v;
    mpz_init(v);
    ExactUnwind guard([&] { mpz_clear(v); });
    mpz_set_ui(out, 0);
    for (; P != nullptr; P = P->next) {
        mvterm_value(v, P, pt);
        mpz_add(out, out, v);
    }
    mpz_clear(v);
}

void mvterm_value_partial(mpz_t out, mvterm *t, const int *pt, const int *mask)
{
    mpz_t power;
    mpz_init(power);
    ExactUnwind guard([&] { mpz_clear(power); });
    mpz_set(out, t->coeff);
    for (int i = 0; i < mv_nvars && mpz_sgn(out) != 0; i++) {
        if (mask[i] == 0 || t->exps[i] <= 0) continue;
        if (power_refused(pt[i], t->exps[i])) { mpz_set_ui(out, 0); break; }
        mpz_set_si(power, pt[i]);
        mpz_pow_ui(power, power, (unsigned long)t->exps[i]);
        mpz_mul(out, out, power);
    }
    mpz_clear(power);
}

/* --- many terms at one point ------------------------------------------------------------
 * The powers of the masked coordinates at the exponents P reaches, made once: every
 * term's value is then its coefficient times a product of table entries.  A variable
 * whose exponents are few beside its degree keeps only those powers (x*y^100000 + y needs
 * two, not a hundred thousand growing numbers: the full table took gigabytes); a table
 * of more than MV_TABLE_BITS_MAX bits is refused with ERR_NO_MEMORY, and then every value
 * is 0, which the caller's failure check discards. */
enum { MV_TABLE_BITS_MAX = 1 << 30 };   /* 128 megabytes of powers, each at most MV_VALUE_BITS_MAX */

namespace {
struct power_table {
    std::vector<int> vars;              /* masked variables P involves */
    std::vector<size_t> start;          /* where the powers of vars[v] begin in pow */
    std::vector<std::vector<int>> exps; /* vars[v]'s exponents in increasing order, or
                                           empty when every exponent 0..top has a power */
    std::vector<__mpz_struct> pow;
    std::vector<int> top;               /* P's largest exponents */
    bool refused = false;

    power_table(mvpoly P, const int *pt, const int *mask) : top(mv_nvars)
    {
        mvpoly_max_exps(top.data(), P);
        size_t total = 0;
        double bits = 0;
        for (int i = 0; i < mv_nvars; i++) {
            if (mask[i] == 0 || top[i] == 0) continue;
            std::vector<int> seen = mvpoly_exps_in(P, i);
            if (seen.front() == 0) seen.erase(seen.begin());
            const double size = (double)coordinate_bits(pt[i]);
            if (size * (double)top[i] > (double)MV_VALUE_BITS_MAX) bits = HUGE_VAL;
            if ((size_t)seen.size() * 4 > (size_t)top[i]) {
                seen.clear();                            /* dense: index by the exponent */
                bits += size * (double)top[i] * ((double)top[i] + 1) / 2;
                total += (size_t)top[i] + 1;
            } else {
                for (int e : seen) bits += size * (double)e;
                total += seen.size() + 1;
            }
            vars.push_back(i);
            start.push_back(0);      /* set when the powers are made */
            exps.push_back(std::move(seen));
        }
        if (bits > (double)MV_TABLE_BITS_MAX) {
            mv_fail(ERR_NO_MEMORY);
            refused = true;
            vars.clear();
            return;
        }
        pow.resize(total);   /* zeroed records, which mpz_clear takes as it takes cleared ones */
        /* a constructor left by an exception is not followed by its destructor */
        ExactUnwind guard([&] {
            for (__mpz_struct &z : pow) mpz_clear(&z);
        });
        for (size_t v = 0, at = 0; v < vars.size(); v++) {
            const int i = vars[v];
            start[v] = at;
            mpz_ptr row = &pow[at];
            mpz_init_set_ui(row, 1);
            if (exps[v].empty()) {
                for (int e = 1; e <= top[i]; e++) {
                    mpz_init(row + e);
                    mpz_mul_si(row + e, row + e - 1, pt[i]);
                }
                at += (size_t)top[i] + 1;
            } else {
                mpz_t step;
                mpz_init(step);
                ExactUnwind step_guard([&] { mpz_clear(step); });
                int last = 0;
                for (size_t n = 0; n < exps[v].size(); n++) {
                    mpz_set_si(step, pt[i]);
                    mpz_pow_ui(step, step, (unsigned long)(exps[v][n] - last));
                    mpz_init(row + n + 1);
                    mpz_mul(row + n + 1, row + n, step);
                    last = exps[v][n];
                }
                mpz_clear(step);
                at += exps[v].size() + 1;
            }
        }
    }
    ~power_table()
    {
        for (__mpz_struct &z : pow) mpz_clear(&z);
    }
    power_table(const power_table &) = delete;
    power_table &operator=(const power_table &) = delete;

    /* out := t's coefficient times its masked coordinates' powers; 0 for a refused table */
    void value(mpz_t out, mvterm *t)
    {
        if (refused) {
            mpz_set_ui(out, 0);
            return;
        }
        mpz_set(out, t->coeff);
        for (size_t v = 0; v < vars.size(); v++) {
            int e = t->exps[vars[v]];
            if (e <= 0) continue;
            size_t at = (size_t)e;
            if (!exps[v].empty())
                at = (size_t)(std::lower_bound(exps[v].begin(), exps[v].end(), e) - exps[v].begin()) + 1;
            mpz_mul(out, out, &pow[start[v] + at]);
        }
    }
};
}  // namespace

mvpoly mvpoly_subst(mvpoly P, const int *pt, const int *mask)
{
    mvterm head, *tail = &head;
    head.next = nullptr;
    power_table W(P, pt, mask);
    mpz_t v;
    mpz_init(v);
    ExactUnwind guard([&] {
        mvpoly_free(head.next);
        mpz_clear(v);
    });
    for (; P != nullptr; P = P->next) {
        W.value(v, P);
        if (mpz_sgn(v) == 0) continue;
        int32_t *e = mv_exps_copy(P->exps);
        for (int i = 0; e != nullptr && i < mv_nvars; i++)
            if (mask[i] != 0) e[i] = 0;
        if ((tail->next = mvterm_new(v, e, nullptr)) == nullptr) break;   /* refused */
        tail = tail->next;
    }
    mvpoly S = mvpoly_sort(ExactHandOver(head.next), mvterm_cmp_lex);
    mpz_clear(v);
    return S;
}

std::vector<DUPZ> mvpoly_image_bivariate(mvpoly P, int k, int j, const int *pt)
{
    std::vector<int> mask(mv_nvars);
    for (int i = 0; i < mv_nvars; i++) mask[i] = i != k && i != j;
    power_table W(P, pt, mask.data());
    const int dk = W.top[k], dj = W.top[j];
    if (((double)dk + 1) * ((double)dj + 1) > (double)MV_DENSE_DEGREE_MAX) {
        mv_fail(ERR_NO_MEMORY);   /* as a dense record of a huge degree */
        return {DUPZnew_const(1)};
    }
    std::vector<DUPZ> T((size_t)dj + 1, nullptr);
    ExactUnwind guard([&] {
        for (DUPZ g : T) DUPZfree(g);
    });
    for (DUPZ &f : T) {
        f = DUPZnew(dk);              /* zero coefficients */
        if (f == nullptr || ExactPoll()) {
            mv_fail(ERR_NO_MEMORY);   /* or the interruption, kept as such */
            for (DUPZ &g : T) DUPZfree(ExactHandOver(g));
            return {DUPZnew_const(1)};
        }
        f->deg = dk;
    }
    mpz_t v;
    mpz_init(v);
    ExactUnwind v_guard([&] { mpz_clear(v); });
    for (long i = 0; P != nullptr; P = P->next, i++) {
        if (ExactPollAt(i + 1)) {
            mv_fail(MV_INTERRUPTED);
            break;
        }
        W.value(v, P);
        mpz_ptr c = T[P->exps[j]]->coeffs[P->exps[k]];
        mpz_add(c, c, v);
    }
    mpz_clear(v);
    for (DUPZ f : T) dupz_strip(f);
    while (T.size() > 1 && T.back()->deg < 0) {
        DUPZfree(T.back());
        T.pop_back();
    }
    return T;
}

/* N / D with D the product of den_i^(m_i) over the coordinates with a non-zero
 * numerator, so that a single division ends the evaluation. */
void mvpoly_eval_QQ(mpq_t out, mvpoly P, mpq_t *pt)
{
    int *m = (int *)ExactMalloc(sizeof(int) * (size_t)(mv_nvars > 0 ? mv_nvars : 1));
    if (m == nullptr) return;   /* refused: out unspecified, for the caller's check */
    mvpoly_max_exps(m, P);
    mpz_t N, D, v, power;
    mpz_inits(N, D, v, power, NULL);
    ExactUnwind guard([&] {
        mpz_clears(N, D, v, power, NULL);
        ExactFree(m);
    });
    mpz_set_ui(D, 1);
    for (int i = 0; i < mv_nvars; i++) {
        if (mpq_sgn(pt[i]) == 0) continue;
        mpz_pow_ui(power, mpq_denref(pt[i]), (unsigned long)m[i]);
        mpz_mul(D, D, power);
    }
    /* a power per term: a million terms at 3 took hours; a stop leaves out unspecified,
       for the caller's check of the poll */
    for (; P != nullptr && !ExactPoll(); P = P->next) {
        mpz_set(v, P->coeff);
        for (int i = 0; i < mv_nvars && mpz_sgn(v) != 0; i++) {
            if (mpq_sgn(pt[i]) == 0) {
                if (P->exps[i] > 0) mpz_set_ui(v, 0);
                continue;
            }
            mpz_pow_ui(power, mpq_numref(pt[i]), (unsigned long)P->exps[i]);
            mpz_mul(v, v, power);
            mpz_pow_ui(power, mpq_denref(pt[i]), (unsigned long)(m[i] - P->exps[i]));
            mpz_mul(v, v, power);
        }
        mpz_add(N, N, v);
    }
    mpq_set_num(out, N);
    mpq_set_den(out, D);
    mpq_canonicalize(out);
    mpz_clears(N, D, v, power, NULL);
    ExactFree(m);
}

/* --- conversions ------------------------------------------------------------------------ */

DUPZ mvpoly_to_DUPZ(mvpoly P, int k)
{
    int d = mvpoly_deg_in(P, k);
    /* A dense record of a huge degree would take gigabytes (or fail to allocate): the
       failure is kept and the constant 1 stands in, like the other failed steps. */
    DUPZ f = d <= MV_DENSE_DEGREE_MAX ? DUPZnew(d) : nullptr;
    if (f == nullptr) {              /* no memory, or stopped by the poll (then kept as such) */
        mv_fail(ERR_NO_MEMORY);
        return DUPZnew_const(1);
    }
    /* the new record's coefficients are zero: a pass setting them again made a limb for
       each, over a second for ten million */
    ExactUnwind guard([&] { DUPZfree(f); });
    f->deg = d;
    for (long i = 0; P != nullptr; P = P->next, i++) {
        if (ExactPollAt(i + 1)) {
            mv_fail(MV_INTERRUPTED);
            break;
        }
        mpz_add(f->coeffs[P->exps[k]], f->coeffs[P->exps[k]], P->coeff);
    }
    dupz_strip(f);
    return f;
}

mvpoly DUPZ_to_mvpoly(DUPZ f, int k)
{
    mvterm head, *tail = &head;
    head.next = nullptr;
    ExactUnwind guard([&] { mvpoly_free(head.next); });
    for (int j = f->deg; j >= 0; j--) {
        if (mpz_sgn(f->coeffs[j]) == 0) continue;
        int32_t *e = ExactPollAt(j) ? nullptr : mv_exps_new();
        if (e != nullptr) e[k] = j;
        /* the caller's check of the poll discards the part made on a stop or a refusal */
        if ((tail->next = mvterm_new(f->coeffs[j], e, nullptr)) == nullptr) {
            mv_fail(MV_INTERRUPTED);
            break;
        }
        tail = tail->next;
    }
    return ExactHandOver(head.next);
}

DUPZ mvpoly_image_DUPZ(mvpoly P, int k, const int *pt)
{
    int d = mvpoly_deg_in(P, k);
    DUPZ f = d <= MV_DENSE_DEGREE_MAX ? DUPZnew(d) : nullptr;
    if (f == nullptr) {
        mv_fail(ERR_NO_MEMORY);   /* as in mvpoly_to_DUPZ */
        return DUPZnew_const(1);
    }
    f->deg = d;
    mpz_t v;
    mpz_init(v);
    ExactUnwind guard([&] {
        DUPZfree(f);
        mpz_clear(v);
    });
    std::vector<int> mask(mv_nvars);
    for (int i = 0; i < mv_nvars; i++) mask[i] = i != k;
    power_table W(P, pt, mask.data());
    for (long i = 0; P != nullptr; P = P->next, i++) {
        if (ExactPollAt(i + 1)) {
            mv_fail(MV_INTERRUPTED);
            break;
        }
        W.value(v, P);
        mpz_add(f->coeffs[P->exps[k]], f->coeffs[P->exps[k]], v);
    }
    mpz_clear(v);
    dupz_strip(f);
    return f;
}

mvpoly DUPFF_to_mvpoly(DUPFF f, const int *dir)
{
    mvterm head, *tail = &head;
    head.next = nullptr;
    mpz_t c;
    mpz_init(c);
    ExactUnwind guard([&] {
        mvpoly_free(head.next);
        mpz_clear(c);
    });
    for (int j = f->deg; j >= 0; j--) {
        if (f->coeffs[j] == 0) continue;
        mpz_set_ui(c, f->coeffs[j]);
        int32_t *e = mv_exps_new();
        for (int i = 0; e != nullptr && i < mv_nvars; i++) e[i] = j * dir[i];
        if ((tail->next = mvterm_new(c, e, nullptr)) == nullptr) break;   /* refused */
        tail = tail->next;
    }
    mpz_clear(c);
    return ExactHandOver(head.next);
}
