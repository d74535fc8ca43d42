// The printer: renders syntax trees on devices, with the layout rules and the handler table.
#pragma once

struct node;
struct device;

/*
 * Everything the interpreter shows is a node tree printed here.  Dispatch goes through
 * a table of 1024 handlers indexed by the atom's index in the builtin package; a node
 * of another package, or of a builtin atom without a handler of its own, prints in the
 * call form name(arg, arg).  Layout follows the option Indentation of the panel GENERAL:
 * when it is on, sequences and blocks break lines and indent by indent_column.
 *
 * Nothing here reports an error: a failing write is the device's business.
 */

typedef void (*print_handler)(device *dev, const node *n);

/* One entry of the handler table: the atom named by its text, or (for atoms without a
 * language name, and for ids kept in a global) by the address of the global id. */
struct print_entry {
    const char   *name;      /* atom name in the builtin package, or null */
    const int    *id;        /* address of a global atom id, used when name is null */
    print_handler handler;
};

/* --- the table ------------------------------------------------------------------- */
/* Fills the table once the builtins are registered; atoms not (yet) registered are
 * skipped, every other slot points at print_call_default.  Calling it again refills. */
void print_init_table(void);
/* The handlers of every construct (print_handlers.cpp); *count receives the length. */
const print_entry *print_handler_entries(int *count);

/* Ids of the atoms that handlers test for, looked up by print_init_table (0 while the
 * atom is not registered, which matches no node of a registered atom). */
struct print_atom_ids {
    int nbs, list, string, truth, null, skip, dots, builtin, ret;
    int sum, subtract;
    int short_int, long_int, short_double, short_rat, long_rat, zp;
    int monomial, term, poly, eee, num, flag;
};
extern print_atom_ids print_atoms;

/* --- printing trees ---------------------------------------------------------------- */
extern int indent_column;   /* column at which lines continue while Indentation is on */

void print_tree(device *dev, const node *n);             /* null prints nothing */
void print_call_default(device *dev, const node *n);     /* [package.]name(arg, arg) */
void print_tree_noindent(device *dev, const node *n);    /* with Indentation off */
/* A whole printout: 1 (nothing printed) for a null node, else 0.  A top-level " STRING"
 * prints without quotes; the device is flushed at the end. */
int  print_tree_indented(device *dev, const node *n, int column);
/* 1 when a printout stopped at an interruption after it had begun, so that its line is
 * left open; the mark is cleared. */
int  print_take_cut(void);
/* 1 when the printout is to stop at an interruption; loops that print without
 * print_tree ask it. */
int  print_interrupted(void);
/* While on, an interruption stops no printout: for an error and what closes it, which a
 * second Ctrl-C must not cut (an error's printout is short).  Returns the setting it
 * replaces. */
bool print_hold_interruptions(bool hold);

/* --- the Indentation option -------------------------------------------------------- */
int  print_indentation_on(void);          /* the option's value is exactly 1 */
void print_set_indentation(int value);

/* --- layout operations --------------------------------------------------------------- */
void print_text(device *dev, const char *text);
void print_spaces(device *dev, int count);
void newline_indent(device *dev);                 /* "\n" and indent_column blanks, if on */
void space_unless_indenting(device *dev);
void keyword_sep(device *dev, const char *word);  /* a blank when off, then the word */
void print_block(device *dev, const node *n, int step);
void print_infix(device *dev, const node *n, const char *text);
void print_prefix(device *dev, const node *n, const char *text);
void print_joined(device *dev, const node *n, const char *text);
/* The children between open and close, one per line when Indentation is on. */
void print_sequence(device *dev, const node *n, const char *open, const char *close);

/* --- constructs shared with the front ends ------------------------------------------ */
/* Number modes: 0 plain, 1 a later summand ("+ "/"- " before the magnitude), 2 the
 * coefficient of a leading term (1 omitted, -1 as "-"), 3 a later term's coefficient. */
enum { NUM_PLAIN = 0, NUM_SUMMAND = 1, NUM_LEAD_COEFF = 2, NUM_LATER_COEFF = 3 };
void print_number(device *dev, const node *n, int mode);
void print_monomial(device *dev, const node *n, int mode);
void print_indet(device *dev, const node *n);     /* name, then [subscripts] */

/* --- the error printouts ----------------------------------------------------------------- */
/* The context of an error prints at most this many characters of the statement, then
 * " ..." where it was cut. */
enum { CONTEXT_MAX_CHARS = 1000 };
void print_error_object(device *dev, const node *n);   /* " ERROR": message, detail, context */
void print_terror(device *dev, const node *n);         /* " TERROR": the parse error line */

/* Set while a CONTEXT line prints: matrices written in the statement stay on its line. */
extern int print_matrices_inline;
