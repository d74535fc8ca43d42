// Option panels: the interpreter's switches, small named tables of flags, numbers and enumerations.
#pragma once

struct node;

/* Option kinds: a number, a flag (0 or 1), or an enumeration, whose kind counts the
   value names added so far and whose value is a 1-based index into them. */
enum {
    OPTION_NUMBER = -1,
    OPTION_FLAG   = -2,
    OPTION_ENUM   = 0,
};

enum {
    PANEL_MARKER      = -3,
    PANEL_MAX_OPTIONS = 19,   /* options are numbered 1..19 */
    PANEL_MAX_NAMES   = 9,    /* value names of an enumeration, numbered 1..9 */
};

struct panel_option {
    int    kind;          /* OPTION_NUMBER, OPTION_FLAG, or the count of value names */
    int    value;         /* 0 when added */
    char  *name;          /* owned */
    char **value_names;   /* enumerations only: owned array of PANEL_MAX_NAMES + 1 owned
                             texts, used from slot 1; null otherwise */
};

/* Invariant: 0 <= count <= PANEL_MAX_OPTIONS; options[1..count] are in use. */
struct panel {
    int          marker;                             /* PANEL_MARKER */
    int          count;                              /* options added */
    char        *name;                               /* owned */
    panel_option options[PANEL_MAX_OPTIONS + 1];     /* slot 0 unused */
};

/* --- the interpreter's panels and the indices of their options ------------------------------ */
extern panel *panel_general;    /* "GENERAL" */
extern panel *panel_groebner;   /* "GROEBNER" */
extern panel *panel_internal;   /* "Internal Flags", not registered: holds the quit flag */

extern int opt_echo, opt_timer, opt_trace, opt_indentation, opt_trace_sources,
           opt_suppress_warnings, opt_computation_stack, opt_no_error_context;  /* GENERAL */
extern int opt_sugar, opt_full_red, opt_single_step_red, opt_verbose;           /* GROEBNER */
extern int opt_exit;                                                              /* Internal */

/* Atoms of the printed form: " PANEL", " OPTION", " FLAG", " NUM", " ENUM". */
extern int atom_panel, atom_option, atom_flag, atom_num, atom_enum;

/* --- creation and options ------------------------------------------------------------------ */
panel *panel_new(const char *name);
void   panel_free(panel *p);
int    panel_add_option(int kind, panel *p, const char *name);   /* index, 0 when full */
int    panel_add_enum_value(panel *p, int option, const char *name);
void   panel_set_option(panel *p, int option, int value);
int    panel_option_value(const panel *p, int option);           /* 0 outside 1..count */
int    panel_find_option(const panel *p, const char *name);     /* index, 0 when absent */
/* A switch is on when its value is 1. */
inline bool option_on(const panel *p, int option) { return p && p->options[option].value == 1; }

/* --- the registry the language sees ----------------------------------------------------------- */
/* A named list of PANEL values by name: "GENERAL" and "GROEBNER" (not "Internal Flags"). */
struct named_list_entry;
extern named_list_entry *panel_registry;

void   panel_register(const char *name, panel *p);
panel *panel_find(const char *name);                          /* null when not registered */
int    option_find(const char *name, panel **found);           /* index, 0 when none */
node  *panel_to_node(const panel *p);

/* --- start-up and the quit flag ------------------------------------------------------------- */
void panel_atoms_init(void);      /* node_atoms_init first */
void panels_init(void);
void panel_registry_init(void);
int  interp_quit_requested(void);
void interp_clear_quit(void);
void interp_request_quit(void);   /* the quit and end-of-input commands */
