// The printer engine: handler dispatch, the Indentation layout and the error printouts.
#include "interp/print/printer.h"

#include <cstdio>
#include <cstring>

#include "interp/io/device.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/lang/node.h"
#include "interp/ops/opmap.h"
#include "interp/eval/panel.h"

int indent_column = 0;
print_atom_ids print_atoms;

static print_handler print_handlers[1024];

/* --- the table ------------------------------------------------------------------------- */

/* The id of a builtin atom, or the not-found id 0 while it is not registered. */
static int atom_by_name(const char *name)
{
    return op_map_lookup(PKG_BUILTIN, name);
}

static void print_find_atoms(void)
{
    print_atom_ids &a = print_atoms;
    a.nbs = atom_by_name(" NBS");
    a.list = atom_by_name(" LIST");
    a.string = atom_by_name(" STRING");
    a.truth = atom_by_name("TRUE");
    a.null = atom_by_name("Null");
    a.skip = atom_by_name(" SKIP");
    a.sum = atom_by_name(" SUM");
    a.subtract = atom_by_name(" SUBTRACT");
    a.dots = atom_by_name(" DOTS");
    a.builtin = atom_by_name(" BUILTIN");
    a.ret = atom_by_name("Return");
    a.short_int = atom_by_name(" SHORT_INT");
    a.long_int = atom_by_name(" LONG_INT");
    a.short_double = atom_by_name(" SHORT_DOUBLE");
    a.short_rat = atom_by_name(" SHORT_RAT");
    a.long_rat = atom_by_name(" LONG_RAT");
    a.zp = atom_by_name(" ZP");
    a.monomial = atom_by_name(" MONOMIAL");
    a.term = atom_by_name(" TERM");
    a.poly = atom_by_name(" POLY");
    a.eee = atom_by_name("EEE");
    a.num = atom_by_name(" NUM");
    a.flag = atom_by_name(" FLAG");
}

void print_init_table(void)
{
    for (print_handler &slot : print_handlers) slot = print_call_default;
    print_find_atoms();
    int count = 0;
    const print_entry *entries = print_handler_entries(&count);
    for (int i = 0; i < count; i++) {
        int id = entries[i].name ? atom_by_name(entries[i].name) : *entries[i].id;
        if (id > 0 && id < 1024) print_handlers[id] = entries[i].handler;
    }
}

/* --- printing trees ---------------------------------------------------------------------- */

/* A printout stops at an interruption: every node left is skipped.  One that had begun
 * is then cut, which the top level closes with a line break. */
static bool printout_began = false;
static bool printout_cut = false;

int print_take_cut(void)
{
    bool cut = printout_cut;
    printout_cut = false;
    return cut;
}

/* Characters a bounded printout may still write (-1: no bound), and whether it ran out:
 * then every node left is skipped, as at an interruption, but the printout is not cut. */
static long print_budget = -1;
static bool budget_spent = false;

/* While held, an interruption stops no printout (print_hold_interruptions). */
static bool interruptions_held = false;

bool print_hold_interruptions(bool hold)
{
    bool was = interruptions_held;
    interruptions_held = hold;
    return was;
}

int print_interrupted(void)
{
    if (budget_spent) return 1;
    if (interruptions_held || !interrupt_pending()) return 0;
    printout_cut = printout_cut || printout_began;
    return 1;
}

void print_tree(device *dev, const node *n)
{
    if (print_interrupted()) return;
    printout_began = true;
    if (!n) {
        dev_write_string("", dev);
        return;
    }
    if (op_package(n->op) == PKG_BUILTIN && print_handlers[n->op])
        print_handlers[n->op](dev, n);
    else
        print_call_default(dev, n);
}

void print_call_default(device *dev, const node *n)
{
    int package = op_package(n->op);
    if (package != PKG_BUILTIN && package != PKG_VEMLIB && package != PKG_USER) {
        const char *name = name_map_name(package_names, package);
        print_text(dev, name ? name : "");
        print_text(dev, ".");
    }
    print_text(dev, op_name(n->op));
    if (n->count == 0) return;
    print_text(dev, "(");
    for (int i = 0; i < n->count; i++) {
        if (i > 0) print_text(dev, ", ");
        print_tree_noindent(dev, n->children[i]);
    }
    print_text(dev, ")");
}

void print_tree_noindent(device *dev, const node *n)
{
    if (!print_indentation_on()) {
        print_tree(dev, n);
        return;
    }
    print_set_indentation(0);
    print_tree(dev, n);
    print_set_indentation(1);
}

static bool is_error_node(const node *n)
{
    return op_package(n->op) == PKG_BUILTIN && print_handlers[n->op] == print_error_object;
}

int print_tree_indented(device *dev, const node *n, int column)
{
    if (!n) return 1;
    /* An error prints whole, its context included (the bound keeps it short): a Ctrl-C
       that comes meanwhile, a second one after the one it may report, cuts none of it. */
    struct held {   /* released also when memory runs out */
        bool was = interruptions_held;
        ~held() { interruptions_held = was; }
    } hold;
    if (is_error_node(n)) interruptions_held = true;
    printout_began = false;
    if (print_indentation_on()) indent_column = column;
    if (n->op == print_atoms.string && n->count > 0 && n->children[0]->text)
        print_text(dev, n->children[0]->text);
    else
        print_tree(dev, n);
    dev_flush(dev);
    return 0;
}

/* --- layout operations ------------------------------------------------------------------------ */

/* Writes text, or under a bound the part of it that the bound leaves room for, ended at a
 * whole character. */
static void write_within_budget(device *dev, const char *text)
{
    if (print_budget < 0) {
        dev_write_string(text, dev);
        return;
    }
    size_t length = strlen(text);
    if ((long)length <= print_budget) {
        print_budget -= (long)length;
        dev_write_string(text, dev);
        return;
    }
    char head[CONTEXT_MAX_CHARS + 1];
    size_t keep = (size_t)print_budget < sizeof head ? (size_t)print_budget : sizeof head - 1;
    while (keep > 0 && ((unsigned char)text[keep] & 0xC0) == 0x80) keep--;   /* inside a UTF-8 character */
    memcpy(head, text, keep);
    head[keep] = '\0';
    dev_write_string(head, dev);
    print_budget = 0;
    budget_spent = true;
}

void print_text(device *dev, const char *text)
{
    if (print_interrupted()) return;
    printout_began = true;
    write_within_budget(dev, text);
}

/* Blanks go out in pieces of the buffer's size, so a deep indentation is written in full
 * rather than cut at the buffer's end.  An interruption stops them as it stops the text:
 * a cut printout ends where its text ends. */
void print_spaces(device *dev, int count)
{
    if (print_interrupted()) return;
    static const char blanks[] = "                                                  "
                                 "                                                  "
                                 "                                                  "
                                 "                                                  ";
    const int piece = (int)sizeof(blanks) - 1;
    while (count > 0 && !budget_spent) {
        int now = count < piece ? count : piece;
        write_within_budget(dev, blanks + piece - now);
        count -= now;
    }
}

void newline_indent(device *dev)
{
    if (!print_indentation_on()) return;
    print_text(dev, "\n");
    print_spaces(dev, indent_column);
}

void space_unless_indenting(device *dev)
{
    if (!print_indentation_on()) print_text(dev, " ");
}

void keyword_sep(device *dev, const char *word)
{
    space_unless_indenting(dev);
    print_text(dev, word);
}

/* Every caller passes step 2, and the way back is always 2: the two stay in pair. */
void print_block(device *dev, const node *n, int step)
{
    if (print_indentation_on()) indent_column += step;
    newline_indent(dev);
    print_tree(dev, n);
    if (print_indentation_on()) indent_column -= 2;
    newline_indent(dev);
}

static const node *child(const node *n, int i)
{
    return i < n->count ? n->children[i] : nullptr;
}

void print_infix(device *dev, const node *n, const char *text)
{
    print_tree(dev, child(n, 0));
    print_text(dev, text);
    print_tree(dev, child(n, 1));
}

void print_prefix(device *dev, const node *n, const char *text)
{
    print_text(dev, text);
    print_tree(dev, child(n, 0));
}

void print_joined(device *dev, const node *n, const char *text)
{
    for (int i = 0; i < n->count; i++) {
        if (i > 0) print_text(dev, text);
        print_tree(dev, n->children[i]);
    }
}

void print_sequence(device *dev, const node *n, const char *open, const char *close)
{
    print_text(dev, open);
    int on = print_indentation_on();
    if (on) indent_column += 2;
    for (int i = 0; i < n->count; i++) {
        if (i > 0) {
            print_text(dev, ",");
            space_unless_indenting(dev);
        }
        newline_indent(dev);
        print_tree(dev, n->children[i]);
    }
    if (on) indent_column -= 2;
    print_text(dev, close);
}

/* --- the Indentation option ---------------------------------------------------------------------- */

int print_indentation_on(void)
{
    return option_on(panel_general, opt_indentation);
}

void print_set_indentation(int value)
{
    if (panel_general) panel_set_option(panel_general, opt_indentation, value);
}

/* --- the error printouts --------------------------------------------------------------------------- */

static const char *literal_text(const node *n)
{
    return n && n->text ? n->text : "";
}

int print_matrices_inline = 0;

void print_error_object(device *dev, const node *n)
{
    /* The quit commands' error is left out by the top level, which knows it by its code. */
    const char *message = literal_text(child(n, 0));
    print_text(dev, "ERROR: ");
    print_text(dev, message);
    if (err_detail) {
        print_text(dev, " ");
        print_tree_indented(dev, err_detail, (int)strlen(message));
    }
    const node *context = err_statement ? err_statement : err_context_is_outer ? err_outer_statement : nullptr;
    if (!option_on(panel_general, opt_no_error_context) && context) {
        print_text(dev, "\nCONTEXT: ");
        print_matrices_inline = 1;
        /* A statement of a million terms would bury the message under megabytes: the
           context shows its beginning. */
        struct bounded {   /* the bound ends with the context, even if memory runs out */
            bounded() { print_budget = CONTEXT_MAX_CHARS; }
            ~bounded() { print_budget = -1; budget_spent = false; }
        };
        bool shortened;
        {
            bounded bound;
            print_tree_indented(dev, context, 13);
            shortened = budget_spent;
        }
        if (shortened) print_text(dev, " ...");
        print_matrices_inline = 0;
    }
}

void print_terror(device *dev, const node *n)
{
    print_text(dev, "ERROR: ");
    print_text(dev, literal_text(child(n, 0)));
    print_text(dev, " in line ");
    print_text(dev, literal_text(child(n, 1)));
    print_text(dev, " of device ");
    print_text(dev, literal_text(child(n, 2)));
}
