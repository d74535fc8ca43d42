#!/usr/bin/env python3
"""Writes det_elimination.vem: Det of random polynomial matrices (1 x 1 to 6 x 6, over Q, Z
and Z/(101)) against a cofactor expansion written in the language, value and Type.

    make_det_elimination.py > det_elimination.vem

The entries mix non-zero polynomials, polynomial zeros (x - x), constant polynomials, INT
zeros, machine and big INTs and (over Q) rationals; some matrices are made singular (a
repeated row, a combination of rows, a zero column) and some have only constant entries
(over Q and Z/(101): over Z the exact integer route takes them first), or polynomials only where the expansion never multiplies them. Seeded: the same file
every run."""
import random

RINGS = [("Q[x,y]", "Q"), ("Z[x,y]", "Z"), ("Z/(101)[x,y]", "P")]


def monomial(rng):
    e1, e2 = rng.randint(0, 2), rng.randint(0, 2)
    parts = (["x^%d" % e1] if e1 else []) + (["y^%d" % e2] if e2 else [])
    return "*".join(parts) or "1"


def coefficient(rng, field):
    c = rng.choice([1, -1, 2, -3, 5, 7, 12, -40])
    if field == "Q" and rng.random() < 0.3:
        return "%d/%d" % (c, rng.choice([2, 3, 7]))
    return str(c)


def entry(rng, field):
    roll = rng.random()
    if roll < 0.12:
        return "0"
    if roll < 0.18:
        return "x - x"
    if roll < 0.26:
        return coefficient(rng, field)
    if roll < 0.30:
        return rng.choice(["2^40", "-3^25"])
    if roll < 0.34:
        return "Poly(%s)" % coefficient(rng, field)
    terms = [coefficient(rng, field) + "*" + monomial(rng) for _ in range(rng.randint(1, 3))]
    return "(" + " + ".join(terms) + ")"


def matrix(rng, n, field, shape):
    rows = [[entry(rng, field) for _ in range(n)] for _ in range(n)]
    if shape == "repeated row" and n >= 2:
        rows[n - 1] = list(rows[0])
    elif shape == "combination" and n >= 3:
        rows[1] = ["(%s) + 2*(%s)" % (a, b) for a, b in zip(rows[0], rows[2])]
    elif shape == "zero column" and n >= 2:
        for r in rows:
            r[n // 2] = rng.choice(["0", "x - x"])
    elif shape == "constants":
        rows = [[rng.choice(["0", "Poly(%s)" % coefficient(rng, field), coefficient(rng, field)])
                 for _ in range(n)] for _ in range(n)]
    elif shape == "unused polynomials" and n >= 2:
        # the last row is zero but for its first entry, whose minor has a zero column:
        # the polynomials elsewhere are never multiplied
        rows[n - 1] = ["3"] + ["0"] * (n - 1)
        for r in rows[:n - 1]:
            r[1] = "0"
    return rows


HEAD = """-- Det (elimination for polynomial matrices) against the cofactor expansion along the last
-- row written here: same value, same Type. Made by make_det_elimination.py.
Define Sub(M, J)
  N := Len(M);
  Return Mat([[M[I][K] | K In 1..N And K <> J] | I In 1..(N - 1)]);
EndDefine;
Define CofDet(M)
  N := Len(M);
  If N = 1 Then Return M[1][1]; EndIf;
  Started := False;
  For I := 1 To N Do
    A := M[N][I];
    If IsZero(A) Then
      If Not Started Then P := A; Started := True; EndIf;
    Else
      C := CofDet(Sub(M, I));
      If Mod(N + I, 2) <> 0 Then C := -C; EndIf;
      If Started Then P := P + C * A; Else P := C * A; Started := True; EndIf;
    EndIf;
  EndFor;
  Return P;
EndDefine;
Define Check(Name, M)
  D := Det(M); E := CofDet(M);
  PrintLn Name, ": ", D = E And Type(D) = Type(E), " ", Type(D);
EndDefine;"""


def main():
    rng = random.Random(20261213)
    out = [HEAD]
    shapes = ["random", "random", "repeated row", "combination", "zero column", "constants",
              "unused polynomials"]
    for ring, field in RINGS:
        out.append("Use %s;" % ring)
        for n in range(1, 7):
            for shape in shapes:
                if n == 6 and shape == "random" and field != "Q":
                    continue
                if shape == "constants" and field == "Z":
                    continue   # the exact integer route takes constant polynomials over Z
                m = matrix(rng, n, field, shape)
                text = "Mat([" + ", ".join("[" + ", ".join(r) + "]" for r in m) + "])"
                out.append('Check("%s %dx%d %s", %s);' % (field, n, n, shape, text))
    out.append('-- the determinant itself, for one of each ring')
    out.append('Use Q[x,y]; Det(Mat([[x + 1/2, y, 0], [x - x, x*y, 3], [2, y^2, x]]));')
    out.append('Use Z[x,y]; Det(Mat([[x + 2, y, 0], [x - x, x*y, 3], [2, y^2, x]]));')
    out.append('Use Z/(101)[x,y]; Det(Mat([[x + 2, y, 0], [x - x, 100*x*y, 3], [2, y^2, x]]));')
    print("\n".join(out))


if __name__ == "__main__":
    main()
