// Option panels: the interpreter's switches, small named tables of flags, numbers and enumerations.
#include "interp/eval/panel.h"

#include "interp/values/convert.h"
#include "interp/values/named_list.h"
#include "interp/lang/node.h"
#include "interp/values/object.h"
#include "interp/ops/opmap.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

#include <cstring>

// Keeps named tables of numbered options, lets callers set and read them by index or name, and
// turns a panel into a node tree for printing. panels_init builds the panels from static flag
// tables and writes each option's number into its opt_ variable; panel_registry_init then enters
// two of them in the registry, so it must run second. Lookups by name go through that registry,
// while the quit functions use panel_internal directly.
panel *panel_general = nullptr;
panel *panel_groebner = nullptr;
panel *panel_internal = nullptr;

// These stay 0 until panels_init fills them. Since options are numbered from 1, a 0 here selects
// nothing: panel_set_option ignores it and panel_option_value returns 0.
int opt_echo, opt_timer, opt_trace, opt_indentation, opt_trace_sources,
    opt_suppress_warnings, opt_computation_stack, opt_no_error_context;
int opt_sugar, opt_full_red, opt_single_step_red, opt_verbose;
int opt_exit;

int atom_panel, atom_option, atom_flag, atom_num, atom_enum;

/* --- creation and options ------------------------------------------------------------------ */

panel *panel_new(const char *name)
{
    panel *p = rum_new<panel>();
    // Zeroing sets count to 0, so the first option added lands in slot 1 and slot 0 stays unused.
    std::memset(p, 0, sizeof *p);
    p->marker = PANEL_MARKER;
    p->name = string_dup(name);
    return p;
}

static void panel_option_free(panel_option &option)
{
    string_free(option.name);
    if (option.value_names) {
        // The texts must go before the array, which holds the only pointers to them.
        for (int i = 1; i <= PANEL_MAX_NAMES; i++) string_free(option.value_names[i]);
        mem_free(option.value_names);
    }
}

void panel_free(panel *p)
{
    if (!p) return;
    for (int i = 1; i <= p->count; i++) panel_option_free(p->options[i]);
    string_free(p->name);
    rum_delete(p);
}

// Returns the new option's index, which is the raised count; a panel already holding 19 options is
// left unchanged and 0 comes back.
int panel_add_option(int kind, panel *p, const char *name)
{
    if (p->count >= PANEL_MAX_OPTIONS) return 0;
    panel_option &option = p->options[++p->count];
    // For an enumeration, kind doubles as the number of value names, so it starts at 0 even if the
    // caller passed, say, 3.
    option.kind = kind >= OPTION_ENUM ? 0 : kind;
    option.value = 0;
    option.name = string_dup(name);
    option.value_names = nullptr;
    if (kind >= OPTION_ENUM)
        option.value_names = static_cast<char **>(
            mem_calloc(PANEL_MAX_NAMES + 1, sizeof(char *), "*char"));
    return p->count;
}

static bool panel_has_option(const panel *p, int option)
{
    // The lower bound is tested first, so option 0 is refused without reading p, which may then be
    // null.
    return option >= 1 && option <= p->count;
}

int panel_add_enum_value(panel *p, int option, const char *name)
{
    if (!panel_has_option(p, option)) return 0;
    panel_option &o = p->options[option];
    if (o.kind < OPTION_ENUM || !o.value_names || o.kind >= PANEL_MAX_NAMES) return 0;
    // Raising kind first keeps it equal to the last used slot: the first name goes to slot 1, and
    // the ninth brings kind to 9, after which further names are refused.
    o.value_names[++o.kind] = string_dup(name);
    return o.kind;
}

// Values are fitted to the kind: a number is stored as given, a flag given 7 stores 1, and an
// enumeration with three names accepts 1 to 3. A 4 there is dropped silently and the old value
// stays.
void panel_set_option(panel *p, int option, int value)
{
    if (!panel_has_option(p, option)) return;
    panel_option &o = p->options[option];
    if (o.kind == OPTION_NUMBER) o.value = value;
    else if (o.kind == OPTION_FLAG) o.value = value != 0;
    else if (value >= 1 && value <= o.kind) o.value = value;
}

int panel_option_value(const panel *p, int option)
{
    return panel_has_option(p, option) ? p->options[option].value : 0;
}

int panel_find_option(const panel *p, const char *name)
{
    // The comparison is case-sensitive, and the first match wins if a name was added twice.
    for (int i = 1; i <= p->count; i++)
        if (std::strcmp(p->options[i].name, name) == 0) return i;
    return 0;
}

/* --- the registry ------------------------------------------------------------------------ */

named_list panel_registry = nullptr;

static panel *panel_of_entry(const named_list_entry *entry)
{
    const object *value = *entry->slot;
    // The type is checked before the value is read as a pointer; an empty slot or an object of
    // another type gives null.
    return value && value->type == OBJ_PANEL ? reinterpret_cast<panel *>(value->value) : nullptr;
}

void panel_register(const char *name, panel *p)
{
    if (!panel_registry) panel_registry = env_new();
    record_set_field_take(&panel_registry, name, object_new_panel(p));
}

panel *panel_find(const char *name)
{
    if (!panel_registry) return nullptr;
    const named_list_entry *entry = env_find(panel_registry, name);
    return entry ? panel_of_entry(entry) : nullptr;
}

/* The registry keeps its names sorted, so an option in two panels is found in the one
   whose name sorts first. */
int option_find(const char *name, panel **found)
{
    // The walk starts at the entry after the list's head. GENERAL is searched before GROEBNER
    // although it is registered later.
    for (const named_list_entry *entry = panel_registry ? panel_registry->next : nullptr; entry;
         entry = entry->next) {
        panel *p = panel_of_entry(entry);
        int index = p ? panel_find_option(p, name) : 0;
        if (index) {
            *found = p;
            return index;
        }
    }
    *found = nullptr;
    return 0;
}

/* --- printed form ----------------------------------------------------------------------------- */

static node *option_kind_node(const panel_option &o)
{
    if (o.kind == OPTION_FLAG) return node_op(atom_flag);
    if (o.kind == OPTION_NUMBER) return node_op(atom_num);
    // Any other kind is an enumeration, printed with its count of value names.
    return node_op1(atom_enum, node_int(o.kind));
}

static node *option_to_node(const panel_option &o)
{
    dlist *parts = node_list_new1(option_kind_node(o));
    node_list_append(parts, node_literal(o.name));
    node_list_append(parts, node_int(o.value));
    // Flags and numbers have negative kinds, so only an enumeration with at least one name gets a
    // fourth child, the list of its names.
    if (o.kind > 0) {
        dlist *names = node_list_new();
        for (int i = 1; i <= o.kind; i++) node_list_append(names, node_literal(o.value_names[i]));
        node_list_append(parts, node_from_list(names, atom_list));
    }
    return node_from_list(parts, atom_option);
}

node *panel_to_node(const panel *p)
{
    dlist *parts = node_list_new1(node_literal(p->name));
    for (int i = 1; i <= p->count; i++) node_list_append(parts, option_to_node(p->options[i]));
    return node_from_list(parts, atom_panel);
}

/* --- start-up --------------------------------------------------------------------------------- */

void panel_atoms_init(void)
{
    static bool done = false;   /* early start-up and panels_init both ask for them */
    if (done) return;
    done = true;
    node_atoms_init();
    atom_panel  = op_map_add(PKG_BUILTIN, " PANEL", -1);
    atom_option = op_map_add(PKG_BUILTIN, " OPTION", -1);
    atom_flag   = op_map_add(PKG_BUILTIN, " FLAG", 2);
    atom_num    = op_map_add(PKG_BUILTIN, " NUM", 0);
    atom_enum   = op_map_add(PKG_BUILTIN, " ENUM", 1);
}

// One row of a start-up table: index points to the opt_ variable that receives the option's
// number.
struct flag_default {
    int        *index;
    const char *name;
    int         value;
};

static const flag_default general_flags[] = {
    {&opt_echo,              "Echo",             0},
    {&opt_timer,             "Timer",            0},
    {&opt_trace,             "Trace",            0},
    {&opt_indentation,       "Indentation",      0},
    {&opt_trace_sources,     "TraceSources",     0},
    {&opt_suppress_warnings, "SuppressWarnings", 0},
    {&opt_computation_stack, "ComputationStack", 0},
    {&opt_no_error_context,  "NoErrorContext",   0},
};

static const flag_default groebner_flags[] = {
    {&opt_sugar,           "Sugar",         1},
    {&opt_full_red,        "FullRed",       1},
    {&opt_single_step_red, "SingleStepRed", 0},
    {&opt_verbose,         "Verbose",       0},
};

static const flag_default internal_flags[] = {
    {&opt_exit, "Exit Vemra", 0},
};

// N is deduced from the table, so a new row needs no count changed elsewhere.
template <size_t N>
static panel *panel_with_flags(const char *name, const flag_default (&flags)[N])
{
    panel *p = panel_new(name);
    for (const auto &f : flags) {
        *f.index = panel_add_option(OPTION_FLAG, p, f.name);
        // The number just stored selects the option. Numbering restarts in each panel: opt_echo
        // and opt_sugar are both 1, so an index is meaningful only with its own panel.
        panel_set_option(p, *f.index, f.value);
    }
    return p;
}

void panels_init(void)
{
    panel_atoms_init();
    panel_general  = panel_with_flags("GENERAL", general_flags);
    panel_groebner = panel_with_flags("GROEBNER", groebner_flags);
    panel_internal = panel_with_flags("Internal Flags", internal_flags);
}

void panel_registry_init(void)
{
    panel_register("GROEBNER", panel_groebner);
    panel_register("GENERAL", panel_general);
}

// Before panels_init the panel is null and option_on reports false, so no quit is pending.
int interp_quit_requested(void) { return option_on(panel_internal, opt_exit) ? 1 : 0; }

void interp_clear_quit(void) { panel_set_option(panel_internal, opt_exit, 0); }

void interp_request_quit(void) { panel_set_option(panel_internal, opt_exit, 1); }
