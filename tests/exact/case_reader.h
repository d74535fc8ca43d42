// Reads the test data files of the exact library: one case a line, integer tokens,
// a polynomial written as its number of coefficients and then them, constant first.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct case_line {
    std::string kind;                 /* first token */
    std::vector<std::string> tokens;  /* the rest */
    size_t at = 0;                    /* next token to read */
    int line = 0;                     /* line number in the file, for messages */

    std::string next() { return at < tokens.size() ? tokens[at++] : std::string("0"); }
    /* The whole line again, its words one blank apart. */
    std::string text() const
    {
        std::string t = kind;
        for (const std::string &w : tokens) t += " " + w;
        return t;
    }
    long next_long() { return std::stol(next()); }
    std::vector<std::string> next_poly()
    {
        std::vector<std::string> c(next_long());
        for (auto &x : c) x = next();
        return c;
    }
};

/* Every non-comment line of the file; empty when the file is missing. */
static inline std::vector<case_line> read_cases(const std::string &name)
{
    std::vector<case_line> cases;
    std::ifstream in(std::string(EXACT_TEST_DATA) + "/" + name);
    std::string text;
    for (int n = 1; std::getline(in, text); n++) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        case_line c;
        c.line = n;
        words >> c.kind;
        for (std::string w; words >> w;) c.tokens.push_back(w);
        cases.push_back(std::move(c));
    }
    return cases;
}
