// Test support for the scanner and parser: string input, token and tree descriptions.
// Header only: the test executable compiles the *_test.cpp files of this folder.
#pragma once

#include <string>

#include "interp/io/device.h"
#include "interp/lang/parser.h"
#include "interp/lang/scanner.h"
#include "interp/lang/node.h"
#include "interp/ops/opmap.h"
#include "interp/base/strings.h"
#include "grammar.tab.h"
#include "tests/interp/interpreter_fixture.h"

// Turns a text into scanner tokens or parser trees and writes these as strings that a test can
// compare. lang_input must come first: it registers missing names, resets the scanner and installs
// the text as cur_input. After that, lang_next_token or lang_next_command reads on, one token or
// command per call, until "EOI" or "EOF"; lang_tokens and lang_parse combine both steps. The state
// is global (cur_input, yylval, parse_result), so one input is in use at a time.
static inline void ensure_builtin(const char *name)
{
    // A lookup result of 0 means not registered; existing entries are left alone, so repeated
    // setup adds nothing.
    if (name[0] != 0 && op_map_lookup(PKG_BUILTIN, name) == 0)
        op_map_add(PKG_BUILTIN, name, -1);
}

inline void lang_names_init(void)
{
    interpreter_start_once();
    node_atoms_init();
    for (int i = 0; i < PA_COUNT; i++)
        ensure_builtin(parser_atom_name((parser_atom_index)i));
    static const char *const words[] = {"Lex", "DegLex", "NewLine", "Null", "NULL", "MAT",
                                        "RECORD", "INT", "Mat"};
    for (const char *w : words)
        ensure_builtin(w);
}

inline void lang_input(const std::string &text)
{
    lang_names_init();
    // Clears what the previous text left in the scanner, such as an end of input put back but not
    // yet read.
    scanner_reset();
    device *d = dev_new_istring("test", string_dup(text.c_str()), PROTO_VEMRAL);
    // Gives up the old device before its pointer is overwritten, or that reference would be lost.
    dev_release(cur_input);
    cur_input = d;      /* the creator's reference passes to cur_input */
}

struct token_name { int token; const char *name; };

// Searched from the top by token_text; a token without an entry still prints, as "?" and its
// number.
inline const token_name token_names[] = {
    {TOK_ALIAS, "ALIAS"}, {TOK_AMP, "&"}, {TOK_AND, "AND"}, {TOK_ASSIGN, ":="},
    {TOK_BLOCK, "BLOCK"}, {TOK_BREAK, "BREAK"}, {TOK_CROSS, "><"}, {TOK_CATCH, "CATCH"},
    {TOK_CLEAR, "CLEAR"}, {TOK_COLONCOLON, "::"}, {TOK_STRING_LIT, "STRING"},
    {TOK_COLON, ":"}, {TOK_COND, "COND"}, {TOK_DEFINE, "DEFINE"}, {TOK_DELETE, "DELETE"},
    {TOK_DESCRIBE, "DESCRIBE"}, {TOK_DESTROY, "DESTROY"}, {TOK_NE, "<>"},
    {TOK_NUMBER, "NUMBER"}, {TOK_DO, "DO"}, {TOK_DOT, "."}, {TOK_DOTDOT, ".."},
    {TOK_DOTS3, "..."}, {TOK_DOT_VAR, "DOT_VAR"}, {TOK_ELSIF, "ELSIF"}, {TOK_ELSE, "ELSE"},
    {TOK_END, "END"}, {TOK_ENDALIAS, "ENDALIAS"}, {TOK_ENDBLOCK, "ENDBLOCK"},
    {TOK_ENDCATCH, "ENDCATCH"}, {TOK_ENDCOND, "ENDCOND"}, {TOK_ENDDEFINE, "ENDDEFINE"},
    {TOK_ENDFOR, "ENDFOR"}, {TOK_ENDFOREACH, "ENDFOREACH"}, {TOK_ENDIF, "ENDIF"},
    {TOK_ENDPACKAGE, "ENDPACKAGE"}, {TOK_ENDREPEAT, "ENDREPEAT"}, {TOK_ENDUSING, "ENDUSING"},
    {TOK_ENDWHILE, "ENDWHILE"}, {TOK_EQ, "="}, {TOK_END_OF_INPUT, "EOI"},
    {TOK_FALSE_KW, "FALSE"}, {TOK_HELP_TEXT, "HELP_TEXT"}, {TOK_FOR, "FOR"},
    {TOK_FOREACH, "FOREACH"}, {TOK_SLASH, "/"}, {TOK_CALL_NAME, "CALL_NAME"}, {TOK_RING_CALL_NAME, "RING_CALL_NAME"}, {TOK_GE, ">="},
    {TOK_HELP, "HELP"}, {TOK_IF, "IF"}, {TOK_INDET_LETTER, "INDET"}, {TOK_ISIN, "ISIN"},
    {TOK_IN, "IN"}, {TOK_LE, "<="}, {TOK_NOT, "NOT"}, {TOK_ON, "ON"},
    {TOK_MAT_OPEN, "MAT_OPEN"}, {TOK_OR, "OR"}, {TOK_PACKAGE, "PACKAGE"},
    {TOK_PKG_CALL, "PKG_CALL"}, {TOK_PANEL, "PANEL"}, {TOK_PKG_NAME, "PKG_NAME"},
    {TOK_PRINT, "PRINT"}, {TOK_PRINTLN, "PRINTLN"}, {TOK_QUIT, "QUIT"}, {TOK_RECORD, "RECORD"},
    {TOK_REPEAT, "REPEAT"}, {TOK_ATOM_WORD, "ATOM"}, {TOK_RETURN, "RETURN"},
    {TOK_RING_ASSIGN, "::="}, {TOK_SET, "SET"}, {TOK_SKIP, "SKIP"}, {TOK_SOURCE, "SOURCE"},
    {TOK_STEP, "STEP"}, {TOK_THEN, "THEN"}, {TOK_TIME, "TIME"}, {TOK_TO, "TO"},
    {TOK_TRUE_KW, "TRUE"}, {TOK_UNSET, "UNSET"}, {TOK_UNTIL, "UNTIL"}, {TOK_NAME, "NAME"},
    {TOK_USE, "USE"}, {TOK_USING, "USING"}, {TOK_VAR, "VAR"}, {TOK_WHILE, "WHILE"},
    {TOK_ZSLASH, "Z/"}, {TOK_PERCENT, "%"}, {TOK_UNUSED_282, "OVERFLOW"},
    {TOK_UNUSED_346, "NUL"},
};

static inline std::string token_text(int token)
{
    // Codes below 128 are the characters themselves, so a semicolon prints as ';' in quotes.
    if (token < 128)
        return "'" + std::string(1, (char)token) + "'";
    for (const token_name &t : token_names)
        if (t.token == token)
            return t.name;
    return "?" + std::to_string(token);
}

// Takes ownership: the text is copied, then freed, so yylval must not be used for it afterwards.
static inline std::string take_text(char *text)
{
    std::string s = "(" + std::string(text) + ")";
    string_free(text);
    return s;
}

inline std::string lang_next_token(void)
{
    int token = yylex();
    std::string s = token_text(token);
    // Tokens listed here carry a text to free, in yylval.s or yylval.a.text. A new token with a
    // text needs a case too, or its text is neither shown nor freed.
    switch (token) {
    case TOK_STRING_LIT: case TOK_NUMBER: case TOK_HELP_TEXT: case TOK_CALL_NAME: case TOK_RING_CALL_NAME:
    case TOK_INDET_LETTER: case TOK_PKG_CALL: case TOK_PKG_NAME: case TOK_NAME:
        return s + take_text(yylval.s);
    case TOK_ATOM_WORD: case TOK_MAT_OPEN:
        if (yylval.a.id == 0)
            s += "[no id]";
        return s + take_text(yylval.a.text);
    }
    return s;
}

inline std::string lang_tokens(const std::string &text)
{
    lang_input(text);
    std::string all;
    for (;;) {
        std::string t = lang_next_token();
        all += (all.empty() ? "" : " ") + t;
        // Only the bare token matches: a name spelled EOI reads "NAME(EOI)" and does not stop the
        // loop.
        if (t == "EOI")
            return all;
    }
}

inline std::string lang_tree_text(const node *n)
{
    if (n == nullptr)
        return "<null>";
    // A literal prints as its text; an empty one prints as two quotes to stay visible, as in
    // STRING("").
    if (n->op == atom_nbs)
        return n->text[0] ? n->text : "\"\"";
    std::string name = op_name(n->op);
    // Built-in operators may have a leading blank, as in " SUM", which expected strings omit.
    if (!name.empty() && name[0] == ' ')
        name.erase(0, 1);
    if (n->op == atom_help)
        name = "HELP";
    // An empty list therefore prints as LIST, not LIST().
    if (n->count == 0)
        return name;
    std::string s = name + "(";
    for (int i = 0; i < n->count; i++)
        s += (i ? ", " : "") + lang_tree_text(n->children[i]);
    return s + ")";
}

/* The tree of the next command of the input (the caller frees it), null when none came. */
inline node *lang_next_tree(void)
{
    // Cleared beforehand so that a parse without a result gives null, not an earlier tree, and
    // cleared afterwards because the caller now owns the tree.
    parse_result = nullptr;
    yyparse();
    node *tree = parse_result;
    parse_result = nullptr;
    return tree;
}

inline std::string lang_next_command(void)
{
    node *tree = lang_next_tree();
    std::string s = lang_tree_text(tree);
    node_free(tree);
    return s;
}

inline std::string lang_parse(const std::string &text)
{
    lang_input(text);
    return lang_next_command();
}
