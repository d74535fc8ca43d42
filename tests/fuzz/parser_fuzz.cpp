// Fuzz target of the scanner and parser: any input reads as commands until the end.
//
// Built with libFuzzer (clang, -DVEMRA_LIBFUZZER=ON) it is a plain fuzz target.  Otherwise
// its main runs a fixed-seed campaign of random inputs (random bytes and soups of the
// language's lexemes) plus the known hard cases, or the files named as arguments; ctest
// runs a short campaign so that the sanitizers see the parser's failure paths.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tests/interp/lang/lang_fixture.h"

/* Reads every command of the text; returns the number of commands (the final EOF
   excluded).  A tree that is null, or a parse that never reaches the end, is a fault. */
static long parse_all(const std::string &text)
{
    lang_input(text);
    int eof = parser_atom_id(PA_EOF);
    long commands = 0;
    for (;;) {
        node *tree = lang_next_tree();
        if (tree == nullptr) {
            fprintf(stderr, "parser_fuzz: no tree for a command\n");
            abort();
        }
        bool at_end = tree->op == eof && tree->count == 0;
        node_free(tree);
        if (at_end)
            break;
        if (++commands > (long)text.size() + 2) {  /* each command takes a token */
            fprintf(stderr, "parser_fuzz: the parser does not reach the end\n");
            abort();
        }
    }
    dev_release(cur_input);
    cur_input = nullptr;
    return commands;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    parse_all(std::string((const char *)data, size));
    return 0;
}

#ifndef VEMRA_LIBFUZZER

static const char *const lexemes[] = {
    "If ", "Then ", "Else ", "Elsif ", "End", "EndIf", "While ", "Do ", "For ", "To ",
    "Foreach ", "In ", "Define ", "EndDefine", "Return", "Print ", "PrintLn ", " On ",
    "Use ", "::=", "::", ":=", ":", "Q[x,y]", ", DegLex", "Z/", "Z/(7)", "Mat [", "Mat[",
    "Record[", "[", "]", "(", ")", "...", "..", ".", ",", ";", "+", "-", "*", "/", "^", "%",
    "@", "><", "<>", "<=", ">=", "=", "<", ">", "|", "&", "And ", "Or ", "Not ", "IsIn ",
    "x", "y", "2", "1.25", "X", "F(", "$p.F(", "$p", "P.F(", ".Var(", "Var(", "'a''b'",
    "\"s\"", "'open", "/*", "*/", "--", "//", "\n", "? help\n", "?", "Alias ", "Package ",
    "Time ", "Cond ", "Catch ", "Repeat ", "Until ", "Block ", "Set ", "Unset ", "Panel ",
    "Source ", "<<", "Describe ", "Clear ", "Destroy ", "Delete ", "Quit", "Skip", "Break",
    "True", "False", "NewLine", "RECORD", "Eof", "#", "\x01", "\xff", " ",
};

static std::string random_soup(std::mt19937 &rng)
{
    std::string s;
    int n = (int)(rng() % 40);
    for (int i = 0; i < n; i++)
        s += lexemes[rng() % (sizeof lexemes / sizeof lexemes[0])];
    return s;
}

static std::string random_bytes(std::mt19937 &rng)
{
    std::string s;
    int n = (int)(rng() % 64);
    for (int i = 0; i < n; i++)
        s.push_back((char)(rng() % 256));
    return s;
}

/* Inputs that once were or could be fatal: deep nesting, long chains, open constants. */
static void run_hard_cases(void)
{
    const int deep = 100000;
    parse_all(std::string(deep, '(') + "1" + std::string(deep, ')') + ";");
    parse_all(std::string(deep, '[') + std::string(deep, ']') + ";");
    parse_all(std::string(deep, '-') + "1;");
    parse_all("'never closed");
    parse_all("/* /* never closed */");
    parse_all("X := \xff 1;");
    std::string chain = "1";
    for (int i = 0; i < deep; i++)
        chain += "+1";
    parse_all(chain + ";");
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) != "--runs") {
        for (int i = 1; i < argc; i++) {
            std::ifstream in(argv[i], std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            parse_all(text.str());
        }
        return 0;
    }
    long runs = argc > 2 ? atol(argv[2]) : 2000;
    run_hard_cases();
    std::mt19937 rng(12345);
    long commands = 0;
    for (long i = 0; i < runs; i++)
        commands += parse_all(i % 2 ? random_soup(rng) : random_bytes(rng));
    printf("parser_fuzz: %ld inputs, %ld commands, no fault\n", runs, commands);
    return 0;
}

#endif
