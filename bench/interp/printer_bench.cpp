// Benchmarks of the printer: long polynomials and lists printed into an output string.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "interp/io/device.h"
#include "interp/lang/node.h"
#include "interp/ops/opmap.h"
#include "interp/eval/panel.h"
#include "interp/print/printer.h"

// Times print_tree_indented on node trees built directly in memory. Each benchmark runs
// printer_setup, builds its tree before the timed loop and passes it to run_print, which prints it
// once per iteration into a fresh string device. Node tags go through atom, which adds a name only
// when the lookup fails.
static int atom(const char *name)
{
    int id = op_map_lookup(PKG_BUILTIN, name);
    return id != not_found_id ? id : op_map_add(PKG_BUILTIN, name, -1);
}

// The library may call a benchmark function several times, for each Arg and while it settles the
// iteration count; the flag keeps the tables from being set up again.
static void printer_setup(void)
{
    static bool done = false;
    if (done) return;
    done = true;
    node_atoms_init();
    panels_init();
    for (const char *name : {" SHORT_INT", " MONOMIAL", " TERM", " POW", " INDET", " POLY"}) atom(name);
    print_init_table();
}

/* c_i x^i y^(n-i) for i = n..1: every term has a coefficient and two factors. */
static node *dense_poly(int n)
{
    dlist *terms = node_list_new();
    for (int i = n; i >= 1; i--) {
        char digits[16];
        // Odd i gives a positive coefficient, even i a negative one: n = 3 yields 3, -2, 1.
        snprintf(digits, sizeof digits, "%d", i % 2 ? i : -i);
        node *coefficient = node_op1(atom(" SHORT_INT"), node_literal(digits));
        node *x = node_op2(atom(" POW"), node_op1(atom(" INDET"), node_literal("x")), node_int(i));
        // For i = n the exponent is 0, and the POW node is still built.
        node *y = node_op2(atom(" POW"), node_op1(atom(" INDET"), node_literal("y")), node_int(n - i));
        node_list_append(terms, node_op2(atom(" MONOMIAL"), coefficient, node_op2(atom(" TERM"), x, y)));
    }
    return node_from_list(terms, atom(" POLY"));
}

static node *int_list(int n)
{
    dlist *items = node_list_new();
    for (int i = 0; i < n; i++) node_list_append(items, node_int(i));
    return node_from_list(items, atom_list);
}

// Takes over tree and frees it after the loop.
static void run_print(benchmark::State &state, node *tree, int indentation)
{
    print_set_indentation(indentation);
    size_t bytes = 0;
    for (auto _ : state) {
        device *out = dev_new_ostring("bench", PROTO_VEMRAL);
        print_tree_indented(out, tree, 0);
        // Summed over the iterations, because SetBytesProcessed expects the total; the text is
        // measured before its device is released.
        bytes += std::char_traits<char>::length(dev_ostring_text(out));
        dev_release(out);
    }
    state.SetBytesProcessed((int64_t)bytes);
    print_set_indentation(0);
    node_free(tree);
}

static void BM_print_poly(benchmark::State &state)
{
    printer_setup();
    run_print(state, dense_poly((int)state.range(0)), 0);
}
BENCHMARK(BM_print_poly)->Arg(100)->Arg(10000);

static void BM_print_list(benchmark::State &state)
{
    printer_setup();
    run_print(state, int_list((int)state.range(0)), 0);
}
BENCHMARK(BM_print_list)->Arg(100)->Arg(10000);

/* The same list with Indentation on: one line and an indentation per element. */
static void BM_print_list_indented(benchmark::State &state)
{
    printer_setup();
    run_print(state, int_list((int)state.range(0)), 1);
}
BENCHMARK(BM_print_list_indented)->Arg(10000);
