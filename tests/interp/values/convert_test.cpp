// Tests of typed constructors, takers and casts: ownership, results and failure details.
#include "tests/interp/values/value_fixture.h"

#include "interp/io/device.h"

#include <climits>
#include <functional>

using ConvertTest = Values;

// object_new_integer picks the representation by range: what fits a machine int becomes OBJ_INT,
// the rest OBJ_BIGINT. INT_MIN is the lowest value that still fits. Cut to 32 bits, 4294967296
// (2^32) would read 0.
TEST_F(ConvertTest, integers_never_wrap)
{
    object *small = object_new_integer(INT_MIN);
    EXPECT_EQ(small->type, OBJ_INT);
    object *big = object_new_integer(4294967296LL);
    // This must stop the test on failure, because the next line reads value as a pointer to a big
    // integer, and a machine INT keeps its number there instead.
    ASSERT_EQ(big->type, OBJ_BIGINT);
    EXPECT_EQ(mpz_get_si((mpz_ptr)big->value), 4294967296L);
    // The cast comes before the addition: INT_MAX + 1 in plain int would overflow before the
    // constructor saw it.
    object *above = object_new_integer((long long)INT_MAX + 1);
    EXPECT_EQ(above->type, OBJ_BIGINT);
    for (object *o : {small, big, above}) object_release(o);
}

// The shared range runs from -1024 to 16383. Both ends are tried here, and the first number beyond
// each end in the second loop.
TEST_F(ConvertTest, small_big_integers_are_shared_and_their_payload_is_never_taken)
{
    for (long n : {-1024L, 0L, 5L, 16383L}) {
        object *a = object_new_bigint_word(n), *b = object_new_bigint_word(n);
        ASSERT_EQ(a, b);
        EXPECT_EQ(a->type, OBJ_BIGINT);
        EXPECT_GT(a->refcount, 2);   /* the table holds one more */
        // The taker uses up the reference a, so only b is released below. As other references
        // remain, the payload must be copied: for n = 5 the copy becomes 6 while b still reads 5.
        mpz_ptr taken = object_take_as_bigint(a);   /* a copy: b still reads n */
        mpz_add_ui(taken, taken, 1);
        EXPECT_EQ(mpz_get_si(taken), n + 1);
        EXPECT_EQ(mpz_get_si((mpz_ptr)b->value), n);
        bigint_free(taken);
        object_release(b);
    }
    // Outside the range each call makes an object of its own, held by the caller alone. The two
    // extremes of long also check that a whole word survives the conversion.
    for (long n : {-1025L, 16384L, LONG_MAX, LONG_MIN}) {
        object *fresh = object_new_bigint_word(n);
        EXPECT_EQ(fresh->refcount, 1);
        EXPECT_EQ(mpz_get_si((mpz_ptr)fresh->value), n);
        object_release(fresh);
    }
}

/* When memory is given back the table lets its values go, but for 0..255, made at start-up:
 * a value still held stays with its holder, and the number is shared anew when next met. */
TEST_F(ConvertTest, shared_big_integers_are_let_go_but_the_smallest)
{
    object_shared_bigints_init();
    // 255 and 256 lie on either side of the limit up to which the table keeps its values; -1 is
    // shared too, but not kept.
    object *kept = object_new_bigint_word(255), *dropped = object_new_bigint_word(256);
    object *negative = object_new_bigint_word(-1);
    object_shared_bigints_drop();
    object *kept_again = object_new_bigint_word(255), *made_again = object_new_bigint_word(256);
    EXPECT_EQ(kept_again, kept);
    // The addresses can be compared only because dropped is still held. Had it been freed, the new
    // object might have been given the same address.
    EXPECT_NE(made_again, dropped);
    EXPECT_EQ(dropped->refcount, 1);   /* its holder's alone: no longer shared */
    EXPECT_EQ(negative->refcount, 1);
    EXPECT_EQ(mpz_get_si((mpz_ptr)dropped->value), 256);
    EXPECT_EQ(mpz_get_si((mpz_ptr)made_again->value), 256);
    EXPECT_EQ(mpz_get_si((mpz_ptr)negative->value), -1);
    // kept and kept_again are one object with two references, so both releases are due.
    for (object *o : {kept, dropped, negative, kept_again, made_again}) object_release(o);
}

TEST_F(ConvertTest, bool_and_type_constructors)
{
    // Only a truth value makes a BOOL: 2 gives no object at all. The same number is what
    // object_take_bool returns for failure.
    EXPECT_EQ(object_new_bool(2), nullptr);
    object *t = object_new_bool(1);
    EXPECT_EQ(t->value, 1);
    object *int_type = object_new_type(OBJ_INT, nullptr);
    EXPECT_EQ(int_type->value, OBJ_BIGINT);   /* a TYPE never holds the machine INT */
    // A tag outweighs the type passed with it: although OBJ_LIST is asked for, the TYPE holds
    // OBJ_TAGGED and keeps the name.
    object *tagged = object_new_type(OBJ_LIST, "point");
    EXPECT_EQ(tagged->value, OBJ_TAGGED);
    EXPECT_STREQ(tagged->tag, "point");
    for (object *o : {t, int_type, tagged}) object_release(o);
}

// A taker uses up the reference it is given and returns a payload the caller must free. Whether
// that payload is moved or copied depends on the reference count of the object.
TEST_F(ConvertTest, taker_moves_the_only_reference_and_copies_a_shared_one)
{
    object *alone = make_string("mine");
    // The address is noted beforehand, since alone must not be read once the taker has used it up.
    const char *payload = (const char *)alone->value;
    char *moved = object_take_string(alone);
    EXPECT_EQ(moved, payload);
    string_free(moved);

    object *shared = make_string("ours");
    object *holder = object_ref(shared);
    char *copied = object_take_string(shared);
    EXPECT_NE(copied, (const char *)holder->value);
    EXPECT_STREQ(copied, "ours");
    EXPECT_STREQ((const char *)holder->value, "ours");
    // The count went from 1 to 2 with object_ref and back to 1 in the taker, which gave up the
    // reference it was passed.
    EXPECT_EQ(holder->refcount, 1);
    string_free(copied);
    object_release(holder);
}

// A ring carries its own count, apart from that of the object around it. Taking from a shared
// object therefore raises the ring's count instead of copying the ring.
TEST_F(ConvertTest, taker_of_a_counted_payload_raises_its_count_when_shared)
{
    ring *r = ring_new("Taken", 1, 5, nullptr, nullptr, nullptr, 0, 1);
    object *value = object_new_ring(r);
    object *holder = object_ref(value);
    EXPECT_EQ(object_take_ring(value), r);
    // One reference belongs to the object that holder keeps, the other to the caller, who gives it
    // back on the next line.
    EXPECT_EQ(r->refcount, 2);
    ring_release(r);
    EXPECT_EQ(object_take_ring(holder), r);   /* the only reference: moved */
    EXPECT_EQ(r->refcount, 1);
    ring_release(r);
}

// The result is a string even for an INT, so the caller can use it without a null test, and must
// free it like any other.
TEST_F(ConvertTest, take_string_of_another_type_gives_the_empty_string)
{
    char *text = object_take_string(object_new_int(3));
    EXPECT_STREQ(text, "");
    string_free(text);
}

TEST_F(ConvertTest, take_bool_refuses_other_types)
{
    EXPECT_EQ(object_take_bool(object_new_bool(1)), 1);
    // The result has three values: 0 and 1 are truth values, 2 means failure with the reason left
    // as the pending error. The text "1" is not read as a truth value.
    EXPECT_EQ(object_take_bool(make_string("1")), 2);
    pending_error e = take_pending_error();
    EXPECT_EQ(e.code, "CANNOT_CAST");
    EXPECT_EQ(e.detail, "STRING to BOOL");
}

TEST_F(ConvertTest, object2coeff_of_a_non_coefficient_is_an_internal_error)
{
    // 0 is also an ordinary number, so the pending error is what tells a failure here. It is taken
    // after each call, so that each check sees the error of its own call.
    EXPECT_EQ(object2coeff(object_new_int(1)), 0);
    EXPECT_EQ(take_pending_error().code, "INTERNAL");
    EXPECT_EQ(object2coeff(nullptr), 0);
    EXPECT_EQ(take_pending_error().code, "INTERNAL");
}

static object *residue(int value, int p) { return object_new_zmod(zpvalue_new(value, p)); }

// Gives the number as decimal text. Big integers must fit a long; other types give "?", which
// matches no expected text. A rational with denominator 1 prints without it, so 5/1 gives "5" and
// 1/3 gives "1/3".
static std::string int_text(const object *obj)
{
    if (obj->type == OBJ_INT) return std::to_string((int)obj->value);
    if (obj->type == OBJ_BIGINT) return std::to_string(mpz_get_si((mpz_ptr)obj->value));
    if (obj->type == OBJ_RAT) {
        char *text = mpq_get_str(nullptr, 10, (mpq_ptr)obj->value);
        std::string s = text;
        // With a null buffer GMP allocates the text itself, by default with malloc, hence free and
        // not string_free.
        free(text);
        return s;
    }
    return "?";
}

/* A cast that succeeds: the result's type and its number. */
struct cast_ok_case {
    const char *name;
    // A function rather than an object, because object_cast uses up its argument: the value is
    // made when its case runs.
    std::function<object *()> source;
    int target;
    int type;
    const char *text;
};

TEST_F(ConvertTest, casts_that_succeed)
{
    // A residue becomes an INT as its representative from 0 up, but a RAT as the one nearest zero:
    // 6 mod 7 gives 6 and 6 - 7 = -1, while 3 stays 3. A RAT becomes an INT only when it is whole,
    // as 4/2 is.
    const cast_ok_case cases[] = {
        {"ZMOD to INT",           [] { return residue(6, 7); },                 OBJ_BIGINT, OBJ_BIGINT, "6"},
        {"ZMOD to machine INT",   [] { return residue(6, 7); },                 OBJ_INT,    OBJ_INT,    "6"},
        {"ZMOD to RAT symmetric", [] { return residue(6, 7); },                 OBJ_RAT,    OBJ_RAT,    "-1"},
        {"ZMOD 3 to RAT",         [] { return residue(3, 7); },                 OBJ_RAT,    OBJ_RAT,    "3"},
        {"INT_MIN fits",          [] { return make_bigint("-2147483648"); }, OBJ_INT,    OBJ_INT,    "-2147483648"},
        {"RAT 4/2 to INT",        [] { return make_rat(4, 2); },             OBJ_BIGINT, OBJ_BIGINT, "2"},
        {"RAT n/1 to short",      [] { return make_rat(-7, 1); },            OBJ_INT,    OBJ_INT,    "-7"},
        {"INT to RAT",            [] { return object_new_int(5); },          OBJ_RAT,    OBJ_RAT,    "5"},
        {"big INT to RAT",        [] { return make_bigint("12"); },          OBJ_RAT,    OBJ_RAT,    "12"},
        {"machine to big INT",    [] { return object_new_int(-3); },         OBJ_BIGINT, OBJ_BIGINT, "-3"},
        {"same type unchanged",   [] { return make_rat(1, 3); },             OBJ_RAT,    OBJ_RAT,    "1/3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The null last argument means that no ring is given.
        object *result = object_cast(c.source(), c.target, nullptr);
        ASSERT_EQ(result->type, c.type);
        EXPECT_EQ(int_text(result), c.text);
        object_release(result);
    }
}

/* A cast that fails: the error code and its detail. */
struct cast_error_case {
    const char *name;
    std::function<object *()> source;
    int target;
    const char *code;
    // Empty where the code alone states the reason, as with MAT_RECT.
    const char *detail;
};

static object *ragged_rows(void)
{
    return make_list({make_list({object_new_int(1), object_new_int(2)}),
                      make_list({object_new_int(1), object_new_int(2), object_new_int(3)})});
}

// A matrix of two rows with one entry each, for the cast to VECTOR, which needs a single row.
// Positions in an olist start at 1.
static object *two_row_mat(void)
{
    olist *rows = olist_new(2);
    olist_put(rows, 1, make_list({object_new_int(1)}));
    olist_put(rows, 2, make_list({object_new_int(2)}));
    return object_new_mat(rows);
}

TEST_F(ConvertTest, casts_that_fail_name_their_reason)
{
    // The detail names both types when the pair has no conversion, as in "STRING to INT", but only
    // the target when the value is at fault, as with 1/2 to INT. 2147483648 is one more than
    // INT_MAX; as a big INT it is reported as too big, as a RAT it is not.
    const cast_error_case cases[] = {
        {"RAT to INT",            [] { return make_rat(1, 2); },            OBJ_BIGINT, "CANNOT_CAST", "to INT"},
        {"RAT to machine INT",    [] { return make_rat(1, 2); },            OBJ_INT,    "CANNOT_CAST", "to INT"},
        {"2^31 to machine INT",   [] { return make_bigint("2147483648"); }, OBJ_INT,    "CANNOT_CAST", "to INT (integer too big)"},
        {"RAT 2^31 to short",     [] { return make_rat(2147483648L, 1); },  OBJ_INT,    "CANNOT_CAST", "to INT"},
        {"STRING to INT",         [] { return make_string("5"); },          OBJ_BIGINT, "CANNOT_CAST", "STRING to INT"},
        {"BOOL to RAT",           [] { return object_new_bool(0); },        OBJ_RAT,    "CANNOT_CAST", "BOOL to RAT"},
        {"INT to BOOL",           [] { return object_new_int(1); },         OBJ_BOOL,   "CANNOT_CAST", "INT to BOOL"},
        {"ZMOD to COEFF",         [] { return residue(1, 7); },                OBJ_COEFF,  "CANNOT_CAST", "ZMOD to COEFF"},
        {"RAT to ZMOD",           [] { return make_rat(1, 2); },            OBJ_ZMOD,   "CANNOT_CAST", "RAT to ZMOD"},
        {"INT to STRING",         [] { return object_new_int(1); },         OBJ_STRING, "CANNOT_CAST", "INT to STRING"},
        {"INT to MODULE",         [] { return object_new_int(1); },         OBJ_MODULE, "CANNOT_CAST", "INT to MODULE"},
        {"ragged rows to MAT",    ragged_rows,                              OBJ_MAT,    "MAT_RECT",    ""},
        {"empty LIST to MAT",     [] { return make_list({}); },             OBJ_MAT,    "MAT_RECT",    ""},
        {"LIST of INTs to MAT",   [] { return make_list({object_new_int(1)}); }, OBJ_MAT, "MAT_RECT",  ""},
        {"two rows to VECTOR",    two_row_mat,                              OBJ_VECTOR, "CANNOT_CAST", "to VECTOR (matrix has more than one row)"},
        {"empty LIST to VECTOR",  [] { return make_list({}); },             OBJ_VECTOR, "EMPTY_VECTOR", ""},
        {"INT to POLY (no ring)", [] { return object_new_int(1); },         OBJ_POLY,   "CANNOT_CAST", "INT to POLY"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the detail of the case before, which could otherwise show up where an empty one
        // is expected.
        err_set_detail(nullptr);
        pending_error e = error_of(object_cast(c.source(), c.target, nullptr));
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.detail, c.detail);
        EXPECT_EQ(math_error, nullptr);   /* object_cast hands the pending error over */
    }
}

TEST_F(ConvertTest, errors_pass_through_conversions_to_ideals)
{
    object *error = object_new_error(string_dup("boom"));
    // The error object itself becomes the pending error, not a copy, and null tells the caller
    // that there is no ideal.
    EXPECT_EQ(object_take_as_ideal(error, nullptr), nullptr);
    EXPECT_EQ(math_error, error);
    EXPECT_EQ(take_pending_error().code, "boom");
}

TEST_F(ConvertTest, lists_and_matrices_convert_into_each_other)
{
    object *rows = make_list({make_list({object_new_int(1), object_new_int(2)}),
                              make_list({object_new_int(3), object_new_int(4)})});
    // The second reference makes the argument shared, so the cast has to build a new object and a
    // row list of its own.
    object *holder = object_ref(rows);
    object *mat = object_cast(rows, OBJ_MAT, nullptr);
    ASSERT_EQ(mat->type, OBJ_MAT);
    EXPECT_EQ(holder->type, OBJ_LIST);   /* a shared argument is left alone */
    EXPECT_NE(mat->value, holder->value);
    // Uses up mat, so only back and holder are left to release.
    object *back = object_cast(mat, OBJ_LIST, nullptr);
    EXPECT_EQ(back->type, OBJ_LIST);
    EXPECT_EQ(((olist *)back->value)->count, 2);
    object_release(back);
    object_release(holder);

    // NULL counts as a list without elements here, whereas an empty LIST is refused as a MAT or a
    // VECTOR.
    object *empty = object_cast(object_new(OBJ_NULL, nullptr, nullptr), OBJ_LIST, nullptr);
    ASSERT_EQ(empty->type, OBJ_LIST);
    EXPECT_EQ(((olist *)empty->value)->count, 0);
    object_release(empty);
}

TEST_F(ConvertTest, shared_argument_of_a_conversion_keeps_its_value)
{
    object *q = make_rat(3, 1);
    object *holder = object_ref(q);
    // Converting 3/1 to a big integer must not turn the shared object into an INT: holder would
    // then see its type change.
    mpz_ptr z = object_take_as_bigint(q);
    EXPECT_EQ(mpz_get_si(z), 3);
    EXPECT_EQ(holder->type, OBJ_RAT);
    EXPECT_EQ(holder->refcount, 1);
    bigint_free(z);
    object_release(holder);
}

TEST_F(ConvertTest, string_of_a_device_other_than_an_output_string_is_empty)
{
    device *d = dev_new("Null device", DEV_NULL, PROTO_NONE);
    // The device goes into the object and the taker uses that object up, so d is not touched after
    // this call.
    char *text = object_take_as_string(object_new_device(d));
    EXPECT_STREQ(text, "");
    string_free(text);
}

TEST_F(ConvertTest, output_string_device_gives_its_text)
{
    device *d = dev_new_ostring("out", PROTO_VEMRAL);
    // The text has to be written before the device is wrapped and taken, since the taker returns
    // what has been collected so far.
    dev_write_string("written", d);
    char *text = object_take_as_string(object_new_device(d));
    EXPECT_STREQ(text, "written");
    string_free(text);
}
