#!/usr/bin/env python3
"""Poincare, Dim, Multiplicity and Hilbert of R/I against Singular at the edges: one or
many indeterminates, characteristics 0, 2, 3 and 32003, zero and constant generators,
non-homogeneous generators, weights, Lex, DegLex and DegRevLex.

    hilbert_probe.py VEMRA [COUNT [SEED]]

For a non-homogeneous ideal the series is that of the leading terms, which Singular's hilb
of std(I) also gives; it depends on the ordering, so both rings use the same one."""
import os
import random
import sys

from probe_common import (run_vemra, random_poly, vemra_poly, singular_poly, run_singular,
                          names_of, singular_names, same_series, divide_out_one_minus_t)

HEAD = """
Define DumpSeries(S)
  If Type(S) = ERROR Then PrintLn "failed poincare ", S; Return; EndIf;
  S := Untagged(S);
  Print "poincare";
  Foreach T In Untagged(S[1]) Do Print " ", T[1], ":", T[2][1]; EndForeach;
  Foreach W In S[2] Do Print " w", W[1]; EndForeach;
  PrintLn "";
EndDefine;
"""

SING_HEAD = """
proc dumpcase(module G, intvec w, int standard, int degs) {
  intvec shifts = 0:nrows(G);
  attrib(G, "isHomog", shifts);
  intvec h = hilb(G, 1, w);
  int k; string s = "hilb";
  int last = size(h);
  while (last > 1 && h[last] == 0) { last--; }
  for (k = 1; k <= last; k++) { s = s + " " + string(h[k]); }
  print(s);
  print("dim " + string(dim(G)));
  if (standard) { print("mult " + string(mult(G))); }
}
"""


def make_case(rng, index):
    n = rng.choice([1, 1, 2, 3, 4, 6, 12])
    char = rng.choice([0, 2, 3, 32003])
    order = rng.choice(["DegRevLex", "DegLex", "Lex"])
    weighted = rng.random() < 0.3
    weights = [rng.randint(1, 3) for _ in range(n)] if weighted else [1] * n
    homog = rng.random() < 0.6
    rank = 0 if rng.random() < 0.5 else rng.randint(1, 3)

    def element():
        r = rng.random()
        if r < 0.05:
            return {}
        if r < 0.08:
            return {(0,) * n: rng.randint(1, char - 1 if char else 5)}
        if homog:
            d = rng.randint(1, 4)
            return random_poly(rng, n, char, 0, rng.randint(1, 3), homog_degree=d, weights=weights)
        return random_poly(rng, n, char, 3, rng.randint(1, 3))
    gens = []
    for _ in range(rng.randint(0, 4)):
        if rank == 0:
            gens.append(element())
        else:
            # homogeneous vectors: one degree for all components
            d = rng.randint(0, 3)
            v = []
            for _ in range(rank):
                if rng.random() < 0.4:
                    v.append({})
                elif homog:
                    v.append(random_poly(rng, n, char, 0, rng.randint(1, 2), homog_degree=d,
                                         weights=weights) if d else
                             {(0,) * n: rng.randint(1, char - 1 if char else 5)})
                else:
                    v.append(random_poly(rng, n, char, 3, rng.randint(1, 3)))
            gens.append(v)
    if weighted and order == "Lex":
        order = "DegRevLex"
    return {"name": "h%d" % index, "n": n, "char": char, "order": order, "weights": weights,
            "gens": gens, "homog": homog, "rank": rank, "posto": rng.random() < 0.5}


def vemra_program(cases):
    out = [HEAD]
    for c in cases:
        names = names_of(c["n"])
        ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
        mods = [c["order"]]
        if any(w != 1 for w in c["weights"]):
            mods = ["Weights(%s)" % ", ".join(map(str, c["weights"]))]
        if c["rank"]:
            mods.append("PosTo" if c["posto"] else "ToPos")
        out.append("Use R ::= %s[x[1..%d]], %s;" % (ring, c["n"], ", ".join(mods)))
        if c["rank"] == 0:
            out.append("I := Ideal(%s);" % ", ".join(vemra_poly(p, names) for p in c["gens"]))
        elif not c["gens"]:
            out.append("I := Module(Vector(%s));" % ", ".join(["0"] * c["rank"]))
        else:
            out.append("I := Module(%s);" % ", ".join(
                "Vector(%s)" % ", ".join(vemra_poly(p, names) for p in v) for v in c["gens"]))
        out.append('PrintLn "case %s";' % c["name"])
        out.append("DumpSeries(Poincare(I));")
        out.append('PrintLn "dim ", Dim(I);')
        if all(w == 1 for w in c["weights"]):
            out.append('PrintLn "mult ", Multiplicity(I);')
    return "\n".join(out) + "\n"


def singular_program(cases):
    out = [SING_HEAD]
    for c in cases:
        n = c["n"]
        names = singular_names(n)
        w = ",".join(map(str, c["weights"]))
        if any(x != 1 for x in c["weights"]):
            order = "wp(%s)" % w
        else:
            order = {"DegRevLex": "dp", "DegLex": "Dp", "Lex": "lp"}[c["order"]]
        order = "(c, %s)" % order if c["posto"] else "(%s, c)" % order
        out.append("ring r = %d, (x(1..%d)), %s;" % (c["char"], n, order))
        if c["rank"] == 0:
            gens = [singular_poly(p, names) for p in c["gens"]] or ["0"]
            out.append("module i = %s;" % ",".join(gens))
        else:
            gens = c["gens"] or [[{}] * c["rank"]]
            entries = [singular_poly(v[j], names) for j in range(c["rank"]) for v in gens]
            out.append("matrix m[%d][%d] = %s;" % (c["rank"], len(gens), ",".join(entries)))
            out.append("module i = m;")
        out.append('print("case %s");' % c["name"])
        out.append("dumpcase(std(i), intvec(%s), %d, 0);" % (w, int(all(x == 1 for x in c["weights"]))))
        out.append("kill r;")
    return "\n".join(out) + "\n"


def read_dim_mult(num, weights):
    """Pole order at 1 and, for the standard grading, the multiplicity, of num/prod(1-t^w)."""
    num, k = divide_out_one_minus_t(num)
    if not any(num):
        return ["-1"], 0
    return [str(len(weights) - k)], sum(num)


def compare(c, ours, theirs):
    if ours is None:
        return ["no answer"]
    if theirs is None:
        return ["no peer answer"]
    faults = []
    od = {l.split()[0]: l.split()[1:] for l in ours}
    td = {l.split()[0]: l.split()[1:] for l in theirs}
    if "poincare" not in od:
        return ["vemra: %s" % ours]
    num, ws = {}, []
    for w in od["poincare"]:
        if w.startswith("w"):
            ws.append(int(w[1:]))
        else:
            a, d = w.split(":")
            num[int(d)] = num.get(int(d), 0) + int(a)
    numl = [num.get(d, 0) for d in range(max(num, default=-1) + 1)]
    hilb = [int(x) for x in td["hilb"]]
    if c["rank"] and not any(any(p for p in v) for v in c["gens"]):
        hilb = [c["rank"]]    # Singular loses the rank of a zero module
    if c["rank"]:
        # Singular's dim and mult of a module with a free summand are not those of R^r/M:
        # read both from its series
        td["dim"], mult = read_dim_mult(hilb, c["weights"])
        td["mult"] = [str(mult)]
    if not same_series(numl, ws, hilb, c["weights"]):
        faults.append("series %s, Singular %s over %s" % (od["poincare"], hilb, c["weights"]))
    if od.get("dim") != td.get("dim"):
        faults.append("dim %s, Singular %s" % (od.get("dim"), td.get("dim")))
    if "mult" in od and c["homog"] and od.get("mult") != td.get("mult"):
        faults.append("mult %s, Singular %s" % (od.get("mult"), td.get("mult")))
    return faults


def main():
    vemra = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    rng = random.Random(seed)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra(vemra, vemra_program(cases))
    theirs = run_singular(singular_program(cases))
    bad = 0
    for c in cases:
        f = compare(c, ours.get(c["name"]), theirs.get(c["name"]))
        if f:
            bad += 1
            print(c["name"], c["char"], c["order"], c["weights"], c["gens"])
            for x in f:
                print("   ", x)
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
