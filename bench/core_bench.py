#!/usr/bin/env python3
"""Speed of the core against the peers, same run: polynomial products and powers, the
interpreter loop, recursive Fib and exact linear algebra.

    bench/core_bench.py [--vemra PROGRAM] [--runs 5] [--only dense_q,fib25] [--no-install]
    bench/core_bench.py --list

Every task runs as a whole process of each system on the same input: vemra reading a
script on its standard input, Singular and PARI/GP reading theirs, FLINT as a small C
program (bench/core_bench_flint.c, compiled against libflint-dev on the fly) reading the
shared input files.  What is compared is the computation alone: each system also runs the
task's "setup" script, the same script without the timed step (start-up, reading or
typing in the inputs, building the factors of a product), and the computation time is
the median processor time (user and system, from the system's account of the finished
process) of the full script minus that of the setup: what the process itself used,
whatever else the machine runs.  The systems alternate run by run (ours, then each peer,
setup and full script each), so a shared machine's drift reaches all alike.  The table
shows both medians, the difference, our difference over each peer's (the ratio) and the
least and greatest ratio of the steps of one run (the range: wide on a busy machine).
Use a Release build (-DCMAKE_BUILD_TYPE=Release -DVEMRA_BENCH=ON -DVEMRA_TESTS=OFF) on a
quiet machine; on a busy one raise --runs.  The program is build-rel/vemra, or, where
there is no build-rel/, build/vemra, the Release build that setup.sh makes; --vemra
names another.

Missing peers are installed from Debian's packages with apt-get (singular, pari-gp,
libflint-dev) unless --no-install; the script says which peers ran.  Inputs come from
$VEMRA_BENCH_INPUTS, else the first shared/bench-inputs folder above this one.
"""
import argparse
import os
import shutil
import statistics
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def shared_inputs():
    """The first shared/bench-inputs found going up from this folder (worktrees and main)."""
    folder = HERE
    while os.path.dirname(folder) != folder:
        folder = os.path.dirname(folder)
        candidate = os.path.join(folder, 'shared', 'bench-inputs')
        if os.path.isdir(candidate):
            return candidate
    return '/work/shared/bench-inputs'


INPUTS = os.environ.get('VEMRA_BENCH_INPUTS') or shared_inputs()
LINALG = os.path.join(INPUTS, 'linalg')


# --- inputs ---------------------------------------------------------------------------------

def read_matrix(name):
    """Rows of integer strings from a shared matrix file: '#' lines, 'rows cols', entries."""
    with open(os.path.join(LINALG, name)) as f:
        words = ' '.join(line for line in f if not line.startswith('#')).split()
    rows, cols = int(words[0]), int(words[1])
    entries = words[2:]
    return [entries[i * cols:(i + 1) * cols] for i in range(rows)]


def vemra_mat(rows):
    return 'Mat[' + ', '.join('[' + ', '.join(r) + ']' for r in rows) + ']'


def gp_mat(rows):
    return '[' + '; '.join(', '.join(r) for r in rows) + ']'


# --- tasks: (name, what, vemra setup, vemra step, [(peer, setup, step)]) ---------------------
# A peer's setup and step are scripts for Singular and GP, argument lists for FLINT.

def product_task(name, what, ring_ours, ring_sing, f, g):
    ours_setup = 'Use R ::= %s;\nF := %s;\nG := %s;\n' % (ring_ours, f, g)
    sing_setup = 'ring r = %s, dp;\npoly f = %s;\npoly g = %s;\n' % (ring_sing, f, g)
    return (name, what, ours_setup, 'H := F * G;\nLen(H);\n',
            [('Singular', sing_setup, 'poly h = f * g;\nsize(h);\n')])


def power_task(name, what, ring_ours, ring_sing, power, order_ours='', order_sing='dp'):
    """A power of a polynomial, its length printed; the setup only makes the ring (under
    DegRevLex unless an ordering is given)."""
    return (name, what, 'Use R ::= %s%s;\n' % (ring_ours, order_ours), 'F := %s;\nLen(F);\n' % power,
            [('Singular', 'ring r = %s, %s;\n' % (ring_sing, order_sing), 'poly f = %s;\nsize(f);\n' % power)])


# Powers outside the packed orderings: an ordering matrix, and DegRevLex with degrees too
# large for the packed keys.
POW_MATRIX_ROWS = [[2, 1, 3, 3, 1], [1, -2, 0, -1, 1], [2, -1, -2, -2, 1], [-2, 1, -1, 0, 1], [0, -1, 1, -2, -2]]
POW_MATRIX_BASE = '15369*x^71*z^74 - 28267*y^3 + 36664*w^157 - 23712*w^52 - 2796*u^179 - 29727*u^123'
POW_WIDE_BASE = ('(-13/4)*x^190*v^115 + (-4/3)*x^157*t^99 - 17*x^80*s^99 - 13*x^74*t^74 - 8*y^71'
                 ' + (-13/6)*z^128*v^129 - 15*z^110 - 12*z^67*v^108 - 5*u^171 + (13/6)*u^66*v^6'
                 ' + (-1/2)*v^8 - 2')


def tasks():
    dense_f, sparse_f = '(1 + x + y + z + t)^20', '(1+x+y+2*z^2+3*t^3+5*u^5)^10'
    sparse_g = '(1+u+t+2*z^2+3*y^3+5*x^5)^10'
    fib_ours = 'Define Fib(N) If N < 2 Then Return N; EndIf; Return Fib(N-1) + Fib(N-2); EndDefine;\n'
    fib_gp = 'fib(n) = if(n < 2, n, fib(n-1) + fib(n-2));\n'
    gp_setup = 'default(nbthreads, 1);\n'
    result = [
        product_task('dense_q', 'f*(f+1), f = (1+x+y+z+t)^20 over Q', 'Q[x,y,z,t]', '0, (x,y,z,t)',
                     dense_f, '%s + 1' % dense_f),
        product_task('dense_zp', 'the same over Z/(32003)', 'Z/(32003)[x,y,z,t]', '32003, (x,y,z,t)',
                     dense_f, '%s + 1' % dense_f),
        product_task('sparse_q', 'sparse product of two tenth powers over Q (2,096,600 terms)',
                     'Q[x,y,z,t,u]', '0, (x,y,z,t,u)', sparse_f, sparse_g),
        power_task('pow_xyz', '(x+y+z+1)^100 over Q (176,851 terms)', 'Q[x,y,z]', '0, (x,y,z)', '(x+y+z+1)^100'),
        power_task('pow_xy', '(3x+5y+7)^400 over Q (80,601 terms)', 'Q[x,y]', '0, (x,y)', '(3*x+5*y+7)^400'),
        power_task('pow_dense', '(1+x+y+z+t)^30 over Q (46,376 terms)', 'Q[x,y,z,t]', '0, (x,y,z,t)',
                   '(1+x+y+z+t)^30'),
        power_task('pow_matrix', 'a power of 6 terms to the 37th over Z/(32003) under an ordering matrix '
                   '(850,668 terms)', 'Z/(32003)[x,y,z,w,u]', '32003, (x,y,z,w,u)', '(%s)^37' % POW_MATRIX_BASE,
                   ', Ord(%s)' % POW_MATRIX_ROWS, 'M(%s)' % ','.join(str(e) for row in POW_MATRIX_ROWS for e in row)),
        power_task('pow_wide', 'a power of 12 terms to the 11th over Q in DegRevLex, degrees up to 3,355 '
                   '(705,432 terms)', 'Q[x,y,z,w,u,v,s,t]', '0, (x,y,z,w,u,v,s,t)', '(%s)^11' % POW_WIDE_BASE),
        ('loop', 'S := 0; For I := 1 To 10^6 Do S := S + I EndFor', '',
         'S := 0; For I := 1 To 10^6 Do S := S + I EndFor; S;\n',
         [('PARI/GP', gp_setup, 's = 0; for(i = 1, 10^6, s = s + i); print(s);\n')]),
        ('fib25', 'recursive Fib(25)', fib_ours, 'Fib(25);\n',
         [('PARI/GP', gp_setup + fib_gp, 'print(fib(25));\n')]),
    ]
    if not os.path.isdir(LINALG):
        print('no inputs in %s: the linear algebra tasks are skipped' % LINALG)
        return result
    a, b = read_matrix('solve200_A.txt'), read_matrix('solve200_b.txt')
    det, ker = read_matrix('det300.txt'), read_matrix('ker50x60.txt')
    rhs = '[[' + ', '.join(row[0] for row in b) + ']]'
    result += [
        ('linsol200', 'LinSol 200x200 over Q (linalg/solve200)',
         'A := %s;\nB := %s;\n' % (vemra_mat(a), rhs), 'X := LinSol(A, B);\nLen(X);\n',
         [('PARI/GP', gp_setup + 'A = %s;\nb = %s;\n' % (gp_mat(a), gp_mat(b)),
           'x = matsolve(A, b);\nprint(#x);\n'),
          ('FLINT', ['read', os.path.join(LINALG, 'solve200_A.txt'), os.path.join(LINALG, 'solve200_b.txt')],
           ['solve', os.path.join(LINALG, 'solve200_A.txt'), os.path.join(LINALG, 'solve200_b.txt')])]),
        ('det300', 'Det 300x300 integer (linalg/det300)', 'A := %s;\n' % vemra_mat(det), 'D := Det(A);\n',
         [('FLINT', ['read', os.path.join(LINALG, 'det300.txt')], ['det', os.path.join(LINALG, 'det300.txt')])]),
        ('linker', 'LinKer 50x60 (linalg/ker50x60)', 'A := %s;\n' % vemra_mat(ker), 'K := LinKer(A);\nLen(K);\n',
         [('FLINT', ['read', os.path.join(LINALG, 'ker50x60.txt')], ['ker', os.path.join(LINALG, 'ker50x60.txt')]),
          ('PARI/GP', gp_setup + 'A = %s;\n' % gp_mat(ker), 'K = matkerint(A);\nprint(#K);\n')]),
    ]
    return result


# --- peers ----------------------------------------------------------------------------------

PACKAGES = {'Singular': ('Singular', 'singular'), 'PARI/GP': ('gp', 'pari-gp'), 'FLINT': (None, 'libflint-dev')}


def flint_present():
    return os.path.exists('/usr/include/flint/fmpz_mat.h')


def ensure_peers(install):
    """The peers that can run; missing ones installed when allowed."""
    present = {}
    for peer, (program, package) in PACKAGES.items():
        found = shutil.which(program) if program else flint_present()
        if not found and install:
            print('installing %s (%s)' % (peer, package))
            subprocess.run(['apt-get', 'install', '-y', package], stdout=subprocess.DEVNULL, check=False)
            found = shutil.which(program) if program else flint_present()
        present[peer] = bool(found)
    return present


def flint_program(scratch):
    exe = os.path.join(scratch, 'core_bench_flint')
    subprocess.run(['cc', '-O2', '-o', exe, os.path.join(HERE, 'core_bench_flint.c'), '-lflint', '-lgmp'],
                   check=True)
    return exe


def command_of(system, script, programs, scratch):
    """The command line and its standard input file for one run."""
    if system == 'FLINT':
        return [programs['FLINT']] + script, None
    path = os.path.join(scratch, '%s.%d.in' % (system.replace('/', ''), abs(hash(script))))
    if not os.path.exists(path):
        with open(path, 'w') as f:
            f.write(script + ('quit;\n' if system == 'Singular' else 'quit\n' if system == 'PARI/GP' else ''))
    if system == 'Singular':
        return ['Singular', '-q', '--no-warn', '--no-rc'], path
    if system == 'PARI/GP':
        return ['gp', '-q', '-f', '-s', '200000000'], path
    return [programs['vemra']], path


def children_time():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(command, stdin_path, cwd):
    """The processor time of one run of command (the runs go one at a time, so the
    children's account grows by this run's alone), and its output."""
    with open(stdin_path or os.devnull) as stdin:
        start = children_time()
        done = subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=cwd)
        elapsed = children_time() - start
    return elapsed, done.stdout.decode(errors='replace')


def measure(systems, runs, programs, scratch):
    """For each (system, setup, step): its setup and full processor times, run by run, and its
    last output.  Each run times every system in turn, setup then full script, so that a
    drift of a shared machine's speed reaches all of them alike."""
    commands, times = [], []
    for system, setup, step in systems:
        full = step if system == 'FLINT' else setup + step
        commands.append((command_of(system, setup, programs, scratch), command_of(system, full, programs, scratch)))
        times.append({'setups': [], 'fulls': [], 'output': ''})
    for _ in range(runs):
        for (setup_cmd, full_cmd), got in zip(commands, times):
            got['setups'].append(timed(*setup_cmd, scratch)[0])
            elapsed, got['output'] = timed(*full_cmd, scratch)
            got['fulls'].append(elapsed)
    return times


def step_of(got):
    """The medians of the setup and of the full script, and their difference."""
    setup, full = statistics.median(got['setups']), statistics.median(got['fulls'])
    return setup, full, full - setup


def ratio_range(ours, theirs):
    """The least and greatest ratio of the steps of the same run."""
    ratios = [(f - s) / (F - S) for s, f, S, F in zip(ours['setups'], ours['fulls'], theirs['setups'], theirs['fulls'])
              if F - S > 0.001]
    return '%.2f-%.2f' % (min(ratios), max(ratios)) if ratios else 'n/a'


def last_result(output):
    lines = [l.strip() for l in output.splitlines() if l.strip() and not l.startswith('--') and 'Bye' not in l]
    return lines[-1][:40] if lines else ''


def default_vemra():
    """build-rel/vemra, the benchmarks' build; where there is no build-rel/, build/vemra, the
    build setup.sh makes."""
    top = os.path.dirname(HERE)
    folder = 'build-rel' if os.path.isdir(os.path.join(top, 'build-rel')) else 'build'
    return os.path.join(top, folder, 'vemra')


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--vemra', default=default_vemra(), help='the program (default: build-rel/vemra, else '
                                                                  'build/vemra)')
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--only', default='', help='comma-separated task names')
    parser.add_argument('--no-install', action='store_true', help='never apt-get a missing peer')
    parser.add_argument('--list', action='store_true', help='list the tasks and stop')
    args = parser.parse_args()
    all_tasks = tasks()
    if args.list:
        for name, what, *_ in all_tasks:
            print('%-10s %s' % (name, what))
        return
    chosen = [t for t in all_tasks if not args.only or t[0] in args.only.split(',')]
    if not os.path.isfile(args.vemra):
        sys.exit('no program %s: build one (setup.sh builds build/vemra) or name it with --vemra' % args.vemra)
    present = ensure_peers(not args.no_install)
    print('peers: ' + ', '.join('%s %s' % (p, 'ran' if ok else 'missing (not run)') for p, ok in present.items()))
    print('times: median processor time of %d runs, the systems alternating run by run; setup = start-up and inputs, '
          'step = full - setup; ratio = our step over the peer\'s, of the medians and (range) run by run'
          % args.runs)
    print('%-10s %-9s %9s %9s %9s %8s %11s  %s' % ('task', 'system', 'setup s', 'full s', 'step s', 'ratio', 'range',
                                                   'result'))
    with tempfile.TemporaryDirectory() as scratch:
        programs = {'vemra': os.path.abspath(args.vemra)}
        if present['FLINT']:
            programs['FLINT'] = flint_program(scratch)
        for name, what, ours_setup, ours_step, peers in chosen:
            peers = [p for p in peers if present[p[0]]]
            times = measure([('vemra', ours_setup, ours_step)] + peers, args.runs, programs, scratch)
            s, f, ours = step_of(times[0])
            print('%-10s %-9s %9.3f %9.3f %9.3f %8s %11s  %s' % (name, 'vemra', s, f, ours, '', '',
                                                               last_result(times[0]['output'])))
            for (peer, _, _), got in zip(peers, times[1:]):
                s, f, theirs = step_of(got)
                ratio = '%.2f' % (ours / theirs) if theirs > 0.001 else 'n/a'
                print('%-10s %-9s %9.3f %9.3f %9.3f %8s %11s  %s' % ('', peer, s, f, theirs, ratio,
                                                                   ratio_range(times[0], got), last_result(got['output'])))
            sys.stdout.flush()


if __name__ == '__main__':
    main()
