// Object lists: counted arrays of value references behind LIST and MAT values.
#include "interp/values/olist.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "algebra/mvec.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/base/interrupt.h"
#include "interp/base/release_later.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"

/* Bytes of a list block of n slots. */
static size_t olist_bytes(int n) { return sizeof(olist) + (size_t)n * sizeof(object *); }

/* Blocks up to the largest pool class come from the pool, larger ones from the heap (the
 * pool passes them on); a block may be released under a smaller size than it was taken
 * with (the pool allows it).  A block the system refuses throws, as every request does. */
static olist *olist_block(int n)
{
    return (olist *)rum_malloc(olist_bytes(n));
}

static void olist_block_free(olist *list)
{
    rum_free(olist_bytes(list->count), list);
}

/* Larger lists than this cannot be addressed by a signed 32-bit count in one block. */
enum { OLIST_MAX = 536870910 };
/* Slots cleared between two looks at the interrupt flag. */
enum { OLIST_CLEAR_STEP = 1 << 20 };

/* A block of n slots with count n, the slots not yet set; null and TOO_BIG when more than
 * a count can address (tested before asking for the block). */
static olist *olist_alloc(int n)
{
    /* n < 0 is tested on its own: -1..-3 would pass the unsigned test and make a block
     * too small for its header */
    olist *list = n < 0 || n > OLIST_MAX - 3 ? nullptr : olist_block(n);
    if (!list) {
        math_error_set(error_by_name("TOO_BIG"));
        return nullptr;
    }
    list->count = list->capacity = n;
    return list;
}

olist *olist_new(int n)
{
    olist *list = olist_alloc(n);
    /* clearing a block of millions of slots faults in every page of it: polled */
    for (int i = 0; list && i < n; i += OLIST_CLEAR_STEP) {
        if (i > 0 && interrupt_pending()) {
            olist_block_free(list);
            math_error_interrupted();
            return nullptr;
        }
        std::fill(list->items + i, list->items + std::min(n, i + OLIST_CLEAR_STEP), nullptr);
    }
    return list;
}

/* context: the index of the first entry still held. */
static void olist_free_from(void *what, void *context)
{
    olist *list = static_cast<olist *>(what);
    for (int i = (int)reinterpret_cast<intptr_t>(context); i < list->count; i++) object_release(list->items[i]);
    olist_block_free(list);
}

/* Millions of entries take seconds: an interruption that comes meanwhile leaves the rest
 * to the release after the statement's error.  The poll comes between runs of entries, so
 * that the run is all the inner loop does. */
enum { OLIST_FREE_RUN = 4096 };

void olist_free(olist *list)
{
    if (!list) return;
    int i = 0;
    for (int stop = OLIST_FREE_RUN - 1;; stop += OLIST_FREE_RUN) {
        for (int end = std::min(stop, list->count); i < end; i++) object_release(list->items[i]);
        if (i == list->count) break;
        if (interrupt_pending()) {
            release_later(olist_free_from, list, reinterpret_cast<void *>((intptr_t)i));
            return;
        }
    }
    olist_block_free(list);
}

void olist_free_later(olist *list)
{
    if (list) release_later(olist_free_from, list, nullptr);   /* from entry 0 */
}

/* Every maker below returns null with TOO_BIG pending for a size beyond a count, as
 * olist_new does; a block the system refuses throws, and the maker frees what it had made
 * on the way.  A copy and a fill set every slot at once, so they take the block uncleared
 * and never stop on an interrupt: callers such as the assignment to an entry have no use
 * for half a copy. */
olist *olist_copy(const olist *list)
{
    olist *copy = olist_alloc(list->count);
    for (int i = 0; copy && i < list->count; i++) copy->items[i] = object_ref(list->items[i]);
    return copy;
}

olist *olist_fill(int n, object *obj)
{
    olist *list = olist_alloc(n);
    for (int i = 0; list && i < n; i++) list->items[i] = object_ref(obj);
    return list;
}

/* A list of n fresh inner lists, each made by make_row(m, obj); null when any is refused. */
static olist *olist_of_rows(int n, int m, object *obj, olist *(*make_row)(int, object *))
{
    olist *list = olist_new(n);
    on_refusal undo([&list] { olist_free(list); });   /* the rows not yet made are null */
    for (int i = 0; list && i < n; i++) {
        olist *row = make_row(m, obj);
        if (!row) {
            olist_free(list);   /* the slots from i on are still empty */
            return nullptr;
        }
        list->items[i] = object_new_list(row);
    }
    return list;
}

static olist *olist_new_row(int m, object *) { return olist_new(m); }

olist *olist_of_olists(int n, int m)
{
    return olist_of_rows(n, m, nullptr, olist_new_row);
}

olist *matrix_new_filled(int rows, int cols, object *obj)
{
    return olist_of_rows(rows, cols, obj, olist_fill);
}

/* --- changes ------------------------------------------------------------------------ */

/* Grows by a fixed step: lists grow one element at a time in loops, and a fixed step
 * keeps the block size predictable for the pool classes. */
enum { OLIST_GROW_STEP = 20 };

/* Every pool block is a heap block of at least its class size, so a pool block may be
 * reallocated on the heap; the block is later released under its count. */
olist *olist_grow(olist *list, int k)
{
    olist *moved = (olist *)mem_realloc(list, olist_bytes(list->count),
                                        olist_bytes(list->capacity + k), "olist");
    moved->capacity += k;
    return moved;
}

olist *olist_append(olist *list, object *obj)
{
    if (list->count == list->capacity) {
        try {
            list = olist_grow(list, OLIST_GROW_STEP);
        } catch (const std::bad_alloc &) {   /* the list stays as it was; obj was to be taken */
            object_release(obj);
            throw;
        }
    }
    list->items[list->count++] = obj;
    return list;
}

void olist_remove(olist *list, int i)
{
    if (!list) return;
    if (i <= 0) { math_error_set(error_by_name("INDEX_NEG")); return; }
    if (i > list->count) { math_error_set(error_by_name("INDEX_TOO_BIG")); return; }
    object_release(list->items[i - 1]);
    for (int j = i; j < list->count; j++) list->items[j - 1] = list->items[j];
    list->count--;
}

olist *olist_tail(const olist *list)
{
    int n = list->count > 0 ? list->count - 1 : 0;
    olist *tail = olist_new(n);
    for (int i = 0; tail && i < n; i++) tail->items[i] = object_ref(list->items[i + 1]);
    return tail;
}

olist *olist_concat(olist *first, olist *second)
{
    olist *both = olist_new(first->count + second->count);
    if (!both) {
        olist_free(first);
        olist_free(second);
        return nullptr;
    }
    int k = 0;
    for (int i = 0; i < first->count; i++) both->items[k++] = first->items[i];
    for (int i = 0; i < second->count; i++) both->items[k++] = second->items[i];
    first->count = second->count = 0;   /* the references moved */
    olist_free(first);
    olist_free(second);
    return both;
}

olist *olist_to_lists(const olist *list)
{
    olist *lists = olist_new(list->count);
    on_refusal undo([&lists] { olist_free(lists); });   /* the slots not yet cast are null */
    for (int i = 0; lists && i < list->count; i++)
        lists->items[i] = object_cast(object_ref(list->items[i]), OBJ_LIST, nullptr);
    return lists;
}

/* --- cartesian product ------------------------------------------------------------- */

static const olist *member(const olist *lists, int a)
{
    return (const olist *)olist_get(lists, a)->value;
}

/* Position a of every tuple: list a repeats each element `inner` times (the product of
 * the later lists' counts), the first list varying slowest. */
static void olist_cartesian_fill(olist *tuples, const olist *lists, int a, long inner)
{
    const olist *from = member(lists, a);
    for (int t = 0; t < tuples->count; t++) {
        olist *tuple = (olist *)olist_get(tuples, t + 1)->value;
        object *item = from->items[(t / inner) % from->count];
        olist_put(tuple, a, object_ref(item));
    }
}

olist *olist_cartesian(const olist *lists)
{
    int k = lists->count;
    for (int a = 1; a <= k; a++)
        if (olist_get(lists, a)->type != OBJ_LIST) {
            math_error_set(error_expected(OBJ_LIST, olist_get(lists, a)->type));
            return nullptr;
        }
    long size = 1;
    for (int a = 1; a <= k; a++) {
        long next = member(lists, a)->count;
        if (size != 0 && INT_MAX / size < next) {
            math_error_set(error_by_name("TOO_BIG"));
            return nullptr;
        }
        size *= next;
    }
    if (size == 0) return olist_new(0);
    olist *tuples = olist_of_olists((int)size, k);
    if (!tuples) return nullptr;
    long inner = size;
    for (int a = 1; a <= k; a++) {
        inner /= member(lists, a)->count;
        olist_cartesian_fill(tuples, lists, a, inner);
    }
    return tuples;
}

/* --- queries -------------------------------------------------------------------------- */

/* A VECTOR row counts with its number of components. */
int olist_is_rectangular(const olist *list)
{
    if (list->count == 0) return 0;
    int width = -1;
    for (int i = 1; i <= list->count; i++) {
        const object *row = olist_get(list, i);
        if (row->type != OBJ_LIST && row->type != OBJ_VECTOR) return 0;
        int n = row->type == OBJ_VECTOR ? ((const mvec *)row->value)->ncomps : ((const olist *)row->value)->count;
        if (width >= 0 && n != width) return 0;
        width = n;
    }
    return 1;
}

/* --- printing ---------------------------------------------------------------------- */

/* The tree is for a printout, which an interruption cuts anyway: the entries made so far
 * stand for the whole (ten million entries took twenty seconds).  Asking at the first
 * entry too lets the rows of a big matrix that remain be skipped at once. */
node *olist_to_node(const olist *list)
{
    return node_of_children(
        atom_list, list->count, [list](int i) { return object_to_node(list->items[i]); },
        [](int i) { return (i & 1023) != 0 || !interrupt_pending(); });
}

node *olist_to_node_free(olist *list)
{
    node *tree = olist_to_node(list);
    olist_free(list);
    return tree;
}

/* --- node lists ---------------------------------------------------------------------- */

olist *olist_from_node_list(dlist *nodes)
{
    olist *list = olist_new(0);
    while (nodes->count > 0) list = olist_append(list, object_new_cterm((node *)dlist_pop_front(nodes)));
    dlist_free(nodes);
    return list;
}
