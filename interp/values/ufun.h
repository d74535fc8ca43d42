// Functions as values: the record behind FUNCTION values and its printable forms.
#pragma once

struct node;

/*
 * A ufun describes one function of a package.  For a function defined in the language it
 * holds copies of its parameter list and body, so that the value stays valid when the
 * function is later redefined; for a builtin the nodes are null and arity is the
 * builtin's arity.  Counted: ufun_new returns count 1, ufun_release frees at 0.
 */
struct ufun {
    char *package;    /* owned: "$vemra/builtin", "$vemra/user", ... */
    char *name;       /* owned */
    node *params;     /* owned copy, or null for a builtin */
    node *body;       /* owned copy, or null for a builtin */
    int   arity;      /* -1: any number of arguments */
    int   refcount;
    int   flag;       /* 1 when the definition was the short form */
};

/* --- creation and release ---------------------------------------------------------------- */
ufun *ufun_new(const char *package, const char *name, int arity, const node *params,
               const node *body, int flag);   /* copies the names and the nodes */
ufun *ufun_ref(ufun *f);
void  ufun_release(ufun *f);                   /* null is ignored */

/* The function name holds in package, or null when the package or the name is not held. */
ufun *ufun_of(const char *package, const char *name);

/* --- printing ------------------------------------------------------------------------------- */
node *ufun_to_node(const ufun *f);          /* " Program2"(name, params, body, flag, Null) */
node *ufun_to_define_node(const ufun *f);   /* the same under " DEFINE" */

void ufun_payload_init(void);   /* FUNCTION values release and print through ufun */
