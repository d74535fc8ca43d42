// Handlers of the evaluator's own builtins, shared between its files and its binding tables.
#pragma once

struct node;
struct object;
struct ring;

/* Each follows the builtin handler contract of interp/builtins/builtins.h. */
object *builtin_assign(node *call, ring *r);      /* " ASSIGN" */
object *builtin_fun_appl(node *call, ring *r);    /* " FUN_APPL": resolve, rewrite, call */
object *builtin_define(node *call, ring *r);      /* " DEFINE" */
object *builtin_function(node *call, ring *r);    /* Function */
/* The FUNCTION of an unqualified name (the user's, the library's or the builtin), or UNKN_OP. */
object *function_of_name(const char *name);
object *builtin_call(node *call, ring *r);        /* Call */
object *builtin_packages(node *call, ring *r);    /* Packages */
object *builtin_starting(node *call, ring *r);    /* Starting */
object *builtin_pkg_id(node *call, ring *r);      /* " PKG_ID" */
object *builtin_help(node *call, ring *r);        /* Help */
object *builtin_help_form(node *call, ring *r);   /* ? topic */
object *builtin_print(node *call, ring *r);       /* Print, PrintLn and the forms with On */
object *builtin_describe(node *call, ring *r);    /* DESCRIBE */
object *builtin_eval(node *call, ring *r);        /* " EVAL": an expression statement */
