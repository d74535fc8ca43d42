#!/usr/bin/env python3
"""Intersection, colon, Saturation and Elim in rings not ordered by DegRevLex, and the
intersection of modules, against Singular on 120 random cases.

    ideal_ops_singular.py VEMRA DATA

DATA is tests/algebra/data/ideal_ops_singular.txt (made by make_ideal_ops_singular.py
beside it). vemra prints the ReducedGBasis of each result in the case's ring; it must be
Singular's reduced basis as a set, each element divided by its leading coefficient. Every
disagreement is listed; the exit status is 1 when there is one."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from library_singular import Reader, run_checks  # noqa: E402
from module_gb_singular import HEAD, NAMED, normalized, read_element, vemra_element  # noqa: E402

IDEAL_KINDS = {"intersection": "Intersection(I, J)", "colon": "I : J",
               "saturation": "Saturation(I, J)", "elim": "Elim(x[1], I)"}


def read_cases(path):
    with open(path) as f:
        r = Reader([l for l in f.read().split("\n") if l and not l.startswith("#")])
    cases = []
    while not r.done():
        _, name, char, nvars, rank, order, modorder, ni, nj = r.next().split()
        char, n, rank = int(char), int(nvars), int(rank)
        case = {"name": name, "char": char, "n": n, "rank": rank, "order": order,
                "modorder": modorder, "results": {}}
        assert r.next() == "matrix"
        case["matrix"] = [[int(x) for x in r.next().split()] for _ in range(n)]
        case["I"] = [read_element(r, char, rank) for _ in range(int(ni))]
        case["J"] = [read_element(r, char, rank) for _ in range(int(nj))]
        for _ in range(4 if rank == 0 else 1):
            _, kind, count = r.next().split()
            case["results"][kind] = [read_element(r, char, rank) for _ in range(int(count))]
        cases.append(case)
    return cases


def program(cases):
    out = [HEAD, """
Define DumpKind(Kind, X)
  If Type(X) = ERROR Then PrintLn "failed ", Kind, " ", X; Return; EndIf;
  PrintLn "kind ", Kind;
  DumpBasis(ReducedGBasis(X));
EndDefine;
"""]
    for case in cases:
        ring = "Q" if case["char"] == 0 else "Z/(%d)" % case["char"]
        order = NAMED.get(case["order"]) or "Ord(Mat([%s]))" % ", ".join(
            "[%s]" % ", ".join(map(str, row)) for row in case["matrix"])
        modorder = "PosTo" if case["modorder"] == "posto" else "ToPos"
        out.append("Use R ::= %s[x[1..%d]], %s, %s;" % (ring, case["n"], order, modorder))
        make = "Ideal" if case["rank"] == 0 else "Module"
        for name in ("I", "J"):
            out.append("%s := %s(%s);" % (name, make, ", ".join(vemra_element(g, case) for g in case[name])))
        out.append('PrintLn "case %s";' % case["name"])
        for kind in case["results"]:
            out.append('DumpKind("%s", %s);' % (kind, IDEAL_KINDS[kind]))
    return "\n".join(out) + "\n"


def parse(output, cases):
    by_name = {c["name"]: c for c in cases}
    results, case, kind = {}, None, None
    lines = [l for l in output.split("\n") if l and not l.startswith("----") and l != "-- Bye"]
    r = Reader(lines)
    while not r.done():
        line = r.next()
        words = line.split()
        if words[0] == "case":
            case = by_name[words[1]]
            got = results.setdefault(words[1], {"errors": []})
        elif case is None:
            continue
        elif words[0] == "kind":
            kind = words[1]
        elif words[0] == "basis" and kind:
            got[kind] = [read_element(r, case["char"], case["rank"]) for _ in range(int(words[1]))]
            kind = None
        else:
            got["errors"].append(line)
    return results


def check_case(case, got):
    faults = list(got["errors"])
    for kind, theirs in case["results"].items():
        ours = got.get(kind)
        if ours is None:
            faults.append("no %s" % kind)
        elif sorted(normalized(x, case) for x in ours) != sorted(normalized(x, case) for x in theirs):
            faults.append("%s %s, Singular %s" % (kind, ours, theirs))
    return faults


def main():
    return run_checks(sys.argv, read_cases, program, parse, check_case,
                      lambda c: "%d, rank %d, %s %s" % (c["char"], c["rank"], c["order"], c["modorder"]))


if __name__ == "__main__":
    sys.exit(main())
