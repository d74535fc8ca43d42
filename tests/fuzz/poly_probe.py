#!/usr/bin/env python3
"""Polynomial arithmetic and the accessors against Singular: products, powers, derivatives,
substitution (of one indeterminate, and of all at once), evaluation at a point,
homogenisation, leading monomial, coefficient and degree, IsHomog, QZP (a rational polynomial
carried into Z/(p)), and Div and Mod (the division that removes leading terms while the
divisor's leading power product divides them), over Z, Q and Z/(p) for p = 2, 3, 7, 32003,
32749, under DegRevLex, DegLex, Lex, weights and leading elimination blocks. Monomials are
compared in the order printed, so the term order is checked too.

    poly_probe.py VEMRA [COUNT [SEED]]"""
import re
from fractions import Fraction

from gcd_probe import HEAD, SING_HEAD
from probe_common import run_vemra, random_poly, vemra_poly, singular_poly, probe_args, run_singular

SING_DIV = r"""
proc leaddiv(poly f, poly g) {
  poly q = 0; poly r = f; poly t;
  while (r != 0) {
    t = lead(r) / lead(g);
    if (t * lead(g) != lead(r)) { break; }
    q = q + t; r = r - t * g;
  }
  list L = q, r; return(L);
}
"""


def make_case(rng, i):
    n = rng.choice([1, 1, 2, 3, 4])
    char = rng.choice([0, 0, 1, 2, 3, 7, 32003, 32749])     # 1 stands for Z
    k = char if char > 1 else 0
    order = rng.choice(["DegRevLex", "DegLex", "Lex", "Weights", "Elim"])
    weights = [rng.randint(1, 3) for _ in range(n)] if order == "Weights" else [1] * n

    def poly(maxdeg, terms):
        if rng.random() < 0.08:
            return {}
        if rng.random() < 0.08:
            return {(0,) * n: rng.randint(1, k - 1 if k else 9)}
        p = random_poly(rng, n, k, maxdeg, terms)
        if rng.random() < 0.15 and not k:
            p = {e: c * rng.randint(10**20, 10**21) for e, c in p.items()}
        return p
    f, g = poly(5, rng.randint(1, 6)), poly(3, rng.randint(1, 4))
    return {"name": "p%d" % i, "n": n, "char": char, "order": order, "weights": weights,
            "F": f, "G": g, "e": rng.randint(0, 4 if len(f) < 4 else 2), "i": rng.randrange(n),
            "point": [point_entry(rng, char) for _ in range(n)],
            # a leading block: then the tie-break after the degree is DegRevLex over all the
            # indeterminates, as in Singular's (a(w), dp); for other blocks the system breaks
            # ties on the indeterminates outside the block first
            "block": [1, rng.randint(1, n)],
            "FQ": {e: Fraction(c, unit(rng, k)) for e, c in random_poly(rng, n, 0, 4, rng.randint(1, 5)).items()}}


def unit(rng, k):
    """A denominator that is invertible modulo k (any when k = 0)."""
    d = rng.choice([1, 2, 3, 7, 10**20 + 39])
    while k and d % k == 0:
        d += 1
    return d


def point_entry(rng, char):
    """An integer, or over a field a fraction (big ones over Q) whose denominator is a unit."""
    if char == 1 or rng.random() < 0.5:
        return str(rng.randint(-5, 5))
    if char == 0 and rng.random() < 0.3:
        return "%d/%d" % (rng.randint(-10**30, 10**30), rng.randint(1, 10**25))
    d = rng.randint(1, 9)
    while char > 1 and d % char == 0:
        d = rng.randint(1, 9)
    return "%d/%d" % (rng.randint(-20, 20), d)


def pad(poly):
    """The polynomial in the ring with h after the x's (exponent of h zero)."""
    return {e + (0,): c for e, c in poly.items()}


def vemra_program(cases):
    out = [HEAD]
    for c in cases:
        n, names = c["n"], ["x[%d]" % (j + 1) for j in range(c["n"])] + ["h"]
        ring = {0: "Q", 1: "Z"}.get(c["char"], "Z/(%d)" % c["char"])
        mod = {"Weights": "Weights(%s)" % ", ".join(map(str, c["weights"] + [1])),
               "Elim": "Elim(x[%d]..x[%d])" % tuple(c["block"])}.get(c["order"], c["order"])
        if c["char"] > 1:
            out.append("Use RQ ::= Q[x[1..%d], h]; FQ := Poly(%s);" % (n, vemra_poly(pad(c["FQ"]), names)))
        out.append("Use R ::= %s[x[1..%d], h], %s;" % (ring, n, mod))
        F, G = vemra_poly(pad(c["F"]), names), vemra_poly(pad(c["G"]), names)
        x = names[c["i"]]
        pt = ", ".join(str(v) for v in c["point"] + [1])
        out.append("F := Poly(%s); G := Poly(%s);" % (F, G))
        out.append('PrintLn "case %s";' % c["name"])
        out.append("DumpPoly(F * G); DumpPoly(F^%d); DumpPoly(F - G);" % c["e"])
        out.append("DumpPoly(Der(F, %s)); DumpPoly(SubstPoly(F, [[%s, G]]));" % (x, x))
        # every indeterminate at once: x[j] by the next one, the last by G, h by x[1]
        pairs = ["[%s, %s]" % (names[j], names[j + 1] if j + 1 < n else "G") for j in range(n)]
        out.append("DumpPoly(SubstPoly(F, [%s, [h, x[1]]]));" % ", ".join(pairs))
        out.append("PrintLn EvalPoly(F, [%s]);" % pt)
        # Singular homogenises only by the ring's own weights, which an elimination block changes
        out.append('PrintLn "skip";' if c["order"] == "Elim" else "DumpPoly(Homogenized(h, F));")
        out.append("If F = 0 Then PrintLn \"zero\"; Else DumpPoly(LM(F)); DumpPoly(Poly(LC(F))); PrintLn Deg(F); EndIf;")
        out.append('PrintLn "skip";' if c["order"] == "Elim" else "PrintLn IsHomog(F);")
        if c["char"] != 1 and c["G"]:
            out.append("DumpPoly(Div(F, G)); DumpPoly(Mod(F, G));")
        if c["char"] > 1:
            out.append("DumpPoly(QZP(FQ));")
    return "\n".join(out) + "\n"


def singular_program(cases):
    out = [SING_HEAD, SING_DIV]
    for c in cases:
        n = c["n"]
        names = ["x(%d)" % (j + 1) for j in range(n)] + ["h"]
        a, b = c["block"]
        # an elimination block: its degree first, then DegRevLex
        elim = "(a(%s), dp)" % ",".join(str(int(a <= j + 1 <= b)) for j in range(n + 1))
        order = {"DegRevLex": "dp", "DegLex": "Dp", "Lex": "lp", "Elim": elim}.get(
            c["order"], "wp(%s)" % ",".join(map(str, c["weights"] + [1])))
        ch = {0: "0", 1: "integer"}.get(c["char"], str(c["char"]))
        if c["char"] > 1:
            out.append("ring rq = 0, (x(1..%d), h), dp; poly FQ = %s;" % (n, singular_poly(pad(c["FQ"]), names)))
        out.append("ring r = %s, (x(1..%d), h), %s;" % (ch, n, order))
        F, G = singular_poly(pad(c["F"]), names), singular_poly(pad(c["G"]), names)
        x = names[c["i"]]
        out.append("poly F = %s; poly G = %s;" % (F, G))
        out.append('print("case %s");' % c["name"])
        out.append("dumppoly(F * G); dumppoly(F^%d); dumppoly(F - G);" % c["e"])
        out.append("dumppoly(diff(F, %s)); dumppoly(subst(F, %s, G));" % (x, x))
        out.append("map phi = r, %s, x(1); dumppoly(phi(F)); kill phi;" % ", ".join(names[1:n] + ["G"]))
        ev = "F"
        for j, v in enumerate(c["point"]):
            ev = "subst(%s, %s, %s)" % (ev, names[j], v)
        out.append("print(string(leadcoef(subst(%s, h, 1))));" % ev)
        # the homogenisation by h: every term raised to the weighted degree of F
        elim = c["order"] == "Elim"
        out.append('print("skip");' if elim else "if (F == 0) { dumppoly(0); } else { dumppoly(homog(F, h)); }")
        degw = "intvec(%s)" % ",".join(map(str, c["weights"] + [1]))
        out.append('if (F == 0) { print("zero"); } else { dumppoly(lead(F)); dumppoly(leadcoef(F)); print(deg(F, %s)); }' % degw)
        out.append('print("skip");' if elim else 'if (homog(F)) { print("TRUE"); } else { print("FALSE"); }')
        if c["char"] != 1 and c["G"]:
            out.append("list L = leaddiv(F, G); dumppoly(L[1]); dumppoly(L[2]); kill L;")
        if c["char"] > 1:
            out.append("dumppoly(imap(rq, FQ)); kill rq;")
        out.append("kill r;")
    return "\n".join(out) + "\n"


def parse(line, k):
    number = re.fullmatch(r"(-?\d+(/\d+)?)( % \d+)?", line)
    if number:
        c = Fraction(number.group(1))
        return c.numerator * pow(c.denominator, -1, k) % k if k else c
    if not line.startswith("p"):
        return line
    terms = []
    for w in line.split()[1:]:
        c, e = w.split(":")
        c = Fraction(c)
        if k:
            c = c.numerator * pow(c.denominator, -1, k) % k
        terms.append((tuple(int(x) for x in e.split(",") if x), c))
    return [t for t in terms if t[1]]


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra(vemra, vemra_program(cases))
    theirs = run_singular(singular_program(cases))
    bad = 0
    for c in cases:
        k = c["char"] if c["char"] > 1 else 0
        o = [parse(l, k) for l in ours.get(c["name"], [])]
        t = [parse(l, k) for l in theirs.get(c["name"], [])]
        if o != t or not o:
            bad += 1
            print("%s char %d %s %s n=%d F=%s G=%s e=%d i=%d pt=%s" % (
                c["name"], c["char"], c["order"], c["weights"], c["n"], c["F"], c["G"], c["e"], c["i"], c["point"]))
            for j in range(max(len(o), len(t))):
                a = o[j] if j < len(o) else None
                b = t[j] if j < len(t) else None
                if a != b:
                    print("   line %d\n     vemra    %s\n     Singular %s" % (j + 1, a, b))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
