// Definition commands: function and package definitions, aliases, sourcing, options and logs.
#pragma once

#include <cstdint>
#include "interp/ops/opmap.h"

struct node;
struct object;
struct ring;

/* --- aliases ------------------------------------------------------------------------
 * The global alias tables are alias_names and alias_targets (node.h): target i is an owned
 * copy of the package name bound to alias i, or 0.  The language may define at most
 * ALIAS_MAX aliases: a name map hands out no index above NAME_MAP_LAST. */
enum { ALIAS_MAX = NAME_MAP_LAST - NAME_MAP_FIRST + 1 };

/* Rewrites, in place, the package text of every qualified call of the tree that names its
 * package by an alias into the alias's target.  Null when every qualified call names a
 * "$" package or a known alias; otherwise a new copy (string_dup) of the first unknown
 * alias.  names null stands for an empty table: no alias is known. */
char *alias_check(node *tree, name_map names, const std::intptr_t *targets);
/* alias_check of a statement with the global tables, skipped once it has succeeded. */
char *alias_check_statement(node *statement);

/* Binds alias to a copy of target in the global tables (an existing binding's target is
   replaced).  0 on success, -1 when the table is full (nothing changes). */
int alias_bind(const char *alias, const char *target);

/* --- functions and packages ------------------------------------------------------------ */
/* Stores the " DEFINE" node (name, parameters, body, flag, help; not consumed) as a
   function of the package; a redefinition keeps the function's id.  Null on success,
   else the CANNOT_DEF error (a new reference).  The ring is not used. */
object *define_function(int package, node *definition, ring *r);

/* Replaces the package text "$" of every qualified call in the tree by the package name,
   so that "$.F()" inside a package calls the package's own F. */
void pkg_set_self_refs(node *tree, const char *package);

/* --- handlers of the definition commands (bound in definition_builtins) ------------------ */
object *def_package(node *call, ring *r);
object *def_alias_cmd(node *call, ring *r);
object *def_alias_in(node *call, ring *r);
object *def_source(node *call, ring *r);
extern int source_depth;            /* texts sourced one inside the other */
inline int source_nesting_level(void) { return source_depth; }   /* for a statement cut short (statement_marks) */
void    source_nesting_restore(int level);
object *def_using(node *call, ring *r);
object *def_destroy(node *call, ring *r);
object *def_clear(node *call, ring *r);
object *def_delete_vars(node *call, ring *r);
object *def_close(node *call, ring *r);
object *def_flush(node *call, ring *r);
object *def_open_log(node *call, ring *r);
object *def_close_log(node *call, ring *r);
object *def_set(node *call, ring *r);
object *def_option(node *call, ring *r);
object *def_panel(node *call, ring *r);

/* The Aliases builtin lives beside the tables it lists. */
object *bi_aliases(node *call, ring *r);
