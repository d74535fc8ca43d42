// Packed power products: the entries of a power product in 64-bit words, ordered by word compares.
#pragma once

#include <cstdint>

#include "algebra/ordering.h"

struct ring;

/*
 * A packed power product is `words` 64-bit words holding `fields` fields of `bits` bits:
 * per_word = 64 / bits fields a word, field 0 in the top bits of word 0, field per_word
 * in the top bits of word 1, and so on; bits left over at the bottom of a word are 0.
 * What the fields hold depends on the ring's ordering (stored entries, weights included,
 * as in pp.h):
 *     Lex        x_1, ..., x_n
 *     Xel        x_n, ..., x_1
 *     DegLex     degree, x_1, ..., x_n
 *     DegRevLex  degree, x_n, ..., x_1
 * Every field value lies in 0..bound, and bound < 2^(bits-1): the top bit of each field is
 * a guard that stays clear.  Hence
 *   - the product of two power products is the word-wise sum of their packings, as long
 *     as the product's fields stay within the bound (no carry crosses a field);
 *   - a divides b exactly when no guard bit is set in the word-wise b - a;
 *   - a is greater than b in the ordering exactly when, at the first word k where they
 *     differ, (a[k] ^ flip_k) > (b[k] ^ flip_k) as unsigned words.  The flip is all ones
 *     over the fields compared in reverse (DegRevLex's x fields) and 0 elsewhere: a field
 *     v read through the flip is 2^bits - 1 - v.
 * Orderings other than these four (Elim, matrices) and power products with a negative
 * entry have no packing; callers keep the unpacked route for them.
 */
struct pp_packing {
    int      n;            /* indeterminates */
    int      order;        /* ORD_LEX, ORD_XEL, ORD_DEGLEX or ORD_DEGREVLEX */
    int      fields;       /* n, plus 1 for the degree field of the degree orderings */
    int      bits;         /* width of a field, its guard bit included */
    int      per_word;     /* fields in one word */
    int      words;        /* words of one packed power product */
    long long bound;       /* the largest field value the packing was made for */
    uint64_t flip_first;   /* flip of word 0 */
    uint64_t flip_rest;    /* flip of every later word */
    uint64_t guards;       /* the guard bits of a word's fields */
};

/* --- layout ------------------------------------------------------------------------------------ */
/* The largest field value of p's packing under r's ordering: its degree word for the
 * degree orderings, its largest entry for Lex and Xel; -1 when an entry is negative. */
long long pp_packed_field_max(const int *p, const ring *r);
/* Fills layout for r's ordering and field values 0..bound; 0 when r's ordering has no
 * packing or bound is negative or does not fit a 32-bit field (layout unset), else 1. */
int       pp_packing_init(pp_packing *layout, const ring *r, long long bound);

/* The entry (1-based) held by field f, 0 for the degree field; whether its comparison is
 * reversed (flipped). */
int       pp_packed_field_entry(int f, const pp_packing *layout);
int       pp_packed_field_reversed(int f, const pp_packing *layout);

/* --- conversion at the edges ---------------------------------------------------------------------
 * pp_pack: p's entries must be non-negative with every field within the bound.
 * pp_unpack writes entries 1..n and the degree word of p (which has n entries). */
void pp_pack(uint64_t *out, const int *p, const pp_packing *layout);
void pp_unpack(int *p, const uint64_t *in, const pp_packing *layout);

/* --- arithmetic and order (no allocation; a, b and out have layout->words words) ----------------- */
inline void pp_packed_mul(uint64_t *out, const uint64_t *a, const uint64_t *b, const pp_packing *layout)
{
    for (int k = 0; k < layout->words; k++) out[k] = a[k] + b[k];
}

/* Word k of a as an unsigned number in the order of the ordering. */
inline uint64_t pp_packed_ordered(const uint64_t *a, int k, const pp_packing *layout)
{
    return a[k] ^ (k == 0 ? layout->flip_first : layout->flip_rest);
}

/* CMP_EQUAL, CMP_FIRST (a greater) or CMP_SECOND, as the ring's term_cmp answers. */
inline int pp_packed_cmp(const uint64_t *a, const uint64_t *b, const pp_packing *layout)
{
    for (int k = 0; k < layout->words; k++)
        if (a[k] != b[k])
            return pp_packed_ordered(a, k, layout) > pp_packed_ordered(b, k, layout) ? CMP_FIRST : CMP_SECOND;
    return CMP_EQUAL;
}

/* 1 when a divides b. */
inline int pp_packed_divides(const uint64_t *a, const uint64_t *b, const pp_packing *layout)
{
    for (int k = 0; k < layout->words; k++)
        if ((b[k] - a[k]) & layout->guards) return 0;
    return 1;
}
