// Tests of the algebra's hooks into the operators: ring agreement, dispatch, the missing hooks.
#include "tests/interp/ops/ops_fixture.h"

/* A stand-in for a polynomial: the operators never look inside it. */
static object *fake_poly(ring *r)
{
    // The payload is null, so these values suit only operations that are refused early or hooks
    // that ignore their operands.
    return object_new(OBJ_POLY, nullptr, r);
}

// The result has nothing to do with the operands, so seeing 42i proves that the hook ran and its
// value was passed on.
static object *sum_is_42(object *, object *) { return object_new_int(42); }
static int     never_zero(const object *)     { return 0; }

TEST_F(Ops, polynomials_of_two_rings_are_refused_before_any_hook)
{
    object *f = fake_poly(ring_z), *g = fake_poly(ring_q);
    EXPECT_EQ(shown(ops_add(f, g)), "ERROR OBJS_OF_DIFF_RINGS");
    EXPECT_EQ(shown(ops_div(f, g)), "ERROR OBJS_OF_DIFF_RINGS");
    // For equality, different rings are an answer and not an error, unlike for the sum and
    // quotient above.
    EXPECT_FALSE(ops_equal(f, g));
    EXPECT_EQ(math_error, nullptr);
    /* equality says no; an order between two rings is refused */
    EXPECT_FALSE(ops_less(f, g));
    EXPECT_EQ(take_pending_error().code, "OBJS_OF_DIFF_RINGS");
    object_release(f);
    object_release(g);
}

TEST_F(Ops, registered_hooks_serve_their_type_and_missing_ones_say_so)
{
    // Hooks are registered for the whole program, so the former ones are kept and put back at the
    // end.
    const ops_type_hooks *before = ops_type(OBJ_POLY);
    object *f = fake_poly(ring_z), *g = fake_poly(ring_z);

    ops_register_type(OBJ_POLY, nullptr);
    EXPECT_EQ(shown(ops_add(f, g)), "ERROR UNAVAILABLE: sum of POLY");
    EXPECT_EQ(shown(ops_power(f, 2)), "ERROR UNAVAILABLE: power of POLY");

    // Hooks not named here are null. The table is static, so its address stays valid while it is
    // registered.
    static const ops_type_hooks fake = {.add = sum_is_42, .is_zero = never_zero};
    ops_register_type(OBJ_POLY, &fake);
    EXPECT_EQ(shown(ops_add(f, g)), "42i");
    // A type with hooks but none for this operation gives BAD_PARAMS, whereas a type without any
    // hooks gave UNAVAILABLE above.
    EXPECT_EQ(shown(ops_subtract(f, g)), "ERROR BAD_PARAMS: POLY-POLY");
    EXPECT_EQ(shown(ops_divide(f, g)), "ERROR BAD_PARAMS: POLY/POLY");

    ops_register_type(OBJ_POLY, before);
    object_release(f);
    object_release(g);
}

TEST_F(Ops, rings_have_no_sum_and_no_order)
{
    object *a = object_new_ring(ring_ref(ring_z)), *b = object_new_ring(ring_ref(ring_z));
    EXPECT_EQ(shown(ops_add(a, b)), "ERROR BAD_PARAMS: RING+RING");
    object *list = val("[1]");
    // The detail names both operand types around the operator, in the order they were given.
    EXPECT_EQ(shown(ops_divide(a, list)), "ERROR BAD_PARAMS: RING/LIST");
    object_release(list);
    EXPECT_FALSE(ops_less(a, b));
    EXPECT_EQ(take_pending_error().code, "CANNOT_COMPARE");
    object_release(a);
    object_release(b);
}
