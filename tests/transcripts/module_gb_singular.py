#!/usr/bin/env python3
"""Groebner bases and normal forms of ideals and modules under elimination, matrix and
module orderings, against Singular on 180 random cases.

    module_gb_singular.py VEMRA DATA

DATA is tests/algebra/data/module_gb_singular.txt (made by make_module_gb_singular.py
beside it). Each case's ring takes its ordering by name where it has one (Lex, DegLex,
DegRevLex, Elim(x[1])) and by Ord(Mat(...)) otherwise, with ToPos or PosTo. vemra prints
ReducedGBasis and the NF of two probes. The basis must be Singular's as a set, each element
divided by its leading coefficient (ReducedGBasis leaves vectors as they come: the
comparison divides both sides), and come by increasing leading term; the normal forms must
be Singular's. Every disagreement is listed; the exit status is 1 when there is one."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from library_singular import DUMP_POLY, Reader, run_checks  # noqa: E402

NAMED = {"lex": "Lex", "deglex": "DegLex", "degrevlex": "DegRevLex", "elim": "Elim(x[1])"}

HEAD = DUMP_POLY + """
Define DumpElement(X)
  If Type(X) = ERROR Then PrintLn "failed ", X; Return; EndIf;
  If Type(X) <> VECTOR Then DumpPoly(X); Return; EndIf;
  L := Cast(X, LIST);
  PrintLn "vec ", Len(L);
  Foreach P In L Do DumpPoly(P); EndForeach;
EndDefine;

Define DumpBasis(G)
  If Type(G) <> LIST Then PrintLn "failed basis ", G; Return; EndIf;
  PrintLn "basis ", Len(G);
  Foreach X In G Do DumpElement(X); EndForeach;
EndDefine;
"""


def read_poly(r, char):
    """A polynomial of the dump as a dictionary of its non-zero terms."""
    return {e: c for e, c in r.poly(char) if c}


def read_element(r, char, rank):
    """An element as {(component, exponents): coefficient}; component 1 for an ideal."""
    if rank == 0:
        return {(1, e): c for e, c in read_poly(r, char).items()}
    words = r.next().split()
    assert words[0] == "vec", words
    out = {}
    for j in range(int(words[1])):
        for e, c in read_poly(r, char).items():
            out[(j + 1, e)] = c
    return out


def read_cases(path):
    with open(path) as f:
        r = Reader([l for l in f.read().split("\n") if l and not l.startswith("#")])
    cases = []
    while not r.done():
        _, name, char, nvars, rank, ngens, order, modorder = r.next().split()
        char, n, rank = int(char), int(nvars), int(rank)
        case = {"name": name, "char": char, "n": n, "rank": rank, "order": order, "modorder": modorder}
        assert r.next() == "matrix"
        case["matrix"] = [[int(x) for x in r.next().split()] for _ in range(n)]
        case["gens"] = [read_element(r, char, rank) for _ in range(int(ngens))]
        words = r.next().split()
        assert words[0] == "basis", words
        case["basis"] = [read_element(r, char, rank) for _ in range(int(words[1]))]
        case["probes"] = []
        for _ in range(2):
            assert r.next() == "probe"
            x = read_element(r, char, rank)
            assert r.next() == "nf"
            case["probes"].append((x, read_element(r, char, rank)))
        cases.append(case)
    return cases


def vemra_element(x, case):
    n, rank = case["n"], case["rank"]
    comps = [[] for _ in range(max(rank, 1))]
    for (j, e), c in sorted(x.items()):
        mono = "*".join("x[%d]^%d" % (i + 1, a) for i, a in enumerate(e) if a)
        comps[j - 1].append("(%s)%s" % (c, ("*" + mono) if mono else ""))
    polys = [" + ".join(p) if p else "0" for p in comps]
    return polys[0] if rank == 0 else "Vector(%s)" % ", ".join(polys)


def program(cases):
    out = [HEAD]
    for case in cases:
        ring = "Q" if case["char"] == 0 else "Z/(%d)" % case["char"]
        order = NAMED.get(case["order"]) or "Ord(Mat([%s]))" % ", ".join(
            "[%s]" % ", ".join(map(str, row)) for row in case["matrix"])
        modorder = "PosTo" if case["modorder"] == "posto" else "ToPos"
        out.append("Use R ::= %s[x[1..%d]], %s, %s;" % (ring, case["n"], order, modorder))
        gens = ", ".join(vemra_element(g, case) for g in case["gens"])
        out.append("M := %s(%s);" % ("Ideal" if case["rank"] == 0 else "Module", gens))
        out.append('PrintLn "case %s";' % case["name"])
        out.append("DumpBasis(ReducedGBasis(M));")
        for x, _ in case["probes"]:
            out.append("DumpElement(NF(%s, M));" % vemra_element(x, case))
    return "\n".join(out) + "\n"


def key(case):
    """The sort key of a term (component, exponents) under the case's ordering."""
    m = case["matrix"]

    def k(term):
        j, e = term
        weights = tuple(sum(a * b for a, b in zip(row, e)) for row in m)
        return (-j,) + weights if case["modorder"] == "posto" else weights + (-j,)
    return k


def normalized(x, case):
    if not x:
        return ()
    lead = max(x, key=key(case))
    inv = pow(x[lead], -1, case["char"]) if case["char"] else 1 / x[lead]
    scale = (lambda c: c * inv % case["char"]) if case["char"] else (lambda c: c * inv)
    return tuple(sorted((t, scale(c)) for t, c in x.items()))


def parse(output, cases):
    by_name = {c["name"]: c for c in cases}
    results, case = {}, None
    lines = [l for l in output.split("\n") if l and not l.startswith("----") and l != "-- Bye"]
    r = Reader(lines)
    while not r.done():
        line = r.next()
        words = line.split()
        if words[0] == "case":
            case = by_name[words[1]]
            got = results.setdefault(words[1], {"nf": [], "errors": []})
        elif case is None:
            continue
        elif words[0] == "basis":
            got["basis"] = [read_element(r, case["char"], case["rank"]) for _ in range(int(words[1]))]
        elif words[0] in ("poly", "vec"):
            r.at -= 1
            got["nf"].append(read_element(r, case["char"], case["rank"]))
        else:
            got["errors"].append(line)
    return results


def check_case(case, got):
    faults = list(got["errors"])
    ours = got.get("basis")
    if ours is None:
        return faults + ["no basis"]
    if sorted(normalized(x, case) for x in ours) != sorted(normalized(x, case) for x in case["basis"]):
        faults.append("basis %s, Singular %s" % (ours, case["basis"]))
    keys = [key(case)(max(x, key=key(case))) for x in ours if x]
    if keys != sorted(keys):
        faults.append("basis not by increasing leading term")
    theirs = [nf for _, nf in case["probes"]]
    if got["nf"] != theirs:
        faults.append("NF %s, Singular %s" % (got["nf"], theirs))
    return faults


def main():
    return run_checks(sys.argv, read_cases, program, parse, check_case,
                      lambda c: "%d, rank %d, %s %s" % (c["char"], c["rank"], c["order"], c["modorder"]))


if __name__ == "__main__":
    sys.exit(main())
