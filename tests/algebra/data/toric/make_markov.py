#!/usr/bin/env python3
"""Expected data of the toric tests: minimal Markov bases computed by 4ti2-markov.

Writes markov.txt beside this script. Each instance is a block
    instance NAME ROWS COLS
    ROWS lines of the matrix
    markov COUNT
    COUNT lines, one basis vector each
The instances: four matrices of the shared benchmark inputs, the twisted cubic and 30
random matrices (fixed seed) whose first row is all ones.
Run: python3 make_markov.py [path of the shared bench-inputs/toric folder]
"""
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '../../../../../../shared/bench-inputs/toric')


def read_mat(path):
    with open(path) as f:
        nums = [int(x) for x in f.read().split()]
    r, c = nums[0], nums[1]
    return [nums[2 + i * c: 2 + (i + 1) * c] for i in range(r)]


def markov(matrix):
    with tempfile.TemporaryDirectory() as d:
        base = os.path.join(d, 'p')
        with open(base + '.mat', 'w') as f:
            f.write(f'{len(matrix)} {len(matrix[0])}\n')
            for row in matrix:
                f.write(' '.join(map(str, row)) + '\n')
        subprocess.run(['4ti2-markov', '-q', base], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        nums = [int(x) for x in open(base + '.mar').read().split()]
    r, c = nums[0], nums[1]
    return [nums[2 + i * c: 2 + (i + 1) * c] for i in range(r)]


def main():
    instances = []
    for name in ['rnc20', 'mcurve', 'rand4x10', 'nt333']:
        instances.append((name, read_mat(os.path.join(SHARED, name + '.mat'))))
    instances.append(('cubic', [[3, 2, 1, 0], [0, 1, 2, 3]]))
    rng = random.Random(20261212)
    for k in range(30):
        rows, cols = rng.randint(2, 3), rng.randint(4, 7)
        m = [[1] * cols] + [[rng.randint(0, 4) for _ in range(cols)] for _ in range(rows - 1)]
        instances.append((f'random{k}', m))
    with open(os.path.join(HERE, 'markov.txt'), 'w') as out:
        for name, m in instances:
            basis = markov(m)
            out.write(f'instance {name} {len(m)} {len(m[0])}\n')
            for row in m:
                out.write(' '.join(map(str, row)) + '\n')
            out.write(f'markov {len(basis)}\n')
            for v in basis:
                out.write(' '.join(map(str, v)) + '\n')


main()
