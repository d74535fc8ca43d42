#!/usr/bin/env python3
"""Module vectors against Singular: the terms of V + W, F * V and V - W listed in the module
term order (Monomials, with LPos, LPP and LC of each), under PosTo and ToPos with DegRevLex,
DegLex, Lex and weights, over Q and Z/(p) for p = 2, 32003. This checks the order of terms
across components as well as the arithmetic.

    vector_probe.py VEMRA [COUNT [SEED]]"""
from fractions import Fraction

from probe_common import run_vemra, random_poly, vemra_poly, singular_poly, probe_args, run_singular

HEAD = """
Define DumpVector(V)
  If Type(V) = ERROR Then PrintLn "failed ", V; Return; EndIf;
  Print "v";
  If V <> 0 * V Then
    Foreach M In Monomials(V) Do
      C := LC(M);
      If Type(C) = ZMOD Then C := Cast(C, INT); EndIf;
      Print " ", C, ":", LPos(M), ":";
      Foreach E In Log(LPP(M)) Do Print E, ","; EndForeach;
    EndForeach;
  EndIf;
  PrintLn "";
EndDefine;
"""
SING_HEAD = r"""
proc dumpvector(vector v) {
  string s = "v"; intvec e; int i;
  while (v != 0) {
    e = leadexp(v); s = s + " " + string(leadcoef(v)) + ":" + string(e[size(e)]) + ":";
    for (i = 1; i < size(e); i++) { s = s + string(e[i]) + ","; }
    v = v - lead(v);
  }
  print(s);
}
"""


def make_case(rng, i):
    n = rng.choice([1, 2, 3])
    r = rng.randint(1, 4)
    char = rng.choice([0, 0, 2, 32003])
    order = rng.choice(["DegRevLex", "DegLex", "Lex", "Weights"])
    weights = [rng.randint(1, 3) for _ in range(n)] if order == "Weights" else [1] * n

    def vec():
        return [random_poly(rng, n, char, 3, rng.randint(0, 3)) if rng.random() < 0.7 else {} for _ in range(r)]
    return {"name": "v%d" % i, "n": n, "char": char, "order": order, "weights": weights,
            "module": rng.choice(["PosTo", "ToPos"]), "V": vec(), "W": vec(),
            "F": random_poly(rng, n, char, 2, rng.randint(1, 3)) or {(0,) * n: 1}}


def vemra_program(cases):
    out = [HEAD]
    for c in cases:
        names = ["x[%d]" % (j + 1) for j in range(c["n"])]
        ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
        mod = "Weights(%s)" % ", ".join(map(str, c["weights"])) if c["order"] == "Weights" else c["order"]
        out.append("Use R ::= %s[x[1..%d]], %s, %s;" % (ring, c["n"], mod, c["module"]))
        vec = lambda v: "Vector(%s)" % ", ".join("Poly(%s)" % vemra_poly(p, names) for p in v)
        out.append("V := %s; W := %s; F := Poly(%s);" % (vec(c["V"]), vec(c["W"]), vemra_poly(c["F"], names)))
        out.append('PrintLn "case %s";' % c["name"])
        out.append("DumpVector(V + W); DumpVector(F * V); DumpVector(V - W);")
    return "\n".join(out) + "\n"


def singular_program(cases):
    out = [SING_HEAD]
    for c in cases:
        names = ["x(%d)" % (j + 1) for j in range(c["n"])]
        order = {"DegRevLex": "dp", "DegLex": "Dp", "Lex": "lp"}.get(
            c["order"], "wp(%s)" % ",".join(map(str, c["weights"])))
        # a smaller position is the greater one: Singular's descending component order c
        ordering = "(c, %s)" % order if c["module"] == "PosTo" else "(%s, c)" % order
        out.append("ring r = %d, (x(1..%d)), %s;" % (c["char"], c["n"], ordering))
        vec = lambda v: "[%s]" % ", ".join(singular_poly(p, names) for p in v)
        out.append("vector V = %s; vector W = %s; poly F = %s;" % (vec(c["V"]), vec(c["W"]), singular_poly(c["F"], names)))
        out.append('print("case %s");' % c["name"])
        out.append("dumpvector(V + W); dumpvector(F * V); dumpvector(V - W);")
        out.append("kill r;")
    return "\n".join(out) + "\n"


def parse(line, k):
    if not line.startswith("v"):
        return line
    terms = []
    for w in line.split()[1:]:
        co, pos, e = w.split(":")
        co = Fraction(co)
        if k:
            co = co.numerator * pow(co.denominator, -1, k) % k
        terms.append((int(pos), tuple(int(x) for x in e.split(",") if x), co))
    return terms


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra(vemra, vemra_program(cases))
    theirs = run_singular(singular_program(cases))
    bad = 0
    for c in cases:
        o = [parse(l, c["char"]) for l in ours.get(c["name"], [])]
        t = [parse(l, c["char"]) for l in theirs.get(c["name"], [])]
        if o != t or len(o) != 3:
            bad += 1
            print("%s char %d %s %s %s n=%d V=%s W=%s F=%s\n   vemra    %s\n   Singular %s" % (
                c["name"], c["char"], c["order"], c["weights"], c["module"], c["n"], c["V"], c["W"], c["F"],
                ours.get(c["name"]), theirs.get(c["name"])))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
