#!/usr/bin/env python3
"""Factor against PARI/GP: random products of small factors (repeated factors, constants,
negative leading coefficients, rational contents) in 1 to 4 indeterminates over Q, in rings
with Lex, weights or DegRevLex, and univariate ones over Z/(p) for p = 2, 3, 5, 32003,
in an indeterminate that need not be the first of the ring.

    factor_probe.py VEMRA [COUNT [SEED]]

The non-constant factors must be PARI's up to constant factors, with the same
multiplicities, and the product of all pairs (the constant included) must be the input."""
import re
import subprocess

from probe_common import run_vemra, random_poly, names_of, probe_args

CHECK = """
Define SameUpToUnit(F, G)
  Return F * LC(G) = G * LC(F);
EndDefine;
Define Check(F, Ours, Theirs)
  If Type(Ours) = ERROR Then PrintLn "error ", Ours; Return; EndIf;
  P := Poly(1);
  Foreach Pair In Ours Do P := P * Pair[1]^Pair[2]; EndForeach;
  If P <> F Then PrintLn "product ", P; EndIf;
  Mine := [Pair In Ours | Deg(Pair[1]) > 0];
  If Len(Mine) <> Len(Theirs) Then PrintLn "count ", Len(Mine), " ", Len(Theirs); Return; EndIf;
  Foreach Pair In Mine Do
    Found := 0;
    Foreach T In Theirs Do
      If SameUpToUnit(Pair[1], T[1]) And Pair[2] = T[2] Then Found := Found + 1; EndIf;
    EndForeach;
    If Found <> 1 Then PrintLn "unmatched ", Pair; EndIf;
  EndForeach;
EndDefine;
"""


def poly_text(p, names):
    parts = []
    for e, c in p.items():
        mono = "*".join("%s^%d" % (names[i], a) for i, a in enumerate(e) if a)
        parts.append("(%s)%s" % (c, ("*" + mono) if mono else ""))
    return " + ".join(parts) if parts else "0"


def make_case(rng, i):
    if rng.random() < 0.6:
        n = rng.randint(1, 4)
        char = 0
        var = None
    else:
        n = rng.randint(1, 3)
        char = rng.choice([2, 3, 5, 32003])
        var = rng.randrange(n)
    order = rng.choice(["DegRevLex", "Lex", "Weights"])
    weights = [rng.randint(1, 3) for _ in range(n)]
    factors = []
    structured = char == 0 and n > 1 and rng.random() < 0.5
    if structured:
        # sparse factors over one pair of indeterminates, with powers: their leading terms
        # cancel in many sums
        u, v = rng.sample(range(n), 2)
        d = rng.randint(1, 2)
        for _ in range(rng.randint(1, 4)):
            e1, e2 = [0] * n, [0] * n
            e1[u], e2[v] = d, rng.choice([d, d, 1, 3])
            factors.append(({tuple(e1): rng.choice([1, -1, 2]), tuple(e2): rng.choice([1, -1, -2, 3])},
                            rng.choice([1, 1, 2, 3])))
    for _ in range(0 if structured else rng.randint(1, 4)):
        if char == 0:
            f = random_poly(rng, n, 0, 2, rng.randint(1, 3))
        else:
            f = {}
            for d in range(rng.randint(1, 3) + 1):
                c = rng.randrange(char)
                if c:
                    e = [0] * n
                    e[var] = d
                    f[tuple(e)] = c
        if f:
            factors.append((f, rng.choice([1, 1, 1, 2, 3])))
    const = rng.choice(["1", "-1", "2", "-3/4", "6"]) if char == 0 else str(rng.randint(1, char - 1))
    return {"name": "f%d" % i, "n": n, "char": char, "order": order, "weights": weights,
            "factors": factors, "const": const}


def expr(c, names):
    parts = ["(%s)" % c["const"]] + ["(%s)^%d" % (poly_text(f, names), m) for f, m in c["factors"]]
    return "*".join(parts)


def gp_factors(cases):
    lines = []
    for c in cases:
        names = ["x%d" % (i + 1) for i in range(c["n"])]
        e = expr(c, names)
        if c["char"]:
            # univariate: PARI's factormod in the case's indeterminate
            lines.append('print("case %s"); F = lift(factormod(%s, %d)); '
                         'for(i=1, #F~, print(F[i,1], " | ", F[i,2]))' % (c["name"], e, c["char"]))
        else:
            lines.append('print("case %s"); F = factor(%s); '
                         'for(i=1, #F~, if(poldegree(F[i,1], variable(F[i,1])) > 0 || type(F[i,1]) == "t_POL", '
                         'print(F[i,1], " | ", F[i,2])))' % (c["name"], e))
    done = subprocess.run(["gp", "-q", "-f"], input="\n".join(lines) + "\n", text=True,
                          capture_output=True, timeout=600)
    out, cur = {}, None
    for line in done.stdout.splitlines():
        if line.startswith("case "):
            cur = line.split()[1]
            out[cur] = []
        elif cur and "|" in line:
            f, m = line.split("|")
            out[cur].append((re.sub(r"x(\d+)", r"x[\1]", f.strip()), int(m)))
    return out


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    theirs = gp_factors(cases)
    text = [CHECK]
    for c in cases:
        names = names_of(c["n"])
        ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
        mod = "Weights(%s)" % ", ".join(map(str, c["weights"])) if c["order"] == "Weights" else c["order"]
        text.append("Use R ::= %s[x[1..%d]], %s;" % (ring, c["n"], mod))
        text.append("F := %s;" % expr(c, names))
        text.append('PrintLn "case %s";' % c["name"])
        theirs_text = "[%s]" % ", ".join("[%s, %d]" % (f, m) for f, m in theirs.get(c["name"], []))
        text.append("Check(F, Factor(F), %s);" % theirs_text)
    ours = run_vemra(vemra, "\n".join(text) + "\n")
    bad = 0
    for c in cases:
        got = ours.get(c["name"])
        if got != []:
            bad += 1
            print("%s %s char %d n=%d: %s\n   PARI %s\n   %s" % (c["name"], c["order"], c["char"], c["n"],
                                                   expr(c, names_of(c["n"])), theirs.get(c["name"]), got))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
