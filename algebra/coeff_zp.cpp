// The coefficient family Z/(p): the coefficient word is the residue itself.
#include <cstdlib>

#include "algebra/coeff.h"
#include "interp/values/convert.h"
#include "interp/base/error.h"
#include "interp/lang/node.h"
#include "interp/base/strings.h"

/* p <= 32767, so every sum and product of two residues fits; products are still taken
 * in 64 bits to keep that assumption out of the arithmetic. */
static int zp_mod(long long a, int p)
{
    long long r = a % p;
    return (int)(r < 0 ? r + p : r);
}

static void zp_nothing(coeff *) {}
static void zp_copy(coeff *out, coeff a) { *out = a; }

/* A residue sharing a factor with p has no inverse. */
static int zp_inverse(int a, int p)
{
    int inverse;
    if (int_mod_inverse(a, p, &inverse)) return inverse;
    math_error_set(error_by_name("CANNOT_DIV"));
    return 0;
}

static void zp_inv(coeff *out, coeff a, ring *r) { *out = zp_inverse((int)a, r->char_code); }

static void zp_from_ratio(coeff *out, int num, int den, ring *r)
{
    int p = r->char_code;
    long long n = num, d = den;
    bool negative = (n < 0) != (d < 0) && n != 0;
    int residue = zp_mod(zp_mod(n < 0 ? -n : n, p) * (long long)zp_inverse(zp_mod(d < 0 ? -d : d, p), p), p);
    *out = negative ? zp_mod(p - residue, p) : residue;
}

/* Leading decimal digits, reduced as they are read; no sign. */
static int zp_digits(const char *text, int p)
{
    long long residue = 0;
    for (; *text >= '0' && *text <= '9'; text++) residue = (residue * 10 + (*text - '0')) % p;
    return (int)residue;
}

static void zp_from_string(coeff *out, const char *digits, ring *r)
{
    *out = zp_digits(digits, r->char_code);
}

/* " ZP"(p, residue): the modulus comes from the node itself. */
static void zp_from_node(coeff *out, const node *n)
{
    long p = strtol(n->children[0]->text, nullptr, 10);
    *out = p >= 2 ? zp_digits(n->children[1]->text, (int)p) : 0;
}

static void zp_add(coeff *out, coeff a, coeff b, ring *r) { *out = zp_mod(a + b, r->char_code); }
static void zp_sub(coeff *out, coeff a, coeff b, ring *r) { *out = zp_mod(a - b, r->char_code); }
static void zp_mul(coeff *out, coeff a, coeff b, ring *r) { *out = zp_mod((long long)a * b, r->char_code); }

static void zp_div(coeff *out, coeff a, coeff b, ring *r)
{
    *out = zp_mod((long long)a * zp_inverse((int)b, r->char_code), r->char_code);
}

static void zp_rem(coeff *out, coeff, coeff, ring *) { *out = 0; }
static void zp_neg(coeff *out, coeff a, ring *r) { *out = zp_mod(r->char_code - a, r->char_code); }
static void zp_neg_in_place(coeff *out, ring *r) { zp_neg(out, *out, r); }
static void zp_random(coeff *out, ring *r) { *out = rand() % r->char_code; }
static int  zp_equal(coeff a, coeff b) { return a == b; }
/* The residues up to p/2 stand for 0 and the positive values of the symmetric range. */
static int  zp_is_positive(coeff a, ring *r) { return a <= r->half_char; }
static int  zp_is_zero(coeff a) { return a == 0; }
static int  zp_is_one(coeff a) { return a == 1; }
static int  zp_is_minus_one(coeff a, ring *r) { return a == r->char_code - 1; }

static void zp_to_node(node **out, coeff a, ring *r)
{
    char *p = string_printf("%d", r->char_code), *v = string_printf("%d", (int)a);
    *out = node_op2(builtin_atom(" ZP"), node_literal(p), node_literal(v));
    string_free(p);
    string_free(v);
}

static void zp_from_mpz(coeff *out, mpz_srcptr z, ring *r)
{
    *out = (coeff)mpz_fdiv_ui(z, (unsigned long)r->char_code);
}

const coeff_ops zp_ops = {
    .init         = zp_nothing,
    .clear        = zp_nothing,
    .copy         = zp_copy,
    .from_ratio   = zp_from_ratio,
    .from_string  = zp_from_string,
    .from_node    = zp_from_node,
    .add          = zp_add,
    .sub          = zp_sub,
    .mul          = zp_mul,
    .div          = zp_div,          /* CANNOT_DIV when b has no inverse */
    .rem          = zp_rem,          /* always 0: a field has no remainders */
    .inv          = zp_inv,          /* CANNOT_DIV when a has no inverse */
    .neg          = zp_neg,
    .neg_in_place = zp_neg_in_place,
    .random       = zp_random,
    .equal        = zp_equal,
    .is_positive  = zp_is_positive,
    .is_zero      = zp_is_zero,
    .is_one       = zp_is_one,
    .is_minus_one = zp_is_minus_one,
    .to_node      = zp_to_node,
    .from_mpz     = zp_from_mpz,
};
