// The evaluator: statements, expressions, conditions, variables and assignment.
#pragma once

struct node;
struct object;
struct ring;
struct named_list_entry;
#include <cstdint>

#include "interp/values/named_list.h"
#include "interp/lang/node.h"

/*
 * Every function that returns an object returns a new reference owned by the caller:
 * an ERROR value on failure, the shared Null value when a statement has no value, the
 * break marker or the return marker while leaving a loop or a function.
 * Plain-valued functions (eval_int, eval_condition, ...) leave their failure pending in
 * math_error (see error.h).
 */

/* --- statements ---------------------------------------------------------------------- */
object *eval_statement(node *statement);
object *eval_statement_in_ring(node *statement, ring *r);   /* cur_ring := r meanwhile */
object *eval_timed(node *statement);                         /* under the option Timer */
/* The statement evaluated last (borrowed), which an error takes as its context.  Code
   that frees a tree whose statements it evaluated puts back the one it found before. */
const node *eval_running_statement(void);
void        eval_set_running_statement(const node *statement);
/* err_statement := a copy of the statement evaluated last, unless a context is set; the
   statement the top level runs is not copied (err_context_is_outer). */
void        err_record_statement(void);
/* Keeps the statement evaluated last as it reads before a call in it is rewritten. */
void        eval_keep_written_form(void);

/* --- expressions --------------------------------------------------------------------- */
object *eval_expr(node *n, ring *r);            /* counts user-call nesting (TOO_DEEP) */
object *eval_expr_dispatch(node *n, ring *r);   /* the dispatch alone */
object *eval_expr_catch(node *n, ring *r);      /* with the pending-error rules */
object *eval_pending(node *n, ring *r);         /* the value; null with an ERROR in math_error */
int     eval_int(node *n, ring *r);             /* machine int; 0 with math_error set */
/* 1 or 0 (another non-zero value for a non-BOOL result); 0 with math_error on failure. */
int     eval_condition(node *n, ring *r);
int     eval_indet_arg(node *n, ring *r);       /* indeterminate index, -1 on failure */
char   *eval_var_name(node *n, ring *r);        /* new copy; null with math_error */
/* The value of the only argument, or a LIST of all of them when there are none or several. */
object *eval_single_or_list(node *call, ring *r);
int     node_parse_int(const node *literal);

/* --- variables and assignment ------------------------------------------------------------ */
/* The slot of the variable a Var node names; null (math_error set when there is an error)
   when it does not exist; with create, a missing variable is added to the local memory. */
named_list_entry *env_lookup_var(node *var, int create, ring *r);
/* Binds a Var node to the entry its literal name stands for now (see struct node). */
void env_bind(node *var, named_list_entry *entry, bool local);
/* The entry bound to var while the binding holds, or null. */
inline named_list_entry *env_bound(const node *var)
{
    if (!var->bound_in_frame) return var->bound_generation == env_generation ? var->bound : nullptr;
    if (var->bound_generation != local_layout || local_layout <= layout_floor) return nullptr;
    named_list_entry *e = local_memory;
    for (unsigned long k = var->bound_position; k > 0 && e; k--) e = e->next;
    return e;
}
/* Stores value (the reference passes) into the target: the Null value, the value itself
   when it is an ERROR, or the error of the assignment. */
object *eval_assign(node *target, object *value, ring *r);
/* How R.F := v sets the field F of an IDEAL or MODULE R: registered by the algebra,
   which owns the module records.  It takes the module (one reference) and borrows the
   value; it returns the changed IDEAL or MODULE or an ERROR (UNKN_FIELD, CANNOT_ASSIGN).
   Unset, such assignments answer UNAVAILABLE. */
typedef object *(*module_field_setter)(object *module, const char *field, object *value, ring *r);
extern module_field_setter eval_module_field_setter;

/* --- user functions ------------------------------------------------------------------- */
object *eval_user_call(node *call, ring *r);   /* ids of 3072 and more */

extern int eval_depth;   /* nesting of user-function calls under evaluation */

/* --- printing with the user's hooks ------------------------------------------------------ */
struct device;
/* Prints the value with the user function Print_T when it is tagged T (or P.T: the hook of
   package P), otherwise with the printer; the hook's result or the Null value. */
object *print_with_hook(object *value, device *dev, ring *r);
object *describe_with_hook(object *value, device *dev, ring *r);   /* Describe_T */

/* --- literals ----------------------------------------------------------------------------- */
object *eval_int_literal(const node *literal);   /* a big INT from the decimal digits */

/* --- calls of functions defined in the language ---------------------------------------------- */
struct olist;
/* The arguments of the call, evaluated in order; the first failure (an ERROR, a RING
   argument: ARG_IS_RING) stops and is left pending. */
olist  *eval_args_list(node *call, node *params, ring *r);
/* Runs the body in a fresh local memory with the parameters bound to args (taken; none:
   the caller's ARGV is passed on); with the call node, Var parameters are written back. */
object *eval_call_user_function(node *params, node *body, olist *args, node *call, ring *r);
/* The same for a function of the named package: library functions run untraced and their
   errors take the caller's statement as context. */
object *eval_call_function_of(const char *package, node *params, node *body, olist *args, node *call,
                              ring *r);
bool    is_library_package(const char *package);
char   *param_name(const node *param);   /* new copy; "ARGV" for "..." */
/* A ring just registered under name: when a library function is running and the name is
   hidden (begins with "_"), the ring is the call's own and leaves ENV when the call ends,
   however it ends.  Takes name then (true); otherwise the caller keeps it. */
bool    eval_call_owns_ring(char *name);
/* Frees the memories kept for the next calls of the same layouts (a cache whose content
   depends on the calls that ran last): for tests that count the bytes in use. */
void    eval_call_forget_idle_memories(void);

/* --- calls by name, packages and definitions ------------------------------------------------ */
/* The package's index, sourcing its file first when it is not loaded; -1 with UNKN_PKG
   pending when that fails. */
int    package_load(const char *package);
/* Rewrites a " FUN_APPL" node into a direct call of the function it names: 1, or 0 with
   the error pending and the node unchanged. */
int    fun_appl_resolve(node *call);
/* The same for the children of call from index first on. */
olist  *eval_args_from(node *call, int first, ring *r);
