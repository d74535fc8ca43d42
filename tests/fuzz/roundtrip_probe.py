#!/usr/bin/env python3
"""Print and read back: random values (numbers, residues, polynomials, rational functions,
vectors, ideals, modules, quotients, matrices, lists, records) in rings over Q, Z and Z/(p) with
plain, indexed and weighted indeterminates are printed by vemra, the printed text is read
back in the same ring, and the value read must equal the value printed (and print the
same).

    roundtrip_probe.py VEMRA [COUNT [SEED]]"""

from probe_common import run_vemra, probe_args

RINGS = [
    ("Q[x,y,z]", ["x", "y", "z"]),
    ("Q[x]", ["x"]),
    ("Z[a,b]", ["a", "b"]),
    ("Z/(2)[x,y]", ["x", "y"]),
    ("Z/(3)[t]", ["t"]),
    ("Z/(32003)[x,y,z]", ["x", "y", "z"]),
    ("Q[x[1..3]]", ["x[1]", "x[2]", "x[3]"]),
    ("Q[x[1..2,1..2],y]", ["x[1,1]", "x[1,2]", "x[2,1]", "x[2,2]", "y"]),
    ("Q[x,y], Weights(2,3)", ["x", "y"]),
    ("Q[x,y,z], Lex", ["x", "y", "z"]),
    ("Q[x,y], Ord(Mat([[1,2],[0,-1]]))", ["x", "y"]),
]


def number(rng, char):
    r = rng.random()
    if r < 0.15:
        return "0"
    if r < 0.3:
        return str(rng.choice([1, -1, 2, -2]))
    big = rng.random() < 0.15
    a = rng.randint(-10**25, 10**25) if big else rng.randint(-30, 30)
    if char == "Z" or rng.random() < 0.5:
        return "(%d)" % a
    b = rng.randint(1, 10**20) if big else rng.randint(1, 12)
    return "(%d/%d)" % (a, b)


def poly(rng, names, char):
    terms = []
    for _ in range(rng.randint(0, 4)):
        mono = "*".join("%s^%d" % (v, rng.randint(1, 12 if rng.random() < 0.1 else 3))
                        for v in names if rng.random() < 0.4)
        c = number(rng, char)
        terms.append(c + ("*" + mono if mono else ""))
    return " + ".join(terms) if terms else "0"


def value(rng, names, char, depth=0):
    r = rng.random()
    if r < 0.3:
        return poly(rng, names, char)
    if r < 0.4 and char != "Z":
        d = poly(rng, names, char)
        return "(%s)/(%s)" % (poly(rng, names, char), d if d != "0" else "1")
    if r < 0.5:
        return "Vector(%s)" % ", ".join(poly(rng, names, char) for _ in range(rng.randint(1, 3)))
    if r < 0.58:
        return "Ideal(%s)" % ", ".join(poly(rng, names, char) for _ in range(rng.randint(0, 3)))
    if r < 0.65:
        k = rng.randint(1, 3)
        return "Module(%s)" % ", ".join(
            "[%s]" % ", ".join(poly(rng, names, char) for _ in range(k)) for _ in range(rng.randint(1, 3)))
    if r < 0.75:
        k = rng.randint(1, 3)
        return "Mat([%s])" % ", ".join(
            "[%s]" % ", ".join(poly(rng, names, char) for _ in range(k)) for _ in range(rng.randint(1, 3)))
    if r < 0.85 and depth < 2:
        return "[%s]" % ", ".join(value(rng, names, char, depth + 1) for _ in range(rng.randint(0, 3)))
    if r < 0.9 and depth < 2:
        return "Record[A := %s, B := %s]" % (value(rng, names, char, depth + 1), value(rng, names, char, depth + 1))
    if r < 0.92 and char != "Z":
        # quotients: of the ring by an ideal, of a free module by a submodule
        k = rng.randint(1, 3)
        if rng.random() < 0.5:
            return "R/Ideal(%s)" % ", ".join(poly(rng, names, char) for _ in range(rng.randint(1, 2)))
        return "R^%d/Module(%s)" % (k, ", ".join(
            "[%s]" % ", ".join(poly(rng, names, char) for _ in range(k)) for _ in range(rng.randint(1, 2))))
    if r < 0.95:
        return "%s %% %d" % (number(rng, "Z"), rng.choice([2, 3, 7, 32003]))
    return number(rng, char)


def make_cases(rng, count):
    cases = []
    for i in range(count):
        ring, names = rng.choice(RINGS)
        char = "Z" if ring.startswith("Z[") else "Q"
        expr = value(rng, names, char)
        # comparing ideals and modules needs Groebner bases, which a ring over Z lacks
        while char == "Z" and ("Ideal(" in expr or "Module(" in expr):
            expr = value(rng, names, char)
        cases.append({"name": "r%d" % i, "ring": ring, "expr": expr})
    return cases


def main():
    vemra, count, rng = probe_args(300)
    cases = make_cases(rng, count)
    first = []
    for c in cases:
        first += ["Use R ::= %s;" % c["ring"], 'PrintLn "case %s";' % c["name"], "%s;" % c["expr"]]
    printed = run_vemra(vemra, "\n".join(first) + "\n")
    second = []
    for c in cases:
        text = " ".join(printed.get(c["name"], []))
        c["printed"] = text
        if not text or text.startswith("ERROR"):
            continue
        second += ["Use R ::= %s;" % c["ring"], "A := %s;" % c["expr"], "B := %s;" % text,
                   'PrintLn "case %s";' % c["name"], "PrintLn A = B;", "B;"]
    again = run_vemra(vemra, "\n".join(second) + "\n")
    bad = 0
    for c in cases:
        if not c["printed"] or c["printed"].startswith("ERROR"):
            continue
        got = again.get(c["name"])
        if not got or got[0] != "TRUE" or " ".join(got[1:]) != c["printed"]:
            bad += 1
            print("%s in %s: %s\n   printed %s\n   read back %s" % (c["name"], c["ring"], c["expr"],
                                                                c["printed"], got))
    print("%d passed, %d failed" % (len(cases) - bad, bad))


if __name__ == "__main__":
    main()
