// The builtin table: every builtin name with its arity, and the handler that evaluates it.
#pragma once

struct node;
struct object;
struct ring;

/*
 * A handler receives the call node (its children are the unevaluated arguments, in
 * source order) and the ring in which to evaluate them.  It evaluates its own arguments
 * with eval_expr, passes an ERROR argument back unchanged, and returns a new reference:
 * an ERROR on failure, the shared Null value when there is nothing to return, never null.
 */
typedef object *(*builtin_handler)(node *call, ring *r);

enum { BUILTIN_TABLE_SIZE = 1024 };

/* Indexed by the builtin id (package 0); a null slot means the name has no handler. */
extern builtin_handler builtin_handlers[BUILTIN_TABLE_SIZE];

/* Adds the name with its arity to the builtin operator map, stores the handler at the
   id it receives and returns the id.  Used only while the table is filled. */
int  builtin_register(const char *name, int arity, builtin_handler handler);
/* Fills the table once at start-up: the core atoms and option atoms must exist. */
void builtins_init(void);

/* The id of a registered builtin name, or 0. */
int  builtin_id(const char *name);

/* --- handler bindings ---------------------------------------------------------------
 * The names and their order live in builtins.cpp; each area of the library binds its
 * handlers by name in a table of its own, ended by {nullptr, nullptr}.  A name whose
 * handler no table binds yet answers with the UNAVAILABLE error, never a crash. */
struct builtin_binding {
    const char     *name;      /* as registered, internal atoms with their blank */
    builtin_handler handler;
};

extern const builtin_binding statement_builtins[];   /* control and print commands */
extern const builtin_binding expression_builtins[];  /* assignment, calls, packages, help */
extern const builtin_binding definition_builtins[];  /* definitions, aliases, Use, Source, Set */
extern const builtin_binding system_builtins[];      /* devices, system, environment */
extern const builtin_binding list_builtins[];        /* lists, strings, records */
extern const builtin_binding type_builtins[];        /* types, casts, tags, conditions */
extern const builtin_binding ring_builtins[];        /* rings and indeterminates */
extern const builtin_binding component_builtins[];   /* components and fields */
extern const builtin_binding groebner_builtins[];    /* Groebner, modules, series, toric */
extern const builtin_binding poly_builtins[];        /* polynomials and vectors */
extern const builtin_binding arith_builtins[];       /* arithmetic, numbers, matrices */
extern const builtin_binding exact_builtins[];       /* primes, factors, exact linear algebra */

/* The handler of a registered name that nothing implements yet. */
object *builtin_unavailable(node *call, ring *r);
