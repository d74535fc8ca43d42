// Object lists: counted arrays of value references behind LIST and MAT values, and weights.
#pragma once

#include "interp/values/object.h"

struct ring;
struct node;
struct dlist;
struct mvec;
struct vlist;
struct module_rec;
struct ivec_array;

/* Elements are numbered from 1 (element i is items[i - 1]); each is an owned reference,
 * null only while the creator fills a new list. Slots beyond count are meaningless.
 * Invariant: 0 <= count <= capacity. */
struct olist {
    int     count;     /* number of elements */
    int     capacity;  /* number of slots */
    object *items[];   /* capacity slots */
};

/* --- creation and release ---------------------------------------------------------- */
olist  *olist_new(int n);               /* n null slots; null and TOO_BIG when too large, or
                                           INTERRUPTED while millions of slots are cleared */
void    olist_free(olist *list);        /* releases the elements; null is ignored */
/* Frees list once the interrupted statement's error has been printed (release_later): the
   interruption of a loop that filled a list of lists.  olist_free looks at the flag every
   4096 entries of each list, so it would free thousands of whole rows first. */
void    olist_free_later(olist *list);
olist  *olist_copy(const olist *list);  /* elements shared */
olist  *olist_fill(int n, object *obj); /* n references to obj */
olist  *olist_of_olists(int n, int m);  /* n LISTs of m null slots each */
olist  *matrix_new_filled(int rows, int cols, object *obj);

/* --- access -------------------------------------------------------------------------- */
static inline object *olist_get(const olist *list, int i) { return list->items[i - 1]; }
static inline void    olist_put(olist *list, int i, object *obj) { list->items[i - 1] = obj; }

/* 1 when the list is not empty and its entries are LISTs (or VECTORs) of one length. */
int     olist_is_rectangular(const olist *list);

/* --- changes (the list may move: use the result) --------------------------------------- */
/* Takes the reference, also when the growth is refused (obj is then released and the list
   left as it was); grows by 20. */
olist  *olist_append(olist *list, object *obj);
olist  *olist_grow(olist *list, int k);
void    olist_remove(olist *list, int i);         /* INDEX_NEG / INDEX_TOO_BIG in math_error */
olist  *olist_tail(const olist *list);            /* elements 2..count, shared; null as olist_new */
olist  *olist_concat(olist *first, olist *second);  /* consumes both containers */
olist  *olist_cartesian(const olist *lists);      /* TOO_BIG when the product is too large */

/* --- queries and element-wise operations ------------------------------------------------
 * TODO(operators): built on the operators on values (equality, length, size, sum,
 * difference, product, negation); declared only until those exist. */
int     olist_contains(const olist *list, const object *obj);
int     olist_equal(const olist *a, const olist *b);
olist  *olist_to_lists(const olist *list);
olist  *olist_add(const olist *a, const olist *b);        /* OLIST_SIZE on different counts */
olist  *olist_subtract(const olist *a, const olist *b);
olist  *olist_multiply_each(const olist *list, object *obj);
olist  *olist_negate_each(const olist *list);
long    olist_size_sum(const olist *list);

/* --- printing ---------------------------------------------------------------------------- */
node   *olist_to_node(const olist *list);      /* " LIST" of the elements' trees */
node   *olist_to_node_free(olist *list);

/* --- lists and the vector world (each consumes its input unless said) --------------------
 * TODO(polynomials): all but olist_from_node_list are built with the vector code; until
 * then they are declared only. */
struct shift_list;
olist      *olist_from_node_list(dlist *nodes);
olist      *olist_from_int_vector(int *vector);
olist      *olist_from_shift_list(const shift_list *shifts, ring *r);
olist      *olist_indet_group(const char *group, ring *r);   /* null: no such group */
olist      *rows_from_module_gens(const vlist *gens, ring *r); /* gens not consumed */
olist      *olist_from_vector(const mvec *v, ring *r);
olist      *olist_from_vlist(const vlist *l, ring *r);
olist      *olist_from_vlist_polys(const vlist *l, ring *r);
olist      *rows_from_vlist(vlist *l, ring *r);
mvec       *vector_from_olist(olist *list, ring *r);
vlist      *olist_to_vlist(olist *list, ring *r);
vlist      *vlist_from_rows(olist *list, ring *r);
module_rec *ideal_from_olist(olist *list, ring *r);
module_rec *module_from_olist(olist *list, ring *r);

/* --- weights (the list is not consumed) ---------------------------------------------------- */
int        *weights_from_list(const olist *list, ring *r);
int        *weights_positive_from_list(const olist *list, ring *r);
ivec_array *weights_matrix_from_list(const olist *list, ring *r);
ivec_array *object_weights_matrix(const object *obj, ring *r);
