#!/usr/bin/env python3
"""Quotients R^r/M of free modules against Singular: LT(M) (its minimal generators, as
monomial vectors), the Hilbert function Hilbert(R^r/M, d) for small d, HilbertPoly at a large
degree and Dim of the quotient value, the normal form NF(V, M) of a random vector (the
class of V in R^r/M, equal to Singular's reduce(V, std(M)) exactly), and Syz(M) (Singular checks that it generates the
module of syzygies of M's generators), for submodules of R^r (r = 1..3, ToPos and PosTo),
homogeneous or not, over Q and Z/(p) for p = 2, 3, 32003, under DegRevLex, DegLex, Lex and
weights. For homogeneous M the series of the syzygy companion of the resolution recipe (a
module with shifts: the degrees of M's minimal generators) must be that of M itself,
r/(1-t)^n minus the series of R^r/M (the companion's quotient F/Syz is isomorphic to M).

    module_series_probe.py VEMRA [COUNT [SEED]]

(hilbert_probe.py compares Poincare, Dim and Multiplicity of such modules; this one adds
what it leaves out.)"""

from fractions import Fraction

from gcd_probe import HEAD
from probe_common import (run_vemra_each, random_poly, vemra_poly, singular_poly, probe_args, run_singular,
                          names_of, singular_names, mul, product, trim, divide_out_one_minus_t)

DEGS = list(range(7))
HP_AT = 30

VEMRA_HEAD = HEAD + """
Define DumpSeries(Tag, S)
  If Type(S) = ERROR Then PrintLn "failed ", Tag, " ", S; Return; EndIf;
  S := Untagged(S);
  Print Tag;
  Foreach T In Untagged(S[1]) Do Print " ", T[1], ":", T[2][1]; EndForeach;
  Foreach W In S[2] Do Print " w", W[1]; EndForeach;
  PrintLn "";
EndDefine;
Define DumpLT(L)
  Print "lt";
  Foreach V In L.Gens Do
    Print " ", LPos(V), ":";
    Foreach E In Log(LPP(V)) Do Print E, ","; EndForeach;
  EndForeach;
  PrintLn "";
EndDefine;
Define DumpSyz(S)
  If Type(S) = ERROR Then PrintLn "failed syzygies ", S; Return; EndIf;
  G := S.Gens;
  PrintLn "syzygies ", Len(G);
  Foreach V In G Do
    C := Cast(V, LIST);
    PrintLn "vec ", Len(C);
    Foreach P In C Do DumpPoly(P); EndForeach;
  EndForeach;
EndDefine;
Define DumpNF(N, R)
  If Type(N) = ERROR Then PrintLn "nf failed ", N; Return; EndIf;
  C := Cast(N, LIST);
  For K := 1 To R Do
    Print "nf", K, " ";
    If K <= Len(C) Then DumpPoly(C[K]); Else PrintLn "p"; EndIf;
  EndFor;
EndDefine;
Define HPAt(Q, D)
  H := HilbertPoly(Q);
  If Type(H) = ERROR Then Return H; EndIf;
  Using HP Do V := EvalPoly(H, [D]); EndUsing;
  Return V;
EndDefine;
"""

SING_HEAD = r"""
proc dumplead(module G, int rk) {
  // the leading monomial vectors as "comp:exponents" words
  G = simplify(G, 2);
  string s = "lt"; int k; int i; intvec e;
  for (k = 1; k <= ncols(G); k++) {
    if (G[k] != 0) {
      e = leadexp(G[k]);
      s = s + " " + string(e[size(e)]) + ":";
      for (i = 1; i < size(e); i++) { s = s + string(e[i]) + ","; }
    }
  }
  print(s);
}
proc polystr(poly f) {
  string s = "p"; intvec e; int i;
  while (f != 0) {
    e = leadexp(f); s = s + " " + string(leadcoef(f)) + ":";
    for (i = 1; i <= size(e); i++) { s = s + string(e[i]) + ","; }
    f = f - lead(f);
  }
  return(s);
}
proc samemod(module A, module B) {
  if (size(reduce(A, std(B))) != 0) { return(0); }
  if (size(reduce(B, std(A))) != 0) { return(0); }
  return(1);
}
proc dumphilb(module G, intvec w) {
  intvec shifts = 0:nrows(G);
  attrib(G, "isHomog", shifts);
  intvec h = hilb(G, 1, w);
  int k; string s = "hilb";
  int last = size(h);
  while (last > 1 && h[last] == 0) { last--; }
  for (k = 1; k <= last; k++) { s = s + " " + string(h[k]); }
  print(s);
}
"""


def make_case(rng, index):
    n = rng.choice([1, 2, 2, 3, 3, 4])
    char = rng.choice([0, 2, 3, 32003])
    order = rng.choice(["DegRevLex", "DegLex", "Lex"])
    weighted = rng.random() < 0.25
    weights = [rng.randint(1, 3) for _ in range(n)] if weighted else [1] * n
    if weighted and order == "Lex":
        order = "DegRevLex"
    rank = rng.randint(1, 3)
    homog = rng.random() < 0.7

    def vec():
        d = rng.randint(0, 3) if rng.random() < 0.1 else rng.randint(1, 3)
        v = []
        for _ in range(rank):
            if rng.random() < 0.35:
                v.append({})
            elif not homog:
                v.append(random_poly(rng, n, char, 3, rng.randint(1, 3)))
            elif d == 0:
                v.append({(0,) * n: rng.randint(1, char - 1 if char else 5)})
            else:
                v.append(random_poly(rng, n, char, 0, rng.randint(1, 3), homog_degree=d, weights=weights))
        return v
    gens = [v for v in (vec() for _ in range(rng.randint(1, 4))) if any(v)]
    while not gens:
        gens = [v for v in [vec()] if any(v)]
    V = [random_poly(rng, n, char, 3, rng.randint(0, 3)) for _ in range(rank)]
    return {"name": "s%d" % index, "n": n, "char": char, "order": order, "weights": weights, "rank": rank,
            "homog": homog, "posto": rng.random() < 0.5, "gens": gens, "V": V}


def vemra_program(cases):
    out = []
    for c in cases:
        names = names_of(c["n"])
        ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
        mods = [c["order"]] if all(w == 1 for w in c["weights"]) else \
            ["Weights(%s)" % ", ".join(map(str, c["weights"]))]
        mods.append("PosTo" if c["posto"] else "ToPos")
        out.append("Use R ::= %s[x[1..%d]], %s;" % (ring, c["n"], ", ".join(mods)))
        out.append("M := Module(%s);" % ", ".join(
            "Vector(%s)" % ", ".join(vemra_poly(p, names) for p in v) for v in c["gens"]))
        out.append('PrintLn "case %s";' % c["name"])
        out.append("DumpLT(LT(M));")
        out.append("DumpSyz(Syz(M));")
        # the class of V in R^r/M: its normal form, every component
        out.append("V := Vector(%s);" % ", ".join(vemra_poly(p, names) for p in c["V"]))
        out.append("DumpNF(NF(V, M), %d);" % c["rank"])
        out.append("Q := R^%d/M;" % c["rank"])
        out.append('PrintLn "hf"%s;' % "".join(', " ", Hilbert(Q, %d)' % d for d in DEGS))
        out.append('PrintLn "dim ", Dim(Q);')
        if all(w == 1 for w in c["weights"]):
            out.append('PrintLn "hp ", HPAt(Q, %d);' % HP_AT)
        if c["homog"]:
            out.append("S := Module(M.Gens); S.KFL := [40,8,15,5,31,9,11,20,22,25,27,19,0,39,56];")
            out.append("N := GB_DoAll(S);")
            out.append('If Type(S.Syz) = MODULE Then DumpSeries("syz", Poincare(S.Syz)); '
                       'Else PrintLn "syz none"; EndIf;')
    return "\n".join(out) + "\n"


def read_syz(lines, char):
    """The generators of Syz(M) as printed, or None."""
    at = next((i for i, l in enumerate(lines or []) if l.startswith("syzygies ")), None)
    if at is None:
        return None
    vecs = []
    k = int(lines[at].split()[1])
    at += 1
    for _ in range(k):
        m = int(lines[at].split()[1])
        v = []
        for j in range(m):
            terms = {}
            for w in lines[at + 1 + j].split()[1:]:
                cf, e = w.split(":")
                cf = Fraction(cf)
                if char:
                    cf = cf.numerator * pow(cf.denominator, -1, char) % char
                if cf:
                    terms[tuple(int(x) for x in e.split(",") if x)] = cf
            v.append(terms)
        vecs.append(v)
        at += 1 + m
    return vecs


def singular_program(cases, ours):
    out = [SING_HEAD]
    for c in cases:
        n, r = c["n"], c["rank"]
        names = singular_names(n)
        w = ",".join(map(str, c["weights"]))
        order = {"DegRevLex": "dp", "DegLex": "Dp", "Lex": "lp"}[c["order"]]
        if any(x != 1 for x in c["weights"]):
            order = "wp(%s)" % w
        order = "(c, %s)" % order if c["posto"] else "(%s, c)" % order
        out.append("ring r = %d, (x(1..%d)), %s;" % (c["char"], n, order))
        entries = [singular_poly(v[j], names) for j in range(r) for v in c["gens"]]
        out.append("matrix m[%d][%d] = %s; module M = m;" % (r, len(c["gens"]), ",".join(entries)))
        out.append("module G = std(M);")
        out.append('print("case %s");' % c["name"])
        out.append("dumplead(G, %d);" % r)
        out.append("vector V = %s; vector NV = reduce(V, G);" % (
            "+".join("(%s)*gen(%d)" % (singular_poly(p, names), j + 1) for j, p in enumerate(c["V"]) if p) or "0"))
        out.append('int kk; for (kk = 1; kk <= %d; kk++) { print("nf" + string(kk) + " " + polystr(NV[kk])); } kill kk;' % r)
        out.append("dumphilb(G, intvec(%s));" % w)
        syz = read_syz(ours.get(c["name"]), c["char"])
        if syz is not None:
            k = len(c["gens"])
            if syz:
                ent = [singular_poly(v[j], names) if j < len(v) else "0" for j in range(k) for v in syz]
                out.append("matrix sz[%d][%d] = %s; module SZ = sz;" % (k, len(syz), ",".join(ent)))
            else:
                out.append("module SZ = 0;")
            out.append('if (samemod(SZ, syz(M))) { print("syzok"); } else { print("syzdiffers"); }')
        out.append("kill r;")
    return "\n".join(out) + "\n"


def minimal_monomials(words):
    """The minimal elements of a set of (component, exponents) under divisibility."""
    items = set()
    for wd in words:
        comp, e = wd.split(":")
        items.add((int(comp), tuple(int(x) for x in e.split(",") if x)))
    keep = set()
    for a in items:
        if not any(b != a and b[0] == a[0] and all(x <= y for x, y in zip(b[1], a[1])) for b in items):
            keep.add(a)
    return keep


def expand(num, weights, upto):
    """The coefficients 0..upto of num / prod(1 - t^w)."""
    c = [0] * (upto + 1)
    for k, a in enumerate(num[:upto + 1]):
        c[k] = a
    for w in weights:
        for k in range(w, upto + 1):
            c[k] += c[k - w]
    return c


def pole_order(num, count):
    num, k = divide_out_one_minus_t(num)
    return -1 if not any(num) else count - k


def poly_of(words, char):
    """The polynomial of a dumped line's words after "p"."""
    terms = {}
    for w in words[1:]:
        cf, e = w.split(":")
        cf = Fraction(cf)
        if char:
            cf = cf.numerator * pow(cf.denominator, -1, char) % char
        if cf:
            terms[tuple(int(x) for x in e.split(",") if x)] = cf
    return terms


def compare(c, o, t):
    if o is None or o == ["timeout"]:
        return ["vemra: %s" % o]
    if t is None:
        return ["no peer answer"]
    od = {l.split()[0]: l.split()[1:] for l in o}
    td = {l.split()[0]: l.split()[1:] for l in t}
    faults = []
    if minimal_monomials(od.get("lt", [])) != minimal_monomials(td.get("lt", [])) or \
            len(od.get("lt", [])) != len(minimal_monomials(od.get("lt", []))):
        faults.append("LT %s, Singular %s" % (od.get("lt"), td.get("lt")))
    hilb = [int(x) for x in td["hilb"]]
    ws = c["weights"]
    want = expand(hilb, ws, max(DEGS + [HP_AT]))
    got = [int(x) if x.lstrip("-").isdigit() else x for x in od.get("hf", [])]
    if got != [want[d] for d in DEGS]:
        faults.append("Hilbert %s, Singular %s" % (got, [want[d] for d in DEGS]))
    if "hp" in od and od["hp"] != [str(want[HP_AT])]:
        faults.append("HilbertPoly(%d) %s, Singular's function %d" % (HP_AT, od["hp"], want[HP_AT]))
    dim = pole_order(hilb, len(ws)) if all(x == 1 for x in ws) else None
    if dim is not None and od.get("dim") != [str(dim)]:
        faults.append("dim %s, Singular's series %d" % (od.get("dim"), dim))
    if "syz" in od:
        # series of M = r/prod(1-t^w) - series of R^r/M
        num, wts = {}, []
        for wd in od["syz"]:
            if wd.startswith("w"):
                wts.append(int(wd[1:]))
            else:
                a, d = wd.split(":")
                num[int(d)] = num.get(int(d), 0) + int(a)
        numl = [num.get(d, 0) for d in range(max(num, default=-1) + 1)]
        mine = [c["rank"]] + [0] * max(len(hilb) - 1, 0)
        mine = [a - b for a, b in zip(mine + [0] * len(hilb), hilb + [0] * len(mine))]
        if trim(mul(numl, product(ws))) != trim(mul(mine, product(wts))):
            faults.append("series of the companion %s, of M %s over %s" % (od["syz"], trim(mine), ws))
    for k in range(1, c["rank"] + 1):
        a, b = od.get("nf%d" % k), td.get("nf%d" % k)
        if a is None or b is None or poly_of(a, c["char"]) != poly_of(b, c["char"]):
            faults.append("NF(V, M) component %d: %s, Singular %s" % (k, a, b))
    if "nf" in od:
        faults.append("NF(V, M): %s" % od["nf"])
    if "syzok" not in td:
        faults.append("Syz(M): %s" % (td.get("syzdiffers") is not None and "differs" or "no answer"))
    if "failed" in od:
        faults.append("failed %s" % od["failed"])
    return faults


def main():
    vemra, count, rng = probe_args(200)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra_each(vemra, VEMRA_HEAD, cases, vemra_program, timeout=60)
    theirs = run_singular(singular_program(cases, ours))
    bad = 0
    for c in cases:
        f = compare(c, ours.get(c["name"]), theirs.get(c["name"]))
        if f:
            bad += 1
            print(c["name"], c["char"], c["order"], c["weights"], "rank", c["rank"],
                  "PosTo" if c["posto"] else "ToPos", "homog" if c["homog"] else "inhomog", c["gens"])
            for x in f:
                print("   ", x)
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
