#!/usr/bin/env python3
"""The matrix builtins against PARI/GP on 234 random matrices over Z, Q and Z/(p).

    linalg_pari.py VEMRA DATA

DATA is tests/exact/data/linalg_pari.txt (made by make_linalg_pari.py beside it). For each
matrix vemra prints Det, the inverse (M^(-1)), Adjoint, Minors, LinKer and LinSol. Det,
the inverse, Adjoint and Minors must equal PARI's (Z/(p) values compared mod p). A kernel
basis is not unique, so LinKer is checked for what it promises: as many vectors as PARI's
basis, each in the kernel, independent; over Z and Q they must be integer vectors spanning
every integer vector of the kernel (PARI's matkerint basis vectors are integer
combinations of them). LinSol solves over Q: where PARI finds no solution vemra
must give the empty list, otherwise a solution of the system. Every disagreement is listed;
the exit status is 1 when there is one."""
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from library_singular import Reader, run_checks  # noqa: E402

PROGRAM_HEAD = """
Define Entry(C)
  If Type(C) = ZMOD Then Return Cast(C, INT); EndIf;
  Return C;
EndDefine;

Define DumpRow(Tag, L)
  Print Tag;
  Foreach C In L Do Print " ", Entry(C); EndForeach;
  PrintLn "";
EndDefine;

Define DumpRows(Tag, L)
  If Type(L) = ERROR Then PrintLn Tag, " none"; Return; EndIf;
  If Type(L) = MAT Then L := Cast(L, LIST); EndIf;
  PrintLn Tag, " ", Len(L);
  Foreach R In L Do DumpRow("r", R); EndForeach;
EndDefine;
"""


def value(text, char):
    c = Fraction(text)
    if char:
        c = c.numerator * pow(c.denominator, -1, char) % char
    return c


def read_cases(path):
    with open(path) as f:
        r = Reader([l for l in f.read().split("\n") if l and not l.startswith("#")])
    cases = []
    while not r.done():
        _, name, ring, rows, cols = r.next().split()
        char = 0 if ring in ("Z", "Q") else int(ring)
        case = {"name": name, "ring": ring, "char": char, "rows": int(rows), "cols": int(cols)}
        vec = lambda line: [value(w, char) for w in line.split()]
        case["m"] = [vec(r.next()) for _ in range(case["rows"])]
        if case["rows"] == case["cols"]:
            case["det"] = value(r.next().split()[1], char)
            for kind in ("inverse", "adjoint"):
                words = r.next().split()
                assert words[0] == kind, words
                if words[1:] == ["none"]:
                    case[kind] = None
                elif words[1:] != ["skip"]:
                    case[kind] = [vec(r.next()) for _ in range(case["rows"])]
            words = r.next().split()
            case["k"] = int(words[1])
            case["minors"] = [value(w, char) for w in words[2:]]
        words = r.next().split()
        case["kernel"] = [vec(r.next()) for _ in range(int(words[1]))]
        words = r.next().split()
        case["rhs"] = []
        for _ in range(int(words[1])):
            b = vec(r.next()[1:])
            sol = r.next().split()[1:]
            case["rhs"].append((b, None if sol == ["none"] else [value(w, char) for w in sol]))
        cases.append(case)
    return cases


def vemra_entry(x, char):
    return "%d %% %d" % (x, char) if char else str(x)


def program(cases):
    out = [PROGRAM_HEAD]
    for case in cases:
        char = case["char"]
        rows = ", ".join("[%s]" % ", ".join(vemra_entry(x, char) for x in row) for row in case["m"])
        out.append('PrintLn "case %s";' % case["name"])
        out.append("M := Mat([%s]);" % rows)
        if case["rows"] == case["cols"]:
            out.append('DumpRow("det", [Det(M)]);')
            if "inverse" in case:
                out.append('Catch N := M^(-1); In E EndCatch;')
                out.append('If Type(E) = ERROR Then PrintLn "inverse none ", GetErrMesg(E); Else DumpRows("inverse", N); EndIf;')
            if "adjoint" in case:
                out.append('DumpRows("adjoint", Adjoint(M));')
            out.append('DumpRow("minors", Minors(%d, M));' % case["k"])
        out.append('DumpRows("kernel", LinKer(M));')
        if case["rhs"]:
            rhs = ", ".join("[%s]" % ", ".join(str(x) for x in b) for b, _ in case["rhs"])
            out.append('DumpRows("sol", LinSol(M, [%s]));' % rhs)
    return "\n".join(out) + "\n"


def rank(vectors, char):
    rows = [list(v) for v in vectors]
    r = 0
    ncols = len(rows[0]) if rows else 0
    for c in range(ncols):
        pivot = next((i for i in range(r, len(rows)) if (rows[i][c] % char if char else rows[i][c])), None)
        if pivot is None:
            continue
        rows[r], rows[pivot] = rows[pivot], rows[r]
        inv = pow(rows[r][c], -1, char) if char else 1 / Fraction(rows[r][c])
        for i in range(len(rows)):
            if i != r and rows[i][c]:
                f = rows[i][c] * inv
                rows[i] = [a - f * b for a, b in zip(rows[i], rows[r])]
                if char:
                    rows[i] = [a % char for a in rows[i]]
        r += 1
    return r


def coordinates(basis, w):
    """The rational coordinates of w in the independent vectors of basis, or None."""
    k = len(basis)
    rows = [[Fraction(v[j]) for v in basis] + [Fraction(w[j])] for j in range(len(w))]
    r = 0
    for c in range(k):
        pivot = next((i for i in range(r, len(rows)) if rows[i][c]), None)
        if pivot is None:
            return None
        rows[r], rows[pivot] = rows[pivot], rows[r]
        rows[r] = [x / rows[r][c] for x in rows[r]]
        for i in range(len(rows)):
            if i != r and rows[i][c]:
                f = rows[i][c]
                rows[i] = [a - f * b for a, b in zip(rows[i], rows[r])]
        r += 1
    if any(row[k] for row in rows[k:]):
        return None
    return [rows[i][k] for i in range(k)]


def same_lattice(ours, theirs):
    """Every vector of PARI's lattice basis is an integer combination of ours."""
    for w in theirs:
        a = coordinates(ours, w)
        if a is None or any(x.denominator != 1 for x in a):
            return False
    return True


def apply(m, x, char):
    y = [sum(a * b for a, b in zip(row, x)) for row in m]
    return [v % char for v in y] if char else y


def show(x):
    if isinstance(x, list):
        return "[" + ", ".join(show(y) for y in x) + "]"
    return str(x)


def check_case(case, got):
    char, faults = case["char"], []
    norm = lambda rows: [[value(str(x), char) for x in row] for row in rows]
    if case["rows"] == case["cols"]:
        if got.get("det") != [[case["det"]]]:
            faults.append("det %s, PARI %s" % (show(got.get("det")), case["det"]))
        if "inverse" in case and got.get("inverse") != case["inverse"]:
            faults.append("inverse %s, PARI %s" % (show(got.get("inverse")), show(case["inverse"])))
        if "adjoint" in case and got.get("adjoint") != case["adjoint"]:
            faults.append("adjoint %s, PARI %s" % (show(got.get("adjoint")), show(case["adjoint"])))
        if got.get("minors") != [case["minors"]]:
            faults.append("minors %s, PARI %s" % (show(got.get("minors")), show(case["minors"])))
    kernel = got.get("kernel")
    zero = [0] * case["rows"]
    if kernel is None or len(kernel) != len(case["kernel"]):
        faults.append("kernel %s, PARI %s" % (show(kernel), show(case["kernel"])))
    elif kernel:
        if any(apply(case["m"], v, char) != zero for v in kernel):
            faults.append("kernel %s: not in the kernel" % show(kernel))
        elif rank(kernel, char) != len(kernel):
            faults.append("kernel %s: dependent" % show(kernel))
        elif not char and (any(x.denominator != 1 for v in kernel for x in v)
                           or not same_lattice(kernel, case["kernel"])):
            faults.append("kernel %s: not a basis of the integer kernel" % show(kernel))
    if case["rhs"]:
        sols = got.get("sol")
        if sols is None or len(sols) != len(case["rhs"]):
            faults.append("LinSol %s" % show(sols))
        else:
            for (b, theirs), ours in zip(case["rhs"], sols):
                if theirs is None and ours:
                    faults.append("LinSol %s for %s: PARI finds none" % (show(ours), show(b)))
                elif theirs is not None and (not ours or apply(case["m"], ours, 0) != b):
                    faults.append("LinSol %s for %s: PARI %s" % (show(ours), show(b), show(theirs)))
    return faults


def parse(output, char_of):
    """{case name: {tag: rows}} from vemra's output."""
    results, case = {}, None
    lines = [l for l in output.split("\n") if l and not l.startswith("----") and l != "-- Bye"]
    r = Reader(lines)
    while not r.done():
        words = r.next().split()
        if words[0] == "case":
            case = results.setdefault(words[1], {"char": char_of[words[1]]})
            continue
        if case is None:
            continue
        char = case["char"]
        conv = lambda ws: [value(w, char) for w in ws]
        if words[0] in ("det", "minors"):
            case[words[0]] = [conv(words[1:])]
        elif words[:2] == ["inverse", "none"]:
            case["inverse"] = None
            if words[2:4] != ["Cannot", "invert"]:
                case.setdefault("errors", []).append(" ".join(words))
        elif len(words) == 2 and words[0] in ("inverse", "adjoint", "kernel", "sol"):
            # LinSol's solutions are RATs whatever the entries
            c = 0 if words[0] == "sol" else char
            case[words[0]] = [[value(w, c) for w in r.next().split()[1:]] for _ in range(int(words[1]))]
        else:
            case.setdefault("errors", []).append(" ".join(words))
    return results


def main():
    return run_checks(sys.argv, read_cases, program,
                      lambda output, cases: parse(output, {c["name"]: c["char"] for c in cases}),
                      lambda case, got: check_case(case, got) + got.get("errors", []),
                      lambda c: "%s %dx%d" % (c["ring"], c["rows"], c["cols"]))


if __name__ == "__main__":
    sys.exit(main())
