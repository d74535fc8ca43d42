// Ring records: the reference-counted description of a coefficient or polynomial ring.
#pragma once

#include <cstdint>
#include <gmp.h>

struct node;
struct named_list_entry;
struct indet_table;
struct ordmat;
struct ivec_array;
struct ring;

/* A coefficient is one machine word whose meaning belongs to the ring's family. */
typedef intptr_t coeff;

/* --- coefficient operations, in slot order ----------------------------------------
 * out is the address of a word prepared with init; every operation that needs the
 * ring takes it last. */
struct coeff_ops {
    void  (*init)(coeff *out);
    void  (*clear)(coeff *out);
    void  (*copy)(coeff *out, coeff a);
    void  (*from_ratio)(coeff *out, int num, int den, ring *r);
    void  (*from_string)(coeff *out, const char *digits, ring *r);
    void  (*from_node)(coeff *out, const node *n);
    void  (*add)(coeff *out, coeff a, coeff b, ring *r);
    void  (*sub)(coeff *out, coeff a, coeff b, ring *r);
    void  (*mul)(coeff *out, coeff a, coeff b, ring *r);
    void  (*div)(coeff *out, coeff a, coeff b, ring *r);
    void  (*rem)(coeff *out, coeff a, coeff b, ring *r);
    void  (*inv)(coeff *out, coeff a, ring *r);
    void  (*neg)(coeff *out, coeff a, ring *r);
    void  (*neg_in_place)(coeff *out, ring *r);
    void  (*random)(coeff *out, ring *r);
    int   (*equal)(coeff a, coeff b);
    int   (*is_positive)(coeff a, ring *r);
    int   (*is_zero)(coeff a);
    int   (*is_one)(coeff a);
    int   (*is_minus_one)(coeff a, ring *r);
    void  (*to_node)(node **out, coeff a, ring *r);
    void  (*from_mpz)(coeff *out, mpz_srcptr z, ring *r);
};

/* Characteristic codes: p >= 2 for Z/(p), and these for the other families. */
enum {
    CHAR_Z            = 1,   /* LONG_INT */
    CHAR_Q            = 0,   /* LONG_RAT */
    CHAR_SHORT_INT    = -1,
    CHAR_SHORT_RAT    = -2,
    CHAR_SHORT_DOUBLE = -3,
};

/* Invariants: a coefficient ring has kind 1, coeff_ring pointing to itself, nvars 0 and
 * no table, matrix or weights; half_char == char_code / 2. */
struct ring {
    int                kind;          /* 1 coefficient ring, 2 (or 3) polynomial ring */
    int                refcount;      /* number of holders; 1 at creation */
    int                locked;        /* non-zero while a user function runs in it */
    int                renamed;       /* 1 once its name went to a new ring: ENV then holds it
                                         only while values use it */
    named_list_entry  *env;           /* owned: the ring's own variables */
    int                char_code;     /* see CHAR_ above; p >= 2 for Z/(p) */
    ring              *coeff_ring;    /* borrowed; itself for kind 1 */
    char              *name;          /* owned; null until named */
    int16_t            nvars;         /* number of indeterminates; 0 for coefficient rings */
    indet_table       *indets;        /* owned; null for coefficient rings */
    ordmat            *ordering;      /* owned; null until an ordering needs one */
    int16_t            ord_code;      /* 1 Lex .. 6 matrix; 0 for coefficient rings */
    int16_t            elim_start;    /* first eliminated indeterminate, or -1 */
    int16_t            elim_end;      /* last eliminated indeterminate, or -1 */
    int16_t            module_order;  /* 1 ToPos, 2 PosTo */
    int               *weights;       /* owned power product of the weights; null for kind 1 */
    ivec_array        *weight_matrix; /* owned; null at creation */
    int                level;         /* nvars / 2, set by the Level modifier */
    coeff_ops          ops;           /* the family's coefficient operations */
    int              (*term_cmp)(const int *a, const int *b, ring *r);  /* null until set */
    int                half_char;     /* char_code / 2 */
};

/* --- the current ring and the start-up rings ------------------------------------------ */
extern ring *cur_ring;    /* borrowed by everyone; the top level keeps it alive */
extern ring *ring_z;      /* "Z", code 1, in ENV; lives to the end of the process */
extern ring *ring_q;      /* "Q", code 0, in ENV */
extern ring *ring_shz;    /* "ShZ", code -1, kept but not in ENV */

/* Makes the start-up rings, registers Z and Q in the ring environment and makes Z the
 * current ring (after memories_init; once only). */
void rings_init(void);

/* --- creation and release ---------------------------------------------------------
 * ring_new returns a ring with count 1; indets and ordering are taken over, the name is
 * copied. ring_release drops one reference; at 0 the ring leaves the ring environment
 * under its name and is freed. ring_free frees a ring whose count is 0. */
ring *ring_new(const char *name, int kind, int char_code, ring *coeff_ring,
               indet_table *indets, ordmat *ordering, int ord_code, int module_order);
void  ring_free(ring *r);
ring *ring_ref(ring *r);        /* count +1; null stays null */
void  ring_release(ring *r);    /* null is ignored */

/* A polynomial ring made from code: n plain indeterminates named by names (copied),
 * coefficients of the family char_code (coeff_ring: Z, Q or null for Z/(p)), every
 * weight 1, module order ToPos and the ordering ord_code (ORD_LEX .. ORD_DEGREVLEX;
 * see ring_set_ordering for the others). Count 1, no name. */
ring *ring_new_poly(int char_code, ring *coeff_ring, const char *const *names, int n,
                    int ord_code);
/* Replaces the weights (a power product of nvars entries >= 1, taken over) and makes
 * the weight matrix the one row of them. */
void  ring_set_weights(ring *r, int *weights);

/* --- queries ---------------------------------------------------------------------- */
int   ring_coeffs_are_field(const ring *r);
int   ring_is_poly_ring(const ring *r);
int   int_is_prime(int n);

/* --- printing ------------------------------------------------------------------------ */
node *ring_to_tree(const ring *r);           /* null for null */
node *coeff_ring_to_tree(int char_code);     /* "Z", "Q", Z/(p) as " ZMod"(p), ... */
node *poly_ring_to_tree(const ring *r);      /* " POLY_RING"(indeterminates, coefficients) */

/* --- power products of a ring ---------------------------------------------------------
 * Stored entries carry the weights (see algebra/pp.h); these translate between them and
 * true exponents. */
int  *pp_unweight(const int *p, const ring *r);      /* true exponents, degree their sum */
int  *pp_unweight_raw(const int *p, const ring *r);  /* true exponents, degree 0 */
/* x_i^a (i 0-based): entry a * weight; null and TOO_BIG when that leaves the int range. */
int  *pp_indet_power(int i, long long a, const ring *r);
int   pp_first_indet(const int *p, const ring *r);   /* 1-based; nvars + 1 for 1 or null */
int  *pp_div_by_indet(const int *p, int i);          /* i 0-based; null when x_i does not divide */
node *pp_to_tree(const int *p, const ring *r);       /* " TERM"(" POW"(indet, exponent)...) */
