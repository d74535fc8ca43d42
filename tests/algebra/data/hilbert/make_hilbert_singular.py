#!/usr/bin/env python3
"""Writes hilbert_singular.txt: fixed-seed random homogeneous ideals and submodules of free
modules (2 to 5 indeterminates x[1..n], over Q and Z/(32003), the standard grading or
positive weights), with what Singular computes for R/I and R^r/M: the first Hilbert series
numerator over the product of the factors 1 - t^w of the indeterminates (hilb(std(M), 1, w)),
the Krull dimension (dim) and, for the standard grading, the multiplicity (mult).
Generators are homogeneous for the weights (each component of a vector of the same degree,
the free module's basis of degree 0). Each case also names a term ordering for vemra's
ring, which must not change the series: DegRevLex, DegLex, Lex, Elim(x[1]) or a matrix
whose first row is positive, with ToPos or PosTo for modules.
The test tests/transcripts/hilbert_singular.py feeds the same generators to vemra.

Each case:  case NAME CHAR NVARS RANK NGENS ORDER MODORDER
            (RANK 0 for an ideal; ORDER lex, deglex, degrevlex, elim or mat; MODORDER
            topos or posto)
  weights W1 .. Wn
  matrix, then NVARS rows (only for ORDER mat)
  NGENS generators: for an ideal a polynomial, for a module 'vec RANK' and RANK polynomials
  hilb C0 C1 ..      the numerator, by increasing degree
  dim D
  mult M             (only for the standard grading)
A polynomial is a line 'poly K' followed by K lines 'COEFF E1 ... En'.
Run with Singular installed:  python3 make_hilbert_singular.py > hilbert_singular.txt
"""
import itertools
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from make_module_gb_singular import dump_poly, run_singular, singular_poly  # noqa: E402

random.seed(20261215)
P = 32003
ORDERS = ["degrevlex", "deglex", "lex", "elim", "mat"]

DUMP = r'''
proc dumpcase(module G, intvec w, int standard) {
  // the free module's basis in degree 0: left alone, Singular would give the components
  // the shifts that make the generators homogeneous for the standard grading
  intvec shifts = 0:nrows(G);
  attrib(G, "isHomog", shifts);
  intvec h = hilb(G, 1, w);
  int k; string s = "hilb";
  int last = size(h);
  while (last > 1 && h[last] == 0) { last--; }
  for (k = 1; k <= last; k++) { s = s + " " + string(h[k]); }
  print(s);
  print("dim " + string(dim(G)));
  if (standard) { print("mult " + string(mult(G))); }
}
'''


def monomials(weights, degree):
    """Exponent vectors of the given weighted degree."""
    n = len(weights)
    out = []
    bounds = [degree // w for w in weights]
    for e in itertools.product(*[range(b + 1) for b in bounds]):
        if sum(a * w for a, w in zip(e, weights)) == degree:
            out.append(e)
    return out


def random_poly(weights, degree, char, nterms):
    monos = monomials(weights, degree)
    if not monos:
        return {}
    terms = {}
    for e in random.sample(monos, min(nterms, len(monos))):
        c = random.randint(-9, 9) if char == 0 else random.randint(1, P - 1)
        if c:
            terms[e] = c
    return terms



def possible_degrees(weights):
    return [d for d in range(1, 7) if monomials(weights, d)]


def random_case(index):
    n = random.randint(2, 5)
    char = random.choice([0, P])
    weighted = index % 3 == 2
    weights = [random.randint(1, 3) for _ in range(n)] if weighted else [1] * n
    rank = 0 if index % 2 == 0 else random.randint(2, 3)
    order = ORDERS[index % len(ORDERS)] if index % 7 else random.choice(ORDERS)
    modorder = random.choice(["topos", "posto"]) if rank else "topos"
    degrees = [d for d in possible_degrees(weights) if d <= (4 if n > 3 else 6)]
    gens = []
    for _ in range(random.randint(1, 4)):
        d = random.choice(degrees)
        if rank == 0:
            p = random_poly(weights, d, char, random.randint(1, 4))
            if p:
                gens.append(p)
        else:
            v = [random_poly(weights, d, char, random.randint(1, 3)) if random.random() < 0.7 else {}
                 for _ in range(rank)]
            if any(v):
                gens.append(v)
    if not gens and rank == 0:
        gens = [{tuple([1] + [0] * (n - 1)): 1}]
    # Every component in use: Singular's series of a quotient with a free summand is wrong.
    for j in range(rank):
        if not any(v[j] for v in gens):
            v = [{} for _ in range(rank)]
            while not v[j]:
                v[j] = random_poly(weights, random.choice(degrees), char, random.randint(1, 2))
            gens.append(v)
    matrix = None
    if order == "mat":
        first = [random.randint(1, 3) for _ in range(n)]
        matrix = [first] + [[1 if j == i else 0 for j in range(n)] for i in range(n - 1)]
    return {"name": "h%d" % index, "char": char, "n": n, "weights": weights, "rank": rank,
            "order": order, "modorder": modorder, "gens": gens, "matrix": matrix}


def singular_script(case):
    n, w = case["n"], case["weights"]
    s = ["ring r=%d,(x(1..%d)),(dp,c);" % (case["char"], n),
         "intvec w = %s;" % ",".join(map(str, w))]
    if case["rank"] == 0:
        s.append("module M = %s;" % ",".join("[%s]" % singular_poly(g) for g in case["gens"]))
        # an ideal as a submodule of R: the same series, dimension and multiplicity
    else:
        s.append("module M = %s;" % ",".join(
            "[%s]" % ",".join(singular_poly(p) for p in v) for v in case["gens"]))
    standard = int(all(x == 1 for x in w))
    s.append("dumpcase(std(M), w, %d);" % standard)
    s.append("kill r; kill w;")
    return "\n".join(s)


def main():
    cases = [random_case(i) for i in range(1, 241)]
    script = [DUMP] + ['print("case %s");' % c["name"] + "\n" + singular_script(c) for c in cases]
    script.append("quit;")
    results = run_singular(script)
    print("# Hilbert series numerators, dimensions and multiplicities by Singular of random")
    print("# homogeneous ideals and modules; written by make_hilbert_singular.py, which says the format.")
    for c in cases:
        print("case %s %d %d %d %d %s %s" % (c["name"], c["char"], c["n"], c["rank"], len(c["gens"]),
                                             c["order"], c["modorder"]))
        print("weights " + " ".join(map(str, c["weights"])))
        if c["matrix"]:
            print("matrix")
            for row in c["matrix"]:
                print(" ".join(map(str, row)))
        for g in c["gens"]:
            if c["rank"] == 0:
                print("\n".join(dump_poly(g)))
            else:
                print("vec %d" % c["rank"])
                for p in g:
                    print("\n".join(dump_poly(p)))
        res = results[c["name"]]
        assert res and res[0].startswith("hilb"), (c["name"], res)
        print("\n".join(res))


if __name__ == "__main__":
    main()
