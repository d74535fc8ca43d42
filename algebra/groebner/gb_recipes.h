// The engine's recipes: Groebner bases, normal forms, interreduction, membership and leading terms.
#pragma once

struct evector;
struct module_rec;
struct ring;
struct vlist;

/*
 * A recipe writes a fixed assignment of strategy slots into a record and runs it.  A
 * record whose computation was started from the language and still has pending inputs
 * or pairs is refused: the pending error CIP, the neutral result.  Ctrl-C stops a recipe
 * between steps with INTERRUPTED pending.
 */

/* The Groebner basis of M, unless M already has one.  An interrupted run forgets its
 * partial lists, so that the next call starts afresh. */
void module_gb(module_rec *M);
/* The normal form of e modulo M, reduced by the slot k (s2); a new engine vector owned by
 * the caller, or null with the error pending.  M keeps the normal-form slots. */
evector *module_nf(const evector *e, module_rec *M, int k);
/* *list replaced by its interreduced form (every entry whole); nothing for null or empty. */
void vlist_gb_pass(vlist **list, ring *r);
/* 1 when every vector of L reduces to zero modulo M; 0 otherwise, and 0 with the error
 * pending when M is computing. */
int module_contains_vlist(const vlist *L, module_rec *M);
/* The record of the leading terms of M's Groebner basis; null with the error pending. */
module_rec *module_lt(module_rec *M, ring *r);
/* The normal remainder of v modulo M's working rules (built from its generators when
 * absent), fully reduced; a new vector owned by the caller. */
struct mvec *poly_normal_remainder(const struct mvec *v, module_rec *M, ring *r);
