// Operator maps, name maps and packages: every operator is one int, package << 10 | index.
#include "interp/ops/opmap.h"

#include "interp/lang/node.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

#include <cstdlib>
#include <cstring>

// Keeps the operator tables. A name map turns names into small indexes, and each package pairs one
// with an array of entry records under the same indexes, so the place a name gets is also the
// place of its arity, body and help. The package table is built the same way, from package_names
// and op_maps. op_map_init_all has to run before packages are looked up or added. Lookups combine
// package and index into an id, and the queries at the end split it again.
int      not_found_id = 0;
int      builtin_pkg = 0;
name_map package_names = nullptr;
op_map  *op_maps[OP_MAP_SIZE];

/* --- name maps -------------------------------------------------------------------- */

static size_t name_map_bytes(std::intptr_t words) { return sizeof(std::intptr_t) * words; }

name_map name_map_new(void)
{
    name_map map = static_cast<name_map>(rum_malloc(name_map_bytes(NAME_MAP_INITIAL)));
    // Word 0 starts at 1, not 0, so the first name added lands at index 2, behind the two header
    // words.
    map[0] = 1;
    map[1] = NAME_MAP_INITIAL;
    return map;
}

void name_map_free(name_map *map)
{
    if (!*map) return;
    // Starts past the header, whose two words are numbers and not pointers to strings.
    for (std::intptr_t i = NAME_MAP_FIRST; i <= (*map)[0]; i++)
        string_free(reinterpret_cast<char *>((*map)[i]));
    rum_free(name_map_bytes((*map)[1]), *map);
    *map = nullptr;
}

int name_map_add(name_map *map, const char *name)
{
    name_map m = *map;
    if (m[0] >= NAME_MAP_LAST) return not_found_id;   /* full: keep what is there */
    // The last usable index is capacity - 1: a new map of 102 words grows to 202 when index 101 is
    // taken and another name arrives.
    if (m[0] == m[1] - 1) {
        m = static_cast<name_map>(mem_realloc(m, name_map_bytes(m[1]),
                                              name_map_bytes(m[1] + NAME_MAP_GROWTH), "map"));
        // Raised only after the call above, which needs the old capacity for both sizes.
        m[1] += NAME_MAP_GROWTH;
        *map = m;
    }
    char *copy = string_dup(name);   /* before the count: a copy refused leaves the map whole */
    m[m[0] + 1] = reinterpret_cast<std::intptr_t>(copy);
    m[0]++;
    return static_cast<int>(m[0]);
}

int name_map_highest(name_map map) { return static_cast<int>(map[0]); }

const char *name_map_name(name_map map, int index)
{
    if (!map || index < NAME_MAP_FIRST || index > map[0]) return nullptr;
    return reinterpret_cast<const char *>(map[index]);
}

// Linear search in order of addition. Adding does not check for duplicates, so the earliest of two
// equal names is the one found.
int name_map_find(name_map map, const char *name)
{
    for (int i = NAME_MAP_FIRST; i <= map[0]; i++)
        if (std::strcmp(name_map_name(map, i), name) == 0) return i;
    return -1;
}

static bool has_prefix(const char *text, const char *prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int name_map_count_prefix(name_map map, const char *prefix)
{
    int count = 0;
    for (int i = NAME_MAP_FIRST; i <= map[0]; i++)
        if (has_prefix(name_map_name(map, i), prefix)) count++;
    return count;
}

int name_map_find_prefix_from(name_map map, const char *prefix, int index)
{
    // The search begins after index, so passing the previous hit steps through all matches; any
    // value below 2 starts at the first name.
    for (int i = index < NAME_MAP_FIRST - 1 ? NAME_MAP_FIRST : index + 1; i <= map[0]; i++)
        if (has_prefix(name_map_name(map, i), prefix)) return i;
    return -1;
}

/* --- operator maps ------------------------------------------------------------------ */

static op_map *op_map_new(void)
{
    op_map *map = rum_new<op_map>();
    // Every record exists from the start, so op_map_entry_of needs no check against the highest
    // name: an unused index gives arity 0 and null pointers.
    for (auto &entry : map->entries) {
        entry = rum_new<op_map_entry>();
        *entry = op_map_entry{0, nullptr, nullptr};
    }
    map->names = name_map_new();
    return map;
}

void op_map_init_all(void)
{
    static bool done = false;
    if (done) return;
    done = true;
    not_found_id = 0;
    package_names = name_map_new();
    // The order matters: the three names receive indexes 2, 3 and 4, and the last two must equal
    // PKG_VEMLIB and PKG_USER.
    op_map_init("$vemra/builtin");
    op_map_init("$vemra/vemlib");
    op_map_init("$vemra/user");
    // Builtin ids carry package 0 while the table holds the package at 2, so both slots point to
    // one map.
    op_maps[0] = op_maps[NAME_MAP_FIRST];
    builtin_pkg = 0;
}

int op_map_package(const char *package)
{
    int index = name_map_find(package_names, package);
    // Index 2 is reported as 0, so that ids built from the answer stay in the builtin range.
    return index == NAME_MAP_FIRST ? builtin_pkg : index;
}

int op_map_init(const char *package)
{
    int index = op_map_package(package);
    if (index >= 0) return index;
    index = name_map_add(&package_names, package);
    if (index == not_found_id) return -1;      /* no room for another package */
    op_maps[index] = op_map_new();
    return index;
}

static op_map *op_map_of(int package)
{
    return (package >= 0 && package < OP_MAP_SIZE) ? op_maps[package] : nullptr;
}

int op_map_add_defined(int package, const char *name, int arity, node *body, const char *help)
{
    op_map *map = op_map_of(package);
    int index = map ? name_map_add(&map->names, name) : not_found_id;
    if (index == not_found_id) {               /* the caller reports the refusal */
        node_free(body);
        return 0;
    }
    op_map_entry *entry = map->entries[index];
    entry->arity = arity;
    entry->body = body;
    entry->help = string_dup(help);
    return index;
}

int op_map_add(int package, const char *name, int arity)
{
    return op_map_add_defined(package, name, arity, nullptr, nullptr);
}

int op_map_redefine(int package, int id, int arity, node *body, const char *help)
{
    op_map *map = op_map_of(package);
    // Only the low ten bits count, so a full id or a bare entry index will do: 4098 and 2 both
    // give 2.
    int index = op_index(id);
    if (!map || index < NAME_MAP_FIRST || index > name_map_highest(map->names)) return 0;
    op_map_entry *entry = map->entries[index];
    op_map_retire_body(entry->body);   /* the function may be running right now */
    string_free(entry->help);
    entry->arity = arity;
    entry->body = body;
    entry->help = string_dup(help);
    return index;
}

int op_map_lookup(int package, const char *name)
{
    op_map *map = op_map_of(package);
    if (!map) return not_found_id;
    int index = name_map_find(map->names, name);
    // For example, index 2 of the user package gives 4 << 10 | 2 = 4098.
    return index < 0 ? not_found_id : op_id(package, index);
}

int op_map_find_any(const char *name, int *package)
{
    // Search order is precedence: a user definition hides a library one of the same name, and both
    // hide a builtin.
    static const int order[] = {PKG_USER, PKG_VEMLIB, PKG_BUILTIN};
    for (int p : order) {
        int id = op_map_lookup(p, name);
        if (id != not_found_id) {
            *package = p;
            return id;
        }
    }
    *package = -1;
    return not_found_id;
}

/* --- queries on ids ------------------------------------------------------------------ */

op_map_entry *op_map_entry_of(int id)
{
    op_map *map = op_map_of(op_package(id));
    return map ? map->entries[op_index(id)] : nullptr;
}

const char *op_name(int id)
{
    op_map *map = op_map_of(op_package(id));
    const char *name = map ? name_map_name(map->names, op_index(id)) : nullptr;
    return name ? name : "";
}
