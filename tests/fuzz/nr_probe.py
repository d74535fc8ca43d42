#!/usr/bin/env python3
"""NR (the remainder by a list of polynomials that need not be a Groebner basis) and NF,
checked by Singular: F - NR(F, L) must lie in the ideal of L; with FullRed no term of the
remainder, without it no leading term, may be divisible by a leading term of L; NF(F, I) must
equal Singular's normal form by a standard basis up to a constant factor (zero exactly when F
lies in I). Over Q and Z/(p) for p = 2, 3, 32003, under DegRevLex, DegLex, Lex and weights.

    nr_probe.py VEMRA [COUNT [SEED]]"""

from gcd_probe import HEAD, SING_HEAD
from poly_probe import parse
from probe_common import run_vemra, random_poly, vemra_poly, singular_poly, probe_args, run_singular

SING_CHECK = r"""
proc divisible(poly t, ideal L) {
  int i;
  for (i = 1; i <= ncols(L); i++) {
    if (L[i] != 0) { if (t / lead(L[i]) * lead(L[i]) == t) { return(1); } }
  }
  return(0);
}
proc checknr(poly F, poly R, ideal L, int full) {
  if (reduce(F - R, std(L)) != 0) { print("not in the ideal"); return(); }
  poly t = R;
  while (t != 0) {
    if (divisible(lead(t), L)) { print("reducible term"); return(); }
    if (!full) { break; }
    t = t - lead(t);
  }
  print("ok");
}
"""


def make_case(rng, i):
    n = rng.choice([1, 2, 2, 3])
    char = rng.choice([0, 0, 2, 3, 32003])
    order = rng.choice(["DegRevLex", "DegLex", "Lex", "Weights"])
    weights = [rng.randint(1, 3) for _ in range(n)] if order == "Weights" else [1] * n

    def poly(maxdeg, terms):
        p = {}
        while not p:
            p = random_poly(rng, n, char, maxdeg, terms)
        return p
    gens = [poly(3, rng.randint(1, 3)) for _ in range(rng.randint(1, 3))]
    return {"name": "r%d" % i, "n": n, "char": char, "order": order, "weights": weights,
            "F": poly(5, rng.randint(1, 6)), "L": gens}


def vemra_program(cases):
    out = [HEAD]
    for c in cases:
        names = ["x[%d]" % (j + 1) for j in range(c["n"])]
        ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
        mod = "Weights(%s)" % ", ".join(map(str, c["weights"])) if c["order"] == "Weights" else c["order"]
        out.append("Use R ::= %s[x[1..%d]], %s;" % (ring, c["n"], mod))
        out.append("F := Poly(%s); L := [%s];" % (vemra_poly(c["F"], names),
                                                   ", ".join("Poly(%s)" % vemra_poly(g, names) for g in c["L"])))
        out.append('PrintLn "case %s";' % c["name"])
        out.append("Set FullRed; DumpPoly(NR(F, L)); Unset FullRed; DumpPoly(NR(F, L)); Set FullRed;")
        out.append("DumpPoly(NF(F, Ideal(L)));")
    return "\n".join(out) + "\n"


def singular_program(cases, ours):
    out = [SING_HEAD, SING_CHECK]
    for c in cases:
        lines = ours.get(c["name"], [])
        if len(lines) != 3 or any(not l.startswith("p") for l in lines):
            continue
        k = c["char"]
        names = ["x(%d)" % (j + 1) for j in range(c["n"])]
        order = {"DegRevLex": "dp", "DegLex": "Dp", "Lex": "lp"}.get(
            c["order"], "wp(%s)" % ",".join(map(str, c["weights"])))
        out.append("ring r = %d, (x(1..%d)), %s;" % (k, c["n"], order))
        out.append("poly F = %s; ideal L = %s;" % (singular_poly(c["F"], names),
                                                   ", ".join(singular_poly(g, names) for g in c["L"])))
        rs = [singular_poly(dict(parse(l, k)), names) for l in lines]
        out.append('print("case %s");' % c["name"])
        out.append("checknr(F, %s, L, 1); checknr(F, %s, L, 0);" % (rs[0], rs[1]))
        # the normal form by a standard basis is unique up to a constant factor
        out.append("poly N = reduce(F, std(L)); poly V = %s;" % rs[2])
        out.append('if ((N == 0) != (V == 0)) { print("NF zero differs"); }'
                   ' else { if (N * leadcoef(V) != V * leadcoef(N)) { print("NF differs"); } else { print("ok"); } }')
        out.append("kill r;")
    return "\n".join(out) + "\n"


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra(vemra, vemra_program(cases))
    theirs = run_singular(singular_program(cases, ours))
    bad = 0
    for c in cases:
        if theirs.get(c["name"]) != ["ok", "ok", "ok"]:
            bad += 1
            print("%s char %d %s %s n=%d F=%s L=%s\n   vemra %s\n   Singular %s" % (
                c["name"], c["char"], c["order"], c["weights"], c["n"], c["F"], c["L"],
                ours.get(c["name"]), theirs.get(c["name"])))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
