/* The grammar of the language: one command per call of yyparse, built into a syntax tree. */
/*
 * The productions stand in a fixed order: the grammar is ambiguous in a known number of
 * places and every conflict is resolved the default way (shift over reduce, the earlier
 * production over the later one).  Reordering productions or adding precedence
 * declarations changes which trees come out, so the counts below are part of the
 * language; bison refuses to build when they drift.
 *
 * Semantic values: a node (owned), a node list (a dlist of owned nodes, in written order
 * unless said otherwise), or a text (owned; freed once turned into nodes).
 */
%code requires {
#include "interp/lang/parser.h"
}

%code {
#include <cstdint>
#include <type_traits>

#include "interp/lang/scanner.h"
#include "interp/base/strings.h"

/* tokens come through the parser's counter (see parser.h) */
#define yylex parser_next_token

/* A syntax error drops the rest of its statement, whose open blocks only the stack of
   states tells (stack_open_blocks, at the end of this file). */
static long stack_open_blocks(const int_least16_t *bottom, const int_least16_t *top);
#define yyerror(message) parser_error(message, stack_open_blocks(yyss, yyssp), yychar)

/* Start with 200 entries and double up to 10000; beyond that the parse ends with
   "parser stack overflow" (yyerror receives bison's "memory exhausted").  A stack that
   cannot grow for want of memory is a refusal of the reading (parser_stack_alloc). */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYMALLOC parser_stack_alloc
}

%define api.token.prefix {TOK_}

%expect 35
%expect-rr 101

%union {
    node        *n;     /* a tree */
    dlist       *l;     /* a list of trees */
    char        *s;     /* a text (names, digits, strings) */
    parser_atom  a;     /* an atom word or the "Mat" of MAT_OPEN: its text and id */
}

%token ALIAS 257
%token AMP 258          "&"
%token AND 259
%token ASSIGN 260       ":="
%token BLOCK 261
%token BREAK 262
%token CROSS 263        "><"
%token CATCH 264
%token CLEAR 265
%token COLONCOLON 266   "::"
%token <s> STRING_LIT 267
%token COLON 268        ":"
%token COND 269
%token DEFINE 270
%token DELETE 271
%token DESCRIBE 272
%token DESTROY 273
%token NE 274           "<>"
%token <s> NUMBER 275
%token DO 276
%token DOT 277          "."
%token DOTDOT 278       ".."
%token DOTS3 279        "..."
%token DOT_VAR 280
%token ELSIF 281
%token UNUSED_282 282
%token ELSE 283
%token END 284
%token ENDALIAS 285
%token ENDBLOCK 286
%token ENDCATCH 287
%token ENDCOND 288
%token ENDDEFINE 289
%token ENDFOR 290
%token ENDFOREACH 291
%token ENDIF 292
%token ENDPACKAGE 293
%token ENDREPEAT 294
%token ENDUSING 295
%token ENDWHILE 296
%token EQ 297           "="
%token UNUSED_298 298
%token END_OF_INPUT 299
%token FALSE_KW 300
%token <s> HELP_TEXT 301
%token FOR 302
%token FOREACH 303
%token SLASH 304        "/"
%token <s> CALL_NAME 305
%token GE 306           ">="
%token HELP 307
%token IF 308
%token <s> INDET_LETTER 309
%token ISIN 310
%token IN 311
%token LE 312           "<="
%token NOT 313
%token ON 314
%token <a> MAT_OPEN 315
%token OR 316
%token PACKAGE 317
%token <s> PKG_CALL 318
%token PANEL 319
%token <s> PKG_NAME 320
%token PRINT 321
%token PRINTLN 322
%token QUIT 323
%token RECORD 324
%token REPEAT 325
%token <a> ATOM_WORD 326
%token RETURN 327
%token RING_ASSIGN 328  "::="
%token SET 329
%token SKIP 330
%token SOURCE 331
%token STEP 332
%token THEN 333
%token TIME 334
%token TO 335
%token TRUE_KW 336
%token UNSET 337
%token UNTIL 338
%token <s> NAME 339
%token USE 340
%token USING 341
%token VAR 342
%token WHILE 343
%token ZSLASH 344       "Z/"
%token PERCENT 345      "%"
%token UNUSED_346 346
%token <s> RING_CALL_NAME 347   /* a builtin whose argument is a ring expression, before "(" */

%type <n> command alias_body unit package_def package_aliases package_member alias_cmd alias_in
%type <n> alias_binding package_id block statement using_stmt source_stmt time_expr catch_stmt
%type <n> return_stmt destroy_stmt delete_stmt clear_stmt describe_stmt eval_stmt assign_stmt
%type <n> function_ref use_stmt ring_def_stmt print_stmt print_on_stmt option_stmt if_stmt
%type <n> cond_expr while_stmt repeat_stmt for_stmt definition define_def short_def help_clause
%type <n> skip_stmt break_stmt arith bool_or bool_and bool_not bool_primary expr sum
%type <n> ring_operand product power exponent paren_bool paren_expr primary reference call
%type <n> ref_name call_head record_lit field list_lit var_access loop_var alias_name
%type <n> field_name name name_or_var var_ref param option_name params number indet coeffs
%type <n> ring_spec zmod_spec ring_modifiers modifier indet_decl range indet_letter help_cmd
%type <n> string_const
%type <l> alias_statements package_members alias_list statements else_part cond_else_part
%type <l> cartesian fields indices exprs ariths params_list var_list ref_list modifiers
%type <l> indet_decls ranges
%type <s> pkg_call_head digits
%type <a> mat_head

%destructor { parser_tree_free($$); } <n>
%destructor { parser_list_free($$); } <l>
%destructor { string_free($$); } <s>
%destructor { string_free($$.text); } <a>

%start command
%initial-action { parser_begin_command(); }

%%

/* A complete command returns at once: the generated parser would otherwise read one more
   token to see the end, which belongs to the next command.  A tree nested deeper than the
   stack allows (left-recursive chains grow trees without growing the stack) ends like a
   stack overflow, so that no later recursion over it can exhaust the machine stack. */
command
    : unit ';'                      { $$ = NULL; if (!parser_accept($1)) YYNOMEM; YYACCEPT; }
    | END_OF_INPUT                  { $$ = NULL; parser_accept(pn0(PA_EOF)); YYACCEPT; }
    | use_stmt ';'                  { $$ = NULL; if (!parser_accept($1)) YYNOMEM; YYACCEPT; }
    | alias_in ';'                  { $$ = NULL; if (!parser_accept($1)) YYNOMEM; YYACCEPT; }
    | alias_cmd ';'                 { $$ = NULL; if (!parser_accept($1)) YYNOMEM; YYACCEPT; }
    | help_cmd ';'                  { $$ = NULL; if (!parser_accept($1)) YYNOMEM; YYACCEPT; }
    ;

alias_body
    : alias_statements              { $$ = pn_block($1); }
    ;

alias_statements
    : unit                          { $$ = pn_list_new1($1); }
    | alias_statements ';' unit     { $$ = pn_list_append($1, $3); }
    ;

unit
    : definition
    | package_def
    | statement
    ;

package_def
    : PACKAGE package_id END        { $$ = pn2(PA_PACKAGE, $2, pn0(PA_EXPORT)); }
    | PACKAGE package_id package_members END
                                    { $$ = pn2(PA_PACKAGE, $2, pn_list(PA_EXPORT, $3)); }
    | PACKAGE package_id package_aliases package_members END
                                    { $$ = pn2(PA_ALIAS_IN, $3,
                                               pn2(PA_PACKAGE, $2, pn_list(PA_EXPORT, $4))); }
    | PACKAGE package_id ENDPACKAGE { $$ = pn2(PA_PACKAGE, $2, pn0(PA_EXPORT)); }
    | PACKAGE package_id package_members ENDPACKAGE
                                    { $$ = pn2(PA_PACKAGE, $2, pn_list(PA_EXPORT, $3)); }
    | PACKAGE package_id package_aliases package_members ENDPACKAGE
                                    { $$ = pn2(PA_ALIAS_IN, $3,
                                               pn2(PA_PACKAGE, $2, pn_list(PA_EXPORT, $4))); }
    ;

package_aliases
    : ALIAS alias_list ';'          { $$ = pn_list(PA_ALIASES, $2); }
    ;

package_members
    : package_member ';'            { $$ = pn_list_new1($1); }
    | package_members package_member ';'
                                    { $$ = pn_list_append($1, $2); }
    ;

package_member
    : definition
    ;

alias_cmd
    : ALIAS alias_list              { $$ = pn_list(PA_ALIAS_CMD, $2); }
    ;

alias_in
    : ALIAS alias_list IN alias_body END
                                    { $$ = pn2(PA_ALIAS_IN, pn_list(PA_ALIASES, $2), $4); }
    | ALIAS alias_list IN alias_body ENDALIAS
                                    { $$ = pn2(PA_ALIAS_IN, pn_list(PA_ALIASES, $2), $4); }
    ;

alias_list
    : alias_binding                 { $$ = pn_list_new1($1); }
    | alias_list ',' alias_binding  { $$ = pn_list_append($1, $3); }
    ;

alias_binding
    : alias_name ASSIGN package_id  { $$ = pn2(PA_ALIAS, $1, $3); }
    ;

package_id
    : PKG_NAME                      { $$ = pn1(PA_PKG_ID, pn_lit($1)); }
    ;

block
    : statements                    { $$ = pn_block($1); }
    ;

statements
    : statement                     { $$ = pn_list_new1($1); }
    | statements ';' statement      { $$ = pn_list_append($1, $3); }
    ;

statement
    : BLOCK block END               { $$ = $2; }
    | BLOCK block ENDBLOCK          { $$ = $2; }
    | eval_stmt
    | assign_stmt
    | destroy_stmt
    | delete_stmt
    | clear_stmt
    | ring_def_stmt
    | describe_stmt
    | print_stmt
    | print_on_stmt
    | skip_stmt
    | break_stmt
    | source_stmt
    | QUIT                          { $$ = pn0(PA_QUIT); }
    | option_stmt
    | return_stmt
    | if_stmt
    | while_stmt
    | for_stmt
    | catch_stmt
    | repeat_stmt
    | using_stmt
    ;

using_stmt
    : USING var_ref DO block END    { $$ = pn2(PA_USING, $2, $4); }
    | USING var_ref DO block ENDUSING
                                    { $$ = pn2(PA_USING, $2, $4); }
    ;

source_stmt
    : SOURCE expr                   { $$ = pn1(PA_SOURCE, $2); }
    | SOURCE package_id             { $$ = pn1(PA_SOURCE, $2); }
    ;

time_expr
    : TIME statement                { $$ = pn1(PA_TIME, $2); }
    ;

catch_stmt
    : CATCH block END               { $$ = pn1(PA_CATCH, $2); }
    | CATCH block IN var_access END { $$ = pn2(PA_CATCH, $2, $4); }
    | CATCH block ENDCATCH          { $$ = pn1(PA_CATCH, $2); }
    | CATCH block IN var_access ENDCATCH
                                    { $$ = pn2(PA_CATCH, $2, $4); }
    ;

return_stmt
    : RETURN expr                   { $$ = pn1(PA_RETURN, $2); }
    | RETURN '(' expr ')'           { $$ = pn1(PA_RETURN, $3); }
    | RETURN                        { $$ = pn0(PA_RETURN); }
    ;

destroy_stmt
    : DESTROY ref_list              { $$ = pn_list(PA_DESTROY, $2); }
    ;

delete_stmt
    : DELETE var_list               { $$ = pn_list(PA_DELETE_VARS, $2); }
    ;

clear_stmt
    : CLEAR                         { $$ = pn0(PA_CLEAR); }
    | CLEAR ref_list                { $$ = pn_list(PA_CLEAR, $2); }
    ;

describe_stmt
    : DESCRIBE expr                 { $$ = pn1(PA_DESCRIBE, $2); }
    ;

eval_stmt
    : expr                          { $$ = pn1(PA_EVAL, $1); }
    ;

assign_stmt
    : var_access ASSIGN expr        { $$ = pn2(PA_ASSIGN, $1, $3); }
    ;

function_ref
    : AMP ref_name '(' ')'          { $$ = pn2(PA_FUNCTION, pn_string_lit(""), $2); }
    | AMP pkg_call_head '(' ')'     { $$ = pn_function_ref($2); }
    ;

use_stmt
    : USE var_ref                   { $$ = pn1(PA_USE, $2); }
    | USE var_ref RING_ASSIGN ring_spec ring_modifiers
                                    { $$ = pn3(PA_DEFINE_AND_USE, $2, $4, $5); }
    | USE ring_spec ring_modifiers  { $$ = pn3(PA_DEFINE_AND_USE,
                                               pn1(PA_VAR, pn_lit_copy("CurrentRingEnv")),
                                               $2, $3); }
    ;

ring_def_stmt
    : var_ref RING_ASSIGN ring_spec ring_modifiers
                                    { $$ = pn3(PA_DEFINE_RING, $1, $3, $4); }
    ;

print_stmt
    : PRINT exprs                   { $$ = pn_list(PA_PRINT, $2); }
    | PRINT                         { $$ = pn0(PA_PRINT); }
    | PRINTLN exprs                 { $$ = pn_list(PA_PRINTLN, $2); }
    | PRINTLN                       { $$ = pn0(PA_PRINTLN); }
    ;

print_on_stmt
    : PRINT exprs ON expr           { $$ = pn2(PA_PRINTON, $4, pn_list(PA_LIST, $2)); }
    | PRINTLN exprs ON expr         { $$ = pn2(PA_PRINTON_AND_CR, $4, pn_list(PA_LIST, $2)); }
    | PRINTLN ON expr               { $$ = pn2(PA_PRINTON_AND_CR, $3, pn0(PA_LIST)); }
    ;

option_stmt
    : PANEL name                    { $$ = pn1(PA_PANEL, $2); }
    | PANEL '(' sum ')'             { $$ = pn1(PA_PANEL, $3); }
    | PANEL '(' name ')'            { $$ = pn1(PA_PANEL, $3); }
    | SET option_name               { $$ = pn2(PA_SET, $2, pn0(PA_TRUE)); }
    | SET option_name ASSIGN expr   { $$ = pn2(PA_SET, $2, $4); }
    | UNSET option_name             { $$ = pn2(PA_SET, $2, pn0(PA_FALSE)); }
    ;

if_stmt
    : IF expr THEN block else_part END
                                    { $$ = pn_list(PA_IF, pn_prepend2($2, $4, $5)); }
    | statement IF expr             { $$ = pn2(PA_IF, $3, $1); }
    | IF expr THEN block else_part ENDIF
                                    { $$ = pn_list(PA_IF, pn_prepend2($2, $4, $5)); }
    ;

cond_expr
    : COND expr THEN expr cond_else_part END
                                    { $$ = pn_list(PA_COND, pn_prepend2($2, $4, $5)); }
    | COND expr THEN expr cond_else_part ENDCOND
                                    { $$ = pn_list(PA_COND, pn_prepend2($2, $4, $5)); }
    ;

else_part
    : ELSE block                    { $$ = pn_list_new1($2); }
    | ELSIF expr THEN block else_part
                                    { $$ = pn_prepend2($2, $4, $5); }
    | %empty                        { $$ = pn_list_new(); }
    ;

cond_else_part
    : ELSE expr                     { $$ = pn_list_new1($2); }
    | ELSIF expr THEN expr cond_else_part
                                    { $$ = pn_prepend2($2, $4, $5); }
    | %empty                        { $$ = pn_list_new(); }
    ;

while_stmt
    : WHILE expr DO block END       { $$ = pn2(PA_WHILE, $2, $4); }
    | WHILE expr DO block ENDWHILE  { $$ = pn2(PA_WHILE, $2, $4); }
    ;

repeat_stmt
    : REPEAT block UNTIL expr       { $$ = pn2(PA_REPEAT, $2, $4); }
    | REPEAT block END              { $$ = pn2(PA_REPEAT, $2, pn0(PA_FALSE)); }
    | REPEAT block ENDREPEAT        { $$ = pn2(PA_REPEAT, $2, pn0(PA_FALSE)); }
    ;

for_stmt
    : FOR loop_var ASSIGN arith TO arith STEP arith DO block END
                                    { $$ = pn5(PA_FOR, $2, $10, $4, $6, $8); }
    | FOR loop_var ASSIGN arith TO arith DO block END
                                    { $$ = pn4(PA_FOR, $2, $8, $4, $6); }
    | FOREACH loop_var IN expr DO block END
                                    { $$ = pn3(PA_FOREACH, $2, $4, $6); }
    | FOR loop_var ASSIGN arith TO arith STEP arith DO block ENDFOR
                                    { $$ = pn5(PA_FOR, $2, $10, $4, $6, $8); }
    | FOR loop_var ASSIGN arith TO arith DO block ENDFOR
                                    { $$ = pn4(PA_FOR, $2, $8, $4, $6); }
    | FOREACH loop_var IN expr DO block ENDFOREACH
                                    { $$ = pn3(PA_FOREACH, $2, $4, $6); }
    ;

definition
    : define_def
    | short_def
    ;

define_def
    : DEFINE call_head params help_clause block END
                                    { $$ = pn5(PA_DEFINE, $2, $3, $5, pn0(PA_FALSE), $4); }
    | DEFINE call_head params help_clause block ENDDEFINE
                                    { $$ = pn5(PA_DEFINE, $2, $3, $5, pn0(PA_FALSE), $4); }
    ;

short_def
    : call ASSIGN expr
        {
            $$ = pn_short_def($1, $3);
            if ($$ == NULL) {   /* a package-qualified head, or a parameter that is no name: refused */
                parser_refuse_statement(stack_open_blocks(yyss, yyssp), yychar);
                YYABORT;
            }
        }
    ;

help_clause
    : %empty                        { $$ = pn0(PA_NULL); }
    | HELP string_const             { $$ = $2; }
    ;

skip_stmt
    : %empty                        { $$ = pn0(PA_SKIP); }
    | SKIP                          { $$ = pn0(PA_SKIP); }
    ;

break_stmt
    : BREAK                         { $$ = pn0(PA_BREAK); }
    ;

arith
    : sum
    ;

bool_or
    : bool_and
    | bool_or OR bool_and           { $$ = pn2(PA_OR, $1, $3); }
    ;

bool_and
    : bool_not
    | bool_and AND bool_not         { $$ = pn2(PA_AND, $1, $3); }
    ;

bool_not
    : bool_primary
    | NOT bool_not                  { $$ = pn1(PA_NOT, $2); }
    ;

bool_primary
    : reference
    | TRUE_KW                       { $$ = pn0(PA_TRUE); }
    | FALSE_KW                      { $$ = pn0(PA_FALSE); }
    | var_ref COLONCOLON paren_bool { $$ = pn2(PA_COCOLON, $1, $3); }
    | sum EQ sum                    { $$ = pn2(PA_ISEQ, $1, $3); }
    | sum '<' sum                   { $$ = pn2(PA_ISLT, $1, $3); }
    | sum ISIN sum                  { $$ = pn_named_call("IsIn", $1, $3); }
    | sum '>' sum                   { $$ = pn2(PA_ISGT, $1, $3); }
    | sum NE sum                    { $$ = pn1(PA_NOT, pn2(PA_ISEQ, $1, $3)); }
    | sum LE sum                    { $$ = pn2(PA_ISLE, $1, $3); }
    | sum GE sum                    { $$ = pn2(PA_ISGE, $1, $3); }
    ;

expr
    : bool_or
    | sum
    | time_expr
    | function_ref
    ;

sum
    : product
    | '@' sum                       { $$ = pn1(PA_UNTAGGED, $2); }
    | sum '+' product               { $$ = pn2(PA_SUM, $1, $3); }
    | sum '-' product               { $$ = pn2(PA_SUBTRACT, $1, $3); }
    | product DOTDOT product        { $$ = pn2(PA_RANGE, $1, $3); }
    ;

ring_operand
    : indet
    | list_lit
    | call
    | paren_expr
    ;

mat_head
    : MAT_OPEN
    ;

product
    : product '*' power             { $$ = pn2(PA_MULT, $1, $3); }
    | product SLASH power           { $$ = pn2(PA_FRACTION, $1, $3); }
    | ZSLASH power                  { $$ = pn2(PA_FRACTION, pn1(PA_VAR, pn_lit_copy("Z")), $2); }
    | product COLON power           { $$ = pn_named_call("Colon", $1, $3); }
    | cartesian                     { $$ = pn_list(PA_CARTESIAN, $1); }
    | product power                 { $$ = pn2(PA_MULT, $1, $2); }
    | '-' power                     { $$ = pn1(PA_CHANGE_SIGN, $2); }
    | '+' power                     { $$ = $2; }
    | power
    ;

power
    : primary '^' exponent          { $$ = pn2(PA_POW, $1, $3); }
    | primary PERCENT exponent      { $$ = pn2(PA_ZPMK, $1, $3); }
    | cond_expr
    | primary
    ;

exponent
    : primary
    ;

paren_bool
    : '(' bool_or ')'               { $$ = pn1(PA_PARENTHESIS, $2); }
    ;

paren_expr
    : '(' expr ')'                  { $$ = pn1(PA_PARENTHESIS, $2); }
    ;

primary
    : number
    | TRUE_KW                       { $$ = pn0(PA_TRUE); }
    | FALSE_KW                      { $$ = pn0(PA_FALSE); }
    | ATOM_WORD                     { $$ = pn_atom_word($1); }
    | indet
    | list_lit
    | record_lit
    | var_ref COLONCOLON ring_operand
                                    { $$ = pn2(PA_COCOLON, $1, $3); }
    | reference
    | string_const
    | mat_head list_lit             { $$ = pn_mat($1, $2); }
    ;

reference
    : var_access
    | call
    | paren_expr
    ;

call
    : pkg_call_head '(' ')'         { $$ = pn_pkg_call($1, pn0(PA_LIST)); }
    | pkg_call_head '(' DOTS3 ')'   { $$ = pn_pkg_call($1, pn0(PA_DOTS)); }
    | pkg_call_head '(' exprs ')'   { $$ = pn_pkg_call($1, pn_list(PA_LIST, $3)); }
    | call_head '(' DOTS3 ')'       { $$ = pn2(PA_FUN_APPL, $1, pn0(PA_DOTS)); }
    | call_head '(' exprs ')'       { $$ = pn2(PA_FUN_APPL, $1, pn_list(PA_LIST, $3)); }
    | call_head '(' ')'             { $$ = pn2(PA_FUN_APPL, $1, pn0(PA_LIST)); }
    | RING_CALL_NAME '(' ')'        { $$ = pn2(PA_FUN_APPL, pn_lit($1), pn0(PA_LIST)); }
    | RING_CALL_NAME '(' ring_spec modifiers ')'
                                    { node *ring = $3;
                                      if ($4 != NULL && $4->count > 0) ring = pn_list(PA_RING_MODIFIERS, pn_prepend1($3, $4));
                                      else parser_list_free($4);
                                      $$ = pn2(PA_FUN_APPL, pn_lit($1), pn1(PA_LIST, ring)); }
    ;

pkg_call_head
    : PKG_CALL
    ;

ref_name
    : call_head                     { $$ = pn1(PA_STRING, $1); }
    ;

call_head
    : CALL_NAME                     { $$ = pn_lit($1); }
    ;

cartesian
    : power CROSS power             { $$ = pn_list_append(pn_list_new1($1), $3); }
    | cartesian CROSS power         { $$ = pn_list_append($1, $3); }
    ;

record_lit
    : RECORD '[' ']'                { $$ = pn0(PA_RECORD); }
    | RECORD '[' fields ']'         { $$ = pn_list(PA_RECORD, $3); }
    ;

fields
    : field                         { $$ = pn_list_new1($1); }
    | fields ',' field              { $$ = pn_list_append($1, $3); }
    ;

field
    : field_name EQ expr            { $$ = pn2(PA_BIND, pn1(PA_VAR, $1), $3); }
    | field_name ASSIGN expr        { $$ = pn2(PA_BIND, pn1(PA_VAR, $1), $3); }
    ;

list_lit
    : '[' ']'                       { $$ = pn0(PA_LIST); }
    | '[' exprs ']'                 { $$ = pn_list(PA_LIST, $2); }
    | '[' expr '|' name_or_var IN sum AND bool_or ']'
                                    { $$ = pn4(PA_ALL, pn1(PA_VAR, $4), $6, $8, $2); }
    | '[' expr '|' name_or_var IN sum ']'
                                    { $$ = pn4(PA_ALL, pn1(PA_VAR, $4), $6, pn0(PA_TRUE), $2); }
    | '[' name_or_var IN expr '|' bool_or ']'
                                    { $$ = pn4(PA_ALL, pn1(PA_VAR, $2), $4, $6,
                                               pn1(PA_VAR, pn_copy($2))); }
    ;

var_access
    : name_or_var                   { $$ = pn1(PA_VAR, $1); }
    | var_access indices            { $$ = node_fold_comp($1, $2); }
    | var_access DOT field_name     { $$ = pn2(PA_RECORDCOMP, $1, pn1(PA_VAR, $3)); }
    | var_access DOT_VAR '(' expr ')'
                                    { $$ = pn2(PA_RECORDCOMP, $1, pn1(PA_VAR, $4)); }
    ;

indices
    : '[' ariths ']'                { $$ = $2; }
    | indices '[' ariths ']'        { $$ = pn_list_concat($1, $3); }
    ;

exprs
    : expr                          { $$ = pn_list_new1($1); }
    | exprs ',' expr                { $$ = pn_list_append($1, $3); }
    ;

ariths
    : arith                         { $$ = pn_list_new1($1); }
    | ariths ',' arith              { $$ = pn_list_append($1, $3); }
    ;

params_list
    : param                         { $$ = pn_list_new1($1); }
    | params_list ',' param         { $$ = pn_list_append($1, $3); }
    ;

var_list
    : loop_var                      { $$ = pn_list_new1($1); }
    | var_list ',' loop_var         { $$ = pn_list_append($1, $3); }
    ;

loop_var
    : name_or_var                   { $$ = pn1(PA_VAR, $1); }
    ;

ref_list
    : var_ref                       { $$ = pn_list_new1($1); }
    | ref_list ',' var_ref          { $$ = pn_list_append($1, $3); }
    ;

alias_name
    : name_or_var                   { $$ = pn1(PA_VAR, $1); }
    ;

field_name
    : NAME                          { $$ = pn_lit($1); }
    | VAR '(' expr ')'              { $$ = $3; }
    | ATOM_WORD                     { $$ = pn_lit($1.text); }
    ;

name
    : NAME                          { $$ = pn_lit($1); }
    ;

name_or_var
    : name
    | VAR '(' expr ')'              { $$ = $3; }
    ;

var_ref
    : name                          { $$ = pn1(PA_VAR, $1); }
    | VAR '(' expr ')'              { $$ = pn1(PA_VAR, $3); }
    ;

param
    : name_or_var
    | VAR name_or_var               { $$ = pn1(PA_VAR, $2); }
    ;

option_name
    : name                          { $$ = pn1(PA_VAR, $1); }
    ;

params
    : '(' ')'                       { $$ = pn0(PA_LIST); }
    | '(' params_list ')'           { $$ = pn_list(PA_LIST, $2); }
    | '(' DOTS3 ')'                 { $$ = pn0(PA_DOTS); }
    ;

number
    : digits                        { $$ = pn_lit($1); }
    | digits DOT digits             { $$ = pn_decimal($1, $3); }
    ;

digits
    : NUMBER
    ;

indet
    : indet_letter                  { $$ = pn1(PA_INDET, $1); }
    | indet_letter '[' ariths ']'   { $$ = pn_list(PA_INDET, pn_prepend1($1, $3)); }
    ;

coeffs
    : var_ref
    | zmod_spec
    ;

ring_spec
    : coeffs
    | coeffs '[' indet_decls ']'    { $$ = pn2(PA_POLY_RING, pn_list(PA_INDET_INFO, $3), $1); }
    ;

zmod_spec
    : ZSLASH '(' arith ')'          { $$ = pn1(PA_ZMOD, $3); }
    ;

ring_modifiers
    : modifiers                     { $$ = pn_list(PA_RING_MODIFIERS, $1); }
    ;

modifiers
    : %empty                        { $$ = pn_list_new(); }
    | modifiers ',' modifier        { $$ = pn_list_append($1, $3); }
    ;

modifier
    : sum
    ;

indet_decls
    : indet_decl                    { $$ = pn_list_new1($1); }
    | indet_decls indet_decl        { $$ = pn_list_append($1, $2); }
    | indet_decls ',' indet_decl    { $$ = pn_list_append($1, $3); }
    ;

indet_decl
    : indet_letter                  { $$ = pn1(PA_INDET_DECL, $1); }
    | indet_letter '[' ranges ']'   { $$ = pn_list(PA_INDET_DECL, pn_prepend1($1, $3)); }
    ;

ranges
    : range                         { $$ = pn_list_new1($1); }
    | ranges ',' range              { $$ = pn_list_append($1, $3); }
    ;

range
    : arith
    ;

indet_letter
    : INDET_LETTER                  { $$ = pn_lit($1); }
    ;

help_cmd
    : HELP_TEXT                     { $$ = pn1(PA_HELP, pn_lit($1)); }
    ;

string_const
    : STRING_LIT                    { $$ = pn1(PA_STRING, pn_lit($1)); }
    ;

%%

/* The blocks open at an error, from the symbols on the stack, bottom first: each keyword
   that opens a block, less each one that closes it; an If only where it began a
   statement (the postfix If stands right after the statement it guards); an In only as
   the In of Alias ... In (Alias and its list right below it). */
static long stack_open_blocks(const int_least16_t *bottom, const int_least16_t *top)
{
    static_assert(std::is_same_v<yy_state_t, int_least16_t>, "the stack as yyparse keeps it");
    static int token_of_kind[YYNTOKENS];   /* the inverse of yytranslate, made once */
    if (token_of_kind[YYSYMBOL_IF] == 0)
        for (int token = YYMAXUTOK; token > 0; token--)
            token_of_kind[yytranslate[token]] = token;
    long open = 0;
    for (const yy_state_t *s = bottom + 1; s <= top; s++) {
        yysymbol_kind_t kind = YY_ACCESSING_SYMBOL(*s);
        if (kind == YYSYMBOL_IF)
            open += YY_ACCESSING_SYMBOL(s[-1]) != YYSYMBOL_statement;
        else if (kind == YYSYMBOL_IN)
            open += s - bottom >= 2 && YY_ACCESSING_SYMBOL(s[-2]) == YYSYMBOL_ALIAS;
        else if (kind < YYNTOKENS)
            open += parser_block_step(token_of_kind[kind]);
    }
    return open;
}
