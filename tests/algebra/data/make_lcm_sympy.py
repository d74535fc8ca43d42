#!/usr/bin/env python3
"""Writes lcm_sympy.txt: least common multiples over Z and over Q computed by SymPy, for
the transcript test lcm_sympy.py.  Named cases at the edges (zero, constants, contents,
signs, one operand dividing the other) and fixed-seed random pairs F = g*a, G = g*b in
one to three indeterminates, under DegRevLex and Lex.

SymPy's lcm is determined up to a unit; what LCM answers is one representative: over Z
the lcm keeps its content and its leading term (in the case's ordering) is positive, over
Q it is monic.  The expected value is SymPy's, so normalised here.

Each case is one line:  NAME | RING | ORDER | F | G | LCM   (polynomials as vemra reads
them, in x, y, z).
Run with python3-sympy installed:  python3 make_lcm_sympy.py > lcm_sympy.txt
"""
import random
from fractions import Fraction

from sympy import Poly, Rational, symbols

X = symbols("x y z")
NAMES = ["x", "y", "z"]

# name, ring, ordering, F, G (SymPy expressions in x, y, z)
x, y, z = X
NAMED = [
    ("indeterminates", "Z", "DegRevLex", x, y),
    ("no common factor, contents 2 and 3", "Z", "DegRevLex", 2 * x + 2, 3 * x - 3),
    ("contents 6 and 4", "Z", "DegRevLex", 6 * x, 4 * x**2),
    ("negative leading coefficient", "Z", "DegRevLex", -2 * x, 3),
    ("both negative", "Z", "DegRevLex", -x - 1, -x + 1),
    ("negative content", "Z", "DegRevLex", -6 * x**2, 4 * x * y),
    ("zero first", "Z", "DegRevLex", 0, 3 * x - 3),
    ("zero second", "Z", "DegRevLex", x + y, 0),
    ("both zero", "Z", "DegRevLex", 0, 0),
    ("two integers", "Z", "DegRevLex", 4, 6),
    ("negative integers", "Z", "DegRevLex", -4, -6),
    ("integer and polynomial", "Z", "DegRevLex", 4, 2 * x),
    ("one divides the other", "Z", "DegRevLex", x**2 - 1, x - 1),
    ("equal up to sign", "Z", "DegRevLex", y - x**2, x**2 - y),
    ("sign by the ordering", "Z", "Lex", y**3 - x, 2 * y),
    ("multiplicities", "Z", "DegRevLex", (x - 1)**2 * (x + 2), 3 * (x - 1) * (x + 2)**3),
    ("three indeterminates", "Z", "Lex", 6 * x * y - 6 * z**2, 10 * x * z - 10 * y * z),
    ("monic over Q", "Q", "DegRevLex", 2 * x + 2, 3 * x - 3),
    ("fractions", "Q", "DegRevLex", Rational(1, 2) * x, Rational(2, 3) * y),
    ("the manual's example", "Q", "DegRevLex", x**2 - 1, x**2 + 2 * x + 1),
    ("zero over Q", "Q", "DegRevLex", 0, x),
    ("constants over Q", "Q", "DegRevLex", Rational(3, 4), 5),
    ("contents over Q", "Q", "Lex", 6 * x, 4 * x**2),
]


def leading_exponent(exponents, order):
    if order == "Lex":
        return max(exponents)
    # DegRevLex: the higher degree; then the smaller exponent of the last indeterminate
    return max(exponents, key=lambda e: (sum(e), tuple(-v for v in reversed(e))))


def normalised(p, ring, order):
    """SymPy's lcm p as LCM answers it (a Poly in x, y, z)."""
    if p.is_zero:
        return p
    terms = dict(p.terms())
    lead = terms[leading_exponent(list(terms), order)]
    if ring == "Q":
        return p.quo_ground(lead)
    return -p if lead < 0 else p


def vemra_text(p):
    """A Poly as vemra reads it, terms in SymPy's order (the sum does not care)."""
    if p.is_zero:
        return "0"
    out = []
    for exps, c in p.terms():
        c = Fraction(int(c.p), int(c.q)) if hasattr(c, "p") else Fraction(c)
        sign = "-" if c < 0 else "+"
        c = abs(c)
        factors = ["%s^%d" % (NAMES[i], e) if e > 1 else NAMES[i] for i, e in enumerate(exps) if e]
        if c != 1 or not factors:
            factors.insert(0, str(c) if c.denominator == 1 else "(%s)" % c)
        out.append((sign, "*".join(factors)))
    text = ("-" if out[0][0] == "-" else "") + out[0][1]
    for sign, t in out[1:]:
        text += " %s %s" % (sign, t)
    return text


def sympy_lcm(f, g, ring):
    domain = "ZZ" if ring == "Z" else "QQ"
    if f == 0 or g == 0:   # 0 is the only multiple of 0 (SymPy refuses lcm(0, 0))
        return Poly(0, *X, domain=domain)
    return Poly(f, *X, domain=domain).lcm(Poly(g, *X, domain=domain))


def random_poly(rng, n, ring, maxdeg, nterms):
    p = 0
    for _ in range(nterms):
        c = rng.choice([c for c in range(-9, 10) if c])
        if ring == "Q" and rng.random() < 0.3:
            c = Rational(c, rng.randint(2, 7))
        mono = 1
        for v in X[:n]:
            mono *= v**rng.randint(0, maxdeg)
        p += c * mono
    return p


def random_case(rng, index):
    ring = "Z" if index % 2 == 0 else "Q"
    order = rng.choice(["DegRevLex", "Lex"])
    n = rng.randint(1, 3)
    while True:
        g = random_poly(rng, n, ring, 2, rng.randint(1, 3))
        a = random_poly(rng, n, ring, 2, rng.randint(1, 3))
        b = random_poly(rng, n, ring, 2, rng.randint(1, 2))
        if g != 0 and a != 0 and b != 0:
            break
    content = rng.choice([1, 1, 2, -3, 6, 10]) if ring == "Z" else 1
    return ("random %d" % index, ring, order, (content * g * a).expand(), (g * b).expand())


def main():
    rng = random.Random(20260311)
    cases = NAMED + [random_case(rng, i) for i in range(60)]
    print("# NAME | RING | ORDER | F | G | LCM  (LCM from SymPy, normalised as LCM answers)")
    for name, ring, order, f, g in cases:
        domain = "ZZ" if ring == "Z" else "QQ"
        pf, pg = Poly(f, *X, domain=domain), Poly(g, *X, domain=domain)
        lcm = normalised(sympy_lcm(f, g, ring), ring, order)
        print(" | ".join([name, ring, order, vemra_text(pf), vemra_text(pg), vemra_text(lcm)]))


if __name__ == "__main__":
    main()
