// Parser of the language: reads one command from the current input device as a syntax tree.
#pragma once

#include "interp/lang/node.h"

struct device;

/* --- reading commands ---------------------------------------------------------------- */

/* The tree of the last command read, or the " TERROR" node of the last error.  Set by
   every call of yyparse; the caller takes it (the parser never frees a previous one). */
extern node *parse_result;

/* Reads exactly one command from the current input device: 0 when a command was read, 1
   after a syntax error, 2 after a stack overflow; in every case the tree is in
   parse_result.  It never reads a token after the ";" that ends a command, so the current
   input device may change between two calls.  The device layer (dev_read_statement) calls
   it after making the device the current input device.  Generated from grammar.y. */
int yyparse(void);

/* One command read with yyparse and taken from parse_result (see yyparse).  Memory
   refused while it is read throws std::bad_alloc once the parser has freed its stacks
   and the trees on them and the scanner has let go of what it held of the statement (as
   scanner_reset), so that nothing of the refused statement stays taken. */
node *parser_read_command(void);

/* True once after a yyparse that memory refused (parser_read_command tests it). */
bool parser_take_refused(void);

/* The generated parser's stack growth: null, and the reading refused, when there is no
   memory for it. */
void *parser_stack_alloc(size_t bytes);

/* " TERROR"(literal message, line of the current input device, literal of its name),
   stored in parse_result. */
void parse_error_node(const char *message);

/* Called by the generated parser on a syntax error or a full stack (bison's message),
   with the blocks its stack holds open and its lookahead token (TOK_YYEMPTY for none).
   After a syntax error the rest of the statement that holds it is read and dropped, up to
   the ";" that ends the outermost statement open at the error, so that nothing of it
   runs; after a full stack the rest of the command, brackets counted, so that one
   command overflowing gives one error. */
void parser_error(const char *message, long open, int lookahead);

/* The same for a statement that the grammar's actions refuse (a short definition whose
   head is no plain call): "parse error", and the statement dropped. */
void parser_refuse_statement(long open, int lookahead);

/* +1 for a keyword that always opens a block, -1 for one that closes it (End..., Until),
   else 0.  If and the In of Alias ... In open one only in places. */
int parser_block_step(int token);

/* The generated parser's source of tokens: the scanner's, counted per command (brackets
   and blocks opened and closed) so that the rest of a command can be skipped.
   parser_begin_command starts the count; the parser calls it before each command. */
int parser_next_token(void);
void parser_begin_command(void);

/* base := "Comp"(base, e) for every element e of the list, first to last; frees the list. */
node *node_fold_comp(node *base, dlist *indices);

/* Takes the " FUN_APPL" node of a short definition apart: *name := its first child,
   *args := its " LIST" child with every "Var"(x) parameter replaced by x.  The call node and
   the "Var" wrappers are freed.  A call with three children (package-qualified) or with
   " DOTS" instead of a list is refused: 0 is returned and nothing is freed. */
int fun_appl_split(node *call, node **name, node **args);

/* --- for the grammar's actions ------------------------------------------------------- */

/* The deepest tree a command may be (as deep as the parser stack may grow). */
enum { PARSER_MAX_DEPTH = 10000 };

/* Stores a complete command in parse_result and returns 1; a tree deeper than
   PARSER_MAX_DEPTH is freed instead and 0 is returned. */
int parser_accept(node *tree);

/* node_free without recursion: trees of any depth. */
void parser_tree_free(node *tree);

/* The value of an ATOM_WORD or MAT_OPEN token: the word as written (owned) and the id of
   the builtin of that name. */
struct parser_atom {
    char *text;   /* owned string block */
    int   id;     /* op id in the builtin package; 0 when it is not registered */
};

/* The ops that the parser puts into trees, by name.  ORDER PARSER_ATOMS: the names in
   parser.cpp follow this order. */
enum parser_atom_index {
    PA_NBS, PA_LIST, PA_STRING, PA_BIND, PA_TRUE, PA_FALSE, PA_EOF, PA_QUIT, PA_COMMANDS,
    PA_PACKAGE, PA_EXPORT, PA_ALIASES, PA_ALIAS_CMD, PA_ALIAS_IN, PA_ALIAS, PA_PKG_ID,
    PA_USING, PA_SOURCE, PA_TIME, PA_CATCH, PA_RETURN, PA_DESTROY, PA_DELETE_VARS, PA_CLEAR,
    PA_DESCRIBE, PA_EVAL, PA_ASSIGN, PA_FUNCTION, PA_USE, PA_DEFINE_AND_USE, PA_DEFINE_RING,
    PA_PRINT, PA_PRINTLN, PA_PRINTON, PA_PRINTON_AND_CR, PA_PANEL, PA_SET, PA_IF, PA_COND,
    PA_WHILE, PA_REPEAT, PA_FOR, PA_FOREACH, PA_DEFINE, PA_NULL, PA_SKIP, PA_BREAK, PA_OR,
    PA_AND, PA_NOT, PA_COCOLON, PA_ISEQ, PA_ISLT, PA_ISGT, PA_ISLE, PA_ISGE, PA_UNTAGGED,
    PA_SUM, PA_SUBTRACT, PA_RANGE, PA_MULT, PA_FRACTION, PA_CARTESIAN, PA_CHANGE_SIGN,
    PA_POW, PA_ZPMK, PA_PARENTHESIS, PA_MAT, PA_FUN_APPL, PA_DOTS, PA_RECORD, PA_ALL, PA_VAR,
    PA_COMP, PA_RECORDCOMP, PA_INDET, PA_POLY_RING, PA_INDET_INFO, PA_ZMOD,
    PA_RING_MODIFIERS, PA_INDET_DECL, PA_TERROR,
    PA_HELP,                /* the help atom: no language name */
    PA_COUNT
};

/* The name under which an atom is registered in the builtin package ("" for the help
   atom, which has no language name). */
const char *parser_atom_name(parser_atom_index atom);
/* Its op id, looked up once it is registered; 0 while it is not. */
int parser_atom_id(parser_atom_index atom);

/* Node builders: each takes ownership of the nodes, lists and texts it is given.  None
   throws: refused memory, a builder frees what it was given and answers null, and the
   parse ends (see parser_read_command).  Null nodes and lists are taken like others. */
node *pn0(parser_atom_index atom);
node *pn1(parser_atom_index atom, node *a);
node *pn2(parser_atom_index atom, node *a, node *b);
node *pn3(parser_atom_index atom, node *a, node *b, node *c);
node *pn4(parser_atom_index atom, node *a, node *b, node *c, node *d);
node *pn5(parser_atom_index atom, node *a, node *b, node *c, node *d, node *e);
node *pn_list(parser_atom_index atom, dlist *children);
node *pn_lit(char *text);                  /* literal; frees text */
node *pn_lit_copy(const char *text);       /* literal of a copy */
node *pn_string_lit(const char *text);     /* " STRING"(literal of a copy) */
node *pn_block(dlist *statements);         /* one: itself; several: " COMMANDS"(...) */
dlist *pn_list_new(void);
dlist *pn_list_new1(node *a);
dlist *pn_list_append(dlist *list, node *a);
dlist *pn_prepend1(node *a, dlist *rest);
dlist *pn_prepend2(node *a, node *b, dlist *rest);
dlist *pn_list_concat(dlist *first, dlist *second);   /* use only the result */
node *pn_copy(const node *n);              /* a deep copy */
node *pn_named_call(const char *function, node *a, node *b);
node *pn_pkg_call(char *head, node *args); /* head "pkg.Name"; frees head */
node *pn_function_ref(char *head);         /* "&" with a qualified head; frees head */
node *pn_short_def(node *call, node *body);/* null, the inputs freed, when refused */
node *pn_decimal(char *whole, char *fraction);
node *pn_atom_word(parser_atom word);
node *pn_mat(parser_atom mat, node *list);
void parser_list_free(dlist *list);        /* frees the nodes and the list; null is ignored */
