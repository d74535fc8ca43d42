#!/usr/bin/env python3
"""GBM against Singular: each ideal is given by commuting matrices M_i = q_i(A), the values of
random polynomials q_i at one random matrix A, acting on the first unit vector e. Its ideal
{f : f(M) e = 0} is the elimination of t from (m(t), x_i - q_i(t)), m the minimal polynomial of
e under A (the first linear relation among e, Ae, A^2 e, ...); GBM's answer must generate the
intersection of these ideals (Singular checks both inclusions).
Over Q and Z/(p) for p = 2, 3, 32003, with one to three indeterminates and matrices of
sizes 1 to 4.

    gbm_probe.py VEMRA [COUNT [SEED]]"""
from fractions import Fraction

from gcd_probe import HEAD
from poly_probe import parse
from probe_common import run_vemra, singular_poly, probe_args, run_singular


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(len(b))) for j in range(len(b[0]))] for i in range(len(a))]


def poly_at(q, a):
    """q (coefficients, constant first) at the square matrix a."""
    size = len(a)
    result = [[0] * size for _ in range(size)]
    power = [[int(i == j) for j in range(size)] for i in range(size)]
    for c in q:
        result = [[r + c * p for r, p in zip(rr, pr)] for rr, pr in zip(result, power)]
        power = matmul(power, a)
    return result


def make_case(rng, i):
    n = rng.randint(1, 3)
    char = rng.choice([0, 0, 2, 3, 32003])
    ideals = []
    for _ in range(rng.randint(1, 3)):
        size = rng.randint(1, 4)
        a = [[rng.randint(-2, 2) if rng.random() < 0.6 else 0 for _ in range(size)] for _ in range(size)]
        qs = [[rng.randint(-2, 2) for _ in range(rng.randint(1, 3))] for _ in range(n)]
        ideals.append({"A": a, "q": qs, "M": [poly_at(q, a) for q in qs]})
    return {"name": "g%d" % i, "n": n, "char": char, "ideals": ideals}


def vemra_program(cases):
    out = [HEAD]
    for c in cases:
        ring = "Q" if c["char"] == 0 else "Z/(%d)" % c["char"]
        out.append("Use R ::= %s[x[1..%d]];" % (ring, c["n"]))
        mats = ", ".join("[%s]" % ", ".join("Mat[%s]" % ", ".join(
            "[%s]" % ", ".join(str(v) for v in row) for row in m) for m in ideal["M"]) for ideal in c["ideals"])
        out.append('PrintLn "case %s";' % c["name"])
        out.append("G := GBM([%s]);" % mats)
        out.append('If Type(G) = ERROR Then PrintLn "failed ", G; Else Foreach P In G Do DumpPoly(P); EndForeach; EndIf;')
    return "\n".join(out) + "\n"


def local_minpoly(a, p):
    """The monic polynomial m of least degree with m(A) e = 0 (coefficients, highest first),
    over Q (p = 0) or Z/(p)."""
    size = len(a)
    norm = (lambda x: x % p) if p else (lambda x: x)
    inv = (lambda x: pow(x, -1, p)) if p else (lambda x: 1 / Fraction(x))
    vecs = [[Fraction(int(i == 0)) if not p else int(i == 0) for i in range(size)]]
    while True:
        v = vecs[-1]
        nxt = [norm(sum(a[i][k] * v[k] for k in range(size))) for i in range(size)]
        # solve nxt = sum c_j vecs[j] by elimination on the augmented columns
        cols = len(vecs)
        rows = [[vecs[j][i] for j in range(cols)] + [nxt[i]] for i in range(size)]
        r, where = 0, []
        for col in range(cols):
            piv = next((i for i in range(r, size) if norm(rows[i][col]) != 0), None)
            if piv is None:
                break
            rows[r], rows[piv] = rows[piv], rows[r]
            f = inv(rows[r][col])
            rows[r] = [norm(x * f) for x in rows[r]]
            for i in range(size):
                if i != r and norm(rows[i][col]) != 0:
                    g = rows[i][col]
                    rows[i] = [norm(x - g * y) for x, y in zip(rows[i], rows[r])]
            where.append(col)
            r += 1
        if r == cols and all(norm(rows[i][cols]) == 0 for i in range(r, size)):
            coeffs = [rows[i][cols] for i in range(cols)]     # nxt = sum coeffs[j] A^j e
            return [1] + [norm(-c) for c in reversed(coeffs)]
        vecs.append(nxt)


def singular_program(cases, ours):
    out = []
    for c in cases:
        lines = ours.get(c["name"], [])
        if not lines or any(not l.startswith("p") for l in lines):
            continue
        n, k = c["n"], c["char"]
        names = ["x(%d)" % (j + 1) for j in range(n)]
        out.append("ring s = %d, (t, x(1..%d)), dp;" % (k, n))
        parts = []
        for j, ideal in enumerate(c["ideals"]):
            m = local_minpoly(ideal["A"], k)
            mt = "+".join("(%s)*t^%d" % (v, len(m) - 1 - e) for e, v in enumerate(m))
            gens = [mt] + ["x(%d) - (%s)" % (i + 1, "+".join("(%d)*t^%d" % (v, e) for e, v in enumerate(q)))
                           for i, q in enumerate(ideal["q"])]
            out.append("ideal E%d = eliminate(ideal(%s), t);" % (j, ", ".join(gens)))
            parts.append("E%d" % j)
        out.append("ideal E = %s;" % (parts[0] if len(parts) == 1 else "intersect(%s)" % ", ".join(parts)))
        out.append("ring r = %d, (x(1..%d)), dp; ideal I = imap(s, E); ideal S = std(I);" % (k, n))
        got = ", ".join(singular_poly(dict(parse(l, k)), names) for l in lines)
        out.append("ideal G = %s; ideal SG = std(G);" % got)
        out.append('print("case %s");' % c["name"])
        out.append('if (size(reduce(G, S)) != 0) { print("GBM answer not in the ideal"); }'
                   ' else { if (size(reduce(I, SG)) != 0) { print("GBM answer too small"); }'
                   ' else { print("ok"); } }')
        out.append("kill r; kill s;")
    return "\n".join(out) + "\n"


def main():
    vemra, count, rng = probe_args(200)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra(vemra, vemra_program(cases))
    theirs = run_singular(singular_program(cases, ours))
    bad = 0
    for c in cases:
        if theirs.get(c["name"]) != ["ok"]:
            bad += 1
            print("%s char %d n=%d ideals=%s\n   vemra %s\n   verdict %s" % (
                c["name"], c["char"], c["n"], c["ideals"], ours.get(c["name"]), theirs.get(c["name"])))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
