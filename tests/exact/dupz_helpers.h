// Test helpers for integer polynomials: building them from text and showing them.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "exact/dupz.h"

typedef std::vector<std::string> text_coeffs;

/* A new DUPZ from decimal coefficients, constant first, with extra capacity. */
static inline DUPZ dupz_of(const text_coeffs &c, int extra = 0)
{
    DUPZ f = DUPZnew((int)c.size() - 1 + extra);
    for (size_t i = 0; i < c.size(); i++) mpz_set_str(f->coeffs[i], c[i].c_str(), 10);
    f->deg = (int)c.size() - 1;
    while (f->deg >= 0 && mpz_sgn(f->coeffs[f->deg]) == 0) f->deg--;
    return f;
}

static inline text_coeffs text_of(DUPZ f)
{
    text_coeffs c;
    for (int i = 0; i <= f->deg; i++) {
        char *s = mpz_get_str(nullptr, 10, f->coeffs[i]);
        c.push_back(s);
        free(s);
    }
    return c;
}

/* Readable form for failure messages. */
static inline std::string show(DUPZ f)
{
    std::string s;
    for (const auto &c : text_of(f)) s += (s.empty() ? "[" : ", ") + c;
    return s.empty() ? "[]" : s + "]";
}
