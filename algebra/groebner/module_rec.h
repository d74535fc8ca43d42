// Ideal and module records: generators, what the engine knows about them, and its working state.
#pragma once

#include <climits>
#include <cstdint>

#include "algebra/groebner/vlist.h"

struct gb_pair;
struct SpPoly;
struct mvsppoly;
struct object;

enum {
    MODULE_STRATEGY_SLOTS = 15,   /* s0..s14, see algebra/groebner/strategy_table.h */
    MODULE_STATS          = 10,
    MODULE_UNSET          = INT_MAX,   /* an unset bound */
};

/* Bits of module_rec.flags. */
enum {
    MODULE_HOMOG        = 1,     /* homogeneous mark, read as "IsHomog" */
    MODULE_SYZ_MIN_GENS = 2,     /* syzygies are of the minimal generators */
    MODULE_SINGLE_STEP  = 4,     /* reduce the head only */
    MODULE_FREE         = 128,   /* made as a free module */
};

/*
 * A submodule of R^rank given by generators, with everything the Groebner engine knows
 * or is doing about it; an ideal is a record of rank 1. The record owns its lists, cv,
 * the pair chain and the two series, and one reference each to ring, shifts,
 * syz_of_gens and syz. min_gens and gens are always distinct lists. Counted: values and
 * records that hold it count one each; module_release frees at 0.
 */
struct module_rec {
    int          rank;            /* components of the generators */
    int          refcount;        /* 1 at creation */
    struct ring *ring;            /* counted */
    shift_list  *shifts;          /* counted, or null */
    vlist       *gens;            /* owned, or null */
    vlist       *min_gens;        /* owned, or null: input elements that entered the basis */
    vlist       *gbasis;          /* owned, or null: the (minimal) Groebner basis */
    vlist       *rules;           /* owned, or null: every element that entered, the reducers */
    vlist       *ivs;             /* owned, or null: pending inputs of a running computation */
    gb_pair     *ips;             /* owned chain of pending pairs in pair order, or null */
    struct gb_pair_index *pair_index;   /* owned, or null: the engine's index of ips */
    evector     *cv;              /* counted: the vector under reduction, or null */
    module_rec  *syz_of_gens;     /* counted, or null: syzygies of the generators */
    module_rec  *syz;             /* counted, or null: the engine's syzygy companion */
    module_rec  *parent;          /* borrowed: the record a companion belongs to */
    SpPoly      *pseries;         /* owned, or null: the (expected) Hilbert-Poincare series */
    mvsppoly    *mvpseries;       /* owned, or null: the cached multigraded series */
    int          started;         /* 1 once the start strategy has run */
    int          deg_trunc;       /* MODULE_UNSET or a degree bound */
    int          syz_comps_num;   /* MODULE_UNSET or the generators whose syzygies count */
    int          res_trunc;       /* MODULE_UNSET or a resolution length bound */
    int          reg_trunc;       /* MODULE_UNSET or a regularity bound */
    int          elim_indets;     /* 0, set from the language */
    int          discrepancy;     /* -1 (not counting) or basis elements still missing */
    int          stats[MODULE_STATS];                /* engine counters */
    uint32_t     flags;                              /* MODULE_ bits */
    int          strategy[MODULE_STRATEGY_SLOTS];    /* table slot numbers, 0 = none */
};

/*
 * What the engines provide and install at start-up: the working state of a computation
 * (rules, inputs, pairs, cv) and the series records belong to them. Until they do, the
 * defaults free and copy the lists and cv (pairs cannot exist yet) and leave the
 * series alone (they cannot be made yet).
 */
struct module_engine_hooks {
    void      (*ctx_free)(module_rec *M);                        /* gb_ctx_free */
    void      (*ctx_copy)(module_rec *dst, const module_rec *src);   /* gb_ctx_copy */
    node     *(*pairs_node)(const gb_pair *pairs, ring *r);      /* "IPs" of a description */
    SpPoly   *(*pseries_copy)(const SpPoly *s);
    void      (*pseries_free)(SpPoly *s);
    node     *(*pseries_node)(const SpPoly *s);                  /* "PSeries": the series LIST */
    mvsppoly *(*mvpseries_copy)(const mvsppoly *s);
    void      (*mvpseries_free)(mvsppoly *s);
};
extern module_engine_hooks module_hooks;

/* --- creation and release -------------------------------------------------------------------
 * Constructors return a record with count 1 holding one reference to the ring. */
module_rec *module_new(int rank, ring *r);
/* The two constructors below take their argument also when they are refused memory. */
module_rec *module_from_vector(mvec *v, ring *r);                 /* takes v */
/* Takes list. shifts: those of the first generator with the most components. */
module_rec *module_from_gens(vlist *list, int rank, ring *r);
module_rec *module_free_of_rank(int n, ring *r);                  /* e_1..e_n, flag MODULE_FREE */
module_rec *module_copy(const module_rec *M, ring *r);            /* null gives null */
module_rec *module_syz_new(module_rec *M);                        /* the syzygy companion */
module_rec *module_ref(module_rec *M);                            /* count + 1 */
void        module_release(module_rec *M, ring *r);              /* count - 1, freed at 0 */
/* Frees an unreferenced record (count 0); a referenced one is reported and kept. */
void        module_free(module_rec *M, ring *r);
inline int  module_is_free(const module_rec *M) { return (M->flags & MODULE_FREE) != 0; }
int         module_is_zero(const module_rec *M, ring *r);        /* every generator zero */
int         module_gens_count(const module_rec *M);

/* --- operations (new records; the arguments are not consumed) ------------------------------ */
/* Null unless A and B have the same rank and equal shifts: A's generators, then those of
 * B not equal to one already taken. */
module_rec *module_sum(const module_rec *A, const module_rec *B, ring *r);
module_rec *module_mul_poly(const module_rec *M, const poly *f, ring *r);
module_rec *module_mul_poly_raw(const module_rec *M, const poly *f, ring *r);
/* A's generators times the first component of each of B's, group by group, without
 * repeating a vector already taken (A's own repeats stay). */
module_rec *module_mul(const module_rec *A, const module_rec *B, ring *r);
module_rec *module_power(const module_rec *M, int n, ring *r);   /* n <= 0: the unit ideal */

/* --- the strategy slots ---------------------------------------------------------------------- */
/* From a LIST value: entry i (i <= 15) for slot i-1, the later slots kept. Every entry is
 * checked first (a machine integer naming 0 or a slot fit for its position); a bad one
 * leaves the record unchanged and answers its ERROR (BAD_PARAMS for a misplaced slot).
 * Success answers the Null value. */
object     *module_set_strategies(module_rec *M, const object *list);

/* --- printing and description ----------------------------------------------------------------- */
node       *module_gens_list_node(const module_rec *M, ring *r);  /* Ideal(...) */
node       *module_gens_to_node(const module_rec *M, ring *r);    /* Module(...) */
node       *module_strategies_node(const module_rec *M);          /* " NOINDENT"(" LIST" of 15) */
node       *module_describe_node(const module_rec *M, ring *r);   /* MODULE: list of " BIND" */
node       *module_describe_record(const module_rec *M, ring *r); /* IDEAL: list of " BIND" */
