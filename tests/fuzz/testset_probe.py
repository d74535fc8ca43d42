#!/usr/bin/env python3
"""TestSetLex and TestSetXel on random lists of binomials of one degree (repeated and
trivial binomials, one or up to 7 indeterminates, degree bounds N). A test set is computed on
exponent vectors and drops a binomial whose reducer shares a negative coordinate with it (so
it need not generate the input's ideal); what is checked: every answer is a binomial of the
lattice ideal (the saturation by all indeterminates), written with its greater term first,
of degree at most N when N > 0. The reference is vemra's own Saturation.

    testset_probe.py VEMRA [COUNT [SEED]]"""

from probe_common import run_vemra, probe_args

CHECK = """
Define LTIdeal(L)
  Return Ideal(Concat([0], [LT(P) | P In L]));
EndDefine;
Define Check(B, T, N)
  If Type(T) = ERROR Then PrintLn "error ", T; Return; EndIf;
  I := Saturation(Ideal(Concat([0], B)), Ideal(Product([Indet(K) | K In 1..NumIndets()])));
  Foreach P In T Do
    If Len(P) <> 2 Then PrintLn "not a binomial ", P; EndIf;
    If Not IsIn(P, I) Then PrintLn "outside the ideal ", P; EndIf;
    If N > 0 And Deg(P) > N Then PrintLn "degree above the bound ", P; EndIf;
    If Len(P) = 2 And LC(P) <> LC(P)^0 Then PrintLn "lesser term first ", P; EndIf;
  EndForeach;
EndDefine;
"""


def monomial(rng, n, d):
    e = [0] * n
    for _ in range(d):
        e[rng.randrange(n)] += 1
    return e


def reduced(a, b):
    """The binomial a - b (exponent lists) without its common factor."""
    g = [min(x, y) for x, y in zip(a, b)]
    return [x - z for x, z in zip(a, g)], [y - z for y, z in zip(b, g)]


def text(e):
    return "*".join("x[%d]^%d" % (i + 1, a) for i, a in enumerate(e) if a) or "1"


def make_case(rng, i):
    n = rng.choice([1, 2, 3, 3, 4, 5, 7])
    bins = []
    for _ in range(rng.randint(1, 5)):
        d = rng.randint(1, 3)
        a, b = monomial(rng, n, d), monomial(rng, n, d)
        bins.append((a, b))
    if rng.random() < 0.2:
        bins.append(bins[0])
    return {"name": "t%d" % i, "n": n, "bins": bins, "order": rng.choice(["Lex", "Xel"]),
            "N": rng.choice([0, 0, 0, 2, 3]), "char": rng.choice(["Q", "Z/(2)", "Z/(32003)"])}


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    text = [CHECK]
    to = globals()["text"]
    for c in cases:
        text.append("Use R ::= %s[x[1..%d]], %s;" % (c["char"], c["n"], c["order"]))
        text.append("B := [%s];" % ", ".join("%s - %s" % (to(a), to(b)) for a, b in c["bins"]))
        text.append("Bred := [%s];" % ", ".join("%s - %s" % tuple(map(to, reduced(a, b))) for a, b in c["bins"]))
        text.append('PrintLn "case %s";' % c["name"])
        f = "TestSetLex" if c["order"] == "Lex" else "TestSetXel"
        text.append("Check(Bred, %s(B, %d), %d);" % (f, c["N"], c["N"]))
    ours = run_vemra(vemra, "\n".join(text) + "\n")
    bad = 0
    for c in cases:
        got = ours.get(c["name"])
        if got != []:
            bad += 1
            print("%s: %s[x[1..%d]], %s, N=%d: %s\n   %s" % (c["name"], c["char"], c["n"], c["order"], c["N"], c["bins"], got))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
