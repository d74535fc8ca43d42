// Named lists: name-sorted variable spaces behind records, memories and the ring environment.
#pragma once

#include "interp/values/object.h"

struct node;
struct olist;

/* A list is the pointer to its head entry "#", which sorts before every identifier and
 * holds no field; the entries after it are in ascending strcmp order of their names.
 * Operations that may replace the first entry take the address of that pointer.
 * A slot is never empty: a new entry holds a reference to null_object. Callers may keep
 * a slot's address (assignment writes through it) until its entry is freed.
 * Names beginning with "_" are hidden from the field listings. */
struct named_list_entry {
    char              *name;   /* owned (the head's "#" is shared by every list) */
    object           **slot;   /* the cell holding one counted reference: &value */
    named_list_entry  *next;   /* the following entry, or null */
    object            *value;  /* the cell itself; read and written through slot */
};
typedef named_list_entry *named_list;

/* --- the generation of the variable spaces -------------------------------------------
 * Moves whenever an entry joins, leaves or is renamed in any named list, and whenever the
 * local memory is replaced: a name found under one generation is found again, in the
 * same entry, as long as the generation stays (the binding cache of Var nodes). */
extern unsigned long long env_generation;
/* The layout of the current local memory: the generation at its last change, or the
 * layout number of the parameter list that built it (a call's fresh memory has the same
 * names in the same order every time), restored when the call returns (the caller's
 * memory is out of reach meanwhile).  A layout number at or below layout_floor is void:
 * renaming variables in a tree voids every position bound before it. */
extern unsigned long long local_layout;
extern unsigned long long layout_floor;
inline void env_changed(void) { local_layout = ++env_generation; }
inline void env_names_renamed(void) { env_changed(); layout_floor = env_generation; }

/* --- entries ------------------------------------------------------------------------- */
named_list_entry *entry_new(const char *name);
named_list_entry *entry_copy(const named_list_entry *entry);   /* value shared */
void              entry_free(named_list_entry *entry);

/* --- lists --------------------------------------------------------------------------- */
named_list  env_new(void);
void        env_free(named_list list);
named_list  env_copy(const named_list_entry *list);     /* values shared; null for null */
int         env_count(const named_list_entry *list);    /* -1 for null */

/* --- lookup -------------------------------------------------------------------------- */
named_list_entry *env_find(named_list list, const char *name);
object          **env_find_slot(named_list list, const char *name);
object           *env_get(named_list list, const char *name);  /* new reference, or null */

/* --- changes ------------------------------------------------------------------------- */
void      env_insert(named_list *list, const char *name, named_list_entry *entry);
object  **env_add(named_list *list, const char *name);
void      env_set(named_list *list, const char *name, object *obj);        /* caller keeps obj */
void      env_set_existing(named_list list, const char *name, object *obj);
/* The new value is stored before the old one is released: releasing it may run code
 * (a ring leaving the ring environment) that looks at this very slot. */
inline void object_slot_assign(object **slot, object *obj)
{
    object *old = *slot;
    *slot = object_ref(obj);
    object_release(old);
}
void      record_set_field_take(named_list *list, const char *name, object *obj);  /* takes obj */
void      env_remove(named_list *list, const char *name);
void      env_rename(named_list *list, const char *name, const char *new_name);
/* Every entry with its name made again in fresh blocks, and the record of each value that
   only its entry holds (object_move_record): the values themselves move over, never copied.
   An entry that no memory can be had for stays as it was.  Returns how many were made. */
int       env_renew(named_list *list);
char     *name_make_unique(const char *prefix);

/* --- listings, printing and comparison ------------------------------------------------- */
olist *env_fields_list(named_list list, int *count, int with_values);
olist *env_field_names(named_list list);
olist *env_fields_with_values(named_list list);
node  *record_to_tree(named_list list);
long   record_size(named_list list);
int    record_equal(named_list a, named_list b);

/* --- the memories of the running interpreter ------------------------------------------
 * memories_init (after object_constants_init) makes the lists empty and links them as
 * RECORD fields: MEMORY in global_memory; DEV, ENV, PKG, ERR and ComputationStack (Null)
 * in MEMORY. The RECORD values own the lists; these globals borrow them. The start-up
 * fills the device record and the rings, the package library the error table. */
extern named_list local_memory;    /* the current local memory */
extern named_list global_memory;   /* holds "MEMORY" */
extern named_list memory_record;   /* MEMORY: DEV, ENV, PKG, ERR, ComputationStack */
extern named_list device_record;   /* MEMORY.DEV */
extern named_list package_record;  /* MEMORY.PKG */
extern named_list err_table;       /* MEMORY.ERR: one ERROR value per error code */
extern named_list ring_env;        /* MEMORY.ENV: the rings by name */
void memories_init(void);
