#!/usr/bin/env python3
"""Rational functions against Singular: sums, differences, products, quotients, powers
(negative ones too) and derivatives of quotients of random polynomials with common factors,
over Q and Z/(p) for p = 2, 3, 32003, under DegRevLex, Lex and weights. vemra's numerator
and denominator are handed to Singular, which checks that their quotient is the expected
rational function (cross-multiplied), that they have no common factor of positive degree and
that the denominator is monic.

    ratfun_probe.py VEMRA [COUNT [SEED]]"""
from fractions import Fraction

from gcd_probe import HEAD, mul
from probe_common import run_vemra, random_poly, vemra_poly, singular_poly, probe_args, run_singular

OPS = ["sum", "difference", "product", "quotient", "power", "derivative"]


def make_case(rng, i):
    n = rng.choice([1, 1, 2, 3])
    char = rng.choice([0, 0, 2, 3, 32003])
    order = rng.choice(["DegRevLex", "Lex", "Weights"])
    weights = [rng.randint(1, 3) for _ in range(n)] if order == "Weights" else [1] * n

    def poly(maxdeg, terms):
        p = {}
        while not p:
            p = random_poly(rng, n, char, maxdeg, terms)
        return p
    common = poly(2, 2)
    parts = [poly(2, rng.randint(1, 3)) for _ in range(4)]
    if rng.random() < 0.6:
        parts[1] = mul(parts[1], common, char)
        parts[3] = mul(parts[3], common, char)
    if rng.random() < 0.4:
        parts[0] = mul(parts[0], common, char)
    return {"name": "r%d" % i, "n": n, "char": char, "order": order, "weights": weights,
            "parts": parts, "e": rng.choice([-3, -2, -1, 0, 1, 2, 3]), "i": rng.randrange(n)}


def ring_line(c):
    ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
    mod = "Weights(%s)" % ", ".join(map(str, c["weights"])) if c["order"] == "Weights" else c["order"]
    return "Use R ::= %s[x[1..%d]], %s;" % (ring, c["n"], mod)


def vemra_program(cases):
    out = [HEAD, """
Define DumpQuotient(Q)
  If Type(Q) = ERROR Then PrintLn "failed ", Q; Return; EndIf;
  If Type(Q) = RATFUN Then DumpPoly(Q.Num); DumpPoly(Q.Den); Else DumpPoly(Q); DumpPoly(1); EndIf;
EndDefine;
"""]
    for c in cases:
        names = ["x[%d]" % (j + 1) for j in range(c["n"])]
        out.append(ring_line(c))
        a, b, d, e = (vemra_poly(p, names) for p in c["parts"])
        out.append("A := (%s) / (%s); B := (%s) / (%s);" % (a, b, d, e))
        out.append('PrintLn "case %s";' % c["name"])
        out.append("DumpQuotient(A + B); DumpQuotient(A - B); DumpQuotient(A * B);")
        out.append("DumpQuotient(A / B); DumpQuotient(A^(%d)); DumpQuotient(Der(A, %s));" % (c["e"], names[c["i"]]))
    return "\n".join(out) + "\n"


def terms_of(line, k):
    terms = {}
    for w in line.split()[1:]:
        co, e = w.split(":")
        co = Fraction(co)
        if k:
            co = co.numerator * pow(co.denominator, -1, k) % k
        terms[tuple(int(x) for x in e.split(",") if x)] = co
    return terms


def singular_checks(cases, ours):
    """Singular program that prints 'case NAME' and one line per result: ok or the fault."""
    out = []
    for c in cases:
        lines = ours.get(c["name"], [])
        if len(lines) != 12 or any(not l.startswith("p") for l in lines):
            continue
        k = c["char"]
        names = ["x(%d)" % (j + 1) for j in range(c["n"])]
        order = {"DegRevLex": "dp", "Lex": "lp"}.get(c["order"], "wp(%s)" % ",".join(map(str, c["weights"])))
        out.append("ring r = %d, (x(1..%d)), %s;" % (k, c["n"], order))
        a, b, d, e = (singular_poly(p, names) for p in c["parts"])
        out.append("poly a = %s; poly b = %s; poly d = %s; poly e = %s; poly x = %s;" % (a, b, d, e, names[c["i"]]))
        ex = c["e"]
        # expected quotients N / D
        pw = ("a^%d" % ex, "b^%d" % ex) if ex >= 0 else ("b^%d" % -ex, "a^%d" % -ex)
        want = [("a*e + d*b", "b*e"), ("a*e - d*b", "b*e"), ("a*d", "b*e"), ("a*e", "b*d"), pw,
                ("diff(a, x)*b - a*diff(b, x)", "b^2")]
        out.append('print("case %s");' % c["name"])
        for j, (wn, wd) in enumerate(want):
            num, den = (singular_poly(terms_of(lines[2 * j + h], k), names) for h in (0, 1))
            out.append("poly n = %s; poly m = %s;" % (num, den))
            out.append('if (m == 0) { print("zero denominator"); }'
                       ' else { if (n * (%s) != m * (%s)) { print("wrong value"); }'
                       ' else { if (deg(gcd(n, m)) > 0) { print("common factor"); }'
                       ' else { if (leadcoef(m) != 1) { print("denominator not monic"); }'
                       ' else { print("ok"); } } } } kill n, m;' % (wd, wn))
        out.append("kill r;")
    return "\n".join(out) + "\n"


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra(vemra, vemra_program(cases))
    theirs = run_singular(singular_checks(cases, ours))
    bad = 0
    for c in cases:
        verdict = theirs.get(c["name"])
        if verdict != ["ok"] * len(OPS):
            bad += 1
            print("%s char %d %s %s n=%d parts=%s e=%d i=%d\n   vemra %s\n   Singular %s" % (
                c["name"], c["char"], c["order"], c["weights"], c["n"], c["parts"], c["e"], c["i"],
                ours.get(c["name"]), verdict))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
