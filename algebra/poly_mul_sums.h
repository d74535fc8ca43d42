// What the packed products and powers share: exact sums over Z and Q, the result list made in order, the dense route's rule.
#pragma once

#include <cstdint>
#include <exception>
#include <gmp.h>
#include <vector>

#include "algebra/poly.h"
#include "algebra/pp.h"
#include "interp/base/error.h"
#include "interp/base/pool.h"

/*
 * Over Z and Q each factor is first made integral (times the lcm of its denominators),
 * and a product sums integers: 128-bit ones when every coefficient fits 64 bits and no
 * sum of products can reach 2^126, GNU MP integers by fused multiply-adds otherwise;
 * each result coefficient is made at the end, divided by the two lcms.  The sums are the
 * same exact ones, without a rational operation (gcds) or a temporary for every pair.
 */

/* How a product sums the products of one power product. */
enum sum_kind {
    SUM_COEFF,    /* through the ring's operations (or, over Z/(p), in machine words) */
    SUM_INT128,   /* in 128-bit integers */
    SUM_MPZ,      /* in GNU MP integers */
};

/* A factor's coefficients made integral: term k's coefficient is values[k] / lcm. */
struct integer_side {
    std::vector<__mpz_struct> values;   /* owned, initialised */
    mpz_t lcm;                          /* lcm of the denominators; 1 over Z */
    int   bits = 0;                     /* bits of the largest magnitude */
    bool  fit_64 = true;                /* every value fits an int64_t */
};

/* The two factors of a product (side 1 unused for a square or p == q) and the scale. */
struct integer_sums {
    integer_side sides[2];
    mpz_t scale;                        /* the product of the sides' lcms */
    sum_kind kind;
};

/* Prepares the sums of p*q; extra_bits is 1 when a product may be doubled (squares).
 * SUM_COEFF when the coefficients are not fractions of Z or Q (the other families wrap,
 * round or reduce).  Always release with integer_sums_clear. */
sum_kind integer_sums_init(integer_sums *sums, const poly *p, const poly *q, int extra_bits, ring *r);
void     integer_sums_clear(integer_sums *sums);
/* The side holding q's integers. */
inline const integer_side *integer_sums_second(const integer_sums *sums, const poly *p, const poly *q)
{
    return &sums->sides[p == q ? 0 : 1];
}

/* z := v. */
void  mpz_set_int128(mpz_ptr z, __int128 v);
/* A new coefficient sum / scale (scale > 0). */
coeff coeff_from_sum(mpz_srcptr sum, mpz_srcptr scale, ring *r);

/* --- the result of a packed product ---------------------------------------------------------
 * Appends terms in order to the result under construction.  A large result's terms, power
 * products and coefficients come from the pool's slabs (bulk mode): on the heap their
 * headers and first touches of fresh pages would cost more than the product.  A refused
 * allocation frees the terms made (each new term ends the chain). */
struct result_list {
    term   head = {0, nullptr, nullptr};
    term  *tail = &head;
    size_t count = 0;
    ring  *r;
    int    unwinding = std::uncaught_exceptions();
    explicit result_list(ring *R) : r(R) {}
    result_list(const result_list &) = delete;
    ~result_list()
    {
        if (count >= RUM_BULK_BLOCKS) rum_bulk_end();
        if (std::uncaught_exceptions() > unwinding) poly_free(head.next, r);
    }
    /* Takes c and pp, also when the term is refused memory.  The handlers cost nothing
       until a refusal comes: a product appends millions of terms. */
    void append(coeff c, int *pp) { append_with(c, [pp] { return pp; }); }
    /* The same with the power product that make_pp() makes: c is taken also when that
       is refused. */
    template <class MakePP> void append_with(coeff c, MakePP make_pp)
    {
        tail = tail->next = term_made(c, make_pp, r);
        if (++count == RUM_BULK_BLOCKS) rum_bulk_begin();
    }
    poly *take(void) { tail->next = nullptr; return head.next; }
    poly *discard(void) { tail->next = nullptr; poly_free(head.next, r); math_error_interrupted(); return nullptr; }
};

/* --- the packed route (poly_mul_packed.cpp) ------------------------------------------------
 * p*q on packed exponents into *out, true; false (nothing done, nothing pending) when the
 * ordering has no packing, an entry is negative, the key needs more than two words, or
 * the family is not Z/(p), Z or Q: the caller takes the general route.  Interrupted: true
 * with *out null and INTERRUPTED pending. */
bool poly_mul_packed(const poly *p, const poly *q, ring *r, poly **out);
/* Whether the packed product of factors of lp and lq terms, whose products' exponents fill
 * a box of `box` points (below 2^62), sweeps the box (the dense route) rather than merging
 * with a heap.  The estimates of powers ask it of powers not yet made. */
bool packed_product_is_dense(uint64_t box, uint64_t lp, uint64_t lq);
