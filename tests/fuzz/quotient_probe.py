#!/usr/bin/env python3
"""Arithmetic of classes of R/I against Singular: the normal forms NF(F, I) of F, G, F + G,
F * G, F^k and of the product of the normal forms must equal Singular's reduce(., std(I))
exactly (the fully reduced normal form is unique once the ordering is fixed); the zero test
IsIn(F - G, I) and the equality of classes NF(F) = NF(G) must agree with it, with G often in
the class of F; Dim(R/I), Hilbert(R/I, d) and HilbertPoly(R/I) of the quotient value are read
against Singular's dim and Hilbert function of std(I). Ideals: zero (no generators, or 0),
the unit ideal (a constant, or x and x - 1), homogeneous and non-homogeneous generators;
over Q and Z/(p) for p = 2, 3, 32003, under DegRevLex, DegLex, Lex and weights.

    quotient_probe.py VEMRA [COUNT [SEED]]"""

from fractions import Fraction

from gcd_probe import HEAD, SING_HEAD
from poly_probe import parse
from probe_common import (run_vemra, random_poly, vemra_poly, singular_poly, probe_args, run_singular,
                          names_of, singular_names)

VEMRA_HEAD = HEAD + """
Define HPAt(I, D)
  H := HilbertPoly(I);
  If Type(H) = ERROR Then Return H; EndIf;
  Using HP Do V := EvalPoly(H, [D]); EndUsing;
  Return V;
EndDefine;
"""

SING_QHEAD = SING_HEAD + r"""
proc hilbat(ideal G, int d) {
  // the Hilbert function of R/lead(G) at d: the monomials of degree d outside the lead ideal
  if (d < 0) { return(0); }
  ideal B = kbase(std(lead(G)), d);
  if (size(B) == 0) { return(0); }
  return(size(B));
}
"""

HILB_DEGS = [0, 1, 2, 3, 5]
HP_AT = 30


def make_case(rng, index):
    n = rng.choice([1, 2, 2, 3, 3, 4])
    char = rng.choice([0, 0, 2, 3, 32003])
    order = rng.choice(["DegRevLex", "DegLex", "Lex", "Weights"])
    weights = [rng.randint(1, 3) for _ in range(n)] if order == "Weights" else [1] * n
    kind = rng.choice(["zero", "zero0", "unit", "unit2", "homog", "homog", "inhomog", "inhomog", "inhomog"])

    def poly(maxdeg, terms):
        p = {}
        while not p:
            p = random_poly(rng, n, char, maxdeg, terms)
        return p
    if kind == "zero":
        gens = []
    elif kind == "zero0":
        gens = [{}]
    elif kind == "unit":
        gens = [{(0,) * n: rng.randint(1, char - 1 if char else 7)}] + [poly(2, 2) for _ in range(rng.randint(0, 1))]
    elif kind == "unit2":
        x = tuple(int(j == 0) for j in range(n))
        gens = [{x: 1}, {x: 1, (0,) * n: -1 % char if char else -1}]
    elif kind == "homog":
        gens = []
        for _ in range(rng.randint(1, 3)):
            p = {}
            while not p:
                p = random_poly(rng, n, char, 0, rng.randint(1, 3), homog_degree=rng.randint(1, 3),
                                weights=weights)
            gens.append(p)
    else:
        gens = [poly(3, rng.randint(1, 3)) for _ in range(rng.randint(1, 3))]
    F = poly(4, rng.randint(1, 5))
    if rng.random() < 0.5 and gens and any(gens):
        # G in the class of F: F plus a combination of the generators
        G = dict(F)
        for g in gens:
            h = random_poly(rng, n, char, 1, rng.randint(0, 2))
            for e1, c1 in g.items():
                for e2, c2 in h.items():
                    e = tuple(a + b for a, b in zip(e1, e2))
                    G[e] = G.get(e, 0) + c1 * c2
        G = {e: (c % char if char else c) for e, c in G.items() if (c % char if char else c)}
    else:
        G = random_poly(rng, n, char, 3, rng.randint(0, 4))
    return {"name": "q%d" % index, "n": n, "char": char, "order": order, "weights": weights,
            "kind": kind, "I": gens, "F": F, "G": G, "k": rng.randint(2, 4)}


def vemra_program(cases):
    out = [VEMRA_HEAD]
    for c in cases:
        names = names_of(c["n"])
        ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
        mod = "Weights(%s)" % ", ".join(map(str, c["weights"])) if c["order"] == "Weights" else c["order"]
        out.append("Use R ::= %s[x[1..%d]], %s;" % (ring, c["n"], mod))
        out.append("I := Ideal(%s);" % ", ".join(vemra_poly(p, names) for p in c["I"]))
        out.append("F := Poly(%s); G := Poly(%s);" % (vemra_poly(c["F"], names), vemra_poly(c["G"], names)))
        out.append('PrintLn "case %s";' % c["name"])
        out.append("NF_F := NF(F, I); NF_G := NF(G, I);")
        out.append("DumpPoly(NF_F); DumpPoly(NF_G); DumpPoly(NF(F + G, I)); DumpPoly(NF(F * G, I));")
        out.append("DumpPoly(NF(F^%d, I)); DumpPoly(NF(NF_F * NF_G, I));" % c["k"])
        out.append("PrintLn IsIn(F - G, I); PrintLn NF_F = NF_G; PrintLn IsIn(F, I);")
        out.append("Q := R/I;")
        out.append('PrintLn "dim ", Dim(Q);')
        if c["order"] != "Weights":
            out.append('PrintLn "hilb"%s;' % "".join(', " ", Hilbert(Q, %d)' % d for d in HILB_DEGS))
            out.append('PrintLn "hp ", HPAt(Q, %d);' % HP_AT)
    return "\n".join(out) + "\n"


def singular_program(cases):
    out = [SING_QHEAD]
    for c in cases:
        n = c["n"]
        names = singular_names(n)
        order = {"DegRevLex": "dp", "DegLex": "Dp", "Lex": "lp"}.get(
            c["order"], "wp(%s)" % ",".join(map(str, c["weights"])))
        out.append("ring r = %d, (x(1..%d)), %s;" % (c["char"], n, order))
        out.append("ideal I = %s;" % ",".join([singular_poly(p, names) for p in c["I"]] or ["0"]))
        out.append("poly F = %s; poly G = %s;" % (singular_poly(c["F"], names), singular_poly(c["G"], names)))
        out.append("ideal S = std(I);")
        out.append('print("case %s");' % c["name"])
        out.append("poly nF = reduce(F, S); poly nG = reduce(G, S);")
        out.append("dumppoly(nF); dumppoly(nG); dumppoly(reduce(F + G, S)); dumppoly(reduce(F * G, S));")
        out.append("dumppoly(reduce(F^%d, S)); dumppoly(reduce(F * G, S));" % c["k"])
        out.append('if (reduce(F - G, S) == 0) { print("TRUE"); } else { print("FALSE"); }')
        out.append('if (nF == nG) { print("TRUE"); } else { print("FALSE"); }')
        out.append('if (nF == 0) { print("TRUE"); } else { print("FALSE"); }')
        out.append('print("dim " + string(dim(S)));')
        if c["order"] != "Weights":
            out.append('print("hilb"%s);' % "".join(' + " " + string(hilbat(S, %d))' % d for d in HILB_DEGS))
            # the Hilbert polynomial at a degree beyond the regularity of these small ideals
            out.append('print("hp " + string(hilbat(S, %d)));' % HP_AT)
        out.append("kill r;")
    return "\n".join(out) + "\n"


def normal(lines, k):
    out = []
    for line in lines:
        p = parse(line, k)
        out.append(sorted(p) if isinstance(p, list) else p)
    return out


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra(vemra, vemra_program(cases))
    theirs = run_singular(singular_program(cases))
    bad = 0
    for c in cases:
        o, t = ours.get(c["name"]), theirs.get(c["name"])
        if o is None or t is None or normal(o, c["char"]) != normal(t, c["char"]):
            bad += 1
            print("%s char %d %s %s n=%d kind=%s I=%s F=%s G=%s k=%d" % (
                c["name"], c["char"], c["order"], c["weights"], c["n"], c["kind"], c["I"], c["F"], c["G"], c["k"]))
            for a, b in zip(o or [], t or []):
                if a != b:
                    print("   vemra    %s\n   Singular %s" % (a, b))
            if o is None or t is None or len(o) != len(t):
                print("   vemra %s\n   Singular %s" % (o, t))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
