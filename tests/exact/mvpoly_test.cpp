// Tests of the term lists over Z: list operations, evaluation, gcd and factorisation on
// their edge cases, as one table.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "exact/errors.h"
#include "exact/mvpoly/mvpoly.h"

/* --- reading and writing term lists in x, y, z --------------------------------------------- */

/* "3x^2y - 4z + 1" in the variables x, y, z, in the order written (not sorted). */
static mvpoly parse(const std::string &text)
{
    // A dummy head on the stack lets the first term be appended like the later ones. Only its next
    // field is used, and empty text leaves it null, which is the zero polynomial.
    mvterm head, *tail = &head;
    head.next = nullptr;
    size_t i = 0;
    auto skip = [&] { while (i < text.size() && text[i] == ' ') i++; };
    mpz_t c;
    mpz_init(c);
    for (skip(); i < text.size(); skip()) {
        int sign = 1;
        if (text[i] == '+' || text[i] == '-') { sign = text[i] == '-' ? -1 : 1; i++; skip(); }
        std::string digits;
        while (i < text.size() && isdigit((unsigned char)text[i])) digits += text[i++];
        // A term without digits, such as "x" or "-y", has coefficient 1 before the sign is
        // applied. c is rewritten for each term and cleared at the end, so the list relies on
        // mvterm_new keeping its own copy of the number.
        mpz_set_str(c, digits.empty() ? "1" : digits.c_str(), 10);
        if (sign < 0) mpz_neg(c, c);
        // The exponents are added onto this vector, so it must start at zero. mv_nvars has to be
        // set before parsing, and the text may use only letters of variables below that count.
        int32_t *e = mv_exps_new();
        while (i < text.size() && std::string("xyz").find(text[i]) != std::string::npos) {
            int v = (int)std::string("xyz").find(text[i++]);
            int power = 1;
            if (i < text.size() && text[i] == '^') {
                i++;
                power = 0;
                while (i < text.size() && isdigit((unsigned char)text[i])) power = 10 * power + (text[i++] - '0');
            }
            // Adding instead of assigning lets a letter repeat: "xyx" gives exponent 2 for x and 1
            // for y.
            e[v] += power;
        }
        tail->next = mvterm_new(c, e, nullptr);
        tail = tail->next;
    }
    mpz_clear(c);
    return head.next;
}

/* Deglex-sorted text, "0" for zero; the list itself is not changed. */
static std::string show(mvpoly P)
{
    // Sorting takes over the list it is given, so it works on a copy and the caller's P stays
    // valid. It also merges equal monomials and drops those that cancel, so two lists for the same
    // polynomial print the same text.
    mvpoly S = mvpoly_sort(mvpoly_copy(P), mvterm_cmp_deglex);
    std::string s;
    for (mvterm *t = S; t != nullptr; t = t->next) {
        char *c = mpz_get_str(nullptr, 10, t->coeff);
        std::string coeff = c;
        free(c);
        std::string mono;
        for (int v = 0; v < mv_nvars; v++) {
            if (t->exps[v] == 0) continue;
            mono += "xyz"[v];
            if (t->exps[v] > 1) mono += "^" + std::to_string(t->exps[v]);
        }
        // Removes the digit 1 in front of a monomial: "1" becomes empty and "-1" becomes "-". A
        // constant term has an empty mono and keeps its digit.
        if (!mono.empty() && (coeff == "1" || coeff == "-1")) coeff.pop_back();
        // coeff may be empty here. Indexing a std::string at its size yields the null character,
        // so the test still holds and the plus sign is added.
        if (!s.empty() && coeff[0] != '-') s += "+";
        s += coeff + mono;
    }
    mvpoly_free(S);
    return s.empty() ? "0" : s;
}

/* "content: factor^mult factor^mult ..." */
static std::string show(mvfactors R)
{
    if (R == nullptr) return "null";
    char *c = mpz_get_str(nullptr, 10, R->content);
    std::string s = std::string(c) + ":";
    free(c);
    // The multiplicity follows the whole factor without brackets, so "x+y^2" in such a result
    // stands for (x+y) squared, and "x+1^1" for x+1 taken once. Factors print in list order, which
    // the table therefore fixes too.
    for (mvfactorlist L = R->factors; L != nullptr; L = L->next)
        s += " " + show(L->poly) + "^" + std::to_string(L->mult);
    return s;
}

/* --- the table ------------------------------------------------------------------------------ */

enum op_kind { CMP_LEX, CMP_DEGLEX, SORT, DIVEXACT, CONTENT, EVAL_QQ, SUBST_Y0, TO_DUPZ_X, GCD,
               FACTOR_ZZ, SQUAREFREE_X, FACTOR_FF5, FACTOR_FF7 };

struct mv_case {
    const char *name;
    int nvars;
    op_kind op;
    // b is empty for operations with one operand. The two comparison operations read the first
    // term of both lists, so their rows need nonempty texts.
    const char *a, *b;
    const char *expected;
    int report;            /* the error number reported, 0 for none */
};

// Some expected values worked out: deglex gives 4 because the degrees are 6 and 2; at x = 1/2, y =
// 2/3 the value of xy - 1 is 1/3 - 1 = -2/3; -6x^2y + 6y is -6 * y * (x+1) * (x-1); x^3 + x^2y -
// xy^2 - y^3 is (x-y)(x+y)^2; over F_5, (x+2)(x+3) = x^2 + 5x + 6 is x^2 + 1.
static const mv_case cases[] = {
    {"lex compares the first entry",   2, CMP_LEX,    "xy^5", "x^2", "-1", 0},
    {"deglex compares degrees first",  2, CMP_DEGLEX, "xy^5", "x^2", "4", 0},
    {"sorting combines equal terms",   2, SORT,       "3x + 2y - 3x", "", "2y", 0},
    {"sorting to zero",                2, SORT,       "x - x + y - y", "", "0", 0},
    {"exact quotient",                 2, DIVEXACT,   "x^2 - y^2", "x - y", "x+y", 0},
    {"inexact quotient",               2, DIVEXACT,   "x^2 + 1", "x + 1", "null", 0},
    {"integer inexact",                2, DIVEXACT,   "2x", "4", "null", 0},
    {"zero dividend, no report",       2, DIVEXACT,   "", "x - 1", "null", 0},
    {"zero divisor reports",           2, DIVEXACT,   "x", "", "null", ERR_DIV_BY_ZERO},
    {"by a constant",                  2, DIVEXACT,   "6x^2 - 4y + 2", "-2", "-3x^2+2y-1", 0},
    {"by a constant, one term inexact", 2, DIVEXACT,  "6x^2 - 3y + 2", "2", "null", 0},
    {"by a monomial",                  2, DIVEXACT,   "6x^2y + 4xy^2", "2xy", "3x+2y", 0},
    {"by a monomial it lacks",         2, DIVEXACT,   "x^2y + x", "xy", "null", 0},
    {"cancelling terms",               2, DIVEXACT,   "x^3 - y^3", "x - y", "x^2+xy+y^2", 0},
    {"divisor outside the exponents",  2, DIVEXACT,   "x^2 + 1", "xy + 1", "null", 0},
    {"remainder below the leader",     2, DIVEXACT,   "x^2y + x + y", "xy + 1", "null", 0},
    {"unsorted dividend",              3, DIVEXACT,   "z + xz - y - xy", "1 + x", "-y+z", 0},
    {"content",                        2, CONTENT,    "6x + 10y - 4", "", "2", 0},
    {"content of one term",            2, CONTENT,    "-7x", "", "7", 0},
    {"content of zero",                2, CONTENT,    "", "", "0", 0},
    {"value at rationals",             2, EVAL_QQ,    "xy - 1", "", "-2/3", 0},
    {"value of a constant",            2, EVAL_QQ,    "3", "", "3", 0},
    {"value of zero",                  2, EVAL_QQ,    "", "", "0", 0},
    {"substitution to a constant",     2, SUBST_Y0,   "xy + 2", "", "2", 0},
    {"to DUPZ ignores other exponents", 2, TO_DUPZ_X, "xy + x", "", "2x", 0},
    {"gcd of zeros",                   2, GCD,        "", "", "0", 0},
    {"gcd with zero keeps the sign",   2, GCD,        "", "-3x", "-3x", 0},
    {"integer and monomial contents",  2, GCD,        "6x^2y", "4xy^3", "2xy", 0},
    {"a variable of one argument",     2, GCD,        "xy + x + y + 1", "y + 1", "y+1", 0},
    {"a common factor",                2, GCD,        "x^2 - y^2", "x^2 + 2xy + y^2", "x+y", 0},
    {"no sign normalisation",          2, GCD,        "-x - y", "-x - y", "-x-y", 0},
    {"univariate gcd is positive",     1, GCD,        "-x - 1", "-x - 1", "x+1", 0},
    {"coprime",                        2, GCD,        "x + y", "x - y", "1", 0},
    {"three variables",                3, GCD,        "x^2yz - z^3 + xy + 2", "x^2yz + x^2yz^2 - z^3 - z^4 + xy + xyz + 2 + 2z", "x^2yz-z^3+xy+2", 0},
    {"content in x, sign in the content", 2, FACTOR_ZZ, "-6x^2y + 6y", "", "-6: y^1 x+1^1 x-1^1", 0},
    {"zero",                           2, FACTOR_ZZ,  "", "", "0:", 0},
    {"constant",                       2, FACTOR_ZZ,  "-5", "", "-5:", 0},
    {"irreducible",                    2, FACTOR_ZZ,  "x^2 + y^2 + 1", "", "1: x^2+y^2+1^1", 0},
    {"content in x with a negative sign", 3, FACTOR_ZZ, "y^3 + y^2z - xy - xz", "", "1: y+z^1 y^2-x^1", 0},
    {"squarefree parts",               2, SQUAREFREE_X, "x^3 + x^2y - xy^2 - y^3", "", "x-y^1 x+y^2", 0},
    {"over F_5",                       1, FACTOR_FF5, "x^2 + 1", "", "1: x+2^1 x+3^1", 0},
    {"over F_7, two variables",        2, FACTOR_FF7, "xy", "", "1:", 0},
    {"over F_7, a constant",           2, FACTOR_FF7, "3", "", "1:", 0},
};

// Parses both operands, applies the one operation of the row and turns its result into text. Each
// branch frees what it created, while A and B are freed at the end for all of them, so an
// operation that consumes an operand must store the replacement back.
static std::string run(const mv_case &c)
{
    mvpoly A = parse(c.a), B = parse(c.b);
    std::string out;
    mpz_t z;
    mpz_init(z);
    switch (c.op) {
    case CMP_LEX:    out = std::to_string(mvterm_cmp_lex(A->exps, B->exps)); break;
    case CMP_DEGLEX: out = std::to_string(mvterm_cmp_deglex(A->exps, B->exps)); break;
    // The sorted list replaces A because sorting may change the first term or leave nothing; the
    // cleanup at the end then frees the right list.
    case SORT:       A = mvpoly_sort(A, mvterm_cmp_lex); out = show(A); break;
    case DIVEXACT: {
        mvpoly Q = mvpoly_divexact(A, B);
        // show would print a null list as "0", so a refused division is given its own word. The
        // zero dividend also yields "null" here, and only the reported error number sets it apart
        // from a zero divisor.
        out = Q == nullptr ? "null" : show(Q);
        mvpoly_free(Q);
        break;
    }
    case CONTENT: {
        mvpoly_content(z, A);
        char *s = mpz_get_str(nullptr, 10, z);
        out = s;
        free(s);
        break;
    }
    case EVAL_QQ: {
        // Two coordinates are enough because the rows with this operation have two variables.
        mpq_t pt[2], v;
        mpq_inits(pt[0], pt[1], v, NULL);
        mpq_set_str(pt[0], "1/2", 10);
        mpq_set_str(pt[1], "2/3", 10);
        mvpoly_eval_QQ(v, A, pt);
        char *s = mpq_get_str(nullptr, 10, v);
        out = s;
        free(s);
        mpq_clears(pt[0], pt[1], v, NULL);
        break;
    }
    case SUBST_Y0: {
        // The mask marks y alone for replacement. For xy + 2 this leaves 2; if x were replaced by
        // its 5 instead, the result would be 5y + 2.
        int pt[2] = {5, 0}, mask[2] = {0, 1};
        mvpoly S = mvpoly_subst(A, pt, mask);
        out = show(S);
        mvpoly_free(S);
        break;
    }
    case TO_DUPZ_X: {
        // Goes to the univariate form in x and back. Terms that differ only in other exponents
        // fall on the same power of x, so xy + x returns as 2x.
        DUPZ f = mvpoly_to_DUPZ(A, 0);
        mvpoly S = DUPZ_to_mvpoly(f, 0);
        out = show(S);
        mvpoly_free(S);
        DUPZfree(f);
        break;
    }
    case GCD: {
        mvpoly G = mvpoly_gcd(A, B);
        out = show(G);
        mvpoly_free(G);
        break;
    }
    case SQUAREFREE_X: {
        mvfactorlist L = mvpoly_squarefree(A, 0);
        for (mvfactorlist n = L; n != nullptr; n = n->next)
            out += (out.empty() ? "" : " ") + show(n->poly) + "^" + std::to_string(n->mult);
        mvfactorlist_free(L);
        break;
    }
    case FACTOR_ZZ:
    case FACTOR_FF5:
    case FACTOR_FF7: {
        mvfactors R = c.op == FACTOR_ZZ ? mvpoly_factor_ZZ(A) : mvpoly_factor_FF(A, c.op == FACTOR_FF5 ? 5 : 7);
        out = show(R);
        mvfactors_free(R);
        break;
    }
    }
    mpz_clear(z);
    mvpoly_free(A);
    mvpoly_free(B);
    return out;
}

TEST(mvpoly, edge_cases)
{
    // One row provokes a division-by-zero report on purpose, so printing is off during the table
    // and the number is checked through report_error_last.
    report_error_print = 0;
    for (const mv_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before run, because parsing, sorting and printing all work with this number of
        // variables. The two resets below keep a failure in one row from showing up in the next.
        mv_nvars = c.nvars;
        mv_failure = 0;
        report_error_last = 0;
        EXPECT_EQ(run(c), c.expected);
        EXPECT_EQ(report_error_last, c.report);
        EXPECT_EQ(mv_failure, 0);
    }
    report_error_print = 1;
}

/* Random products from a fixed seed: the factors come back up to order and sign, and the
 * gcd of two products with a common factor is that factor up to sign. */
TEST(mvpoly, random_products)
{
    mv_nvars = 3;
    const char *const pool[] = {"x + y + 1", "x^2 - yz + 3", "2xy - z^2 - 1", "y^3 + xz - 2",
                                "3x - 2z + 5", "xyz + x + 1", "z^2 + 4y - x"};
    // The choice of polynomials below draws no random numbers; the seed can only affect library
    // code that calls rand().
    srand(7);
    for (int round = 0; round < 12; round++) {
        // The indices depend on round modulo 7: round 0 gives 0, 1, 2 and round 1 gives 1, 4, 0.
        // Round 3 gives 3, 3, 3 and is skipped, as is round 10, and rounds 7 to 11 repeat the
        // earlier triples.
        int i = round % 7, j = (round * 3 + 1) % 7, k = (round * 5 + 2) % 7;
        // With a repeated polynomial the factoriser would list it once with a higher multiplicity
        // while want holds it twice, and the gcd could be larger than F.
        if (i == j || j == k || i == k) continue;
        SCOPED_TRACE(std::string(pool[i]) + " | " + pool[j] + " | " + pool[k]);
        mvpoly F = parse(pool[i]), G = parse(pool[j]), H = parse(pool[k]);
        mvpoly FG = mvpoly_mul(F, G), FH = mvpoly_mul(F, H), P = mvpoly_mul(FG, H);
        mvfactors R = mvpoly_factor_ZZ(P);
        std::vector<std::string> got, want;
        // Only the factor polynomials are compared; their multiplicities and the content are left
        // out.
        for (mvfactorlist L = R->factors; L != nullptr; L = L->next) got.push_back(show(L->poly));
        for (mvpoly X : {F, G, H}) {
            mvpoly Y = mvpoly_sort(mvpoly_copy(X), mvterm_cmp_deglex);
            // After the deglex sort the first term is the leading one, so its sign fixes the sign
            // of the polynomial. Only the wanted side is adjusted, so the factoriser must itself
            // return factors with a positive deglex leading coefficient.
            if (mpz_sgn(Y->coeff) < 0) mvpoly_negate(Y);
            want.push_back(show(Y));
            mvpoly_free(Y);
        }
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // FG and FH share exactly F when G and H are coprime. The sort takes over the list
        // returned by the gcd, so D is the only pointer left to free.
        mvpoly D = mvpoly_sort(mvpoly_gcd(FG, FH), mvterm_cmp_deglex);
        if (mpz_sgn(D->coeff) < 0) mvpoly_negate(D);
        mvpoly Fn = mvpoly_sort(mvpoly_copy(F), mvterm_cmp_deglex);
        if (mpz_sgn(Fn->coeff) < 0) mvpoly_negate(Fn);
        EXPECT_EQ(show(D), show(Fn));
        mvfactors_free(R);
        for (mvpoly X : {F, G, H, FG, FH, P, D, Fn}) mvpoly_free(X);
    }
}
