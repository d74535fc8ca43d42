// Indeterminate tables: declarations, flat numbering, lookups and print trees.
#include "algebra/indets.h"

#include <cstring>

#include "algebra/pp.h"
#include "interp/values/convert.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

/* --- creation and release ---------------------------------------------------------------- */

indet_decl *indet_decl_new(char *name, int *extents, int *lows)
{
    // first and count stay 0 until indet_table_add numbers the declaration. The three pointers are
    // stored, not copied, so the caller must not free them afterwards.
    indet_decl *d = rum_new<indet_decl>();
    *d = indet_decl{0, 0, name, extents, lows};
    return d;
}

static void indet_decl_free(indet_decl *d)
{
    string_free(d->name);
    ivec_free(d->extents);
    ivec_free(d->lows);
    rum_delete(d);
}

indet_table *indet_table_new(void)
{
    indet_table *t = rum_new<indet_table>();
    *t = indet_table{0, 0, 0, nullptr};
    return t;
}

void indet_table_free(indet_table *t)
{
    if (!t) return;
    for (int i = 0; i < t->ndecl; i++) indet_decl_free(t->decls[i]);
    mem_free(t->decls);
    rum_delete(t);
}

/* The count is formed in 64 bits so that large ranges cannot wrap into a small count.
   d is taken, also when the table's growth is refused. */
void indet_table_add(indet_table *t, indet_decl *d)
{
    if (t->ndecl == t->capacity) {
        // Room goes 8, 16, 32 and so on; a new table has capacity 0 and no array, so its first
        // declaration allocates one.
        int grown = t->capacity ? 2 * t->capacity : 8;
        // d is not in the table yet, so freeing the table would miss it; this guard covers just
        // the reallocation.
        on_refusal release([d] { indet_decl_free(d); });
        t->decls = (indet_decl **)mem_realloc(t->decls, t->capacity * sizeof(indet_decl *),
                                              grown * sizeof(indet_decl *), "indet_table");
        t->capacity = grown;
    }
    // The start is the total before this declaration's own count is added: for x, y[1..3] the
    // starts are 0 and 1, and nvars ends at 4.
    d->first = t->nvars;
    t->decls[t->ndecl++] = d;
    // A plain name has no extents, so the loop is skipped and the count stays 1; z[0..1,1..4]
    // gives 2 * 4 = 8.
    long long count = 1;
    for (int i = 1; i <= d->extents[0] && count > 0; i++) {
        count *= d->extents[i];
        // Testing after each factor keeps count at or below INDETS_MAX, so the next product with
        // an int fits in 64 bits. An extent of 0 or less also ends here with 0.
        if (count <= 0 || count > INDETS_MAX) count = 0;
    }
    // The running total has the same limit: with 32760 already numbered, a declaration of 10 gets
    // count 0. It stays in decls, so the table still frees it, but adds nothing to nvars.
    if (count == 0 || t->nvars + count > INDETS_MAX) count = 0;
    d->count = (int)count;
    t->nvars += d->count;
}

indet_table *indet_table_from_names(const char *const *names, int n)
{
    indet_table *t = indet_table_new();
    for (int i = 0; i < n; i++) indet_table_add(t, indet_decl_new(string_dup(names[i]), ivec_new(0), ivec_new(0)));
    return t;
}

/* --- queries --------------------------------------------------------------------------- */

int indet_table_count(const indet_table *t) { return t ? t->nvars : 0; }

int indet_table_find(const indet_table *t, const char *name)
{
    // When a name was declared twice, the earlier declaration is found.
    for (int i = 0; t && i < t->ndecl; i++)
        if (strcmp(t->decls[i]->name, name) == 0) return i;
    return -1;
}

/* Row-major offset of the subscripts; every step is bounded by the extents, so the
 * arithmetic stays exact at full width. */
int indet_lookup(const indet_table *t, const char *name, const int *subs)
{
    int k = indet_table_find(t, name);
    if (k < 0) return -1;
    const indet_decl *d = t->decls[k];
    int nsubs = subs ? subs[0] : 0;
    // The number of subscripts must match exactly, so y alone does not find y[1..3]; a declaration
    // of count 0 has no indices to give.
    if (nsubs != d->extents[0] || d->count == 0) return -1;
    long long offset = 0;
    for (int i = 1; i <= nsubs; i++) {
        // Widened before subtracting, so that extreme subscripts and lows cannot overflow an int.
        long long step = (long long)subs[i] - d->lows[i];
        if (step < 0 || step >= d->extents[i]) return -1;
        // For z[0..1,1..4] and z[1,3] the steps are 1 and 2: offset becomes 0 * 2 + 1 = 1, then 1
        // * 4 + 2 = 6.
        offset = offset * d->extents[i] + step;
    }
    return d->first + (int)offset;
}

void indet_decl_range(const indet_table *t, const char *name, int *first, int *last)
{
    // An unknown name sets both ends to -1; a declaration of count 0 gives last = first - 1, an
    // empty range.
    int k = indet_table_find(t, name);
    *first = k < 0 ? -1 : t->decls[k]->first;
    *last = k < 0 ? -1 : t->decls[k]->first + t->decls[k]->count - 1;
}

/* The declaration holding a flat index: the last one that starts at or before it. */
static const indet_decl *indet_decl_of(const indet_table *t, int index)
{
    // The table must hold at least one declaration. One of count 0 shares its start with its
    // successor, and the search from the end meets the successor first.
    int k = t->ndecl - 1;
    while (k > 0 && t->decls[k]->first > index) k--;
    return t->decls[k];
}

int *indet_subscripts(const indet_table *t, int index)
{
    // Inverse of indet_lookup, for an index in 0..nvars-1.
    const indet_decl *d = indet_decl_of(t, index);
    int k = d->extents[0];
    int *subs = ivec_new(k);
    int rest = index - d->first;
    // The last subscript varies fastest, so it is split off first. Offset 6 in z[0..1,1..4] gives
    // 6 % 4 + 1 = 3 with rest 1, then 1 % 2 + 0 = 1: z[1,3].
    for (int i = k; i >= 1; i--) {
        subs[i] = rest % d->extents[i] + d->lows[i];
        rest /= d->extents[i];
    }
    return subs;
}

const char *indet_name_at(const indet_table *t, int index) { return indet_decl_of(t, index)->name; }

/* --- printing -------------------------------------------------------------------------- */

node *indet_node(const indet_table *t, int index)
{
    int *subs = indet_subscripts(t, index);
    on_refusal release([subs] { ivec_free(subs); });
    // Child 0 is the name; the others line up with the ivec, whose entries start at 1, so child i
    // is subs[i].
    node *n = node_of_children(builtin_atom(" INDET"), subs[0] + 1, [t, index, subs](int i) {
        return i == 0 ? node_literal(indet_name_at(t, index)) : node_int(subs[i]);
    });
    ivec_free(subs);
    return n;
}

static node *indet_decl_node(const indet_decl *d)
{
    return node_of_children(builtin_atom(" INDET_DECL"), d->extents[0] + 1, [d](int i) {
        if (i == 0) return node_literal(d->name);
        return node_of_children(builtin_atom(" RANGE"), 2, [d, i](int end) {
            // The high end is recovered from the extent: low 1 with extent 4 prints as 1 and 4.
            return node_int(end == 0 ? d->lows[i] : d->lows[i] + d->extents[i] - 1);
        });
    });
}

node *indet_table_node(const indet_table *t)
{
    node *n = node_of_children(builtin_atom(" INDET_INFO"), t->ndecl,
                               [t](int i) { return indet_decl_node(t->decls[i]); });
    return n;
}
