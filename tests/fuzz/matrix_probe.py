#!/usr/bin/env python3
"""Exact linear algebra against PARI/GP: Det, Adjoint, the inverse M^(-1), powers, products,
Minors, LinKer and LinSol of random matrices with integer, rational (small and big) and
residue entries (prime moduli 2 to 32749 and composite ones), of sizes 1 to 10, often of low rank. Kernels are
compared by their reduced echelon forms; a solution of LinSol is checked by substitution and
its existence against GP's.

    matrix_probe.py VEMRA [COUNT [SEED]]"""
import re
import sys
from fractions import Fraction
from itertools import combinations

from probe_common import run_peer, run_vemra, probe_args

PRIMES = [2, 3, 7, 32003, 32749]
COMPOSITES = [4, 6, 12, 1024, 30030, 32767]
# huge entries give solutions of tens of thousands of digits
if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)

GP_HEAD = """
rowsof(M) = vector(matsize(M)[1], i, vector(matsize(M)[2], j, M[i,j]));
colsof(M) = vector(matsize(M)[2], j, vector(matsize(M)[1], i, M[i,j]));
"""


def entry(rng, kind):
    r = rng.random()
    if r < 0.3:
        return 0
    if kind == "big" and r < 0.6:
        return rng.randint(-10**25, 10**25)
    if kind == "huge" and r < 0.8:
        e = rng.choice([60, 200, 600])
        x = Fraction(rng.randint(-10**e, 10**e))
        return x / rng.randint(1, 10**e) if rng.random() < 0.3 else x
    if kind == "rat" and r < 0.7:
        return Fraction(rng.randint(-20, 20), rng.randint(1, 9))
    return rng.randint(-5, 5)


def matrix(rng, n, m, kind, p):
    if rng.random() < 0.4 and min(n, m) > 1:
        # low rank: a product through a narrow middle
        r = rng.randint(0, min(n, m) - 1)
        a = [[entry(rng, kind) for _ in range(r)] for _ in range(n)]
        b = [[entry(rng, kind) for _ in range(m)] for _ in range(r)]
        rows = [[sum((a[i][t] * b[t][j] for t in range(r)), Fraction(0)) for j in range(m)] for i in range(n)]
    else:
        rows = [[Fraction(entry(rng, kind)) for _ in range(m)] for _ in range(n)]
    if p:
        rows = [[int(x) % p for x in row] for row in rows]
    return rows


def vlit(x, p):
    x = Fraction(x)
    s = str(x.numerator) if x.denominator == 1 else "%d/%d" % (x.numerator, x.denominator)
    return "(%s %% %d)" % (s, p) if p else "(%s)" % s


def vmat(rows, p):
    return "Mat([%s])" % ", ".join("[%s]" % ", ".join(vlit(x, p) for x in row) for row in rows)


def gmat(rows, p):
    def g(x):
        x = Fraction(x)
        s = str(x.numerator) if x.denominator == 1 else "%d/%d" % (x.numerator, x.denominator)
        return "Mod(%s, %d)" % (s, p) if p else s
    return "Mat([%s])" % ";".join(",".join(g(x) for x in row) for row in rows)


def make_case(rng, i):
    kind = rng.choice(["small", "small", "big", "huge", "rat", "mod", "mod"])
    p = rng.choice(PRIMES + COMPOSITES) if kind == "mod" else 0
    top = 10 if rng.random() < 0.15 else 6
    n, m = rng.randint(1, top), rng.randint(1, top)
    if rng.random() < 0.5:
        m = n
    c = {"name": "m%d" % i, "p": p, "n": n, "m": m, "M": matrix(rng, n, m, kind, p),
         "N": matrix(rng, m, rng.randint(1, 4), kind, p), "k": rng.randint(0, 4 if kind not in ("big", "huge") else 2),
         "minor": rng.randint(1, min(n, m, 3 if top > 6 else 6))}
    c["B"] = [sum((Fraction(x) * rng.randint(-3, 3) for x in row), Fraction(0)) for row in c["M"]] \
        if rng.random() < 0.5 else [Fraction(entry(rng, kind)) for _ in range(n)]
    if p:
        c["B"] = [int(x) % p for x in c["B"]]
    return c


def vemra_program(cases):
    out = []
    for c in cases:
        p = c["p"]
        out.append("M := %s; N := %s;" % (vmat(c["M"], p), vmat(c["N"], p)))
        out.append('PrintLn "case %s";' % c["name"])
        if c["n"] == c["m"]:
            out.append("PrintLn Det(M); PrintLn List(Adjoint(M)); PrintLn List(M^(-1)); PrintLn List(M^%d);" % c["k"])
        out.append("PrintLn List(M * N); PrintLn Minors(%d, M); PrintLn LinKer(M);" % c["minor"])
        if not p:
            out.append("PrintLn LinSol(M, [[%s]]);" % ", ".join(vlit(x, 0) for x in c["B"]))
    return "\n".join(out) + "\n"


def gp_program(cases):
    """GP works on the integer lifts and reduces the results: that serves composite moduli,
    where GP's own residue matrices stop at the first pivot that is not invertible."""
    out = [GP_HEAD]
    for c in cases:
        p, n, m, k = c["p"], c["n"], c["m"], c["minor"]
        red = "lift(Mod(%%s, %d))" % p if p else "%s"
        out.append("M = %s; N = %s;" % (gmat(c["M"], 0), gmat(c["N"], 0)))
        out.append('print("case %s");' % c["name"])
        if n == m:
            out.append("d = matdet(M); print(%s); print(%s);" % (red % "d", red % "rowsof(matadjoint(M))"))
            if p:
                out.append('if(gcd(d, %d) != 1, print("ERROR"), print(%s));'
                           % (p, red % ("rowsof(matadjoint(M)) * Mod(d, %d)^-1" % p)))
            else:
                out.append('if(d == 0, print("ERROR"), print(rowsof(M^-1)));')
            out.append("print(%s);" % (red % ("rowsof(M^%d)" % c["k"])))
        out.append("print(%s);" % (red % "rowsof(M * N)"))
        subs = [(r, q) for r in combinations(range(1, n + 1), k) for q in combinations(range(1, m + 1), k)]
        out.append("print(%s);" % (red % ("[%s]" % ", ".join(
            "matdet(vecextract(M, %s, %s))" % (list(r), list(q)) for r, q in subs))))
        if p and p not in PRIMES:
            out.append('print("ERROR");')    # no kernel modulo a composite number
        elif p:
            out.append("print(lift(colsof(matker(Mod(M, %d)))));" % p)
        else:
            out.append("print(colsof(matker(M)));")
        if not p:
            out.append("print(#matinverseimage(M, [%s]~) > 0);" % ", ".join(str(x) for x in c["B"]))
    return "\n".join(out) + "\n"


def parse(text, p):
    if text.startswith("ERROR"):
        return "ERROR"
    text = re.sub(r"\s*%\s*\d+", "", text)
    text = re.sub(r"(-?\d+)/(\d+)", r"F(\1,\2)", text)
    try:
        value = eval(text, {"F": Fraction, "__builtins__": {}})
    except Exception:
        return text
    return norm(value, p)


def norm(v, p):
    if isinstance(v, (list, tuple)):
        return [norm(x, p) for x in v]
    v = Fraction(v)
    return v.numerator * pow(v.denominator, -1, p) % p if p else v


def rref(vectors, p):
    rows = [list(v) for v in vectors]
    inv = (lambda x: pow(x, -1, p)) if p else (lambda x: 1 / Fraction(x))
    red = (lambda x: x % p) if p else (lambda x: x)
    out, col = [], 0
    width = len(rows[0]) if rows else 0
    while rows and col < width:
        piv = next((r for r in rows if red(r[col]) != 0), None)
        if piv is None:
            col += 1
            continue
        rows.remove(piv)
        piv = [red(x * inv(piv[col])) for x in piv]
        rows = [[red(a - r[col] * b) for a, b in zip(r, piv)] for r in rows]
        out = [[red(a - r[col] * b) for a, b in zip(r, piv)] for r in out]
        out.append(piv)
        col += 1
    return sorted(out)


def check(c, ours, theirs):
    p = c["p"]
    o = [parse(l, p) for l in ours if not l.startswith("CONTEXT")]
    t = [parse(l, p) for l in theirs]
    problems = []
    if len(o) != len(t):
        return ["line counts differ"]
    square = c["n"] == c["m"]
    fixed = 5 if square else 1   # Det, Adjoint, inverse, power, product / product
    fixed += 1                   # minors
    for j in range(fixed):
        if o[j] != t[j]:
            problems.append("line %d: %s vs %s" % (j + 1, o[j], t[j]))
    ker_o, ker_t = o[fixed], t[fixed]
    if ker_t == "ERROR":
        if ker_o != "ERROR":
            problems.append("kernel %s modulo a composite number" % ker_o)
    elif not isinstance(ker_o, list) or rref(ker_o, p) != rref(ker_t, p):
        problems.append("kernel %s vs %s" % (ker_o, ker_t))
    if not p:
        sol, exists = o[fixed + 1], t[fixed + 1]
        if not isinstance(sol, list) or len(sol) != 1:
            problems.append("LinSol %s" % sol)
        elif (sol[0] != []) != (exists == 1):
            problems.append("LinSol existence %s vs %s" % (sol, exists))
        elif sol[0]:
            got = [sum((Fraction(a) * x for a, x in zip(row, sol[0])), Fraction(0)) for row in c["M"]]
            if got != [Fraction(b) for b in c["B"]]:
                problems.append("LinSol %s does not solve" % sol)
    return problems


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra(vemra, vemra_program(cases))
    theirs, err = run_peer(["gp", "-q", "-f", "--default", "parisize=200000000"], gp_program(cases))
    if err:
        print("gp:", err[:2000])
    bad = 0
    for c in cases:
        problems = check(c, ours.get(c["name"], []), theirs.get(c["name"], []))
        if problems:
            bad += 1
            print("%s p=%d M=%s N=%s k=%d minor=%d B=%s\n   vemra %s\n   gp    %s\n   %s" % (
                c["name"], c["p"], c["M"], c["N"], c["k"], c["minor"], c["B"],
                ours.get(c["name"]), theirs.get(c["name"]), "; ".join(problems)))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
