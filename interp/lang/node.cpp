// Syntax-tree nodes, the core atoms, node lists and the doubly linked pointer list.
#include "interp/lang/node.h"

#include "interp/values/object.h"
#include "interp/ops/opmap.h"
#include "interp/base/pool.h"
#include "interp/base/release_later.h"
#include "interp/base/strings.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

int atom_nbs, atom_list, atom_noindent, atom_bind, atom_string, atom_false, atom_true;
int atom_help, atom_ideal;

node *newline_node = nullptr;
node *dashes_node = nullptr;

name_map      alias_names = nullptr;
std::intptr_t alias_targets[OP_MAP_SIZE];

/* --- core atoms --------------------------------------------------------------------- */

struct atom_registration {
    int        *id;
    const char *name;
    int         arity;
};

/* The first names of the builtin package, in this order: every other part assumes
   them.  The help and ideal atoms have no name in the language, hence the blank. */
static const atom_registration core_atoms[] = {
    {&atom_nbs,      " NBS",      -1},
    {&atom_list,     " LIST",     -1},
    {&atom_noindent, " NOINDENT", -1},
    {&atom_bind,     " BIND",      2},
    {&atom_string,   " STRING",    1},
    {&atom_false,    "FALSE",      0},
    {&atom_true,     "TRUE",       0},
    {&atom_help,     " HELP",     -1},
    {&atom_ideal,    " IDEAL",    -1},
};

void node_atoms_init(void)
{
    static bool done = false;
    if (done) return;
    done = true;
    op_map_init_all();
    for (const auto &atom : core_atoms) *atom.id = op_map_add(PKG_BUILTIN, atom.name, atom.arity);
}

/* --- storage ------------------------------------------------------------------------- */

static node **children_alloc(int count)
{
    size_t bytes = sizeof(node *) * static_cast<size_t>(count);
    return static_cast<node **>(count <= NODE_POOL_CHILDREN ? rum_malloc(bytes) : mem_malloc(bytes));
}

static void children_free(node **children, int count)
{
    size_t bytes = sizeof(node *) * static_cast<size_t>(count);
    if (count <= NODE_POOL_CHILDREN) rum_free(bytes, children);
    else mem_free(children);
}

/* --- constructors --------------------------------------------------------------------- */

node *node_alloc(void)
{
    node *n = rum_new<node>();
    *n = node{};
    n->op = not_found_id;
    return n;
}

/* Nodes are made by the million (a package's functions, every printout): the refusals of
   the constructors are handlers, not guards. */
node *node_new_borrowing(int op, int count, node **children, const char *text)
{
    node *n = node_alloc();
    n->op = op;
    undo_if_refused([=] {
        if (op == atom_nbs) {
            n->text = string_dup(text ? text : "");
        } else if (children && count > 0) {
            n->children = children_alloc(count);
            for (int i = 0; i < count; i++) n->children[i] = children[i];
            n->count = count;
        }
    }, [n] { rum_delete(n); });   /* its text or children refused */
    return n;
}

node *node_new(int op, int count, node **children, const char *text)
{
    return undo_if_refused([=] { return node_new_borrowing(op, count, children, text); }, [=] {
        for (int i = 0; children && i < count; i++) node_free(children[i]);
    });
}

/* A node made around a child not yet given to it: the child is freed when that node is
   refused, as node_new frees the children it is given. */
static node *node_literal_beside(const char *text, node *child)
{
    return undo_if_refused([text] { return node_literal(text); }, [child] { node_free(child); });
}

node *node_literal(const char *text) { return node_new(atom_nbs, 0, nullptr, text); }

node *node_int(int n)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", n);
    return node_literal(digits);
}

node *node_op(int op) { return node_new(op, 0, nullptr, nullptr); }

node *node_op1(int op, node *child) { return node_new(op, 1, &child, nullptr); }

node *node_op2(int op, node *first, node *second)
{
    node *pair[2] = {first, second};
    return node_new(op, 2, pair, nullptr);
}

node *node_string(const char *s) { return node_op1(atom_string, node_literal(s)); }

node *node_bool(int b) { return node_op(b ? atom_true : atom_false); }

node *node_bind(const char *name, node *value)
{
    node *label = node_literal_beside(name, value);
    return node_op2(atom_bind, label, value);
}

node *node_noindent(node *n) { return node_op1(atom_noindent, n); }

node *node_fun_appl(const char *name, int count, node **args)
{
    node *arglist = node_new(atom_list, count, args, nullptr);
    node *label = node_literal_beside(name, arglist);
    return node_op2(op_map_lookup(PKG_BUILTIN, " FUN_APPL"), label, arglist);
}

node *node_fun_appl_op(int index, int count, node **args)
{
    return node_fun_appl(op_name(op_id(PKG_BUILTIN, index)), count, args);
}

/* --- operations ------------------------------------------------------------------------- */

/* n with its children copied, child 0 replaced by first when first is given (taken, also
   when refused).  The copies go straight into the new node's array, whose slots not yet
   filled stay null, so that a refused copy frees the node with what it holds. */
static node *node_copy_with_first(const node *n, node *first)
{
    if (n->op == atom_nbs || n->count == 0) return node_new(n->op, 0, nullptr, n->text);
    node *copy = nullptr;
    undo_if_refused([&] {
        copy = node_new_borrowing(n->op, 0, nullptr, nullptr);
        copy->children = children_alloc(n->count);
        std::fill_n(copy->children, n->count, nullptr);
        copy->count = n->count;
        for (int i = 0; i < n->count; i++)
            copy->children[i] = i == 0 && first ? hand_over(first) : node_copy(n->children[i]);
    }, [&] {
        node_free(copy);
        node_free(first);
    });
    return copy;
}

node *node_copy(const node *n)
{
    if (!n) return nullptr;
    std::vector<const node *> chain;   /* the chain's nodes above its first operand */
    const node *bottom = n;
    while (bottom->count > 0 && node_continues_chain(bottom, bottom->children[0])) {
        chain.push_back(bottom);
        bottom = bottom->children[0];
    }
    node *copy = node_copy_with_first(bottom, nullptr);
    for (auto above = chain.rbegin(); above != chain.rend(); ++above)
        copy = node_copy_with_first(*above, copy);
    return copy;
}

static void node_free_one(node *n)
{
    if (n->op == atom_nbs) object_release(n->literal_value);
    string_free(n->text);
    for (int i = 0; i < n->count; i++) node_free(n->children[i]);
    if (n->children) children_free(n->children, n->count);
    rum_delete(n);
}

/* Only the outermost call frees: the children its nodes let go of wait, so that a tree of
   any depth is freed without a recursion level per node.  They are linked through their
   text field (each text is freed as the node joins): freeing needs no memory, so that a
   tree is freed whole also when memory has run out.  A printing tree of millions of nodes
   takes seconds: an interruption that comes meanwhile leaves the rest of the queue to the
   release after the statement's error. */
static void node_free_queue(void *what, void *);

void node_free_tree(node *n)
{
    static node *waiting = nullptr;   /* the last to join; linked by text */
    static bool freeing = false;
    if (freeing) {
        string_free(n->text);
        n->text = reinterpret_cast<char *>(waiting);
        waiting = n;
        return;
    }
    freeing = true;
    node_free_one(n);
    release_queue(waiting, [](node *next) -> char *& { return next->text; }, [](node *next) { node_free_one(next); },
                  node_free_queue, freeing);
    freeing = false;
}

/* what: nodes linked by their text fields. */
static void node_free_queue(void *what, void *)
{
    for (node *next = static_cast<node *>(what); next;) {
        node *n = next;
        next = reinterpret_cast<node *>(n->text);
        n->text = nullptr;
        node_free_tree(n);
    }
}

bool node_continues_chain(const node *parent, const node *first)
{
    static int sum = 0, subtract = 0, mult = 0;
    if (!sum) {
        sum = op_map_lookup(PKG_BUILTIN, " SUM");
        subtract = op_map_lookup(PKG_BUILTIN, " SUBTRACT");
        mult = op_map_lookup(PKG_BUILTIN, " MULT");
        if (!sum) return false;   /* before the builtins exist there are no chains */
    }
    if (!first || parent->count != 2 || first->count != 2 || parent->children[0] != first) return false;
    auto additive = [&](int op) { return op == sum || op == subtract; };
    return (additive(parent->op) && additive(first->op)) || (parent->op == mult && first->op == mult);
}

/* --- doubly linked list ----------------------------------------------------------------- */

dlist *dlist_new(void)
{
    dlist *list = rum_new<dlist>();
    *list = dlist{nullptr, nullptr, 0};
    return list;
}

void dlist_free(dlist *list)
{
    if (!list) return;
    for (dlist_cell *cell = list->head; cell;) {
        dlist_cell *next = cell->next;
        rum_delete(cell);
        cell = next;
    }
    rum_delete(list);
}

static dlist_cell *dlist_cell_new(void *data)
{
    dlist_cell *cell = rum_new<dlist_cell>();
    *cell = dlist_cell{nullptr, nullptr, data};
    return cell;
}

dlist *dlist_push_front(dlist *list, void *data)
{
    dlist_cell *cell = dlist_cell_new(data);
    cell->next = list->head;
    if (list->head) list->head->prev = cell;
    else list->tail = cell;
    list->head = cell;
    list->count++;
    return list;
}

dlist *dlist_push_back(dlist *list, void *data)
{
    dlist_cell *cell = dlist_cell_new(data);
    cell->prev = list->tail;
    if (list->tail) list->tail->next = cell;
    else list->head = cell;
    list->tail = cell;
    list->count++;
    return list;
}

/* Unlinks a cell of the list, frees it and returns its data. */
static void *dlist_unlink(dlist *list, dlist_cell *cell)
{
    if (!cell) return nullptr;
    if (cell->prev) cell->prev->next = cell->next;
    else list->head = cell->next;
    if (cell->next) cell->next->prev = cell->prev;
    else list->tail = cell->prev;
    list->count--;
    void *data = cell->data;
    rum_delete(cell);
    return data;
}

void *dlist_pop_front(dlist *list) { return dlist_unlink(list, list->head); }

void *dlist_pop_back(dlist *list) { return dlist_unlink(list, list->tail); }

dlist *dlist_concat(dlist *a, dlist *b)
{
    if (!a->head) {
        rum_delete(a);
        return b;
    }
    if (b->head) {
        a->tail->next = b->head;
        b->head->prev = a->tail;
        a->tail = b->tail;
        a->count += b->count;
    }
    rum_delete(b);
    return a;
}

/* --- node lists ------------------------------------------------------------------------- */

dlist *node_list_new(void) { return dlist_new(); }

dlist *node_list_new1(node *n) { return dlist_push_back(dlist_new(), n); }

dlist *node_list_append(dlist *list, node *n) { return dlist_push_back(list, n); }

/* Takes the list's nodes also when it is refused memory, as node_new takes its children. */
static node *node_from_list_popping(dlist *list, int op, void *(*pop)(dlist *))
{
    int count = list->count;
    node **children = nullptr;
    on_refusal undo([list, &children, count] {
        if (children) children_free(children, count);   /* its nodes went with node_new's refusal */
        while (list->count > 0) node_free(static_cast<node *>(dlist_pop_front(list)));
        dlist_free(list);
    });
    if (count) children = children_alloc(count);
    for (int i = 0; i < count; i++) children[i] = static_cast<node *>(pop(list));
    node *n = node_new(op, count, children, nullptr);
    if (children) children_free(hand_over(children), count);
    dlist_free(list);
    return n;
}

node *node_from_list(dlist *list, int op) { return node_from_list_popping(list, op, dlist_pop_front); }

node *node_from_list2(dlist *list, int op) { return node_from_list_popping(list, op, dlist_pop_back); }

void node_stack_push(dlist **handle, const node *n)
{
    if (!*handle) *handle = dlist_new();
    dlist_push_front(*handle, node_copy(n));
}

void node_stack_pop(dlist *list)
{
    node_free(static_cast<node *>(dlist_pop_front(list)));
}

/* --- alias tables ---------------------------------------------------------------------- */

void alias_tables_init(void)
{
    if (alias_names) return;
    alias_names = name_map_new();
    for (auto &target : alias_targets) target = 0;
}
