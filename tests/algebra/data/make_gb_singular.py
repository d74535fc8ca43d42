#!/usr/bin/env python3
"""Writes gb_singular.txt: fixed-seed random ideals with their reduced Groebner bases,
computed by Singular (std with option(redSB), every element monic), that the Groebner
tests compare against.

Each case:  case NAME CHAR ORDER NVARS NGENS   (CHAR 0 for Q, else the prime p;
            ORDER lex, deglex or degrevlex; indeterminates a, b, c, d in that order)
then NGENS generators, the reduced basis ('basis K' then K polynomials, in any order),
and two membership probes ('probe 0|1' then a polynomial: 1 when it lies in the ideal).
A polynomial is a line 'poly K' followed by K lines 'COEFF E1 ... En'.
"""
import random
import subprocess

random.seed(20261213)
P = 32003
SINGULAR_ORDER = {"lex": "lp", "deglex": "Dp", "degrevlex": "dp"}
NAMES = "abcd"


def random_poly(nvars, char, maxdeg, nterms, constants=True):
    terms = {}
    for _ in range(nterms):
        d = random.randint(1, maxdeg) if random.random() < 0.9 or not constants else 0
        e = [0] * nvars
        for _ in range(d):
            e[random.randrange(nvars)] += 1
        c = random.randint(-9, 9) if char == 0 else random.randint(1, P - 1)
        if c != 0:
            terms[tuple(e)] = c
    if not terms:
        terms[tuple([1] + [0] * (nvars - 1))] = 1
    return terms


def singular_text(poly, nvars):
    parts = []
    for e, c in poly.items():
        mono = "*".join("%s^%d" % (NAMES[i], e[i]) for i in range(nvars) if e[i])
        parts.append("(%d)%s" % (c, ("*" + mono) if mono else ""))
    return "+".join(parts) if parts else "0"


DUMP = r'''
proc dumppoly(poly f) {
  int k; intvec v; int n = nvars(basering);
  string s = "poly " + string(size(f));
  print(s);
  for (k = 1; k <= size(f); k++) {
    v = leadexp(f[k]);
    s = string(leadcoef(f[k]));
    for (int i = 1; i <= n; i++) { s = s + " " + string(v[i]); }
    print(s);
    kill i;
  }
}
'''


def run_case(name, char, order, nvars, gens, probes):
    vars_ = ",".join(NAMES[:nvars])
    script = [DUMP, "ring r=%d,(%s),%s;" % (char, vars_, SINGULAR_ORDER[order]),
              "option(redSB);",
              "ideal i = " + ",".join(singular_text(g, nvars) for g in gens) + ";",
              "ideal j = std(i);",
              'print("basis " + string(size(j)));',
              "int m; for (m = 1; m <= size(j); m++) { dumppoly(j[m] / leadcoef(j[m])); }"]
    for k, p in enumerate(probes):
        script.append("poly q%d = %s;" % (k, p))
        script.append('print("probe " + string(reduce(q%d, j) == 0));' % k)
        script.append("dumppoly(q%d);" % k)
    script.append("quit;")
    out = subprocess.run(["Singular", "-q"], input="\n".join(script), text=True,
                         capture_output=True, check=True).stdout
    return out.strip().splitlines()


def main():
    lines = []
    k = 0
    for char in (0, P):
        for order in ("degrevlex", "deglex", "lex"):
            for _ in range(34 if order != "lex" else 32):
                nvars = random.randint(2, 4)
                ngens = random.randint(2, 4)
                gens = [random_poly(nvars, char, 3, random.randint(1, 4)) for _ in range(ngens)]
                member = " + ".join("(%s)*(%s)" % (singular_text(random_poly(nvars, char, 2, 2), nvars),
                                                    singular_text(g, nvars)) for g in gens)
                outsider = singular_text(random_poly(nvars, char, 3, 3), nvars)
                k += 1
                name = "g%d" % k
                result = run_case(name, char, order, nvars, gens, [member, outsider])
                lines.append("case %s %d %s %d %d" % (name, char, order, nvars, ngens))
                for g in gens:
                    lines.append("poly %d" % len(g))
                    for e, c in g.items():
                        lines.append("%d %s" % (c, " ".join(map(str, e))))
                lines.extend(result)
    with open("gb_singular.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
