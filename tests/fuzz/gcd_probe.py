#!/usr/bin/env python3
"""GCD and LCM against Singular at the edges: zero and constant operands, one or many
indeterminates, Z, Q and Z/(p) for p = 2, 3, 32003, Lex and weights. Results are compared up
to a constant factor (the system's GCD is not normalised; see its help).

    gcd_probe.py VEMRA [COUNT [SEED]]"""
from fractions import Fraction

from probe_common import run_vemra, random_poly, vemra_poly, singular_poly, names_of, singular_names, probe_args, run_singular

HEAD = """
Define DumpPoly(P)
  If Type(P) = ERROR Then PrintLn "failed ", P; Return; EndIf;
  Print "p";
  Foreach M In Monomials(Poly(P)) Do
    C := LC(M);
    If Type(C) = ZMOD Then C := Cast(C, INT); EndIf;
    Print " ", C, ":";
    Foreach E In Log(M) Do Print E, ","; EndForeach;
  EndForeach;
  PrintLn "";
EndDefine;
"""
SING_HEAD = r"""
proc dumppoly(poly f) {
  string s = "p"; intvec e; int i;
  while (f != 0) {
    e = leadexp(f); s = s + " " + string(leadcoef(f)) + ":";
    for (i = 1; i <= size(e); i++) { s = s + string(e[i]) + ","; }
    f = f - lead(f);
  }
  print(s);
}
"""


def mul(p, q, char):
    out = {}
    for e1, c1 in p.items():
        for e2, c2 in q.items():
            e = tuple(a + b for a, b in zip(e1, e2))
            out[e] = out.get(e, 0) + c1 * c2
    return {e: (c % char if char else c) for e, c in out.items() if (c % char if char else c)}


def make_case(rng, i):
    n = rng.choice([1, 1, 2, 3, 5])
    char = rng.choice([0, 1, 2, 3, 32003])    # 1 stands for Z
    k = char if char > 1 else 0
    order = rng.choice(["DegRevLex", "Lex", "Weights"])
    weights = [rng.randint(1, 3) for _ in range(n)] if order == "Weights" else [1] * n

    def piece(maxdeg):
        r = rng.random()
        if r < 0.1:
            return {}
        if r < 0.2:
            return {(0,) * n: rng.randint(1, k - 1 if k else 6)}
        return random_poly(rng, n, k, maxdeg, rng.randint(1, 3))
    if n > 1 and rng.random() < 0.5:
        # products of a few sparse factors from one small pool, often with powers: the
        # leading terms of the two products often cancel in a sum (y - x)^2, y^2 - x^2
        pool = []
        u, v = rng.sample(range(n), 2)
        d = rng.randint(1, 2)
        for _ in range(3):
            c = rng.choice([1, -1, 2, -2]) % k if k else rng.choice([1, -1, 2, -2])
            e1, e2 = [0] * n, [0] * n
            e1[u], e2[v] = d, d
            pool.append({tuple(e1): 1, tuple(e2): c} if c else {tuple(e1): 1})

        def prod():
            sign = rng.choice([1, -1])
            out = {(0,) * n: sign % k if k else sign}
            for _ in range(rng.randint(1, 3)):
                out = mul(out, rng.choice(pool), k)
            return out
        return {"name": "g%d" % i, "n": n, "char": char, "order": order, "weights": weights,
                "F": prod(), "G": prod()}
    g = piece(3) or {(0,) * n: 1}
    a, b = piece(2), piece(2)
    return {"name": "g%d" % i, "n": n, "char": char, "order": order, "weights": weights,
            "F": mul(g, a, k), "G": mul(g, b, k)}


def vemra_program(cases):
    out = [HEAD]
    for c in cases:
        names = names_of(c["n"])
        ring = {0: "Q", 1: "Z"}.get(c["char"], "Z/(%d)" % c["char"])
        mod = "Weights(%s)" % ", ".join(map(str, c["weights"])) if c["order"] == "Weights" else c["order"]
        out.append("Use R ::= %s[x[1..%d]], %s;" % (ring, c["n"], mod))
        out.append("F := %s; G := %s;" % (vemra_poly(c["F"], names), vemra_poly(c["G"], names)))
        out.append('PrintLn "case %s";' % c["name"])
        out.append("DumpPoly(GCD(F, G)); DumpPoly(LCM(F, G));")
    return "\n".join(out) + "\n"


def singular_program(cases):
    out = [SING_HEAD]
    for c in cases:
        names = singular_names(c["n"])
        order = {"DegRevLex": "dp", "Lex": "lp"}.get(c["order"], "wp(%s)" % ",".join(map(str, c["weights"])))
        ch = {1: 0}.get(c["char"], c["char"])
        out.append("ring r = %d, (x(1..%d)), %s;" % (ch, c["n"], order))
        out.append("poly F = %s; poly G = %s;" % (singular_poly(c["F"], names), singular_poly(c["G"], names)))
        out.append('print("case %s");' % c["name"])
        # lcm as F*G/gcd; both zero: 0
        out.append("poly g = gcd(F, G); dumppoly(g);")
        out.append("if (g == 0) { dumppoly(0); } else { dumppoly(F * G / g); }")
        out.append("kill r;")
    return "\n".join(out) + "\n"


def parse(line, k):
    if not line.startswith("p"):
        return line
    terms = {}
    for w in line.split()[1:]:
        c, e = w.split(":")
        c = Fraction(c)
        if k:
            c = c.numerator * pow(c.denominator, -1, k) % k
        if c:
            terms[tuple(int(x) for x in e.split(",") if x)] = c
    if not terms:
        return ()
    lead = terms[max(terms)]
    scale = (lambda x: x * pow(lead, -1, k) % k) if k else (lambda x: Fraction(x) / lead)
    return tuple(sorted((e, scale(c)) for e, c in terms.items()))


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
        if o != t or len(o) != 2:
            bad += 1
            print("%s char %d %s n=%d F=%s G=%s\n   vemra %s\n   Singular %s" % (
                c["name"], c["char"], c["order"], c["n"], c["F"], c["G"], ours.get(c["name"]), theirs.get(c["name"])))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
