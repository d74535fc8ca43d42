#!/usr/bin/env python3
"""Writes poly_products.txt: products and powers of fixed-seed random polynomials,
computed with SymPy, that the polynomial tests compare against term by term.

Each case:  case NAME CHAR ORDER NVARS OP [N]   (CHAR 0 for Q, else the prime p;
            ORDER lex or degrevlex; OP mul (f*g) or pow (f^N))
then the polynomials f, (g,) result, each as a line 'poly K' followed by K lines
'COEFF E1 ... En' in decreasing term order (Q coefficients as p/q, Z/(p) ones in 0..p-1).
"""
import random
from sympy import symbols, Poly, QQ, GF, Rational

random.seed(20261212)
P = 32003
SYMPY_ORDER = {"lex": "lex", "degrevlex": "grevlex"}

def random_poly(gens, domain_char, nterms, maxdeg):
    n = len(gens)
    expr = 0
    for _ in range(nterms):
        mono = 1
        for x in gens:
            mono *= x ** random.randint(0, maxdeg)
        if domain_char == 0:
            c = Rational(random.randint(-50, 50), random.randint(1, 7))
        else:
            c = random.randint(0, P - 1)
        expr += c * mono
    return expr

def to_poly(expr, gens, domain_char):
    dom = QQ if domain_char == 0 else GF(P, symmetric=False)
    return Poly(expr, *gens, domain=dom)

def dump(out, p, order, domain_char):
    terms = [t for t in p.terms(order=SYMPY_ORDER[order]) if t[1] != 0]
    out.append("poly %d" % len(terms))
    for mono, c in terms:
        if domain_char == 0:
            c = QQ.to_sympy(c)
            text = str(c)
        else:
            text = str(int(c) % P)
        out.append(text + " " + " ".join(str(e) for e in mono))

def main():
    out = []
    k = 0
    for domain_char in (0, P):
        for order in ("degrevlex", "lex"):
            for n in (3, 4, 5, 6):
                gens = symbols("x1:%d" % (n + 1))
                for op in ("mul", "pow"):
                    k += 1
                    f = to_poly(random_poly(gens, domain_char, random.randint(3, 9), 3), gens, domain_char)
                    if op == "mul":
                        g = to_poly(random_poly(gens, domain_char, random.randint(3, 9), 3), gens, domain_char)
                        out.append("case c%d %d %s %d mul" % (k, domain_char, order, n))
                        dump(out, f, order, domain_char)
                        dump(out, g, order, domain_char)
                        dump(out, f * g, order, domain_char)
                    else:
                        e = random.randint(2, 5)
                        out.append("case c%d %d %s %d pow %d" % (k, domain_char, order, n, e))
                        dump(out, f, order, domain_char)
                        dump(out, f ** e, order, domain_char)
    open("poly_products.txt", "w").write("\n".join(out) + "\n")

main()
