#!/usr/bin/env python3
"""IdealOfPoints and IdealOfProjectivePoints against Singular where the peer tests do not
go: small fields Z/(2), Z/(3), Z/(5), Z/(7) (up to every point of the space, coordinates
given as integers outside 0..p-1 and as fractions), one or up to 7 indeterminates, Q with
fractions, and every ordering (DegRevLex, DegLex, Lex, weights).

    points_probe.py VEMRA [COUNT [SEED]]

The reduced Groebner bases are compared as sets of polynomials scaled to a leading
coefficient 1 (Singular: std of the intersection of the points' ideals)."""
import itertools
from fractions import Fraction

from probe_common import run_vemra, probe_args, run_singular
from ideal_ops_probe import HEAD, SING_HEAD, parse


def make_case(rng, i):
    char = rng.choice([2, 3, 5, 7, 0])
    n = rng.choice([1, 1, 2, 2, 3, 4, 7])
    order = rng.choice(["DegRevLex", "DegLex", "Lex", "Weights"])
    weights = [rng.randint(1, 3) for _ in range(n)]
    affine = rng.random() < 0.75
    pts = []
    if char:
        space = char ** n
        if affine:
            count = rng.randint(1, min(space, 30))
            if space <= 30 and rng.random() < 0.3:
                count = space
            chosen = rng.sample(range(space), count)
            for k in chosen:
                p = [(k // char ** j) % char for j in range(n)]
                # the same residues written in other ways
                p = [c + char * rng.randint(-2, 2) for c in p]
                pts.append([str(c) for c in p])
        else:
            seen = set()
            for _ in range(rng.randint(1, 12)):
                p = [rng.randrange(char) for _ in range(n)]
                if not any(p):
                    continue
                # normalise: first non-zero coordinate 1
                first = next(c for c in p if c)
                inv = pow(first, -1, char)
                key = tuple(c * inv % char for c in p)
                if key in seen:
                    continue
                seen.add(key)
                pts.append([str(c) for c in p])
    else:
        seen = set()
        for _ in range(rng.randint(1, 10)):
            p = [Fraction(rng.randint(-5, 5), rng.choice([1, 1, 2, 3])) for _ in range(n)]
            if not affine:
                if not any(p):
                    continue
                first = next(c for c in p if c)
                key = tuple(c / first for c in p)
            else:
                key = tuple(p)
            if key in seen:
                continue
            seen.add(key)
            pts.append([str(c) for c in p])
    if not pts:
        pts = [["1"] * n]
    return {"name": "p%d" % i, "char": char, "n": n, "order": order, "weights": weights,
            "affine": affine, "pts": pts}


def vemra_program(cases):
    out = [HEAD]
    for c in cases:
        ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
        mod = "Weights(%s)" % ", ".join(map(str, c["weights"])) if c["order"] == "Weights" else c["order"]
        out.append("Use R ::= %s[x[1..%d]], %s;" % (ring, c["n"], mod))
        out.append('PrintLn "case %s";' % c["name"])
        f = "IdealOfPoints" if c["affine"] else "IdealOfProjectivePoints"
        out.append('DumpBasis("gb", ReducedGBasis(%s([%s])));' % (f, ", ".join("[%s]" % ", ".join(p) for p in c["pts"])))
    return "\n".join(out) + "\n"


def singular_program(cases):
    out = [SING_HEAD]
    for c in cases:
        n = c["n"]
        order = {"DegRevLex": "dp", "DegLex": "Dp", "Lex": "lp"}.get(c["order"], "wp(%s)" % ",".join(map(str, c["weights"])))
        out.append("ring r = %d, (x(1..%d)), (%s, c);" % (c["char"], n, order))
        out.append("ideal I = 1; ideal m;")
        for p in c["pts"]:
            if c["affine"]:
                gens = ["x(%d) - (%s)" % (j + 1, p[j]) for j in range(n)]
            else:
                # the 2 x 2 minors of [x; p]
                gens = ["(%s)*x(%d) - (%s)*x(%d)" % (p[k], j + 1, p[j], k + 1)
                        for j in range(n) for k in range(j + 1, n)] or ["0"]
            out.append("m = %s; I = intersect(I, m);" % ",".join(gens))
        out.append('print("case %s");' % c["name"])
        out.append('dumpbasis("gb", std(I), 0);')
        out.append("kill r;")
    return "\n".join(out) + "\n"


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra(vemra, vemra_program(cases))
    theirs = run_singular(singular_program(cases))
    bad = 0
    for c in cases:
        o, t = ours.get(c["name"]), theirs.get(c["name"])
        if o is None or t is None:
            bad += 1
            print(c["name"], "no answer", o, t is None)
            continue
        po, pt = parse(o, c["char"]), parse(t, c["char"])
        if po.get("gb") != pt.get("gb") or "junk" in po:
            bad += 1
            print("%s: char %d %s affine=%s pts %s\n   vemra %s\n   Singular %s" % (
                c["name"], c["char"], c["order"], c["affine"], c["pts"], o[:6], t[:6]))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
