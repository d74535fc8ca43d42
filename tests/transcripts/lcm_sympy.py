#!/usr/bin/env python3
"""LCM over Z and over Q against SymPy: named edge cases and 60 random pairs.

    lcm_sympy.py VEMRA DATA

DATA is tests/algebra/data/lcm_sympy.txt (made by make_lcm_sympy.py beside it): each case
its ring, ordering, F, G and the expected LCM, which over Z keeps its content and has a
positive leading coefficient and over Q is monic.  vemra must answer exactly that
polynomial.  Every case that does not is listed with what vemra printed; the exit status
is 1 when there is one."""
import os
import subprocess
import sys
import tempfile

CHECK = """
Define Check(Name, L, E)
  If Type(L) <> POLY Or L <> E Then PrintLn "bad ", Name, ": ", L; Return; EndIf;
  PrintLn "ok ", Name;
EndDefine;
"""


def read_cases(path):
    cases = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                cases.append([field.strip() for field in line.split("|")])
    return cases


def program(cases):
    out = [CHECK]
    for name, ring, order, f, g, lcm in cases:
        out.append("Use R ::= %s[x,y,z], %s;" % (ring, order))
        out.append('Check("%s", LCM(%s, %s), %s);' % (name, f, g, lcm))
    return "\n".join(out) + "\n"


def main(vemra, data):
    cases = read_cases(data)
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)
    with tempfile.TemporaryDirectory() as scratch:
        done = subprocess.run([os.path.abspath(vemra)], input=program(cases), capture_output=True,
                              text=True, cwd=scratch, env=env, timeout=300)
    ok = {line[3:] for line in done.stdout.split("\n") if line.startswith("ok ")}
    failures = ["%s: LCM(%s, %s) should be %s" % (c[0], c[3], c[4], c[5]) for c in cases if c[0] not in ok]
    if done.returncode != 0:
        failures.append("vemra ended with status %d:\n%s" % (done.returncode, done.stderr[-3000:]))
    if failures:
        bad = [line for line in done.stdout.split("\n") if line.startswith(("bad ", "ERROR", "CONTEXT"))]
        sys.exit("\n".join(failures + ["--- vemra printed:"] + bad))
    print("%d cases agree" % len(cases))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
