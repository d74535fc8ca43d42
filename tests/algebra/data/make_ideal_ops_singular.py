#!/usr/bin/env python3
"""Writes ideal_ops_singular.txt: the package library's ideal operations in rings whose
ordering is not DegRevLex (library_singular.txt holds those), and the intersection of
modules, against Singular. Fixed-seed random ideals I, J in 3 or 4 indeterminates x[1..n]
over Q and Z/(32003), in a ring ordered by Lex, DegLex, Elim(x[1]) or a matrix; and
submodules M, N of a free module of rank 2 or 3 under any ordering with ToPos or PosTo.

Each case:  case NAME CHAR NVARS RANK ORDER MODORDER NI NJ
            (RANK 0 for ideals; the rest as in module_gb_singular.txt)
  matrix, then NVARS rows (Singular's M(...))
  NI generators of I (or M), NJ of J (or N)
  then, each a line 'basis KIND K' and K elements (reduced, each divided by its leading
  coefficient, in the case's ordering): for ideals KIND intersection (intersect),
  colon (quotient), saturation (sat) and elim (eliminate x[1]); for modules intersection.
Elements are written as in module_gb_singular.txt.
Run with Singular installed:  python3 make_ideal_ops_singular.py > ideal_ops_singular.txt
"""
import random

from make_module_gb_singular import (DUMP, P, dump_element, matrix_of, random_element, run_singular,
                                    singular_element)

random.seed(20261218)
ORDERS = ["lex", "deglex", "elim", "mat", "degrevlex"]


def random_case(index):
    n = random.randint(3, 4)
    char = random.choice([0, P])
    rank = 0 if index % 2 else random.randint(2, 3)
    order = ORDERS[index % 5] if rank else ORDERS[index % 4]
    modorder = random.choice(["topos", "posto"]) if rank else "topos"

    def gens(count, maxdeg, nterms):
        out = []
        while len(out) < count:
            g = random_element(n, rank, char, maxdeg, nterms)
            if g and (rank == 0 or any(g)):
                out.append(g)
        return out
    first = gens(random.randint(2, 3), 3, random.randint(1, 3))
    second = gens(random.randint(1, 2), 2, random.randint(1, 2))
    # no constants in J: the colon and the saturation by a unit ideal are dull
    if rank == 0:
        second = [{e: c for e, c in g.items() if sum(e)} or {tuple([1] + [0] * (n - 1)): 1} for g in second]
    return {"name": "o%d" % index, "char": char, "n": n, "rank": rank, "order": order,
            "modorder": modorder, "matrix": matrix_of(order, n), "I": first, "J": second}


def singular_script(case):
    n, rank = case["n"], case["rank"]
    mat = "M(%s)" % ",".join(str(x) for row in case["matrix"] for x in row)
    order = "(c,%s)" % mat if case["modorder"] == "posto" else "(%s,c)" % mat
    s = ["ring r=%d,(x(1..%d)),%s;" % (case["char"], n, order)]
    if rank == 0:
        s.append("ideal I = %s;" % ",".join(singular_element(g, 0)[1:-1] for g in case["I"]))
        s.append("ideal J = %s;" % ",".join(singular_element(g, 0)[1:-1] for g in case["J"]))
        s.append('print("kind intersection"); dumpbasis(std(module(intersect(I, J))), 0);')
        s.append('print("kind colon"); dumpbasis(std(module(quotient(I, J))), 0);')
        s.append('print("kind saturation"); dumpbasis(std(module(sat(I, J)[1])), 0);')
        s.append('print("kind elim"); dumpbasis(std(module(eliminate(I, x(1)))), 0);')
    else:
        s.append("module A = %s;" % ",".join(singular_element(g, rank) for g in case["I"]))
        s.append("module B = %s;" % ",".join(singular_element(g, rank) for g in case["J"]))
        s.append('print("kind intersection"); dumpbasis(std(intersect(A, B)), %d);' % rank)
    s.append("kill r;")
    return "\n".join(s)


def main():
    cases = [random_case(i) for i in range(1, 121)]
    script = ['LIB "elim.lib";', DUMP]
    for c in cases:
        script.append('print("case %s");' % c["name"])
        script.append(singular_script(c))
    script.append("quit;")
    results = {}
    for name, lines in run_singular(script).items():
        results[name] = []
        for line in lines:
            if line.startswith("kind "):
                kind = line.split()[1]
            elif line.startswith("basis "):
                results[name].append("basis %s %s" % (kind, line.split()[1]))
            else:
                results[name].append(line)
    print("# Ideal operations and module intersections by Singular under orderings other than")
    print("# DegRevLex; written by make_ideal_ops_singular.py, which says the format.")
    for c in cases:
        print("case %s %d %d %d %s %s %d %d" % (c["name"], c["char"], c["n"], c["rank"], c["order"],
                                                c["modorder"], len(c["I"]), len(c["J"])))
        print("matrix")
        for row in c["matrix"]:
            print(" ".join(map(str, row)))
        for g in c["I"] + c["J"]:
            print("\n".join(dump_element(g, c["rank"])))
        print("\n".join(results[c["name"]]))


if __name__ == "__main__":
    main()
