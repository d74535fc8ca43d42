// Tests of the container operators: heads and tails, in-place changes, joining, components,
// lengths, sizes and membership.
#include "tests/interp/values/value_fixture.h"

#include <functional>

#include "interp/base/interrupt.h"
#include "interp/ops/ops.h"
#include "interp/eval/panel.h"

namespace {

// Codes that these tests expect in addition to those set up by Values; SetUp installs them after
// the base class has run.
const char *const container_error_codes[] = {
    "BAD_PARAMS", "CANNOT_APPLY", "CANNOT_APPLY_TO_EMPTY", "EXPECTED_LIST", "CANNOT_COMPARE",
    "INTERRUPTED",
};

class OpsList : public Values {
protected:
    void SetUp() override
    {
        Values::SetUp();
        error_codes_install(container_error_codes);
    }
};

/* A compact rendering: numbers in decimal, texts in quotes, lists in brackets. */
std::string compact(const object *v)
{
    switch (v->type) {
    case OBJ_INT:    return std::to_string((int)v->value);
    case OBJ_BIGINT: {
        mpz_srcptr z = (mpz_srcptr)v->value;
        // mpz_sizeinbase leaves out the sign and the closing zero byte, so two more bytes are
        // reserved for mpz_get_str.
        std::string digits(mpz_sizeinbase(z, 10) + 2, '\0');
        mpz_get_str(digits.data(), 10, z);
        // Going through c_str cuts the text at the zero byte; returning the buffer itself would
        // keep unused bytes at its end and spoil comparisons.
        return digits.c_str();
    }
    case OBJ_STRING: return "\"" + std::string((const char *)v->value) + "\"";
    case OBJ_NULL:   return "Null";
    case OBJ_ERROR:  return std::string("ERROR ") + (const char *)v->value;
    case OBJ_LIST: {
        const olist *list = (const olist *)v->value;
        std::string s = "[";
        // List entries are numbered from 1, so the loop includes count. Nested lists are rendered
        // by the same function.
        for (int i = 1; i <= list->count; i++) s += (i > 1 ? "," : "") + compact(olist_get(list, i));
        return s + "]";
    }
    default:
        return std::string("<") + object_type_name(v->type) + ">";
    }
}

/* Shows the result and releases it; a pending error is shown instead of a value. */
std::string take_shown(object *v)
{
    std::string s = compact(v);
    // The text is made first, because v may be gone after the release.
    object_release(v);
    return s;
}

object *ints(std::initializer_list<int> values)
{
    // The list is made at its full length, and olist_put then fills slots 1 to n. With no values
    // it stays an empty list.
    olist *list = olist_new((int)values.size());
    int i = 1;
    for (int n : values) olist_put(list, i++, object_new_int(n));
    return object_new_list(list);
}

object *zmod(int value, int p) { return object_new_zmod(zpvalue_new(value, p)); }
object *boolean(int b) { return object_new_bool(b); }

}  // namespace

TEST_F(OpsList, head_and_tail)
{
    object *list = ints({1, 2, 3});
    object *head = ops_head(list);
    EXPECT_EQ(head, olist_get((olist *)list->value, 1));   /* shared, not copied */
    object_release(head);
    EXPECT_EQ(take_shown(ops_tail(list)), "[2,3]");
    object_release(list);

    object *one = ints({7});
    // The tail of a single entry is an empty list; only a list that is empty to begin with is an
    // error.
    EXPECT_EQ(take_shown(ops_tail(one)), "[]");
    object_release(one);

    object *empty = ints({});
    EXPECT_EQ(error_of(ops_head(empty)).code, "CANNOT_APPLY_TO_EMPTY");
    EXPECT_EQ(error_of(ops_tail(empty)).code, "CANNOT_APPLY_TO_EMPTY");
    object_release(empty);

    object *text = make_string("abc");
    // Texts have components but no head: the wrong type gives BAD_PARAMS, not the code for an
    // empty list.
    EXPECT_EQ(error_of(ops_head(text)).code, "BAD_PARAMS");
    object_release(text);
}

/* The tail of a list of millions of entries is made in a list whose slots are cleared in
 * polled steps: an interruption there is the answer, not a null list written to. */
TEST_F(OpsList, tail_of_a_long_list_answers_an_interruption)
{
    // The tail has 1048577 entries, one more than 2 to the 20th, which makes it long enough for
    // the clearing to look at the flag.
    object *list = object_new_list(olist_fill((1 << 20) + 2, int_one));
    interrupt_flag = 1;
    object *tail = ops_tail(list);
    // The flag comes down at once, so that neither the checks nor the second call sees it.
    interrupt_flag = 0;
    EXPECT_EQ(error_of(tail).code, "INTERRUPTED");
    // The same list again, to show that the interrupted call left it whole.
    tail = ops_tail(list);
    // The next line reads the value as a list, so the test has to stop here if it is anything
    // else.
    ASSERT_EQ(tail->type, OBJ_LIST);
    EXPECT_EQ(((const olist *)tail->value)->count, (1 << 20) + 1);
    object_release(tail);
    object_release(list);
}

TEST_F(OpsList, append_and_remove_change_the_list_they_are_given)
{
    object *list = ints({1, 2});
    object *item = make_string("x");
    for (int i = 0; i < 30; i++) object_release(ops_append(list, item));   /* grows past a block */
    EXPECT_EQ(((olist *)list->value)->count, 32);
    // One reference is held by the test and one by each of the 30 appended entries, so an append
    // shares the item and does not copy it.
    EXPECT_EQ(item->refcount, 31);
    object_release(item);

    object *result = ops_remove(list, 1);
    // Success is answered with the shared null value; the change itself is seen only in the list.
    EXPECT_EQ(result, null_object);
    object_release(result);
    // The entries after the removed one move down, so the former second entry is now the first.
    EXPECT_EQ(compact(olist_get((olist *)list->value, 1)), "2");
    EXPECT_EQ(error_of(ops_remove(list, 0)).code, "INDEX_NEG");
    // 31 entries are left, so 32 is the first index past the end. An index of 0 has a code of its
    // own, INDEX_NEG.
    EXPECT_EQ(error_of(ops_remove(list, 32)).code, "INDEX_TOO_BIG");
    // Neither refused removal has changed the length.
    EXPECT_EQ(((olist *)list->value)->count, 31);
    object_release(list);

    object *number = object_new_int(3);
    EXPECT_EQ(error_of(ops_append(number, number)).code, "EXPECTED_LIST");
    EXPECT_EQ(error_of(ops_remove(number, 1)).code, "EXPECTED_LIST");
    object_release(number);
}

TEST_F(OpsList, concat_joins_texts_or_lists_and_leaves_operands_alone)
{
    struct concat_case {
        const char *name;
        // Functions and not values, so that each row builds fresh operands whose reference counts
        // are known.
        std::function<object *()> a, b;
        const char *expected;
    };
    // The first operand settles the kind of joining, and the codes differ with it: a text followed
    // by a list is BAD_PARAMS, a list followed by a text is CANNOT_CAST. A null counts as an empty
    // list.
    const concat_case cases[] = {
        {"two texts",       [] { return make_string("ab"); }, [] { return make_string("cd"); }, "\"abcd\""},
        {"two lists",       [] { return ints({1}); },         [] { return ints({2, 3}); },      "[1,2,3]"},
        {"null is empty",   [] { return object_new(OBJ_NULL, nullptr, nullptr); },
                            [] { return ints({4}); },                                           "[4]"},
        {"text then list",  [] { return make_string("ab"); }, [] { return ints({1}); },         "ERROR BAD_PARAMS"},
        {"list then text",  [] { return ints({1}); },         [] { return make_string("ab"); }, "ERROR CANNOT_CAST"},
        {"number",          [] { return object_new_int(1); }, [] { return ints({1}); },         "ERROR CANNOT_CAST"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        object *a = c.a(), *b = c.b();
        // With this reference a stands at 2 and b at 1. Both counts must be the same after the
        // call, whether it joined the operands or refused them.
        object *keep = object_ref(a);   /* a shared operand must not be consumed */
        object *pair[] = {a, b};
        EXPECT_EQ(take_shown(ops_concat(pair, 2)), c.expected);
        // Takes off an error that is still pending, so that it cannot reach the next row.
        object_release(math_error_take());
        EXPECT_EQ(a->refcount, 2);
        EXPECT_EQ(b->refcount, 1);
        object_release(keep);
        object_release(a);
        object_release(b);
    }
}

TEST_F(OpsList, components_and_lengths_by_type)
{
    struct part_case {
        const char *name;
        std::function<object *()> make;
        int len;
        const char *first, *second;   /* components 1 and 2, null when there is none */
    };
    // The residue 5 mod 7 has the first component -2, which is 5 - 7, the representative nearest
    // to zero; its second component is the modulus. A rational gives its numerator and then its
    // denominator.
    const part_case cases[] = {
        {"text",         [] { return make_string("abc"); },  3, "\"a\"", "\"b\""},
        {"rational",     [] { return make_rat(2, 3); },      2, "2",     "3"},
        {"residue",      [] { return zmod(5, 7); },          2, "-2",    "7"},
        {"list",         [] { return ints({10, 20}); },      2, "10",    "20"},
        {"machine int",  [] { return object_new_int(9); },   1, nullptr, nullptr},
        {"big int",      [] { return make_bigint("123456789012345678901"); }, 1, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        object *v = c.make();
        EXPECT_EQ(ops_len(v), c.len);
        EXPECT_EQ(math_error, nullptr);
        if (c.first) {
            EXPECT_EQ(take_shown(ops_component(v, 1)), c.first);
            EXPECT_EQ(take_shown(ops_component(v, 2)), c.second);
        }
        /* numbers have a length but no components */
        if (!c.first) {
            EXPECT_EQ(error_of(ops_component(v, 1)).code, "BAD_PARAMS");
        } else {
            // One past the length must be refused, which ties the range of ops_component to the
            // result of ops_len.
            EXPECT_EQ(error_of(ops_component(v, c.len + 1)).code, "INDEX_TOO_BIG");
        }
        // Index 0 has to fail for each row; only the presence of a code is checked, not which one
        // it is.
        EXPECT_EQ(error_of(ops_component(v, 0)).code.empty(), false);
        object_release(v);
    }
}

TEST_F(OpsList, len_of_a_value_without_length_is_cannot_apply)
{
    object *b = boolean(1);
    // -1 cannot be a length, so it marks the failure, and the reason waits as a pending error.
    EXPECT_EQ(ops_len(b), -1);
    pending_error e = take_pending_error();
    EXPECT_EQ(e.code, "CANNOT_APPLY");
    EXPECT_EQ(e.detail, "Len to BOOL");
    EXPECT_EQ(error_of(ops_component(b, 1)).code, "BAD_PARAMS");
    object_release(b);
}

TEST_F(OpsList, size_sums_entries_and_reports_entries_without_size)
{
    object *nested = make_list({make_string("abcd"), ints({1, 2}), make_bigint("1")});
    // The text counts 4 for its characters, the inner list 2 for its two numbers and the big INT
    // 1; the outer list adds nothing of its own.
    EXPECT_EQ(ops_size(nested), 4 + 2 + 1);
    EXPECT_EQ(math_error, nullptr);
    object_release(nested);

    named_list fields = env_new();
    record_set_field_take(&fields, "A", make_string("xyz"));
    record_set_field_take(&fields, "B", make_rat(1, 3));
    object *record = object_new_record(fields);
    // A record is the sum of its fields: 3 characters, and 2 for the numerator and denominator of
    // 1/3.
    EXPECT_EQ(ops_size(record), 3 + 2);
    object_release(record);

    object *with_bool = make_list({make_string("ab"), boolean(0)});
    // The number returned is ignored, since one entry has no size; the pending error is what
    // counts.
    ops_size(with_bool);
    pending_error e = take_pending_error();
    EXPECT_EQ(e.code, "CANNOT_APPLY");
    EXPECT_EQ(e.detail, "Size to BOOL");
    object_release(with_bool);
}

/* A million entries of one long text: the measure goes beyond a 32-bit INT. */
TEST_F(OpsList, size_does_not_wrap)
{
    std::string long_text(5000, 'x');
    object *text = make_string(long_text.c_str());
    object *list = object_new_list(olist_fill(1000000, text));
    // The sum is 5000000000, above 4294967295, the largest unsigned 32-bit number. The LL is
    // needed because the product would overflow an int as well.
    EXPECT_EQ(ops_size(list), 5000LL * 1000000);
    object_release(list);
    object_release(text);
}

TEST_F(OpsList, membership_in_lists_and_texts)
{
    struct in_case {
        const char *name;
        std::function<object *()> a, b;
        int expected;
        const char *error;
    };
    // A search must pass over entries of another type: 2 is compared with 'a' on the way to the
    // last entry, and that mismatch may not leave an error. A number is not turned into text, so 2
    // in "2" is refused.
    const in_case cases[] = {
        {"substring",            [] { return make_string("b"); },  [] { return make_string("abc"); }, 1, nullptr},
        {"not a substring",      [] { return make_string("ca"); }, [] { return make_string("abc"); }, 0, nullptr},
        {"entry after a text",   [] { return object_new_int(2); },
                                 [] { return make_list({object_new_int(1), make_string("a"), object_new_int(2)}); },
                                                                                                     1, nullptr},
        {"absent entry",         [] { return object_new_int(5); }, [] { return ints({1, 2}); },      0, nullptr},
        {"in a number",          [] { return object_new_int(2); }, [] { return object_new_int(5); }, 0, "BAD_PARAMS"},
        {"number in a text",     [] { return object_new_int(2); }, [] { return make_string("2"); },  0, "BAD_PARAMS"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        object *a = c.a(), *b = c.b();
        // 0 stands both for "not in it" and for a refusal, so the pending error has to be looked
        // at to tell them apart.
        EXPECT_EQ(ops_is_in(a, b), c.expected);
        // A row without an error expects an empty code. Taking the error also clears it for the
        // next row.
        EXPECT_EQ(take_pending_error().code, c.error ? c.error : "");
        object_release(a);
        object_release(b);
    }
}
