#!/usr/bin/env python3
"""Determinant of a polynomial matrix, an intersection of ideals and its containment test
against Singular, same run.

    bench/polydet_bench.py [--vemra build/vemra] [--runs 5] [--timeout 60] [--only det,intersect]

Tasks: Det of the 10 x 10 matrix of affine linear forms in Q[x,y,z] of
polydet/linforms10.txt; Intersection(I, J) of I = (z^3 - x^3y^2z^2) and
J = (z^3 + 4x^2 - xyz, -5y^3z^3 - y^2 - y^2z^2) in Q[x,y,z]; then I*J <= K for K that
intersection (Singular: intersect, then reduce(I*J, std(K)), the basis counted in).

vemra's time is that of the statement alone: the median wall time of the full script minus
the median wall time of its setup (start-up, parsing, the inputs), the runs of the two
interleaved, as bench/core_bench.py does. Singular's is its own rtimer around the statement
at a microsecond tick, the median of the runs. A run over --timeout seconds is stopped and
the task's other runs are skipped. Use a Release build; on a busy machine raise --runs.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from core_bench import INPUTS  # noqa: E402

POLYDET = os.path.join(INPUTS, 'polydet')

IDEALS_OURS = ('Use R ::= Q[x,y,z];\nI := Ideal(z^3 - x^3*y^2*z^2);\n'
               'J := Ideal(z^3 + 4*x^2 - x*y*z, -5*y^3*z^3 - y^2 - y^2*z^2);\n')
IDEALS_SING = ('system("--ticks-per-sec", 1000000);\nring r = 0, (x,y,z), dp;\n'
               'ideal I = z3 - x3y2z2;\nideal J = z3 + 4x2 - xyz, -5y3z3 - y2 - y2z2;\n')


def linear_forms():
    """The entries of linforms10.txt: '#' lines, 'rows cols', then one entry a line."""
    with open(os.path.join(POLYDET, 'linforms10.txt')) as f:
        lines = [l.strip() for l in f if l.strip() and not l.startswith('#')]
    rows, cols = map(int, lines[0].split())
    entries = lines[1:]
    return [entries[i * cols:(i + 1) * cols] for i in range(rows)]


def timed_singular(setup, step):
    """A Singular script printing the rtimer ticks (microseconds) of the step alone."""
    return setup + 'int T0 = rtimer;\n' + step + 'print("TIME " + string(rtimer - T0));\n'


def tasks():
    rows = linear_forms()
    mat = 'Mat([' + ',\n'.join('[' + ', '.join(r) + ']' for r in rows) + '])'
    sing_mat = ('system("--ticks-per-sec", 1000000);\nring r = 0, (x,y,z), dp;\n'
                'matrix M[%d][%d] = %s;\n' % (len(rows), len(rows), ',\n'.join(', '.join(r) for r in rows)))
    return [
        ('det', 'Det of linforms10 (10 x 10 affine linear forms over Q[x,y,z])',
         'Use R ::= Q[x,y,z];\nM := %s;\n' % mat, 'D := Det(M);\nLen(D);\n',
         timed_singular(sing_mat, 'poly D = det(M);\n') + 'size(D);\n'),
        ('intersect', 'Intersection(I, J) over Q[x,y,z]',
         IDEALS_OURS, 'K := Intersection(I, J);\nLen(Gens(K));\n',
         timed_singular(IDEALS_SING, 'ideal K = intersect(I, J);\n') + 'size(K);\n'),
        ('contain', 'I*J <= K, K the intersection',
         IDEALS_OURS + 'K := Intersection(I, J);\n', 'B := I*J <= K;\nB;\n',
         timed_singular(IDEALS_SING + 'ideal K = intersect(I, J);\n',
                        'int B = size(reduce(I*J, std(K))) == 0;\n') + 'B;\n'),
    ]


def run(command, script, scratch, timeout):
    """Wall time and output of one run; None for the time when it was stopped."""
    path = os.path.join(scratch, 'input')
    with open(path, 'w') as f:
        f.write(script)
    with open(path) as stdin:
        start = time.perf_counter()
        try:
            done = subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, ''
        return time.perf_counter() - start, done.stdout.decode(errors='replace')


def last_result(output):
    lines = [l.strip() for l in output.splitlines()
             if l.strip() and not l.startswith('--') and 'Bye' not in l and not l.startswith('TIME')]
    return lines[-1][:30] if lines else ''


def ours(vemra, setup, step, runs, scratch, timeout):
    """Median of full minus median of setup, in seconds; None when a run was stopped."""
    setups, fulls, output = [], [], ''
    for _ in range(runs):
        s, _ = run([vemra], setup, scratch, timeout)
        f, output = run([vemra], setup + step, scratch, timeout)
        if s is None or f is None:
            return None, 'stopped after %d s' % timeout
        setups.append(s)
        fulls.append(f)
    return statistics.median(fulls) - statistics.median(setups), last_result(output)


def singular(script, runs, scratch, timeout):
    ticks, output = [], ''
    for _ in range(runs):
        elapsed, output = run(['Singular', '-q', '--no-warn', '--no-rc'], script + 'quit;\n', scratch, timeout)
        found = re.search(r'^TIME (\d+)', output, re.M)
        if elapsed is None or not found:
            return None, 'stopped after %d s' % timeout if elapsed is None else 'no time printed'
        ticks.append(int(found.group(1)))
    return statistics.median(ticks) / 1e6, last_result(output)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--vemra', default=os.path.join(HERE, '..', 'build', 'vemra'))
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--timeout', type=float, default=60)
    parser.add_argument('--only', default='', help='comma-separated task names (det, intersect, contain)')
    args = parser.parse_args()
    vemra = os.path.abspath(args.vemra)
    peer = shutil.which('Singular') is not None
    print('peer: Singular %s' % ('ran' if peer else 'missing (not run)'))
    print('times: vemra = median full - median setup of %d runs (wall); Singular = median rtimer' % args.runs)
    print('%-10s %12s %12s %8s  %s' % ('task', 'vemra s', 'Singular s', 'ratio', 'results (vemra | Singular)'))
    with tempfile.TemporaryDirectory() as scratch:
        for name, what, setup, step, sing in tasks():
            if args.only and name not in args.only.split(','):
                continue
            t_ours, r_ours = ours(vemra, setup, step, args.runs, scratch, args.timeout)
            t_sing, r_sing = singular(sing, args.runs, scratch, args.timeout) if peer else (None, '')
            ratio = '%.2f' % (t_ours / t_sing) if t_ours is not None and t_sing else 'n/a'
            show = lambda t: '%12.4f' % t if t is not None else '%12s' % '-'
            print('%-10s %s %s %8s  %s | %s' % (name, show(t_ours), show(t_sing), ratio, r_ours, r_sing))
            sys.stdout.flush()


if __name__ == '__main__':
    main()
