// The ids of the builtin atoms that the evaluator tests for, each looked up once.
#pragma once
#include "interp/builtins/builtins.h"

/* The id of a builtin name, looked up on the first use and kept: the builtin map is
   filled once at start-up, before the first statement, and its ids never change.  A
   name map lookup compares names one by one, far too slow for every statement. */
#define ATOM_ID(name) ([] { static const int id = builtin_id(name); return id; }())

/* The atoms tested for in every statement, call or sum, read without the guard of ATOM_ID:
   set by builtins_init once the builtin map is filled. */
extern int atom_skip, atom_commands, atom_sum, atom_subtract, atom_dots;
