// Univariate factorisation over Z: the result record, the factoriser's state and
// bounds, the modular phase, Hensel lifting and recombination.
#pragma once

#include <cstdint>
#include <gmp.h>

#include "exact/dupff.h"
#include "exact/dupz.h"

/* --- the result ------------------------------------------------------------------ */
/* Invariant once DUPZfactor is done: f = content * product of factor^mult, every
 * factor primitive, irreducible over Z, with a positive leading coefficient. */
struct DUPZfactorsStruct {
    mpz_t content;       /* starts at 1 */
    DUPZlist factors;    /* owned; appended at the end */
    int32_t mult;        /* current multiplicity, given to every factor appended */
    int32_t reversed;    /* 1: factors are reversed back as they are appended */
};
typedef DUPZfactorsStruct *DUPZfactors;

/* The factorisation of f into a new record (free it with DUPZfactors_free); zero
 * gives content 0, a constant gives itself as content. Null after a reported
 * failure (primes exhausted, Hensel error). */
DUPZfactors DUPZfactor(DUPZ f);

DUPZfactors DUPZfactors_new(void);
void DUPZfactors_free(DUPZfactors r);
/* Appends a copy of h: reversed when the flag is set, made positive (the sign going
 * into the content when the multiplicity is odd). */
void DUPZfactors_add(DUPZfactors r, DUPZ h);
void DUPZfactors_set_multiplicity(DUPZfactors r, int m);
void DUPZfactors_set_reversed(DUPZfactors r, int flag);
void DUPZfactors_mul_content(DUPZfactors r, const mpz_t c);
void DUPZfactors_negate_content(DUPZfactors r);          /* when the multiplicity is odd */
int DUPZfactors_count(DUPZfactors r);                      /* sum of the multiplicities */

/* Appends the irreducible factors of the squarefree primitive s with the current
 * multiplicity. 0 after a reported failure, else 1. */
int DUPZfactor_squarefree(DUPZfactors result, DUPZ s);
/* Divides the roots -10..10 (in this order) out of the squarefree g, appending x - i; 0
 * when the poll stopped it, else 1. */
int DUPZfactor_small_roots(DUPZfactors result, DUPZ g);

/* --- bounds -------------------------------------------------------------------------- */
/* Natural logarithms of the bounds on the coefficients of a factor of degree <= d. */
struct DUPZboundsStruct {
    int n;                 /* deg f */
    double log_lc;         /* log |lc f| */
    double log_tc;         /* log |f(0)| */
    int d;                 /* largest candidate factor degree */
    double log_bombieri;   /* log of the Bombieri 2-norm of f */
    double log_norm;       /* log (||f||_2 / |lc f|) */
    double root;           /* log of a bound on the absolute values of the roots */
    double root_rev;       /* the same for the reciprocals of the roots */
    double B_min;          /* the smallest of the three coefficient bounds */
    double B;              /* the bound used for the precision */
};
typedef DUPZboundsStruct *DUPZbounds;

DUPZbounds DUPZbounds_new(DUPZ f, int d);
/* Recomputes for a factor-free smaller f, keeping the smaller root bounds. */
void DUPZbounds_update(DUPZbounds b, DUPZ f, int d);
void DUPZbounds_free(DUPZbounds b);
double log_binomial(int n, int k);
double DUPZlog_norm_over_lc(DUPZ f);
double DUPZlog_bombieri_norm(DUPZ f);
double DUPZlog_root_bound(DUPZ f);
double DUPZlog_root_bound_max(DUPZ f);
double DUPZlog_root_bound_binomial(DUPZ f);

/* --- Hensel tree ----------------------------------------------------------------------- */
/* a*b is the monic image of its target modulo the current modulus; deg a <= deg b;
 * s a + t b = 1 modulo a and the modulus for some s that is not kept. */
struct DUPZhenselStruct {
    DUPZ a, b;                      /* owned; monic */
    DUPZ t;                         /* owned; the cofactor of b, degree below deg a */
    DUPZhenselStruct *left;         /* owned; splits a further, or null for a leaf */
    DUPZhenselStruct *right;        /* owned; splits b further, or null */
};
typedef DUPZhenselStruct *DUPZhensel;

/* A node from two coprime factors in the current field (taken as copies); null
 * after error 11 when they are not coprime. The subtrees are taken. */
DUPZhensel DUPZhensel_node(DUPFF a, DUPFF b, DUPZhensel left, DUPZhensel right);
/* The tree of a list of r >= 2 coprime monic factors; null after error 11. */
DUPZhensel DUPZhensel_tree(DUPFFlist list);
void DUPZhensel_tree_free(DUPZhensel node);
int DUPZhensel_leaves(DUPZ *leaves, DUPZhensel node, int i);
void DUPZlc_inverse_lift(mpz_t v, const mpz_t c, const mpz_t T);
/* Lifts a node with a*b = W mod m, and its subtrees, to the modulus m^2. */
void DUPZhensel_step(DUPZhensel node, DUPZ W, const mpz_t m);

/* --- the state of one squarefree part -------------------------------------------------- */
enum { DUPZFACTOR_MAX_PRIMES = 25 };

struct DUPZfactor_stateStruct {
    DUPZ f;                 /* owned; shrinks as factors are found */
    DUPZfactors result;     /* borrowed */
    uint32_t p;             /* the chosen prime */
    int prime_index;        /* its index among the primes tried */
    DUPFFlist list;         /* the chosen prime's factors (one of lists) */
    int nprimes;            /* primes in use */
    int max_primes;         /* DUPZFACTOR_MAX_PRIMES */
    FF *fields;             /* owned; one per prime */
    DUPFFlist *lists;       /* owned; monic factors per prime, sorted by degree */
    int *degset;            /* owned; deg f + 1 words: 1 while that factor degree is possible */
    int d;                  /* largest candidate factor degree */
    DUPZbounds bounds;      /* owned, or null before the modular phase ends */
    int k;                  /* target precision, an exponent of p */
    int e;                  /* current precision exponent */
    mpz_t lc_inverse;       /* inverse of lc f modulo the modulus */
    mpz_t modulus;          /* p^e or slightly above */
    DUPZhensel tree;        /* owned, or null */
    int failed;             /* 1 after a reported failure: stop and report it */
};
typedef DUPZfactor_stateStruct *DUPZfactor_state;

/* A new state that owns f; null when refused (f stays the caller's). */
DUPZfactor_state DUPZfactor_state_new(DUPZ f, DUPZfactors result);
void DUPZfactor_state_free(DUPZfactor_state st);
/* 1 when the degree set proves f irreducible; 0 otherwise, also without a new
 * prime once DUPZFACTOR_MAX_PRIMES are in use, and after a failure. */
int DUPZfactor_pick_prime(DUPZfactor_state st);
int DUPZfactor_modular_phase(DUPZfactor_state st);
/* Intersects set with the subset sums of the list's degrees; 1 when only 0 and the
 * total remain. */
int DUPZfactor_degree_set(int *set, DUPFFlist list);
void DUPZfactor_precision(DUPZfactor_state st);
/* 0 after error 11. */
int DUPZfactor_build_tree(DUPZfactor_state st);
/* Lifts to the target precision, then recombines. */
void DUPZhensel_lift(DUPZfactor_state st);

/* --- recombination ---------------------------------------------------------------------- */
struct DUPZrecombStruct;
typedef DUPZrecombStruct *DUPZrecomb;
DUPZrecomb DUPZrecomb_new(DUPZfactor_state st);   /* null when refused */
void DUPZrecomb_free(DUPZrecomb rs);
void DUPZrecomb_run(DUPZrecomb rs);
/* Subsets of size k from the available factors at start on (avail of them), in
 * lexicographic order; 1 when a factor was accepted below this level. */
int DUPZrecomb_search(DUPZrecomb rs, int avail, int depth, int start);
/* The tests of a complete subset, on the subset or on its complement: 1 pass. */
int DUPZrecomb_test_trace(DUPZrecomb rs);
int DUPZrecomb_test_constant(DUPZrecomb rs);
int DUPZrecomb_test_value(DUPZrecomb rs);
int DUPZrecomb_test_coefficients(DUPZrecomb rs);
int DUPZrecomb_test_division(DUPZrecomb rs);
/* Takes the candidate as a factor, shrinks f and refilters every prime's factors. */
void DUPZrecomb_accept(DUPZrecomb rs);
void DUPZrecomb_weights(DUPZrecomb rs);
/* Recombines the r lifted factors lifted[idx[0..r-1]] (monic modulo M, their product
 * times lc f congruent to f) by lattice reduction on the power sums of their roots.
 * When every class it finds divides f, appends the factors in the search's order (by
 * number of lifted factors, then by their index sets), leaves f of degree 0 and returns
 * 1; otherwise changes nothing and returns 0, and the subset search goes on. */
int DUPZrecomb_lattice(DUPZfactor_state st, DUPZ *lifted, const int *idx, int r, const mpz_t M);
void DUPZrecomb_bounds(DUPZrecomb rs);
