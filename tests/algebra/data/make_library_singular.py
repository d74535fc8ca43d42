#!/usr/bin/env python3
"""Writes library_singular.txt: fixed-seed random ideals I (2 to 4 generators of degree at
most 3 in 3 or 4 indeterminates) and J (1 or 2 generators of degree 1 or 2, no constant
term), over Q and Z/(32003), DegRevLex, with what Singular computes for the package
library's ideal functions: reduced Groebner bases (std with option(redSB), every element
monic) of I, of intersect(I, J), quotient(I, J), sat(I, J) and eliminate(I, X) for a
random set X of indeterminates; dim, mult and the first Hilbert series numerator
(hilb(std(I), 1)) of R/I.
The test tests/transcripts/library_singular.py feeds the same ideals to vemra.

Each case:  case NAME CHAR NVARS NGENS NJ ELIM   (CHAR 0 for Q, else the prime p;
            indeterminates a, b, c, d in that order; ELIM the eliminated ones, e.g. "ac")
then the NGENS generators of I and the NJ generators of J, then the results, each a line
'basis KIND K' (KIND gb, intersection, colon, saturation or elim) followed by K
polynomials (monic, in Singular's order), then the lines 'dim D', 'mult M' and
'hilb C0 C1 ... Cn' (the numerator over (1-t)^NVARS, by increasing degree).
A polynomial is a line 'poly K' followed by K lines 'COEFF E1 ... En'.
"""
import random
import subprocess

from make_gb_singular import DUMP as DUMP_POLY, NAMES, P, random_poly, singular_text

random.seed(20261212)
CASES_PER_FIELD = 50


DUMP = 'LIB "elim.lib";\n' + DUMP_POLY + r'''
proc dumpbasis(string kind, ideal g) {
  g = std(g);
  int m; int k = 0;
  for (m = 1; m <= size(g); m++) { if (g[m] != 0) { k++; } }
  print("basis " + kind + " " + string(k));
  for (m = 1; m <= size(g); m++) { if (g[m] != 0) { dumppoly(g[m] / leadcoef(g[m])); } }
}
'''


def run_case(char, nvars, gens, jgens, elim):
    vars_ = ",".join(NAMES[:nvars])
    product = "*".join(elim)
    script = [DUMP, "ring r=%d,(%s),dp;" % (char, vars_), "option(redSB);",
              "ideal i = " + ",".join(singular_text(g, nvars) for g in gens) + ";",
              "ideal j = " + ",".join(singular_text(g, nvars) for g in jgens) + ";",
              'dumpbasis("gb", i);',
              'dumpbasis("intersection", intersect(i, j));',
              'dumpbasis("colon", quotient(i, j));',
              'list s = sat(i, j); dumpbasis("saturation", s[1]);',
              'dumpbasis("elim", eliminate(i, %s));' % product,
              "ideal g = std(i);",
              'print("dim " + string(dim(g)));',
              'print("mult " + string(mult(g)));',
              'intvec h = hilb(g, 1); string t = "hilb";',
              "int m; for (m = 1; m <= size(h); m++) { t = t + \" \" + string(h[m]); }",
              "print(t);",
              "quit;"]
    out = subprocess.run(["Singular", "-q"], input="\n".join(script), text=True,
                         capture_output=True, check=True).stdout
    lines = out.strip().splitlines()
    # hilb's vector ends in an extra entry: keep the numerator's coefficients only.
    words = lines[-1].split()
    coeffs = words[1:]
    while coeffs and coeffs[-1] == "0":
        coeffs.pop()
    lines[-1] = " ".join(["hilb"] + coeffs)
    return lines


def poly_lines(poly):
    lines = ["poly %d" % len(poly)]
    for e, c in poly.items():
        lines.append("%d %s" % (c, " ".join(map(str, e))))
    return lines


def main():
    lines = []
    k = 0
    for char in (0, P):
        for _ in range(CASES_PER_FIELD):
            nvars = random.randint(3, 4)
            ngens = random.randint(2, 4)
            nj = random.randint(1, 2)
            gens = [random_poly(nvars, char, 3, random.randint(1, 4)) for _ in range(ngens)]
            jgens = [random_poly(nvars, char, 2, random.randint(1, 2), False) for _ in range(nj)]
            elim = sorted(random.sample(NAMES[:nvars], random.randint(1, nvars - 1)))
            k += 1
            lines.append("case l%d %d %d %d %d %s" % (k, char, nvars, ngens, nj, "".join(elim)))
            for g in gens + jgens:
                lines.extend(poly_lines(g))
            lines.extend(run_case(char, nvars, gens, jgens, elim))
    with open("library_singular.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
