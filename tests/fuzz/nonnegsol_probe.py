#!/usr/bin/env python3
"""NonNegSol against a brute-force search: small random non-negative matrices (zero rows,
zero columns, one row or column, repeated columns) and right-hand sides (zero, reachable
and unreachable). The answer must be the lexicographically first non-negative solution,
or the empty list when there is none.

    nonnegsol_probe.py VEMRA [COUNT [SEED]]"""

from probe_common import run_vemra, probe_args


def lex_first(A, b):
    m, n = len(A), len(A[0])

    def bound(i, rest):
        col = [A[r][i] for r in range(m)]
        if not any(col):
            return 0     # a zero column: its entry is 0 in the first solution
        return min(rest[r] // col[r] for r in range(m) if col[r])

    def search(i, rest):
        if i == n:
            return [] if not any(rest) else None
        for v in range(bound(i, rest) + 1):
            left = [rest[r] - v * A[r][i] for r in range(m)]
            tail = search(i + 1, left)
            if tail is not None:
                return [v] + tail
        return None
    return search(0, list(b))


def make_case(rng, i):
    m, n = rng.randint(1, 3), rng.randint(1, 5)
    A = [[rng.choice([0, 0, 1, 2, 3, 5, 7]) for _ in range(n)] for _ in range(m)]
    if rng.random() < 0.5:
        x = [rng.randint(0, 3) for _ in range(n)]
        b = [sum(A[r][j] * x[j] for j in range(n)) for r in range(m)]
    else:
        b = [rng.randint(0, 15) for _ in range(m)]
    return {"name": "n%d" % i, "A": A, "b": b}


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    text = []
    for c in cases:
        text += ['PrintLn "case %s";' % c["name"], "NonNegSol(%s, %s);" % (c["A"], c["b"])]
    ours = run_vemra(vemra, "\n".join(text) + "\n")
    bad = 0
    for c in cases:
        want = lex_first(c["A"], c["b"])
        want_text = str(want if want is not None else []).replace("[]", "[ ]")
        got = " ".join(ours.get(c["name"], []))
        if got != want_text:
            bad += 1
            print("%s: NonNegSol(%s, %s) gave %s, want %s" % (c["name"], c["A"], c["b"], got, want_text))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
