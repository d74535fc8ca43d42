// Packed power products: the layout of each ordering and the conversions at the edges.
#include "algebra/pp_packed.h"

#include <bit>

#include "algebra/ring.h"

// Lays out packed power products and moves plain ones in and out of them. pp_packing_init derives
// the field width and the masks from a bound, which must cover pp_packed_field_max of whatever is
// packed later. Packing and unpacking both place fields through pp_packed_field_entry and
// field_shift, so the two agree.
static bool has_degree_field(int order) { return order == ORD_DEGLEX || order == ORD_DEGREVLEX; }

int pp_packed_field_entry(int f, const pp_packing *layout)
{
    int n = layout->n;
    switch (layout->order) {
    case ORD_LEX:    return f + 1;
    case ORD_XEL:    return n - f;
    case ORD_DEGLEX: return f;
    default:         return f == 0 ? 0 : n + 1 - f;   /* DegRevLex */
    }
}

int pp_packed_field_reversed(int f, const pp_packing *layout)
{
    return layout->order == ORD_DEGREVLEX && f > 0;
}

static int field_shift(int f, const pp_packing *layout)
{
    // Fields fill a word from the top: with 8-bit fields, field 0 shifts by 56 and field 9, the
    // second of word 1, by 48.
    return 64 - layout->bits * (f % layout->per_word + 1);
}

long long pp_packed_field_max(const int *p, const ring *r)
{
    long long largest = 0;
    for (int i = 1; i <= r->nvars; i++) {
        if (p[i] < 0) return -1;
        if (p[i] > largest) largest = p[i];
    }
    // With no negative entry the degree is at least as large as each entry, so it bounds every
    // field.
    return has_degree_field(r->ord_code) ? p[0] : largest;
}

int pp_packing_init(pp_packing *layout, const ring *r, long long bound)
{
    int order = r->ord_code;
    if (order != ORD_LEX && order != ORD_XEL && order != ORD_DEGLEX && order != ORD_DEGREVLEX) return 0;
    if (bound < 0 || bound >= (1LL << 31) - 1) return 0;
    pp_packing l;
    l.n = r->nvars;
    l.order = order;
    l.fields = l.n + (has_degree_field(order) ? 1 : 0);
    // The extra bit is the guard: bound 100 takes 7 bits, so fields have 8, a word holds 8 of
    // them, and 11 fields need 2 words.
    l.bits = std::bit_width((unsigned long long)bound) + 1;
    l.per_word = 64 / l.bits;
    l.words = (l.fields + l.per_word - 1) / l.per_word;
    l.bound = bound;
    uint64_t field_ones = l.bits == 64 ? ~0ull : (1ull << l.bits) - 1;
    l.guards = 0;
    for (int f = 0; f < l.per_word; f++) l.guards |= 1ull << (field_shift(f, &l) + l.bits - 1);
    /* DegRevLex reads every x field in reverse; the degree field, in word 0, stays. */
    l.flip_first = l.flip_rest = 0;
    if (order == ORD_DEGREVLEX) {
        for (int f = 0; f < l.per_word; f++) l.flip_rest |= field_ones << field_shift(f, &l);
        l.flip_first = l.flip_rest & ~(field_ones << field_shift(0, &l));
    }
    *layout = l;
    return 1;
}

void pp_pack(uint64_t *out, const int *p, const pp_packing *layout)
{
    for (int k = 0; k < layout->words; k++) out[k] = 0;
    // Fields are ORed in unmasked, so a negative or too large entry would spill into its
    // neighbours.
    for (int f = 0; f < layout->fields; f++)
        out[f / layout->per_word] |= (uint64_t)p[pp_packed_field_entry(f, layout)] << field_shift(f, layout);
}

void pp_unpack(int *p, const uint64_t *in, const pp_packing *layout)
{
    uint64_t field_ones = (1ull << layout->bits) - 1;
    p[0] = 0;
    for (int f = 0; f < layout->fields; f++) {
        int entry = pp_packed_field_entry(f, layout);
        if (entry) p[entry] = (int)((in[f / layout->per_word] >> field_shift(f, layout)) & field_ones);
    }
    // The degree is summed from the entries because Lex and Xel store none.
    for (int i = 1; i <= layout->n; i++) p[0] += p[i];
}
