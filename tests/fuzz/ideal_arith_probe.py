#!/usr/bin/env python3
"""Ideal arithmetic against Singular: the sum I + J, the product I * J, the power I^k and
F * I must generate the same ideals as Singular's (compared through standard bases), and
the comparisons I <= J (containment), I = J and I < J must agree with Singular's reductions.
Over Q and Z/(p) for p = 2, 32003, under DegRevLex, Lex and weights.

    ideal_arith_probe.py VEMRA [COUNT [SEED]]"""

from gcd_probe import HEAD, mul
from poly_probe import parse
from probe_common import run_vemra, random_poly, vemra_poly, singular_poly, probe_args, run_singular

OPS = ["sum", "product", "power", "multiple"]


def make_case(rng, i):
    n = rng.choice([1, 2, 3])
    char = rng.choice([0, 0, 2, 32003])
    order = rng.choice(["DegRevLex", "Lex", "Weights"])
    weights = [rng.randint(1, 3) for _ in range(n)] if order == "Weights" else [1] * n

    def poly():
        p = {}
        while not p:
            p = random_poly(rng, n, char, 3, rng.randint(1, 3))
        return p
    I = [poly() for _ in range(rng.randint(1, 3))]
    r = rng.random()
    if r < 0.25:
        J = [mul(g, poly(), char) for g in I] + [poly()] * rng.randint(0, 1)   # often J inside I
    elif r < 0.4:
        J = list(reversed(I))                                                   # the same ideal
    else:
        J = [poly() for _ in range(rng.randint(1, 3))]
    return {"name": "i%d" % i, "n": n, "char": char, "order": order, "weights": weights,
            "I": I, "J": J, "F": poly(), "k": rng.randint(0, 3)}


def vemra_program(cases):
    out = [HEAD, """
Define DumpIdeal(I)
  If Type(I) = ERROR Then PrintLn "failed ", I; Return; EndIf;
  PrintLn "ideal ", Len(Gens(I));
  Foreach P In Gens(I) Do DumpPoly(P); EndForeach;
EndDefine;
"""]
    for c in cases:
        names = ["x[%d]" % (j + 1) for j in range(c["n"])]
        ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
        mod = "Weights(%s)" % ", ".join(map(str, c["weights"])) if c["order"] == "Weights" else c["order"]
        out.append("Use R ::= %s[x[1..%d]], %s;" % (ring, c["n"], mod))
        ideal = lambda gens: "Ideal(%s)" % ", ".join("Poly(%s)" % vemra_poly(g, names) for g in gens)
        out.append("I := %s; J := %s; F := Poly(%s);" % (ideal(c["I"]), ideal(c["J"]), vemra_poly(c["F"], names)))
        out.append('PrintLn "case %s";' % c["name"])
        out.append("DumpIdeal(I + J); DumpIdeal(I * J); DumpIdeal(I^%d); DumpIdeal(F * I);" % c["k"])
        out.append("PrintLn [IsLE(I, J), IsEQ(I, J), IsLT(J, I)];")
    return "\n".join(out) + "\n"


def ideals_of(lines, k):
    """The ideals dumped, as lists of term lists, and the last line (the comparisons)."""
    out, at = [], 0
    while at < len(lines) and lines[at].startswith("ideal "):
        count = int(lines[at].split()[1])
        out.append([parse(l, k) for l in lines[at + 1:at + 1 + count]])
        at += 1 + count
    return out, lines[at:]


def singular_program(cases, ours):
    out = []
    for c in cases:
        k = c["char"]
        ideals, rest = ideals_of(ours.get(c["name"], []), k)
        if len(ideals) != len(OPS) or len(rest) != 1:
            continue
        names = ["x(%d)" % (j + 1) for j in range(c["n"])]
        order = {"DegRevLex": "dp", "Lex": "lp"}.get(c["order"], "wp(%s)" % ",".join(map(str, c["weights"])))
        out.append("ring r = %d, (x(1..%d)), %s;" % (k, c["n"], order))
        ideal = lambda gens: "ideal(%s)" % ", ".join(singular_poly(g, names) for g in gens)
        out.append("ideal I = %s; ideal J = %s; poly F = %s;" % (ideal(c["I"]), ideal(c["J"]), singular_poly(c["F"], names)))
        want = ["I + J", "I * J", "I^%d" % c["k"], "F * I"]
        out.append('print("case %s");' % c["name"])
        for w, got in zip(want, ideals):
            g = "ideal(%s)" % ", ".join(singular_poly(dict(p), names) for p in got) if got else "ideal(0)"
            out.append("ideal W = %s; ideal G = %s;" % (w, g))
            out.append('if (size(reduce(W, std(G))) + size(reduce(G, std(W))) == 0) { print("ok"); } else { print("differs"); } kill W, G;')
        out.append("int le = size(reduce(I, std(J))) == 0; int ge = size(reduce(J, std(I))) == 0;")
        out.append('if (le) { string a = "TRUE"; } else { string a = "FALSE"; }')
        out.append('if (le && ge) { string b = "TRUE"; } else { string b = "FALSE"; }')
        out.append('if (ge) { string d = "TRUE"; } else { string d = "FALSE"; }')
        out.append('print("[" + a + ", " + b + ", " + d + "]"); kill a, b, d, le, ge;')
        out.append("kill r;")
    return "\n".join(out) + "\n"


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra(vemra, vemra_program(cases))
    theirs = run_singular(singular_program(cases, ours))
    bad = 0
    for c in cases:
        got = theirs.get(c["name"])
        want_cmp = ours.get(c["name"], [""])[-1]
        if got is None or got[:len(OPS)] != ["ok"] * len(OPS) or got[len(OPS):] != [want_cmp]:
            bad += 1
            print("%s char %d %s %s n=%d I=%s J=%s F=%s k=%d\n   vemra %s\n   Singular %s" % (
                c["name"], c["char"], c["order"], c["weights"], c["n"], c["I"], c["J"], c["F"], c["k"],
                ours.get(c["name"]), got))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
