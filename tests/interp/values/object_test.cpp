// Tests of the value record: type names, shared values, reference counting, normalisation.
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "algebra/bignum.h"
#include "interp/base/interrupt.h"
#include "interp/base/pool.h"
#include "interp/base/release_later.h"
#include "interp/ops/ops.h"
#include "tests/interp/base/live_bytes.h"
#include "tests/interp/base/refused_in_turn.h"
#include "tests/interp/values/value_fixture.h"

using ObjectTest = Values;

TEST_F(ObjectTest, type_names_treat_both_integers_alike)
{
    EXPECT_STREQ(object_type_name(OBJ_INT), "INT");
    EXPECT_STREQ(object_type_name(OBJ_BIGINT), "INT");
    EXPECT_STREQ(object_type_name(OBJ_VLIST), "???");
    EXPECT_STREQ(object_type_name(OBJ_UNUSED26), "???");
    EXPECT_STREQ(object_type_name(28), "???");
    EXPECT_STREQ(object_type_name(-1), "???");
    EXPECT_STREQ(object_type_name(OBJ_FUNCTION), "FUNCTION");
}

TEST_F(ObjectTest, shared_values_are_told_apart_by_identity)
{
    EXPECT_EQ(null_object->type, OBJ_NULL);
    EXPECT_EQ(return_marker->type, OBJ_NULL);
    EXPECT_NE(null_object, return_marker);
    EXPECT_EQ(break_marker->type, OBJ_CTERM);
    EXPECT_EQ(int_zero->type, OBJ_INT);
    EXPECT_EQ(int_zero->value, 0);
    EXPECT_EQ(int_one->value, 1);
    int before = null_object->refcount;
    object_release(object_ref(null_object));
    EXPECT_EQ(null_object->refcount, before);
}

TEST_F(ObjectTest, release_frees_at_zero_and_ignores_null)
{
    object *s = make_string("text");
    EXPECT_EQ(s->refcount, 1);
    object_ref(s);
    object_release(s);
    EXPECT_EQ(s->refcount, 1);
    EXPECT_STREQ((char *)s->value, "text");
    object_release(s);       /* freed: AddressSanitizer reports any later use or leak */
    object_release(nullptr);
    object_free(nullptr);
}

TEST_F(ObjectTest, freeing_a_referenced_object_leaves_it_alive)
{
    object *s = make_string("alive");
    object_free(s);          /* count 1: refused with an internal-error message */
    EXPECT_STREQ((char *)s->value, "alive");
    object_release(s);
}

TEST_F(ObjectTest, refused_type_codes_give_null_and_internal)
{
    for (int code : {(int)OBJ_TAGGED, (int)OBJ_UNUSED26, 28, 99}) {
        SCOPED_TRACE(code);
        object *obj = object_new(code, nullptr, nullptr);
        EXPECT_EQ(obj->type, OBJ_NULL);
        EXPECT_EQ(obj->value, 0);
        pending_error e = take_pending_error();
        EXPECT_EQ(e.code, "INTERNAL");
        EXPECT_EQ(e.detail, "[object_set_value]");
        object_release(obj);
    }
}

TEST_F(ObjectTest, duplicate_shares_list_elements)
{
    object *item = make_string("shared");
    object *list = make_list({item});
    object *copy = object_duplicate(list);
    EXPECT_NE(copy->value, list->value);
    EXPECT_EQ(olist_get((olist *)copy->value, 1), item);
    EXPECT_EQ(item->refcount, 2);
    object_release(list);
    EXPECT_EQ(item->refcount, 1);
    object_release(copy);
}

TEST_F(ObjectTest, duplicate_of_counted_payloads_raises_their_count)
{
    ring *r = ring_new("Dup", 1, 7, nullptr, nullptr, nullptr, 0, 1);
    object *value = object_new_ring(r);
    object *copy = object_duplicate(value);
    EXPECT_EQ(copy->value, value->value);
    EXPECT_EQ(r->refcount, 2);
    object_release(value);
    object_release(copy);    /* the ring goes with its last holder */
}

TEST_F(ObjectTest, duplicate_keeps_tag_and_copies_big_numbers)
{
    object *n = make_bigint("123456789012345678901234567890");
    n->tag = string_dup("money");
    object *copy = object_duplicate(n);
    EXPECT_STREQ(copy->tag, "money");
    EXPECT_NE(copy->value, n->value);
    EXPECT_EQ(mpz_cmp((mpz_ptr)copy->value, (mpz_ptr)n->value), 0);
    EXPECT_TRUE(object_same_tag(n, copy));
    object_release(n);
    object_release(copy);
}

TEST_F(ObjectTest, same_tag)
{
    object *plain = object_new_int(1), *a = object_new_int(1), *b = object_new_int(1);
    a->tag = string_dup("t");
    b->tag = string_dup("t");
    EXPECT_FALSE(object_same_tag(plain, a));
    EXPECT_TRUE(object_same_tag(a, b));
    EXPECT_TRUE(object_same_tag(plain, plain));
    string_free(b->tag);
    b->tag = string_dup("u");
    EXPECT_FALSE(object_same_tag(a, b));
    for (object *o : {plain, a, b}) object_release(o);
}

TEST_F(ObjectTest, clear_empties_the_record_and_keeps_the_ring)
{
    ring *r = ring_new("Clear", 1, 7, nullptr, nullptr, nullptr, 0, 1);
    object *c = object_new_coeff(3, r);
    c->tag = string_dup("t");
    object_clear(c);
    EXPECT_EQ(c->type, OBJ_NULL);
    EXPECT_EQ(c->tag, nullptr);
    EXPECT_EQ(c->ring, r);
    object_release(c);
    ring_release(r);
}

TEST_F(ObjectTest, ring_dependent_types_keep_their_ring)
{
    ring *r = ring_new("Keep", 2, 0, ring_q, nullptr, nullptr, 1, 1);
    object *p = object_new_poly(nullptr, r);
    object *s = object_new(OBJ_STRING, nullptr, r);
    EXPECT_EQ(p->ring, r);
    EXPECT_EQ(s->ring, nullptr);
    EXPECT_EQ(r->refcount, 2);
    object_release(p);
    object_release(s);
    EXPECT_EQ(r->refcount, 1);
    ring_release(r);
}

TEST_F(ObjectTest, last_holder_of_a_renamed_ring_frees_it)
{
    /* a ring defined by the user: ENV holds one reference, a value another */
    ring *r = ring_new("UserRing", 2, 7, nullptr, nullptr, nullptr, 1, 1);
    record_set_field_take(&ring_env, "UserRing", object_new_ring(r));
    object *p = object_new_poly(nullptr, r);
    env_remove(&ring_env, "UserRing");
    EXPECT_EQ(r->refcount, 1);
    object_release(p);       /* frees the ring: no leak under AddressSanitizer */
    EXPECT_EQ(env_find(ring_env, "UserRing"), nullptr);
}


TEST_F(ObjectTest, coefficients_normalize_to_plain_numbers)
{
    ring *zp = ring_new(nullptr, 1, 7, nullptr, nullptr, nullptr, 0, 1);
    object *c = object_new_coeff(5, zp);
    ring_release(zp);        /* the value holds the last reference */
    c = object_normalize_coeff(c);
    ASSERT_EQ(c->type, OBJ_ZMOD);
    EXPECT_EQ(c->ring, nullptr);
    EXPECT_EQ(((zpvalue *)c->value)->p, 7);
    EXPECT_EQ(((zpvalue *)c->value)->value, 5);
    object_release(c);

    object *q = object_new_coeff((coeff)bigrat_from_int(3), ring_q);
    q = object_normalize_coeff(q);
    EXPECT_EQ(q->type, OBJ_RAT);
    object_release(q);

    object *z = object_new_coeff((coeff)bigint_from_int(4), ring_z);
    object *other = object_ref(z);   /* shared: the other holder keeps its COEFF */
    z = object_normalize_coeff(z);
    EXPECT_EQ(z->type, OBJ_BIGINT);
    EXPECT_EQ(other->type, OBJ_COEFF);
    object_release(z);
    object_release(other);

    object *shz = object_normalize_coeff(object_new_coeff(9, ring_shz));
    EXPECT_EQ(shz->type, OBJ_INT);
    EXPECT_EQ(shz->value, 9);
    object_release(shz);
}

TEST_F(ObjectTest, simplify_turns_integral_rationals_into_integers)
{
    object *q = object_simplify(make_rat(4, 2));
    ASSERT_EQ(q->type, OBJ_BIGINT);
    EXPECT_EQ(mpz_get_si((mpz_ptr)q->value), 2);
    object_release(q);
    object *half = object_simplify(make_rat(1, 2));
    EXPECT_EQ(half->type, OBJ_RAT);
    object_release(half);
}

/* Refused at each request in turn: the argument is taken (freed when it was the last
 * reference), a shared one stays the whole rational it was, and nothing else is kept. */
TEST_F(ObjectTest, simplify_refused_takes_its_argument_and_keeps_nothing)
{
    for (int shared = 0; shared < 2; shared++) {
        SCOPED_TRACE(shared ? "shared" : "sole reference");
        object *other = shared ? make_rat(4, 2) : nullptr;
        for (long k = 1;; k++) {
            long before = live_bytes();
            object *q = shared ? object_ref(other) : make_rat(4, 2);
            mem_refuse_from(k);
            object *simple = nullptr;
            try {
                simple = object_simplify(q);
            } catch (const std::bad_alloc &) {
            }
            mem_refuse_from(0);
            mem_reserve_take();
            if (simple) {   /* no refusal came: done */
                EXPECT_EQ(simple->type, OBJ_BIGINT);
                object_release(simple);
                break;
            }
            EXPECT_EQ(live_bytes(), before) << "refused at " << k;
            if (shared) {
                EXPECT_EQ(other->refcount, 1);
                ASSERT_EQ(other->type, OBJ_RAT);
                EXPECT_EQ(mpq_cmp_si((mpq_ptr)other->value, 2, 1), 0);
            }
        }
        object_release(other);
    }
}

/* --- freeing while Ctrl-C is pending -------------------------------------------------- */

static void release_nothing(void *, void *) {}

/* Every slot of the release after the error taken: a release handed over now runs at once. */
static void take_every_release_slot(void)
{
    for (int i = 0; i < 1000; i++) release_later(release_nothing, nullptr, nullptr);
}

/* A list node of count literals, each holding a reference to value. */
static node *literals_holding(int count, object *value)
{
    std::vector<node *> children(count);
    for (node *&child : children) {
        child = node_literal("1");
        child->literal_value = object_ref(value);
    }
    return node_new(atom_list, count, children.data(), nullptr);
}

/* Freed while Ctrl-C is pending and with no slot left for later, a value of thousands of
 * values is freed there and then, all of it before the call returns.  Its queue once
 * joined itself again, whole, at each 4096 values freed: quadratic (a partial matrix of
 * 6000 rows took minutes), and what was left waited for some later free.  The values and
 * the literals hold a ring or a value each, whose count shows what is still held. */
TEST_F(ObjectTest, freeing_under_an_interruption_with_no_slot_left_frees_everything)
{
    enum { ENTRIES = 10000 };
    ring *r = ring_new("Held", 2, 0, ring_q, nullptr, nullptr, 1, 1);
    olist *list = olist_new(ENTRIES);
    for (int i = 1; i <= ENTRIES; i++) olist_put(list, i, object_new_poly(nullptr, r));
    object *shared = make_string("held by every literal");
    node *tree = literals_holding(ENTRIES, shared);
    take_every_release_slot();
    interrupt_flag = 1;
    object_release(object_new_list(list));
    node_free(tree);
    int ring_holders = r->refcount, literal_holders = shared->refcount;
    interrupt_flag = 0;
    object_release(make_string("frees what may still wait"));
    node_free(node_literal("the same for nodes"));
    release_later_run();
    EXPECT_EQ(ring_holders, 1);
    EXPECT_EQ(literal_holders, 1);
    ring_release(r);
    object_release(shared);
}

/* The digits of an integer value, machine or big. */
static std::string integer_text(const object *x)
{
    if (x->type == OBJ_INT) return std::to_string((int)x->value);
    mpz_srcptr z = (mpz_srcptr)x->value;
    std::string text(mpz_sizeinbase(z, 10) + 2, '\0');
    mpz_get_str(text.data(), 10, z);
    text.resize(std::strlen(text.c_str()));
    return text;
}

/* The makers of numbers and their values, refused at each request in turn: each takes what
 * it was given (freed with the rest of its work), the values it reads stay as they were,
 * and nothing is kept.  The value made once no request is refused is checked. */
TEST_F(ObjectTest, number_makers_refused_keep_nothing)
{
    const char *digits = "-123456789012345678901234567890123456789";
    object *big = make_bigint(digits);
    object *tagged = object_duplicate(big);
    tagged->tag = string_dup("money");
    object *seven = object_new_int(7), *minus_two = object_new_int(-2);
    mpz_srcptr z = (mpz_srcptr)big->value;
    struct maker_case {
        const char *name;
        std::function<object *()> make;
        std::string value;
    };
    const maker_case cases[] = {
        {"INT of a word", [] { return object_new_bigint(bigint_from_int(1234567890123L)); }, "1234567890123"},
        {"copy of a big INT", [=] { return object_new_bigint(bigint_copy(z)); }, digits},
        {"numerator of a rational", [=] { return object_new_bigint(bigint_from_bigrat(bigrat_new_from_mpz(z))); },
         digits},
        {"rational of an integer", [=] { return object_new_bigint(bigint_from_bigrat(bigrat_from_bigint(bigint_copy(z)))); },
         digits},
        {"duplicate of a tagged value", [=] { return object_duplicate(tagged); }, digits},
        {"sum of big INTs", [=] { return ops_add(big, big); }, "-246913578024691357802469135780246913578"},
        {"Div of machine INTs", [=] { return ops_div(seven, minus_two); }, "-3"},
    };
    for (const maker_case &c : cases) {
        SCOPED_TRACE(c.name);
        long refused;
        object *made = made_after_refusals(c.make, &refused);
        EXPECT_GT(refused, 0);
        EXPECT_EQ(integer_text(made), c.value);
        object_release(made);
    }
    EXPECT_EQ(integer_text(tagged), digits);
    EXPECT_STREQ(tagged->tag, "money");
    for (object *value : {big, tagged, seven, minus_two}) object_release(value);
}
