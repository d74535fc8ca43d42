#!/usr/bin/env python3
# Writes points_cases.txt and gbm_cases.txt: seeded random point sets and zero-dimensional
# ideals with the monic reduced Groebner bases Singular computes for them.
#
# points_cases.txt, one case after another:
#   case <char> <n> <order> <affine> <N> <weights...>
#   <N lines of n coordinates>
#   gb <count>, then one line per basis element: terms "e1,..,en:coefficient" blank-separated
# gbm_cases.txt:
#   case <char> <n> <order> <blocks>; per block "block <d>", then n matrices of d rows
#   (the matrix of x_v: column j holds x_v times basis element j, basis element 0 is 1),
#   then "gb <count>" and the basis as above.
# order is dp (DegRevLex), Dp (DegLex), lp (Lex) or wp (weighted DegRevLex).
import random
import subprocess
import sys

ORDERS = ['dp', 'Dp', 'lp', 'wp']
P = 32003

def ring_decl(char, n, order, weights):
    ordtext = 'wp(%s)' % ','.join(map(str, weights)) if order == 'wp' else order
    return 'ring r=%d,(x(1..%d)),%s;' % (char, n, ordtext)

# Prints the monic reduced basis G as "gb count" and term lines.
DUMP = r'''
option(redSB); option(redTail);
proc dumpgb(ideal G)
{
  G = simplify(G, 1 + 2 + 8);
  int k; int i; poly f; string s; intvec e;
  print("gb " + string(ncols(G)));
  for (k = 1; k <= ncols(G); k++) {
    f = G[k]; s = "";
    while (f != 0) {
      e = leadexp(f);
      s = s + string(e) + ":" + string(leadcoef(f)) + " ";
      f = f - lead(f);
    }
    print(s);
  }
}
'''

def coordinate(rng, char, rational):
    if char != 0:
        return str(rng.randrange(P))
    num = rng.randint(-9, 9)
    if rational and rng.random() < 0.5:
        return '%d/%d' % (num, rng.randint(2, 5))
    return str(num)

def point_cases(rng, count):
    cases = []
    while len(cases) < count:
        char = P if len(cases) % 2 == 0 else 0
        n = rng.randint(1, 4)
        order = ORDERS[len(cases) % 4]
        weights = [rng.randint(1, 3) for _ in range(n)]
        affine = 1 if rng.random() < 0.7 else 0
        N = rng.randint(1, 40 if n > 1 else 12)
        if char == 0:   # keeps the expected coefficients (and the data file) small
            N = min(N, 24 if n <= 2 else 12)
        if not affine and n == 1:
            N = 1
        rational = len(cases) % 4 >= 2
        pts, seen = [], set()
        while len(pts) < N:
            p = [coordinate(rng, char, rational) for _ in range(n)]
            if not affine:
                p = [str(rng.randint(-9, 9)) for _ in range(n)]
                if all(c == '0' for c in p):
                    continue
                key = projective_key(p)
            else:
                key = tuple(str(eval_rat(c)) for c in p)
            if key in seen:
                continue
            seen.add(key)
            pts.append(p)
        cases.append((char, n, order, affine, weights, pts))
    return cases

def eval_rat(text):
    from fractions import Fraction
    return Fraction(text)

def projective_key(p):
    from fractions import Fraction
    v = [Fraction(c) for c in p]
    k = next(i for i, c in enumerate(v) if c != 0)
    return tuple(str(c / v[k]) for c in v)

def singular_points(case):
    char, n, order, affine, weights, pts = case
    lines = [ring_decl(char, n, order, weights), 'ideal I = 1; ideal J;']
    for p in pts:
        if affine:
            gens = ['x(%d)-(%s)' % (v + 1, p[v]) for v in range(n)]
        else:
            gens = ['(%s)*x(%d)-(%s)*x(%d)' % (p[i], j + 1, p[j], i + 1) for i in range(n) for j in range(i + 1, n)]
        if not gens:
            gens = ['0']
        lines.append('J = %s; I = intersect(I, J);' % ','.join(gens))
    lines.append('dumpgb(std(I));')
    return '\n'.join(lines)

def random_poly(rng, char, n, degree):
    terms = []
    for _ in range(rng.randint(1, 4)):
        e = [0] * n
        for _ in range(rng.randint(0, degree)):
            e[rng.randrange(n)] += 1
        c = rng.randint(-9, 9) if char == 0 else rng.randrange(P)
        terms.append('(%d)*%s' % (c, '*'.join(['1'] + ['x(%d)^%d' % (v + 1, e[v]) for v in range(n)])))
    return '+'.join(terms)

def random_ideal(rng, char, n):
    # x_v^k_v + lower terms keeps the ideal zero-dimensional
    gens = []
    for v in range(n):
        k = rng.randint(1, 3)
        gens.append('x(%d)^%d+%s' % (v + 1, k, random_poly(rng, char, n, k - 1)))
    if rng.random() < 0.5:
        gens.append(random_poly(rng, char, n, 2))
    return ','.join(gens)

COORDS = r'''
proc coordrow(poly f, ideal B)
{
  int d = ncols(B); list L; int i;
  for (i = 1; i <= d; i++) { L[i] = "0"; }
  while (f != 0) {
    for (i = 1; i <= d; i++) { if (leadmonom(f) == B[i]) { L[i] = string(leadcoef(f)); } }
    f = f - lead(f);
  }
  return(L);
}
proc dumpblock(ideal J)
{
  ideal B = kbase(J); int i; int j; int v; poly t; list L; string s; list rows;
  for (i = 1; i <= ncols(B); i++) { if (B[i] == 1) { t = B[1]; B[1] = B[i]; B[i] = t; } }
  print("block " + string(ncols(B)));
  for (v = 1; v <= nvars(basering); v++) {
    rows = list();
    for (j = 1; j <= ncols(B); j++) { rows[j] = coordrow(reduce(var(v) * B[j], J), B); }
    for (i = 1; i <= ncols(B); i++) {
      s = "";
      for (j = 1; j <= ncols(B); j++) { L = rows[j]; s = s + L[i] + " "; }
      print(s);
    }
  }
}
'''

def zero_dim_ideal(rng, char, n, order, weights):
    """A random ideal whose quotient has a finite non-zero dimension."""
    while True:
        gens = random_ideal(rng, char, n)
        out = run_singular('%s ideal J = std(ideal(%s)); print(string(vdim(J)));' % (ring_decl(char, n, order, weights), gens))
        if 0 < int(out.split()[0]) <= 12:
            return gens

def gbm_cases(rng, count):
    cases = []
    while len(cases) < count:
        char = P if len(cases) % 2 == 0 else 0
        n = rng.randint(1, 3)
        order = ORDERS[len(cases) % 4]
        weights = [rng.randint(1, 3) for _ in range(n)]
        ideals = [zero_dim_ideal(rng, char, n, order, weights) for _ in range(rng.randint(1, 2))]
        cases.append((char, n, order, weights, ideals))
    return cases

def singular_gbm(case):
    char, n, order, weights, ideals = case
    lines = [ring_decl(char, n, order, weights), 'ideal I = 1; ideal J;']
    lines.append('print("blocks %d");' % len(ideals))
    for gens in ideals:
        lines.append('J = std(ideal(%s)); I = intersect(I, J); dumpblock(J);' % gens)
    lines.append('dumpgb(std(I));')
    return COORDS + '\n'.join(lines)

def run_singular(script):
    out = subprocess.run(['Singular', '-q'], input=DUMP + script + '\nquit;\n', capture_output=True, text=True)
    if out.returncode != 0 or '?' in out.stdout:
        sys.exit('Singular failed:\n' + out.stdout + out.stderr)
    return out.stdout

def main():
    rng = random.Random(20261212)
    with open('points_cases.txt', 'w') as f:
        f.write('# made by make_points_data.py from Singular 4.3 std of the intersection of the points\' ideals\n')
        for case in point_cases(rng, 200):
            char, n, order, affine, weights, pts = case
            f.write('case %d %d %s %d %d %s\n' % (char, n, order, affine, len(pts), ' '.join(map(str, weights))))
            for p in pts:
                f.write(' '.join(p) + '\n')
            f.write(run_singular(singular_points(case)))
    with open('gbm_cases.txt', 'w') as f:
        f.write('# made by make_points_data.py: Singular 4.3 kbase and reduce for the matrices, std for the basis\n')
        for case in gbm_cases(rng, 100):
            char, n, order, weights, ideals = case
            f.write('case %d %d %s %s\n' % (char, n, order, ' '.join(map(str, weights))))
            f.write(run_singular(singular_gbm(case)))

if __name__ == '__main__':
    main()
