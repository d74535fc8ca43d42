#!/usr/bin/env python3
"""Hilbert-Poincare series and what is read from them, against Singular, on 240 random
homogeneous ideals and modules.

    hilbert_singular.py VEMRA DATA

DATA is tests/algebra/data/hilbert/hilbert_singular.txt (made by make_hilbert_singular.py
beside it): ideals and submodules of free modules over Q and Z/(32003), for the standard
grading and for positive weights, each in a ring with its own term ordering (the series
of a homogeneous module does not depend on it). vemra prints Poincare, Dim, the Hilbert
function in degrees 0 to 14 and, for the standard grading, Multiplicity and HilbertPoly.
The series must be Singular's rational function, Dim and Multiplicity Singular's dim and
mult; the Hilbert function and polynomial must be those that Singular's numerator gives
(the coefficients of the expanded series; sum over the terms a t^k of the numerator over
(1-t)^d of a Binomial(s - k + d - 1, d - 1)). Every disagreement is listed; the exit status
is 1 when there is one."""
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from library_singular import PROGRAM_HEAD, Reader, run_checks  # noqa: E402

HEAD = PROGRAM_HEAD + """
Define DumpHilbert(M, N)
  Print "hf";
  For D := 0 To N - 1 Do Print " ", Hilbert(M, D); EndFor;
  PrintLn "";
EndDefine;

Define DumpHilbertPoly(M)
  H := HilbertPoly(M);
  If Type(H) = ERROR Then PrintLn "failed HilbertPoly ", H; Return; EndIf;
  Print "hp";
  Using HP Do
    Foreach T In Monomials(H) Do Print " ", LC(T), ":", Deg(T); EndForeach;
  EndUsing;
  PrintLn "";
EndDefine;
"""

DEGREES = 15
ORDERS = {"lex": "Lex", "deglex": "DegLex", "degrevlex": "DegRevLex", "elim": "Elim(x[1])"}


def read_poly(r):
    return [(e, int(c)) for e, c in r.poly(0)]


def read_cases(path):
    with open(path) as f:
        r = Reader([l for l in f.read().split("\n") if l and not l.startswith("#")])
    cases = []
    while not r.done():
        _, name, char, nvars, rank, ngens, order, modorder = r.next().split()
        case = {"name": name, "char": int(char), "n": int(nvars), "rank": int(rank),
                "order": order, "modorder": modorder}
        case["weights"] = [int(w) for w in r.next().split()[1:]]
        if order == "mat":
            assert r.next() == "matrix"
            case["matrix"] = [[int(x) for x in r.next().split()] for _ in range(case["n"])]
        gens = []
        for _ in range(int(ngens)):
            if case["rank"] == 0:
                gens.append(read_poly(r))
            else:
                assert r.next().split() == ["vec", rank]
                gens.append([read_poly(r) for _ in range(case["rank"])])
        case["gens"] = gens
        case["hilb"] = [int(w) for w in r.next().split()[1:]]
        case["dim"] = int(r.next().split()[1])
        if all(w == 1 for w in case["weights"]):
            case["mult"] = int(r.next().split()[1])
        cases.append(case)
    return cases


def vemra_poly(poly):
    parts = []
    for e, c in poly:
        mono = "*".join("x[%d]^%d" % (i + 1, a) for i, a in enumerate(e) if a)
        parts.append("(%d)%s" % (c, ("*" + mono) if mono else ""))
    return " + ".join(parts) if parts else "0"


def ring_text(case):
    ring = "Q" if case["char"] == 0 else "Z/(%d)" % case["char"]
    mods = ["Weights(%s)" % ", ".join(map(str, case["weights"]))]
    if case["order"] == "mat":
        mods.append("Ord(Mat([%s]))" % ", ".join("[%s]" % ", ".join(map(str, row)) for row in case["matrix"]))
    else:
        mods.append(ORDERS[case["order"]])
    mods.append("PosTo" if case["modorder"] == "posto" else "ToPos")
    return "Use R ::= %s[x[1..%d]], %s;" % (ring, case["n"], ", ".join(mods))


def program(cases):
    out = [HEAD]
    for case in cases:
        out.append(ring_text(case))
        if case["rank"] == 0:
            out.append("M := Ideal(%s);" % ", ".join(vemra_poly(p) for p in case["gens"]))
        else:
            out.append("M := Module(%s);" % ", ".join(
                "Vector(%s)" % ", ".join(vemra_poly(p) for p in v) for v in case["gens"]))
        out.append('PrintLn "case %s";' % case["name"])
        out.append("DumpSeries(Poincare(M));")
        out.append('PrintLn "dim ", Dim(M);')
        out.append("DumpHilbert(M, %d);" % DEGREES)
        if "mult" in case:
            out.append('PrintLn "mult ", Multiplicity(M);')
            out.append("DumpHilbertPoly(M);")
    return "\n".join(out) + "\n"


# --- polynomials in t as coefficient lists, constant first -------------------------------------

def mul(a, b):
    out = [0] * (len(a) + len(b) - 1)
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            out[i + j] += x * y
    return out


def trim(a):
    a = list(a)
    while a and a[-1] == 0:
        a.pop()
    return a


def one_minus(w):
    return [1] + [0] * (w - 1) + [-1]


def product(weights):
    out = [1]
    for w in weights:
        out = mul(out, one_minus(w))
    return out


def expand(numerator, weights, count):
    """The first count coefficients of numerator / prod (1 - t^w)."""
    c = (list(numerator) + [0] * count)[:count]
    for w in weights:
        for k in range(w, count):
            c[k] += c[k - w]
    return c


def binomial(s, k):
    """Binomial(s, k) for an integer s of any sign, k >= 0, as a polynomial in s."""
    out = Fraction(1)
    for i in range(k):
        out = out * (s - i) / (i + 1)
    return out


def hilbert_poly_value(numerator, d, s):
    return sum(a * binomial(s - k + d - 1, d - 1) for k, a in enumerate(numerator)) if d > 0 else 0


def reduced(numerator, n):
    """numerator / (1-t)^n with the factors 1 - t cancelled: (numerator, d)."""
    num, d = trim(numerator), n
    while d > 0 and num and sum(num) == 0:
        q, s = [], 0
        for a in num[:-1]:
            s += a
            q.append(s)
        num, d = trim(q), d - 1
    return num, d


# --- the comparison ------------------------------------------------------------------------------

def check_case(case, got):
    faults = []
    series = got.get("poincare")
    w = case["weights"]
    if series is None:
        faults.append("no series")
    else:
        numerator, weights = series
        ours = [0] * (max(numerator, default=-1) + 1)
        for d, c in numerator.items():
            ours[d] += c
        # ours / prod(weights) = hilb / prod(w)  <=>  ours * prod(w) = hilb * prod(weights)
        if trim(mul(ours or [0], product(w))) != trim(mul(case["hilb"] or [0], product(weights))):
            faults.append("series %s over %s, Singular %s over %s" % (ours, weights, case["hilb"], w))
    if got.get("dim") != case["dim"]:
        faults.append("dim %s, Singular %d" % (got.get("dim"), case["dim"]))
    expected = expand(case["hilb"], w, DEGREES)
    if got.get("hf") != expected:
        faults.append("Hilbert function %s, from Singular %s" % (got.get("hf"), expected))
    if "mult" in case:
        if got.get("mult") != case["mult"]:
            faults.append("mult %s, Singular %d" % (got.get("mult"), case["mult"]))
        num, d = reduced(case["hilb"], case["n"])
        hp = got.get("hp")
        for s in list(range(-3, 20)) + [100, 12345]:
            value = sum(c * Fraction(s) ** e for e, c in hp.items()) if hp is not None else None
            if value != hilbert_poly_value(num, d, s):
                faults.append("HilbertPoly %s at %d: %s, from Singular %s"
                              % (hp, s, value, hilbert_poly_value(num, d, s)))
                break
    return faults


def parse(output):
    results, case = {}, None
    lines = [l for l in output.split("\n") if l and not l.startswith("----") and l != "-- Bye"]
    for line in lines:
        words = line.split()
        if words[0] == "case":
            case = results.setdefault(words[1], {})
        elif case is None:
            continue
        elif words[0] == "poincare":
            numerator, weights = {}, []
            for word in words[2:]:
                if word.startswith("w"):
                    weights.append(int(word[1:]))
                else:
                    c, d = word.split(":")
                    numerator[int(d)] = int(c)
            case["poincare"] = (numerator, weights)
        elif words[0] in ("dim", "mult") and len(words) == 2:
            case[words[0]] = int(words[1])
        elif words[0] == "hf":
            case["hf"] = [int(x) for x in words[1:]]
        elif words[0] == "hp":
            case["hp"] = {}
            for word in words[1:]:
                c, e = word.split(":")
                case["hp"][int(e)] = Fraction(c)
        else:
            case.setdefault("errors", []).append(line)
    return results


def main():
    return run_checks(sys.argv, read_cases, program, lambda output, cases: parse(output),
                      lambda case, got: check_case(case, got) + got.get("errors", []),
                      lambda c: "%s rank %d, weights %s, %s %s"
                      % (c["char"], c["rank"], c["weights"], c["order"], c["modorder"]))


if __name__ == "__main__":
    sys.exit(main())
