// Decimal digits of big integers, converted in pieces so that a long conversion can be interrupted.
#include "algebra/bignum.h"

#include <cstring>
#include <utility>
#include <vector>

#include "interp/interrupt.h"
#include "interp/strings.h"

/*
 * One conversion of a number of millions of digits runs for many seconds and cannot be
 * stopped.  Here a number is split by a power of ten into a high and a low half, each
 * converted the same way, and the interrupt flag is polled between pieces; numbers of at
 * most PIECE_DIGITS digits are converted in one call.  The longest step left is the first
 * division: about 3 s for the 65 million digits of Fact(10^7), out of 16 s in all.
 * (A long division by chunks of the divisor's size was tried for it: each chunk cost
 * nearly as much as the whole division.)
 */
enum { PIECE_DIGITS = 1 << 20 };

struct decimal_work {
    std::vector<std::pair<size_t, mpz_ptr>> powers;   /* owned: 10^k for the widths in use */
    char *out;                                        /* where the next digit goes */
};

static mpz_srcptr power_of_ten(decimal_work *work, size_t k)
{
    for (auto &[width, power] : work->powers)
        if (width == k) return power;
    mpz_ptr power = new __mpz_struct;
    mpz_init(power);
    mpz_ui_pow_ui(power, 10, k);
    work->powers.push_back({k, power});
    return power;
}

/* Writes z (0 <= z < 10^width) at work->out: exactly width digits with leading zeros
 * when pad, else without them (nothing for 0).  False when interrupted. */
static bool write_digits(decimal_work *work, mpz_srcptr z, size_t width, bool pad)
{
    if (interrupt_pending()) return false;
    if (width <= PIECE_DIGITS) {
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
    size_t low = width / 2;
    mpz_srcptr power = power_of_ten(work, low);
    mpz_t high, rest;
    mpz_inits(high, rest, nullptr);
    mpz_tdiv_qr(high, rest, z, power);
    char *start = work->out;
    bool done = write_digits(work, high, width - low, pad);
    done = done && write_digits(work, rest, low, pad || work->out != start);
    mpz_clears(high, rest, nullptr);
    return done;
}

char *bigint_decimal(mpz_srcptr z)
{
    size_t width = mpz_sizeinbase(z, 10);
    char *text = string_alloc((int)width + 1);
    if (width <= PIECE_DIGITS) return mpz_get_str(text, 10, z);
    decimal_work work = {{}, text};
    if (mpz_sgn(z) < 0) *work.out++ = '-';
    mpz_t magnitude;
    mpz_init(magnitude);
    mpz_abs(magnitude, z);
    bool done = write_digits(&work, magnitude, width, false);
    *work.out = '\0';
    mpz_clear(magnitude);
    for (auto &entry : work.powers) {
        mpz_clear(entry.second);
        delete entry.second;
    }
    if (done) return text;
    string_free(text);
    return nullptr;
}
