// Devices: the interpreter's channels for input and output (files, strings, windows, multiplexers).
#include "interp/io/device.h"

#include "interp/base/error.h"
#include "interp/base/frontend.h"
#include "interp/values/convert.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/ops/opmap.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if __has_include("interp/print/printer.h")
#include "interp/print/printer.h"
#define DEVICE_HAS_PRINTER 1
#endif
#if __has_include("interp/lang/parser.h")
#include "interp/lang/parser.h"
#define DEVICE_HAS_PARSER 1
#endif

device *cur_input = nullptr;
device *cur_output = nullptr;
device *dev_out = nullptr;
device *dev_log = nullptr;
int     dev_error = 0;

static int dev_serial_counter = 0;

/* ORDER DEVICE KIND */
static const char *const device_kind_names[] = {
    "Null", "IFile", "OFile", "IString", "OString", "IWindow", "OWindow", "Multiple",
};
static_assert(sizeof device_kind_names / sizeof device_kind_names[0] == DEV_KIND_COUNT);

/* ORDER DEVICE PROTOCOL */
static const char *const device_protocol_names[] = {
    "None", "VemraL", "CTerm", "Multi", "UserDef",
};
static_assert(sizeof device_protocol_names / sizeof device_protocol_names[0] == PROTO_COUNT);

/* --- queries ------------------------------------------------------------------------- */

int dev_kind(const device *d) { return d->kind < 0 ? -d->kind : d->kind; }

int dev_is_closed(const device *d) { return d->kind < 0; }

const char *dev_kind_name(int kind)
{
    if (kind < 0) kind = -kind;
    return kind < DEV_KIND_COUNT ? device_kind_names[kind] : "???";
}

const char *dev_protocol_name(int protocol)
{
    return (protocol >= 0 && protocol < PROTO_COUNT) ? device_protocol_names[protocol] : "???";
}

const char *dev_ostring_text(device *d)
{
    if (dev_kind(d) != DEV_OSTRING) return "";
    strbuf *buffer = static_cast<strbuf *>(d->state);
    strbuf_terminate(buffer);
    return buffer->text;
}

/* --- creation and release -------------------------------------------------------------- */

device *dev_new(const char *name, int kind, int protocol)
{
    char *own_name = string_dup(name ? name : "");
    device *d;
    {
        on_refusal release([own_name] { string_free(own_name); });
        d = rum_new<device>();
    }
    *d = device{1, dev_serial_counter++, own_name, kind, protocol, nullptr, 1};
    return d;
}

/* A device whose state make() gives it: the device goes when that is refused memory. */
template <class Make> static device *dev_with_state(const char *name, int kind, int protocol, Make make)
{
    device *d = dev_new(name, kind, protocol);
    {
        on_refusal release([d] {
            string_free(d->name);
            rum_delete(d);
        });
        d->state = make();
    }
    return d;
}

device *dev_new_istring(const char *name, char *text, int protocol)
{
    on_refusal release([&text] { string_free(text); });   /* taken also when refused */
    return dev_with_state(name, DEV_ISTRING, protocol, [&text] {
        dev_istring *input = rum_new<dev_istring>();
        *input = dev_istring{text ? hand_over(text) : nullptr, 0};
        if (!input->text) {
            on_refusal drop([input] { rum_delete(input); });
            input->text = string_dup("");
        }
        return input;
    });
}

device *dev_new_ostring(const char *name, int protocol)
{
    return dev_with_state(name, DEV_OSTRING, protocol, [] { return strbuf_new(50, 50); });
}

device *dev_new_multi(const char *name)
{
    return dev_with_state(name, DEV_MULTIPLE, PROTO_MULTI, [] { return olist_new(0); });
}

device *dev_open(int kind, int protocol, const char *name, const char *text)
{
    switch (kind) {
    case DEV_IFILE:    return fe_open_input_file(name, protocol);
    case DEV_OFILE:    return fe_open_output_file(name, protocol, text);
    case DEV_ISTRING:  return dev_new_istring(name, string_dup(text ? text : ""), protocol);
    case DEV_OSTRING:  return dev_new_ostring(name, protocol);
    case DEV_IWINDOW:  return fe_open_input_window(name, protocol);
    case DEV_OWINDOW:  return fe_open_output_window(name, protocol, text);
    case DEV_MULTIPLE: return dev_new_multi(name);
    default:           return nullptr;
    }
}

device *dev_ref(device *d)
{
    if (d) d->refcount++;
    return d;
}

void dev_release(device *d)
{
    if (d && --d->refcount <= 0) dev_free(d);
}

void dev_free(device *d)
{
    if (!d) return;
    switch (dev_kind(d)) {
    case DEV_ISTRING: {
        dev_istring *input = static_cast<dev_istring *>(d->state);
        string_free(input->text);
        rum_delete(input);
        break;
    }
    case DEV_OSTRING:  strbuf_free(static_cast<strbuf *>(d->state)); break;
    case DEV_IWINDOW:  fe_destroy_input_window(d); break;
    case DEV_OWINDOW:  fe_destroy_output_window(d); break;
    case DEV_MULTIPLE: olist_free(static_cast<olist *>(d->state)); break;
    default:           break;   /* streams are closed by dev_close only */
    }
    string_free(d->name);
    rum_delete(d);
}

static olist *dev_members(const device *multi) { return static_cast<olist *>(multi->state); }

static device *dev_member(const olist *members, int i)
{
    return reinterpret_cast<device *>(olist_get(members, i)->value);
}

void dev_multi_add(device *multi, device *d)
{
    multi->state = olist_append(dev_members(multi), object_new_device(dev_ref(d)));
}

/* The last member with the device's serial; position 0 (INDEX_NEG) when there is none. */
void dev_multi_remove(device *multi, device *d)
{
    olist *members = dev_members(multi);
    int found = 0;
    for (int i = members->count; i >= 1 && !found; i--)
        if (dev_member(members, i)->serial == d->serial) found = i;
    olist_remove(members, found);
}

/* --- multiplexers ------------------------------------------------------------------------ */

static void log_drop_failed(void);

/* Runs an operation on every member in order; the first non-zero status stops it.  After
 * a walk over LOG, a log whose file refused what it was given leaves it. */
template <class Operation>
static int dev_each_member(device *multi, Operation operation)
{
    static int log_walks = 0;   /* nested walks over LOG: only the outermost drops members */
    const olist *members = dev_members(multi);
    int status = DEV_OK;
    if (multi == dev_log) log_walks++;
    for (int i = 1; i <= members->count && status == DEV_OK; i++) status = operation(dev_member(members, i));
    if (multi == dev_log && --log_walks == 0) log_drop_failed();
    return status;
}

/* --- the log's failed members ---------------------------------------------------------- */

/* The serial of every membership of LOG dropped after a failed write, until a CloseLog
 * of its device takes the mark or an OpenLog of it starts afresh: the user's CloseLog of a
 * log that stopped by itself is then no error, as it was none with a log that works. */
static std::vector<int> dropped_log_serials;

/* Whether the last text written on the terminal ("stdout") left its line open, and the
 * reports of lost logs that wait for that line to end: a report on the error stream must
 * not cut a result's line in two where both streams reach one screen. */
static bool terminal_line_open = false;
static std::vector<std::string> held_log_reports;

static void terminal_note_text(const device *d, const char *text)
{
    if (d == cur_output && *text) terminal_line_open = text[std::strlen(text) - 1] != '\n';
}

/* "Cannot write on NAME (log)" as an error notice, not on OUT: OUT holds the failing log,
 * and a log's loss must not change what the statements print. */
static void log_hold_failure(const device *d)
{
    object *error = error_by_name("CANNOT_WRITE");
    held_log_reports.push_back(std::string(reinterpret_cast<const char *>(error->value)) + " " +
                               d->name + " (log)\n");
    object_release(error);
}

/* The terminal's text is flushed first, so that the report follows it on a shared screen. */
static void log_report_held(void)
{
    if (held_log_reports.empty() || terminal_line_open) return;
    dev_flush(cur_output);
    for (const std::string &report : held_log_reports) fe_error_notice(report.c_str());
    held_log_reports.clear();
}

/* A member of LOG whose file refused text (a full disk, /dev/full) would lose every later
 * write in silence: it is reported once and leaves LOG.  "stdout" stays: it is the
 * terminal, not a log. */
static void log_drop_failed(void)
{
    olist *members = dev_members(dev_log);
    std::vector<int> failed;
    for (int i = 1; i <= members->count; i++) {
        device *m = dev_member(members, i);
        if (m == cur_output || !dev_take_write_failure(m)) continue;
        log_hold_failure(m);
        failed.push_back(m->serial);
    }
    for (int i = members->count; i >= 1 && !failed.empty(); i--) {
        int serial = dev_member(members, i)->serial;
        if (std::find(failed.begin(), failed.end(), serial) == failed.end()) continue;
        dropped_log_serials.push_back(serial);
        olist_remove(members, i);
    }
    log_report_held();
}

int dev_log_take_dropped(const device *d)
{
    auto mark = std::find(dropped_log_serials.begin(), dropped_log_serials.end(), d->serial);
    if (mark == dropped_log_serials.end()) return 0;
    dropped_log_serials.erase(mark);
    return 1;
}

void dev_log_forget_dropped(const device *d)
{
    std::erase(dropped_log_serials, d->serial);
}

/* --- reading ------------------------------------------------------------------------- */

static int istring_read_char(dev_istring *input)
{
    unsigned char c = static_cast<unsigned char>(input->text[input->position]);
    if (c == 0) return -1;     /* stays on the zero: every later read gives -1 too */
    input->position++;
    return c;
}

int dev_read_char(device *d)
{
    if (dev_is_closed(d)) {
        dev_error = DEV_CLOSED;
        return -1;
    }
    int c = -1;
    if (d->kind == DEV_IFILE) c = fe_file_getc(d);
    else if (d->kind == DEV_ISTRING) c = istring_read_char(static_cast<dev_istring *>(d->state));
    if (c == '\n') d->line++;
    return c;
}

/* --- writing ------------------------------------------------------------------------- */

int dev_check_writable(const device *d)
{
    switch (d->kind) {
    case -DEV_OFILE:   return DEV_CLOSED;
    case DEV_OFILE:
    case DEV_OSTRING:
    case -DEV_OSTRING:
    case DEV_OWINDOW:
    case -DEV_OWINDOW:
    case DEV_MULTIPLE:
    case -DEV_MULTIPLE: return DEV_OK;
    default:           return DEV_UNSUPPORTED;
    }
}

int dev_write_string(const char *text, device *d)
{
    terminal_note_text(d, text);
    switch (d->kind) {
    case DEV_OFILE:    return fe_file_puts(text, d);
    case -DEV_OFILE:   return DEV_CLOSED;           /* its stream is gone */
    case DEV_OSTRING:
    case -DEV_OSTRING: strbuf_add_string(static_cast<strbuf *>(d->state), text); return DEV_OK;
    case DEV_OWINDOW:
    case -DEV_OWINDOW: return fe_window_puts(text, d);
    case DEV_MULTIPLE:
    case -DEV_MULTIPLE:
        return dev_each_member(d, [text](device *m) { return dev_write_string(text, m); });
    default:           return DEV_UNSUPPORTED;
    }
}

int dev_write_char(int character, device *d)
{
    if (dev_is_closed(d)) return DEV_CLOSED;
    if (d == cur_output) terminal_line_open = character != '\n';
    switch (d->kind) {
    case DEV_OFILE:    return fe_file_putc(character, d);
    case DEV_OSTRING:  strbuf_add_char(static_cast<strbuf *>(d->state), character); return DEV_OK;
    case DEV_OWINDOW:  return fe_window_putc(character, d);
    case DEV_MULTIPLE:
        return dev_each_member(d, [character](device *m) { return dev_write_char(character, m); });
    default:           return DEV_UNSUPPORTED;
    }
}

int dev_flush(device *d)
{
    switch (d->kind) {
    case DEV_OFILE:    return fe_flush_output_file(d);
    case DEV_OWINDOW:
    case -DEV_OWINDOW: return fe_flush_output_window(d);
    case DEV_MULTIPLE:
    case -DEV_MULTIPLE: return dev_each_member(d, dev_flush);
    default:           return DEV_OK;   /* a closed file's stream is not touched */
    }
}

int dev_take_write_failure(device *d)
{
    switch (d->kind) {
    case DEV_OFILE:    return fe_file_take_failure(d);
    case DEV_MULTIPLE:
    case -DEV_MULTIPLE: {
        int failed = 0;   /* every member's failure is taken */
        const olist *members = dev_members(d);
        for (int i = 1; i <= members->count; i++) failed |= dev_take_write_failure(dev_member(members, i));
        return failed;
    }
    default:           return 0;
    }
}

int dev_close(device *d)
{
    int status = DEV_OK;
    switch (d->kind) {
    case DEV_IFILE:    status = fe_close_input_file(d); break;
    case DEV_OFILE:    status = fe_close_output_file(d); break;
    case DEV_OWINDOW:
    case -DEV_OWINDOW: status = fe_close_output_window(d); break;
    case DEV_MULTIPLE:
    case -DEV_MULTIPLE: status = dev_each_member(d, dev_close); break;
    default:           break;   /* strings, and files already closed */
    }
    if (status == DEV_OK && d->kind > 0) d->kind = -d->kind;
    return status;
}

int dev_rule(device *d)
{
    switch (dev_kind(d)) {
    case DEV_OWINDOW:  return fe_window_end_output(d);
    case DEV_MULTIPLE: return dev_each_member(d, dev_rule);
    default:           return dev_print_node(dashes_node, d);
    }
}

#ifndef DEVICE_HAS_PRINTER
/* Until the printer exists: literals as text, the NewLine and DASHES nodes, and the
   call form for everything else. */
static void print_tree_indented(device *d, const node *n, int)
{
    if (!n) return;
    if (n->op == atom_nbs) dev_write_string(n->text, d);
    else if (n == newline_node || std::string_view(op_name(n->op)) == "NewLine")
        dev_write_string("\n", d);
    else if (n == dashes_node || std::string_view(op_name(n->op)) == " DASHES")
        dev_write_string("-------------------------------\n", d);
    else if (n->op == atom_string && n->count == 1) print_tree_indented(d, n->children[0], 0);
    else cterm_write_node(d, n);
    dev_flush(d);
}
#endif

int dev_print_node(const node *n, device *d)
{
    if (!d) return DEV_OK;
    switch (d->protocol) {
    case PROTO_VEMRAL: print_tree_indented(d, n, 0); return DEV_OK;
    case PROTO_CTERM:  if (n) cterm_write_node(d, n); return DEV_OK;
    case PROTO_MULTI:  return dev_each_member(d, [n](device *m) { return dev_print_node(n, m); });
    default:           return DEV_UNSUPPORTED;
    }
}

int dev_print_node_free(node *n, device *d)
{
    on_refusal release([n] { node_free(n); });
    int status = dev_print_node(n, d);
    node_free(n);
    return status;
}

/* --- statements ------------------------------------------------------------------------ */

static void dev_set_current_input(device *d)
{
    if (cur_input == d) return;
    dev_ref(d);
    dev_release(cur_input);
    cur_input = d;
}

#ifdef DEVICE_HAS_PARSER
static node *parse_one_command(void)
{
    yyparse();
    node *command = parse_result;
    parse_result = nullptr;
    return command;
}
#else
/* Until the parser exists: the text up to ";" as a literal, " EOF" at the end. */
static node *parse_one_command(void)
{
    strbuf *text = strbuf_new(50, 50);
    int c;
    bool blank = true;
    while ((c = dev_read_char(cur_input)) != -1 && c != ';') {
        strbuf_add_char(text, c);
        if (!std::isspace(c)) blank = false;
    }
    node *command = (c == -1 && blank) ? node_op(op_map_lookup(PKG_BUILTIN, " EOF"))
                                       : node_literal(text->text);
    strbuf_free(text);
    return command;
}
#endif

node *dev_read_statement(device *d)
{
    switch (d->protocol) {
    case PROTO_VEMRAL:
        dev_set_current_input(d);
        return parse_one_command();
    case PROTO_CTERM:
        return cterm_read_term(d);
    default:
        return nullptr;
    }
}

node *dev_describe(const device *d)
{
    node *fields[3] = {
        node_bind("Name", node_string(d->name)),
        node_bind("Type", node_string(dev_kind_name(d->kind))),
        node_bind("Protocol", node_string(dev_protocol_name(d->protocol))),
    };
    return node_fun_appl("Record", 3, fields);
}

/* --- CTerm notation ---------------------------------------------------------------- */

void cterm_write_node(device *d, const node *n)
{
    if (n->op == atom_nbs) {
        dev_write_string("\"", d);
        dev_write_string(n->text, d);
        dev_write_string("\"", d);
        return;
    }
    dev_write_string(op_name(n->op), d);
    dev_write_string("(", d);
    for (int i = 0; i < n->count; i++) {
        if (i > 0) dev_write_string(",", d);
        cterm_write_node(d, n->children[i]);
    }
    dev_write_string(")", d);
}

static int cterm_char = ' ';   /* the current character; survives between statements */

void cterm_reset(void) { cterm_char = ' '; }

static bool cterm_at_end(void) { return cterm_char == -1 || cterm_char == 0; }

/* Reads on, past control characters and blanks (1..32). */
static void cterm_skip(device *d)
{
    do cterm_char = dev_read_char(d);
    while (cterm_char >= 1 && cterm_char <= ' ');
}

/* A quoted text: no escapes; characters beyond the bound are dropped, and the end of
   input ends the text. */
static node *cterm_read_text(device *d)
{
    char text[CTERM_TEXT_MAX + 1];
    int length = 0;
    int c;
    while ((c = dev_read_char(d)) != '"' && c != -1)
        if (length < CTERM_TEXT_MAX) text[length++] = static_cast<char>(c);
    text[length] = '\0';
    cterm_skip(d);
    return node_literal(text);
}

/* A name: its first character whatever it is, then letters and "_", blanks between them
   dropped; characters beyond the bound are dropped. */
static int cterm_read_name(device *d)
{
    char name[CTERM_NAME_MAX + 1];
    int length = 0;
    name[length++] = static_cast<char>(cterm_char);
    cterm_skip(d);
    while (std::isalpha(cterm_char) || cterm_char == '_') {
        if (length < CTERM_NAME_MAX) name[length++] = static_cast<char>(cterm_char);
        cterm_skip(d);
    }
    name[length] = '\0';
    return op_map_lookup(PKG_BUILTIN, name);
}

/* Consumes the rest of a term that is nested too deeply, without recursion: the name and
   every parenthesis up to the one that closes it, or the end of input. */
static void cterm_skip_term(device *d)
{
    long open = 0;
    while (!cterm_at_end()) {
        if (cterm_char == '"') {
            int c;
            while ((c = dev_read_char(d)) != '"' && c != -1) {}
            if (c == -1) { cterm_char = -1; break; }
        } else if (cterm_char == '(') {
            open++;
        } else if (cterm_char == ')' || cterm_char == ',') {
            if (open == 0) return;          /* belongs to the enclosing term */
            if (cterm_char == ')' && --open == 0) { cterm_skip(d); return; }
        }
        cterm_skip(d);
    }
}

static bool cterm_too_deep = false;   /* set while a statement nested too deeply is read */

static node *cterm_read_nested(device *d, int depth)
{
    while (cterm_char == '.' || cterm_char == ' ') cterm_skip(d);
    if (cterm_char == '"') return cterm_read_text(d);
    if (cterm_at_end()) return node_op(not_found_id);
    if (depth > CTERM_MAX_DEPTH) {
        cterm_too_deep = true;
        cterm_skip_term(d);
        return node_op(not_found_id);
    }
    int id = cterm_read_name(d);
    if (cterm_char != '(') return node_op(id);
    cterm_skip(d);
    dlist *args = node_list_new();
    while (cterm_char != ')' && !cterm_at_end()) {
        node_list_append(args, cterm_read_nested(d, depth + 1));
        if (cterm_char == ',') cterm_skip(d);
    }
    if (cterm_char == ')') cterm_skip(d);
    return node_from_list(args, id);
}

/* A call whose argument count the builtin refuses goes to the evaluator as a call by name,
   so that it meets the same check as a call written in the language. */
static node *cterm_checked_call(node *term)
{
    if (term->op == atom_nbs || term->op == not_found_id) return term;
    op_map_entry *entry = op_map_entry_of(term->op);
    if (!entry || entry->arity < 0 || entry->arity == term->count) return term;
    /* the call takes the arguments, also when it is refused: the term lets them go first */
    std::vector<node *> args(term->children, term->children + term->count);
    for (int i = 0; i < term->count; i++) term->children[i] = nullptr;
    const char *name = op_name(term->op);
    node_free(term);
    return node_fun_appl(name, (int)args.size(), args.data());
}

/* Every node of a term, children before their parent, without recursion. */
static node *cterm_check_calls(node *term)
{
    struct frame { node *n; int next; };
    std::vector<frame> stack{{term, 0}};
    while (!stack.empty()) {
        frame &top = stack.back();
        if (top.n->op != atom_nbs && top.next < top.n->count) {
            node *child = top.n->children[top.next++];
            stack.push_back({child, 0});
            continue;
        }
        node *checked = cterm_checked_call(top.n);
        stack.pop_back();
        if (stack.empty()) return checked;
        stack.back().n->children[stack.back().next - 1] = checked;
    }
    return term;
}

node *cterm_read_term(device *d)
{
    /* An end met by an earlier read may belong to another device: look again. */
    if (cterm_at_end()) cterm_reset();
    cterm_too_deep = false;
    node *term = cterm_read_nested(d, 1);
    if (cterm_too_deep) {
        node_free(term);
        cterm_too_deep = false;
        node *args[3] = {node_literal("parser stack overflow"), node_int(d->line), node_literal(d->name)};
        return node_new(op_map_lookup(PKG_BUILTIN, " TERROR"), 3, args, nullptr);
    }
    return cterm_check_calls(term);
}
