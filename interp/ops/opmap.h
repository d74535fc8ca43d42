// Operator maps, name maps and packages: every operator is one int, package << 10 | index.
#pragma once
#include <cstdint>

struct node;

/*
 * Operator ids.  An id names a package and an entry of that package's operator map:
 * id = package << OP_PACKAGE_SHIFT | index.  Builtins are package 0 (ids 0..1023), the
 * library package "$vemra/vemlib" is 3 (3072..4095), the user package "$vemra/user" is
 * 4 (4096..5119); further packages get 5, 6, ...  Entries start at index 2, so the
 * not-found id 0 is never a real entry.  Ids of 3072 and more are user-defined calls.
 */
enum {
    OP_PACKAGE_SHIFT = 10,
    OP_MAP_SIZE      = 1024,   /* entries of an operator map, and packages at most */
    OP_INDEX_MASK    = 1023,
    PKG_BUILTIN      = 0,
    PKG_VEMLIB       = 3,
    PKG_USER         = 4,
    NAME_MAP_FIRST   = 2,      /* index of the first name of a name map */
    NAME_MAP_LAST    = 1023,   /* no index above this one is handed out */
    NAME_MAP_INITIAL = 102,    /* words of a new map */
    NAME_MAP_GROWTH  = 100,    /* words added when the map is full */
};

inline int op_id(int package, int index) { return package << OP_PACKAGE_SHIFT | index; }
inline int op_package(int id) { return id >> OP_PACKAGE_SHIFT; }
inline int op_index(int id) { return id & OP_INDEX_MASK; }

extern int not_found_id;   /* 0 after start-up: the answer of every failed lookup */
extern int builtin_pkg;    /* 0: the package index used in builtin ids */

/* --- name maps -------------------------------------------------------------------- */
/* A name map is an array of words: word 0 is the highest index in use (1 when empty),
   word 1 the capacity in words, words 2.. owned copies of the names in the order they
   were added.  Adding may move the array, so name_map_add takes its address. */
typedef std::intptr_t *name_map;

name_map    name_map_new(void);
void        name_map_free(name_map *map);
int         name_map_add(name_map *map, const char *name);  /* index, or not_found_id */
int         name_map_find(name_map map, const char *name);  /* first equal entry, or -1 */
int         name_map_highest(name_map map);                 /* 1 when empty */
const char *name_map_name(name_map map, int index);         /* null outside 2..highest */
int         name_map_count_prefix(name_map map, const char *prefix);
int         name_map_find_prefix_from(name_map map, const char *prefix, int index);

/* --- operator maps ------------------------------------------------------------------ */
struct op_map_entry {
    int   arity;   /* -1: any number of arguments; the registered value for atoms */
    node *body;    /* owned; the " HANDLER" node of a user or library function, or null */
    char *help;    /* owned copy of the help text, or null */
};

/* One per package.  entries[i] exists for every i (allocated at creation); its
   contents are meaningful for 2 <= i <= name_map_highest(names). */
struct op_map {
    op_map_entry *entries[OP_MAP_SIZE];  /* owned pool records */
    name_map      names;                 /* owned; the entry names by index */
};

/* The package table: package names by index, and the operator maps by index (slot 0
   and slot 2 are the same builtin map). */
extern name_map package_names;
extern op_map  *op_maps[OP_MAP_SIZE];

void op_map_init_all(void);                  /* once: the three fixed packages */
int  op_map_package(const char *package);    /* index, 0 for the builtins, or -1 */
int  op_map_init(const char *package);       /* index, creating the package; -1 when full */
/* Entry index of a new entry (for the builtin package that is the id itself); 0 when
   the package's name map is full, in which case nothing is stored (entry 0 is never
   written) and the body, whose ownership passed, is freed. */
int  op_map_add(int package, const char *name, int arity);
int  op_map_add_defined(int package, const char *name, int arity, node *body, const char *help);
int  op_map_redefine(int package, int id, int arity, node *body, const char *help);
/* Frees the body a redefinition replaced: at once when no function defined in the
   language is running, else when the outermost call ends (a function may redefine
   itself, or a function under it, while it runs). */
void op_map_retire_body(node *body);
int  op_map_lookup(int package, const char *name);        /* id, or not_found_id */
int  op_map_find_any(const char *name, int *package);     /* user, library, builtins */

/* --- queries on ids ------------------------------------------------------------------ */
op_map_entry *op_map_entry_of(int id);   /* null for an id of no package */
const char   *op_name(int id);           /* the name of an id, "" when it has none */
