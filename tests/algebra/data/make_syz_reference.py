#!/usr/bin/env python3
"""Writes syz_reference.txt: fixed-seed random ideals and polynomials with reference results
for the syzygy, intersection, GCD and rational-function tests.  Singular gives syz,
intersect and gcd (over Q and Z/(32003)) and the reduced rational functions over Z/(32003)
(through its gcd); SymPy's cancel gives those over Q.

Cases (indeterminates a, b, c in that order; CHAR 0 for Q, else the prime):
  syz CHAR NVARS NGENS        NGENS generators, then 'vecs K' and K syzygies, each
                              'vec N' followed by N polynomials
  intersect CHAR NVARS NA NB  NA then NB generators, then 'polys K' and K polynomials
  gcd CHAR NVARS              f, g, then their gcd
  ratfun CHAR NVARS OP        f1, g1, f2, g2 (the functions f1/g1 and f2/g2; OP one of
                              add sub mul div pow2), then the result's numerator and monic
                              denominator
Polynomials are written as in gb_singular.txt ('poly K', then K lines 'COEFF E1 .. En').
"""
import random
import subprocess

import sympy

from make_gb_singular import DUMP, P, random_poly, singular_text

random.seed(20261214)
NAMES = "abc"


def singular(char, nvars, body):
    script = [DUMP, "ring r=%d,(%s),dp;" % (char, ",".join(NAMES[:nvars]))] + body + ["quit;"]
    out = subprocess.run(["Singular", "-q"], input="\n".join(script), text=True,
                         capture_output=True, check=True).stdout
    return out.strip().splitlines()


def dump_lines(poly, nvars):
    out = ["poly %d" % len(poly)]
    for e, c in poly.items():
        out.append("%s %s" % (c, " ".join(str(x) for x in e)))
    return out


def gens_decl(name, gens, nvars):
    return "ideal %s = %s;" % (name, ",".join(singular_text(g, nvars) for g in gens))


def syz_case(char, nvars, ngens):
    gens = [random_poly(nvars, char, 2, 3) for _ in range(ngens)]
    body = [gens_decl("i", gens, nvars), "module s = syz(i);",
            'print("vecs " + string(size(s)));',
            "int m; int k; for (m = 1; m <= size(s); m++) { print(\"vec %d\"); "
            "for (k = 1; k <= %d; k++) { dumppoly(s[m][k]); } }" % (ngens, ngens)]
    head = ["case syz %d %d %d" % (char, nvars, ngens)]
    for g in gens:
        head += dump_lines(g, nvars)
    return head + singular(char, nvars, body)


def intersect_case(char, nvars, na, nb):
    A = [random_poly(nvars, char, 2, 2) for _ in range(na)]
    B = [random_poly(nvars, char, 2, 2) for _ in range(nb)]
    body = [gens_decl("ia", A, nvars), gens_decl("ib", B, nvars), "ideal c = intersect(ia, ib);",
            'print("polys " + string(size(c)));',
            "int m; for (m = 1; m <= size(c); m++) { dumppoly(c[m]); }"]
    head = ["case intersect %d %d %d %d" % (char, nvars, na, nb)]
    for g in A + B:
        head += dump_lines(g, nvars)
    return head + singular(char, nvars, body)


def times(f, g, nvars, char):
    out = {}
    for e1, c1 in f.items():
        for e2, c2 in g.items():
            e = tuple(x + y for x, y in zip(e1, e2))
            out[e] = out.get(e, 0) + c1 * c2
    return {e: (c % P if char else c) for e, c in out.items() if (c % P if char else c) != 0}


def gcd_case(char, nvars):
    h = random_poly(nvars, char, 2, 2)
    f = times(random_poly(nvars, char, 2, 2), h, nvars, char)
    g = times(random_poly(nvars, char, 2, 2), h, nvars, char)
    body = ["poly f = %s;" % singular_text(f, nvars), "poly g = %s;" % singular_text(g, nvars),
            "dumppoly(gcd(f, g));"]
    head = ["case gcd %d %d" % (char, nvars)] + dump_lines(f, nvars) + dump_lines(g, nvars)
    return head + singular(char, nvars, body)


OPS = ["add", "sub", "mul", "div", "pow2"]
SYM = sympy.symbols("a b c")


def sympy_poly(poly, nvars):
    return sum(c * sympy.prod([SYM[i] ** e[i] for i in range(nvars)]) for e, c in poly.items())


def sympy_dump(expr, nvars):
    p = sympy.Poly(expr, *SYM[:nvars])
    out = ["poly %d" % len(p.terms())]
    for e, c in p.terms():
        out.append("%s %s" % (c, " ".join(str(x) for x in e)))
    return out


def ratfun_case(char, nvars, op):
    parts = [random_poly(nvars, char, 2, 2) for _ in range(4)]
    common = random_poly(nvars, char, 1, 2)
    parts[0] = times(parts[0], common, nvars, char)   # something to cancel
    parts[3] = times(parts[3], common, nvars, char)
    head = ["case ratfun %d %d %s" % (char, nvars, op)]
    for q in parts:
        head += dump_lines(q, nvars)
    if char == 0:
        f1, g1, f2, g2 = (sympy_poly(q, nvars) for q in parts)
        x, y = f1 / g1, f2 / g2
        value = {"add": x + y, "sub": x - y, "mul": x * y, "div": x / y, "pow2": x ** 2}[op]
        num, den = sympy.fraction(sympy.cancel(value))
        lc = sympy.Poly(den, *SYM[:nvars]).LC(order="grevlex")
        return head + sympy_dump(sympy.expand(num / lc), nvars) + sympy_dump(sympy.expand(den / lc), nvars)
    expr = {"add": ("f1*g2 + f2*g1", "g1*g2"), "sub": ("f1*g2 - f2*g1", "g1*g2"),
            "mul": ("f1*f2", "g1*g2"), "div": ("f1*g2", "g1*f2"), "pow2": ("f1^2", "g1^2")}[op]
    body = ["poly f1 = %s; poly g1 = %s; poly f2 = %s; poly g2 = %s;" %
            tuple(singular_text(q, nvars) for q in parts),
            "poly n = %s; poly d = %s; poly h = gcd(n, d);" % expr,
            "n = n / h; d = d / h; number l = leadcoef(d); n = n / l; d = d / l;",
            "dumppoly(n); dumppoly(d);"]
    return head + singular(char, nvars, body)


def main():
    lines = []
    for k in range(24):
        char = 0 if k % 2 == 0 else P
        nvars = 2 + k % 2
        lines += syz_case(char, nvars, 2 + k % 3)
        lines += intersect_case(char, nvars, 1 + k % 2, 1 + (k // 2) % 2)
        lines += gcd_case(char, nvars)
    for k in range(40):
        char = 0 if k % 2 == 0 else P
        lines += ratfun_case(char, 2, OPS[(k // 2) % len(OPS)])
    with open("syz_reference.txt", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
