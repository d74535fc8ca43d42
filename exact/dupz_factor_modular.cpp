// Univariate factorisation over Z: the state of one squarefree part and the modular
// phase that proves irreducibility or chooses the prime to lift from.
#include <cmath>
#include <cstdlib>

#include "exact/alloc.h"
#include "exact/dupz_factor.h"
#include "exact/errors.h"
#include "exact/poll.h"
#include "exact/primes.h"

DUPZfactor_state DUPZfactor_state_new(DUPZ f, DUPZfactors result)
{
    DUPZfactor_state st = (DUPZfactor_state)ExactCalloc(1, sizeof *st);
    if (st == nullptr) return nullptr;
    st->f = f;
    st->result = result;
    st->max_primes = DUPZFACTOR_MAX_PRIMES;
    st->fields = (FF *)ExactCalloc(DUPZFACTOR_MAX_PRIMES, sizeof(FF));
    st->lists = (DUPFFlist *)ExactCalloc(DUPZFACTOR_MAX_PRIMES, sizeof(DUPFFlist));
    st->degset = (int *)ExactMalloc(((size_t)f->deg + 1) * sizeof(int));
    mpz_inits(st->lc_inverse, st->modulus, NULL);
    if (st->fields == nullptr || st->lists == nullptr || st->degset == nullptr) {   /* refused */
        st->f = nullptr;   /* stays the caller's */
        DUPZfactor_state_free(st);
        return nullptr;
    }
    for (int i = 0; i <= f->deg; i++) st->degset[i] = 1;
    return st;
}

void DUPZfactor_state_free(DUPZfactor_state st)
{
    if (st == nullptr) return;
    mpz_clears(st->lc_inverse, st->modulus, NULL);
    DUPZfree(st->f);
    for (int i = 0; i < st->nprimes; i++) {
        FFdtor(st->fields[i]);
        DUPFFlist_free(st->lists[i]);
    }
    ExactFree(st->fields);
    ExactFree(st->lists);
    ExactFree(st->degset);
    DUPZbounds_free(st->bounds);
    DUPZhensel_tree_free(st->tree);
    ExactFree(st);
}

int DUPZfactor_degree_set(int *set, DUPFFlist list)
{
    int total = 0;
    set[0] |= 2;
    for (DUPFFlist node = list; node != nullptr; node = node->next) {
        int dj = node->poly->deg;
        for (int i = total; i >= 0; i--)
            if (set[i] & 2) set[i + dj] |= 2;
        total += dj;
    }
    int possible = 0;
    for (int j = 0; j <= total; j++) {
        set[j] = set[j] == 3;
        possible += set[j];
    }
    return possible == 2;
}

/* The monic factors of f modulo q, sorted by degree, or null when the image is not
 * squarefree. The field of q is selected. */
static DUPFFlist modular_factors(DUPZ f)
{
    DUPFF h = DUPZ_to_DUPFF(f);
    if (h == nullptr || !DUPFFsquarefree_test(h)) { DUPFFfree(h); return nullptr; }   /* or refused */
    DUPFFmake_monic(h);
    DUPFFlist list = DUPFFlist_sort(DUPFFfactor(h));
    DUPFFfree(h);
    /* after a refusal the factors may be anything: none, and the caller's poll stops */
    if (ExactPoll()) { DUPFFlist_free(list); return nullptr; }
    for (DUPFFlist node = list; node != nullptr; node = node->next) DUPFFmake_monic(node->poly);
    return list;
}

int DUPZfactor_pick_prime(DUPZfactor_state st)
{
    if (st->failed || st->nprimes == st->max_primes) return 0;
    DUPZ f = st->f;
    /* Above the modular factoriser's degree every prime fails: say so at once instead of
       reducing the polynomial modulo each of them in turn. */
    if (f->deg > DUPFF_BERLEKAMP_MAXDEG) { report_error(ERR_PRIMES_EXHAUSTED); st->failed = 1; return 0; }
    uint32_t q = st->nprimes == 0 ? 7 : FFchar(st->fields[st->nprimes - 1]);
    for (;;) {
        if (ExactPoll()) { st->failed = 1; return 0; }
        q = nextprime_small(q);
        if (q == 0) { report_error(ERR_PRIMES_EXHAUSTED); st->failed = 1; return 0; }
        if (mpz_divisible_ui_p(f->coeffs[f->deg], q) || mpz_divisible_ui_p(f->coeffs[0], q)) continue;
        FF F = FFctor(q);
        if (F == nullptr) { st->failed = 1; return 0; }   /* refused: q is prime */
        FFselect(F);
        /* a list refused is taken for a bad prime, and the poll above stops the loop */
        DUPFFlist list = modular_factors(f);
        if (list == nullptr) { FFdtor(F); continue; }
        st->fields[st->nprimes] = F;
        st->lists[st->nprimes++] = list;
        return DUPZfactor_degree_set(st->degset, list);
    }
}

/* Index of the first coefficient below the top that some factor has non-zero:
 * z = how many factors have it, s = how far below the top. */
static void leading_gap(DUPFFlist list, int *z, int *s)
{
    for (*s = 1;; (*s)++) {
        *z = 0;
        for (DUPFFlist node = list; node != nullptr; node = node->next)
            if (node->poly->deg - *s >= 0 && node->poly->coeffs[node->poly->deg - *s] != 0) (*z)++;
        if (*z > 0) return;
    }
}

/* The prime with the fewest factors; ties go to more factors with a non-zero
 * coefficient close to the top, then to the later prime. */
static int best_prime(DUPZfactor_state st)
{
    int best = 0, bc = 0, bz = 0, bs = 0;
    for (int j = 0; j < st->nprimes; j++) {
        int c = DUPFFlist_length(st->lists[j]), z, s;
        leading_gap(st->lists[j], &z, &s);
        if (j == 0 || c < bc || (c == bc && (z > bz || (z == bz && s >= bs)))) {
            best = j; bc = c; bz = z; bs = s;
        }
    }
    return best;
}

int DUPZfactor_modular_phase(DUPZfactor_state st)
{
    int n = st->f->deg, bits = 0;
    for (int m = n; m > 0; m >>= 1) bits++;
    int wanted = bits - 2 > 2 ? bits - 2 : 2;
    for (int i = 0; i < wanted; i++) {
        if (DUPZfactor_pick_prime(st)) return 1;
        if (st->failed) return 0;
    }
    for (st->d = n / 2; st->d > 0 && !st->degset[st->d]; st->d--) {}
    int j = best_prime(st);
    FFselect(st->fields[j]);
    st->p = FFchar(st->fields[j]);
    st->prime_index = j;
    st->list = st->lists[j];
    st->e = 1;
    mpz_set_ui(st->modulus, st->p);
    mpz_set_ui(st->lc_inverse, FFdiv(1, (FFelem)mpz_fdiv_ui(st->f->coeffs[n], st->p)));
    return 0;
}

void DUPZfactor_precision(DUPZfactor_state st)
{
    st->k = (int)((std::log(2.0) + st->bounds->log_lc + st->bounds->B) / std::log((double)st->p)) + 1;
}

int DUPZfactor_build_tree(DUPZfactor_state st)
{
    st->tree = DUPZhensel_tree(st->list);
    if (st->tree == nullptr) st->failed = 1;
    return !st->failed;
}
