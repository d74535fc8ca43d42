// Tests of the promotion relation and of the common ring of composite values.
#include "tests/interp/values/value_fixture.h"

#include "interp/values/promote.h"

using PromoteTest = Values;

// The relation covers real conversions only: a type does not promote to itself, and an unknown
// code such as 99 gives 0. It is no strict ordering either, as STRING and DEVICE promote to each
// other.
TEST_F(PromoteTest, implicit_conversions)
{
    struct { int from, to, expected; } cases[] = {
        {OBJ_INT, OBJ_RAT, 1},       {OBJ_BIGINT, OBJ_RAT, 1},    {OBJ_RAT, OBJ_INT, 0},
        {OBJ_RAT, OBJ_BIGINT, 0},    {OBJ_POLY, OBJ_COEFF, 0},    {OBJ_COEFF, OBJ_POLY, 1},
        {OBJ_INT, OBJ_BIGINT, 1},    {OBJ_BIGINT, OBJ_INT, 0},    {OBJ_INT, OBJ_ZMOD, 1},
        {OBJ_ZMOD, OBJ_INT, 0},      {OBJ_POLY, OBJ_RATFUN, 1},   {OBJ_IDEAL, OBJ_MODULE, 1},
        {OBJ_MODULE, OBJ_IDEAL, 0},  {OBJ_STRING, OBJ_DEVICE, 1}, {OBJ_DEVICE, OBJ_STRING, 1},
        {OBJ_INT, OBJ_INT, 0},       {OBJ_FUNCTION, OBJ_STRING, 0}, {OBJ_INT, 99, 0},
        {OBJ_ZMOD, OBJ_RATFUN, 1},   {OBJ_LIST, OBJ_MAT, 0},
    };
    // The numeric codes are printed too because names are ambiguous: INT and BIGINT are both
    // called "INT", and 99 has no name.
    for (const auto &c : cases)
        EXPECT_EQ(object_can_promote(c.from, c.to), c.expected)
            << object_type_name(c.from) << " " << c.from << " to " << c.to;
}

// Supplies two distinct rings, r and s, to be told apart by pointer. The fixture keeps one
// reference to each, and every value from poly_in adds its own, which the test gives back by
// releasing the value.
class CommonRingTest : public Values {
protected:
    ring *r = nullptr, *s = nullptr;
    void SetUp() override
    {
        // Has to come first: on first use it runs rings_init, before any ring is made here.
        Values::SetUp();
        r = ring_new("R", 2, 0, ring_q, nullptr, nullptr, 1, 1);
        s = ring_new("S", 2, 7, nullptr, nullptr, nullptr, 1, 1);
    }
    void TearDown() override
    {
        ring_release(r);
        ring_release(s);
        Values::TearDown();
    }
    // The polynomial itself may be null, since only the ring of the value matters to these tests.
    object *poly_in(ring *in) { return object_new_poly(nullptr, in); }
};

TEST_F(CommonRingTest, values_without_rings_agree)
{
    object *plain = make_list({object_new_int(1), make_string("x")});
    // Starts at a real ring to show that the call overwrites it with null when no value has one.
    ring *found = r;
    EXPECT_EQ(object_common_ring(plain, &found), 1);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(object_find_ring(plain), nullptr);
    object_release(plain);
    object *empty = make_list({});
    EXPECT_EQ(object_common_ring(empty, &found), 1);
    EXPECT_EQ(found, nullptr);
    object_release(empty);
}

// The search goes down through lists within lists and through the fields of records. Plain values
// such as the integer 1 are passed over and do not count as a disagreement.
TEST_F(CommonRingTest, nested_values_of_one_ring)
{
    object *list = make_list({object_new_int(1), poly_in(r), make_list({poly_in(r)})});
    ring *found = nullptr;
    EXPECT_EQ(object_common_ring(list, &found), 1);
    EXPECT_EQ(found, r);
    EXPECT_EQ(object_find_ring(list), r);
    object_release(list);

    named_list fields = env_new();
    record_set_field_take(&fields, "p", poly_in(r));
    record_set_field_take(&fields, "l", make_list({poly_in(r)}));
    object *record = object_new_record(fields);
    EXPECT_EQ(object_common_ring(record, &found), 1);
    EXPECT_EQ(found, r);
    object_release(record);
}

TEST_F(CommonRingTest, two_rings_disagree)
{
    object *list = make_list({poly_in(r), make_list({poly_in(s)})});
    ring *found = nullptr;
    EXPECT_EQ(object_common_ring(list, &found), 0);
    // On disagreement found still holds the first ring met, so a caller must test the return value
    // and not found.
    EXPECT_EQ(found, r);
    EXPECT_EQ(object_rings_agree(list), 0);
    object_release(list);
}

TEST_F(CommonRingTest, a_ring_value_has_no_ring_of_its_own)
{
    // The ring is this value's payload, not a ring it depends on. ring_ref supplies the reference
    // that the value gives up on release, leaving the fixture's own for TearDown.
    object *value = object_new_ring(ring_ref(r));
    EXPECT_EQ(object_find_ring(value), nullptr);
    object_release(value);
}
