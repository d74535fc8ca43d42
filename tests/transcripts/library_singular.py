#!/usr/bin/env python3
"""The package library's ideal functions against Singular on 100 random ideals.

    library_singular.py VEMRA DATA

DATA is tests/algebra/data/library_singular.txt (made by make_library_singular.py beside
it). For each case the ideals I and J go to vemra, which prints ReducedGBasis of I, of
Intersection(I, J), I : J, Saturation(I, J) and Elim(X, I), and Dim, Multiplicity and
Poincare of R/I. The bases must equal Singular's as sets of monic polynomials (the
coefficients over Z/(p) compared mod p) and come by increasing leading term; the series
must be the same rational function. Every disagreement is listed; the exit status is 1
when there is one."""
import os
import subprocess
import sys
import tempfile
from fractions import Fraction

NAMES = "abcd"
KINDS = ["gb", "intersection", "colon", "saturation", "elim"]

# Prints a polynomial as "poly K" and K lines "COEFF E1 ... En" (residues as integers).
DUMP_POLY = """
Define DumpPoly(P)
  Ms := Monomials(P);
  PrintLn "poly ", Len(Ms);
  Foreach M In Ms Do
    C := LC(M);
    If Type(C) = ZMOD Then C := Cast(C, INT); EndIf;
    Print C;
    Foreach E In Log(M) Do Print " ", E; EndForeach;
    PrintLn "";
  EndForeach;
EndDefine;
"""

PROGRAM_HEAD = DUMP_POLY + """
Define DumpBasis(Kind, G)
  If Type(G) <> LIST Then PrintLn "failed ", Kind, " ", G; Return; EndIf;
  PrintLn "basis ", Kind, " ", Len(G);
  Foreach P In G Do DumpPoly(P); EndForeach;
EndDefine;

Define DumpSeries(S)
  If Type(S) = ERROR Then PrintLn "failed poincare ", S; Return; EndIf;
  S := Untagged(S);
  Print "poincare ", Len(S[2]);
  Foreach T In Untagged(S[1]) Do Print " ", T[1], ":", T[2][1]; EndForeach;
  Foreach W In S[2] Do Print " w", W[1]; EndForeach;
  PrintLn "";
EndDefine;
"""


class Reader:
    def __init__(self, lines):
        self.lines = lines
        self.at = 0

    def next(self):
        line = self.lines[self.at]
        self.at += 1
        return line

    def done(self):
        return self.at >= len(self.lines)

    def poly(self, char):
        words = self.next().split()
        assert words[0] == "poly", words
        terms = []
        for _ in range(int(words[1])):
            w = self.next().split()
            terms.append((tuple(int(e) for e in w[1:]), coeff(w[0], char)))
        return terms


def coeff(text, char):
    c = Fraction(text)
    if char:
        c = c.numerator * pow(c.denominator, -1, char) % char
    return c


def canonical(poly):
    return tuple(sorted((e, c) for e, c in poly if c != 0))


def degrevlex_key(exps):
    return (sum(exps), tuple(-e for e in reversed(exps)))


def leading(poly):
    return max((e for e, c in poly if c != 0), key=degrevlex_key)


def vemra_poly(poly, nvars):
    parts = []
    for e, c in poly:
        mono = "*".join("%s^%d" % (NAMES[i], e[i]) for i in range(nvars) if e[i])
        parts.append("(%s)%s" % (c, ("*" + mono) if mono else ""))
    return " + ".join(parts)


def read_cases(path):
    with open(path) as f:
        r = Reader(f.read().split("\n"))
    cases = []
    while not r.done():
        line = r.next()
        if not line:
            continue
        _, name, char, nvars, ngens, nj, elim = line.split()
        case = {"name": name, "char": int(char), "nvars": int(nvars), "eliminated": elim}
        char = case["char"]
        case["I"] = [r.poly(char) for _ in range(int(ngens))]
        case["J"] = [r.poly(char) for _ in range(int(nj))]
        for kind in KINDS:
            words = r.next().split()
            assert words[:2] == ["basis", kind], words
            case[kind] = [r.poly(char) for _ in range(int(words[2]))]
        case["dim"] = int(r.next().split()[1])
        case["mult"] = int(r.next().split()[1])
        case["hilb"] = [int(w) for w in r.next().split()[1:]]
        cases.append(case)
    return cases


def program(cases):
    out = [PROGRAM_HEAD]
    for case in cases:
        n = case["nvars"]
        ring = "Q" if case["char"] == 0 else "Z/(%d)" % case["char"]
        out.append("Use %s[%s];" % (ring, ",".join(NAMES[:n])))
        out.append("I := Ideal(%s);" % ", ".join(vemra_poly(p, n) for p in case["I"]))
        out.append("J := Ideal(%s);" % ", ".join(vemra_poly(p, n) for p in case["J"]))
        out.append('PrintLn "case %s";' % case["name"])
        out.append('DumpBasis("gb", ReducedGBasis(I));')
        out.append('DumpBasis("intersection", ReducedGBasis(Intersection(I, J)));')
        out.append('DumpBasis("colon", ReducedGBasis(I : J));')
        out.append('DumpBasis("saturation", ReducedGBasis(Saturation(I, J)));')
        out.append('DumpBasis("elim", ReducedGBasis(Elim([%s], I)));' % ", ".join(case["eliminated"]))
        out.append('PrintLn "dim ", Dim(I);')
        out.append('PrintLn "mult ", Multiplicity(I);')
        out.append("DumpSeries(Poincare(I));")
    return "\n".join(out) + "\n"


def run_vemra(vemra, text):
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)
    with tempfile.TemporaryDirectory() as scratch:
        done = subprocess.run([vemra], input=text, text=True, capture_output=True, cwd=scratch,
                              env=env, timeout=1200)
    return done.stdout


def run_checks(argv, read_cases, program, parse, faults_of, describe):
    """The common driver: reads the cases of DATA, runs VEMRA on their program, parses its
    output (parse(output, cases) gives a dictionary from case name to what was read) and
    lists every fault, faults_of(case, got) for an answered case, after the case's name and
    describe(case). Prints the count of passed and failed cases; returns 1 when one failed."""
    vemra, data = os.path.abspath(argv[1]), argv[2]
    cases = read_cases(data)
    if not cases:
        print("no cases in %s" % data)
        return 1
    results = parse(run_vemra(vemra, program(cases)), cases)
    faults, failed = [], 0
    for case in cases:
        got = results.get(case["name"])
        found = ["no answer"] if got is None else faults_of(case, got)
        if found:
            failed += 1
        faults += ["%s (%s): %s" % (case["name"], describe(case), f) for f in found]
    for f in faults:
        print(f)
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return 1 if faults else 0


def series_equal(ours, hilb, nvars):
    """ours: (numerator {degree: coefficient}, weights); Singular's: numerator over (1-t)^n."""
    numerator, weights = ours
    if any(w != 1 for w in weights) or len(weights) > nvars:
        return False
    # numerator * (1-t)^(n - k) must be Singular's numerator.
    poly = [0] * (max(numerator, default=0) + 1)
    for d, c in numerator.items():
        poly[d] += c
    for _ in range(nvars - len(weights)):
        poly = [a - b for a, b in zip(poly + [0], [0] + poly)]
    while poly and poly[-1] == 0:
        poly.pop()
    return poly == hilb


def check(cases, output):
    by_name = {c["name"]: c for c in cases}
    results = {}
    lines = [l for l in output.split("\n") if l and not l.startswith("----") and l != "-- Bye"]
    r = Reader(lines)
    case = None
    faults = []
    while not r.done():
        line = r.next()
        words = line.split()
        if words[0] == "case":
            case = by_name[words[1]]
            results[case["name"]] = case
            case["seen"] = set()
        elif case is None:
            continue
        elif words[0] == "basis":
            kind = words[1]
            ours = [r.poly(case["char"]) for _ in range(int(words[2]))]
            case["seen"].add(kind)
            theirs = case[kind]
            if sorted(map(canonical, ours)) != sorted(map(canonical, theirs)):
                faults.append("%s %s: %s, Singular %s" % (case["name"], kind, ours, theirs))
            keys = [degrevlex_key(leading(p)) for p in ours if p]
            if keys != sorted(keys):
                faults.append("%s %s: not by increasing leading term" % (case["name"], kind))
        elif words[0] in ("dim", "mult"):
            case["seen"].add(words[0])
            if words[1:] != [str(case[words[0]])]:
                faults.append("%s %s: %s, Singular %d" % (case["name"], words[0], words[1:], case[words[0]]))
        elif words[0] == "poincare":
            case["seen"].add("poincare")
            numerator, weights = {}, []
            for w in words[2:]:
                if w.startswith("w"):
                    weights.append(int(w[1:]))
                else:
                    c, d = w.split(":")
                    numerator[int(d)] = int(c)
            if not series_equal((numerator, weights), case["hilb"], case["nvars"]):
                faults.append("%s poincare: %s, Singular %s over (1-t)^%d"
                              % (case["name"], words[1:], case["hilb"], case["nvars"]))
        else:
            faults.append("%s: %s" % (case["name"], line))
    wanted = set(KINDS) | {"dim", "mult", "poincare"}
    for c in cases:
        missing = wanted - c.get("seen", set())
        if missing:
            faults.append("%s: no answer for %s" % (c["name"], ", ".join(sorted(missing))))
    return faults


def main():
    vemra, data = os.path.abspath(sys.argv[1]), sys.argv[2]
    cases = read_cases(data)
    faults = check(cases, run_vemra(vemra, program(cases)))
    for f in faults:
        print(f)
    checks = len(cases) * (len(KINDS) + 3)
    print("%d passed, %d failed" % (checks - len(faults), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
