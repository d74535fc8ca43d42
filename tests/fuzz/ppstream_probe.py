#!/usr/bin/env python3
"""Power-product streams against a direct enumeration: NewPPStream, NextPP and AvoidLastPP
(called at random points) under DegRevLex, DegLex, weights and ordering matrices whose first
row is positive, with up to four indeterminates. The reference lists the power products by
weighted degree, sorts each degree by the rows of the ordering matrix and drops the multiples
of every power product avoided so far; the stream must give exactly those, in that order.

    ppstream_probe.py VEMRA [COUNT [SEED]]"""

from probe_common import run_vemra, probe_args


def order_rows(c):
    n, w = c["n"], c["weights"]
    if c["order"] == "Ord":
        return c["matrix"]
    first = [1] * n if c["order"] == "DegLex" else w
    if c["order"] == "DegLex":
        return [first] + [[int(i == j) for j in range(n)] for i in range(n - 1)]
    return [first] + [[-int(j == n - 1 - i) for j in range(n)] for i in range(n - 1)]


def of_degree(weights, d):
    """The exponent vectors e with weights . e = d (positive weights)."""
    if not weights:
        return [()] if d == 0 else []
    return [(a,) + rest for a in range(d // weights[0] + 1) for rest in of_degree(weights[1:], d - a * weights[0])]


def reference(c):
    """The stream's answers: each NextPP gives the next power product (or 0), and the
    script's 'avoid' steps add the last one to the avoided set."""
    n, rows = c["n"], order_rows(c)
    key = lambda e: tuple(sum(r[j] * e[j] for j in range(n)) for r in rows)
    avoided, out, last = [], [], None
    degree, pending = 0, []
    for step in c["script"]:
        if step == "avoid":
            if last is not None:
                avoided.append(last)
            continue
        while True:
            # when every indeterminate has an avoided pure power, the power products left
            # all have a degree below the sum of those powers' degrees
            pure = [min((a[j] for a in avoided if all(a[k] == 0 for k in range(n) if k != j)), default=None)
                    for j in range(n)]
            bound = None if None in pure else sum(rows[0][j] * pure[j] for j in range(n))
            while not pending and (bound is None or degree <= bound):
                pending = sorted(of_degree(rows[0], degree), key=key)
                degree += 1
            if not pending:
                out.append(None)
                break
            e = pending.pop(0)
            if any(all(e[j] >= a[j] for j in range(n)) for a in avoided):
                continue
            out.append(e)
            last = e
            break
    return out


def make_case(rng, i):
    n = rng.randint(1, 4)
    order = rng.choice(["DegRevLex", "DegLex", "Weights", "Ord"])
    weights = [rng.randint(1, 3) for _ in range(n)] if order == "Weights" else [1] * n
    c = {"name": "s%d" % i, "n": n, "order": order, "weights": weights}
    if order == "Ord":
        while True:
            m = [[rng.randint(1, 3) for _ in range(n)]] + \
                [[rng.randint(-2, 2) for _ in range(n)] for _ in range(n - 1)]
            if det(m) != 0:
                break
        c["matrix"] = m
    script = []
    for _ in range(rng.randint(5, 40)):
        script.append("avoid" if rng.random() < 0.2 else "next")
    c["script"] = script
    return c


def det(m):
    if len(m) == 1:
        return m[0][0]
    return sum((-1) ** j * m[0][j] * det([row[:j] + row[j + 1:] for row in m[1:]]) for j in range(len(m)))


def vemra_program(cases):
    out = ["Define Dump(P) If P = 0 Then PrintLn \"none\"; Else PrintLn Log(P); EndIf; EndDefine;"]
    for c in cases:
        mod = {"Weights": "Weights(%s)" % ", ".join(map(str, c["weights"])),
               "Ord": "Ord(Mat([%s]))" % ", ".join("[%s]" % ", ".join(map(str, r)) for r in c.get("matrix", []))
               }.get(c["order"], c["order"])
        out.append("Use R ::= Q[x[1..%d]], %s;" % (c["n"], mod))
        out.append('S := NewPPStream(); PrintLn "case %s";' % c["name"])
        out.append(" ".join("AvoidLastPP(S);" if s == "avoid" else "Dump(NextPP(S));" for s in c["script"]))
    return "\n".join(out) + "\n"


def main():
    vemra, count, rng = probe_args(300)
    cases = [make_case(rng, i) for i in range(count)]
    ours = run_vemra(vemra, vemra_program(cases))
    bad = 0
    for c in cases:
        want = ["none" if e is None else "[%s]" % ", ".join(map(str, e)) for e in reference(c)]
        got = ours.get(c["name"])
        if got != want:
            bad += 1
            print("%s %s %s %s script=%s\n   vemra %s\n   want  %s" % (
                c["name"], c["order"], c["weights"], c.get("matrix"), c["script"], got, want))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
