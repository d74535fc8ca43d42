#!/usr/bin/env python3
"""Writes poincare.txt: numerators of Hilbert-Poincare series of fixed-seed random monomial
ideals, computed by Macaulay2 (`poincare comodule I`), that the series tests compare with.

Each case (300 of them, up to 10 indeterminates; the standard grading, positive weights,
and gradings by weight matrices of 2 and 3 rows whose first row is positive; then 20
larger ones, 12 to 16 indeterminates and up to 150 generators, where the recursion goes
deep and splits into groups):
    case NAME NVARS ROWS GENS TERMS
    ROWS lines   the weight matrix, one row of NVARS integers per line
    GENS lines   the generators, NVARS exponents per line
    TERMS lines  the numerator: COEFF E1 .. E_ROWS, sorted by exponent vector
Run with Macaulay2 installed as M2:  python3 make_poincare.py > poincare.txt
"""
import os
import random
import subprocess
import tempfile

random.seed(20261212)

def random_case(index):
    n = random.randint(1, 10)
    kind = index % 4          # 0 standard, 1 weighted, 2 two rows, 3 three rows
    rows = [[1] * n]
    if kind >= 1:
        rows = [[random.randint(1, 4) for _ in range(n)]]
    for _ in range(kind - 1):
        rows.append([random.randint(0, 3) for _ in range(n)])
    gens = []
    for _ in range(random.randint(0, 14)):
        g = [0] * n
        for _ in range(random.randint(1, 4)):
            g[random.randrange(n)] += random.randint(1, 4)
        gens.append(g)
    return n, rows, gens

def large_case(index):
    n = random.randint(12, 16)
    rows = [[1] * n] if index % 2 == 0 else [[random.randint(1, 3) for _ in range(n)], [random.randint(0, 2) for _ in range(n)]]
    gens = []
    for _ in range(random.randint(30, 150)):
        g = [0] * n
        for _ in range(random.randint(2, 6)):
            g[random.randrange(n)] += random.randint(1, 3)
        gens.append(g)
    return n, rows, gens

def m2_program(cases):
    lines = []
    for name, (n, rows, gens) in cases:
        degrees = ",".join("{" + ",".join(str(r[i]) for r in rows) + "}" for i in range(n))
        lines.append("R = QQ[x_1..x_%d, Degrees => {%s}];" % (n, degrees))
        monos = ["1_R" if not any(g) else "*".join("x_%d^%d" % (i + 1, e) for i, e in enumerate(g) if e) for g in gens]
        lines.append("I = monomialIdeal(%s);" % ("0_R" if not monos else ",".join(monos)))
        lines.append('print("case %s"); scan(listForm poincare comodule ideal I, t -> print(toString(t)));' % name)
    return "\n".join(lines) + "\n"

def parse_term(text):
    # ({e1, e2}, c)
    text = text.strip().lstrip("(").rstrip(")")
    exps, coeff = text.rsplit(",", 1)
    exps = [int(e) for e in exps.strip().strip("{}").split(",") if e.strip()]
    return exps, int(coeff)

def main():
    cases = [("p%d" % i, random_case(i)) for i in range(300)]
    cases += [("q%d" % i, large_case(i)) for i in range(20)]
    with tempfile.NamedTemporaryFile("w", suffix=".m2", delete=False) as f:
        f.write(m2_program(cases))
        script = f.name
    out = subprocess.run(["M2", "--script", script], capture_output=True, text=True, check=True).stdout
    os.unlink(script)
    terms = {}
    current = None
    for line in out.splitlines():
        if line.startswith("case "):
            current = line.split()[1]
            terms[current] = []
        elif line.strip():
            terms[current].append(parse_term(line))
    print("# Numerators of Hilbert-Poincare series of random monomial ideals, by Macaulay2")
    print("# (poincare comodule I); written by make_poincare.py, which says the format.")
    for name, (n, rows, gens) in cases:
        ts = sorted(terms[name])
        print("case %s %d %d %d %d" % (name, n, len(rows), len(gens), len(ts)))
        for r in rows:
            print(" ".join(map(str, r)))
        for g in gens:
            print(" ".join(map(str, g)))
        for exps, c in ts:
            print(" ".join(map(str, [c] + exps)))

main()
