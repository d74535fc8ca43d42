// Big integers, big rationals and residue pairs: the payloads of INT (big), RAT and ZMOD values.
#pragma once

#include <gmp.h>

#include "interp/base/pool.h"

struct node;

/* A big integer (LONG_INT) is a pointer to a GNU MP integer record from the pool; a big
 * rational (LONG_RAT) a pointer to a GNU MP rational record. They are also the
 * coefficient words of the rings Z and Q. A function that "releases" its argument
 * consumes it: the caller must not use it again. */

/* --- big integers --------------------------------------------------------------- */
mpz_ptr  bigint_new(void);                  /* 0 */
void     bigint_free(mpz_ptr z);            /* null is ignored */
mpz_ptr  bigint_copy(mpz_srcptr z);
mpz_ptr  bigint_from_int(long n);
mpz_ptr  bigint_from_bigrat(mpq_ptr q);     /* numerator of q; releases q */
long     bigint_to_int(mpz_ptr z);          /* mpz_get_si; releases z */
int      bigint_fits_int(mpz_srcptr z);     /* 1 when in -2147483648 .. 2147483647 */
int      bigint_greater(mpz_srcptr a, mpz_srcptr b);
node    *bigint_to_node(mpz_srcptr z);      /* " LONG_INT"(digits) */
/* The decimal digits of z with its sign, as a new string; null when interrupted (a long
 * conversion polls between its pieces). */
char    *bigint_decimal(mpz_srcptr z);
/* The same with the sizes of its steps given (tests): numbers of at most piece_digits
 * digits are converted in one call, divisions of more than long_division_bits bits go
 * through a reciprocal. */
char    *bigint_decimal_in_pieces(mpz_srcptr z, size_t piece_digits, size_t long_division_bits);

/* Room in z for `limbs` limbs, its value kept.  GNU MP's multiplication frees a destination
 * too small for the product before it asks for the larger block: refused there, the
 * destination is left naming the freed block, which its holder would free again.  Grown
 * first (a refused growth leaves it as it was), it asks for nothing. */
inline void bigint_reserve(mpz_ptr z, size_t limbs)
{
    if ((size_t)z->_mp_alloc < limbs) mpz_realloc2(z, (mp_bitcnt_t)limbs * GMP_NUMB_BITS);
}

/* A new big integer that set(z) gives its value: freed when set is refused memory, so
   that an operation cut short leaves no record behind. */
template <class Set> mpz_ptr bigint_made(Set set)
{
    mpz_ptr z = bigint_new();
    undo_if_refused([&] { set(z); }, [z] { bigint_free(z); });
    return z;
}

/* --- big rationals (always canonical: positive denominator, lowest terms) ------- */
mpq_ptr  bigrat_new(void);                  /* 0/1 */
void     bigrat_free(mpq_ptr q);            /* null is ignored */
mpq_ptr  bigrat_copy(mpq_srcptr q);
mpq_ptr  bigrat_from_int(long n);
mpq_ptr  bigrat_from_bigint(mpz_ptr z);     /* z/1; releases z */
mpq_ptr  bigrat_new_from_mpz(mpz_srcptr z); /* z/1; z kept */
mpq_ptr  bigrat_from_two(mpz_srcptr num, mpz_srcptr den);  /* den != 0; canonicalised */
int      bigrat_is_integer(mpq_srcptr q);
/* The same for a new big rational. */
template <class Set> mpq_ptr bigrat_made(Set set)
{
    mpq_ptr q = bigrat_new();
    undo_if_refused([&] { set(q); }, [q] { bigrat_free(q); });
    return q;
}
int      bigrat_greater(mpq_srcptr a, mpq_srcptr b);
node    *bigrat_to_node(mpq_srcptr q);      /* " LONG_RAT"(numerator, denominator) */

/* --- residue pairs (ZMOD payloads) ------------------------------------------------
 * A reduced pair has 0 <= value < p. */
struct zpvalue {
    int p;       /* the modulus */
    int value;   /* the residue */
};
zpvalue *zpvalue_new(int value, int p);           /* not reduced */
zpvalue *zpvalue_new_reduced(long a, int p);      /* value := a mod p, non-negative */
zpvalue *zpvalue_copy(const zpvalue *pair);
zpvalue *zpvalue_copy2(const zpvalue *pair);
void     zpvalue_free(zpvalue *pair);             /* null is ignored */
int      zpvalue_symmetric(const zpvalue *pair);  /* value - p when value > p/2 */
node    *zpvalue_to_node(const zpvalue *pair);    /* " ZPVALUE"(symmetric, p) */

/* --- machine floating point (DOUBLE payloads) ------------------------------------ */
double  *double_new(double d);
double  *double_copy(const double *d);
void     double_free(double *d);                  /* null is ignored */
node    *coeff_float_node(const double *d);       /* " FLOAT"("%f" text) */
