// Parser support: the command entry, syntax errors and the tree builders of the grammar.
#include "interp/lang/parser.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "interp/io/device.h"
#include "interp/lang/scanner.h"
#include "interp/ops/opmap.h"
#include "interp/base/strings.h"
#include "grammar.tab.h"

node *parse_result = NULL;

/* --- atoms ------------------------------------------------------------------------------ */

/* ORDER PARSER_ATOMS */
static const char *const atom_names[] = {
    " NBS", " LIST", " STRING", " BIND", "TRUE", "FALSE", " EOF", " QUIT", " COMMANDS",
    " PACKAGE", " EXPORT", " ALIASES", " ALIAS_CMD", " ALIAS_IN", "ALIAS", " PKG_ID",
    " USING", "Source", " TIME", " CATCH", "Return", "DESTROY", " DELETE_VARS", "CLEAR",
    "DESCRIBE", " EVAL", " ASSIGN", "Function", " USE", " DEFINE_AND_USE", " DEFINE_RING",
    "Print", "PrintLn", " PRINTON", " PRINTON_AND_CR", "Panel", " SET", " IF", "Cond",
    " WHILE", " REPEAT", " FOR", " FOREACH", " DEFINE", "Null", " SKIP", " BREAK", "OR",
    "AND", "NOT", " COCOLON", "IsEQ", "IsLT", "IsGT", "IsLE", "IsGE", "Untagged",
    " SUM", " SUBTRACT", " RANGE", " MULT", "Fraction", " CARTESIAN", " CHANGE_SIGN",
    " POW", " ZPMK", " PARENTHESIS", "Mat", " FUN_APPL", " DOTS", "Record", " ALL", "Var",
    "Comp", " RecordComp", " INDET", " POLY_RING", " INDET_INFO", " ZMod",
    " RING_MODIFIERS", " INDET_DECL", " TERROR",
    "",
};
static_assert(sizeof atom_names / sizeof atom_names[0] == PA_COUNT, "ORDER PARSER_ATOMS");

/* Ids are looked up on first use: the builtins are registered after the parser exists,
   and an id never changes once given. */
static int atom_ids[PA_COUNT];

const char *parser_atom_name(parser_atom_index atom)
{
    return atom_names[atom];
}

int parser_atom_id(parser_atom_index atom)
{
    if (atom == PA_HELP)
        return atom_help;   /* registered by node_atoms_init, without a name */
    if (atom_ids[atom] == 0)
        atom_ids[atom] = op_map_lookup(0, atom_names[atom]);
    return atom_ids[atom];
}

/* --- memory refused while a command is read ---------------------------------------------- */

/* A refusal must not cross the generated parser: its stacks, and the trees and lists on
   them, would be lost with its frame.  The builders and the token source catch it here,
   the builders answer null (having freed what they were given, as the node constructors
   do when refused), and the token source answers TOKEN_REFUSED, a token that no rule
   takes: the parse then ends as after a syntax error, its stacks emptied through the
   grammar's destructors, with nothing reported and nothing more read.  Null trees and
   lists stand in the stacks meanwhile; nothing but the destructors looks at them. */
static bool refused = false;
static const int TOKEN_REFUSED = TOK_UNUSED_298;

/* What build() answers, or `otherwise` when it is refused memory. */
template <class Build, class Value> static Value built_or(Build build, Value otherwise)
{
    try {
        return build();
    } catch (const std::bad_alloc &) {
        refused = true;
        return otherwise;
    }
}

/* What build() makes, or null when it is refused memory. */
template <class Build> static auto built(Build build) -> decltype(build())
{
    return built_or(build, static_cast<decltype(build())>(nullptr));
}

bool parser_take_refused(void)
{
    bool was = refused;
    refused = false;
    return was;
}

node *parser_read_command(void)
{
    yyparse();
    node *command = parse_result;
    parse_result = NULL;
    if (!parser_take_refused()) return command;
    node_free(command);
    scanner_reset();   /* the scanner's part of the statement goes too, with its buffers */
    throw std::bad_alloc();
}

/* The generated parser grows its stacks here (from 200 entries up to 10000). */
void *parser_stack_alloc(size_t bytes)
{
    void *block = mem_malloc_or_null(bytes);
    if (!block) refused = true;
    return block;
}

/* --- node builders ------------------------------------------------------------------------ */

static node *pn_children(parser_atom_index atom, int count, node **children)
{
    return built([=] { return node_new(parser_atom_id(atom), count, count > 0 ? children : NULL, NULL); });
}

node *pn0(parser_atom_index atom)
{
    return pn_children(atom, 0, NULL);
}

node *pn1(parser_atom_index atom, node *a)
{
    node *children[] = {a};
    return pn_children(atom, 1, children);
}

node *pn2(parser_atom_index atom, node *a, node *b)
{
    node *children[] = {a, b};
    return pn_children(atom, 2, children);
}

node *pn3(parser_atom_index atom, node *a, node *b, node *c)
{
    node *children[] = {a, b, c};
    return pn_children(atom, 3, children);
}

node *pn4(parser_atom_index atom, node *a, node *b, node *c, node *d)
{
    node *children[] = {a, b, c, d};
    return pn_children(atom, 4, children);
}

node *pn5(parser_atom_index atom, node *a, node *b, node *c, node *d, node *e)
{
    node *children[] = {a, b, c, d, e};
    return pn_children(atom, 5, children);
}

node *pn_list(parser_atom_index atom, dlist *children)
{
    if (children == NULL) return NULL;
    return built([=] { return node_from_list(children, parser_atom_id(atom)); });
}

node *pn_lit_copy(const char *text)
{
    return built([=] { return node_new(parser_atom_id(PA_NBS), 0, NULL, text); });
}

node *pn_lit(char *text)
{
    node *n = pn_lit_copy(text);
    string_free(text);
    return n;
}

node *pn_string_lit(const char *text)
{
    return pn1(PA_STRING, pn_lit_copy(text));
}

node *pn_block(dlist *statements)
{
    if (statements == NULL) return NULL;
    if (statements->count == 1) {
        node *only = (node *)dlist_pop_front(statements);
        dlist_free(statements);
        return only;
    }
    return pn_list(PA_COMMANDS, statements);
}

/* --- node lists: each takes the nodes it is given, also when refused ----------------------- */

dlist *pn_list_new(void)
{
    return built(node_list_new);
}

dlist *pn_list_new1(node *a)
{
    return pn_list_append(pn_list_new(), a);
}

/* Refused, the node is freed and the list stays as it was. */
dlist *pn_list_append(dlist *list, node *a)
{
    if (list != NULL && built([=] { return dlist_push_back(list, a); })) return list;
    parser_tree_free(a);
    return list;
}

dlist *pn_prepend1(node *a, dlist *rest)
{
    if (rest != NULL && built([=] { return dlist_push_front(rest, a); })) return rest;
    parser_tree_free(a);
    return rest;
}

dlist *pn_prepend2(node *a, node *b, dlist *rest)
{
    if (rest == NULL || !built([=] { return dlist_push_front(rest, b); })) {
        parser_tree_free(b);
        parser_tree_free(a);
        return rest;
    }
    return pn_prepend1(a, rest);
}

dlist *pn_list_concat(dlist *first, dlist *second)
{
    if (first == NULL || second == NULL) {
        parser_list_free(first);
        return second;
    }
    return dlist_concat(first, second);
}

node *pn_copy(const node *n)
{
    return built([=] { return node_copy(n); });
}

/* A call of a function by its language name, as the grammar writes IsIn and ":". */
node *pn_named_call(const char *function, node *a, node *b)
{
    return pn2(PA_FUN_APPL, pn_lit_copy(function), pn2(PA_LIST, a, b));
}

/* Splits "pkg.Name" at its first dot into two literals. */
static void split_head(const char *head, node **package, node **name)
{
    const char *dot = strchr(head, '.');
    *package = built([=] {
        std::string part(head, dot ? (size_t)(dot - head) : strlen(head));
        return node_new(parser_atom_id(PA_NBS), 0, NULL, part.c_str());
    });
    *name = pn_lit_copy(dot ? dot + 1 : "");
}

node *pn_pkg_call(char *head, node *args)
{
    node *package, *name;
    split_head(head, &package, &name);
    string_free(head);
    return pn3(PA_FUN_APPL, package, name, args);
}

node *pn_function_ref(char *head)
{
    node *package, *name;
    split_head(head, &package, &name);
    string_free(head);
    return pn2(PA_FUNCTION, pn1(PA_STRING, package), pn1(PA_STRING, name));
}

node *pn_decimal(char *whole, char *fraction)
{
    node *digits = built([=] {
        return node_new(parser_atom_id(PA_NBS), 0, NULL, (std::string(whole) + fraction).c_str());
    });
    node *scale = built([=] {
        std::string power(strlen(fraction) + 1, '0');   /* 10^digits */
        power[0] = '1';
        return node_new(parser_atom_id(PA_NBS), 0, NULL, power.c_str());
    });
    string_free(whole);
    string_free(fraction);
    return pn2(PA_FRACTION, digits, scale);
}

node *pn_atom_word(parser_atom word)
{
    string_free(word.text);
    return built([=] { return node_new(word.id, 0, NULL, NULL); });
}

node *pn_mat(parser_atom mat, node *list)
{
    string_free(mat.text);
    node *children[] = {list};
    return built([&] { return node_new(mat.id, 1, children, NULL); });
}

void parser_list_free(dlist *list)
{
    if (list == NULL) return;
    while (list->count > 0)
        parser_tree_free((node *)dlist_pop_front(list));
    dlist_free(list);
}

/* --- deep trees ------------------------------------------------------------------------------- */

/* node_free asks for no memory: the parser's stacks are emptied also when it has run out. */
void parser_tree_free(node *tree)
{
    node_free(tree);
}

/* The depth of nesting: a chain of left-associative operators (a + b + ...) counts as
   one level, since every walk follows it in a loop. */
static int tree_depth(const node *tree)
{
    std::vector<std::pair<const node *, int>> pending = {{tree, 1}};
    int deepest = 0;
    while (!pending.empty()) {
        auto [n, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (int i = 0; i < n->count && n->op != atom_nbs; i++)
            if (n->children[i] != NULL)
                pending.push_back({n->children[i], node_continues_chain(n, n->children[i]) ? depth : depth + 1});
    }
    return deepest;
}

/* False for a tree deeper than allowed, and when the walk is refused memory. */
static bool tree_fits(const node *tree)
{
    return built_or([=] { return tree_depth(tree) <= PARSER_MAX_DEPTH; }, false);
}

int parser_accept(node *tree)
{
    if (refused || tree == NULL || !tree_fits(tree)) {
        parser_tree_free(tree);
        return 0;
    }
    parse_result = tree;
    return 1;
}

/* --- short definitions ---------------------------------------------------------------------- */

/* Detaches child i: the parent keeps an empty slot, which node_free skips. */
static node *node_take_child(node *parent, int i)
{
    node *child = parent->children[i];
    parent->children[i] = NULL;
    return child;
}

/* A parameter of the short form: a name, or Var of a name (a parameter passed by
   reference).  A name arrives as a variable reference, Var(X) as a reference around
   one: hence two wrappers at most.  Anything else (a number, a list, a call) names no
   variable. */
static int is_short_param(const node *param)
{
    if (param->op == parser_atom_id(PA_VAR) && param->count == 1)
        param = param->children[0];
    if (param->op == parser_atom_id(PA_VAR) && param->count == 1)
        param = param->children[0];
    return param->op == atom_nbs && param->text != NULL &&
           (std::isalpha((unsigned char)param->text[0]) || param->text[0] == '_');
}

int fun_appl_split(node *call, node **name, node **args)
{
    if (call->count != 2 || call->children[1]->op != parser_atom_id(PA_LIST))
        return 0;
    for (int i = 0; i < call->children[1]->count; i++)
        if (!is_short_param(call->children[1]->children[i])) return 0;
    *name = node_take_child(call, 0);
    *args = node_take_child(call, 1);
    for (int i = 0; i < (*args)->count; i++) {
        node *param = (*args)->children[i];
        if (param->op == parser_atom_id(PA_VAR) && param->count == 1) {
            (*args)->children[i] = node_take_child(param, 0);
            node_free(param);
        }
    }
    node_free(call);
    return 1;
}

node *pn_short_def(node *call, node *body)
{
    node *name, *args;
    if (refused || call == NULL || body == NULL || !fun_appl_split(call, &name, &args)) {
        parser_tree_free(call);
        parser_tree_free(body);
        return NULL;
    }
    return pn5(PA_DEFINE, name, args, pn1(PA_RETURN, body), pn0(PA_TRUE), pn0(PA_NULL));
}

/* --- trees, errors and the entry ------------------------------------------------------------- */

node *node_fold_comp(node *base, dlist *indices)
{
    if (indices == NULL) return base;
    while (indices->count > 0)
        base = pn2(PA_COMP, base, (node *)dlist_pop_front(indices));
    dlist_free(indices);
    return base;
}

void parse_error_node(const char *message)
{
    int line = cur_input ? cur_input->line : 0;
    const char *name = cur_input && cur_input->name ? cur_input->name : "";
    parse_result = pn3(PA_TERROR, pn_lit_copy(message), built([=] { return node_int(line); }), pn_lit_copy(name));
}

/* --- the tokens of a command ------------------------------------------------------------ */

/* The brackets and blocks the tokens of the current command have left open, and the last
   token read. */
static long command_open = 0;
static int last_token = 0;

int parser_block_step(int token)
{
    switch (token) {
    case TOK_BLOCK: case TOK_CATCH: case TOK_COND: case TOK_DEFINE: case TOK_FOR: case TOK_FOREACH:
    case TOK_PACKAGE: case TOK_REPEAT: case TOK_USING: case TOK_WHILE:
        return 1;
    case TOK_END: case TOK_ENDALIAS: case TOK_ENDBLOCK: case TOK_ENDCATCH: case TOK_ENDCOND:
    case TOK_ENDDEFINE: case TOK_ENDFOR: case TOK_ENDFOREACH: case TOK_ENDIF: case TOK_ENDPACKAGE:
    case TOK_ENDREPEAT: case TOK_ENDUSING: case TOK_ENDWHILE: case TOK_UNTIL:
        return -1;
    default:
        return 0;
    }
}

/* The count kept for a stack overflow: brackets and every If as well (a postfix If too:
   a chain of them is what fills the stack). */
static int nesting_step(int token)
{
    switch (token) {
    case '(': case '[': case TOK_IF:
        return 1;
    case ')': case ']':
        return -1;
    default:
        return parser_block_step(token);
    }
}

void parser_begin_command(void)
{
    command_open = 0;
    last_token = 0;
    refused = false;
}

int parser_next_token(void)
{
    int token = refused ? TOKEN_REFUSED : built_or(yylex, TOKEN_REFUSED);
    command_open += nesting_step(token);
    last_token = token;
    return token;
}

/* Frees the text the scanner made for a token it returned (in yylval). */
static void free_token_text(int token)
{
    switch (token) {
    case TOK_STRING_LIT: case TOK_NUMBER: case TOK_HELP_TEXT: case TOK_CALL_NAME: case TOK_INDET_LETTER:
    case TOK_PKG_CALL: case TOK_PKG_NAME: case TOK_NAME: case TOK_RING_CALL_NAME:
        string_free(yylval.s);
        break;
    case TOK_MAT_OPEN: case TOK_ATOM_WORD:
        string_free(yylval.a.text);
        break;
    default:
        break;
    }
}

/* The next token of a command being dropped, its text freed at once. */
static int read_dropped_token(void)
{
    int token = parser_next_token();
    free_token_text(token);
    return token;
}

/* The end of the input was read while a command was dropped: the next command is the
   end, as the scanner gives it back. */
static void end_reached(void)
{
    built_or([] {
        scanner_unread_end();
        return true;
    }, false);
}

/* Reads and drops the rest of a command that filled the parser stack: up to the ";"
   where what it opened is closed again, or to the end of the input.  The parser stops at
   the first token it cannot take and the next command starts after it, which is right
   for a slip; but after an overflow every token left (20000 "(" leave 10000, then their
   ")") made an error of its own.  The parser frees its lookahead after this: its value
   is kept aside meanwhile. */
static void skip_rest_of_command(void)
{
    /* a ";" already read that closes the command: it was read whole (a tree too deep) */
    const YYSTYPE lookahead = yylval;
    for (int token = last_token; !(token == ';' && command_open <= 0) && token != TOKEN_REFUSED;) {
        if (token == TOK_END_OF_INPUT) {
            end_reached();
            break;
        }
        token = read_dropped_token();
    }
    yylval = lookahead;
}

/* What the rest of a faulty statement tells while it is dropped: the blocks open, and
   whether the next token begins a statement (where If opens a block; elsewhere it is the
   postfix If, which closes nothing).  A statement begins after ";", Then, Else, Do,
   Block, Catch, Repeat and Time, after the In of Alias ... In, and after the head of a
   Define (its parameters and its Help text).  Brackets are not counted: one left open
   by the slip itself would swallow every statement after it. */
struct statement_drop {
    long open;
    bool at_start;
    bool alias_open;     /* after Alias, until ";" or In */
    enum { NO_HEAD, HEAD_NAME, HEAD_PARAMS, HEAD_DONE, HEAD_HELP } head;
    int  head_parens;    /* brackets open in the parameters of a Define head */
};

/* Takes one token; true when it is the ";" that ends the outermost statement. */
static bool drop_step(statement_drop *drop, int token)
{
    bool at_start = drop->at_start;
    drop->at_start = false;
    switch (token) {
    case ';':
        drop->alias_open = false;
        drop->at_start = true;
        return drop->open <= 0;
    case TOK_THEN: case TOK_ELSE: case TOK_DO: case TOK_TIME:
        drop->at_start = true;
        break;
    case TOK_BLOCK: case TOK_CATCH: case TOK_REPEAT:
        drop->at_start = true;
        drop->open++;
        break;
    case TOK_IF:
        if (at_start) drop->open++;
        break;
    case TOK_ALIAS:
        drop->alias_open = true;
        break;
    case TOK_IN:
        if (drop->alias_open) {
            drop->alias_open = false;
            drop->at_start = true;
            drop->open++;
        }
        break;
    case TOK_DEFINE:
        drop->head = statement_drop::HEAD_NAME;
        drop->open++;
        return false;
    default:
        drop->open += parser_block_step(token);
        break;
    }
    switch (drop->head) {
    case statement_drop::HEAD_NAME:
        if (token == '(') {
            drop->head = statement_drop::HEAD_PARAMS;
            drop->head_parens = 1;
        }
        break;
    case statement_drop::HEAD_PARAMS:
        drop->head_parens += token == '(' ? 1 : token == ')' ? -1 : 0;
        if (drop->head_parens == 0) {
            drop->head = statement_drop::HEAD_DONE;
            drop->at_start = true;
        }
        break;
    case statement_drop::HEAD_DONE:
        drop->head = token == TOK_HELP ? statement_drop::HEAD_HELP : statement_drop::NO_HEAD;
        break;
    case statement_drop::HEAD_HELP:
        drop->head = statement_drop::NO_HEAD;
        drop->at_start = token == TOK_STRING_LIT;
        break;
    case statement_drop::NO_HEAD:
        break;
    }
    return false;
}

/* Drops the rest of a statement that holds a syntax error, up to the ";" that ends the
   outermost statement open at the error (open: the blocks the parser's stack holds),
   or to the end of the input; lookahead is the token the parser stopped at (TOK_YYEMPTY
   for none).  Running the rest as statements of their own would run the body of an
   unfinished Define at once, or the branch of an If that was not taken.  The parser
   frees its lookahead afterwards: its value is kept aside meanwhile. */
static void drop_statement(long open, int lookahead)
{
    const YYSTYPE kept = yylval;
    statement_drop drop = {open, false, false, statement_drop::NO_HEAD, 0};
    for (int token = lookahead == TOK_YYEMPTY ? read_dropped_token() : lookahead;;
         token = read_dropped_token()) {
        if (token == TOK_END_OF_INPUT) {
            end_reached();
            break;
        }
        if (token == TOKEN_REFUSED || drop_step(&drop, token)) break;
    }
    yylval = kept;
}

void parser_refuse_statement(long open, int lookahead)
{
    if (refused) return;   /* the statement was refused memory, not refused as written */
    parse_error_node("parse error");
    drop_statement(open, lookahead);
}

/* Bison reports a syntax error as "syntax error" and a full stack as "memory exhausted". */
void parser_error(const char *message, long open, int lookahead)
{
    if (refused) return;   /* no error of the text: the reader reports the refusal */
    if (strcmp(message, "memory exhausted") == 0) {
        parse_error_node("parser stack overflow");
        skip_rest_of_command();
        return;
    }
    parse_error_node(scanner_take_overflow() ? "scanner input buffer overflow" : "parse error");
    drop_statement(open, lookahead);
}
