// Implicit conversions between value types and the common ring of composite values.
#include "interp/values/promote.h"

#include "interp/base/error.h"
#include "interp/values/named_list.h"
#include "interp/values/olist.h"
#include "interp/ops/ops_internal.h"

/* Rows: the source type; a set bit (1 << to) marks an implicit conversion. */
#define BIT(t) (1u << (t))
// A bit table tells whether one value type converts to another, and two recursive searches look
// for rings inside lists, matrices and records. Both searches walk a composite through
// for_each_part, which guards the nesting depth and stops when the visitor returns 0. The relation
// is not closed under chaining: OBJ_COEFF has a bit for OBJ_POLY and OBJ_POLY one for OBJ_RATFUN,
// yet OBJ_COEFF has none for OBJ_RATFUN.
static const unsigned promotions[OBJ_TYPE_COUNT] = {
    [OBJ_NULL]     = 0,
    [OBJ_TYPE]     = 0,
    [OBJ_COEFF]    = BIT(OBJ_POLY),
    [OBJ_RING]     = 0,
    [OBJ_POLY]     = BIT(OBJ_RATFUN),
    [OBJ_BOOL]     = 0,
    [OBJ_CTERM]    = 0,
    [OBJ_INT]      = BIT(OBJ_COEFF) | BIT(OBJ_POLY) | BIT(OBJ_RATFUN) | BIT(OBJ_BIGINT)
                   | BIT(OBJ_RAT) | BIT(OBJ_ZMOD),
    [OBJ_PSERIES]  = 0,
    [OBJ_VECTOR]   = 0,
    [OBJ_VLIST]    = 0,
    [OBJ_STRING]   = BIT(OBJ_DEVICE),
    [OBJ_IDEAL]    = BIT(OBJ_MODULE),
    [OBJ_MODULE]   = 0,
    [OBJ_PANEL]    = 0,
    [OBJ_LIST]     = 0,
    [OBJ_MAT]      = 0,
    [OBJ_RATFUN]   = 0,
    [OBJ_BIGINT]   = BIT(OBJ_COEFF) | BIT(OBJ_POLY) | BIT(OBJ_RATFUN) | BIT(OBJ_RAT)
                   | BIT(OBJ_ZMOD),
    [OBJ_RAT]      = BIT(OBJ_COEFF) | BIT(OBJ_POLY) | BIT(OBJ_RATFUN),
    [OBJ_ERROR]    = 0,
    [OBJ_RECORD]   = 0,
    [OBJ_ZMOD]     = BIT(OBJ_COEFF) | BIT(OBJ_POLY) | BIT(OBJ_RATFUN),
    [OBJ_DOUBLE]   = 0,
    [OBJ_TAGGED]   = 0,
    [OBJ_DEVICE]   = BIT(OBJ_STRING),
    [OBJ_UNUSED26] = 0,
    [OBJ_FUNCTION] = 0,
};
#undef BIT

int object_can_promote(int from, int to)
{
    // Both codes are checked first because from indexes the table and a negative shift count is
    // undefined.
    if (from < 0 || to < 0 || from > OBJ_DEVICE || to > OBJ_DEVICE) return 0;
    return (promotions[from] >> to) & 1u;
}

template <class Visit>
static int for_each_part_nested(const object *obj, Visit visit);

/* The values a composite value holds, in the order the searches visit them.  A value
   nested too deeply stops the search (0) with TOO_BIG pending. */
template <class Visit>
static int for_each_part(const object *obj, Visit visit)
{
    // A value without parts counts as fully searched and takes up no nesting level.
    if (obj->type != OBJ_LIST && obj->type != OBJ_MAT && obj->type != OBJ_RECORD) return 1;
    if (!ops_nesting_enter()) {
        // An error that is already pending is kept, as it came first.
        if (!math_error) math_error_set(ops_nesting_error());
        return 0;
    }
    int completed = for_each_part_nested(obj, visit);
    // An early stop by the visitor also comes back through here, so enter and leave stay paired.
    ops_nesting_leave();
    return completed;
}

template <class Visit>
static int for_each_part_nested(const object *obj, Visit visit)
{
    if (obj->type == OBJ_LIST || obj->type == OBJ_MAT) {
        const olist *list = (const olist *)obj->value;
        for (int i = 1; list && i <= list->count; i++)
            if (!visit(olist_get(list, i))) return 0;
    } else if (obj->type == OBJ_RECORD) {
        const named_list_entry *head = (const named_list_entry *)obj->value;
        // The walk skips the head entry; a null head is an empty record.
        for (const named_list_entry *e = head ? head->next : nullptr; e; e = e->next)
            if (!visit(*e->slot)) return 0;
    }
    return 1;
}

ring *object_find_ring(const object *obj)
{
    if (!obj) return nullptr;
    if (obj->ring) return obj->ring;
    ring *found = nullptr;
    for_each_part(obj, [&](const object *part) {
        found = object_find_ring(part);
        // A part nested too deeply also yields null, so the pending error has to be tested too, or
        // the search would go on.
        return found == nullptr && !math_error;
    });
    return found;
}

int object_common_ring(const object *obj, ring **out)
{
    *out = obj ? obj->ring : nullptr;
    // An object with a ring of its own answers at once, and its parts are not searched.
    if (!obj || obj->ring) return 1;
    return for_each_part(obj, [&](const object *part) {
        ring *r;
        if (!object_common_ring(part, &r)) {
            if (!*out) *out = r;
            return 0;
        }
        // Parts without a ring are neutral. For an integer, a value over R and one over S, the
        // integer is skipped, *out becomes R, and S ends the search with 0.
        if (!r) return 1;
        if (!*out) *out = r;
        return r == *out ? 1 : 0;
    });
}

// A 0 can also mean that the value is nested too deeply, in which case math_error is set.
int object_rings_agree(const object *obj)
{
    ring *r;
    return object_common_ring(obj, &r);
}
