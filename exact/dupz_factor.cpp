// Univariate factorisation over Z: the result record, the driver, small roots and
// the factorisation of one squarefree part.
#include "exact/dupz_factor.h"
#include "exact/alloc.h"
#include "exact/errors.h"
#include "exact/poll.h"

#include <cstdlib>

/* ---------------------------------------------------------------------------------- */
/* The result record                                                                    */

DUPZfactors DUPZfactors_new(void)
{
    DUPZfactors r = (DUPZfactors)ExactMalloc(sizeof *r);
    if (r == nullptr) return nullptr;
    ExactUnwind guard([&] { ExactFree(r); });
    mpz_init_set_ui(r->content, 1);
    r->factors = nullptr;
    r->mult = 1;
    r->reversed = 0;
    return r;
}

void DUPZfactors_free(DUPZfactors r)
{
    if (r == nullptr) return;
    mpz_clear(r->content);
    DUPZlist_free(r->factors);
    ExactFree(r);
}

void DUPZfactors_set_multiplicity(DUPZfactors r, int m) { r->mult = m; }
void DUPZfactors_set_reversed(DUPZfactors r, int flag) { r->reversed = flag; }
void DUPZfactors_mul_content(DUPZfactors r, const mpz_t c) { mpz_mul(r->content, r->content, c); }

void DUPZfactors_negate_content(DUPZfactors r)
{
    if (r->mult & 1) mpz_neg(r->content, r->content);
}

void DUPZfactors_add(DUPZfactors r, DUPZ h)
{
    DUPZ copy = DUPZcopy(h);
    if (copy == nullptr) return;   /* refused: kept for the caller */
    if (r->reversed) DUPZreverse(copy);
    if (mpz_sgn(copy->coeffs[copy->deg]) < 0) {
        DUPZnegate(copy);
        DUPZfactors_negate_content(r);
    }
    r->factors = DUPZlist_append(r->factors, DUPZlist_new(copy, r->mult));
}

int DUPZfactors_count(DUPZfactors r)
{
    int count = 0;
    for (DUPZlist n = r->factors; n != nullptr; n = n->next) count += n->mult;
    return count;
}

/* ---------------------------------------------------------------------------------- */
/* Small roots                                                                          */

/* Whether i may be a root of g: an integer root divides the constant term, and g(i) is 0
 * modulo a prime.  Asked first because Horner's rule on the integers is quadratic in the
 * degree (x^(10^7) + 1 took hours); the exact value is then computed only for an actual
 * root.  -1 when the poll asks to stop. */
static int small_root_possible(DUPZ g, long i)
{
    if (i != 0 && mpz_sgn(g->coeffs[0]) != 0 && !mpz_divisible_ui_p(g->coeffs[0], (unsigned long)(i < 0 ? -i : i)))
        return 0;
    const unsigned long p = 4294967291UL;   /* the largest prime below 2^32 */
    unsigned long a = i < 0 ? p - (unsigned long)(-i) : (unsigned long)i, v = 0;
    for (long k = g->deg; k >= 0; k--) {
        if ((k & 0xffff) == 0 && ExactPoll()) return -1;
        v = (unsigned long)(((unsigned __int128)v * a + mpz_fdiv_ui(g->coeffs[k], p)) % p);
    }
    return v == 0;
}

int DUPZfactor_small_roots(DUPZfactors result, DUPZ g)
{
    mpz_t value;
    mpz_init(value);
    DUPZ linear = DUPZnew(1), rem = DUPZnew(0);
    ExactUnwind guard([&] {
        DUPZfree(linear);
        DUPZfree(rem);
        mpz_clear(value);
    });
    int stopped = linear == nullptr || rem == nullptr;   /* refused */
    for (long i = -10; i <= 10 && g->deg > 0 && !stopped; i++) {
        int possible = small_root_possible(g, i);
        if (possible < 0) {
            stopped = 1;
            break;
        }
        if (!possible) continue;
        DUPZeval_small(value, g, i);
        if (ExactPoll()) { stopped = 1; break; }      /* the value is unspecified */
        if (mpz_sgn(value) != 0) continue;
        mpz_set_si(linear->coeffs[0], -i);
        mpz_set_ui(linear->coeffs[1], 1);
        linear->deg = 1;
        DUPZfactors_add(result, linear);
        DUPZdiv4(g, rem, g, linear);
        if (ExactPoll()) { stopped = 1; break; }      /* and so is the quotient */
    }
    DUPZfree(ExactHandOver(linear));
    DUPZfree(ExactHandOver(rem));
    mpz_clear(value);
    return !stopped;
}

/* ---------------------------------------------------------------------------------- */
/* One squarefree part                                                                  */

/* Roots removed down to a constant: its sign belongs to the content. 1 when g was
 * constant. */
static int constant_left(DUPZfactors result, DUPZ g)
{
    if (g->deg > 0) return 0;
    if (mpz_sgn(g->coeffs[0]) < 0) DUPZfactors_negate_content(result);
    return 1;
}

/* Lifts and recombines g, which the modular phase could not prove irreducible. */
static void lift_and_recombine(DUPZfactor_state st)
{
    st->bounds = DUPZbounds_new(st->f, st->d);
    if (st->bounds == nullptr) { st->failed = 1; return; }   /* refused */
    DUPZfactor_precision(st);
    if (!DUPZfactor_build_tree(st)) return;
    DUPZhensel_lift(st);
}

int DUPZfactor_squarefree(DUPZfactors result, DUPZ s)
{
    DUPZfactors_set_reversed(result, 0);
    if (s->deg == 1) { DUPZfactors_add(result, s); return 1; }
    /* The small roots take at most 21 linear factors and their reversals 21 more; what
       is left above the modular factoriser's degree fails with every prime.  Said at once:
       the passes over a part of ten million coefficients took seconds. */
    if (s->deg > DUPFF_BERLEKAMP_MAXDEG + 42) { report_error(ERR_PRIMES_EXHAUSTED); return 0; }
    DUPZ g = DUPZcopy(s);
    if (g == nullptr) return 0;
    DUPZfactor_state st = nullptr;
    ExactUnwind guard([&] {
        DUPZfree(g);
        DUPZfactor_state_free(st);
        DUPZfactors_set_reversed(result, 0);
    });
    if (!DUPZfactor_small_roots(result, g)) { DUPZfree(ExactHandOver(g)); return 0; }
    if (constant_left(result, g)) { DUPZfree(ExactHandOver(g)); return 1; }
    DUPZreverse(g);                       /* the roots 1/i of s */
    DUPZfactors_set_reversed(result, 1);
    if (!DUPZfactor_small_roots(result, g)) { DUPZfree(ExactHandOver(g)); DUPZfactors_set_reversed(result, 0); return 0; }
    if (constant_left(result, g)) { DUPZfree(ExactHandOver(g)); DUPZfactors_set_reversed(result, 0); return 1; }
    /* keep the orientation with the smaller leading coefficient: lower precision */
    if (mpz_sizeinbase(g->coeffs[g->deg], 2) > mpz_sizeinbase(g->coeffs[0], 2)) {
        DUPZfactors_set_reversed(result, 0);
        DUPZreverse(g);
    }
    st = DUPZfactor_state_new(g, result);
    if (st == nullptr) { DUPZfree(ExactHandOver(g)); DUPZfactors_set_reversed(result, 0); return 0; }   /* refused */
    g = nullptr;   /* the state's now */
    if (DUPZfactor_modular_phase(st)) DUPZfactors_add(result, st->f);
    else if (!st->failed) lift_and_recombine(st);
    int ok = !st->failed && !ExactPoll();   /* a factor refused leaves the result short */
    DUPZfactor_state_free(ExactHandOver(st));
    DUPZfactors_set_reversed(result, 0);
    return ok;
}

/* ---------------------------------------------------------------------------------- */
/* The driver                                                                           */

DUPZfactors DUPZfactor(DUPZ f)
{
    DUPZfactors result = DUPZfactors_new();
    if (result == nullptr) return nullptr;
    mpz_t c;
    mpz_init(c);
    DUPZ g = nullptr;
    DUPZlist parts = nullptr;
    ExactUnwind guard([&] {
        mpz_clear(c);
        DUPZfree(g);
        DUPZlist_free(parts);
        DUPZfactors_free(result);
    });
    if (f->deg < 0) { mpz_set_ui(result->content, 0); mpz_clear(c); return ExactHandOver(result); }
    if (f->deg == 0) { mpz_set(result->content, f->coeffs[0]); mpz_clear(c); return ExactHandOver(result); }
    DUPZcontent(c, f);
    if (mpz_sgn(f->coeffs[f->deg]) < 0) mpz_neg(c, c);
    DUPZfactors_mul_content(result, c);
    g = DUPZcopy(f);
    if (g != nullptr) {                       /* else stopped by the poll */
        DUPZdiv_mpz(g, c);
        if (!ExactPoll()) parts = DUPZsqfr_decomp(g);
    }
    int ok = parts != nullptr;
    for (DUPZlist part = parts; ok && part != nullptr; part = part->next) {
        DUPZfactors_set_multiplicity(result, part->mult);
        ok = DUPZfactor_squarefree(result, part->poly);
    }
    mpz_clear(c);
    DUPZlist_free(ExactHandOver(parts));
    DUPZfree(ExactHandOver(g));
    if (!ok) DUPZfactors_free(ExactHandOver(result));
    return ExactHandOver(result);
}
