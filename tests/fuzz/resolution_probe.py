#!/usr/bin/env python3
"""Minimal resolutions through syzygy companions (the chain recipe
KFL [40,8,15,5,31,9,11,20,22,25,27,19,0,39,56], then M.Syz, M.Syz.Syz, ...) against
Singular, on random ideals and submodules of R^r (r = 1..3, ToPos and PosTo), homogeneous
for the standard grading or for weights, and not homogeneous; over Q and Z/(p) for p = 2, 3,
32003, under DegRevLex, DegLex and Lex.

    resolution_probe.py VEMRA [COUNT [SEED]]

Each level's minimal generators are handed to Singular, which checks that the first level
generates M, that the product of consecutive levels is zero and that each level generates
the whole syzygy module of the one before (the last: no syzygies). For homogeneous input the
degrees of each level (Deg of the vectors, which counts the companion's shifts) must be the
graded Betti numbers of Singular's mres, level by level, and the series of each companion's
quotient F_i/C_i (Poincare and MVPoincare) must be that of the image of F_i, the companion
before it."""

from fractions import Fraction

from gcd_probe import HEAD, SING_HEAD
from probe_common import (mul, product, trim, run_vemra_each, random_poly, vemra_poly, singular_poly, probe_args, run_singular,
                          names_of, singular_names)

RECIPE = "[40,8,15,5,31,9,11,20,22,25,27,19,0,39,56]"

VEMRA_HEAD = HEAD + """
Define DumpLevels(M)
  X := M;
  L := 1;
  While Type(X) = IDEAL Or Type(X) = MODULE Do
    G := X.MinGens;
    If Type(G) <> LIST Then G := []; EndIf;
    If G = [] Then Return; EndIf;
    PrintLn "level ", L, " ", Len(G);
    Foreach V In G Do
      If Type(V) = VECTOR Then
        C := Cast(V, LIST);
        PrintLn "vec ", Len(C);
        Foreach P In C Do DumpPoly(P); EndForeach;
      Else
        PrintLn "vec 1"; DumpPoly(V);
      EndIf;
    EndForeach;
    PrintLn "degs", [Deg(V) | V In G];
    -- the same vectors typed without the companion's shifts: equal, members, remainder 0
    If Type(X) = MODULE Then
      Foreach V In G Do
        W := Vector(Cast(V, LIST));
        If Not (W = V And V = W And IsIn(W, X) And IsZero(NF(W, X)) And IsZero(W - V) And IsZero(V - W)) Then
          PrintLn "unshifted copy ", W, " of ", V, " is not the same element";
        EndIf;
      EndForeach;
    EndIf;
    X := X.Syz;
    L := L + 1;
  EndWhile;
EndDefine;
-- The series of each record of the chain: R^r/M, then F_i/C_i for each companion C_i.
Define DumpChainSeries(M)
  X := M; L := 0;
  While Type(X) = IDEAL Or Type(X) = MODULE Do
    S := Poincare(X);
    If Type(S) = ERROR Then PrintLn "ser ", L, " failed ", S; Return; EndIf;
    S := Untagged(S);
    Print "ser ", L;
    Foreach T In Untagged(S[1]) Do Print " ", T[1], ":", T[2][1]; EndForeach;
    Foreach W In S[2] Do Print " w", W[1]; EndForeach;
    PrintLn "";
    -- the multigraded series by the ring's weights (one row): the same series
    S := MVPoincare(X);
    If Type(S) = ERROR Then PrintLn "ser ", L, " failed ", S; Return; EndIf;
    Print "mv ", L;
    Foreach T In Untagged(S[1]) Do Print " ", Cast(T[1], INT), ":", T[2][1]; EndForeach;
    Foreach W In S[2] Do Print " w", W[1]; EndForeach;
    PrintLn "";
    X := X.Syz; L := L + 1;
  EndWhile;
EndDefine;
"""


def make_case(rng, index):
    n = rng.choice([2, 2, 3, 3, 4])
    char = rng.choice([0, 2, 3, 32003])
    order = rng.choice(["DegRevLex", "DegLex", "Lex"])
    rank = rng.choice([0, 0, 1, 2, 3])
    homog = rng.random() < 0.8
    weighted = homog and rng.random() < 0.25
    weights = [rng.randint(1, 3) for _ in range(n)] if weighted else [1] * n

    def hpoly(d):
        if d == 0:
            return {(0,) * n: rng.randint(1, char - 1 if char else 5)}
        return random_poly(rng, n, char, 0, rng.randint(1, 3), homog_degree=d, weights=weights)

    def element(d):
        if rank == 0:
            return [hpoly(d) if homog else random_poly(rng, n, char, 3, rng.randint(1, 3))]
        v = []
        for _ in range(rank):
            if rng.random() < 0.35:
                v.append({})
            else:
                v.append(hpoly(d) if homog else random_poly(rng, n, char, 2, rng.randint(1, 3)))
        return v
    gens = []
    for _ in range(rng.randint(1, 4)):
        d = rng.choice([0, 1, 1, 2, 2, 2, 3, 3]) if rng.random() < 0.1 else rng.randint(1, 3)
        v = element(d)
        if any(v):
            gens.append(v)
    if not gens:
        gens.append(element(1))
    return {"name": "z%d" % index, "n": n, "char": char, "order": order, "rank": rank, "homog": homog,
            "weights": weights, "posto": rng.random() < 0.5, "gens": gens}


def ring_line(c):
    ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
    mods = [c["order"]]
    if any(w != 1 for w in c["weights"]):
        mods = ["Weights(%s)" % ", ".join(map(str, c["weights"]))]
    if c["rank"]:
        mods.append("PosTo" if c["posto"] else "ToPos")
    return "Use R ::= %s[x[1..%d]], %s;" % (ring, c["n"], ", ".join(mods))


def vemra_program(cases):
    out = [VEMRA_HEAD]
    for c in cases:
        names = names_of(c["n"])
        out.append(ring_line(c))
        if c["rank"] == 0:
            out.append("M := Ideal(%s);" % ", ".join(vemra_poly(v[0], names) for v in c["gens"]))
        else:
            out.append("M := Module(%s);" % ", ".join(
                "Vector(%s)" % ", ".join(vemra_poly(p, names) for p in v) for v in c["gens"]))
        out.append('PrintLn "case %s";' % c["name"])
        out.append("M.KFL := %s; N := GB_DoAll(M);" % RECIPE)
        out.append("DumpLevels(M);")
        out.append('PrintLn "end";')
        if c["homog"]:
            out.append("DumpChainSeries(M);")
    return "\n".join(out) + "\n"


def read_levels(lines, char):
    """[(vectors, degrees)] by level, vectors as lists of polynomials ({exponents: coeff})."""
    levels, at = [], 0

    def poly(line):
        terms = {}
        for w in line.split()[1:]:
            cf, e = w.split(":")
            cf = Fraction(cf)
            if char:
                cf = cf.numerator * pow(cf.denominator, -1, char) % char
            if cf:
                terms[tuple(int(x) for x in e.split(",") if x)] = cf
        return terms
    while at < len(lines) and lines[at].startswith("level"):
        k = int(lines[at].split()[2])
        at += 1
        vecs = []
        for _ in range(k):
            m = int(lines[at].split()[1])
            vecs.append([poly(lines[at + 1 + j]) for j in range(m)])
            at += 1 + m
        degs = [int(x) for x in lines[at][len("degs"):].strip(" []").replace(",", " ").split()]
        at += 1
        while at < len(lines) and lines[at].startswith("unshifted copy"):
            return None
        levels.append((vecs, degs))
    if at >= len(lines) or lines[at] != "end":
        return None
    return levels


def sing_text(p, names):
    return singular_poly({e: (c if isinstance(c, int) or c.denominator != 1 else int(c)) for e, c in p.items()},
                         names)


SING_CHECKS = r"""
proc samemod(module A, module B) {
  if (size(reduce(A, std(B))) != 0) { return(0); }
  if (size(reduce(B, std(A))) != 0) { return(0); }
  return(1);
}
proc mingens(module A) {
  // no generator lies in the submodule of the others
  int j; module B;
  for (j = 1; j <= ncols(A); j++) {
    B = A; B[j] = 0;
    if (reduce(A[j], std(B)) == 0) { return(0); }
  }
  return(1);
}
proc resdegs(resolution re, int lev) {
  // the degrees of the generators at homological degree lev: each syzygy's degree is read
  // from its entries and the degrees of the level before (the free module's own are 0)
  list L = re;
  module A = L[1];
  intvec prev = 0:nrows(A);
  int i; int j; int k; int m; int stop; string s;
  for (i = 1; i <= lev; i++) {
    s = "degs";
    if (i > size(L) || stop) { print(s); return(); }
    A = L[i];
    if (size(A) == 0) { stop = 1; }
    intvec cur = 0:ncols(A);
    for (j = 1; j <= ncols(A); j++) {
      m = -1000000;
      for (k = 1; k <= nrows(A); k++) {
        if (A[k, j] != 0) { if (deg(A[k, j]) + prev[k] > m) { m = deg(A[k, j]) + prev[k]; } }
      }
      cur[j] = m;
      if (A[j] != 0) { s = s + " " + string(m); }
    }
    prev = cur;
    kill cur;
  }
  print(s);
}
"""


def singular_program(cases, ours):
    out = [SING_HEAD, SING_CHECKS]
    for c in cases:
        levels = ours.get(c["name"])
        if levels is None:
            continue
        n, r = c["n"], max(c["rank"], 1)
        names = singular_names(n)
        order = {"DegRevLex": "dp", "DegLex": "Dp", "Lex": "lp"}[c["order"]]
        if any(w != 1 for w in c["weights"]):
            order = "wp(%s)" % ",".join(map(str, c["weights"]))
        order = "(c, %s)" % order if c["posto"] else "(%s, c)" % order
        out.append("ring r = %d, (x(1..%d)), %s;" % (c["char"], n, order))
        entries = [singular_poly(v[j], names) for j in range(r) for v in c["gens"]]
        out.append("matrix m0[%d][%d] = %s; module M = m0;" % (r, len(c["gens"]), ",".join(entries)))
        out.append('print("case %s");' % c["name"])
        rows = r
        for i, (vecs, _) in enumerate(levels):
            k = len(vecs)
            ent = []
            for j in range(rows):
                for v in vecs:
                    ent.append(sing_text(v[j], names) if j < len(v) else "0")
            out.append("matrix a%d[%d][%d] = %s; module A%d = a%d;" % (i + 1, rows, k, ",".join(ent), i + 1, i + 1))
            rows = k
        if levels:
            out.append('if (samemod(A1, M)) { print("gens ok"); } else { print("gens differ"); }')
        else:
            out.append('if (size(M) == 0) { print("gens ok"); } else { print("gens differ"); }')
        for i in range(1, len(levels)):
            out.append('if (size(module(a%d * a%d)) == 0) { print("product ok"); } else { print("product %d not zero"); }'
                       % (i, i + 1, i))
            out.append('if (samemod(syz(A%d), A%d)) { print("exact ok"); } else { print("not exact at %d"); }'
                       % (i, i + 1, i))
        if levels:
            out.append('if (size(syz(A%d)) == 0) { print("end ok"); } else { print("syzygies of the last level"); }'
                       % len(levels))
        if c["homog"] and levels:
            out.append('if (mingens(A1)) { print("minimal ok"); } else { print("generators not minimal"); }')
            for i in range(2, len(levels) + 1):
                out.append('if (size(module(jet(a%d, 0))) == 0) { print("minimal ok"); }'
                           ' else { print("unit entry at level %d"); }' % (i, i))
        if c["homog"] and all(w == 1 for w in c["weights"]):
            # (Singular's mres under weights can lose a level: the Koszul complex of
            # y, w, y^2 + z under wp(3,1,2,3) ends after two; there the checks above decide)
            out.append("resolution re = mres(M, 0);")
            for i in range(1, len(levels) + 2):
                out.append("resdegs(re, %d);" % i)
            out.append("kill re;")
        out.append("kill r;")
    return "\n".join(out) + "\n"


def degree_faults(levels, weights):
    """Deg of each vector must be the largest degree of its entries plus the degree of
    their component (0 on the free module, the degree of the level before's generator), and
    a homogeneous syzygy has the same degree in every component."""
    faults, prev = [], None
    for i, (vecs, degs) in enumerate(levels):
        for v, d in zip(vecs, degs):
            found = set()
            for k, p in enumerate(v):
                for e in p:
                    found.add(sum(a * w for a, w in zip(e, weights)) + (prev[k] if prev else 0))
            if found != {d}:
                faults.append("level %d: Deg %d, entries of degrees %s" % (i + 1, d, sorted(found)))
        prev = degs
    return faults


def series_faults(lines, levels, rank, weights):
    """P_i + P_(i-1) = the series of F_(i-1), P_i the series of F_i/C_i (P_0 that of R^r/M):
    F_i/C_i is the image of F_i, the companion C_(i-1)."""
    ser = {}
    for line in lines[lines.index("end") + 1:]:
        w = line.split()
        if w[0] != "ser":
            continue
        if len(w) > 2 and w[2] == "failed":
            return ["series of level %s: %s" % (w[1], line)]
        num, ws = {}, []
        for x in w[2:]:
            if x.startswith("w"):
                ws.append(int(x[1:]))
            else:
                a, d = x.split(":")
                num[int(d)] = num.get(int(d), 0) + int(a)
        ser[int(w[1])] = ([num.get(d, 0) for d in range(max(num, default=-1) + 1)], ws)
    faults = []
    for line in lines[lines.index("end") + 1:]:
        w = line.split()
        if w[0] != "mv":
            continue
        num, ws = {}, []
        for x in w[2:]:
            if x.startswith("w"):
                ws.append(int(x[1:]))
            else:
                a, d = x.split(":")
                num[int(d)] = num.get(int(d), 0) + int(a)
        mv = ([num.get(d, 0) for d in range(max(num, default=-1) + 1)], ws)
        uv = ser.get(int(w[1]))
        if uv is None or trim(mul(mv[0], product(uv[1]))) != trim(mul(uv[0], product(mv[1]))):
            faults.append("multigraded series of level %s: %s, univariate %s" % (w[1], mv, uv))
    for i in sorted(ser):
        if i == 0 or i - 1 not in ser:
            continue
        degs = [0] * rank if i == 1 else levels[i - 2][1]
        free = [0] * (max(degs, default=0) + 1)
        for d in degs:
            free[d] += 1
        (a, wa), (b, wb) = ser[i], ser[i - 1]
        lhs = trim(padd(mul(a, product(wb)), mul(b, product(wa))))
        rhs = trim(mul(free, product(wa + wb)))
        if trim(mul(lhs, product(weights))) != trim(mul(rhs, [1])):
            faults.append("series of levels %d and %d: %s, %s; free module degrees %s" % (i - 1, i, ser[i - 1], ser[i], degs))
    return faults


def padd(a, b):
    n = max(len(a), len(b))
    return [(a[k] if k < len(a) else 0) + (b[k] if k < len(b) else 0) for k in range(n)]


def main():
    vemra, count, rng = probe_args(200)
    cases = [make_case(rng, i) for i in range(count)]
    raw = run_vemra_each(vemra, VEMRA_HEAD, cases, lambda cs: vemra_program(cs).replace(VEMRA_HEAD, ""),
                         timeout=60)
    ours = {}
    for c in cases:
        lines = raw.get(c["name"])
        if lines and lines != ["timeout"]:
            lv = read_levels(lines, c["char"])
            if lv is not None:
                ours[c["name"]] = lv
    theirs = run_singular(singular_program(cases, ours))
    bad = 0
    for c in cases:
        faults = []
        if c["name"] not in ours:
            faults.append("vemra: %s" % raw.get(c["name"]))
        else:
            t = theirs.get(c["name"])
            levels = ours[c["name"]]
            nchecks = 1 + 2 * (len(levels) - 1) + (1 if levels else 0)
            if c["homog"]:
                nchecks += len(levels)
                faults += degree_faults(levels, c["weights"])
                faults += series_faults(raw[c["name"]], levels, max(c["rank"], 1), c["weights"])
            if t is None or len(t) < nchecks:
                faults.append("Singular: %s" % t)
            else:
                faults += [x for x in t[:nchecks] if not x.endswith(" ok")]
                if c["homog"] and all(w == 1 for w in c["weights"]):
                    want = [sorted(int(x) for x in l.split()[1:]) for l in t[nchecks:]]
                    got = [sorted(d) for _, d in levels] + [[]]
                    if want != got:
                        faults.append("betti degrees %s, Singular %s" % (got, want))
        if faults:
            bad += 1
            print(c["name"], c["char"], c["order"], c["weights"], "rank", c["rank"],
                  "PosTo" if c["posto"] else "ToPos", "homog" if c["homog"] else "inhomog", c["gens"])
            for f in faults:
                print("   ", f)
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
