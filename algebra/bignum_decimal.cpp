// Decimal digits of big integers, converted in pieces so that a long conversion can be interrupted.
#include "algebra/bignum.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "interp/base/interrupt.h"
#include "interp/base/strings.h"

/*
 * One conversion of a number of millions of digits runs for many seconds and cannot be
 * stopped.  Here a number is split by a power of ten into a high and a low part, each
 * converted the same way, and the interrupt flag is polled between pieces; numbers of at
 * most PIECE_DIGITS digits are converted in one call.  One division of a number of more
 * than LONG_DIVISION_BITS bits by a power of ten runs for seconds (3 s at the top of the
 * 65 million digits of Fact(10^7)), so those are done by multiplying with a reciprocal
 * made by Newton's iteration, with a poll between multiplications, and the quotient is
 * corrected to the exact one.  That costs more than the division (Fact(10^7): about 21 s
 * in all against 16 s in one call, 19 s with divisions only), so it is kept for the
 * largest numbers, where no step then runs much over a second.
 */
enum { PIECE_DIGITS = 1 << 20, LONG_DIVISION_BITS = 1 << 27, RECIPROCAL_GUARD = 64 };

/* 10^k, and its reciprocal floor(2^(m+P) / 10^k) for m = bits(10^k) and one precision P. */
struct power_entry {
    size_t   k;
    mpz_ptr  power;        /* owned */
    long     precision;    /* P of the reciprocal, 0 while there is none */
    mpz_ptr  reciprocal;   /* owned */
};

struct decimal_work {
    std::vector<power_entry> powers;   /* owned */
    char *out;                         /* where the next digit goes */
    size_t piece_digits;               /* PIECE_DIGITS, smaller in tests */
    size_t long_division_bits;         /* LONG_DIVISION_BITS, smaller in tests */
};

static mpz_ptr mpz_new(void)
{
    mpz_ptr z = new __mpz_struct;
    mpz_init(z);
    return z;
}

static power_entry *power_of_ten(decimal_work *work, size_t k)
{
    for (power_entry &entry : work->powers)
        if (entry.k == k) return &entry;
    mpz_ptr power = mpz_new();
    mpz_ui_pow_ui(power, 10, k);
    work->powers.push_back({k, power, 0, mpz_new()});
    return &work->powers.back();
}

static void decimal_work_clear(decimal_work *work)
{
    for (power_entry &entry : work->powers)
        for (mpz_ptr z : {entry.power, entry.reciprocal}) {
            mpz_clear(z);
            delete z;
        }
}

/* v := floor(2^(m+P) / d) within a few units, m = bits(d); false when interrupted.  The
 * bits of d below its top P + RECIPROCAL_GUARD change v by less than one unit. */
static bool reciprocal(mpz_ptr v, mpz_srcptr d, long P, long direct_bits)
{
    long m = (long)mpz_sizeinbase(d, 2), shift = std::max(0L, m - P - RECIPROCAL_GUARD);
    long top = m - shift;   /* bits of the truncated divisor */
    mpz_t dt, e, t;
    mpz_inits(dt, e, t, nullptr);
    mpz_tdiv_q_2exp(dt, d, (mp_bitcnt_t)shift);
    bool done = true;
    if (P <= direct_bits || P <= 4 * RECIPROCAL_GUARD) {   /* the halving stops near 2 guards */
        mpz_setbit(t, (mp_bitcnt_t)(top + P));
        mpz_tdiv_q(v, t, dt);
    } else if ((done = reciprocal(v, d, P / 2 + RECIPROCAL_GUARD, direct_bits) && !interrupt_pending())) {
        long h = P / 2 + RECIPROCAL_GUARD;
        /* Newton: x := x + x (2^(top+P) - dt x) / 2^(top+P), from x = v 2^(P-h) */
        mpz_mul_2exp(v, v, (mp_bitcnt_t)(P - h));
        mpz_mul(e, dt, v);
        mpz_set_ui(t, 0);
        mpz_setbit(t, (mp_bitcnt_t)(top + P));
        mpz_sub(e, t, e);
        done = !interrupt_pending();
        if (done) {
            mpz_mul(e, e, v);
            mpz_fdiv_q_2exp(e, e, (mp_bitcnt_t)(top + P));
            mpz_add(v, v, e);
        }
    }
    mpz_clears(dt, e, t, nullptr);
    return done;
}

/* q, r := z div d, z mod d for 0 <= z < 2^(m+P) and d = entry's power (m bits), through
 * the reciprocal; false when interrupted. */
static bool divide_by_reciprocal(mpz_ptr q, mpz_ptr r, mpz_srcptr z, power_entry *entry, long P,
                                 long direct_bits)
{
    mpz_srcptr d = entry->power;
    long m = (long)mpz_sizeinbase(d, 2);
    if (entry->precision != P) {
        if (!reciprocal(entry->reciprocal, d, P, direct_bits)) return false;
        entry->precision = P;
    }
    if (interrupt_pending()) return false;
    /* the bits of z below m - RECIPROCAL_GUARD move the quotient by less than one unit */
    long shift = std::max(0L, m - RECIPROCAL_GUARD);
    mpz_tdiv_q_2exp(q, z, (mp_bitcnt_t)shift);
    mpz_mul(q, q, entry->reciprocal);
    mpz_tdiv_q_2exp(q, q, (mp_bitcnt_t)(m + P - shift));
    if (interrupt_pending()) return false;
    mpz_mul(r, q, d);
    mpz_sub(r, z, r);
    for (int step = 0; mpz_sgn(r) < 0 || mpz_cmp(r, d) >= 0; step++) {
        if (step == 8) {   /* never expected: the exact division settles it */
            mpz_tdiv_qr(q, r, z, d);
            break;
        }
        if (mpz_sgn(r) < 0) {
            mpz_sub_ui(q, q, 1);
            mpz_add(r, r, d);
        } else {
            mpz_add_ui(q, q, 1);
            mpz_sub(r, r, d);
        }
    }
    return true;
}

/* Writes z (0 <= z < 10^width) at work->out: exactly width digits with leading zeros
 * when pad, else without them (nothing for 0).  False when interrupted. */
static bool write_digits(decimal_work *work, mpz_srcptr z, size_t width, bool pad)
{
    if (interrupt_pending()) return false;
    if (width <= work->piece_digits) {
        if (!pad && mpz_sgn(z) == 0) return true;
        size_t length = std::strlen(mpz_get_str(work->out, 10, z));
        if (pad && length < width) {
            std::memmove(work->out + width - length, work->out, length);
            std::memset(work->out, '0', width - length);
            length = width;
        }
        work->out += length;
        return true;
    }
    /* The low part has PIECE_DIGITS 2^j digits, at least half of them: the parts of one
     * level share their power of ten and its reciprocal. */
    size_t low = work->piece_digits;
    while (2 * low < width) low *= 2;
    power_entry *entry = power_of_ten(work, low);
    mpz_t high, rest;
    mpz_inits(high, rest, nullptr);
    /* z < 10^width <= 10^(2 low) < 2^(m+P) for m = bits(10^low): log2(10) < 3.33 */
    long P = (long)((double)low * 3.33) + 8;
    bool done = true;
    if (mpz_sizeinbase(z, 2) > work->long_division_bits)
        done = divide_by_reciprocal(high, rest, z, entry, P, (long)work->piece_digits);
    else mpz_tdiv_qr(high, rest, z, entry->power);
    char *start = work->out;
    done = done && write_digits(work, high, width - low, pad);
    done = done && write_digits(work, rest, low, pad || work->out != start);
    mpz_clears(high, rest, nullptr);
    return done;
}

char *bigint_decimal(mpz_srcptr z)
{
    return bigint_decimal_in_pieces(z, PIECE_DIGITS, LONG_DIVISION_BITS);
}

char *bigint_decimal_in_pieces(mpz_srcptr z, size_t piece_digits, size_t long_division_bits)
{
    size_t width = mpz_sizeinbase(z, 10);
    char *text = string_alloc((int)width + 1);
    if (width <= piece_digits) return mpz_get_str(text, 10, z);
    decimal_work work = {{}, text, piece_digits, long_division_bits};
    if (mpz_sgn(z) < 0) *work.out++ = '-';
    mpz_t magnitude;
    mpz_init(magnitude);
    mpz_abs(magnitude, z);
    bool done = write_digits(&work, magnitude, width, false);
    *work.out = '\0';
    mpz_clear(magnitude);
    decimal_work_clear(&work);
    if (done) return text;
    string_free(text);
    return nullptr;
}
