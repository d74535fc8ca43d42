#!/usr/bin/env python3
"""Writes poly_matrices_singular.txt: fixed-seed random square matrices of polynomials in
x[1..n] (n 1 to 3, sizes 1 to 4, over Q, Z and Z/(32003)), with what Singular computes for
them: the determinant (det), the adjoint (the transposed matrix of signed cofactors, each
a det) and the K x K minors, row subsets outside, column subsets inside, each in
lexicographic order (a det of each submatrix).

Each case:  case NAME CHAR NVARS SIZE K   (CHAR 0 for Q, -1 for Z, else the prime p)
  SIZE * SIZE entries, row by row
  det, then a polynomial
  adjoint, then SIZE * SIZE polynomials, row by row
  minors T, then T polynomials
A polynomial is a line 'poly K' followed by K lines 'COEFF E1 ... En'.
Run with Singular installed:  python3 make_poly_matrices_singular.py > poly_matrices_singular.txt
"""
import random
from itertools import combinations

from make_module_gb_singular import DUMP_POLY, dump_poly, run_singular, singular_poly

random.seed(20261217)
P = 32003

DUMP = 'LIB "matrix.lib";\n' + DUMP_POLY


def random_poly(n, char):
    terms = {}
    if random.random() < 0.15:
        return terms
    for _ in range(random.randint(1, 3)):
        e = tuple(random.randint(0, 2) for _ in range(n))
        c = random.randint(1, P - 1) if char > 0 else random.randint(-9, 9)
        if char == 0 and random.random() < 0.3:
            c = "%d/%d" % (c, random.randint(2, 5))
        if c:
            terms[e] = c
    return terms



def main():
    cases = []
    for index in range(1, 121):
        char = [0, -1, P][index % 3]
        n = random.randint(1, 3)
        size = random.randint(1, 4)
        m = [[random_poly(n, char) for _ in range(size)] for _ in range(size)]
        if size > 2 and random.random() < 0.3:
            # a row that is a combination of two others: a zero determinant
            m[-1] = [{**a, **b} if not set(a) & set(b) else a for a, b in zip(m[0], m[1])]
        cases.append(("q%d" % index, char, n, size, random.randint(1, size), m))
    script = [DUMP]
    for name, char, n, size, k, m in cases:
        coeffs = "integer" if char == -1 else str(char)
        script.append('print("case %s");' % name)
        script.append("ring r=%s,(x(1..%d)),dp;" % (coeffs, n))
        script.append("matrix M[%d][%d] = %s;" % (size, size, ",".join(singular_poly(p) for row in m for p in row)))
        script.append('print("det"); dumppoly(det(M));')
        script.append('print("adjoint");')
        for i in range(1, size + 1):
            for j in range(1, size + 1):
                if size == 1:
                    script.append("dumppoly(1);")
                    continue
                rows = ",".join(str(x) for x in range(1, size + 1) if x != j)
                cols = ",".join(str(x) for x in range(1, size + 1) if x != i)
                sign = "" if (i + j) % 2 == 0 else "-"
                script.append("dumppoly(%sdet(submat(M, intvec(%s), intvec(%s))));" % (sign, rows, cols))
        subsets = list(combinations(range(1, size + 1), k))
        script.append('print("minors %d");' % (len(subsets) ** 2))
        for rows in subsets:
            for cols in subsets:
                script.append("dumppoly(det(submat(M, intvec(%s), intvec(%s))));"
                              % (",".join(map(str, rows)), ",".join(map(str, cols))))
        script.append("kill r;")
    script.append("quit;")
    results = run_singular(script)
    print("# Determinants, adjoints and minors by Singular of random matrices of polynomials;")
    print("# written by make_poly_matrices_singular.py, which says the format.")
    for name, char, n, size, k, m in cases:
        print("case %s %d %d %d %d" % (name, char, n, size, k))
        for row in m:
            for p in row:
                print("\n".join(dump_poly(p)))
        print("\n".join(results[name]))


if __name__ == "__main__":
    main()
