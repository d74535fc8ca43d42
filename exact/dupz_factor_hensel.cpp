// Univariate factorisation over Z: the binary Hensel tree and quadratic lifting
// with balanced exponents.
#include <cstdlib>
#include <initializer_list>

#include "exact/alloc.h"
#include "exact/alloc.h"
#include "exact/dupz_factor.h"
#include "exact/errors.h"
#include "exact/poll.h"

/* ---------------------------------------------------------------------------------- */
/* The tree                                                                             */

DUPZhensel DUPZhensel_node(DUPFF a, DUPFF b, DUPZhensel left, DUPZhensel right)
{
    if (b->deg < a->deg) {
        DUPFF t = a; a = b; b = t;
        DUPZhensel s = left; left = right; right = s;
    }
    DUPFF s, t;
    DUPFF g = DUPFFexgcd(&s, &t, a, b);
    /* a stop, or a refusal (the poll answers it too), leaves the gcd unspecified or null */
    int stopped = ExactPoll(), coprime = !stopped && g->deg == 0;
    if (coprime) DUPFFdiv_const(t, DUPFFlc(g));
    DUPZhensel node = nullptr;
    ExactUnwind guard([&] {
        if (node != nullptr) DUPZhensel_tree_free(node);   /* the subtrees with it */
        else {
            DUPZhensel_tree_free(left);
            DUPZhensel_tree_free(right);
        }
        for (DUPFF x : {g, s, t}) DUPFFfree(x);
    });
    if (coprime) node = (DUPZhensel)ExactCalloc(1, sizeof *node);
    if (!coprime || node == nullptr) {
        /* the image was squarefree, so this cannot happen but after a stop: report, never
           end the process */
        if (!coprime && !stopped) report_error(ERR_HENSEL_NOT_COPRIME);
        DUPZhensel_tree_free(ExactHandOver(left));
        DUPZhensel_tree_free(ExactHandOver(right));
    } else {
        node->left = ExactHandOver(left);
        node->right = ExactHandOver(right);
        node->a = DUPFF_to_DUPZ(a);
        node->b = DUPFF_to_DUPZ(b);
        node->t = DUPZnew(a->deg + b->deg - 1);
        if (node->a == nullptr || node->b == nullptr || node->t == nullptr)   /* refused */
            DUPZhensel_tree_free(ExactHandOver(node));
        else DUPFF_to_DUPZ3(node->t, t);
    }
    for (DUPFF *x : {&g, &s, &t}) DUPFFfree(ExactHandOver(*x));
    return ExactHandOver(node);
}

DUPZhensel DUPZhensel_tree(DUPFFlist list)
{
    DUPFF acc = DUPFFcopy(list->poly);
    DUPZhensel tree = nullptr;
    ExactUnwind guard([&] {
        DUPFFfree(acc);
        DUPZhensel_tree_free(tree);
    });
    for (DUPFFlist node = list->next; node != nullptr && acc != nullptr; node = node->next) {
        tree = DUPZhensel_node(node->poly, acc, nullptr, ExactHandOver(tree));
        if (tree == nullptr) break;
        DUPFF next = DUPFFmul(acc, node->poly);
        DUPFFfree(acc);
        acc = next;
    }
    if (acc == nullptr) DUPZhensel_tree_free(ExactHandOver(tree));   /* refused */
    DUPFFfree(ExactHandOver(acc));
    return ExactHandOver(tree);
}

void DUPZhensel_tree_free(DUPZhensel node)
{
    if (node == nullptr) return;
    DUPZhensel_tree_free(node->left);
    DUPZhensel_tree_free(node->right);
    DUPZfree(node->a);
    DUPZfree(node->b);
    DUPZfree(node->t);
    ExactFree(node);
}

int DUPZhensel_leaves(DUPZ *leaves, DUPZhensel node, int i)
{
    if (node->left != nullptr) i = DUPZhensel_leaves(leaves, node->left, i);
    else leaves[i++] = node->a;
    if (node->right != nullptr) i = DUPZhensel_leaves(leaves, node->right, i);
    else leaves[i++] = node->b;
    return i;
}

/* ---------------------------------------------------------------------------------- */
/* Lifting                                                                              */

void DUPZlc_inverse_lift(mpz_t v, const mpz_t c, const mpz_t T)
{
    mpz_t w;
    mpz_init(w);
    ExactUnwind guard([&] { mpz_clear(w); });
    mpz_mul(w, c, v);
    mpz_ui_sub(w, 2, w);
    mpz_mul(v, v, w);
    mpz_mod(v, v, T);
    mpz_clear(w);
}

/* dst = x*y mod (a, m), a monic. */
static void mulmod_monic(DUPZ dst, DUPZ x, DUPZ y, DUPZ a, const mpz_t m)
{
    DUPZmul3(dst, x, y);
    DUPZrem_monic_mod(dst, a, m);
}

/* t := t (2 - t b) mod (a, m): one Newton step for the inverse of b modulo a. */
static void improve_cofactor(DUPZhensel node, const mpz_t m, DUPZ work, DUPZ u)
{
    DUPZmul3(u, node->t, node->b);
    DUPZ two = DUPZnew_const(2);
    if (two == nullptr) return;   /* refused: the lift's poll stops it */
    ExactUnwind guard([&] { DUPZfree(two); });
    DUPZsub3(u, u, two);
    DUPZfree(ExactHandOver(two));
    DUPZrem_monic_mod(u, node->a, m);
    mulmod_monic(work, node->t, u, node->a, m);
    DUPZnegate(work);
    DUPZmod_mpz(work, m);
    DUPZassign(node->t, work);
}

/* x := (x + m*dx) mod m^2 coefficientwise (deg dx < deg x, x monic). */
static void add_scaled(DUPZ x, DUPZ dx, const mpz_t m, const mpz_t T)
{
    for (int i = 0; i <= dx->deg; i++) mpz_addmul(x->coeffs[i], m, dx->coeffs[i]);
    for (int i = 0; i < x->deg; i++) mpz_mod(x->coeffs[i], x->coeffs[i], T);
}

/* The step of the node alone; its guard must not outlive it into the subtrees' steps. */
static void hensel_step_node(DUPZhensel node, DUPZ W, const mpz_t m)
{
    int n = node->a->deg + node->b->deg;
    DUPZ E = DUPZnew(n), work = DUPZnew(n), u = DUPZnew(n), da = DUPZnew(n);
    mpz_t T;
    mpz_init(T);
    ExactUnwind guard([&] {
        for (DUPZ x : {E, work, u, da}) DUPZfree(x);
        mpz_clear(T);
    });
    if (E == nullptr || work == nullptr || u == nullptr || da == nullptr) {   /* refused: the lift's poll stops it */
        for (DUPZ *x : {&E, &work, &u, &da}) DUPZfree(ExactHandOver(*x));
        mpz_clear(T);
        return;
    }
    DUPZmul3(work, node->a, node->b);
    DUPZsub3(E, W, work);                                   /* divisible by m */
    for (int i = 0; i <= E->deg; i++) mpz_divexact(E->coeffs[i], E->coeffs[i], m);
    DUPZmod_mpz(E, m);
    improve_cofactor(node, m, work, u);
    DUPZassign(da, E);
    DUPZrem_monic_mod(da, node->a, m);
    mulmod_monic(work, node->t, da, node->a, m);
    DUPZassign(da, work);
    DUPZmul3(work, node->b, da);
    DUPZsub3(u, E, work);
    DUPZquo_monic_mod(u, node->a, m);                       /* db */
    mpz_mul(T, m, m);
    add_scaled(node->a, da, m, T);
    add_scaled(node->b, u, m, T);
    for (DUPZ *x : {&E, &work, &u, &da}) DUPZfree(ExactHandOver(*x));
    mpz_clear(T);
}

void DUPZhensel_step(DUPZhensel node, DUPZ W, const mpz_t m)
{
    hensel_step_node(node, W, m);
    if (node->left != nullptr) DUPZhensel_step(node->left, node->a, m);
    if (node->right != nullptr) DUPZhensel_step(node->right, node->b, m);
}

/* The next exponent: doubling while far from k, then balanced so that k is reached
 * exactly (k = 20 gives 1, 2, 3, 5, 10, 20). */
static int next_exponent(int e, int k)
{
    if (k > 16 * e) return 2 * e;
    int next = k;
    while (next > 2 * e) next = (next + 1) / 2;
    return next;
}

void DUPZhensel_lift(DUPZfactor_state st)
{
    mpz_t m, T;
    mpz_inits(m, T, NULL);
    DUPZ W = DUPZnew(st->f->deg);
    DUPZrecomb rs = nullptr;
    ExactUnwind guard([&] {
        mpz_clears(m, T, NULL);
        DUPZfree(W);
        DUPZrecomb_free(rs);
    });
    while (st->e < st->k) {
        if (W == nullptr || ExactPoll()) { st->failed = 1; break; }   /* stopped, or refused */
        int next = next_exponent(st->e, st->k);
        mpz_ui_pow_ui(m, st->p, (unsigned long)((next + 1) / 2));
        mpz_set(st->modulus, m);
        mpz_mul(T, m, m);
        DUPZlc_inverse_lift(st->lc_inverse, st->f->coeffs[st->f->deg], T);
        DUPZmul_const_mod(W, st->f, st->lc_inverse, T);
        DUPZhensel_step(st->tree, W, m);
        mpz_set(st->modulus, T);
        st->e = next;
    }
    DUPZfree(ExactHandOver(W));
    if (!st->failed && st->f->deg > 0) {
        rs = DUPZrecomb_new(st);
        if (rs == nullptr) st->failed = 1;   /* refused */
        else DUPZrecomb_run(rs);
        DUPZrecomb_free(ExactHandOver(rs));
    }
    mpz_clears(m, T, NULL);
}
