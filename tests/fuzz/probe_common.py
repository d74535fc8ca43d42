"""Shared pieces of the differential probes in this folder (manual runs, not in ctest):
random polynomials, the vemra and Singular runners of the peer tests, and the rational
function arithmetic of Hilbert series. Each probe writes one program for vemra and one for
the peer, with a line 'case NAME' before each case's output, and compares by case."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "transcripts"))
sys.path.insert(0, os.path.join(HERE, "..", "algebra", "data"))
from library_singular import DUMP_POLY, Reader, coeff  # noqa: E402,F401
from hilbert_singular import mul, one_minus, product, trim  # noqa: E402,F401


def run_vemra(vemra, text, timeout=600):
    """vemra's output as a dictionary from each case name to the lines printed after its
    'case NAME' line (the separator lines dropped)."""
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)
    with tempfile.TemporaryDirectory() as scratch:
        try:
            done = subprocess.run([vemra], input=text, text=True, capture_output=True,
                                  cwd=scratch, env=env, timeout=timeout)
            out = done.stdout
        except subprocess.TimeoutExpired as e:
            out = (e.stdout or b"").decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
            out += "\ncase TIMEOUT\n"
    return by_case(out)


def run_vemra_each(vemra, head, cases, program_of, timeout=30):
    """Runs each case in its own vemra process (head, then program_of([case])), so that a
    slow case is reported as 'timeout' without holding up the others."""
    results = {}
    for case in cases:
        got = run_vemra(vemra, head + program_of([case]), timeout=timeout)
        if "TIMEOUT" in got:
            results[case["name"]] = ["timeout"]
        else:
            results.update(got)
    return results


def run_peer(argv, text, timeout=600):
    try:
        done = subprocess.run(argv, input=text, text=True, capture_output=True, timeout=timeout)
        return by_case(done.stdout), done.stderr
    except subprocess.TimeoutExpired:
        return {}, "timeout"


def by_case(out):
    results, current = {}, None
    for line in out.splitlines():
        if line.startswith("case "):
            current = line.split()[1]
            results[current] = []
        elif (current is not None and line and not line.startswith("----") and line != "-- Bye"
              and not line.startswith("-- WARNING") and not line.startswith("-- GBasis")):
            results[current].append(line)
    return results


def random_poly(rng, n, char, maxdeg, nterms, homog_degree=None, weights=None):
    """A dictionary from exponent tuples to integer coefficients (residues for char > 0)."""
    weights = weights or [1] * n
    terms = {}
    for _ in range(nterms):
        e = [0] * n
        if homog_degree is None:
            for _ in range(rng.randint(0, maxdeg)):
                e[rng.randrange(n)] += 1
        else:
            left, tries = homog_degree, 0
            while left > 0 and tries < 50:
                i = rng.randrange(n)
                tries += 1
                if weights[i] <= left:
                    e[i] += 1
                    left -= weights[i]
            if left:
                continue
        c = rng.randint(-9, 9) if char == 0 else rng.randint(1, char - 1)
        if c:
            terms[tuple(e)] = c
    return terms


def vemra_poly(poly, names):
    parts = []
    for e, c in poly.items():
        mono = "*".join("%s^%d" % (names[i], a) for i, a in enumerate(e) if a)
        parts.append("(%s)%s" % (c, ("*" + mono) if mono else ""))
    return " + ".join(parts) if parts else "0"


def singular_poly(poly, names):
    parts = []
    for e, c in poly.items():
        mono = "*".join("%s^%d" % (names[i], a) for i, a in enumerate(e) if a)
        parts.append("(%s)%s" % (c, ("*" + mono) if mono else ""))
    return "+".join(parts) if parts else "0"


def names_of(n):
    return ["x[%d]" % (i + 1) for i in range(n)]


def singular_names(n):
    return ["x(%d)" % (i + 1) for i in range(n)]


# --- polynomials in t as coefficient lists, constant first ---

def same_series(num1, w1, num2, w2):
    """num1 / prod(1 - t^w1) == num2 / prod(1 - t^w2) (cross-multiplied)."""
    return trim(mul(num1, product(w2))) == trim(mul(num2, product(w1)))


def divide_out_one_minus_t(num):
    """(q, k): num = (1 - t)^k q with q(1) != 0, or k as far as it goes when num is zero."""
    num = list(num)
    k = 0
    while any(num) and sum(num) == 0:
        q, acc = [], 0
        for a in num[:-1]:
            acc += a
            q.append(acc)
        num, k = q, k + 1
    return num, k


def probe_args(default_count):
    """The command line every probe takes, VEMRA [COUNT [SEED]]: vemra's absolute path, the
    number of cases and a random generator seeded with SEED (1 by default)."""
    import random
    vemra = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else default_count
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    return vemra, count, rng


def run_singular(text, timeout=600):
    """Singular's output by case, as run_peer gives it; what Singular wrote on its error
    stream is shown, since a probe whose peer failed would otherwise report every case."""
    theirs, err = run_peer(["Singular", "-q"], text, timeout)
    if err:
        print("Singular:", err[:2000])
    return theirs
