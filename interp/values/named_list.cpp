// Named lists: name-sorted variable spaces behind records, memories and the ring environment.
#include "interp/values/named_list.h"

#include <new>

#include <cstring>

#include "interp/values/convert.h"
#include "interp/lang/node.h"
#include "interp/values/olist.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

named_list local_memory   = nullptr;
named_list global_memory  = nullptr;
named_list memory_record  = nullptr;
named_list device_record  = nullptr;
named_list package_record = nullptr;
named_list err_table      = nullptr;
named_list ring_env       = nullptr;

unsigned long long env_generation = 1;
unsigned long long local_layout = 1;
unsigned long long layout_floor = 0;

/* The head entry's name sorts before every identifier. */
static const char head_name[] = "#";

/* --- entries ---------------------------------------------------------------------- */

/* Every list has a head: its name is not copied for each. */
static char *entry_name(const char *name)
{
    return name == head_name ? const_cast<char *>(head_name) : string_dup(name);
}

/* Takes the value, also when the entry is refused memory. */
static named_list_entry *entry_make(const char *name, object *value)
{
    named_list_entry *entry;
    try {   /* a handler: entries are made at every call and loop */
        entry = rum_new<named_list_entry>();
        try {
            entry->name = entry_name(name);
        } catch (const std::bad_alloc &) {
            rum_delete(entry);
            throw;
        }
    } catch (const std::bad_alloc &) {
        object_release(value);
        throw;
    }
    entry->value = value;
    entry->slot = &entry->value;
    entry->next = nullptr;
    return entry;
}

named_list_entry *entry_new(const char *name) { return entry_make(name, object_ref(null_object)); }

named_list_entry *entry_copy(const named_list_entry *entry)
{
    return entry_make(entry->name, object_ref(*entry->slot));
}

void entry_free(named_list_entry *entry)
{
    env_changed();
    object_release(*entry->slot);
    if (entry->name != head_name) string_free(entry->name);
    rum_delete(entry);
}

/* --- lists ------------------------------------------------------------------------ */

named_list env_new(void) { return entry_new(head_name); }

void env_free(named_list list)
{
    while (list) {
        named_list_entry *next = list->next;
        entry_free(list);
        list = next;
    }
}

named_list env_copy(const named_list_entry *list)
{
    if (!list) return nullptr;
    named_list copy = entry_copy(list);
    on_refusal release([&copy] { env_free(copy); });   /* each new entry ends the copy */
    named_list_entry *last = copy;
    for (const named_list_entry *e = list->next; e; e = e->next)
        last = last->next = entry_copy(e);
    return hand_over(copy);
}

int env_count(const named_list_entry *list)
{
    if (!list) return -1;
    int count = 0;
    for (const named_list_entry *e = list->next; e; e = e->next) count++;
    return count;
}

/* --- lookup ------------------------------------------------------------------------- */

/* The link that points at the first entry whose name sorts at or after `name` (the
 * head is never a candidate: callers never look up "#"). */
static named_list_entry **env_link(named_list *list, const char *name)
{
    named_list_entry **link = &(*list)->next;
    while (*link && strcmp((*link)->name, name) < 0) link = &(*link)->next;
    return link;
}

named_list_entry *env_find(named_list list, const char *name)
{
    if (!list || !name) return nullptr;
    for (named_list_entry *e = list->next; e; e = e->next) {
        int order = strcmp(e->name, name);
        if (order >= 0) return order == 0 ? e : nullptr;
    }
    return nullptr;
}

object **env_find_slot(named_list list, const char *name)
{
    named_list_entry *e = env_find(list, name);
    return e ? e->slot : nullptr;
}

object *env_get(named_list list, const char *name)
{
    object **slot = env_find_slot(list, name);
    return slot ? object_ref(*slot) : nullptr;
}

/* --- changes ------------------------------------------------------------------------ */

void env_insert(named_list *list, const char *name, named_list_entry *entry)
{
    env_changed();
    named_list_entry **link = env_link(list, name);
    named_list_entry *old = *link;
    if (old && strcmp(old->name, name) == 0) {
        entry->next = old->next;
        *link = entry;
        entry_free(old);
    } else {
        entry->next = old;
        *link = entry;
    }
}

object **env_add(named_list *list, const char *name)
{
    named_list_entry *entry = entry_new(name);
    env_insert(list, name, entry);
    return entry->slot;
}

void env_set(named_list *list, const char *name, object *obj)
{
    object **slot = env_find_slot(*list, name);
    if (!slot) slot = env_add(list, name);
    object_slot_assign(slot, obj);
}

void env_set_existing(named_list list, const char *name, object *obj)
{
    object **slot = env_find_slot(list, name);
    if (slot) object_slot_assign(slot, obj);
}

void record_set_field_take(named_list *list, const char *name, object *obj)
{
    on_refusal release([obj] { object_release(obj); });   /* taken also when refused */
    env_set(list, name, obj);
    object_release(obj);
}

static named_list_entry *env_unlink(named_list *list, const char *name)
{
    env_changed();
    named_list_entry **link = env_link(list, name);
    named_list_entry *e = *link;
    if (!e || strcmp(e->name, name) != 0) return nullptr;
    *link = e->next;
    e->next = nullptr;
    return e;
}

void env_remove(named_list *list, const char *name)
{
    if (!list || !*list || !name) return;
    named_list_entry *e = env_unlink(list, name);
    if (e) entry_free(e);
}

/* The entry moves to its new place in name order, so that every name stays findable
 * (renaming in place would hide entries whose names sort between the two). */
void env_rename(named_list *list, const char *name, const char *new_name)
{
    if (!list || !*list || !name || !new_name) return;
    char *renamed = string_dup(new_name);   /* before the entry leaves the list: it may be refused */
    named_list_entry *e = env_unlink(list, name);
    if (!e) {
        string_free(renamed);
        return;
    }
    if (e->name != head_name) string_free(e->name);
    e->name = renamed;
    env_insert(list, new_name, e);
}

static int unique_counter = 0;

char *name_make_unique(const char *prefix)
{
    return string_printf("%s#%d", prefix, unique_counter++);
}

/* --- listings, printing and comparison ------------------------------------------------- */

static int is_hidden(const char *name) { return name[0] == '_'; }

static object *field_pair(const named_list_entry *e)
{
    olist *pair = olist_new(2);
    on_refusal release([&pair] { olist_free(pair); });   /* its slots are null until set */
    olist_put(pair, 1, object_new_string(string_dup(e->name)));
    olist_put(pair, 2, object_ref(*e->slot));
    return object_new_list(hand_over(pair));   /* taken, also when refused */
}

olist *env_fields_list(named_list list, int *count, int with_values)
{
    olist *fields = olist_new(env_count(list) < 0 ? 0 : env_count(list));
    on_refusal release([fields] { olist_free(fields); });   /* the slots not yet set are null */
    int made = 0;
    for (const named_list_entry *e = list ? list->next : nullptr; e; e = e->next) {
        if (is_hidden(e->name)) continue;
        object *item = with_values ? field_pair(e) : object_new_string(string_dup(e->name));
        olist_put(fields, ++made, item);
    }
    fields->count = made;   /* hidden entries leave slots unused */
    *count = made;
    return fields;
}

/* An exact-size copy of the listing: the container of env_fields_list is oversized. */
static olist *fields_exact(named_list list, int with_values)
{
    int count;
    olist *fields = env_fields_list(list, &count, with_values);
    olist *exact;
    {
        on_refusal release([fields] { olist_free(fields); });
        exact = olist_new(count);
    }
    for (int i = 1; i <= count; i++) olist_put(exact, i, olist_get(fields, i));
    fields->count = 0;
    olist_free(fields);
    return exact;
}

olist *env_field_names(named_list list) { return fields_exact(list, 0); }

olist *env_fields_with_values(named_list list) { return fields_exact(list, 1); }

node *record_to_tree(named_list list)
{
    int count = env_count(list) < 0 ? 0 : env_count(list);
    const named_list_entry *e = list ? list->next : nullptr;
    return node_of_children(builtin_atom("Record"), count, [&e](int) {
        node *bind = node_bind(e->name, object_to_node(*e->slot));
        e = e->next;
        return bind;
    });
}

/* --- the memories ------------------------------------------------------------------------ */

/* The system records are RECORD values that own their lists; the globals borrow them.
 * A list's head entry never changes, so the borrowed pointers stay valid. */
static void memory_link(named_list *into, const char *name, named_list list)
{
    record_set_field_take(into, name, object_new_record(list));
}

void memories_init(void)
{
    if (global_memory) return;
    local_memory   = env_new();
    memory_record  = env_new();
    global_memory  = env_new();
    device_record  = env_new();
    package_record = env_new();
    err_table      = env_new();
    ring_env       = env_new();
    memory_link(&memory_record, "DEV", device_record);
    memory_link(&memory_record, "ENV", ring_env);
    memory_link(&memory_record, "PKG", package_record);
    memory_link(&memory_record, "ERR", err_table);
    env_set(&memory_record, "ComputationStack", null_object);
    memory_link(&global_memory, "MEMORY", memory_record);
}
