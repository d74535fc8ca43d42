// Print handlers by construct: how each atom's node is written (numbers, values, statements).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interp/base/frontend.h"
#include "interp/lang/node.h"
#include "interp/print/printer.h"

/* --- small helpers ------------------------------------------------------------------------ */

static const node *child(const node *n, int i)
{
    // Null node and index past the end both give nullptr, so lookups can be nested, as in
    // child(child(n, 0), 1). Only the upper bound is checked: i must not be negative.
    return n && i < n->count ? n->children[i] : nullptr;
}

// Unlike child, this reads n->count at once, so n must not be null. An empty node gives nullptr.
static const node *last_child(const node *n)
{
    return n->count > 0 ? n->children[n->count - 1] : nullptr;
}

// The result is never null: a missing node or missing text gives "", so callers can pass it
// straight to strcmp, strlen or strtoll, where "" counts as 0.
static const char *text_of(const node *n)
{
    return n && n->text ? n->text : "";
}

// An atom id of 0 matches nothing, so an id in print_atoms that is still 0 cannot be taken for a
// node whose op is 0.
static bool is_op(const node *n, int op)
{
    return n && op != 0 && n->op == op;
}

/* --- numbers ------------------------------------------------------------------------------- */

static bool is_unit_text(const char *text)
{
    // Both signs count as a unit because the callers write the sign themselves when they drop the
    // digit.
    return strcmp(text, "1") == 0 || strcmp(text, "-1") == 0;
}

/* Decimal text with its sign; after "+ "/"- " summands the minus stands apart. */
static void print_signed_text(device *dev, const char *text, bool summand)
{
    // "-3" gives "- 3" for a summand and "-3" otherwise. Positive text gets no sign here; the "+ "
    // is written by the callers.
    if (text[0] == '-') {
        print_text(dev, summand ? "- " : "-");
        text++;
    }
    print_text(dev, text);
}

// Both rational atoms keep the numerator text in child 0 and the denominator text in child 1,
// which is how print_number reads them.
static bool is_rational(const node *n)
{
    return is_op(n, print_atoms.short_rat) || is_op(n, print_atoms.long_rat);
}

// Guards print_number, which hands every other node back to print_tree. " FLOAT" nodes are not in
// the set; they have their own handler.
static bool is_number(const node *n)
{
    const print_atom_ids &a = print_atoms;
    return is_op(n, a.short_int) || is_op(n, a.long_int) || is_op(n, a.short_double)
        || is_rational(n) || is_op(n, a.zp);
}

/* A residue v mod p prints as its symmetric representative: v, or -(p - v) above p/2. */
static void print_zp(device *dev, const node *n, int mode)
{
    // Child 0 holds the modulus and child 1 the residue, both as decimal text.
    long long p = strtoll(text_of(child(n, 0)), nullptr, 10);
    long long v = strtoll(text_of(child(n, 1)), nullptr, 10);
    bool summand = mode == NUM_SUMMAND || mode == NUM_LATER_COEFF;
    bool coeff = mode == NUM_LEAD_COEFF || mode == NUM_LATER_COEFF;
    // Integer division sets the border: for p = 7, p / 2 is 3, so 3 prints as 3 and 4 as -3. For p
    // = 2 the residue 1 is not above 1 and stays positive.
    bool negative = v > p / 2;
    if (summand && !negative) print_text(dev, "+ ");
    // A coefficient of 1 or -1 in front of a term is written as its sign alone. With p = 2 the
    // residue 1 meets both tests, but negative is false, so no minus appears.
    if (coeff && (v == 1 || v == p - 1)) {
        if (negative) print_text(dev, mode == NUM_LATER_COEFF ? "- " : "-");
        return;
    }
    char digits[32];
    // For p = 7 and v = 5 the digits are "-2", which print_signed_text splits into "- 2" for a
    // summand. A positive summand already has its "+ " from above.
    snprintf(digits, sizeof digits, "%lld", negative ? v - p : v);
    print_signed_text(dev, digits, summand);
}

// The mode answers two questions: whether the number follows another summand, and so needs a
// spaced sign, and whether a term follows it, so that a factor of 1 can be left out. NUM_PLAIN
// does neither and is what the table handlers use.
void print_number(device *dev, const node *n, int mode)
{
    if (!is_number(n)) {
        print_tree(dev, n);
        return;
    }
    // Residues take their own path because their sign follows from p and v, not from the first
    // character of the text.
    if (is_op(n, print_atoms.zp)) {
        print_zp(dev, n, mode);
        return;
    }
    // Integers and short doubles are treated as a numerator over "1", so one path serves them and
    // the rationals.
    const char *numerator = text_of(child(n, 0));
    const char *denominator = is_rational(n) ? text_of(child(n, 1)) : "1";
    bool summand = mode == NUM_SUMMAND || mode == NUM_LATER_COEFF;
    bool coeff = mode == NUM_LEAD_COEFF || mode == NUM_LATER_COEFF;
    bool negative = numerator[0] == '-';
    if (summand && !negative) print_text(dev, "+ ");
    // Both parts must be units before the digits are dropped: a later coefficient of -1 leaves
    // only "- ", while 1/2 is written in full.
    if (coeff && is_unit_text(numerator) && is_unit_text(denominator)) {
        if (negative) print_text(dev, mode == NUM_LATER_COEFF ? "- " : "-");
        return;
    }
    // As a summand, -3 over 4 comes out as "- 3/4", and 3 over 4 as "+ 3/4" with the plus from
    // above.
    print_signed_text(dev, numerator, summand);
    if (!is_unit_text(denominator)) {
        print_text(dev, "/");
        print_signed_text(dev, denominator, summand);
    }
}

// The table's handlers take no mode, so this fixes it to the plain one.
static void print_number_plain(device *dev, const node *n)
{
    print_number(dev, n, NUM_PLAIN);
}

/* A machine floating-point value: its "%f" text alone. */
static void print_float(device *dev, const node *n)
{
    print_text(dev, text_of(child(n, 0)));
}

/* The type name of DOUBLE values; its atom carries a leading blank. */
static void print_double_type(device *dev, const node *n)
{
    print_text(dev, "DOUBLE");
}

/* --- polynomials and rational functions -------------------------------------------------------- */

void print_monomial(device *dev, const node *n, int mode)
{
    // Child 0 is the coefficient and child 1, when present, the term. An empty node, or one of
    // another kind, writes nothing at all.
    if (!is_op(n, print_atoms.monomial) || n->count == 0) return;
    if (n->count == 1) {
        print_number(dev, n->children[0], mode);
        return;
    }
    // Adding 2 turns the plain mode into the leading-coefficient mode and the summand mode into
    // the later-coefficient mode. This leans on the numeric spacing of the mode constants, and
    // callers must pass one of the first two.
    print_number(dev, n->children[0], mode + 2);
    print_tree(dev, n->children[1]);
}

static void print_monomial_plain(device *dev, const node *n)
{
    print_monomial(dev, n, NUM_PLAIN);
}

static void print_term(device *dev, const node *n)
{
    // The powers follow each other with no separator written here, so a product of indeterminates
    // reads as one run.
    for (int i = 0; i < n->count; i++) fe_print_power(dev, n->children[i]);
}

static void print_poly(device *dev, const node *n)
{
    // The zero polynomial has no monomials and would otherwise print as nothing.
    if (n->count == 0) {
        print_text(dev, "0");
        return;
    }
    // The interrupt is tested before each monomial, so a long polynomial can stop between two of
    // them. Coefficients 3, -1 and 5 with terms x, y and none give "3x - y + 5": the blank comes
    // from here, the signs from print_number.
    for (int i = 0; i < n->count && !print_interrupted(); i++) {
        if (i > 0) print_text(dev, " ");
        print_monomial(dev, n->children[i], i == 0 ? NUM_PLAIN : NUM_SUMMAND);
    }
}

// Anything that is not a polynomial node counts as one term, a null node included, so it gets no
// parentheses as a numerator.
static int term_count(const node *poly)
{
    return is_op(poly, print_atoms.poly) ? poly->count : 1;
}

/* A denominator needs no parentheses when it is one number or one power of one
 * indeterminate with its coefficient. */
static bool is_simple_denominator(const node *poly)
{
    // The tests run from cheap to deep: a node of another kind and the zero polynomial are simple,
    // and a sum never is. Only then is it certain that children[0] is the single monomial.
    if (!is_op(poly, print_atoms.poly)) return true;
    if (poly->count == 0) return true;
    if (poly->count > 1) return false;
    const node *term = child(poly->children[0], 1);
    // No term means a constant. With one power, as in 2x^3, the denominator stays bare; two
    // powers, as in xy, need parentheses, since a/xy could be read as (a/x)y.
    return term == nullptr || term->count <= 1;
}

static void print_parenthesised(device *dev, const node *n, bool parens)
{
    if (parens) print_text(dev, "(");
    print_tree(dev, n);
    if (parens) print_text(dev, ")");
}

static void print_ratfun(device *dev, const node *n)
{
    const node *numerator = child(n, 0), *denominator = child(n, 1);
    // The two sides follow different rules. A product to the left of "/" reads correctly without
    // parentheses, so only a sum gets them: x + 1 over xy prints as "(x + 1)/(xy)".
    print_parenthesised(dev, numerator, term_count(numerator) >= 2);
    print_text(dev, "/");
    print_parenthesised(dev, denominator, !is_simple_denominator(denominator));
}

void print_indet(device *dev, const node *n)
{
    if (is_op(n, atom_nbs)) {   /* a bare name stands for itself */
        print_text(dev, text_of(n));
        return;
    }
    // Child 0 is the name and any further children are its indices, so a name x with children 1
    // and 2 prints as "x[1,2]". With the name alone no brackets are written.
    print_text(dev, text_of(child(n, 0)));
    if (n->count <= 1) return;
    print_text(dev, "[");
    for (int i = 1; i < n->count; i++) {
        if (i > 1) print_text(dev, ",");
        print_tree(dev, n->children[i]);
    }
    print_text(dev, "]");
}

/* --- literals and fixed texts ---------------------------------------------------------------- */

static void print_nbs(device *dev, const node *n)
{
    print_text(dev, text_of(n));
}

/* Quotes inside the text are not doubled: the printout is for reading, not re-parsing. */
static void print_string(device *dev, const node *n)
{
    print_text(dev, "\"");
    print_text(dev, text_of(child(n, 0)));
    print_text(dev, "\"");
}

static void print_newline(device *dev, const node *n)
{
    print_text(dev, "\n");
}

static void print_dashes(device *dev, const node *n)
{
    print_text(dev, "-------------------------------\n");
}

static void print_dots(device *dev, const node *n)
{
    print_text(dev, "...");
}

static void print_mem_stat(device *dev, const node *n)
{
    print_text(dev, "--> Memory Used: ");
    // The node holds the maximum in child 0 and the current figure in child 1, so they are printed
    // in reverse order.
    print_tree(dev, child(n, 1));
    print_text(dev, " bytes: (Max.: ");
    print_tree(dev, child(n, 0));
    print_text(dev, " bytes).\n");
}

/* --- operators --------------------------------------------------------------------------------- */

#define INFIX_HANDLER(name, text) \
    static void name(device *dev, const node *n) { print_infix(dev, n, text); }

// Each use of the macro defines one function with the two-argument signature the table needs,
// because a table entry has no place for the operator's text. Blanks belong to that text, which is
// why "." and "^" print tight.
INFIX_HANDLER(print_record_comp, ".")
INFIX_HANDLER(print_bind, " = ")
/* A chain a + b - c * ... printed from its first operand on, in a loop. */
static void print_chain(device *dev, const node *n)
{
    // The list runs from the outermost operator inward along first operands. For a + b - c it
    // holds the subtraction, then the sum. Walking in a loop keeps a very long chain from nesting
    // one call per operator; node_continues_chain ends the walk where a first operand must be
    // printed on its own.
    std::vector<const node *> chain{n};
    while (node_continues_chain(chain.back(), child(chain.back(), 0)))
        chain.push_back(child(chain.back(), 0));
    print_tree(dev, child(chain.back(), 0));
    // Going backwards restores reading order: a is already out, then the sum adds " + b" and the
    // subtraction " - c". Whatever is neither sum nor subtraction is written as a product, so only
    // these three operators may be routed here.
    for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
        int op = (*level)->op;
        print_text(dev, op == print_atoms.sum ? " + " : op == print_atoms.subtract ? " - " : " * ");
        print_tree(dev, child(*level, 1));
    }
}
INFIX_HANDLER(print_fraction, " / ")
INFIX_HANDLER(print_pow, "^")
INFIX_HANDLER(print_zpvalue, " % ")
/* The parsed forms of "A % N" and "A >< B": error contexts and printed functions show them
   as written, not as internal atom names that cannot be read back. */
INFIX_HANDLER(print_zpmk, " % ")
INFIX_HANDLER(print_range, "..")

static void print_cartesian(device *dev, const node *n) { print_joined(dev, n, " >< "); }
INFIX_HANDLER(print_cocolon, " :: ")
INFIX_HANDLER(print_at, "@")
INFIX_HANDLER(print_or, " OR ")
INFIX_HANDLER(print_and, " AND ")
INFIX_HANDLER(print_is_eq, " = ")
INFIX_HANDLER(print_is_lt, " < ")
INFIX_HANDLER(print_is_le, " <= ")
INFIX_HANDLER(print_is_gt, " > ")
INFIX_HANDLER(print_is_ge, " >= ")
INFIX_HANDLER(print_assign, " := ")

static void print_change_sign(device *dev, const node *n)
{
    print_prefix(dev, n, "-");
}

static void print_parenthesis(device *dev, const node *n)
{
    print_parenthesised(dev, child(n, 0), true);
}

static void print_noindent(device *dev, const node *n)
{
    print_tree_noindent(dev, child(n, 0));
}

static void print_comp(device *dev, const node *n)
{
    print_tree(dev, child(n, 0));
    print_text(dev, "[");
    print_tree(dev, child(n, 1));
    print_text(dev, "]");
}

/* --- lists, records, ideals, modules, matrices -------------------------------------------------------- */

static void print_list(device *dev, const node *n)
{
    // The empty list has its own text with a blank between the brackets; print_sequence is used
    // only when there are items.
    if (n->count == 0)
        print_text(dev, "[ ]");
    else
        print_sequence(dev, n, "[", "]");
}

static void print_record(device *dev, const node *n)
{
    if (n->count == 0)
        print_text(dev, "Record[ ]");
    else
        print_sequence(dev, n, "Record[", "]");
}

static void print_ideal(device *dev, const node *n)
{
    print_sequence(dev, n, "Ideal(", ")");
}

static void print_module(device *dev, const node *n)
{
    print_sequence(dev, n, "Module(", ")");
}

/* One row per line whatever the Indentation option, two blanks in from indent_column;
 * on one line inside a CONTEXT line, which names the statement as written. */
static void print_mat(device *dev, const node *n)
{
    const node *rows = child(n, 0);
    // No child at all means an empty call. This must come before the is_op test below, which would
    // treat a null node as an expression.
    if (!rows) {
        print_text(dev, "Mat()");
        return;
    }
    if (!is_op(rows, print_atoms.list)) {   /* Mat(M) as written: rows from an expression */
        print_text(dev, "Mat");
        print_parenthesised(dev, rows, true);
        return;
    }
    print_text(dev, "Mat([");
    // The flag selects "Mat([row, row])" on a single line; it returns early, so the line breaks
    // and indentation below are never reached.
    if (print_matrices_inline) {
        for (int i = 0; i < rows->count; i++) {
            if (i > 0) print_text(dev, ", ");
            print_tree(dev, rows->children[i]);
        }
        print_text(dev, "])");
        return;
    }
    // The separator goes in front of each row, so no comma follows the last one. With
    // indent_column at 4, rows start after 6 blanks and the closing bracket after 4.
    for (int i = 0; i < rows->count; i++) {
        print_text(dev, i == 0 ? "\n" : ",\n");
        print_spaces(dev, indent_column + 2);
        print_tree(dev, rows->children[i]);
    }
    // Without rows the closing bracket stays on the same line, giving "Mat([])".
    if (rows->count > 0) {
        print_text(dev, "\n");
        print_spaces(dev, indent_column);
    }
    print_text(dev, "])");
}

/* --- names, calls and rings ------------------------------------------------------------------------- */

/* A variable's name up to a "#", which marks names the interpreter made unique. */
static void print_var(device *dev, const node *n)
{
    const node *name = child(n, 0);
    if (is_op(name, print_atoms.nbs)) {
        const char *text = text_of(name);
        // "X#3" prints as "X", and a name without "#" is kept whole because strcspn then returns
        // its full length. The temporary string lives until the call ends, so its c_str() stays
        // valid for print_text.
        print_text(dev, std::string(text, strcspn(text, "#")).c_str());
        return;
    }
    // When the name is itself an expression, it is written out inside Var( ).
    print_text(dev, "Var(");
    print_tree(dev, name);
    print_text(dev, ")");
}

/* An unresolved call as written: arguments joined by "," without a blank. */
static void print_fun_appl(device *dev, const node *n)
{
    print_tree(dev, child(n, 0));
    // Three children mean a qualified call: child 0, a dot, child 1, then the arguments. With two
    // children the arguments follow child 0 directly, hence last_child below.
    if (n->count == 3) {
        print_text(dev, ".");
        print_tree(dev, child(n, 1));
    }
    const node *args = last_child(n);
    print_text(dev, "(");
    // With a single child, last_child is the function itself; the count test keeps that node's
    // children from being printed as arguments, and the result is "F()".
    for (int i = 0; args && n->count > 1 && i < args->count; i++) {
        if (i > 0) print_text(dev, ",");
        print_tree_noindent(dev, args->children[i]);
    }
    print_text(dev, ")");
}

static void print_indet_handler(device *dev, const node *n)
{
    print_indet(dev, n);
}

static void print_indet_info(device *dev, const node *n)
{
    print_joined(dev, n, ",");
}

static void print_poly_ring(device *dev, const node *n)
{
    // The coefficient ring is child 1 but is written first; the indeterminates in child 0 go
    // between the brackets.
    print_tree(dev, child(n, 1));
    print_text(dev, "[");
    const node *indets = child(n, 0);
    // A list of indeterminates is joined without its own brackets, since the ring's brackets
    // already surround it. Any other node prints in its usual form.
    if (is_op(indets, print_atoms.list))
        print_joined(dev, indets, "");
    else
        print_tree(dev, indets);
    print_text(dev, "]");
    // The third child is optional and follows the closing bracket after a comma.
    if (n->count == 3) {
        print_text(dev, ",");
        print_tree(dev, child(n, 2));
    }
}

static void print_zmod(device *dev, const node *n)
{
    print_text(dev, "Z/(");
    if (n->count > 0) print_tree(dev, n->children[0]);
    print_text(dev, ")");
}

static void print_ring_modifiers(device *dev, const node *modifiers)
{
    // A null list prints nothing, so callers can pass child(n, 2) without checking that it exists.
    // The comma comes before each modifier because the ring has already been written.
    for (int i = 0; modifiers && i < modifiers->count; i++) {
        print_text(dev, ",");
        print_tree(dev, modifiers->children[i]);
    }
}

/* A ring written with its modifiers as an argument: Q[x, y], Lex. */
static void print_ring_with_modifiers(device *dev, const node *n)
{
    print_tree(dev, child(n, 0));
    for (int i = 1; i < n->count; i++) {
        print_text(dev, ",");
        print_tree(dev, n->children[i]);
    }
}

static void print_define_ring(device *dev, const node *n)
{
    print_infix(dev, n, " ::= ");
    print_ring_modifiers(dev, child(n, 2));
}

/* "Use Q[x]" names no ring: the parser gives it the current ring's own name, which the
   user never wrote. */
static void print_define_and_use(device *dev, const node *n)
{
    const node *name = child(n, 0);
    bool unnamed = name && name->count == 1 && strcmp(text_of(child(name, 0)), "CurrentRingEnv") == 0;
    print_text(dev, "Use ");
    if (!unnamed) {
        // A named ring is printed as a whole definition after "Use "; the unnamed form below
        // leaves out both the name and " ::= " but keeps the modifiers.
        print_define_ring(dev, n);
        return;
    }
    print_tree(dev, child(n, 1));
    print_ring_modifiers(dev, child(n, 2));
}

static void print_eval(device *dev, const node *n)
{
    // The optional second child is written in front of the expression, as "child 1 :: child 0".
    if (n->count == 2) {
        print_tree(dev, child(n, 1));
        print_text(dev, " :: ");
    }
    print_tree(dev, child(n, 0));
}

static void print_all(device *dev, const node *n)
{
    print_text(dev, "[");
    // The children are not in printing order: 0 is the variable, 1 the list it runs over, 2 the
    // condition and 3 the expression. The result reads "[expression|variable In list And
    // condition]".
    print_tree(dev, child(n, 3));
    print_text(dev, "|");
    print_tree(dev, child(n, 0));
    print_text(dev, " In ");
    print_tree(dev, child(n, 1));
    // A condition that is the constant truth filters nothing, so the " And " part is left out.
    if (!is_op(child(n, 2), print_atoms.truth)) {
        print_text(dev, " And ");
        print_tree(dev, child(n, 2));
    }
    print_text(dev, "]");
}

static void print_source(device *dev, const node *n)
{
    print_prefix(dev, n, "<< ");
    print_text(dev, ";\n");
}

/* --- statements --------------------------------------------------------------------------------------- */

static void print_commands(device *dev, const node *n)
{
    print_tree(dev, child(n, 0));
    // The separator comes before each statement after the first. A skip writes nothing beyond it
    // and starts no line, so a block ending in a skip simply ends in "; ".
    for (int i = 1; i < n->count; i++) {
        print_text(dev, "; ");
        if (is_op(n->children[i], print_atoms.skip)) continue;
        newline_indent(dev);
        print_tree(dev, n->children[i]);
    }
}

/* Condition/block pairs, then an optional last block for Else. */
static void print_conditional(device *dev, const node *n, const char *opening, const char *closing)
{
    // The bound i + 1 < count stops before an unpaired last child. With 5 children, 0 and 1 make
    // the If branch, 2 and 3 an ElsIf branch, and child 4 is left over for Else.
    for (int i = 0; i + 1 < n->count; i += 2) {
        if (i == 0)
            print_text(dev, opening);
        else
            keyword_sep(dev, "ElsIf ");
        print_tree(dev, n->children[i]);
        print_text(dev, " Then ");
        print_block(dev, n->children[i + 1], 2);
    }
    // An odd count is the only sign that an Else block exists.
    if (n->count % 2 == 1) {
        keyword_sep(dev, "Else ");
        print_block(dev, last_child(n), 2);
    }
    keyword_sep(dev, closing);
}

static void print_if(device *dev, const node *n)
{
    print_conditional(dev, n, "If ", "EndIf");
}

static void print_cond(device *dev, const node *n)
{
    print_conditional(dev, n, "Cond ", "EndCond");
}

static void print_for(device *dev, const node *n)
{
    print_prefix(dev, n, "For ");
    print_text(dev, " := ");
    // The start is child 2, the end child 3 and the optional step child 4. The body is child 1,
    // although it is printed after all of them.
    print_tree(dev, child(n, 2));
    print_text(dev, " To ");
    print_tree(dev, child(n, 3));
    if (n->count == 5) {
        print_text(dev, " Step ");
        print_tree(dev, child(n, 4));
    }
    print_text(dev, " Do ");
    print_block(dev, child(n, 1), 2);
    keyword_sep(dev, "EndFor");
}

static void print_foreach(device *dev, const node *n)
{
    print_prefix(dev, n, "Foreach ");
    print_text(dev, " In ");
    print_tree_noindent(dev, child(n, 1));
    print_text(dev, " Do ");
    // The body is taken as the last child, as in the While and Using loops; For differs by keeping
    // it in child 1.
    print_block(dev, last_child(n), 2);
    keyword_sep(dev, "EndForeach");
}

/* While and Using: the keyword before "Do" brings its own blank, hence two when off. */
static void print_loop_do(device *dev, const node *n, const char *opening, const char *closing)
{
    print_prefix(dev, n, opening);
    keyword_sep(dev, " Do ");
    print_block(dev, last_child(n), 2);
    keyword_sep(dev, closing);
}

/* Print items On device, as written. */
static void print_on_device(device *dev, const node *n, const char *command)
{
    const node *items = child(n, 1);
    // Without items only the command and the device appear, as in "PrintLn On D"; the blank before
    // the items is written only when there are some.
    print_text(dev, command);
    if (items && items->count > 0) {
        print_text(dev, " ");
        print_joined(dev, items, ", ");
    }
    print_prefix(dev, n, " On ");
}

/* The empty statement is written as nothing. */
static void print_skip(device *, const node *) {}

static void print_print_on(device *dev, const node *n) { print_on_device(dev, n, "Print"); }
static void print_println_on(device *dev, const node *n) { print_on_device(dev, n, "PrintLn"); }

/* Set Name, Unset Name or Set Name := value. */
static void print_set(device *dev, const node *n)
{
    const node *value = child(n, 1);
    // The value decides the form: truth gives "Set Name", false gives "Unset Name", and any other
    // value is written out after " := ".
    bool on = is_op(value, print_atoms.truth), off = value && value->op == atom_false;
    print_prefix(dev, n, off ? "Unset " : "Set ");
    if (on || off) return;
    print_text(dev, " := ");
    print_tree(dev, value);
}

static void print_while(device *dev, const node *n)
{
    print_loop_do(dev, n, "While ", "EndWhile");
}

static void print_using(device *dev, const node *n)
{
    print_loop_do(dev, n, "Using ", "EndUsing");
}

static void print_repeat(device *dev, const node *n)
{
    print_text(dev, "Repeat ");
    // The order is the reverse of While: the body is the first child and the condition the last,
    // just as they are printed.
    print_block(dev, child(n, 0), 2);
    keyword_sep(dev, "Until ");
    print_tree(dev, last_child(n));
}

/* --- definitions and function values -------------------------------------------------------------- */

static void print_params(device *dev, const node *params)
{
    // The dots atom stands for an open parameter list and prints as "(...)", while a null list
    // gives "()".
    if (is_op(params, print_atoms.dots)) {
        print_text(dev, "(...)");
        return;
    }
    print_text(dev, "(");
    if (params) print_joined(dev, params, ",");
    print_text(dev, ")");
}

/* A builtin has no parameter names: its arity n shows as (X1,...,Xn); -1 is any number. */
static void print_builtin_params(device *dev, const node *arity)
{
    // Arity "3" gives "(X1,X2,X3)"; "0" or missing text gives "()". The format in the loop puts a
    // comma in front of every name but the first.
    long count = strtol(text_of(arity), nullptr, 10);
    if (count < 0 || is_op(arity, print_atoms.dots)) {
        print_text(dev, "(...)");
        return;
    }
    print_text(dev, "(");
    for (long i = 1; i <= count; i++) {
        // 32 bytes are enough for the comma, the X, the digits of the largest long and the
        // terminator.
        char name[32];
        snprintf(name, sizeof name, i == 1 ? "X%ld" : ",X%ld", i);
        print_text(dev, name);
    }
    print_text(dev, ")");
}

static bool is_builtin_body(const node *body)
{
    return is_op(body, print_atoms.builtin);
}

/* The signature: name, then the parameters (" DEFINE" and " Program2" share the shape). */
static void print_signature(device *dev, const node *n)
{
    print_tree(dev, child(n, 0));
    // The body must be checked first because it settles what child 1 means: an arity number for a
    // builtin, a parameter list otherwise.
    if (is_builtin_body(child(n, 2)))
        print_builtin_params(dev, child(n, 1));
    else
        print_params(dev, child(n, 1));
}

static void print_short_define(device *dev, const node *n)
{
    print_signature(dev, n);
    const node *body = child(n, 2);
    // A body that is just a Return is shown as its expression, so the function reads "F(X) :=
    // expression".
    const node *expr = is_op(body, print_atoms.ret) ? child(body, 0) : body;
    // The flag is read once and used for both changes, so the 2 added to indent_column is taken
    // off again exactly when it was added.
    int on = print_indentation_on();
    if (on) indent_column += 2;
    print_text(dev, " := ");
    print_tree(dev, expr);
    if (on) indent_column -= 2;
}

/* The Define form always prints indented, one statement a line, so that it reads back. */
static void print_long_define(device *dev, const node *n)
{
    int was_on = print_indentation_on();
    // Indentation is switched on only if it was off, and the same test at the end switches it
    // back, so a definition printed while it is on leaves the option alone.
    if (!was_on) print_set_indentation(1);
    print_text(dev, "Define ");
    print_signature(dev, n);
    if (is_builtin_body(child(n, 2))) {
        print_text(dev, " /* built in */ ");
    } else {
        const node *help = child(n, 4);
        // The help text is optional: both a missing child 4 and the null atom mean there is none.
        if (help && !is_op(help, print_atoms.null)) {
            print_text(dev, " Help ");
            print_tree(dev, help);
        }
        print_block(dev, child(n, 2), 2);
    }
    // This has to run before the option is restored, because the closing keyword is placed
    // according to the indentation still in force.
    keyword_sep(dev, "EndDefine;");
    if (!was_on) print_set_indentation(0);
}

static void print_define(device *dev, const node *n)
{
    // Child 3 marks a function written in the short ":=" form; without the truth atom there, the
    // full Define ... EndDefine form is used.
    if (is_op(child(n, 3), print_atoms.truth))
        print_short_define(dev, n);
    else
        print_long_define(dev, n);
}

/* --- option panels -------------------------------------------------------------------------------- */

/* An option node: kind node, name literal, value literal, and for an enumeration the list
 * of its value names. */
static void print_enum_values(device *dev, const node *option, int width)
{
    const node *names = child(option, 3);
    int value = atoi(text_of(child(option, 2)));
    for (int i = 0; names && i < names->count; i++) {
        // Later values line up under the first. print_option has written the name padded to width,
        // then "...", so width + 3 blanks bring " : " to the same column.
        if (i > 0) {
            print_spaces(dev, width + 3);
            print_text(dev, " : ");
        }
        // The stored value counts from 1: "2" marks the second name with "(o)". Missing text reads
        // as 0 and marks none.
        print_text(dev, value == i + 1 ? "(o) " : "( ) ");
        print_text(dev, text_of(names->children[i]));
        print_text(dev, "\n");
    }
    // The loop ends each line itself, so without names the option's line still has to be closed
    // here.
    if (!names || names->count == 0) print_text(dev, "\n");
}

static void print_option(device *dev, const node *option, int width)
{
    const char *name = text_of(child(option, 1));
    print_text(dev, name);
    // Dots fill the name up to the common width and three more always follow: a name of 6 letters
    // in a width of 10 gets 7 dots before " : ".
    for (int i = (int)strlen(name); i < width; i++) print_text(dev, ".");
    print_text(dev, "... : ");
    const node *kind = child(option, 0);
    const char *value = text_of(child(option, 2));
    // The kind decides how the value text is read: a number is copied as it stands, a flag is TRUE
    // only for "1", and anything else is treated as an enumeration.
    if (is_op(kind, print_atoms.num)) {
        print_text(dev, value);
        print_text(dev, "\n");
    } else if (is_op(kind, print_atoms.flag)) {
        print_text(dev, strcmp(value, "1") == 0 ? "TRUE\n" : "FALSE\n");
    } else {
        print_enum_values(dev, option, width);
    }
}

static void print_panel(device *dev, const node *n)
{
    print_text(dev, "\n");
    int width = 0;
    // A first pass finds the longest option name so that the second can align the values. Both
    // start at 1, which leaves child 0 out of the options.
    for (int i = 1; i < n->count; i++) {
        int length = (int)strlen(text_of(child(n->children[i], 1)));
        if (length > width) width = length;
    }
    for (int i = 1; i < n->count; i++) print_option(dev, n->children[i], width);
}

/* --- the EEE tree form ---------------------------------------------------------------------------------- */

/* Each child of an "EEE" node is a pair (label, subtree); branches hang from "|" bars. */
static void print_eee_tree(device *dev, const node *n, const std::string &prefix)
{
    // A node of another kind ends the recursion: it is a leaf, printed after "> " on the line its
    // branch has begun.
    if (!is_op(n, print_atoms.eee)) {
        print_text(dev, "> ");
        print_tree(dev, n);
        return;
    }
    if (n->count == 0) {
        print_text(dev, "0");
        return;
    }
    for (int i = 0; i < n->count; i++) {
        const node *branch = n->children[i];
        const node *label = child(branch, 0);
        bool last = i == n->count - 1;
        // The first branch continues the current line, just after the parent's label. Each later
        // one starts a new line, preceded by a line holding only the bar that joins it to the
        // branch above.
        if (i > 0) {
            print_text(dev, "\n");
            print_text(dev, prefix.c_str());
            print_text(dev, "|\n");
            print_text(dev, prefix.c_str());
        }
        print_text(dev, "|--");
        print_tree(dev, label);
        print_text(dev, "--");
        // The prefix for deeper lines keeps a bar while more branches follow at this level, and a
        // blank under the last one, so no bar hangs below the end of the tree. It is a new string,
        // so the siblings' prefix stays unchanged.
        std::string inner = prefix + (last ? " " : "|");
        // Four blanks cover the two "--" runs and the label adds one blank for each of its
        // children; a label with 3 children gives 1 + 7 characters on top of the prefix.
        inner.append((label ? label->count : 0) + 4, ' ');
        print_eee_tree(dev, child(branch, 1), inner);
    }
}

static void print_eee(device *dev, const node *n)
{
    print_eee_tree(dev, n, "");
}

/* --- the table ------------------------------------------------------------------------------------------ */

static const print_entry entries[] = {
    {" NBS",             nullptr,     print_nbs},
    {" STRING",          nullptr,     print_string},
    {"NewLine",          nullptr,     print_newline},
    {" DASHES",          nullptr,     print_dashes},
    {" DOTS",            nullptr,     print_dots},
    {" MEM_STAT",        nullptr,     print_mem_stat},
    {" SHORT_INT",       nullptr,     print_number_plain},
    {" LONG_INT",        nullptr,     print_number_plain},
    {" SHORT_DOUBLE",    nullptr,     print_number_plain},
    {" SHORT_RAT",       nullptr,     print_number_plain},
    {" LONG_RAT",        nullptr,     print_number_plain},
    {" ZP",              nullptr,     print_number_plain},
    {" FLOAT",           nullptr,     print_float},          /* DOUBLE values */
    {" DOUBLE",          nullptr,     print_double_type},    /* the type of DOUBLE values */
    {" MONOMIAL",        nullptr,     print_monomial_plain},
    {" POLY",            nullptr,     print_poly},
    {" TERM",            nullptr,     print_term},
    {" RATFUN",          nullptr,     print_ratfun},
    {" RecordComp",      nullptr,     print_record_comp},
    {" BIND",            nullptr,     print_bind},
    {" MULT",            nullptr,     print_chain},
    {" SUM",             nullptr,     print_chain},
    {" SUBTRACT",        nullptr,     print_chain},
    {"Fraction",         nullptr,     print_fraction},
    {" POW",             nullptr,     print_pow},
    {" ZPVALUE",         nullptr,     print_zpvalue},
    {" ZPMK",            nullptr,     print_zpmk},
    {" CARTESIAN",       nullptr,     print_cartesian},
    {" RANGE",           nullptr,     print_range},
    {" COCOLON",         nullptr,     print_cocolon},
    {"AT",               nullptr,     print_at},
    {"OR",               nullptr,     print_or},
    {"AND",              nullptr,     print_and},
    {"IsEQ",             nullptr,     print_is_eq},
    {"IsLT",             nullptr,     print_is_lt},
    {"IsLE",             nullptr,     print_is_le},
    {"IsGT",             nullptr,     print_is_gt},
    {"IsGE",             nullptr,     print_is_ge},
    {" CHANGE_SIGN",     nullptr,     print_change_sign},
    {" PARENTHESIS",     nullptr,     print_parenthesis},
    {" NOINDENT",        nullptr,     print_noindent},
    {nullptr,            &atom_noindent, print_noindent},    /* registered twice */
    {" ASSIGN",          nullptr,     print_assign},
    {"Comp",             nullptr,     print_comp},
    {" LIST",            nullptr,     print_list},
    {"EEE_LBL",          nullptr,     print_list},
    {"Record",           nullptr,     print_record},
    {nullptr,            &atom_ideal, print_ideal},          /* no language name */
    {"Module",           nullptr,     print_module},
    {"Mat",              nullptr,     print_mat},
    {"Var",              nullptr,     print_var},
    {" FUN_APPL",        nullptr,     print_fun_appl},
    {" INDET",           nullptr,     print_indet_handler},
    {" INDET_DECL",      nullptr,     print_indet_handler},
    {" INDET_INFO",      nullptr,     print_indet_info},
    {" POLY_RING",       nullptr,     print_poly_ring},
    {" ZMod",            nullptr,     print_zmod},
    {" DEFINE_RING",     nullptr,     print_define_ring},
    {" RING_MODIFIERS",  nullptr,     print_ring_with_modifiers},
    {" DEFINE_AND_USE",  nullptr,     print_define_and_use},
    {" EVAL",            nullptr,     print_eval},
    {" ALL",             nullptr,     print_all},
    {"Source",           nullptr,     print_source},
    {" COMMANDS",        nullptr,     print_commands},
    {" IF",              nullptr,     print_if},
    {"Cond",             nullptr,     print_cond},
    {" FOR",             nullptr,     print_for},
    {" FOREACH",         nullptr,     print_foreach},
    {" WHILE",           nullptr,     print_while},
    {" PRINTON",         nullptr,     print_print_on},
    {" PRINTON_AND_CR",  nullptr,     print_println_on},
    {" SET",             nullptr,     print_set},
    {" SKIP",            nullptr,     print_skip},
    {" USING",           nullptr,     print_using},
    {" REPEAT",          nullptr,     print_repeat},
    {" DEFINE",          nullptr,     print_define},
    {" Program2",        nullptr,     print_signature},
    {" PANEL",           nullptr,     print_panel},
    {"EEE",              nullptr,     print_eee},
    {" ERROR",           nullptr,     print_error_object},
    {" TERROR",          nullptr,     print_terror},
};

// The count comes from the array's size, so a new handler needs only a new row. Each row names its
// atom by text or by the address of an atom variable, never both. The array is static, so the
// pointer stays valid and must not be freed.
const print_entry *print_handler_entries(int *count)
{
    *count = (int)(sizeof entries / sizeof entries[0]);
    return entries;
}
