// The table of the engine's strategy functions: 101 numbered slots, each with the record role it plays.
#pragma once

struct evector;
struct gb_pair;
struct module_rec;
struct term;

/*
 * A record names its algorithm by fifteen slot numbers s0..s14 (module_rec.strategy);
 * the engine calls, for role s, the function in table slot strategy[s] with that role's
 * arguments. A slot in the wrong role would be a call with the wrong arguments, so every
 * assignment of slot numbers is checked against the roles below before it is stored
 * (gb_strategies_valid). Roles, by record position (ORDER GB_ROLE):
 */
enum gb_role {
    GB_ROLE_STEP        = 0,   /* record -> non-zero while there is work */
    GB_ROLE_PAIR_TO_ELEM = 1,  /* record, pair -> new engine vector */
    GB_ROLE_REDUCE      = 2,   /* record, reference to the vector -> progress code */
    GB_ROLE_DROP_ZERO   = 3,   /* record, element (reference consumed) */
    GB_ROLE_ADD_TO_BASIS = 4,  /* record, element (reference consumed) */
    GB_ROLE_FIND_REDUCER = 5,  /* record, power product, position -> rule or null */
    GB_ROLE_REDUCE_STEP = 6,   /* record, reference to cv, popped term, reducer */
    GB_ROLE_APPEND_RULE = 7,   /* record, element */
    GB_ROLE_QUEUE_INPUT = 8,   /* record, element */
    GB_ROLE_PAIR_ORDER  = 9,   /* record, pair x, pair y -> 1 when x goes first */
    GB_ROLE_FINISHED    = 10,  /* record, element -> 1 when it goes to the basis */
    GB_ROLE_MAKE_PAIR   = 11,  /* record, old element, new element, position -> pair */
    GB_ROLE_NONE        = 12,  /* no role: only 0 may stand here */
    GB_ROLE_KEEP_CV     = 13,  /* record, element */
    GB_ROLE_START       = 14,  /* record -> any */
    GB_ROLES            = 15,
};

enum { GB_STRATEGY_SLOTS = 101 };

/* The function of a slot, typed by its role: the engine reads the member of the role it
 * calls. STEP and START share one type, as do the five roles that take an element. */
union gb_strategy_fn {
    int      (*record)(module_rec *M);                                       /* s0, s14 */
    evector *(*pair_to_elem)(module_rec *M, gb_pair *p);                     /* s1 */
    int      (*reduce)(module_rec *M, evector **e);                          /* s2 */
    void     (*element)(module_rec *M, evector *e);                          /* s3 s4 s7 s8 s13 */
    evector *(*find_reducer)(module_rec *M, const int *pp, int pos);         /* s5 */
    void     (*reduce_step)(module_rec *M, evector **cv, term *t, evector *reducer); /* s6 */
    int      (*pair_order)(module_rec *M, gb_pair *x, gb_pair *y);           /* s9 */
    int      (*test)(module_rec *M, evector *e);                             /* s10 */
    gb_pair *(*make_pair)(module_rec *M, evector *a, evector *b, int pos);   /* s11 */
};

struct gb_strategy {
    const char    *name;   /* the function's name; null for an empty slot */
    unsigned       roles;  /* bit s set: the function may stand in record position s */
    gb_strategy_fn fn;     /* installed by the engine's gb_strategies_init; null before */
};

/* Slots 1..57 but 6 carry a function; 0, 6 and 58..100 are empty. */
extern gb_strategy gb_strategy_table[GB_STRATEGY_SLOTS];

/* 1 when every one of the fifteen numbers is 0 or a slot whose function may play the
 * role of its position; 0 otherwise. */
int gb_strategies_valid(const int *slots);
