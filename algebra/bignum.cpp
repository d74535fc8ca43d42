// Big integers, big rationals and residue pairs: the payloads of INT (big), RAT and ZMOD values.
#include "algebra/bignum.h"

#include <climits>
#include <cstdio>

#include "interp/values/convert.h"
#include "interp/lang/node.h"
#include "interp/base/pool.h"
#include "interp/base/strings.h"

/* --- big integers ------------------------------------------------------------------ */
/* A maker below frees what it took when GNU MP is refused the number's limbs (through
   handlers: numbers are made by the million). */

mpz_ptr bigint_new(void)
{
    mpz_ptr z = rum_new<__mpz_struct>();
    mpz_init(z);
    return z;
}

void bigint_free(mpz_ptr z)
{
    if (!z) return;
    mpz_clear(z);
    rum_delete(z);
}

/* A copy and an integer of a word are made with their limbs in one call (GNU MP's init
   and set in turn would grow the number a second time); a refused limb leaves the record
   alone to free. */
mpz_ptr bigint_copy(mpz_srcptr z)
{
    mpz_ptr copy = rum_new<__mpz_struct>();
    undo_if_refused([=] { mpz_init_set(copy, z); }, [copy] { rum_delete(copy); });
    return copy;
}

mpz_ptr bigint_from_int(long n)
{
    mpz_ptr z = rum_new<__mpz_struct>();
    undo_if_refused([=] { mpz_init_set_si(z, n); }, [z] { rum_delete(z); });
    return z;
}

mpz_ptr bigint_from_bigrat(mpq_ptr q)
{
    /* q is released also when refused */
    mpz_ptr z = undo_if_refused([q] { return bigint_copy(mpq_numref(q)); }, [q] { bigrat_free(q); });
    bigrat_free(q);
    return z;
}

long bigint_to_int(mpz_ptr z)
{
    long n = mpz_get_si(z);
    bigint_free(z);
    return n;
}

int bigint_fits_int(mpz_srcptr z)
{
    return mpz_cmp_si(z, INT_MIN) >= 0 && mpz_cmp_si(z, INT_MAX) <= 0;
}

int bigint_greater(mpz_srcptr a, mpz_srcptr b) { return mpz_cmp(a, b) > 0; }

/* The digits with their sign, as a new string; an interrupted conversion gives the
 * empty text (the printer prints nothing more, and the statement ends INTERRUPTED). */
static char *mpz_text(mpz_srcptr z)
{
    char *text = bigint_decimal(z);
    return text ? text : string_dup("");
}

/* A node of a number atom whose children are literal nodes of the given texts (taken,
 * also when it is refused memory). */
static node *number_node(const char *atom, int count, char **texts)
{
    auto free_texts = [=] {
        for (int i = 0; i < count; i++) string_free(texts[i]);
    };
    on_refusal release(free_texts);
    node *n = node_of_children(builtin_atom(atom), count, [texts](int i) { return node_literal(texts[i]); });
    free_texts();
    return n;
}

node *bigint_to_node(mpz_srcptr z)
{
    char *texts[1] = {mpz_text(z)};
    return number_node(" LONG_INT", 1, texts);
}

/* --- big rationals ------------------------------------------------------------------ */

mpq_ptr bigrat_new(void)
{
    mpq_ptr q = rum_new<__mpq_struct>();
    undo_if_refused([q] { mpq_init(q); }, [q] { rum_delete(q); });   /* the denominator's limb */
    return q;
}

void bigrat_free(mpq_ptr q)
{
    if (!q) return;
    mpq_clear(q);
    rum_delete(q);
}

mpq_ptr bigrat_copy(mpq_srcptr q)
{
    return bigrat_made([q](mpq_ptr copy) { mpq_set(copy, q); });
}

mpq_ptr bigrat_from_int(long n)
{
    return bigrat_made([n](mpq_ptr q) { mpq_set_si(q, n, 1); });
}

mpq_ptr bigrat_from_bigint(mpz_ptr z)
{
    /* z is released also when refused */
    mpq_ptr q = undo_if_refused([z] { return bigrat_new_from_mpz(z); }, [z] { bigint_free(z); });
    bigint_free(z);
    return q;
}

mpq_ptr bigrat_new_from_mpz(mpz_srcptr z)
{
    return bigrat_made([z](mpq_ptr q) { mpq_set_z(q, z); });
}

mpq_ptr bigrat_from_two(mpz_srcptr num, mpz_srcptr den)
{
    return bigrat_made([num, den](mpq_ptr q) {
        mpz_set(mpq_numref(q), num);
        mpz_set(mpq_denref(q), den);
        mpq_canonicalize(q);
    });
}

int bigrat_is_integer(mpq_srcptr q) { return mpz_cmp_ui(mpq_denref(q), 1) == 0; }

int bigrat_greater(mpq_srcptr a, mpq_srcptr b) { return mpq_cmp(a, b) > 0; }

node *bigrat_to_node(mpq_srcptr q)
{
    char *texts[2] = {mpz_text(mpq_numref(q)), nullptr};
    {
        on_refusal release([&texts] { string_free(texts[0]); });
        texts[1] = mpz_text(mpq_denref(q));
    }
    return number_node(" LONG_RAT", 2, texts);
}

/* --- residue pairs ------------------------------------------------------------------ */

zpvalue *zpvalue_new(int value, int p)
{
    zpvalue *pair = rum_new<zpvalue>();
    pair->p = p;
    pair->value = value;
    return pair;
}

zpvalue *zpvalue_new_reduced(long a, int p)
{
    long r = a % p;
    if (r < 0) r += p;
    return zpvalue_new((int)r, p);
}

zpvalue *zpvalue_copy(const zpvalue *pair) { return zpvalue_new(pair->value, pair->p); }

zpvalue *zpvalue_copy2(const zpvalue *pair) { return zpvalue_new(pair->value, pair->p); }

void zpvalue_free(zpvalue *pair)
{
    if (pair) rum_delete(pair);
}

int zpvalue_symmetric(const zpvalue *pair)
{
    return pair->value > pair->p / 2 ? pair->value - pair->p : pair->value;
}

node *zpvalue_to_node(const zpvalue *pair)
{
    char *texts[2] = {string_printf("%d", zpvalue_symmetric(pair)), string_printf("%d", pair->p)};
    return number_node(" ZPVALUE", 2, texts);
}

/* --- machine floating point ------------------------------------------------------------ */

double *double_new(double d)
{
    double *block = rum_new<double>();
    *block = d;
    return block;
}

double *double_copy(const double *d) { return double_new(*d); }

void double_free(double *d)
{
    if (d) rum_delete(d);
}

node *coeff_float_node(const double *d)
{
    char *texts[1] = {string_printf("%f", *d)};
    return number_node(" FLOAT", 1, texts);
}
