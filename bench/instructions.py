#!/usr/bin/env python3
"""Instructions executed by a fixed set of statements in two Release builds: a base commit
and the working tree.  A count moves by a tenth of a percent where a timing on a shared
machine moves by tens of percents, so a change of one percent shows.

    bench/instructions.py [--base COMMIT] [--only loop,fib] [--jobs 3]
    bench/instructions.py --list

Each statement runs as a whole process, `vemra` reading it on its standard input under
valgrind's callgrind, which counts the instructions executed (nothing is timed).  The
start-up row is a session of `Quit;` alone: the process starting, sourcing the package
library and ending.  For every other row the table gives

  - the raw count of each build: start-up included;
  - the count less start-up: the raw count minus the same build's start-up row, the
    statement's own work (work moved into start-up leaves this column and shows in the
    start-up row);
  - the ratio of the working tree over the base, of the raw counts and of the counts less
    start-up, rounded to two decimals: 1.02x is 2 % more instructions.

The base commit (by default HEAD: what the uncommitted change costs) is built in a
worktree of its own outside the source tree (by default `bench-base/COMMIT` beside the
main checkout, `--base-dir` to choose), in its `build-rel/`; the working tree in its
`build-rel/`.  Both are configured as Release builds without tests and without the
graphical program when their folder has no build yet, and brought up to date with ninja
before counting.  Each build runs with its own package library.  A statement whose output
differs between the two builds is named under the table: a speed change keeps every
printed result.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


# --- the statements ---------------------------------------------------------------------------

def katsura(n):
    """The katsura-n system in the indeterminates a, b, c, ... (x_0 .. x_n, x_-i = x_i)."""
    names = 'abcdefghijklmnopqrstuvw'[:n + 1]

    def x(i):
        return names[abs(i)] if abs(i) <= n else None

    def product(u, v):
        return '%s^2' % u if u == v else '%s*%s' % tuple(sorted((u, v)))

    equations = [' + '.join([names[0]] + ['2%s' % v for v in names[1:]]) + ' - 1']
    for m in range(n):
        terms = {}
        for i in range(-n, n + 1):
            u, v = x(i), x(m - i)
            if u and v:
                key = product(u, v)
                terms[key] = terms.get(key, 0) + 1
        equations.append(' + '.join(('%d%s' % (c, k) if c > 1 else k) for k, c in sorted(terms.items()))
                         + ' - ' + names[m])
    return names, equations


def integer_system(size, seed=12345):
    """A size x size integer matrix and a right-hand side, entries in -99..99 from a fixed
    linear congruential sequence (the same system on every machine)."""
    state = seed

    def entry():
        nonlocal state
        state = (state * 1103515245 + 12345) % 2 ** 31
        return state % 199 - 99

    rows = [[entry() for _ in range(size)] for _ in range(size)]
    rhs = [entry() for _ in range(size)]
    return rows, rhs


def statements():
    """(name, what, script), start-up first."""
    fib = 'Define Fib(N) If N < 2 Then Return N; EndIf; Return Fib(N-1) + Fib(N-2); EndDefine;\n'
    dense = 'F := (1 + x + y + z + t)^16;\nG := F + 1;\nH := F * G;\nLen(H);\n'
    names, equations = katsura(7)
    rows, rhs = integer_system(100)
    matrix = 'Mat[' + ', '.join('[' + ', '.join(map(str, row)) + ']' for row in rows) + ']'
    return [
        ('start-up', 'start-up alone: Quit;', ''),
        ('loop', 'S := S + I, 10^6 iterations',
         'S := 0; For I := 1 To 10^6 Do S := S + I; EndFor;\nS;\n'),
        ('fib', 'recursive Fib(20)', fib + 'Fib(20);\n'),
        ('list', 'list comprehension of 10^5 entries', 'L := [I^2 | I In 1..100000];\nLen(L);\n'),
        ('string', 'a string built by 10^4 concatenations',
         'S := ""; For I := 1 To 10000 Do S := S + Ascii([65 + Mod(I, 26)]); EndFor;\nLen(S);\n'),
        ('dense_q', 'f(f+1), f = (1+x+y+z+t)^16 over Q', 'Use Q[x,y,z,t];\n' + dense),
        ('dense_zp', 'the same over Z/(32003)', 'Use Z/(32003)[x,y,z,t];\n' + dense),
        ('katsura7', 'GBasis of katsura-7 over Z/(32003)',
         'Use Z/(32003)[%s];\nI := Ideal(%s);\nLen(GBasis(I));\n' % (','.join(names), ',\n  '.join(equations))),
        ('nr_q', 'NR of (x+2y+3z+1)^40 by three quadrics over Q',
         'Use Q[x,y,z];\nF := (x + 2y + 3z + 1)^40;\n'
         'Len(NR(F, [x^2 - y*z + 1/2, y^2 - x*z - 3, z^2 - x*y + 1/5]));\n'),
        ('factor_z', 'Factor of a product of five polynomials over Z',
         'Use Z[x];\nFactor((x^24 + 3x^15 - 7x^3 + 2) * (x^30 - 2x^17 + x + 11) * (x^19 + x^4 - 3)^2'
         ' * (5x^21 - x^8 + 4));\n'),
        ('linsol100', 'LinSol of a 100x100 integer system',
         'A := %s;\nX := LinSol(A, [[%s]]);\nLen(X);\n' % (matrix, ', '.join(map(str, rhs)))),
    ]


# --- builds -----------------------------------------------------------------------------------

def git(*args, cwd=SOURCE):
    return subprocess.run(['git'] + list(args), cwd=cwd, check=True, capture_output=True, text=True).stdout.strip()


def default_base_dir():
    """bench-base beside the main checkout (the folder above the repository's .git)."""
    common = git('rev-parse', '--path-format=absolute', '--git-common-dir')
    return os.path.join(os.path.dirname(os.path.dirname(common)), 'bench-base')


def inside(path, folder):
    path, folder = os.path.realpath(path), os.path.realpath(folder)
    return path == folder or path.startswith(folder + os.sep)


def base_worktree(commit, base_dir):
    """The folder of a worktree checked out at commit, made when missing."""
    sha = git('rev-parse', '--verify', commit + '^{commit}')
    folder = os.path.join(base_dir, sha[:7])
    if inside(folder, SOURCE):
        sys.exit('the base worktree %s would lie inside the source tree' % folder)
    if not os.path.isdir(folder):
        os.makedirs(base_dir, exist_ok=True)
        git('worktree', 'add', '--detach', folder, sha)
    elif git('rev-parse', 'HEAD', cwd=folder) != sha:
        sys.exit('%s is not checked out at %s' % (folder, sha))
    return folder


def build(tree, jobs):
    """vemra of tree's build-rel/, configured as a Release build when new; its path."""
    folder = os.path.join(tree, 'build-rel')
    if not os.path.exists(os.path.join(folder, 'build.ninja')):
        command = ['cmake', '-S', tree, '-B', folder, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
                   '-DVEMRA_TESTS=OFF', '-DVEMRA_GUI=OFF']
        if shutil.which('ccache'):
            command += ['-DCMAKE_CXX_COMPILER_LAUNCHER=ccache', '-DCMAKE_C_COMPILER_LAUNCHER=ccache']
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, 'CMakeCache.txt')) as cache:
        if 'CMAKE_BUILD_TYPE:STRING=Release\n' not in cache.read():
            sys.exit('%s is not a Release build' % folder)
    subprocess.run(['ninja', '-C', folder, '-j', str(jobs), 'vemra'], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(folder, 'vemra')


# --- counting ---------------------------------------------------------------------------------

def stage(side, vemra, packages, scratch):
    """The program and its package library under names of the same length for both builds:
    the length of a path the interpreter keeps moves every later block of the heap, and
    with it the cost of the string comparisons by their alignment (0.5 % of start-up)."""
    folder = os.path.join(scratch, side)
    os.mkdir(folder)
    os.symlink(vemra, os.path.join(folder, 'vemra'))
    os.symlink(packages, os.path.join(folder, 'packages'))
    return os.path.join(folder, 'vemra'), os.path.join(folder, 'packages')


def count(vemra, packages, script, scratch):
    """The instructions of one session of vemra reading script, and its output."""
    with tempfile.NamedTemporaryFile('w', dir=scratch, suffix='.vem', delete=False) as f:
        f.write(script + 'Quit;\n')
    env = dict(os.environ, VEMRA_PACKAGES=packages)
    with open(f.name) as stdin:
        done = subprocess.run(['valgrind', '--tool=callgrind', '--callgrind-out-file=/dev/null', vemra],
                              stdin=stdin, capture_output=True, text=True, cwd=scratch, env=env)
    found = re.search(r'Collected : (\d+)', done.stderr)
    if done.returncode != 0 or not found:
        sys.exit('%s failed on %s:\n%s' % (vemra, f.name, done.stderr[-2000:]))
    return int(found.group(1)), done.stdout


def ratio(head, base):
    return '%.2fx' % (head / base) if base > 0 else 'n/a'


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--base', default='HEAD', help='the base commit (default HEAD)')
    parser.add_argument('--base-dir', help='where base worktrees are made (default: bench-base beside the '
                                           'main checkout)')
    parser.add_argument('--only', default='', help='comma-separated statement names (start-up always runs)')
    parser.add_argument('--jobs', type=int, default=3, help='sessions counted at once, and ninja jobs (3)')
    parser.add_argument('--list', action='store_true', help='list the statements and stop')
    args = parser.parse_args()
    chosen = statements()
    if args.list:
        for name, what, _ in chosen:
            print('%-10s %s' % (name, what))
        return
    if args.only:
        wanted = args.only.split(',')
        unknown = set(wanted) - {name for name, _, _ in chosen}
        if unknown:
            sys.exit('unknown statements: %s (see --list)' % ', '.join(sorted(unknown)))
        chosen = [s for s in chosen if s[0] == 'start-up' or s[0] in wanted]
    if not shutil.which('valgrind'):
        sys.exit('valgrind is needed (apt-get install valgrind)')
    base_tree = base_worktree(args.base, args.base_dir or default_base_dir())
    builds = [(build(base_tree, args.jobs), os.path.join(base_tree, 'packages')),
              (build(SOURCE, args.jobs), os.path.join(SOURCE, 'packages'))]
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        builds = [stage(side, vemra, packages, scratch) for side, (vemra, packages) in zip(('base', 'head'), builds)]
        runs = {(name, side): pool.submit(count, vemra, packages, script, scratch)
                for name, _, script in chosen for side, (vemra, packages) in enumerate(builds)}
        results = {key: run.result() for key, run in runs.items()}
    print('instructions (callgrind) of the base %s (%s) and of the working tree; less start-up = '
          'the raw count minus the same build\'s start-up row; ratio = working tree over base'
          % (args.base, os.path.basename(base_tree)))
    print('%-10s %15s %15s %7s %15s %15s %7s' % ('statement', 'base raw', 'head raw', 'ratio',
                                                 'base less s-u', 'head less s-u', 'ratio'))
    start = [results[('start-up', side)][0] for side in (0, 1)]
    differing = []
    for name, _, _ in chosen:
        (base, base_out), (head, head_out) = results[(name, 0)], results[(name, 1)]
        if base_out != head_out:
            differing.append(name)
        if name == 'start-up':
            print('%-10s %15d %15d %7s' % (name, base, head, ratio(head, base)))
            continue
        print('%-10s %15d %15d %7s %15d %15d %7s' % (name, base, head, ratio(head, base), base - start[0],
                                                     head - start[1], ratio(head - start[1], base - start[0])))
    if differing:
        print('output differs between the builds: ' + ', '.join(differing))


if __name__ == '__main__':
    main()
