#!/usr/bin/env python3
"""(With --modules: submodules of R^r, r = 1..3, ToPos or PosTo: GB, Intersection, Syz.)
Intersection, colon, saturation, elimination and syzygies against Singular at the edges:
zero, unit and constant generators, one or many indeterminates, characteristics 0, 2, 3 and
32003, Lex, DegLex and DegRevLex.

    ideal_ops_probe.py VEMRA [COUNT [SEED]]

Bases are compared as sets of reduced Groebner basis elements, each scaled so that its
greatest exponent vector has coefficient 1 (a reduced basis is unique up to such scalars).
The syzygy module is compared through its reduced basis under the same ordering (TOP)."""
import sys
from fractions import Fraction

from probe_common import (run_vemra_each, random_poly, vemra_poly, singular_poly, probe_args, run_singular,
                          names_of, singular_names)

HEAD = """
Define DumpPoly(P)
  Print "p";
  Foreach M In Monomials(P) Do
    C := LC(M);
    If Type(C) = ZMOD Then C := Cast(C, INT); EndIf;
    Print " ", C, ":";
    Foreach E In Log(M) Do Print E, ","; EndForeach;
  EndForeach;
  PrintLn "";
EndDefine;
Define DumpBasis(Kind, G)
  If Type(G) <> LIST Then PrintLn "failed ", Kind, " ", G; Return; EndIf;
  PrintLn "basis ", Kind, " ", Len(G);
  Foreach P In G Do
    If Type(P) = VECTOR Then
      PrintLn "vec ", Len(P); Foreach Q In Cast(P, LIST) Do DumpPoly(Q); EndForeach;
    Else DumpPoly(P); EndIf;
  EndForeach;
EndDefine;
"""

SING_HEAD = r"""
LIB "elim.lib";
option(redSB); option(redTail);
proc dumppoly(poly f) {
  string s = "p"; intvec e; int i;
  while (f != 0) {
    e = leadexp(f); s = s + " " + string(leadcoef(f)) + ":";
    for (i = 1; i <= size(e); i++) { s = s + string(e[i]) + ","; }
    f = f - lead(f);
  }
  print(s);
}
proc dumpbasis(string kind, module G, int rk) {
  G = simplify(G, 2);
  int k; int c;
  print("basis " + kind + " " + string(ncols(G)));
  for (k = 1; k <= ncols(G); k++) {
    if (rk == 0) { dumppoly(G[k][1]); }
    else { print("vec " + string(rk)); for (c = 1; c <= rk; c++) { dumppoly(G[k][c]); } }
  }
}
"""

KINDS = ["gb", "intersection", "colon", "saturation", "elim", "syz"]


def make_case(rng, index):
    n = rng.choice([1, 1, 2, 2, 3, 4, 7])
    char = rng.choice([0, 2, 3, 32003])
    order = rng.choice(["DegRevLex", "DegLex", "Lex"])

    def gens(k):
        out = []
        for _ in range(k):
            r = rng.random()
            if r < 0.08:
                out.append({})
            elif r < 0.12:
                out.append({(0,) * n: rng.randint(1, char - 1 if char else 5)})
            else:
                out.append(random_poly(rng, n, char, 3, rng.randint(1, 3)))
        return out
    return {"name": "o%d" % index, "n": n, "char": char, "order": order,
            "I": gens(rng.randint(0, 3)), "J": gens(rng.randint(0, 2)),
            "elim": sorted(rng.sample(range(n), rng.randint(1, n))),
            "weights": [rng.randint(1, 3) for _ in range(n)] if rng.random() < 0.25 else None}


def vemra_program(cases):
    out = [HEAD]
    for c in cases:
        names = names_of(c["n"])
        ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
        mod = "Weights(%s)" % ", ".join(map(str, c["weights"])) if c.get("weights") else c["order"]
        out.append("Use R ::= %s[x[1..%d]], %s;" % (ring, c["n"], mod))
        out.append("I := Ideal(%s);" % ", ".join(vemra_poly(p, names) for p in c["I"]))
        out.append("J := Ideal(%s);" % ", ".join(vemra_poly(p, names) for p in c["J"]))
        out.append('PrintLn "case %s";' % c["name"])
        out.append('DumpBasis("gb", ReducedGBasis(I));')
        out.append('DumpBasis("intersection", ReducedGBasis(Intersection(I, J)));')
        out.append('DumpBasis("colon", ReducedGBasis(I : J));')
        out.append('DumpBasis("saturation", ReducedGBasis(Saturation(I, J)));')
        out.append('DumpBasis("elim", ReducedGBasis(Elim([%s], I)));' % ", ".join("x[%d]" % (i + 1) for i in c["elim"]))
        out.append('DumpBasis("syz", ReducedGBasis(Syz(I)));')
    return "\n".join(out) + "\n"


def singular_program(cases):
    out = [SING_HEAD]
    for c in cases:
        n = c["n"]
        names = singular_names(n)
        order = {"DegRevLex": "dp", "DegLex": "Dp", "Lex": "lp"}[c["order"]]
        if c.get("weights"):
            order = "wp(%s)" % ",".join(map(str, c["weights"]))
        out.append("ring r = %d, (x(1..%d)), (%s, c);" % (c["char"], n, order))
        out.append("ideal I = %s;" % ",".join([singular_poly(p, names) for p in c["I"]] or ["0"]))
        out.append("ideal J = %s;" % ",".join([singular_poly(p, names) for p in c["J"]] or ["0"]))
        out.append('print("case %s");' % c["name"])
        out.append('dumpbasis("gb", std(I), 0);')
        out.append('dumpbasis("intersection", std(intersect(I, J)), 0);')
        out.append('dumpbasis("colon", std(quotient(I, J)), 0);')
        out.append('dumpbasis("saturation", std(sat(I, J)[1]), 0);')
        out.append('dumpbasis("elim", std(eliminate(I, %s)), 0);' % "*".join("x(%d)" % (i + 1) for i in c["elim"]))
        k = max(len(c["I"]), 1)
        out.append('dumpbasis("syz", std(syz(I)), %d);' % k)
        out.append("kill r;")
    return "\n".join(out) + "\n"


def parse(lines, char):
    """kind -> list of elements (each a tuple of canonical polynomials), or a failure text."""
    out, at = {}, 0

    def poly(line):
        assert line.startswith("p"), line
        terms = {}
        for w in line.split()[1:]:
            c, e = w.split(":")
            c = Fraction(c)
            if char:
                c = c.numerator * pow(c.denominator, -1, char) % char
            if c:
                terms[tuple(int(x) for x in e.split(",") if x)] = c
        return terms
    while at < len(lines):
        w = lines[at].split()
        at += 1
        if w[0] == "failed":
            out[w[1]] = " ".join(w[2:])
            continue
        if w[0] != "basis":
            out.setdefault("junk", []).append(lines[at - 1])
            continue
        elems = []
        for _ in range(int(w[2])):
            if lines[at].startswith("vec"):
                k = int(lines[at].split()[1])
                elems.append(tuple(poly(lines[at + 1 + j]) for j in range(k)))
                at += 1 + k
            else:
                elems.append((poly(lines[at]),))
                at += 1
        out[w[1]] = canonical(elems, char)
    return out


def canonical(elems, char):
    result = set()
    for v in elems:
        # drop trailing zero components (vemra's syzygy vectors may be shorter)
        v = list(v)
        while v and not v[-1]:
            v.pop()
        if not v:
            continue
        first = next(p for p in v if p)
        lead = first[max(first)]
        scale = (lambda c: c * pow(lead, -1, char) % char) if char else (lambda c: Fraction(c) / lead)
        result.add(tuple(tuple(sorted((e, scale(c)) for e, c in p.items())) for p in v))
    return frozenset(result)


MODULES = "--modules" in sys.argv
if MODULES:
    sys.argv.remove("--modules")


def make_module_case(rng, index):
    n = rng.choice([1, 2, 2, 3, 4])
    char = rng.choice([0, 2, 3, 32003])
    order = rng.choice(["DegRevLex", "DegLex", "Lex"])
    rank = rng.randint(1, 3)

    def vec():
        out = []
        for _ in range(rank):
            r = rng.random()
            if r < 0.3:
                out.append({})
            elif r < 0.38:
                out.append({(0,) * n: rng.randint(1, char - 1 if char else 5)})
            else:
                out.append(random_poly(rng, n, char, 2, rng.randint(1, 2)))
        return out
    return {"name": "m%d" % index, "n": n, "char": char, "order": order, "rank": rank,
            "posto": rng.random() < 0.5,
            "M": [vec() for _ in range(rng.randint(1, 3))], "N": [vec() for _ in range(rng.randint(1, 3))]}


def module_text(gens, names, rank):
    return "Module(%s)" % ", ".join("Vector(%s)" % ", ".join(vemra_poly(p, names) for p in v) for v in gens)


def vemra_module_program(cases):
    out = [HEAD]
    for c in cases:
        names = names_of(c["n"])
        ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
        out.append("Use R ::= %s[x[1..%d]], %s, %s;" % (ring, c["n"], c["order"], "PosTo" if c["posto"] else "ToPos"))
        out.append("M := %s;" % module_text(c["M"], names, c["rank"]))
        out.append("N := %s;" % module_text(c["N"], names, c["rank"]))
        out.append('PrintLn "case %s";' % c["name"])
        out.append('DumpBasis("gb", ReducedGBasis(M));')
        out.append('DumpBasis("intersection", ReducedGBasis(Intersection(M, N)));')
        out.append('DumpBasis("syz", ReducedGBasis(Syz(M)));')
    return "\n".join(out) + "\n"


def singular_module_program(cases):
    out = [SING_HEAD]
    for c in cases:
        n, r = c["n"], c["rank"]
        names = singular_names(n)
        order = {"DegRevLex": "dp", "DegLex": "Dp", "Lex": "lp"}[c["order"]]
        order = "(c, %s)" % order if c["posto"] else "(%s, c)" % order
        out.append("ring r = %d, (x(1..%d)), %s;" % (c["char"], n, order))
        for name in "MN":
            gens = c[name]
            entries = [singular_poly(v[j], names) for j in range(r) for v in gens]
            out.append("matrix m%s[%d][%d] = %s;" % (name, r, len(gens), ",".join(entries)))
            out.append("module %s = m%s;" % (name, name))
        out.append('print("case %s");' % c["name"])
        out.append('dumpbasis("gb", std(M), %d);' % r)
        out.append('dumpbasis("intersection", std(intersect(M, N)), %d);' % r)
        out.append('dumpbasis("syz", std(syz(M)), %d);' % len(c["M"]))
        out.append("kill r;")
    return "\n".join(out) + "\n"


def main():
    global KINDS, make_case, vemra_program, singular_program
    if MODULES:
        KINDS = ["gb", "intersection", "syz"]
        make_case, vemra_program, singular_program = make_module_case, vemra_module_program, singular_module_program
    vemra, count, rng = probe_args(200)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra_each(vemra, "", cases, vemra_program)
    theirs = run_singular(singular_program(cases))
    bad = 0
    for c in cases:
        o, t = ours.get(c["name"]), theirs.get(c["name"])
        if o == ["timeout"]:
            print(c["name"], "vemra took more than 30 s:", c)
            bad += 1
            continue
        if o is None or t is None:
            print(c["name"], "no answer", o is None, t is None)
            bad += 1
            continue
        o, t = parse(o, c["char"]), parse(t, c["char"])
        faults = [k for k in KINDS if o.get(k) != t.get(k)]
        if "junk" in o:
            faults.append("junk %s" % o["junk"])
        if faults:
            bad += 1
            print(c["name"], c["char"], c["order"], "n=%d" % c["n"], {k: v for k, v in c.items() if k in "IJMN" or k in ("elim", "rank", "posto")})
            for k in faults:
                print("   %s: vemra %s\n      Singular %s" % (k, o.get(k), t.get(k)))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
