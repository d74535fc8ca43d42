// Tests of named lists: order, lookup, replacement, removal, renaming and unique names.
#include "tests/interp/values/value_fixture.h"

#include <cstring>

using NamedListTest = Values;

// Joins the names in list order, each followed by a space. The walk starts at next because the
// head carries no field of its own.
static std::string names(named_list list)
{
    std::string s;
    for (named_list_entry *e = list->next; e; e = e->next) s += std::string(e->name) + " ";
    return s;
}

// Does the same for a list of strings and frees it, so a fresh result can be passed straight in.
static std::string listed(olist *fields)
{
    std::string s;
    for (int i = 1; i <= fields->count; i++) s += std::string((char *)olist_get(fields, i)->value) + " ";
    olist_free(fields);
    return s;
}

TEST_F(NamedListTest, fields_are_kept_in_name_order_and_hidden_ones_not_listed)
{
    named_list r = env_new();
    // b is set before a, so the order checked below comes from the names and not from the calls.
    // The underscore sorts before small letters.
    record_set_field_take(&r, "b", object_new_int(2));
    record_set_field_take(&r, "a", object_new_int(1));
    record_set_field_take(&r, "_c", object_new_int(3));
    EXPECT_EQ(names(r), "_c a b ");
    EXPECT_EQ(listed(env_field_names(r)), "a b ");
    // A leading underscore only keeps a field out of the listing: it is still found by name and
    // still counted. env_get returns a reference that must be released.
    object *hidden = env_get(r, "_c");
    EXPECT_EQ(hidden->value, 3);
    object_release(hidden);
    EXPECT_EQ(env_count(r), 3);
    env_free(r);
}

TEST_F(NamedListTest, setting_an_existing_field_keeps_its_slot)
{
    named_list r = env_new();
    // env_add makes the entry with null_object in it and returns the address of its slot.
    object **slot = env_add(&r, "x");
    EXPECT_EQ(*slot, null_object);
    object *five = object_new_int(5);
    env_set(&r, "x", five);
    // The slot stays at the same address when its value is replaced, so a pointer to it remains
    // good.
    EXPECT_EQ(env_find_slot(r, "x"), slot);
    EXPECT_EQ(*slot, five);
    EXPECT_EQ(five->refcount, 2);   /* the caller keeps its own reference */
    object_release(five);
    // Setting a field that does not exist is silently ignored; no entry is made.
    env_set_existing(r, "absent", int_one);
    EXPECT_EQ(env_find(r, "absent"), nullptr);
    env_free(r);
}

TEST_F(NamedListTest, lookups)
{
    named_list r = env_new();
    env_add(&r, "empty");
    // A missing field gives a null pointer, an empty one gives null_object, so callers can tell
    // them apart.
    EXPECT_EQ(env_get(r, "missing"), nullptr);
    EXPECT_EQ(env_get(r, nullptr), nullptr);
    int before = null_object->refcount;
    object *value = env_get(r, "empty");
    EXPECT_EQ(value, null_object);
    // Even the common null_object is counted, so this result needs its release like any other.
    EXPECT_EQ(null_object->refcount, before + 1);
    object_release(value);
    // -1 tells the absence of a list from an empty list.
    EXPECT_EQ(env_count(nullptr), -1);
    env_free(r);
}

TEST_F(NamedListTest, insert_replaces_an_entry_of_the_same_name)
{
    named_list r = env_new();
    record_set_field_take(&r, "k", make_string("old"));
    named_list_entry *e = entry_new("k");
    object_slot_assign(e->slot, int_one);
    // The old entry gives way to e, so the count stays at 1 and the name is never held twice. From
    // here e belongs to the list.
    env_insert(&r, "k", e);
    EXPECT_EQ(env_count(r), 1);
    EXPECT_EQ(*env_find_slot(r, "k"), int_one);
    env_free(r);
}

TEST_F(NamedListTest, remove_and_rename)
{
    named_list r = env_new();
    for (const char *name : {"R", "R#0", "S"}) record_set_field_take(&r, name, object_new_int(1));
    // Removing an unknown or null name leaves the list as it was.
    env_remove(&r, "missing");
    env_remove(&r, nullptr);
    /* renaming keeps the name order, so the older unique name stays findable */
    env_rename(&r, "R", "R#1");
    // R stood first, being the start of the other names; as R#1 it has to move behind R#0.
    EXPECT_EQ(names(r), "R#0 R#1 S ");
    EXPECT_NE(env_find(r, "R#0"), nullptr);
    env_remove(&r, "R#0");
    env_remove(&r, "R#1");
    EXPECT_EQ(names(r), "S ");
    env_free(r);
}

TEST_F(NamedListTest, copies_share_values_but_not_fields)
{
    named_list r = env_new();
    record_set_field_take(&r, "a", object_new_int(1));
    named_list copy = env_copy(r);
    // Both lists refer to the same object, but each through an entry of its own.
    EXPECT_EQ(*env_find_slot(copy, "a"), *env_find_slot(r, "a"));
    // Replaces the reference in the entry of the copy; the shared object itself is not written to,
    // so r still reads 1.
    record_set_field_take(&copy, "a", object_new_int(5));
    EXPECT_EQ((*env_find_slot(r, "a"))->value, 1);
    EXPECT_EQ(env_copy(nullptr), nullptr);
    env_free(r);
    env_free(copy);
}

TEST_F(NamedListTest, unique_names_count_up)
{
    char *first = name_make_unique("R");
    char *second = name_make_unique("R");
    ASSERT_EQ(strncmp(first, "R#", 2), 0);
    // Skips "R#" and compares the numbers with each other, not with fixed values, since names made
    // earlier may have moved the counter on.
    EXPECT_EQ(atoi(second + 2), atoi(first + 2) + 1);
    string_free(first);
    string_free(second);
}

TEST_F(NamedListTest, fields_with_values_are_name_value_pairs)
{
    named_list r = env_new();
    record_set_field_take(&r, "b", object_new_int(2));
    record_set_field_take(&r, "_h", object_new_int(0));
    olist *pairs = env_fields_with_values(r);
    ASSERT_EQ(pairs->count, 1);
    // Borrowed from pairs and freed along with it. The name comes first, then the value.
    olist *pair = (olist *)olist_get(pairs, 1)->value;
    EXPECT_STREQ((char *)olist_get(pair, 1)->value, "b");
    EXPECT_EQ(olist_get(pair, 2)->value, 2);
    olist_free(pairs);
    env_free(r);
}

TEST_F(NamedListTest, memories_are_linked_as_records)
{
    object **memory = env_find_slot(global_memory, "MEMORY");
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ((*memory)->type, OBJ_RECORD);
    // The record holds memory_record itself, not a copy, so a change made through either is seen
    // through both. The same goes for ENV and ring_env below.
    EXPECT_EQ((named_list)(*memory)->value, memory_record);
    for (const char *field : {"DEV", "ENV", "PKG", "ERR"})
        EXPECT_EQ((*env_find_slot(memory_record, field))->type, OBJ_RECORD) << field;
    EXPECT_EQ((named_list)(*env_find_slot(memory_record, "ENV"))->value, ring_env);
    EXPECT_NE(env_find(ring_env, "Z"), nullptr);
    EXPECT_NE(env_find(ring_env, "Q"), nullptr);
    EXPECT_EQ(env_find(ring_env, "ShZ"), nullptr);
}

/* The variables made again after memory is given back: fresh entries in the same order with
 * the same names and values; a value only its entry holds gets a fresh record (its tag and
 * payload go with it), a shared one stays where it is. */
TEST_F(NamedListTest, renewed_entries_keep_names_order_and_values)
{
    named_list r = env_new();
    object *shared = object_new_int(7);
    // Unlike the setter ending in _take, env_set adds a reference, so this value has two holders
    // when the entries are renewed.
    env_set(&r, "b", shared);
    record_set_field_take(&r, "a", object_new_string(string_dup("alone")));
    object *tagged = object_new(OBJ_INT, "Tag", nullptr);
    object_set_value(tagged, 3);
    record_set_field_take(&r, "c", tagged);
    named_list_entry *entries[3];
    object *values[3];
    int i = 0;
    // Notes the old addresses for comparison only: the old entries must not be read after the
    // renewal.
    for (named_list_entry *e = r->next; e; e = e->next, i++) {
        entries[i] = e;
        values[i] = *e->slot;
    }
    // The result is the number of entries made again.
    EXPECT_EQ(env_renew(&r), 3);
    EXPECT_EQ(names(r), "a b c ");
    i = 0;
    // The order is unchanged, so position i is the same field before and after.
    for (named_list_entry *e = r->next; e; e = e->next, i++) EXPECT_NE(e, entries[i]);
    object *a = *env_find_slot(r, "a"), *b = *env_find_slot(r, "b"), *c = *env_find_slot(r, "c");
    EXPECT_NE(a, values[0]);
    EXPECT_STREQ((const char *)a->value, "alone");
    // The payload moved into the fresh record, which only the entry holds.
    EXPECT_EQ(a->refcount, 1);
    EXPECT_EQ(b, shared);
    // One reference is held by shared, the other by the new entry; the renewal neither lost nor
    // added one.
    EXPECT_EQ(b->refcount, 2);
    EXPECT_NE(c, values[2]);
    EXPECT_EQ(c->value, 3);
    EXPECT_STREQ(c->tag, "Tag");
    object_release(shared);
    env_free(r);
}
