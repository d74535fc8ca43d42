// Tests of object lists: growth, bounds, copies, concatenation and cartesian products.
#include "tests/interp/values/value_fixture.h"

#include <climits>

using OlistTest = Values;

// Renders a list as text such as "[[1,3],[1,4]]", so one string comparison checks count, order and
// nesting. An element of type OBJ_LIST recurses; the value of any other element is printed as an
// int. Each slot must be filled, since item->type is read without a null check.
static std::string ints(const olist *list)
{
    std::string s = "[";
    for (int i = 1; i <= list->count; i++) {
        const object *item = olist_get(list, i);
        if (i > 1) s += ",";
        if (item->type == OBJ_LIST) s += ints((const olist *)item->value);
        else s += std::to_string((int)item->value);
    }
    return s + "]";
}

// Fills the slots from position 1 with fresh integers. The list becomes their only holder, so a
// test can read an element's refcount as the number of lists sharing it.
static olist *int_list(std::initializer_list<int> values)
{
    olist *list = olist_new((int)values.size());
    int i = 1;
    for (int v : values) olist_put(list, i++, object_new_int(v));
    return list;
}

TEST_F(OlistTest, new_list_has_null_slots_numbered_from_one)
{
    olist *list = olist_new(3);
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(list->capacity, 3);
    // Slots start out null, and olist_free below accepts a list that still has them.
    for (int i = 1; i <= 3; i++) EXPECT_EQ(olist_get(list, i), nullptr);
    olist_free(list);
}

// Growth happens only when an append finds no free slot: 3 slots become 3 + 20 = 23, then 23 + 20
// = 43. Each result is assigned back to list, and the earlier pointer is not used again.
TEST_F(OlistTest, append_grows_by_twenty_slots)
{
    olist *list = int_list({1, 2, 3});
    list = olist_append(list, object_new_int(4));
    EXPECT_EQ(list->capacity, 23);
    EXPECT_EQ(list->count, 4);
    // Appends up to exactly 23 elements, which fills the capacity without growing it; the 24th is
    // the one that grows it.
    for (int i = 5; i <= 23; i++) list = olist_append(list, object_new_int(i));
    EXPECT_EQ(list->capacity, 23);
    list = olist_append(list, object_new_int(24));
    EXPECT_EQ(list->capacity, 43);
    EXPECT_EQ((int)olist_get(list, 24)->value, 24);
    olist_free(list);
}

TEST_F(OlistTest, large_lists_use_the_heap)
{
    olist *list = olist_fill(1000, int_one);
    // One reference per slot on top of the constant's own: 1000 + 1 = 1001. The exact count holds
    // only if no earlier test has left a reference to int_one behind.
    EXPECT_EQ(int_one->refcount, 1001);
    list = olist_append(list, object_new_int(2));
    EXPECT_EQ(list->count, 1001);
    olist_free(list);
    EXPECT_EQ(int_one->refcount, 1);
}

TEST_F(OlistTest, impossible_sizes_are_too_big)
{
    EXPECT_EQ(olist_new(536870908), nullptr);
    EXPECT_EQ(take_pending_error().code, "TOO_BIG");
    // Negative counts are refused with the same code as huge ones. Taking the error in each round
    // clears it, so each size has to raise its own.
    for (int n : {-1, -3, -4, INT_MIN}) {
        EXPECT_EQ(olist_new(n), nullptr) << n;
        EXPECT_EQ(take_pending_error().code, "TOO_BIG");
    }
}

/* A list of rows whose rows cannot be made is refused as a whole, never built with
   empty rows that a later access would read through. */
TEST_F(OlistTest, refused_rows_refuse_the_whole_list)
{
    // The outer size 3 is valid here; only the row size is at fault.
    EXPECT_EQ(olist_of_olists(3, -1), nullptr);
    EXPECT_EQ(take_pending_error().code, "TOO_BIG");
    EXPECT_EQ(matrix_new_filled(2, INT_MIN, int_one), nullptr);
    EXPECT_EQ(take_pending_error().code, "TOO_BIG");
    // The refused matrix has kept no reference to its fill value.
    EXPECT_EQ(int_one->refcount, 1);
}

// Valid positions run from 1 to count. A refused removal leaves the list whole: after positions 0
// and 4 fail, removing position 1 still gives [2,3].
TEST_F(OlistTest, remove_checks_bounds_and_keeps_order)
{
    olist *list = int_list({1, 2, 3});
    olist_remove(list, 0);
    EXPECT_EQ(take_pending_error().code, "INDEX_NEG");
    olist_remove(list, 4);
    EXPECT_EQ(take_pending_error().code, "INDEX_TOO_BIG");
    olist_remove(list, 1);
    EXPECT_EQ(ints(list), "[2,3]");
    // Positions close up after a removal, so position 2 now names the element 3.
    olist_remove(list, 2);
    EXPECT_EQ(ints(list), "[2]");
    // A null list is ignored without raising an error, whatever the position.
    olist_remove(nullptr, 1);
    EXPECT_EQ(math_error, nullptr);
    olist_free(list);
}

TEST_F(OlistTest, copies_share_elements)
{
    olist *list = int_list({7, 8});
    object *first = olist_get(list, 1);
    olist *copy = olist_copy(list);
    olist *tail = olist_tail(list);
    EXPECT_EQ(olist_get(copy, 1), first);
    // Held by list and copy. The tail starts at the second element and adds nothing to this count.
    EXPECT_EQ(first->refcount, 2);
    EXPECT_EQ(ints(tail), "[8]");
    olist_free(list);
    olist_free(copy);
    olist_free(tail);
}

// olist_concat takes over both arguments. The element 3 still has count 1 because its reference
// moved instead of being duplicated, so only the result is freed and a and b must not be freed
// again.
TEST_F(OlistTest, concat_moves_the_references)
{
    olist *a = int_list({1, 2}), *b = int_list({3});
    object *three = olist_get(b, 1);
    olist *both = olist_concat(a, b);
    EXPECT_EQ(ints(both), "[1,2,3]");
    EXPECT_EQ(three->refcount, 1);
    olist_free(both);
}

static object *list_value(std::initializer_list<int> values) { return object_new_list(int_list(values)); }

// Two values times three give 2 * 3 = 6 tuples. The input is only read, so it is freed separately
// from the result.
TEST_F(OlistTest, cartesian_product_varies_the_last_list_fastest)
{
    olist *lists = olist_new(2);
    olist_put(lists, 1, list_value({1, 2}));
    olist_put(lists, 2, list_value({3, 4, 5}));
    olist *tuples = olist_cartesian(lists);
    EXPECT_EQ(ints(tuples), "[[1,3],[1,4],[1,5],[2,3],[2,4],[2,5]]");
    olist_free(tuples);
    olist_free(lists);
}

TEST_F(OlistTest, cartesian_product_edge_cases)
{
    olist *with_empty = olist_new(2);
    olist_put(with_empty, 1, list_value({1, 2}));
    olist_put(with_empty, 2, list_value({}));
    // A factor without elements gives 2 * 0 = 0 tuples: an empty list, which callers can tell from
    // the null that marks an error.
    olist *none = olist_cartesian(with_empty);
    EXPECT_EQ(ints(none), "[]");
    olist_free(none);
    olist_free(with_empty);

    /* 65536 * 65536 tuples cannot be counted in 32 bits */
    olist *huge = olist_new(2);
    olist_put(huge, 1, object_new_list(olist_fill(65536, int_one)));
    olist_put(huge, 2, object_new_list(olist_fill(65536, int_one)));
    // The product is 2^32, which cut to 32 bits would be 0 and look like the empty product above.
    // It has to be refused instead.
    EXPECT_EQ(olist_cartesian(huge), nullptr);
    EXPECT_EQ(take_pending_error().code, "TOO_BIG");
    olist_free(huge);

    olist *not_lists = olist_new(1);
    olist_put(not_lists, 1, object_new_int(1));
    EXPECT_EQ(olist_cartesian(not_lists), nullptr);
    EXPECT_EQ(take_pending_error().code, "EXPECTED");
    olist_free(not_lists);
}

TEST_F(OlistTest, matrices_of_fresh_rows)
{
    olist *m = matrix_new_filled(2, 3, int_zero);
    EXPECT_EQ(ints(m), "[[0,0,0],[0,0,0]]");
    // Each row is a list of its own, so changing one row cannot change another.
    EXPECT_NE(olist_get(m, 1)->value, olist_get(m, 2)->value);
    olist_free(m);
    olist *empty_rows = olist_of_olists(2, 1);
    EXPECT_EQ(((olist *)olist_get(empty_rows, 2)->value)->count, 1);
    olist_free(empty_rows);
}

TEST_F(OlistTest, weights_are_read_from_integer_lists)
{
    ring *r = ring_new("W", 2, 0, ring_q, nullptr, nullptr, 1, 1);
    r->nvars = 3;   /* the indeterminates themselves do not matter here */
    olist *two = int_list({1, 2});
    EXPECT_EQ(weights_from_list(two, r), nullptr);
    pending_error e = take_pending_error();
    EXPECT_EQ(e.code, "BAD_PARAMS_NUM");
    EXPECT_EQ(e.detail, ": wanted a list of 3 weights but found 2.");

    olist *with_zero = int_list({1, 0, 2});
    EXPECT_EQ(weights_positive_from_list(with_zero, r), nullptr);
    EXPECT_EQ(take_pending_error().code, "BAD_WEIGHTS");
    // The returned pointer lies one int past the start of its block. Entries -1 and 0 both hold 3
    // here, and the weights 1, 0, 2 follow at 1 to 3, so weights[2] is the zero.
    int *weights = weights_from_list(with_zero, r);   /* any integers outside row 1 */
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights[-1], 3);
    EXPECT_EQ(weights[0], 3);
    EXPECT_EQ(weights[2], 0);
    EXPECT_EQ(olist_get(with_zero, 1)->refcount, 1);   /* the list keeps its elements */
    // The block is 2 leading entries plus 3 weights, 5 ints, and has to be freed from its true
    // start at weights - 1.
    rum_free(5 * sizeof(int), weights - 1);

    olist *text = olist_new(3);
    // The text "1" is not read as a number: the elements must already be integers.
    for (int i = 1; i <= 3; i++) olist_put(text, i, make_string("1"));
    EXPECT_EQ(weights_from_list(text, r), nullptr);
    EXPECT_EQ(take_pending_error().code, "CANNOT_CAST");
    for (olist *l : {two, with_zero, text}) olist_free(l);
    ring_release(r);
}
