#!/usr/bin/env python3
"""Writes linalg_pari.txt: fixed-seed random matrices over Z, Q and Z/(p) with what PARI/GP
computes for the interpreter's matrix builtins: Det, Adjoint, the inverse, Minors, LinKer
and LinSol. The test tests/transcripts/linalg_pari.py feeds the same matrices to vemra.

Each case:  case NAME RING ROWS COLS   (RING Z, Q or a prime p; entries of Z/(p) in 0..p-1)
then ROWS lines of COLS entries, then the results:
  square matrices only:
    det D
    inverse none | inverse skip | inverse, then ROWS lines (the inverse's rows)
    adjoint skip | adjoint, then ROWS lines
    minors K M1 .. Mt     the K x K minors, row subsets outside, column subsets inside,
                          each in lexicographic order
  every matrix:
    kernel K, then K lines: PARI's kernel basis (matkerint over Z and Q, an integer
                          lattice basis; matker over Z/(p))
    rhs S, then S pairs of lines: a right-hand side (ROWS entries), then 'sol X1 .. XC'
                          (PARI's matsolve when the matrix is square and regular, else a
                          solution by matinverseimage) or 'sol none'; Z/(p) cases have none
                          (LinSol solves over Q).
Run with PARI/GP installed as gp:  python3 make_linalg_pari.py > linalg_pari.txt
"""
import random
import subprocess
from fractions import Fraction
from itertools import combinations

random.seed(20261213)
PRIMES = [2, 3, 7, 101, 32003]
# Adjoint, and the inverse over Z/(p), expand by cofactors: beyond this size they take
# hours, so the larger matrices ask for neither (and only for 1 x 1 and 2 x 2 minors).
COFACTOR_LIMIT = 8


def entry(ring, big):
    if random.random() < 0.15:
        return 0
    if ring == "Z":
        return random.randint(-10 ** 25, 10 ** 25) if big else random.randint(-9, 9)
    if ring == "Q":
        return Fraction(random.randint(-30, 30), random.randint(1, 12))
    return random.randrange(ring)


def random_matrix(ring, rows, cols, allow_big=True):
    big = allow_big and ring == "Z" and random.random() < 0.2
    if random.random() < 0.35 and min(rows, cols) > 1:
        # a product through a narrower middle: rank at most k
        k = random.randint(1, min(rows, cols) - 1)
        a = [[entry(ring, False) for _ in range(k)] for _ in range(rows)]
        b = [[entry(ring, False) for _ in range(cols)] for _ in range(k)]
        m = [[sum(a[i][t] * b[t][j] for t in range(k)) for j in range(cols)] for i in range(rows)]
        if isinstance(ring, int):
            m = [[x % ring for x in row] for row in m]
        return m
    return [[entry(ring, big) for _ in range(cols)] for _ in range(rows)]


def gp_matrix(ring, m):
    rows = ";".join(",".join(str(x) for x in row) for row in m)
    text = "Mat([%s])" % rows
    if isinstance(ring, int):
        text = "Mod(%s,%d)" % (text, ring)
    return text


def rhs_list(ring, m, count):
    rows, cols = len(m), len(m[0])
    out = []
    for k in range(count):
        if k % 2 == 0:
            y = [entry(ring, False) for _ in range(cols)]
            out.append([sum(m[i][j] * y[j] for j in range(cols)) for i in range(rows)])
        else:
            out.append([entry(ring, False) for _ in range(rows)])
    return out


GP_HEAD = r"""
default(debugmem, 0); default(parisize, 200000000);
pl(v)=for(i=1,#v,print1(" ",lift(v[i])));print();
pm(M)=for(i=1,#M[,1],pl(M[i,]));
minors(M,k)=my(n=#M[,1],c=#M);print1("minors ",k);forsubset([n,k],r,forsubset([c,k],s,print1(" ",lift(matdet(vecextract(M,Vec(r),Vec(s)))))));print();
"""


def gp_case(ring, m, rhs, k):
    rows, cols = len(m), len(m[0])
    s = ["M=%s;" % gp_matrix(ring, m)]
    if rows == cols:
        s.append('print("det ",lift(matdet(M)));')
        if rows > COFACTOR_LIMIT and isinstance(ring, int):
            s.append('print("inverse skip");')
        else:
            s.append('if(matdet(M)==0,print("inverse none"),print("inverse");pm(M^-1));')
        if rows > COFACTOR_LIMIT:
            s.append('print("adjoint skip");')
        else:
            s.append('print("adjoint");pm(matadjoint(M));')
        s.append("minors(M,%d);" % k)
    ker = "matker(M)" if isinstance(ring, int) else "matkerint(M)"
    s.append('K=%s;print("kernel ",#K);for(j=1,#K,pl(K[,j]));' % ker)
    s.append('print("rhs %d");' % len(rhs))
    for b in rhs:
        s.append("B=[%s]~;" % ",".join(str(x) for x in b))
        s.append('print1("b");pl(B);')
        if rows == cols:
            s.append('if(matdet(M)!=0,print1("sol");pl(matsolve(M,B)),'
                     'X=matinverseimage(M,B);if(#X==0,print("sol none"),print1("sol");pl(X)));')
        else:
            s.append('X=matinverseimage(M,B);if(#X==0,print("sol none"),print1("sol");pl(X));')
    return "\n".join(s)


def main():
    cases = []
    n = 0
    for ring in ["Z", "Q"] + PRIMES:
        count = 50 if ring in ("Z", "Q") else 24
        for _ in range(count):
            n += 1
            if random.random() < 0.6:
                rows = cols = random.randint(1, 7)
            else:
                rows, cols = random.randint(1, 7), random.randint(1, 7)
            m = random_matrix(ring, rows, cols)
            rhs = rhs_list(ring, m, random.randint(1, 3)) if ring in ("Z", "Q") else []
            cases.append(("l%d" % n, ring, m, rhs, random.randint(1, min(rows, cols))))
    # larger ones, where the determinant and the solver take their modular routes
    for ring, size in [("Z", 12), ("Z", 20), ("Z", 24), ("Q", 10), ("Q", 16), (32003, 20), (7, 25)] * 2:
        n += 1
        rows = cols = size
        if len(cases) % 2:
            cols = size + 3
        m = random_matrix(ring, rows, cols, allow_big=False)
        rhs = rhs_list(ring, m, 2) if ring in ("Z", "Q") else []
        cases.append(("l%d" % n, ring, m, rhs, 1 if size >= 20 else 2))
    script = [GP_HEAD]
    for name, ring, m, rhs, k in cases:
        script.append('print("case %s %s %d %d");' % (name, ring, len(m), len(m[0])))
        for row in m:
            script.append('print("%s");' % " ".join(str(x) for x in row))
        script.append(gp_case(ring, m, rhs, k))
    script.append("quit")
    out = subprocess.run(["gp", "-q", "-f"], input="\n".join(script), capture_output=True,
                         text=True, check=True)
    if out.stderr:
        raise SystemExit("gp: " + out.stderr)
    out = out.stdout
    print("# Det, Adjoint, inverse, Minors, LinKer and LinSol of random matrices, by PARI/GP;")
    print("# written by make_linalg_pari.py, which says the format.")
    print(out, end="")


if __name__ == "__main__":
    main()
