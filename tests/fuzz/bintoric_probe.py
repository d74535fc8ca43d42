#!/usr/bin/env python3
"""BinToric, BinSequentialToric and BinParallelToric with saturation by some of the
indeterminates (none listed: every one), on random binomials of one degree for the ring's
weights (Q, Z/(2), Z/(32003); repeated binomials; the two terms of each coprime, see
make_case), against vemra's own Saturation (which the ideal probe checks against Singular).
The engine computes on exponent vectors, and a binomial met with a common factor loses it,
so with a partial list X the answer may be more saturated than by X alone: it must lie
between the saturation by the product of X and the saturation by all indeterminates (with
X empty the two are the same).

    bintoric_probe.py VEMRA [COUNT [SEED]]"""

from probe_common import run_vemra_each, probe_args


def monomial(rng, n, weights, d):
    e, left, tries = [0] * n, d, 0
    while left > 0 and tries < 100:
        i = rng.randrange(n)
        tries += 1
        if weights[i] <= left:
            e[i] += 1
            left -= weights[i]
    return None if left else e


def text(e):
    return "*".join("x[%d]^%d" % (i + 1, a) for i, a in enumerate(e) if a) or "1"


def make_case(rng, k):
    n = rng.randint(2, 5)
    weights = [rng.randint(1, 2) for _ in range(n)] if rng.random() < 0.3 else [1] * n
    bins = []
    while len(bins) < rng.randint(1, 4):
        d = rng.randint(1, 4)
        a, b = monomial(rng, n, weights, d), monomial(rng, n, weights, d)
        # the engine works on exponent vectors, where a common factor of the two terms is
        # lost (x^2 - xy is read as x - y): such binomials are left out
        if a is not None and b is not None and not any(p and q for p, q in zip(a, b)):
            bins.append("%s - %s" % (text(a), text(b)))
    sat = sorted(rng.sample(range(n), rng.randint(0, n)))
    return {"name": "b%d" % k, "n": n, "weights": weights, "bins": bins, "sat": sat,
            "char": rng.choice(["Q", "Z/(2)", "Z/(32003)"])}


def program(cases):
    out = []
    for c in cases:
        n = c["n"]
        out.append("Use R ::= %s[x[1..%d]], Weights(%s);" % (c["char"], n, ", ".join(map(str, c["weights"]))))
        out.append("B := [%s];" % ", ".join(c["bins"]))
        listed = c["sat"] or list(range(n))
        out.append("X := [%s];" % ", ".join("x[%d]" % (i + 1) for i in c["sat"]))
        out.append("Low := Saturation(Ideal(B), Ideal(%s));" % "*".join("x[%d]" % (i + 1) for i in listed))
        out.append("High := Saturation(Ideal(B), Ideal(%s));" % "*".join("x[%d]" % (i + 1) for i in range(n)))
        out.append('PrintLn "case %s";' % c["name"])
        for f in ["BinToric", "BinSequentialToric", "BinParallelToric"]:
            out.append("G := %s(B, X);" % f)
            out.append('If Type(G) = ERROR Then PrintLn "%s ", G; '
                       'Elsif Not (Low <= Ideal(Concat([0], G)) And Ideal(Concat([0], G)) <= High) Then '
                       'PrintLn "%s: ", G, " not between ", ReducedGBasis(Low), " and ", ReducedGBasis(High); EndIf;' % (f, f))
    return "\n".join(out) + "\n"


def main():
    vemra, count, rng = probe_args(200)
    cases = [make_case(rng, k) for k in range(count)]
    ours = run_vemra_each(vemra, "", cases, program)
    bad = 0
    for c in cases:
        got = ours.get(c["name"])
        if got != []:
            bad += 1
            print("%s: %s[x[1..%d]] weights %s, B = %s, X = %s\n   %s" % (
                c["name"], c["char"], c["n"], c["weights"], c["bins"], c["sat"], got))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
