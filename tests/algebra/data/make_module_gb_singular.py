#!/usr/bin/env python3
"""Writes module_gb_singular.txt: fixed-seed random ideals and submodules of free modules
(2 to 4 indeterminates x[1..n], ranks 1 to 3, over Q and Z/(32003)) under term orderings
that gb_singular.txt leaves out (elimination and matrix orderings, weights first) and
under Lex, DegLex and DegRevLex for modules, with ToPos or PosTo, and what Singular
computes: the reduced Groebner basis (std with option(redSB) and option(redTail), every
element divided by its leading coefficient) and the normal forms (reduce) of two probes,
one in the module and one at random.

Each case:  case NAME CHAR NVARS RANK NGENS ORDER MODORDER
            (RANK 0 for an ideal; ORDER lex, deglex, degrevlex, elim or mat; MODORDER
            topos or posto, which Singular writes (ORDER, c) and (c, ORDER): the first
            component is the largest in both)
  matrix, then NVARS rows of the ordering's matrix (every case: Singular gets M(...))
  NGENS generators
  basis K, then K elements
  probe, an element, then nf and its normal form (twice)
An element of an ideal is a polynomial, of a module 'vec RANK' and RANK polynomials; a
polynomial is a line 'poly K' followed by K lines 'COEFF E1 ... En'.
Run with Singular installed:  python3 make_module_gb_singular.py > module_gb_singular.txt
"""
import random
import subprocess

random.seed(20261216)
P = 32003
ORDERS = ["elim", "mat", "lex", "deglex", "degrevlex"]

# Singular prints a polynomial as "poly K" and K lines "COEFF E1 ... En".
DUMP_POLY = r'''
proc dumppoly(poly f) {
  int k; intvec v; int n = nvars(basering);
  print("poly " + string(size(f)));
  for (k = 1; k <= size(f); k++) {
    v = leadexp(f[k]);
    string s = string(leadcoef(f[k]));
    for (int i = 1; i <= n; i++) { s = s + " " + string(v[i]); }
    print(s);
    kill i; kill s;
  }
}
'''

DUMP = r'''
option(redSB); option(redTail);
''' + DUMP_POLY + r'''proc dumpvec(vector v, int rk) {
  if (rk == 0) { dumppoly(v[1]); return(); }
  print("vec " + string(rk));
  for (int j = 1; j <= rk; j++) { dumppoly(v[j]); }
}
proc dumpbasis(module G, int rk) {
  G = simplify(G, 1 + 2);
  print("basis " + string(size(G)));
  for (int k = 1; k <= size(G); k++) { dumpvec(G[k], rk); }
}
'''


def matrix_of(order, n):
    """The ordering as a matrix of integer rows, the first row positive."""
    revlex = [[-1 if j == n - 1 - i else 0 for j in range(n)] for i in range(n - 1)]
    if order == "lex":
        return [[1 if j == i else 0 for j in range(n)] for i in range(n)]
    if order == "deglex":
        return [[1] * n] + [[1 if j == i else 0 for j in range(n)] for i in range(n - 1)]
    if order == "degrevlex":
        return [[1] * n] + revlex
    if order == "elim":
        # x[1] first, then DegRevLex on the others, as Elim(x[1]) makes it
        rest = [[0] + [1] * (n - 1)] + [[0] + [-1 if j == n - 2 - i else 0 for j in range(n - 1)]
                                        for i in range(n - 2)]
        return [[1] + [0] * (n - 1)] + rest
    first = [random.randint(1, 4) for _ in range(n)]
    if random.random() < 0.5:
        return [first] + revlex
    return [first] + [[1 if j == i else 0 for j in range(n)] for i in range(n - 1)]


def random_poly(n, char, maxdeg, nterms):
    terms = {}
    for _ in range(nterms):
        e = [0] * n
        for _ in range(random.randint(0, maxdeg)):
            e[random.randrange(n)] += 1
        c = random.randint(-9, 9) if char == 0 else random.randint(1, P - 1)
        if c:
            terms[tuple(e)] = c
    return terms


def random_element(n, rank, char, maxdeg, nterms):
    if rank == 0:
        return random_poly(n, char, maxdeg, nterms)
    return [random_poly(n, char, maxdeg, nterms) if random.random() < 0.7 else {} for _ in range(rank)]


def singular_poly(poly):
    parts = []
    for e, c in poly.items():
        mono = "*".join("x(%d)^%d" % (i + 1, a) for i, a in enumerate(e) if a)
        parts.append("(%s)%s" % (c, ("*" + mono) if mono else ""))
    return "+".join(parts) if parts else "0"


def singular_element(x, rank):
    if rank == 0:
        return "[%s]" % singular_poly(x)
    return "[%s]" % ",".join(singular_poly(p) for p in x)


def dump_poly(poly):
    lines = ["poly %d" % len(poly)]
    for e, c in sorted(poly.items()):
        lines.append("%s %s" % (c, " ".join(map(str, e))))
    return lines


def dump_element(x, rank):
    if rank == 0:
        return dump_poly(x)
    out = ["vec %d" % rank]
    for p in x:
        out += dump_poly(p)
    return out


def random_case(index):
    n = random.randint(2, 4)
    char = random.choice([0, P])
    rank = 0 if index % 3 == 0 else random.randint(1, 3)
    order = ORDERS[index % len(ORDERS)]
    if rank == 0 and order in ("lex", "deglex", "degrevlex"):
        order = random.choice(["elim", "mat"])
    modorder = random.choice(["topos", "posto"]) if rank else "topos"
    gens = []
    while len(gens) < random.randint(1, 4) or not any(gens):
        g = random_element(n, rank, char, 3 if n < 4 else 2, random.randint(1, 3))
        if g and (rank == 0 or any(g)):
            gens.append(g)
    # a member: a combination of the generators; and a random element
    member = None
    for g in gens:
        f = random_poly(n, char, 1, 2)
        if rank == 0:
            term = {}
            for e1, c1 in f.items():
                for e2, c2 in g.items():
                    e = tuple(a + b for a, b in zip(e1, e2))
                    term[e] = term.get(e, 0) + c1 * c2
            member = term if member is None else {e: member.get(e, 0) + term.get(e, 0)
                                                  for e in set(member) | set(term)}
        else:
            term = []
            for p in g:
                q = {}
                for e1, c1 in f.items():
                    for e2, c2 in p.items():
                        e = tuple(a + b for a, b in zip(e1, e2))
                        q[e] = q.get(e, 0) + c1 * c2
                term.append(q)
            member = term if member is None else [
                {e: a.get(e, 0) + b.get(e, 0) for e in set(a) | set(b)} for a, b in zip(member, term)]
    clean = lambda p: {e: (c % P if char else c) for e, c in p.items() if (c % P if char else c)}
    member = clean(member) if rank == 0 else [clean(p) for p in member]
    outsider = random_element(n, rank, char, 3, 3)
    return {"name": "m%d" % index, "char": char, "n": n, "rank": rank, "order": order,
            "modorder": modorder, "matrix": matrix_of(order, n), "gens": gens,
            "probes": [member, outsider]}


def singular_script(case):
    n, rank = case["n"], case["rank"]
    mat = "M(%s)" % ",".join(str(x) for row in case["matrix"] for x in row)
    order = "(c,%s)" % mat if case["modorder"] == "posto" else "(%s,c)" % mat
    s = ["ring r=%d,(x(1..%d)),%s;" % (case["char"], n, order)]
    s.append("module M = %s;" % ",".join(singular_element(g, rank) for g in case["gens"]))
    s.append("module G = std(M);")
    s.append("dumpbasis(G, %d);" % rank)
    for k, x in enumerate(case["probes"]):
        s.append('print("probe");')
        s.append("vector q%d = %s;" % (k, singular_element(x, rank)))
        s.append("dumpvec(q%d, %d);" % (k, rank))
        s.append('print("nf");')
        s.append("dumpvec(reduce(q%d, G), %d);" % (k, rank))
    s.append("kill r;")
    return "\n".join(s)


def run_singular(script):
    """Singular's output for the script, as a dictionary from each case name to the lines
    printed after its "case NAME" line. Any error of Singular's stops the run."""
    done = subprocess.run(["Singular", "-q"], input="\n".join(script), text=True,
                          capture_output=True, check=True)
    errors = [l for l in done.stdout.splitlines() if l.lstrip().startswith("?")]
    if done.stderr or errors:
        raise SystemExit("Singular: " + done.stderr[:2000] + "\n".join(errors[:20]))
    results, current = {}, None
    for line in done.stdout.splitlines():
        if line.startswith("case "):
            current = line.split()[1]
            results[current] = []
        elif current:
            results[current].append(line)
    return results


def main():
    cases = [random_case(i) for i in range(1, 181)]
    script = [DUMP]
    for c in cases:
        script.append('print("case %s");' % c["name"])
        script.append(singular_script(c))
    script.append("quit;")
    results = run_singular(script)
    print("# Reduced Groebner bases and normal forms by Singular of random ideals and modules")
    print("# under elimination, matrix and module orderings; written by make_module_gb_singular.py,")
    print("# which says the format.")
    for c in cases:
        print("case %s %d %d %d %d %s %s" % (c["name"], c["char"], c["n"], c["rank"], len(c["gens"]),
                                             c["order"], c["modorder"]))
        print("matrix")
        for row in c["matrix"]:
            print(" ".join(map(str, row)))
        for g in c["gens"]:
            print("\n".join(dump_element(g, c["rank"])))
        res = results[c["name"]]
        assert res and res[0].startswith("basis"), (c["name"], res[:3])
        print("\n".join(res))


if __name__ == "__main__":
    main()
