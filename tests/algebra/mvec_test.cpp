// Module vectors and shift lists: leading terms under both module orders, sums, shifts and printing.
#include "tests/algebra/vector_fixture.h"

#include "interp/lang/node.h"

// Checks module vectors, whose components are polynomials over the fixture's ring r, and the shift
// lists attached to them. Tests build small vectors, apply an operation and compare the components
// as text, separated by bars, with positions counted from 0. A shift list is counted by reference
// and can be shared by several vectors, so tests compare list pointers and the count as well as
// contents. The module order is a field of the ring, read when a leading term is sought, so a test
// can switch it between calls.
TEST_F(Vectors, LeadingTermUnderBothModuleOrders)
{
    /* components 1 and 3 have the equal leading power product x; 0 has y */
    mvec *v = vec({{{1, {0, 1}}}, {{2, {1, 0}}}, {}, {{5, {1, 0}}, {1, {0, 0}}}});
    mvec *zero = mvec_zero(3);
    struct { int module_order; const mvec *v; int pos; const char *lt; } cases[] = {
        {1, v, 1, "2*[1,0]"},      /* ToPos: the lowest position wins the tie */
        {2, v, 0, "1*[0,1]"},      /* PosTo: the first non-zero component */
        {1, zero, 0, nullptr},
        {2, zero, 0, nullptr},
    };
    for (auto c : cases) {
        r->module_order = c.module_order;
        // Starts at -1 so that the check proves the position is written, even for the zero vector,
        // which reports 0.
        int pos = -1;
        term *t = mvec_leading_term(c.v, &pos, r);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(mvec_leading_pos(c.v, r), c.pos);
        if (!c.lt) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(show(t, r), c.lt);
        // The term is the caller's own copy; v stays whole for the next case.
        term_free(t, r);
    }
    // The loop ends with order 2; the checks below expect position 1, which only order 1 gives.
    r->module_order = 1;
    coeff c = mvec_leading_coeff(zero, r);
    EXPECT_TRUE(coeff_is_zero(c, r));
    coeff_free(&c, r);
    // The zero vector still gives a unit vector: 1 at position 0.
    mvec *unit = mvec_leading_unit(zero, r);
    EXPECT_EQ(text(unit), "1*[0,0] | 0 | 0");
    // The leading unit keeps the power product x and its position but has coefficient 1 in place
    // of 2.
    mvec *lead = mvec_leading_unit(v, r);
    EXPECT_EQ(text(lead), "0 | 1*[1,0] | 0 | 0");
    int pos = 0;
    // Unlike the calls above, this one takes the term out of v: component 1 was only 2x and
    // becomes 0.
    term *popped = mvec_pop_leading_term(v, &pos, r);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(popped->next, nullptr);
    EXPECT_EQ(text(v), "1*[0,1] | 0 | 0 | 5*[1,0] + 1*[0,0]");
    term_free(popped, r);
    for (mvec *w : {v, zero, unit, lead}) mvec_free(w, r);
}

TEST_F(Vectors, SumsOfDifferentLengthsTakeTheLongerShifts)
{
    mvec *a = vec({{{1, {1, 0}}}, {{1, {0, 1}}}});
    mvec *b = vec({{{-1, {1, 0}}}, {{1, {0, 0}}}, {{3, {0, 2}}}});
    shift_list *shifts = shift_list_new(3);
    // These shifts are all the power product 1, so attaching them leaves the components as they
    // were.
    for (int i = 0; i < 3; i++) shifts->items[i] = pp_new(2);
    mvec_set_shifts(b, shifts, r);
    shift_list_release(shifts);
    mvec *sum = mvec_add(a, b, r);
    EXPECT_EQ(text(sum), "0 | 1*[0,1] + 1*[0,0] | 3*[0,2]");
    EXPECT_EQ(sum->shifts, b->shifts);
    // The test has given up its own reference, so the two holders are b and the sum.
    EXPECT_EQ(b->shifts->refcount, 2);
    // The addition uses up both arguments, so it gets copies; a and b are still needed below.
    mvec *taken = mvec_add_take(mvec_copy(a, r), mvec_copy(b, r), r);
    EXPECT_TRUE(mvec_equal(taken, sum, r));
    mvec *diff = mvec_sub(b, b, r);
    EXPECT_TRUE(mvec_is_zero(diff));
    for (mvec *w : {a, b, sum, taken, diff}) mvec_free(w, r);
}

TEST_F(Vectors, ShiftListsGrowAndCompare)
{
    shift_list *absent = nullptr, *ints = shift_list_new(-2);
    ints->items[0] = pp_new(2);
    ints->items[1] = pp_new(2);
    shift_list_grow(ints);
    // Growing keeps the negative sign that marks integer shifts, and the new slot is empty until
    // it is filled.
    EXPECT_EQ(ints->count, -3);
    EXPECT_EQ(ints->items[2], nullptr);
    ints->items[2] = pp_new(2);
    int *x = test_pp({1, 0});
    // Appending to a null list creates it, with a positive count because the shift is a power
    // product.
    shift_list_append_pp(&absent, x);
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->count, 1);
    EXPECT_NE(absent->items[0], x);   /* a copy */
    EXPECT_TRUE(shift_list_equal(nullptr, nullptr));
    EXPECT_FALSE(shift_list_equal(absent, nullptr));
    EXPECT_FALSE(shift_list_equal(absent, ints));
    // A separate list with equal contents: equality goes by the entries, not by the pointer.
    shift_list *same = shift_list_new(1);
    same->items[0] = pp_copy(x);
    EXPECT_TRUE(shift_list_equal(absent, same));
    for (shift_list *l : {absent, ints, same}) shift_list_release(l);
    pp_free(x);
}

/* An integer shift 2 on a component of degree 3: stored at weighted degree 1, printed
 * unshifted, and the vector is the same after printing. */
TEST_F(Vectors, ShiftedVectorPrintsUnshiftedAndStaysUnchanged)
{
    mvec *v = vec({{{1, {3, 0}}}, {{1, {0, 1}}}});
    shift_list *shifts = shift_list_new(-2);
    shifts->items[0] = pp_new(2);
    shifts->items[0][1] = shifts->items[0][0] = -2;   /* integer shift 2: x^-2 */
    shifts->items[1] = pp_new(2);
    mvec_set_shifts(v, shifts, r);
    // Attaching the shifts multiplied x^3 by the stored x^-2, which leaves x.
    EXPECT_EQ(poly_deg(v->comps[0]), 1);
    mvec *before = mvec_copy(v, r);
    node *printed = mvec_to_tree(v, r);
    node *unshifted_list = mvec_to_list_tree(v, r);
    EXPECT_TRUE(mvec_equal(v, before, r));
    EXPECT_EQ(text(v), "1*[1,0] | 1*[0,1]");
    // Entries are numbered from 1 here, and the sign is turned back: the stored -2 prints as 2.
    node *entry = shift_list_entry_node(shifts, 1, r);
    EXPECT_STREQ(entry->text, "2");
    poly *f = poly_copy(v->comps[0], r);
    // Component 1 is comps[0]; removing its shift takes x back to x^3.
    mvec_unshift_poly(&f, v, 1, r);
    EXPECT_EQ(show(f, r), "1*[3,0]");
    /* the printed component is x^3 again */
    mvec *reread = mvec_alloc(2);
    reread->comps[0] = poly_from_node(unshifted_list->children[0], r);
    EXPECT_EQ(show(reread->comps[0], r), "1*[3,0]");
    poly_free(f, r);
    shift_list_release(shifts);
    for (node *n : {printed, unshifted_list, entry}) node_free(n);
    for (mvec *w : {v, before, reread}) mvec_free(w, r);
}

TEST_F(Vectors, GrowingKeepsComponentsAndSharesTheNewShifts)
{
    mvec *v = vec({{{1, {1, 0}}}});
    shift_list *shifts = shift_list_new(3);
    for (int i = 0; i < 3; i++) shifts->items[i] = pp_new(2);
    mvec_grow(v, 3, shifts);
    EXPECT_EQ(v->ncomps, 3);
    EXPECT_EQ(text(v), "1*[1,0] | 0 | 0");
    EXPECT_EQ(v->shifts, shifts);
    mvec_grow(v, 2, nullptr);   /* never shrinks */
    EXPECT_EQ(v->ncomps, 3);
    mvec *big = mvec_alloc(250);   /* component array from the heap */
    mvec_grow(big, 260, nullptr);
    big->comps[259] = mk(r, {{1, {0, 1}}});
    EXPECT_EQ(mvec_leading_pos(big, r), 259);
    // The 259 zero components do not count against homogeneity; only y has a degree.
    EXPECT_TRUE(polys_are_homog_same_degree(big));
    mvec_free(big, r);
    shift_list_release(shifts);
    mvec_free(v, r);
}

/* A position past the components enlarges the vector instead of writing outside it. */
TEST_F(Vectors, PositionsPastTheEndEnlargeTheVector)
{
    // Position 3 counts from 0 and needs four components, so the requested length 2 is raised to
    // 4.
    mvec *v = mvec_from_poly_at(mk(r, {{1, {1, 0}}}), 3, 2);
    EXPECT_EQ(v->ncomps, 4);
    EXPECT_EQ(text(v), "0 | 0 | 0 | 1*[1,0]");
    mvec_add_term_at(v, term_new(coeff_one(r), pp_new(2)), 5, r);
    EXPECT_EQ(v->ncomps, 6);
    EXPECT_EQ(text(v), "0 | 0 | 0 | 1*[1,0] | 0 | 1*[0,0]");
    shift_list *shifts = shift_list_new(-1);
    shifts->items[0] = pp_new(2);
    // Entry 2 lies past the single shift and reads as shift 0.
    node *outside = shift_list_entry_node(shifts, 2, r);
    EXPECT_STREQ(outside->text, "0");
    node_free(outside);
    shift_list_release(shifts);
    mvec_free(v, r);
}
