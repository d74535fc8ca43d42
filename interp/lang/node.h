// Syntax-tree nodes, the core atoms, node lists and the doubly linked pointer list.
#pragma once
#include <vector>

#include "interp/base/pool.h"
#include "interp/ops/opmap.h"

/*
 * A node owns its text, its child array and, recursively, every child: a tree is
 * never shared (store a copy with node_copy).  Whoever receives a node from a
 * constructor owns it and frees it with node_free.
 * Invariant: text is set exactly when op is atom_nbs (a literal: a name, the digits
 * of a number, the characters of a string, a message), and a literal has no children.
 */
struct named_list_entry;
struct object;
/* Three caches ride on the tree; a copy starts without them:
 * - literal_value: the big INT an integer literal stands for, read at its first
 *   evaluation and handed out as one more reference each time after; the node holds
 *   one reference and releases it when it is freed.
 * - bound: the variable entry a Var node with a literal name found when it was last
 *   looked up, valid while bound_generation equals env_generation (named_list.h), which
 *   moves whenever any variable space gains, loses or renames an entry, or the local
 *   memory changes.  bound_local says it was found in the local memory, so that an
 *   assignment may store into it as well.  Inside a function a local name is bound by
 *   its position instead (bound_in_frame): bound_position counts the entries up to it
 *   and bound_generation holds the local memory's layout (local_layout, named_list.h),
 *   so that the binding survives nested calls and holds in every call of the function.
 *   A parameter list keeps its layout number in bound_generation.
 * - alias_free: the statement's alias check is done for good (every qualified call in
 *   it names a package by its own name), so that running it again skips the walk. */
struct node {
    int    op;        /* operator id (package << 10 | index) */
    int    count;     /* number of children */
    char  *text;      /* owned string, literals only; null otherwise */
    node **children;  /* owned array of count owned children; null when count is 0 */
    union {
        named_list_entry *bound;               /* Var nodes: borrowed; see above */
        unsigned long     bound_position;      /* Var nodes bound_in_frame; see above */
        object           *literal_value;       /* literals: counted reference, or null */
    };
    unsigned long long bound_generation : 61;  /* 0: nothing bound */
    unsigned long long bound_local : 1;
    unsigned long long bound_in_frame : 1;
    unsigned long long alias_free : 1;
};

enum { NODE_POOL_CHILDREN = 200 };   /* child arrays up to this size come from the pool */

/* --- core atoms: ids of the first names of the builtin package ---------------------- */
extern int atom_nbs;       /* " NBS": literal node */
extern int atom_list;      /* " LIST": list of the children */
extern int atom_noindent;  /* " NOINDENT": one child printed without indentation */
extern int atom_bind;      /* " BIND": name and value */
extern int atom_string;    /* " STRING": string constant, one literal child */
extern int atom_false;     /* "FALSE" */
extern int atom_true;      /* "TRUE" */
extern int atom_help;      /* the help command (no name in the language) */
extern int atom_ideal;     /* the node of an IDEAL value (no name in the language) */

void node_atoms_init(void);     /* once; makes the operator maps first */

/* The NewLine and DASHES nodes, made by node_constants_init at start-up (the atoms
   are registered with the builtins).  Null until then. */
extern node *newline_node;
extern node *dashes_node;

/* --- constructors (each returns a new node owned by the caller) ------------------- */
node *node_alloc(void);
/* op == atom_nbs: text is copied, no children.  Otherwise text is ignored and, when
   children is given, a new array of count entries takes over the child nodes (the
   caller's array stays the caller's).  Like every constructor below that takes nodes,
   it takes them also when it is refused memory: they are then freed. */
node *node_new(int op, int count, node **children, const char *text);
/* The same for children that another node still holds until this one is made: refused,
   it leaves them alone. */
node *node_new_borrowing(int op, int count, node **children, const char *text);
node *node_literal(const char *text);                 /* atom_nbs with text */
node *node_int(int n);                                /* literal "%d" */
node *node_string(const char *s);                     /* " STRING"(literal s) */
node *node_bool(int b);
node *node_bind(const char *name, node *value);       /* takes value */
node *node_noindent(node *n);                         /* takes n */
node *node_fun_appl(const char *name, int count, node **args);  /* takes the args */
node *node_fun_appl_op(int index, int count, node **args);
node *node_op(int op);                                /* a childless node of op */
node *node_op1(int op, node *child);                  /* takes child */
node *node_op2(int op, node *first, node *second);    /* takes both */

/* --- operations ---------------------------------------------------------------------- */
node *node_copy(const node *n);   /* deep; null for null */
void  node_free_tree(node *n);    /* node_free of a node that is not null */
inline void node_free(node *n)    /* null is ignored; trees of any depth */
{
    if (n) node_free_tree(n);
}

/* The node of op whose children make(0), make(1), ... makes in turn (null children
 * allowed), at most count of them: more(i) false before child i ends them early (an
 * interruption, say).  A refusal while they are made frees the ones made before it: for
 * trees built from many values or copied from big ones, which a refusal may cut short
 * anywhere. */
template <class Make, class More> node *node_of_children(int op, int count, Make make, More more)
{
    std::vector<node *> children;
    children.reserve(count > 0 ? count : 0);
    on_refusal undo([&children] {
        for (node *child : children) node_free(child);
    });
    for (int i = 0; i < count && more(i); i++) children.push_back(make(i));
    std::vector<node *> given;
    given.swap(children);   /* node_new takes them, also when it is refused */
    return node_new(op, (int)given.size(), given.data(), nullptr);
}

template <class Make> node *node_of_children(int op, int count, Make make)
{
    return node_of_children(op, count, make, [](int) { return true; });
}

/* A sum like a + b - c + ... is a chain of left-associative operators that nests once per
 * operand down the first child: + and - form one chain, * another.  Walkers of trees go
 * down such a chain in a loop, never a recursion level per operand.  True when first is
 * the first child of parent and continues its chain. */
bool node_continues_chain(const node *parent, const node *first);

/* --- doubly linked list of untyped pointers (owns its cells, never the data) ---------- */
struct dlist_cell {
    dlist_cell *prev;
    dlist_cell *next;
    void       *data;   /* borrowed */
};

struct dlist {
    dlist_cell *head;   /* first cell, null when empty */
    dlist_cell *tail;   /* last cell, null when empty */
    int         count;
};

dlist *dlist_new(void);
void   dlist_free(dlist *list);                     /* cells and header, never the data */
dlist *dlist_push_front(dlist *list, void *data);
dlist *dlist_push_back(dlist *list, void *data);
void  *dlist_pop_front(dlist *list);                /* null on an empty list */
void  *dlist_pop_back(dlist *list);
dlist *dlist_concat(dlist *a, dlist *b);            /* use only the result */

/* --- node lists: dlists of nodes, handed on when consumed ------------------------------ */
dlist *node_list_new(void);
dlist *node_list_new1(node *n);
dlist *node_list_append(dlist *list, node *n);
node  *node_from_list(dlist *list, int op);     /* first element = first child; frees list */
node  *node_from_list2(dlist *list, int op);    /* last element = first child; frees list */
void   node_stack_push(dlist **handle, const node *n);  /* pushes a copy at the front */
void   node_stack_pop(dlist *list);                     /* frees the front node */

/* --- alias tables ---------------------------------------------------------------------- */
extern name_map     alias_names;                  /* alias names, made at start-up */
extern std::intptr_t alias_targets[OP_MAP_SIZE];    /* one word per alias index */
void alias_tables_init(void);
