// The Groebner engine core: critical pairs, the step loop and the processing shared by the strategies.
#pragma once

#include <climits>

struct ring;
struct evector;
struct vlist;
struct mvec;
struct module_rec;

/*
 * A critical pair of two engine vectors a (the older) and b (the newer) of one position.
 * Invariants: lcm = lcm(lt(a), lt(b)), cof_a = lcm / lt(a), cof_b = lcm / lt(b), all
 * three owned pp blocks of the ring's count; sugar and sugar_offset are set only by the
 * sugar constructor (0 otherwise); coprime is computed for rank 1 only.  A pair holds
 * one counted reference to each of a and b.  Pairs are chained through next; a record's
 * pending chain (its ips field) stays sorted by the record's pair order (slot s9), and
 * every order sorts by lcm degree or sugar first.
 */
struct gb_pair {
    evector *a;             /* counted */
    evector *b;             /* counted */
    int     *lcm;           /* owned */
    int     *cof_a;         /* owned */
    int     *cof_b;         /* owned */
    int      sugar;
    int      sugar_offset;
    int      coprime;
    gb_pair *next;          /* the following pair of the chain, or null */
};

/* --- calling the record's strategy slots ----------------------------------------------
 * s0..s14 of a record hold numbers of gb_strategy_table (algebra/groebner/strategy_table.h);
 * the core and the strategies call them only through these dispatchers, which answer an
 * empty slot, or one whose function cannot play the role, with the pending error
 * CANNOT_COMPUTE and a neutral result. */
void gb_strategies_init(void);   /* installs the functions; once, at start-up */
int      gb_call_step(module_rec *M);
evector *gb_call_pair_to_elem(module_rec *M, gb_pair *p);
int      gb_call_reduce(module_rec *M, evector **e);
void     gb_call_drop(module_rec *M, evector *e);          /* takes e */
void     gb_call_add(module_rec *M, evector *e);           /* takes e */
evector *gb_call_find_reducer(module_rec *M, const int *pp, int pos);
void     gb_call_reduce_step(module_rec *M, evector **cv, struct term *t, evector *r);
void     gb_call_append_rule(module_rec *M, evector *e);
void     gb_call_queue(module_rec *M, evector *e);
int      gb_call_pair_order(module_rec *M, const gb_pair *x, const gb_pair *y);
int      gb_call_finished(module_rec *M, evector *e);
gb_pair *gb_call_pair_new(module_rec *M, evector *a, evector *b, int pos);
void     gb_call_keep_cv(module_rec *M, evector *e);
int      gb_call_start(module_rec *M);

/* The single-step flag of the reduction (flag bit 2 of the running record) and the flag
 * written by gb_make_pairs for gb_add_to_basis.  Process-wide: one engine thread. */
extern int gb_single_step;
extern int gb_new_is_minimal;

/* 1 when the step of M failed (a pending error): the run stops. */
int  gb_failed(void);
/* Polls Ctrl-C: 1 (INTERRUPTED pending) when the computation must stop.  An interrupted
 * reduction leaves its element resumable, and gb_interrupted tells the caller so. */
int  gb_poll_interrupt(void);
int  gb_interrupted(void);

/* --- running ------------------------------------------------------------------------ */
int  gb_ctx_start(module_rec *M);
int  gb_one_move(module_rec *M);
/* Steps until s0 answers 0, a step fails or Ctrl-C is pressed (INTERRUPTED pending, the
 * record consistent so that a later run continues); returns the steps that answered
 * non-zero. */
int  gb_run(module_rec *M);
void gb_ctx_free(module_rec *M);
void gb_ctx_copy(module_rec *dst, const module_rec *src);
void gb_ctx_copy_strategies(module_rec *dst, const module_rec *src);
void gb_ctx_reset(module_rec *M);
/* 1 while M has a pending input or pending pair. */
int  gb_is_computing(const module_rec *M);
/* 1 when s0 and s14 name filled slots, else 0 with CANNOT_COMPUTE pending. */
int  gb_check_runnable(module_rec *M);

/* --- runs that memory cut short -------------------------------------------------------
 * A refused allocation unwinds out of a run at any point (std::bad_alloc, caught by the
 * statement being run).  Runs (and GB_Init's start) are registered while they go;
 * gb_runs_abandon(level) frees the work of every record registered above level, which
 * becomes one whose computation never began, and drops the engine's caches.  A run cut
 * short abandons itself on its way out; the statement abandons what is left.  The frames
 * that change a record's lists, chains and vectors leave them whole when a refusal passes
 * through (what a frame holds alone it frees), so that the work can be freed. */
void gb_run_enter(module_rec *M);
void gb_run_leave(void);
extern int gb_runs_count;
inline int gb_runs_level(void) { return gb_runs_count; }
void gb_runs_abandon(int level);

/* --- processing shared by the step functions ------------------------------------------ */
int  gb_elem_is_zero(const evector *e);             /* no value, nothing set aside */
void gb_process_cv(module_rec *M, evector *e);      /* takes e */
void gb_process_pair(module_rec *M, gb_pair *p);    /* takes p */
void gb_take_pair(module_rec *M);
void gb_take_pending(module_rec *M);
void gb_take_pending_b(module_rec *M);
int  gb_process_current(module_rec *M);     /* hands the current vector on; 1 */
int  gb_has_inputs(const module_rec *M);
int  gb_step_inputs_first_with(module_rec *M, void (*take_input)(module_rec *));
void gb_take_gen(module_rec *M);
void gb_take_next(module_rec *M);
int  gb_next_is_pair(const module_rec *M);
int  gb_pending_degree(const module_rec *M);
int  gb_pair_degree(const module_rec *M);
int  gb_current_degree(const module_rec *M);
int  gb_trunc_degree(const module_rec *M);
int  gb_drop_pairs_to_degree(module_rec *M, int d);
int  gb_drop_gens_to_degree(module_rec *M, int d);
int  gb_drop_all_pairs(module_rec *M);
int  gb_drop_all_pending(module_rec *M);
void gb_queue_gens(module_rec *M);
void gb_queue_gens_syz(module_rec *M);
/* The S-vector of p: null with the ring's error pending when an inverse is refused. */
mvec *gb_svector(const gb_pair *p, ring *r);
evector *gb_svector_syz(const gb_pair *p, ring *r);
/* t := -(t / lt(rule)), the multiplier of the rule's tail in a reduction step.  0 with
 * CANNOT_DIV pending when the coefficients are no field (field 0) and the quotient is not
 * exact. */
int    gb_step_multiplier(struct term *t, const evector *rule, ring *r, int field);
/* cv := cv - (t / lt(rule)) * rule, computed as value + tail(rule) * t' with
 * t' = -(t / lt(rule)) (t is turned into t'): the leading terms cancel by construction.
 * 0 when no step was taken (a rule without tail, or a refused quotient, pending). */
int    gb_reduce_value(evector *cv, struct term *t, evector *rule, ring *r);
/* sum over i of v_i times the i-th entry of list; null with TOO_BIG pending when a
 * product's exponents would leave the machine integers (gb_combine_list then gives null) */
mvec  *gb_combine_vector(vlist *list, const mvec *v, ring *r);
vlist *gb_combine_list(vlist *list, vlist *others, ring *r);

/* --- pairs --------------------------------------------------------------------------- */
gb_pair *gb_pair_alloc(void);
void     gb_pair_free(gb_pair **p, ring *r);
void     gb_pairs_free(gb_pair **p, ring *r);
gb_pair *gb_pair_copy(const gb_pair *p);
gb_pair *gb_pairs_copy(const gb_pair *p);
int      gb_pairs_count(const gb_pair *p);
gb_pair *gb_pairs_pop(gb_pair **p);
int      gb_pair_deg(const gb_pair *p);                  /* degree word of the lcm, 0 without */
struct node *gb_pair_to_node(const gb_pair *p, ring *r);
struct node *gb_pairs_to_list(const gb_pair *p, ring *r);
gb_pair *gb_pair_new_plain(module_rec *M, evector *a, evector *b, int pos);
gb_pair *gb_pair_new_sugar(module_rec *M, evector *a, evector *b, int pos);
gb_pair *gb_make_pairs(module_rec *M, evector *e);
void     gb_file_new_pair(module_rec *M, gb_pair **list, gb_pair *p);
int      gb_pairs_remove(module_rec *M, evector *a, evector *b);
/* Files the new pairs of an element (a chain sorted by the pair order) among the pending
 * ones, noting them in the record's pair index. */
void     gb_pairs_enter(module_rec *M, gb_pair *fresh);
void     gb_pair_index_free(module_rec *M);
/* Detaches the first pending pair (null when none): pairs leave the chain only here, so
 * that the index follows. */
gb_pair *gb_pending_pop(module_rec *M);
/* Puts back the pair gb_pending_pop has just given, first again. */
void     gb_pending_push_front(module_rec *M, gb_pair *p);
gb_pair *gb_pairs_merge(module_rec *M, gb_pair *p, gb_pair *q);
void     gb_pairs_merge_into(module_rec *M, gb_pair **list, gb_pair *q);

/* The pair orders: 1 when x goes before y. */
int gb_pair_order_lcm(module_rec *M, gb_pair *x, gb_pair *y);
int gb_pair_order_degree(module_rec *M, gb_pair *x, gb_pair *y);
int gb_pair_order_sugar(module_rec *M, gb_pair *x, gb_pair *y);
int gb_pair_order_sugar_only(module_rec *M, gb_pair *x, gb_pair *y);

/* --- descriptions -------------------------------------------------------------------- */
struct node   *gb_strategies_node(const module_rec *M);
struct object *gb_strategies_list(const module_rec *M);
struct object *gb_stats_list(const module_rec *M);
