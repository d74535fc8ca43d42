#!/usr/bin/env python3
"""MatToric, MatSequentialToric, MatParallelToric and BinToric against 4ti2-markov on small
random matrices whose columns need not have one degree (the first row or the column sums
are then the grading), with repeated columns, one row, and rational entries.

    toric_probe.py VEMRA [COUNT [SEED]]

The ideals are compared in vemra: the reduced Groebner bases of the ideal of our binomials
and of the ideal of 4ti2's Markov basis must be equal. BinToric gets the Markov binomials
as input (in a ring whose weights make them homogeneous) with all indeterminates to
saturate by, and must give the same ideal."""
import os
import subprocess
import tempfile
from fractions import Fraction

from probe_common import run_vemra, probe_args


def markov(matrix):
    with tempfile.TemporaryDirectory() as d:
        base = os.path.join(d, 'p')
        with open(base + '.mat', 'w') as f:
            f.write('%d %d\n' % (len(matrix), len(matrix[0])))
            for row in matrix:
                f.write(' '.join(map(str, row)) + '\n')
        subprocess.run(['4ti2-markov', '-q', base], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        nums = [int(x) for x in open(base + '.mar').read().split()]
    r, c = nums[0], nums[1]
    return [nums[2 + i * c: 2 + (i + 1) * c] for i in range(r)]


def binomial(v):
    n = len(v)
    pos = "*".join("x[%d]^%d" % (i + 1, a) for i, a in enumerate(v) if a > 0) or "1"
    neg = "*".join("x[%d]^%d" % (i + 1, -a) for i, a in enumerate(v) if a < 0) or "1"
    return "%s - %s" % (pos, neg)


def make_case(rng, i):
    rows, cols = rng.randint(1, 3), rng.randint(2, 6)
    m = [[rng.randint(1, 4) for _ in range(cols)]]
    m += [[rng.randint(0, 4) for _ in range(cols)] for _ in range(rows - 1)]
    if rng.random() < 0.2:
        j = rng.randrange(cols)
        k = rng.randrange(cols)
        for row in m:
            row[k] = row[j]
    return {"name": "t%d" % i, "A": m}


def grading(A):
    sums = [sum(A[r][j] for r in range(len(A))) for j in range(len(A[0]))]
    return sums


def main():
    vemra, count, rng = probe_args(100)
    cases = [make_case(rng, i) for i in range(count)]
    text = []
    for c in cases:
        A = c["A"]
        n = len(A[0])
        basis = markov(A)
        c["markov"] = basis
        # column sums: a positive grading for which every kernel binomial is homogeneous
        w = grading(A)
        text.append("Use R ::= Q[x[1..%d]], Weights(%s);" % (n, ", ".join(map(str, w))))
        text.append("Want := ReducedGBasis(Ideal(%s));" % ", ".join([binomial(v) for v in basis] or ["0"]))
        text.append('PrintLn "case %s";' % c["name"])
        A_text = "Mat(%s)" % A
        if rng.random() < 0.2:
            A_text = "Mat(%s)" % [["%d/2" % x for x in row] for row in A]
            A_text = A_text.replace("'", "")
        for f in ["MatToric", "MatSequentialToric", "MatParallelToric"]:
            text.append("G := %s(%s);" % (f, A_text))
            text.append('If Type(G) = ERROR Then PrintLn "%s ", G; '
                        'Elsif ReducedGBasis(Ideal(G)) <> Want Then PrintLn "%s differs: ", G; EndIf;' % (f, f))
        if basis:
            text.append("G := BinToric([%s], [%s]);" % (", ".join(binomial(v) for v in basis),
                                                          ", ".join("x[%d]" % (j + 1) for j in range(n))))
            text.append('If Type(G) = ERROR Then PrintLn "BinToric ", G; '
                        'Elsif ReducedGBasis(Ideal(G)) <> Want Then PrintLn "BinToric differs: ", G; EndIf;')
    ours = run_vemra(vemra, "\n".join(text) + "\n")
    bad = 0
    for c in cases:
        got = ours.get(c["name"])
        if got != []:
            bad += 1
            print("%s: A = %s, markov %s\n   %s" % (c["name"], c["A"], c["markov"], got))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
