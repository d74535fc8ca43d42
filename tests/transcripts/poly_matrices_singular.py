#!/usr/bin/env python3
"""Det, Adjoint and Minors of matrices of polynomials against Singular on 120 random
matrices over Q, Z and Z/(32003).

    poly_matrices_singular.py VEMRA DATA

DATA is tests/algebra/data/poly_matrices_singular.txt (made by
make_poly_matrices_singular.py beside it). Each polynomial vemra prints must equal
Singular's term by term (coefficients over Z/(p) compared mod p). Every disagreement is
listed; the exit status is 1 when there is one."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from library_singular import Reader, run_checks  # noqa: E402
from module_gb_singular import HEAD, read_poly  # noqa: E402


def read_cases(path):
    with open(path) as f:
        r = Reader([l for l in f.read().split("\n") if l and not l.startswith("#")])
    cases = []
    while not r.done():
        _, name, char, nvars, size, k = r.next().split()
        char, size = int(char), int(size)
        c = max(char, 0)
        case = {"name": name, "char": char, "n": int(nvars), "size": size, "k": int(k)}
        case["m"] = [[read_poly(r, c) for _ in range(size)] for _ in range(size)]
        assert r.next() == "det"
        case["det"] = [read_poly(r, c)]
        assert r.next() == "adjoint"
        case["adjoint"] = [read_poly(r, c) for _ in range(size * size)]
        words = r.next().split()
        assert words[0] == "minors", words
        case["minors"] = [read_poly(r, c) for _ in range(int(words[1]))]
        cases.append(case)
    return cases


def vemra_poly(poly):
    parts = []
    for e, c in sorted(poly.items()):
        mono = "*".join("x[%d]^%d" % (i + 1, a) for i, a in enumerate(e) if a)
        parts.append("(%s)%s" % (c, ("*" + mono) if mono else ""))
    return " + ".join(parts) if parts else "0"


def program(cases):
    out = [HEAD, """
Define DumpAll(Tag, L)
  If Type(L) = ERROR Then PrintLn "failed ", Tag, " ", L; Return; EndIf;
  PrintLn Tag, " ", Len(L);
  Foreach P In L Do DumpPoly(P); EndForeach;
EndDefine;

-- Entries as polynomials: a constant matrix entry of the ring prints like a polynomial.
Define Polys(L)
  If Type(L) = ERROR Then Return L; EndIf;
  Return [Poly(X) | X In L];
EndDefine;

Define Entries(A)
  If Type(A) <> MAT Then Return A; EndIf;
  L := [];
  Foreach Row In Cast(A, LIST) Do Foreach X In Row Do Append(L, Poly(X)); EndForeach; EndForeach;
  Return L;
EndDefine;
"""]
    for case in cases:
        ring = {0: "Q", -1: "Z"}.get(case["char"], "Z/(%d)" % case["char"])
        out.append("Use R ::= %s[x[1..%d]];" % (ring, case["n"]))
        out.append("M := Mat([%s]);" % ", ".join(
            "[%s]" % ", ".join(vemra_poly(p) for p in row) for row in case["m"]))
        out.append('PrintLn "case %s";' % case["name"])
        out.append('DumpAll("det", Polys([Det(M)]));')
        out.append('DumpAll("adjoint", Entries(Adjoint(M)));')
        out.append('DumpAll("minors", Polys(Minors(%d, M)));' % case["k"])
    return "\n".join(out) + "\n"


def parse(output, cases):
    by_name = {c["name"]: c for c in cases}
    results, case = {}, None
    # "--" lines: the separators, the farewell and the warning of a ring over Z
    lines = [l for l in output.split("\n") if l and not l.startswith("--")]
    r = Reader(lines)
    while not r.done():
        line = r.next()
        words = line.split()
        if words[0] == "case":
            case = by_name[words[1]]
            got = results.setdefault(words[1], {"errors": []})
        elif case is None:
            continue
        elif words[0] in ("det", "adjoint", "minors") and len(words) == 2:
            got[words[0]] = [read_poly(r, max(case["char"], 0)) for _ in range(int(words[1]))]
        else:
            got["errors"].append(line)
    return results


def check_case(case, got):
    faults = list(got["errors"])
    for kind in ("det", "adjoint", "minors"):
        if got.get(kind) != case[kind]:
            faults.append("%s %s, Singular %s" % (kind, got.get(kind), case[kind]))
    return faults


def main():
    return run_checks(sys.argv, read_cases, program, parse, check_case,
                      lambda c: "%d, %dx%d" % (c["char"], c["size"], c["size"]))


if __name__ == "__main__":
    sys.exit(main())
