// Scanner of the language: longest match over the characters of the current input device.
#include "interp/lang/scanner.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "algebra/ring.h"
#include "interp/base/frontend.h"
#include "interp/base/interrupt.h"
#include "interp/io/device.h"
#include "interp/lang/parser.h"
#include "interp/ops/opmap.h"
#include "interp/eval/ring_env.h"
#include "interp/base/strings.h"
#include "grammar.tab.h"

/* The byte that stands for the end of input: the device's -1 is stored as it, and the
   byte itself in the data ends the input the same way. */
static const int END_BYTE = 0x01;

enum scan_state {
    SCAN_INITIAL,       /* before the first character */
    SCAN_MAIN,          /* all tokens */
    SCAN_DSTRING,       /* inside "..." */
    SCAN_SSTRING,       /* inside '...' */
    SCAN_COMMENT,       /* inside a nested comment */
    SCAN_LINE_COMMENT,  /* after // or -- */
    SCAN_HELP_LINE      /* after ? */
};

/* A token that no grammar rule uses: a NUL byte (code 0 would tell the parser that the
   input ended) and the marker of an overflowing lexeme. */
static const int TOKEN_NUL = TOK_UNUSED_346;
static const int TOKEN_OVERFLOW = TOK_UNUSED_282;

/* Nothing is returned for the lexeme just read: scan on. */
static const int SCAN_ON = -1;

/* Invariant: pushed holds characters read from the device and given back, the one to read
   next last; it is empty once the parser has taken the ";" that ends a command. */
struct scanner_state {
    scan_state        state;          /* persists between calls */
    int               comment_depth;  /* nesting of the comment being skipped */
    std::string       text;           /* the string constant, help line or word being read */
    bool              overflow;       /* text outgrew the limit: the lexeme is dropped */
    std::vector<int>  pushed;         /* characters put back */
    bool              overflow_seen;  /* reported by scanner_take_overflow */
    size_t            max_lexeme;     /* SCANNER_MAX_LEXEME, lowered by tests */
    bool              interruptible;  /* Ctrl-C ends the input (scanner_interruptible) */
    bool              interrupted;    /* reported by scanner_take_interrupted */
    bool              awaiting;       /* no character of the statement read yet (scanner_await_statement) */
};

static scanner_state scan = {SCAN_INITIAL, 0, {}, false, {}, false, SCANNER_MAX_LEXEME, false, false, false};

/* --- characters -------------------------------------------------------------------- */

static int scan_read(void)
{
    if (!scan.pushed.empty()) {
        int c = scan.pushed.back();
        scan.pushed.pop_back();
        return c;
    }
    if (cur_input == NULL)
        return END_BYTE;
    if (scan.interruptible && interrupt_pending()) {
        scan.interrupted = true;
        return END_BYTE;
    }
    int c = dev_read_char(cur_input);
    if (scan.awaiting && !scan.interruptible) {
        /* Ctrl-C while the reader waited for the statement to begin interrupted nothing,
           and its notice would only come before the next statement's result */
        interrupt_flag = 0;
        interrupt_caught = 0;
        scan.awaiting = c != -1 && std::isspace(c & 0xFF);
    }
    if (c == -1)
        return END_BYTE;
    return c & 0xFF;    /* a string device gives bytes above 127 as negative values */
}

static void scan_unread(int c)
{
    scan.pushed.push_back(c);
}

/* Gives back a run of characters read after a failed longer match, last one first. */
static void scan_unread_text(const std::string &run)
{
    for (size_t i = run.size(); i > 0; i--)
        scan_unread((unsigned char)run[i - 1]);
}

static void scan_append(int c)
{
    if (scan.text.size() >= scan.max_lexeme) {
        scan.overflow = true;
        return;
    }
    scan.text.push_back((char)c);
}

static void scan_begin_text(void)
{
    scan.text.clear();
    scan.overflow = false;
}

static bool is_name_char(int c)    { return isascii(c) && (isalnum(c) || c == '_'); }
static bool is_package_char(int c) { return is_name_char(c) || c == '/'; }
static bool is_name_start(int c)   { return isascii(c) && (isupper(c) || c == '_'); }

/* Returns a token whose value is the collected text; an overflowing lexeme becomes the
   overflow marker instead. */
static int scan_text_token(int token)
{
    if (scan.overflow) {
        scan.overflow = false;
        scan.overflow_seen = true;
        return TOKEN_OVERFLOW;
    }
    yylval.s = string_dup(scan.text.c_str());
    return token;
}

/* --- words ------------------------------------------------------------------------- */

struct keyword {
    const char *word;   /* canonical form: first letter exact, the rest in any case */
    int         token;
};

/* In the order of the token numbers; Eof and Ciao last. */
static const keyword keywords[] = {
    {"Alias", TOK_ALIAS},         {"Block", TOK_BLOCK},           {"Break", TOK_BREAK},
    {"Catch", TOK_CATCH},         {"Clear", TOK_CLEAR},           {"Cond", TOK_COND},
    {"Define", TOK_DEFINE},       {"Delete", TOK_DELETE},         {"Describe", TOK_DESCRIBE},
    {"Destroy", TOK_DESTROY},     {"Do", TOK_DO},                 {"Elsif", TOK_ELSIF},
    {"Else", TOK_ELSE},           {"End", TOK_END},               {"EndAlias", TOK_ENDALIAS},
    {"EndBlock", TOK_ENDBLOCK},   {"EndCatch", TOK_ENDCATCH},     {"EndCond", TOK_ENDCOND},
    {"EndDefine", TOK_ENDDEFINE}, {"EndFor", TOK_ENDFOR},         {"EndForeach", TOK_ENDFOREACH},
    {"EndIf", TOK_ENDIF},         {"EndPackage", TOK_ENDPACKAGE}, {"EndRepeat", TOK_ENDREPEAT},
    {"EndUsing", TOK_ENDUSING},   {"EndWhile", TOK_ENDWHILE},     {"False", TOK_FALSE_KW},
    {"For", TOK_FOR},             {"Foreach", TOK_FOREACH},       {"Help", TOK_HELP},
    {"If", TOK_IF},               {"IsIn", TOK_ISIN},             {"In", TOK_IN},
    {"Not", TOK_NOT},             {"On", TOK_ON},                 {"Package", TOK_PACKAGE},
    {"Panel", TOK_PANEL},         {"Print", TOK_PRINT},           {"PrintLn", TOK_PRINTLN},
    {"Quit", TOK_QUIT},           {"Record", TOK_RECORD},         {"Repeat", TOK_REPEAT},
    {"Return", TOK_RETURN},       {"Set", TOK_SET},               {"Skip", TOK_SKIP},
    {"Source", TOK_SOURCE},       {"Step", TOK_STEP},             {"Then", TOK_THEN},
    {"Time", TOK_TIME},           {"To", TOK_TO},                 {"True", TOK_TRUE_KW},
    {"Unset", TOK_UNSET},         {"Until", TOK_UNTIL},           {"Use", TOK_USE},
    {"Using", TOK_USING},         {"Var", TOK_VAR},               {"While", TOK_WHILE},
    {"Eof", TOK_END_OF_INPUT},    {"Ciao", TOK_QUIT},
};

/* The words that stay keywords when "(" follows at once; every other word becomes a call. */
static const int keywords_before_paren[] = {TOK_NOT, TOK_DESCRIBE, TOK_PANEL, TOK_RETURN, TOK_VAR};

/* Type and ordering words, exact as written. */
static const char *const atom_words[] = {
    "Xel", "Lex", "DegLex", "DegRevLex", "ToPos", "PosTo", "BOOL", "DEVICE", "ERROR",
    "FUNCTION", "IDEAL", "INT", "LIST", "MAT", "MODULE", "NULL", "POLY", "RAT", "RATFUN",
    "RECORD", "RING", "STRING", "TAGGED", "TYPE", "VECTOR", "ZMOD", "Null", "NewLine",
};

/* The keyword token of a word, or 0: first letter as written, the rest in any case. */
static int keyword_token(const std::string &word)
{
    for (const keyword &k : keywords)
        if (word[0] == k.word[0] && strcasecmp(word.c_str() + 1, k.word + 1) == 0)
            return k.token;
    return 0;
}

static bool keyword_before_paren(int token)
{
    for (int t : keywords_before_paren)
        if (t == token)
            return true;
    return false;
}

static bool is_atom_word(const std::string &word)
{
    for (const char *a : atom_words)
        if (word == a)
            return true;
    return false;
}

/* The token of a whole word not followed by "(": the exact operator words, the atom
   words, the keywords, else NAME. */
static int word_token(const std::string &word)
{
    if (word == "OR" || word == "Or")
        return TOK_OR;
    if (word == "AND" || word == "And")
        return TOK_AND;
    if (is_atom_word(word)) {
        yylval.a.text = string_dup(word.c_str());
        yylval.a.id = op_map_lookup(0, word.c_str());
        return TOK_ATOM_WORD;
    }
    int token = keyword_token(word);
    if (token != 0)
        return token;
    return scan_text_token(TOK_NAME);
}

static bool word_is_plain_name(const std::string &word)
{
    return word != "OR" && word != "Or" && word != "AND" && word != "And"
        && !is_atom_word(word) && keyword_token(word) == 0;
}

/* After "Mat": blanks (spaces only) and "[" make MAT_OPEN, with the "[" put back.  On a
   mismatch everything read is put back. */
static bool scan_mat_open(void)
{
    std::string blanks;
    int c = scan_read();
    while (c == ' ') {
        blanks.push_back(' ');
        c = scan_read();
    }
    scan_unread(c);
    if (c == '[')
        return true;
    scan_unread_text(blanks);
    return false;
}

/* Reads an upper-case letter or "_", name characters and "(": on success the name is in
   *name, "(" is put back and the result is true; otherwise everything read is put back
   and *name is empty. */
static bool scan_called_name(std::string *name)
{
    int c = scan_read();
    name->clear();
    while (name->empty() ? is_name_start(c) : is_name_char(c)) {
        name->push_back((char)c);
        c = scan_read();
    }
    scan_unread(c);
    if (c == '(' && !name->empty())
        return true;
    scan_unread_text(*name);
    name->clear();
    return false;
}

/* After a plain name: ".", a name and "(" make a call qualified by a package alias
   ("P.F(" gives PKG_CALL "P.F"), except ".Var(", which stays a field access.  Anything
   else puts back what it read. */
static bool scan_alias_call(const std::string &alias)
{
    int c = scan_read();
    if (c != '.') {
        scan_unread(c);
        return false;
    }
    std::string name;
    if (scan_called_name(&name) && strcasecmp(name.c_str(), "Var") != 0) {
        yylval.s = string_dup((alias + "." + name).c_str());
        return true;
    }
    if (!name.empty())
        scan_unread_text(name);     /* ".Var(": scan_called_name kept it */
    scan_unread('.');
    return false;
}

/* Can a name written before "[" be the coefficients of a ring written in place?  The
   coefficient words, and the rings registered in ENV under the name.  Any other name
   before "[" begins an expression (a matrix Mat[...], an entry L[1] or M[I, J]). */
static bool names_coefficient_ring(const std::string &name)
{
    if (ring_name_is_coeff_ring(name.c_str()) || name == "CoeffRing") return true;
    ring *r = env_find_ring(name.c_str());
    ring_release(r);
    return r != nullptr;
}

/* After the "(" of a call: does a ring expression follow (Z/(p)..., or the name of a
   coefficient ring and "[", as in Q[x, y])?  Everything read is given back. */
static bool scan_ring_expression_follows(void)
{
    std::string run;
    auto next = [&run] {
        int c = scan_read();
        run.push_back((char)c);
        return c;
    };
    int c = next();               /* the "(" */
    do c = next(); while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    bool ring = false;
    if (isascii(c) && (isalpha(c) || c == '_')) {
        std::string name(1, (char)c);
        c = next();
        if (name == "Z" && c == '/') ring = true;
        for (; !ring && is_name_char(c); c = next()) name.push_back((char)c);
        while (!ring && (c == ' ' || c == '\t')) c = next();
        if (!ring && c == '[') ring = names_coefficient_ring(name);
    }
    scan_unread_text(run);
    return ring;
}

/* The builtins whose argument is a ring: written in place (Q[x, y], Z/(7)[t]), it is read
   as a ring definition reads it, so that the tree keeps what was written. */
static bool takes_ring_expression(const std::string &word)
{
    static const char *const names[] = {"Ord", "NumIndets", "Characteristic", "IsPosTo", "IsToPos",
                                        "NewPPStream"};
    for (const char *name : names)
        if (word == name) return scan_ring_expression_follows();
    return false;
}

/* A word that begins with an upper-case letter or "_" (the first character given). */
static int scan_word(int first)
{
    scan_begin_text();
    int c = first;
    do {
        scan_append(c);
        c = scan_read();
    } while (is_name_char(c));
    const std::string word = scan.text;

    if (scan.overflow) {
        scan_unread(c);
        return scan_text_token(TOK_NAME);
    }
    if (word == "Z" && c == '/')
        return TOK_ZSLASH;
    scan_unread(c);
    if (c == '(') {
        int token = keyword_token(word);
        if (token != 0 && keyword_before_paren(token))
            return token;
        return scan_text_token(takes_ring_expression(word) ? TOK_RING_CALL_NAME : TOK_CALL_NAME);
    }
    if (word == "Mat" && scan_mat_open()) {
        yylval.a.text = string_dup("Mat");
        yylval.a.id = op_map_lookup(0, "Mat");
        return TOK_MAT_OPEN;
    }
    if (word_is_plain_name(word) && scan_alias_call(word))
        return TOK_PKG_CALL;
    return word_token(word);
}

/* "$" and package characters: a package name, or with ".", a name and "(" a qualified
   call; "$pkg.Var(" is the package name followed by the field access ".Var(". */
static int scan_package(void)
{
    scan_begin_text();
    int c = '$';
    do {
        scan_append(c);
        c = scan_read();
    } while (is_package_char(c));
    scan_unread(c);
    if (scan.overflow)
        return scan_text_token(TOK_PKG_NAME);
    if (c == '.') {
        scan_read();
        std::string name;
        if (scan_called_name(&name)) {
            if (strcasecmp(name.c_str(), "Var") != 0) {
                scan.text += "." + name;
                return scan_text_token(TOK_PKG_CALL);
            }
            scan_unread_text(name);
            scan_unread('.');
            return scan_text_token(TOK_NAME);
        }
        scan_unread('.');
    }
    return scan_text_token(TOK_PKG_NAME);
}

/* --- numbers and operators ------------------------------------------------------------ */

static int scan_number(int first)
{
    scan_begin_text();
    int c = first;
    do {
        scan_append(c);
        c = scan_read();
    } while (isascii(c) && isdigit(c));
    scan_unread(c);
    return scan_text_token(TOK_NUMBER);
}

/* Reads one more character: when it is "expected" the result is "token", otherwise the
   character is put back and the result is 0. */
static int scan_pair(int expected, int token)
{
    int c = scan_read();
    if (c == expected)
        return token;
    scan_unread(c);
    return 0;
}

/* ".", "..", "..." or ".Var(" (with the "(" put back). */
static int scan_dot(void)
{
    int c = scan_read();
    if (c == '.') {
        int t = scan_pair('.', TOK_DOTS3);
        return t ? t : TOK_DOTDOT;
    }
    scan_unread(c);
    if (c == 'V') {
        std::string name;
        if (scan_called_name(&name) && strcasecmp(name.c_str(), "Var") == 0)
            return TOK_DOT_VAR;
        if (!name.empty())
            scan_unread_text(name);
    }
    return TOK_DOT;
}

static int scan_colon(void)
{
    int c = scan_read();
    if (c == ':') {
        int t = scan_pair('=', TOK_RING_ASSIGN);
        return t ? t : TOK_COLONCOLON;
    }
    if (c == '=')
        return TOK_ASSIGN;
    scan_unread(c);
    return TOK_COLON;
}

/* The first of the pairs (second character, token) that matches, else the single
   character's own token. */
struct char_pair { int second; int token; };

static int scan_pairs(int single, const char_pair *pairs, int count)
{
    int c = scan_read();
    for (int i = 0; i < count; i++)
        if (c == pairs[i].second)
            return pairs[i].token;
    scan_unread(c);
    return single;
}

/* --- start states ---------------------------------------------------------------------- */

static int scan_main(void)
{
    static const char_pair after_less[]    = {{'<', TOK_SOURCE}, {'=', TOK_LE}, {'>', TOK_NE}};
    static const char_pair after_greater[] = {{'=', TOK_GE}, {'<', TOK_CROSS}};
    int c = scan_read();
    switch (c) {
    case '?':
        scan_begin_text();
        scan.state = SCAN_HELP_LINE;
        return SCAN_ON;
    case END_BYTE:
        return TOK_END_OF_INPUT;
    case '\'':
    case '"':
        scan_begin_text();
        scan.state = c == '"' ? SCAN_DSTRING : SCAN_SSTRING;
        return SCAN_ON;
    case '/':
        c = scan_read();
        if (c == '*') {
            scan.comment_depth = 1;
            scan.state = SCAN_COMMENT;
            return SCAN_ON;
        }
        if (c == '/') {
            scan.state = SCAN_LINE_COMMENT;
            return SCAN_ON;
        }
        scan_unread(c);
        return TOK_SLASH;
    case '-':
        if (scan_pair('-', 1)) {
            scan.state = SCAN_LINE_COMMENT;
            return SCAN_ON;
        }
        return '-';
    case '\n': case ' ': case '\t': case '\r':
        return SCAN_ON;
    case ':': return scan_colon();
    case '.': return scan_dot();
    case '<': return scan_pairs('<', after_less, 3);
    case '>': return scan_pairs('>', after_greater, 2);
    case '&': return TOK_AMP;
    case '=': return TOK_EQ;
    case '%': return TOK_PERCENT;
    case '$': return scan_package();
    case 0:   return TOKEN_NUL;
    }
    if (isascii(c) && isdigit(c))
        return scan_number(c);
    if (is_name_start(c))
        return scan_word(c);
    if (isascii(c) && islower(c)) {
        char letter[2] = {(char)c, 0};
        yylval.s = string_dup(letter);
        return TOK_INDET_LETTER;
    }
    return c;
}

/* Inside a string constant closed by quote; a doubled quote stands for one. */
static int scan_string(int quote)
{
    for (;;) {
        int c = scan_read();
        if (c == quote) {
            if (scan_pair(quote, 1)) {
                scan_append(quote);
                continue;
            }
            break;
        }
        if (c == END_BYTE) {
            scan_unread(c);
            break;
        }
        scan_append(c);
    }
    scan.state = SCAN_MAIN;
    return scan_text_token(TOK_STRING_LIT);
}

/* Skips a comment; comments nest.  The end of input ends every open comment. */
static int scan_comment(void)
{
    while (scan.comment_depth > 0) {
        int c = scan_read();
        if (c == '/' && scan_pair('*', 1))
            scan.comment_depth++;
        else if (c == '*' && scan_pair('/', 1))
            scan.comment_depth--;
        else if (c == END_BYTE) {
            scan_unread(c);
            scan.comment_depth = 0;
        }
    }
    scan.state = SCAN_MAIN;
    return SCAN_ON;
}

static int scan_line_comment(void)
{
    int c;
    do
        c = scan_read();
    while (c != '\n' && c != END_BYTE);
    if (c == END_BYTE)
        scan_unread(c);
    scan.state = SCAN_MAIN;
    return SCAN_ON;
}

/* A help line is a whole command: the ";" that ends it is put back after the character
   that ended the line, so that one is read first. */
static int scan_help_line(void)
{
    int c = scan_read();
    while (c != '\n' && c != END_BYTE) {
        scan_append(c);
        c = scan_read();
    }
    scan_unread(';');
    scan_unread(c);
    scan.state = SCAN_MAIN;
    return scan_text_token(TOK_HELP_TEXT);
}

/* --- entry points ------------------------------------------------------------------------ */

int yylex(void)
{
    for (;;) {
        int token = SCAN_ON;
        switch (scan.state) {
        case SCAN_INITIAL:      scan.state = SCAN_MAIN;             break;
        case SCAN_MAIN:         token = scan_main();                break;
        case SCAN_DSTRING:      token = scan_string('"');           break;
        case SCAN_SSTRING:      token = scan_string('\'');          break;
        case SCAN_COMMENT:      token = scan_comment();             break;
        case SCAN_LINE_COMMENT: token = scan_line_comment();        break;
        case SCAN_HELP_LINE:    token = scan_help_line();           break;
        }
        if (token != SCAN_ON)
            return token;
    }
}

void scanner_reset(void)
{
    scan.state = SCAN_INITIAL;
    scan.comment_depth = 0;
    scan_begin_text();
    std::string().swap(scan.text);   /* its room too: one long lexeme would keep megabytes */
    std::vector<int>().swap(scan.pushed);
    scan.overflow_seen = false;
}

void scanner_unread_end(void)
{
    scan.state = SCAN_MAIN;
    scan_unread(END_BYTE);
}

bool scanner_take_overflow(void)
{
    bool seen = scan.overflow_seen;
    scan.overflow_seen = false;
    return seen;
}

bool scanner_interruptible(bool on)
{
    bool was = scan.interruptible;
    scan.interruptible = on;
    return was;
}

void scanner_await_statement(void)
{
    scan.awaiting = true;
}

bool scanner_take_interrupted(void)
{
    bool seen = scan.interrupted;
    scan.interrupted = false;
    return seen;
}

void scanner_limit_lexeme(size_t max)
{
    scan.max_lexeme = max == 0 ? (size_t)SCANNER_MAX_LEXEME : max;
}
