// Test helpers for the matrix tests: matrices from text, seeded random matrices
// (the same generator as data/make_linalg_cases.py) and printing for messages.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exact/ffmat.h"
#include "exact/qmat.h"
#include "exact/zmat.h"

/* 64-bit linear congruential generator; must match Lcg in make_linalg_cases.py. */
struct lcg {
    uint64_t state;
    uint64_t next()
    {
        // Unsigned overflow wraps, which gives the reduction modulo 2^64.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the upper 31 bits, so results lie in 0 to 2^31 - 1; the low bits of such a
        // generator repeat with short periods.
        return state >> 33;
    }
    // For bound 1 the remainders 0, 1, 2 become -1, 0, 1. The span 2 * bound + 1 must not exceed
    // 2^31, or the largest values can never occur.
    long small(long bound) { return (long)(next() % (uint64_t)(2 * bound + 1)) - bound; }
    void big(mpz_t z, int digits)
    {
        // Draws the sign, then the leading digit, then the rest; this order fixes the number a
        // seed gives. The leading digit is 1 to 9, so the length is exact.
        bool negative = next() % 2;
        std::string text(1, char('1' + next() % 9));
        for (int i = 1; i < digits; i++) text += char('0' + next() % 10);
        mpz_set_str(z, text.c_str(), 10);
        if (negative) mpz_neg(z, z);
    }
};

// Fills row by row from one generator, so seed, shape and bound fix the matrix, and expected
// results stored by seed rely on that order. The caller frees it.
inline zmat *zmat_random(uint64_t seed, int rows, int cols, long bound)
{
    lcg g{seed};
    zmat *A = zmat_new(rows, cols);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++) mpz_set_si(A->rows[i][j], g.small(bound));
    return A;
}

inline zmat *zmat_random_big(uint64_t seed, int n, int digits)
{
    lcg g{seed};
    zmat *A = zmat_new(n, n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) g.big(A->rows[i][j], digits);
    return A;
}

/* Rows of numbers: {{"1", "2"}, {"3", "-4"}}; rationals as "1/2". */
using text_rows = std::vector<std::vector<const char *>>;

inline zmat *zmat_from_text(const text_rows &rows)
{
    // The first row sets the column count, so the other rows must be as long.
    zmat *A = zmat_new((int)rows.size(), rows.empty() ? 0 : (int)rows[0].size());
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++) mpz_set_str(A->rows[i][j], rows[i][j], 10);
    return A;
}

inline QQmat *QQmat_from_text(const text_rows &rows)
{
    QQmat *Q = QQmat_new((int)rows.size(), rows.empty() ? 0 : (int)rows[0].size());
    for (int i = 0; i < Q->nrows; i++)
        for (int j = 0; j < Q->ncols; j++) {
            mpq_set_str(Q->rows[i][j], rows[i][j], 10);
            // Text such as "2/4" is stored unreduced until this call makes it 1/2.
            mpq_canonicalize(Q->rows[i][j]);
        }
    return Q;
}

inline QQmat *QQmat_from_zmat(const zmat *A)
{
    QQmat *Q = QQmat_new(A->nrows, A->ncols);
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++) mpq_set_z(Q->rows[i][j], A->rows[i][j]);
    return Q;
}

/* Words, which must be below the current prime. */
inline FFmat *FFmat_from_words(const std::vector<std::vector<uint32_t>> &rows)
{
    // Reads rows[0] directly, so at least one row is required.
    FFmat *W = FFmat_new((int)rows.size(), (int)rows[0].size());
    for (int i = 0; i < W->nrows; i++)
        for (int j = 0; j < W->ncols; j++) W->rows[i][j] = rows[i][j];
    return W;
}

inline std::string mpz_text(const mpz_t z)
{
    char *s = mpz_get_str(nullptr, 10, z);
    std::string text(s);
    void (*free_function)(void *, size_t);
    mp_get_memory_functions(nullptr, nullptr, &free_function);
    // The string came from GMP's allocator, so it goes back through the matching function, with
    // its size including the final zero byte.
    free_function(s, text.size() + 1);
    return text;
}

inline std::string mpq_text(const mpq_t q)
{
    std::string text = mpz_text(mpq_numref(q));
    // Integers print without a denominator: 5/1 gives "5", -1/14 gives "-1/14".
    if (mpz_cmp_ui(mpq_denref(q), 1) != 0) text += "/" + mpz_text(mpq_denref(q));
    return text;
}

/* [[a, b], [c, d]] */
inline std::string zmat_text(const zmat *A)
{
    std::string text = "[";
    for (int i = 0; i < A->nrows; i++) {
        text += i ? ", [" : "[";
        for (int j = 0; j < A->ncols; j++) text += (j ? ", " : "") + mpz_text(A->rows[i][j]);
        text += "]";
    }
    return text + "]";
}

inline std::string QQmat_column_text(const QQmat *X, int c)
{
    std::string text = "[";
    for (int i = 0; i < X->nrows; i++) text += (i ? ", " : "") + mpq_text(X->rows[i][c]);
    return text + "]";
}

// Copies the values entry by entry, so later changes to either matrix leave the other alone.
inline zmat *zmat_copy(const zmat *A)
{
    zmat *B = zmat_new(A->nrows, A->ncols);
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++) mpz_set(B->rows[i][j], A->rows[i][j]);
    return B;
}

inline bool zmat_equal(const zmat *A, const zmat *B)
{
    // Shapes are compared first, which keeps the loops below inside both matrices.
    if (A->nrows != B->nrows || A->ncols != B->ncols) return false;
    for (int i = 0; i < A->nrows; i++)
        for (int j = 0; j < A->ncols; j++)
            if (mpz_cmp(A->rows[i][j], B->rows[i][j]) != 0) return false;
    return true;
}
