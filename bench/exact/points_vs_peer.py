#!/usr/bin/env python3
"""BuchbergerMoeller against Singular's interpolation on the shared point inputs, same run.

    bench/exact/points_vs_peer.py build-rel/vemra [inputs folder]

For zp300 (300 points of (Z/32003)^4) and q100 (100 rational points of Q^3), DegRevLex,
both systems compute the vanishing ideal; the script prints each time, the basis sizes
(which must be the gb_size of expected.txt) and our time over the peer's.  Singular comes
from Debian's packages and is installed when missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_INPUTS = os.path.normpath(os.path.join(HERE, '..', '..', '..', '..', 'shared', 'bench-inputs', 'points'))
CASES = [('zp300', 32003, 20), ('q100', 0, 1)]   # name, characteristic, repetitions


def read_points(folder, name):
    with open(os.path.join(folder, name + '.txt')) as f:
        return [line.split() for line in f if line.strip() and not line.startswith('#')]


def expected_size(folder, name):
    with open(os.path.join(folder, 'expected.txt')) as f:
        for line in f:
            if line.startswith(name + '.gb_size '):
                return int(line.split()[1])
    return None


def ours(vemra, char, pts, reps):
    n = len(pts[0])
    ring = 'Z/(%d)' % char if char else 'Q'
    text = 'Use %s[x[1..%d]];\n' % (ring, n)
    text += 'P := [%s];\n' % ', '.join('[%s]' % ', '.join(p) for p in pts)
    text += 'Time For I := 1 To %d Do R := BuchbergerMoeller(1, P) EndFor;\nLen(R[1]);\n' % reps
    with tempfile.TemporaryDirectory() as scratch:
        out = subprocess.run([vemra], input=text, capture_output=True, text=True, cwd=scratch).stdout
    cpu = re.search(r'Cpu = (\d+)', out)
    size = re.search(r'^(\d+)\s*$', out, re.M)
    if cpu is None or size is None:
        sys.exit('vemra gave no time:\n' + out)
    return int(cpu.group(1)) / 100.0 / reps, int(size.group(1))


def peer(char, pts):
    n = len(pts[0])
    lines = ['ring r=%d,(x(1..%d)),dp;' % (char, n), 'list l;']
    for i, p in enumerate(pts):
        lines.append('l[%d]=ideal(%s);' % (i + 1, ','.join('x(%d)-(%s)' % (v + 1, p[v]) for v in range(n))))
    lines += ['intvec v=1:%d;' % len(pts), 'system("--ticks-per-sec",1000);', 'int t0=rtimer;',
              'ideal I=interpolation(l,v);', 'int t1=rtimer;',
              'print(string(t1-t0)+" "+string(size(I)));', 'quit;']
    out = subprocess.run(['Singular', '-q'], input='\n'.join(lines), capture_output=True, text=True).stdout
    ms, size = out.split()[-2:]
    return int(ms) / 1000.0, int(size)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    vemra = os.path.abspath(sys.argv[1])
    folder = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_INPUTS
    if shutil.which('Singular') is None:
        subprocess.run(['apt-get', 'install', '-y', 'singular'], check=True)
    for name, char, reps in CASES:
        pts = read_points(folder, name)
        t_ours, n_ours = ours(vemra, char, pts, reps)
        t_peer, n_peer = peer(char, pts)
        want = expected_size(folder, name)
        print('%-6s ours %.3f s (%d elements)  Singular interpolation %.3f s (%d elements)  expected %s  ratio %.2f'
              % (name, t_ours, n_ours, t_peer, n_peer, want, t_ours / t_peer if t_peer else float('inf')))


if __name__ == '__main__':
    main()
