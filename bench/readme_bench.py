#!/usr/bin/env python3
"""The figures of the README's "Speed", "Limits" and "Not yet fast", each with its peer's
in the same run.

    bench/readme_bench.py GROUP [--vemra build/vemra] [--rounds 3] [--cpu 2] [--only a,b]
    bench/readme_bench.py --list

GROUP is one of:
  speed    products, the loop, Fib, LinSol, Det, LinKer, Groebner bases of katsura and
           cyclic, the determinant of linear forms: against Singular, PARI/GP and FLINT
  points   IdealOfPoints over Q of random points (10 and 30 digits) against Singular's
           interpolation and Macaulay2's affinePoints
  toric    MatToric (and its two other forms) of the 3x3x5 table against 4ti2-markov and
           4ti2-groebner
  slow     the inputs of "Not yet fast" (Lex bases, Elim, implicitization, GCD over
           Z/(p)): our time, or how long it ran without an answer, against the peers'
  factor   where Factor stops: powers of x^40+y^40+z^40+xyz+1, and t^N - 1
  limits   the modulus of Z/(p), NextPrime past it, LinSol with long entries

How it times: every task is a script that each system reads on its standard input; the
timed step runs inside the process and the process reads its own processor-time clock
around it (vemra: Time; Singular: timer; PARI/GP: gettime; Macaulay2: cpuTime).  FLINT
and 4ti2 are timed as whole processes by the processor time the kernel accounts them
(FLINT's reading of the inputs, run apart, subtracted).  The systems run in turn, ours
then each peer's, --rounds times; a line gives the median and the range of each time
and of each ratio ours/peer taken round by round.  Processor time, not wall time,
because the machine is shared: it leaves out the time spent waiting for a core, though
not the slowing of a core that others share.  --cpu N pins every process to processor N
(taskset's way, through the affinity mask).

A run past its task's bound (--timeout scales them) is stopped and shown as "no answer
in T s" with the memory it had taken; every process runs under a limit on its address
space (--memory, in GB), and a task that reaches it ends with the system's own error.
Random inputs come from Python's generator with the seeds written below.  Use a Release
build (-DCMAKE_BUILD_TYPE=Release).  The peers come from Debian's packages (singular,
macaulay2, pari-gp, libflint-dev, 4ti2); a missing one is skipped and said so.
"""
import argparse
import os
import random
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.set_int_max_str_digits(0)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from core_bench import INPUTS, LINALG, read_matrix, vemra_mat, gp_mat  # noqa: E402


# --- inputs ---------------------------------------------------------------------------------

def gb_input(folder):
    """The polynomials of a shared Groebner input, in x1..xn."""
    with open(os.path.join(INPUTS, folder, 'input.txt')) as f:
        polys = [l.strip() for l in f if l.strip() and not l.startswith('#')]
    n = max(int(v) for p in polys for v in re.findall(r'x(\d+)', p))
    return polys, n


def gb_task(name, what, folder, char, order, reps, bound=300):
    """A Groebner basis of a shared input, computed reps times from a fresh ideal."""
    polys, n = gb_input(folder)
    ours = [re.sub(r'x(\d+)', r'x[\1]', p) for p in polys]
    ring = 'Z/(%d)' % char if char else 'Q'
    ours_setup = 'Use R ::= %s[x[1..%d]], %s;\nL := [%s];\n' % (ring, n, order, ', '.join(ours))
    sing_setup = 'ring r = %d, (x(1..%d)), %s;\nideal i = %s;\nideal j;\n' % (
        char, n, 'lp' if order == 'Lex' else 'dp', ', '.join(re.sub(r'x(\d+)', r'x(\1)', p) for p in polys))
    return Task(name, what, reps, bound,
                ours=(ours_setup, 'G := GBasis(Cast(L, IDEAL));', 'Len(G);'),
                peers=[('Singular', sing_setup, 'j = std(i);', 'size(j);')])


def random_points(seed, count, dim, digits, line=False):
    """Distinct points with integer coordinates of up to `digits` digits, either sign; on
    the line y = 2x + 1 (the other coordinates 0) when `line`."""
    rnd = random.Random(seed)
    top = 10 ** digits - 1
    points, seen = [], set()
    while len(points) < count:
        if line:
            x = rnd.randint(-(top // 2), top // 2)
            p = (x, 2 * x + 1) + (0,) * (dim - 2)
        else:
            p = tuple(rnd.randint(-top, top) for _ in range(dim))
        if p not in seen:
            seen.add(p)
            points.append(p)
    return points


def points_task(name, what, seed, count, dim, digits, line=False, peers=True, bound=600):
    pts = random_points(seed, count, dim, digits, line)
    names = 'xyz'[:dim]
    ours_setup = 'Use R ::= Q[%s];\nP := [%s];\n' % (
        ','.join(names), ', '.join('[%s]' % ', '.join(map(str, p)) for p in pts))
    sing_setup = 'ring r = 0, (%s), dp;\nideal l(1..%d);\n%s\nlist L = %s;\nintvec v = 1:%d;\nideal j;\n' % (
        ','.join(names), count,
        '\n'.join('l(%d) = %s;' % (k + 1, ', '.join('%s - (%d)' % (names[c], p[c]) for c in range(dim)))
                  for k, p in enumerate(pts)),
        ', '.join('l(%d)' % (k + 1) for k in range(count)), count)
    m2_setup = 'needsPackage "Points";\nR = QQ[%s];\nM = transpose matrix(QQ, {%s});\n' % (
        ','.join(names), ', '.join('{%s}' % ', '.join(map(str, p)) for p in pts))
    peer_list = [('Singular', sing_setup, 'j = interpolation(L, v);', 'size(j);'),
                 ('Macaulay2', m2_setup, 'G = last affinePoints(M, R);', '#G')] if peers else []
    return Task(name, what, 1, bound, ours=(ours_setup, 'I := IdealOfPoints(P);', 'Len(Gens(I));'),
                peers=peer_list)


class Task:
    def __init__(self, name, what, reps, bound, ours, peers=(), processes=()):
        self.name, self.what, self.reps, self.bound = name, what, reps, bound
        self.ours, self.peers, self.processes = ours, list(peers), list(processes)


# --- the groups -----------------------------------------------------------------------------

FIB_OURS = 'Define Fib(N) If N < 2 Then Return N; EndIf; Return Fib(N-1) + Fib(N-2); EndDefine;\n'
FIB_GP = 'fib(n) = if(n < 2, n, fib(n-1) + fib(n-2));\n'
QUADRICS = ['4*a*b - 5*a*e - 3*b + 5*c^2 - 7*e^2 - 7', '8*a*c + 4*a + 5*b*d + 8*b*e - 2*d^2',
            '-7*a*c + 9*b^2 + c^2 + 3*d^2 - 7*d*e', '-4*a*b - 7*b*d - 5*b*e - 3*b + d*e - 7*e',
            '-7*a*b + 5*b^2 - 6*b*e - 9*b + 4*c + 8*d*e']
IMPLICIT = ['x - (s^3 + t^2 + 2*s)', 'y - (s*t^2 - s + 2*t)', 'z - (s^2*t + t^3 - 3)']


def product(name, what, ring_ours, ring_sing, f, g, reps):
    return Task(name, what, reps, 120,
                ours=('Use R ::= %s;\nF := %s;\nG := %s;\n' % (ring_ours, f, g), 'H := F * G;', 'Len(H);'),
                peers=[('Singular', 'ring r = %s, dp;\npoly f = %s;\npoly g = %s;\npoly h;\n' % (ring_sing, f, g),
                        'h = f * g;', 'size(h);')])


def speed():
    dense, sparse_f, sparse_g = '(1 + x + y + z + t)^20', '(1+x+y+2*z^2+3*t^3+5*u^5)^10', '(1+u+t+2*z^2+3*y^3+5*x^5)^10'
    gp = 'default(nbthreads, 1);\n'
    tasks = [
        product('dense_q', 'f*(f+1), f = (1+x+y+z+t)^20 over Q', 'Q[x,y,z,t]', '0, (x,y,z,t)',
                dense, dense + ' + 1', 3),
        product('dense_zp', 'the same over Z/(32003)', 'Z/(32003)[x,y,z,t]', '32003, (x,y,z,t)',
                dense, dense + ' + 1', 3),
        product('sparse_q', 'sparse product of two tenth powers over Q', 'Q[x,y,z,t,u]', '0, (x,y,z,t,u)',
                sparse_f, sparse_g, 1),
        Task('loop', 'S := 0; For I := 1 To 10^6 Do S := S + I EndFor (10 times)', 10, 60,
             ours=('', 'S := 0; For I := 1 To 10^6 Do S := S + I EndFor;', 'S;'),
             peers=[('PARI/GP', gp, 's = 0; for(i = 1, 10^6, s = s + i);', 'print(s);')]),
        Task('fib25', 'recursive Fib(25) (10 times)', 10, 60, ours=(FIB_OURS, 'F := Fib(25);', 'F;'),
             peers=[('PARI/GP', gp + FIB_GP, 'f = fib(25);', 'print(f);')]),
    ]
    if os.path.isdir(LINALG):
        a, b = read_matrix('solve200_A.txt'), read_matrix('solve200_b.txt')
        det, ker = read_matrix('det300.txt'), read_matrix('ker50x60.txt')
        rhs = '[[' + ', '.join(row[0] for row in b) + ']]'
        files = lambda *names: [os.path.join(LINALG, n) for n in names]
        tasks += [
            Task('linsol200', 'LinSol 200x200 over Q (linalg/solve200), 10 times', 10, 120,
                 ours=('A := %s;\nB := %s;\n' % (vemra_mat(a), rhs), 'X := LinSol(A, B);', 'Len(X);'),
                 peers=[('PARI/GP', gp + 'A = %s;\nb = %s;\n' % (gp_mat(a), gp_mat(b)), 'x = matsolve(A, b);',
                         'print(#x);')],
                 processes=[('FLINT', ['solve'] + files('solve200_A.txt', 'solve200_b.txt'),
                             ['read'] + files('solve200_A.txt', 'solve200_b.txt'))]),
            Task('det300', 'Det 300x300 integer (linalg/det300), 3 times', 3, 120,
                 ours=('A := %s;\n' % vemra_mat(det), 'D := Det(A);', 'Mod(D, 10^9);'),
                 processes=[('FLINT', ['det'] + files('det300.txt'), ['read'] + files('det300.txt'))]),
            Task('linker', 'LinKer 50x60 (linalg/ker50x60), 30 times', 30, 120,
                 ours=('A := %s;\n' % vemra_mat(ker), 'K := LinKer(A);', 'Len(K);'),
                 peers=[('PARI/GP', gp + 'A = %s;\n' % gp_mat(ker), 'K = matkerint(A);', 'print(#K);')],
                 processes=[('FLINT', ['ker'] + files('ker50x60.txt'), ['read'] + files('ker50x60.txt'))]),
        ]
    tasks += [
        gb_task('katsura7_q', 'GBasis of katsura-7 over Q (gb_katsura7_q), 3 times', 'gb_katsura7_q', 0, 'DegRevLex', 3),
        gb_task('katsura7_zp', 'GBasis of katsura-7 over Z/(32003) (gb_katsura7_q), 10 times', 'gb_katsura7_q', 32003,
                'DegRevLex', 10),
        gb_task('katsura8_zp', 'GBasis of katsura-8 over Z/(32003) (gb_katsura8_zp), 3 times', 'gb_katsura8_zp', 32003,
                'DegRevLex', 3),
        gb_task('katsura9_zp', 'GBasis of katsura-9 over Z/(32003) (gb_katsura9_zp)', 'gb_katsura9_zp', 32003,
                'DegRevLex', 1),
        gb_task('cyclic7_zp', 'GBasis of cyclic-7 over Z/(32003) (gb_cyclic7_zp)', 'gb_cyclic7_zp', 32003,
                'DegRevLex', 1),
    ]
    with open(os.path.join(INPUTS, 'polydet', 'linforms10.txt')) as f:
        lines = [l.strip() for l in f if l.strip() and not l.startswith('#')]
    size = int(lines[0].split()[0])
    rows = [lines[1 + i * size:1 + (i + 1) * size] for i in range(size)]
    tasks.append(Task('polydet', 'Det of the 10 x 10 linear forms of polydet/linforms10 over Q[x,y,z], 10 times', 10, 120,
                      ours=('Use R ::= Q[x,y,z];\nM := Mat([%s]);\n' % ', '.join('[%s]' % ', '.join(r) for r in rows),
                            'D := Det(M);', 'Len(D);'),
                      peers=[('Singular', 'ring r = 0, (x,y,z), dp;\nmatrix M[%d][%d] = %s;\npoly D;\n'
                              % (size, size, ', '.join(', '.join(r) for r in rows)), 'D = det(M);', 'size(D);')]))
    return tasks


def points():
    return [
        points_task('plane10', '100 random points of the plane, 10-digit coordinates (seed 10)', 10, 100, 2, 10),
        points_task('plane30', '100 random points of the plane, 30-digit coordinates (seed 30)', 30, 100, 2, 30,
                    peers=False),
        points_task('space30', '200 random points of space, 30-digit coordinates (seed 31)', 31, 200, 3, 30,
                    peers=False),
        points_task('line30', '150 random points of the line y = 2x + 1, 30-digit coordinates (seed 32)', 32, 150,
                    2, 30, line=True, peers=False),
    ]


def toric_matrix():
    with open(os.path.join(INPUTS, 'toric', 'nt335.mat')) as f:
        words = f.read().split()
    rows, cols = int(words[0]), int(words[1])
    return [words[2 + i * cols:2 + (i + 1) * cols] for i in range(rows)]


def toric():
    A = toric_matrix()
    setup = 'Use R ::= Q[x[1..%d]];\nM := [%s];\n' % (len(A[0]), ', '.join('[%s]' % ', '.join(r) for r in A))
    reversed_cols = [list(reversed(r)) for r in A]   # so that 4ti2's degrevlex is x[1] > ... > x[n]
    return [Task('toric_' + form, '%s of the 3x3x5 table (toric/nt335)' % builtin, 1, 600,
                 ours=(setup, 'L := %s(M);' % builtin, 'Len(L);'),
                 processes=[('4ti2-markov', ('4ti2-markov', A), None),
                            ('4ti2-groebner', ('4ti2-groebner', reversed_cols), None)])
            for form, builtin in (('mat', 'MatToric'), ('seq', 'MatSequentialToric'), ('par', 'MatParallelToric'))]


def gcd_pair(seed, degree):
    """Two bivariate polynomials with a common factor, total degree about `degree`, small
    coefficients; seed fixed."""
    rnd = random.Random(seed)

    def poly(d, terms):
        return ' + '.join('%d*x^%d*y^%d' % (rnd.randint(1, 99), e, f)
                          for e, f in sorted({(i, rnd.randint(0, d - i)) for i in
                                               (rnd.randint(0, d) for _ in range(terms))}))
    g = '(%s + x^%d + y^%d)' % (poly(degree // 2, 6), degree // 2, degree // 2)
    return ('%s * (%s + x^%d)' % (g, poly(degree // 2, 6), degree // 2),
            '%s * (%s + y^%d)' % (g, poly(degree // 2, 6), degree // 2))


def slow():
    quadrics = ', '.join(QUADRICS)
    elim4 = ', '.join(QUADRICS[:4])
    implicit = ', '.join(IMPLICIT)
    tasks = [
        Task('lex_quadrics', 'ReducedGBasis of the five quadrics over Z/(32003), Lex', 1, 60,
             ours=('Use R ::= Z/(32003)[a,b,c,d,e], Lex;\nI := Ideal(%s);\n' % quadrics,
                   'G := ReducedGBasis(I);', 'Len(G);'),
             peers=[('Singular', 'ring r = 32003, (a,b,c,d,e), lp;\nideal i = %s;\nideal j;\n' % quadrics,
                     'j = std(i);', 'size(j);')]),
        Task('drl_quadrics', 'the same under DegRevLex', 1, 60,
             ours=('Use R ::= Z/(32003)[a,b,c,d,e];\nI := Ideal(%s);\n' % quadrics,
                   'G := ReducedGBasis(I);', 'Len(G);')),
        Task('elim_q', 'Elim(a..b) of the first four quadrics over Q', 1, 120,
             ours=('Use R ::= Q[a,b,c,d,e];\nI := Ideal(%s);\n' % elim4, 'E := Elim(a..b, I);', 'Len(Gens(E));'),
             peers=[('Singular', 'ring r = 0, (a,b,c,d,e), dp;\nideal i = %s;\nideal j;\n' % elim4,
                     'j = eliminate(i, a*b);', 'size(j);')]),
        Task('elim_zp', 'the same over Z/(32003)', 1, 60,
             ours=('Use R ::= Z/(32003)[a,b,c,d,e];\nI := Ideal(%s);\n' % elim4, 'E := Elim(a..b, I);',
                   'Len(Gens(E));')),
        Task('implicit_q', 'Elim(s..t) of the parametrisation (s^3+t^2+2s, st^2-s+2t, s^2t+t^3-3) over Q', 1, 300,
             ours=('Use R ::= Q[s,t,x,y,z];\nI := Ideal(%s);\n' % implicit, 'E := Elim(s..t, I);',
                   'H := Gens(E); [Len(H), Deg(H[1]), Len(H[1])];'),
             peers=[('Singular', 'ring r = 0, (s,t,x,y,z), dp;\nideal i = %s;\nideal j;\n' % implicit,
                     'j = eliminate(i, s*t);', 'print(string(size(j)) + " " + string(deg(j[1])) + " " + string(size(j[1])));'),
                    ('Macaulay2', 'R = QQ[s,t,x,y,z];\nI = ideal(%s);\n' % implicit, 'E = eliminate({s,t}, I);',
                     'toString(numgens E, first degree E_0, #terms E_0)')]),
        Task('implicit_zp', 'the same over Z/(32003)', 1, 60,
             ours=('Use R ::= Z/(32003)[s,t,x,y,z];\nI := Ideal(%s);\n' % implicit, 'E := Elim(s..t, I);',
                   'H := Gens(E); [Len(H), Deg(H[1]), Len(H[1])];')),
        gb_task('cyclic6_q', 'GBasis of cyclic-6 over Q (gb_cyclic6_q)', 'gb_cyclic6_q', 0, 'DegRevLex', 1),
        gb_task('cyclic5_lex_q', 'GBasis of cyclic-5 over Q, Lex (gb_cyclic5_lex_q)', 'gb_cyclic5_lex_q', 0, 'Lex',
                1),
        gb_task('cyclic6_lex_zp', 'GBasis of cyclic-6 over Z/(32003), Lex (gb_cyclic6_lex_zp)', 'gb_cyclic6_lex_zp',
                32003, 'Lex', 1, bound=120),
    ]
    ideals = ('Use R ::= Q[x,y,z];\nI := Ideal(z^3 - x^3*y^2*z^2);\n'
              'J := Ideal(z^3 + 4*x^2 - x*y*z, -5*y^3*z^3 - y^2 - y^2*z^2);\n')
    ideals_sing = ('ring r = 0, (x,y,z), dp;\nideal I = z3 - x3y2z2;\n'
                   'ideal J = z3 + 4x2 - xyz, -5y3z3 - y2 - y2z2;\nideal K;\nint B;\n')
    digits = 'Define Digits(N) D := 0; While 10^D <= N Do D := D + 1 EndWhile; Return D; EndDefine;\n'
    tasks += [
        Task('intersect', 'Intersection(I, J) of I = (z^3 - x^3y^2z^2), J = (z^3 + 4x^2 - xyz, -5y^3z^3 - y^2 '
             '- y^2z^2) over Q: generators, their least and most terms and digits of the longest coefficient',
             1, 120, ours=(digits + ideals, 'K := Intersection(I, J);',
                           'L := [Len(F) | F In Gens(K)]; '
                           'C := [Digits(Max([Max(Num(A)^2, Den(A)^2) | A In Coefficients(F)])) | F In Gens(K)]; '
                           '[Len(L), Min(L), Max(L), Div(Min(C) + 1, 2), Div(Max(C) + 1, 2)];'),
             peers=[('Singular', ideals_sing, 'K = intersect(I, J);', 'size(K);')]),
        Task('contain', 'I*J <= K for K that intersection', 1, 120,
             ours=(ideals + 'K := Intersection(I, J);\n', 'B := I*J <= K;', 'B;'),
             peers=[('Singular', ideals_sing + 'K = intersect(I, J);\n', 'B = size(reduce(I*J, std(K))) == 0;',
                     'B;')]),
    ]
    for degree, seed in ((20, 20), (30, 30)):
        f, g = gcd_pair(seed, degree)
        for order, sing in (('Lex', 'lp'), ('DegRevLex', 'dp')):
            tasks.append(Task('gcd%d_%s' % (degree, order.lower()),
                              'GCD over Z/(32003) of two polynomials in x, y of degree %d, %s (seed %d)'
                              % (degree, order, seed), 1, 120,
                              ours=('Use R ::= Z/(32003)[x,y], %s;\nF := %s;\nG := %s;\n' % (order, f, g),
                                    'H := GCD(F, G);', 'Deg(H);'),
                              peers=[('Singular', 'ring r = 32003, (x,y), %s;\npoly f = %s;\npoly g = %s;\npoly h;\n'
                                      % (sing, f, g), 'h = gcd(f, g);', 'deg(h);')]))
    return tasks


def factor():
    f = 'x^40 + y^40 + z^40 + x*y*z + 1'
    return [
        Task('factor_f2', 'Factor(F^2), F = %s, over Q' % f, 1, 600,
             ours=('Use R ::= Q[x,y,z];\nF := %s;\nP := F^2;\n' % f, 'L := Factor(P);', 'Len(L);')),
        Task('factor_f3', 'Factor(F^3)', 1, 600,
             ours=('Use R ::= Q[x,y,z];\nF := %s;\nP := F^3;\n' % f, 'L := Factor(P);', 'Len(L);')),
        Task('factor_f4', 'Factor(F^4)', 1, 600,
             ours=('Use R ::= Q[x,y,z];\nF := %s;\nP := F^4;\n' % f, 'L := Factor(P);', 'Len(L);')),
        Task('factor_f6', 'Factor(F^6)', 1, 600,
             ours=('Use R ::= Q[x,y,z];\nF := %s;\nP := F^6;\n' % f, 'L := Factor(P);', 'Len(L);')),
        Task('factor_f8', 'Factor(F^8)', 1, 600,
             ours=('Use R ::= Q[x,y,z];\nF := %s;\nP := F^8;\n' % f, 'L := Factor(P);', 'Len(L);')),
        Task('factor_t100000', 'Factor(t^100000 - 1) over Q', 1, 600,
             ours=('Use R ::= Q[t];\nP := t^100000 - 1;\n', 'L := Factor(P);', 'Len(L);')),
        Task('factor_t3000', 'Factor(t^3000 - 1) over Q', 1, 600,
             ours=('Use R ::= Q[t];\nP := t^3000 - 1;\n', 'L := Factor(P);', 'Len(L);')),
        Task('factor_t10000', 'Factor(t^10000 - 1) over Q', 1, 600,
             ours=('Use R ::= Q[t];\nP := t^10000 - 1;\n', 'L := Factor(P);', 'Len(L);')),
    ]


def digits_rows(seed, rows, cols, digits):
    rnd = random.Random(seed)
    return [[str(rnd.randint(1, 9)) + ''.join(str(rnd.randint(0, 9)) for _ in range(digits - 1))
             for _ in range(cols)] for _ in range(rows)]


def vemra_list(rows):
    return '[%s]' % ', '.join('[%s]' % ', '.join(r) for r in rows)


def limits():
    """Answers, not speed: each task prints what vemra says."""
    tasks = [Task('zp_modulus', 'the largest modulus of Z/(p), NextPrime past it and where it stops', 1, 60,
                  ours=('', 'X := 0;', 'Use Z/(32749)[x]; Characteristic(); Use Z/(32767)[x]; Characteristic(); '
                                       'NextPrime(32749); Use Z/(32771)[x]; 3 % 32767; 3 % 32768; '
                                       '[NextPrime(N) | N In [46336, 46337, 65536]];'))]
    for name, rows, cols, digits in (('linsol_2x3_5000', 2, 3, 5000), ('linsol_3x2_10000', 3, 2, 10000),
                                     ('linsol_3x3_15000', 3, 3, 15000)):
        A, B = digits_rows(digits, rows, cols, digits), digits_rows(digits + 1, 1, rows, digits)
        tasks.append(Task(name, 'LinSol of a %d x %d system with %d-digit entries (seed %d)' % (rows, cols, digits, digits),
                          1, 120, ours=('A := %s;\nB := %s;\n' % (vemra_list(A), vemra_list(B)),
                                        'X := LinSol(A, B);', 'Len(X[1]);')))
    tasks.append(Task('linker_15000', 'LinKer of a 2 x 3 matrix with 15000-digit entries (seed 15000)', 1, 120,
                      ours=('A := %s;\n' % vemra_list(digits_rows(15000, 2, 3, 15000)), 'K := LinKer(A);',
                            'Len(K);')))
    return tasks


GROUPS = {'speed': speed, 'points': points, 'toric': toric, 'slow': slow, 'factor': factor, 'limits': limits}


# --- running --------------------------------------------------------------------------------

class Run:
    """One process: its own time of the step (None when it gave none), its processor time
    as a whole, its peak memory, its last lines, and whether it was stopped."""
    def __init__(self, step, cpu, peak, output, stopped):
        self.step, self.cpu, self.peak, self.output, self.stopped = step, cpu, peak, output, stopped


def start(command, script, scratch, bound, limits):
    path = os.path.join(scratch, 'input')
    with open(path, 'w') as f:
        f.write(script)
    memory, cpu = limits

    def confine():
        if memory:
            resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
        if cpu is not None:
            os.sched_setaffinity(0, {cpu})
    with open(path) as stdin, open(os.path.join(scratch, 'output'), 'w+') as out:
        process = subprocess.Popen(command, stdin=stdin, stdout=out, stderr=subprocess.STDOUT, cwd=scratch,
                                   preexec_fn=confine)
        begin, stopped = time.monotonic(), False
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() - begin > bound:
                process.kill()
                pid, status, usage = os.wait4(process.pid, 0)
                stopped = True
                break
            time.sleep(0.02)
        process.returncode = status
        out.seek(0)
        output = out.read()
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, output, stopped


STEP_TIME = {
    'vemra': (lambda step, reps: 'Time For K__ := 1 To %d Do %s EndFor;\n' % (reps, step) if reps > 1
              else 'Time %s\n' % step, r'Cpu time = ([\d.]+) s', 1.0),
    'Singular': (lambda step, reps: 'int T__ = timer;\nfor (int k__ = 1; k__ <= %d; k__++) { %s }\n'
                 'print("STEP " + string(timer - T__));\n' % (reps, step), r'STEP (\d+)', 1e-6),
    'PARI/GP': (lambda step, reps: 'gettime();\nfor(k__ = 1, %d, %s);\nprint("STEP ", gettime());\n' % (reps, step),
                r'STEP (\d+)', 1e-3),
    'Macaulay2': (lambda step, reps: 'benchT = cpuTime();\nfor benchK from 1 to %d do (%s);\n'
                  'print("STEP " | toString(cpuTime() - benchT));\n' % (reps, step.rstrip(';')), r'STEP ([\d.e-]+)', 1.0),
}
COMMANDS = {'vemra': None, 'Singular': ['Singular', '-q', '--no-warn', '--no-rc'],
            'PARI/GP': ['gp', '-q', '-f', '-s', '400000000'], 'Macaulay2': ['M2', '--script']}
ENDING = {'vemra': 'Quit;\n', 'Singular': 'quit;\n', 'PARI/GP': 'quit\n', 'Macaulay2': 'exit 0\n'}


def in_process(system, setup, step, result, reps, bound, args, scratch):
    timed, pattern, unit = STEP_TIME[system]
    if system == 'Singular':
        setup = 'system("--ticks-per-sec", 1000000);\n' + setup
    if system == 'Macaulay2':
        result = 'print(%s)' % result
    script = setup + timed(step, reps) + result + '\n' + ENDING[system]
    command = [args.vemra] if system == 'vemra' else COMMANDS[system]
    if system == 'Macaulay2':   # M2 reads its script from a file, not from its input
        command = command + [os.path.join(scratch, 'input')]
    cpu, peak, output, stopped = start(command, script, scratch, bound, (args.memory, args.cpu))
    found = re.findall(pattern, output)
    step_time = float(found[-1]) * unit / reps if found and not stopped else None
    return Run(step_time, cpu, peak, output, stopped)


def flint_program(scratch):
    exe = os.path.join(scratch, 'core_bench_flint')
    subprocess.run(['cc', '-O2', '-o', exe, os.path.join(HERE, 'core_bench_flint.c'), '-lflint', '-lgmp'],
                   check=True)
    return exe


def as_process(peer, full, base, bound, args, scratch, programs):
    """A peer timed as a whole process: FLINT less its reading of the inputs, 4ti2 on a
    matrix file written in the scratch folder."""
    limits = (args.memory, args.cpu)
    if peer == 'FLINT':
        cpu, peak, output, stopped = start([programs['FLINT']] + full, '', scratch, bound, limits)
        read, _, _, _ = start([programs['FLINT']] + base, '', scratch, bound, limits)
        return Run(None if stopped else max(cpu - read, 0.0), cpu, peak, output, stopped)
    program, matrix = full
    project = os.path.join(scratch, 'toric')
    with open(project + '.mat', 'w') as f:
        f.write('%d %d\n' % (len(matrix), len(matrix[0])) + ''.join(' '.join(r) + '\n' for r in matrix))
    cpu, peak, output, stopped = start([program, '-q', project], '', scratch, bound, limits)
    ending = '.mar' if program.endswith('markov') else '.gro'
    size = ''
    if os.path.exists(project + ending):
        with open(project + ending) as f:
            size = f.readline().split()[0]
    return Run(None if stopped else cpu, cpu, peak, 'binomials: %s\n' % size, stopped)


def last_line(output):
    lines = [l.strip() for l in output.splitlines() if l.strip() and not l.startswith(('--', 'STEP', 'Cpu time'))
             and 'Bye' not in l]
    # A statement's error is followed by its context; the error stream's notes are not.
    errors = [l for l, after in zip(lines, lines[1:]) if l.startswith('ERROR') and after.startswith('CONTEXT')]
    return errors[0][:70] if errors else (lines or [''])[-1][:70]


def span(values, form):
    values = sorted(values)
    if not values:
        return '-'
    middle = statistics.median(values)
    if len(values) == 1 or form % values[0] == form % values[-1]:
        return form % middle
    return (form + ' (' + form + '-' + form + ')') % (middle, values[0], values[-1])


def describe(runs, bound):
    answered = [r.step for r in runs if r.step is not None]
    if answered:
        return span(answered, '%.3g') + ' s'
    worst = max(runs, key=lambda r: r.peak)
    if any(r.stopped for r in runs):
        return 'no answer in %.0f s of processor time (%.2g GB)' % (max(r.cpu for r in runs), worst.peak / 1e9)
    return 'ended after %s s: %s' % (span([r.cpu for r in runs], '%.3g'), last_line(worst.output))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('group', nargs='?', choices=sorted(GROUPS))
    parser.add_argument('--vemra', default=os.path.join(HERE, '..', 'build', 'vemra'))
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--only', default='', help='comma-separated task names')
    parser.add_argument('--cpu', type=int, default=None, help='pin every process to this processor')
    parser.add_argument('--timeout', type=float, default=1.0, help='a factor on every task\'s bound')
    parser.add_argument('--memory', type=float, default=3.0, help='address-space limit of a process, GB')
    parser.add_argument('--list', action='store_true', help='list the tasks of every group and stop')
    args = parser.parse_args()
    if args.list:
        for group, make in GROUPS.items():
            for t in make():
                print('%-7s %-17s %s' % (group, t.name, t.what))
        return
    if not args.group:
        parser.error('name a group, or --list')
    args.vemra = os.path.abspath(args.vemra)
    args.memory = int(args.memory * 1e9) if args.memory else 0
    chosen = [t for t in GROUPS[args.group]() if not args.only or t.name in args.only.split(',')]
    present = {p: shutil.which(c) is not None for p, c in (('Singular', 'Singular'), ('PARI/GP', 'gp'),
                                                           ('Macaulay2', 'M2'), ('4ti2-markov', '4ti2-markov'),
                                                           ('4ti2-groebner', '4ti2-groebner'))}
    present['FLINT'] = os.path.exists('/usr/include/flint/fmpz_mat.h')
    print('%s: %d round(s), processor time of the step; peers %s; %s' % (
        args.group, args.rounds, ', '.join('%s %s' % (p, 'present' if ok else 'missing') for p, ok in present.items()),
        'pinned to processor %d' % args.cpu if args.cpu is not None
        else 'on processors %s' % ','.join(map(str, sorted(os.sched_getaffinity(0))))))
    with tempfile.TemporaryDirectory() as scratch:
        programs = {'FLINT': flint_program(scratch)} if present['FLINT'] and args.group == 'speed' else {}
        for task in chosen:
            bound = task.bound * args.timeout
            ours, theirs = [], {}
            peers = [p for p in task.peers if present[p[0]]] + [p for p in task.processes if present[p[0]]]
            for _ in range(args.rounds):
                if not ours or not ours[0].stopped:   # one run without an answer is enough
                    ours.append(in_process('vemra', *task.ours, task.reps, bound, args, scratch))
                for peer in task.peers:
                    if present[peer[0]]:
                        theirs.setdefault(peer[0], []).append(
                            in_process(peer[0], *peer[1:], task.reps, bound, args, scratch))
                for peer, full, base in task.processes:
                    if present[peer]:
                        theirs.setdefault(peer, []).append(as_process(peer, full, base, bound, args, scratch, programs))
                if ours[0].stopped and not peers:
                    break
            print('\n%s: %s' % (task.name, task.what))
            print('  vemra      %s; peak %.2g GB; %s' % (describe(ours, bound), max(r.peak for r in ours) / 1e9,
                                                     last_line(ours[-1].output)))
            if args.group == 'limits':
                print(''.join('    ' + l + '\n' for l in ours[-1].output.splitlines()
                              if l.strip() and not l.startswith(('--', 'Cpu time'))))
            for peer, runs in theirs.items():
                ratios = [o.step / p.step for o, p in zip(ours, runs) if o.step and p.step]
                print('  %-10s %s; %s%s' % (peer, describe(runs, bound), last_line(runs[-1].output),
                                            '; ours/theirs %sx' % span(ratios, '%.2g') if ratios else ''))
            sys.stdout.flush()


if __name__ == '__main__':
    main()
