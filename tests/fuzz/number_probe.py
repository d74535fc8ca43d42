#!/usr/bin/env python3
"""Integers, rationals and residues against Python's exact arithmetic: sums, products,
quotients, Div and Mod (Euclidean), powers with negative exponents, Num and Den, the order and
equality of big values, Fact, Isqrt, Iroot, Mod2Rat (brute force on small moduli), GCD of
integers, and ZMOD arithmetic up to the largest modulus (32767), with operands at the machine
word's edges (2^31 - 1, -2^31) and far beyond. Machine INTs come from Deg(x^N).

    number_probe.py VEMRA [COUNT [SEED]]"""
import math
from fractions import Fraction

from probe_common import run_vemra, probe_args

EDGES = [0, 1, -1, 2, -2, 46340, 46341, 65535, 65536, 2**31 - 1, -2**31, 2**31, -2**31 - 1,
         2**32, 2**63 - 1, -2**63, 2**64, 10**30, -10**30 + 7]


def integer(rng):
    r = rng.random()
    if r < 0.35:
        return rng.choice(EDGES)
    if r < 0.7:
        return rng.randint(-50, 50)
    return rng.randint(-10**rng.randint(5, 40), 10**rng.randint(5, 40))


def rational(rng):
    if rng.random() < 0.4:
        return Fraction(integer(rng))
    d = 0
    while d == 0:
        d = integer(rng)
    return Fraction(integer(rng), d)


def lit(v):
    """vemra text of an integer or rational; a machine INT when small and flagged."""
    v = Fraction(v)
    if v.denominator == 1:
        return "(%d)" % v.numerator
    return "(%d/%d)" % (v.numerator, v.denominator)


def machine(n):
    """A machine INT of value n (0 <= n < 2^31) made by Deg; a negative value negated after."""
    if 0 <= n < 2**31:
        return "Deg(x^%d)" % n
    if -2**31 < n < 0:
        return "(-Deg(x^%d))" % -n
    return lit(n)


def show(v):
    v = Fraction(v)
    return str(v.numerator) if v.denominator == 1 else "%d/%d" % (v.numerator, v.denominator)


def euclid(a, b):
    r = a % abs(b)
    return (a - r) // b, r


def iroot(n, k):
    neg = n < 0
    n = abs(n)
    lo, hi = 0, 1
    while hi ** k <= n:
        hi *= 2
    while lo < hi - 1:
        mid = (lo + hi) // 2
        if mid ** k <= n:
            lo = mid
        else:
            hi = mid
    return -lo if neg else lo


def mod2rat(r, m, b):
    if 2 * b >= m:
        return 0
    for q in range(1, b + 1):
        if math.gcd(q, m) != 1:
            continue
        p = r * q % m
        if p > m // 2:
            p -= m
        if 2 * abs(p) * b < m:
            return Fraction(p, q)
    return 0


def cases(rng, count):
    out = []
    for i in range(count):
        name = "n%d" % i
        kind = rng.choice(["arith", "arith", "divmod", "power", "compare", "numden", "fact",
                           "root", "mod2rat", "gcd", "zmod", "zmod", "machine"])
        if kind == "arith":
            a, b = rational(rng), rational(rng)
            exprs = ["%s + %s" % (lit(a), lit(b)), "%s - %s" % (lit(a), lit(b)),
                     "%s * %s" % (lit(a), lit(b))]
            want = [show(a + b), show(a - b), show(a * b)]
            if b:
                exprs.append("%s / %s" % (lit(a), lit(b)))
                want.append(show(a / b))
        elif kind == "divmod":
            a, b = integer(rng), integer(rng) or 3
            q, r = euclid(a, b)
            exprs = ["Div(%s, %s)" % (lit(a), lit(b)), "Mod(%s, %s)" % (lit(a), lit(b))]
            want = [show(q), show(r)]
        elif kind == "power":
            a = rational(rng) if rng.random() < 0.5 else Fraction(rng.randint(-12, 12))
            e = rng.randint(-6, 40) if abs(a) < 100 else rng.randint(-3, 5)
            exprs = ["%s^(%d)" % (lit(a), e)]
            want = ["ERROR" if (a == 0 and e < 0) else show(a ** e)]
        elif kind == "compare":
            a = rational(rng)
            b = a if rng.random() < 0.2 else rational(rng)
            exprs = ["%s < %s" % (lit(a), lit(b)), "%s <= %s" % (lit(a), lit(b)),
                     "%s = %s" % (lit(a), lit(b)), "%s > %s" % (lit(a), lit(b))]
            want = [str(x).upper() for x in (a < b, a <= b, a == b, a > b)]
        elif kind == "numden":
            a = rational(rng)
            exprs = ["Num(%s)" % lit(a), "Den(%s)" % lit(a)]
            want = [show(a.numerator), show(a.denominator)]
        elif kind == "fact":
            n = rng.choice([0, 1, 2, 12, 13, 20, 21, 34, 35, rng.randint(0, 300)])
            exprs = ["Fact(%d)" % n]
            want = [show(math.factorial(n))]
        elif kind == "root":
            n = abs(integer(rng))
            if rng.random() < 0.3:
                n = rng.randint(1, 10**12) ** 2 + rng.choice([-1, 0, 1])
            k = rng.randint(1, 7)
            m = -n if k % 2 and rng.random() < 0.5 else n
            exprs = ["Isqrt(%s)" % lit(n), "Iroot(%s, %d)" % (lit(m), k)]
            want = [show(math.isqrt(n)), show(iroot(m, k))]
        elif kind == "mod2rat":
            m = rng.randint(2, 3000)
            r, b = rng.randrange(m), rng.randint(1, 40)
            exprs = ["Mod2Rat(%d, %d, %d)" % (r, m, b)]
            want = [show(mod2rat(r, m, b))]
        elif kind == "gcd":
            g = rng.randint(1, 10**rng.randint(1, 20))
            a, b = g * integer(rng), g * integer(rng)
            exprs = ["GCD(%s, %s)" % (lit(a), lit(b))]
            want = ["+-" + show(math.gcd(a, b))]
        elif kind == "zmod":
            p = rng.choice([2, 3, 7, 101, 32003, 32749, 32767, 32766, 1, rng.randint(2, 32767)])
            a, b = integer(rng), integer(rng)
            za, zb = "(%s %% %d)" % (lit(a), p), "(%s %% %d)" % (lit(b), p)
            e = rng.randint(0, 40)
            exprs = ["%s + %s" % (za, zb), "%s - %s" % (za, zb), "%s * %s" % (za, zb),
                     "%s * %s" % (za, lit(b)), "%s^%d" % (za, e), "-%s" % za]
            want = [(a + b) % p, (a - b) % p, (a * b) % p, (a * b) % p, pow(a, e, p), (-a) % p]
            want = ["%d %% %d" % (sym(w, p), p) for w in want]
            if math.gcd(b, p) == 1 and p > 1:  # modulo 1 every divisor is the zero residue
                exprs.append("%s / %s" % (za, zb))
                want.append("%d %% %d" % (sym(a * pow(b, -1, p) % p, p), p))
        else:
            a = rng.choice([2**31 - 1, 2**30, 46341, 65536, rng.randint(0, 2**31 - 1)])
            b = rng.choice([2**31 - 1, 1, 2, 46341, 65536, rng.randint(1, 2**31 - 1)])
            sa, sb = machine(a), machine(b)
            exprs = ["%s + %s" % (sa, sb), "%s * %s" % (sa, sb), "%s - %s" % (machine(-a), sb),
                     "-(%s)" % machine(-a), "Div(%s, %s)" % (machine(-a), sb),
                     "Mod(%s, -%s)" % (machine(-a), sb), "%s / %s" % (sa, sb)]
            q, r = euclid(-a, b)
            _, r2 = euclid(-a, -b)
            want = [show(a + b), show(a * b), show(-a - b), show(a), show(q), show(r2),
                    show(Fraction(a, b))]
        out.append({"name": name, "exprs": exprs, "want": want})
    return out


def sym(r, p):
    """The printed residue: the symmetric one (-1 for 2 mod 3, 1 for 1 mod 2)."""
    return r - p if r > p // 2 else r


def program(cs):
    lines = ["Use Q[x];"]
    for c in cs:
        lines.append('PrintLn "case %s";' % c["name"])
        lines.extend("PrintLn %s;" % e for e in c["exprs"])
    return "\n".join(lines) + "\n"


def agrees(got, want):
    if want == "ERROR":
        return got.startswith("ERROR")
    if want.startswith("+-"):
        return got.lstrip("-") == want[2:]
    return got == want


def main():
    vemra, count, rng = probe_args(600)
    cs = cases(rng, count)
    ours = run_vemra(vemra, program(cs))
    bad = 0
    for c in cs:
        got = [l for l in ours.get(c["name"], []) if not l.startswith("CONTEXT")]
        if len(got) != len(c["want"]) or not all(agrees(g, w) for g, w in zip(got, c["want"])):
            bad += 1
            print("%s\n   exprs %s\n   vemra %s\n   want  %s" % (c["name"], c["exprs"], got, c["want"]))
    print("%d passed, %d failed" % (len(cs) - bad, bad))


if __name__ == "__main__":
    main()
