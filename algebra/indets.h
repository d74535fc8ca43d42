// Indeterminate tables: the declarations of a polynomial ring's indeterminates, numbered
// by a flat index from 0.
#pragma once

struct node;

/*
 * A declaration is a plain name (x) or a name with integer ranges (y[1..3], z[0..1,1..4]).
 * The indeterminates of the first declaration come first; within an indexed declaration
 * the last subscript varies fastest (row-major). A declaration too large to number
 * (32767 or more indeterminates in it or in the table) gets count 0, which the ring
 * definition turns into an error.
 */
struct indet_decl {
    int   first;    /* flat index of the first indeterminate */
    int   count;    /* product of the extents; 0 when too large */
    char *name;     /* owned */
    int  *extents;  /* owned ivec: values of each subscript (high - low + 1) */
    int  *lows;     /* owned ivec: lowest value of each subscript */
};

struct indet_table {
    int          ndecl;     /* declarations in use */
    int          capacity;  /* room in decls */
    int          nvars;     /* sum of the declarations' counts */
    indet_decl **decls;     /* owned, in order */
};

enum { INDETS_MAX = 32766 };  /* the most indeterminates a ring can have */

/* --- creation and release ------------------------------------------------------------ */
/* name, extents and lows are taken over; a plain name has empty (count 0) vectors. */
indet_decl  *indet_decl_new(char *name, int *extents, int *lows);
indet_table *indet_table_new(void);
void         indet_table_free(indet_table *t);        /* null is ignored */
/* Appends and numbers d (taken over); the caller then tests d->count for 0. */
void         indet_table_add(indet_table *t, indet_decl *d);
/* A table of plain names, one declaration each (the names are copied). */
indet_table *indet_table_from_names(const char *const *names, int n);

/* --- queries ------------------------------------------------------------------------- */
int          indet_table_count(const indet_table *t);  /* 0 for null */
int          indet_table_find(const indet_table *t, const char *name);  /* -1 when none */
/* Flat index of name[subs], subs an ivec (null for none); -1 when there is none. */
int          indet_lookup(const indet_table *t, const char *name, const int *subs);
void         indet_decl_range(const indet_table *t, const char *name, int *first, int *last);
int         *indet_subscripts(const indet_table *t, int index);   /* new ivec */
const char  *indet_name_at(const indet_table *t, int index);      /* borrowed */

/* --- printing ------------------------------------------------------------------------ */
node *indet_node(const indet_table *t, int index);    /* " INDET"(name, subscripts...) */
node *indet_table_node(const indet_table *t);         /* " INDET_INFO"(" INDET_DECL"...) */
