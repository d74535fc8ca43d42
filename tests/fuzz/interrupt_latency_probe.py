#!/usr/bin/env python3
"""How fast Ctrl-C answers: for each statement of a table that runs long, starts vemra, runs
the case's set-up, starts the statement, sends a real SIGINT after DELAY seconds and measures
how long until "ERROR: Interrupted" appears and the next statement ("PrintLn 1;") answers.
A case whose statement ended before the signal is reported as "short" (make it bigger); one
that did not answer within the time-out as "HUNG". With --full, runs each statement to its
end instead (up to the time-out) and prints how long it takes, to size the cases.

    interrupt_latency_probe.py VEMRA [--delay 0.5] [--timeout 60] [--full] [NAME-PART ...]

Use a Release build for latencies (a sanitized one is several times slower). A case's set-up
runs before the clock starts, so a large value built there is not what is measured."""
import argparse
import os
import select
import signal
import subprocess
import time


# Pseudo-random entries for the set-ups: Rnd(I, J, P) in 0..P-1, and a list of N monomials
# of degree D in the indeterminates x[1..V].
RND = "Define Rnd(I, J, P) Return Mod((I*7919 + J*104729)^3 + I*J, P); EndDefine;"
MONOMIALS = ("Define Monos(N, D, V) S := 1; L := []; For I := 1 To N Do M := 1; For K := 1 To D Do"
             " S := Mod(S*48271, 2147483647); M := M*x[1 + Mod(S, V)]; EndFor; Append(L, M); EndFor;"
             " Return L; EndDefine;")
INT_MAT = RND + " M := Mat([[Rnd(I, J, 1000003) - 500000 | J In 1..%d] | I In 1..%d]);"
RAT_MAT = RND + " M := Mat([[(Rnd(I, J, 1009) - 500)/(1 + Rnd(J, I, 13)) | J In 1..%d] | I In 1..%d]);"
# a million terms, made fast: (1 + x + ... + x^99)(1 + y + ... + y^99)(1 + z + ... + z^99)
MILLION = "Use R ::= Q[x,y,z]; F := ((x^100-1)/(x-1))*((y^100-1)/(y-1))*((z^100-1)/(z-1));"

# name, set-up, long statement
CASES = [
    # Groebner bases, syzygies and the ideal operations built on them
    ("module GB", "Use R ::= Q[x,y,z,w];",
     "V := GBasis(Module([x^5 + 3*y*z^3 + w^4, x*y^4 - 7*z^5, y^3*w^2 + x], [z^5 + 2*x^2*w^3, w^5 + x*y*z^3, x^4*z - y],"
     " [x^3*y*w + 5*z^4*w, y^5 + x*z*w^3, w^5 - z], [y^2*z^3 + x^5, x*w^4 - 11*y^3*z^2, z^5 + y*w^4]));"),
    ("Syz", "Use R ::= Q[x,y,z,w];",
     "V := Syz(Ideal(x^7 + 3*y^3*z^4 - w^7, y^7 + 5*x*z^6 - 2*x^3*w^4, z^7 + x^2*y^5 - 7*w^7,"
     " x*y*z*w^4 + 11*y^7 - z^7, x^3*y^3*z - w^7 + 13*x^7));"),
    ("Intersection", "Use R ::= Q[x,y,z,w];",
     "V := Intersection(Ideal(x^7 + 3*y^3*z^4 - w^7, y^7 + 5*x*z^6 - 2*x^3*w^4, z^7 + x^2*y^5 - 7*w^7),"
     " Ideal(x*y*z*w^4 + 11*y^7 - z^7, x^3*y^3*z - w^7 + 13*x^7, w^7 - x*y^6));"),
    ("Colon", "Use R ::= Q[x,y,z,w];",
     "V := Colon(Ideal(x^6 + 3*y^3*z^3 - w^6, y^6 + 5*x*z^5 - 2*x^3*w^3, z^6 + x^2*y^4 - 7*w^6),"
     " Ideal(x*y*z*w^3 + 11*y^6 - z^6, x^3*y^3 - w^6 + 13*x^6));"),
    ("Saturation", "Use R ::= Q[x,y,z,w];",
     "V := Saturation(Ideal(x^6 + 3*y^3*z^3 - w^6, y^6 + 5*x*z^5 - 2*x^3*w^3, z^6 + x^2*y^4 - 7*w^6),"
     " Ideal(x*y*z*w + 11*y^4 - z^4));"),
    ("Elim", "Use R ::= Q[t,u,x,y,z];",
     "V := Elim([t, u], Ideal(x - t^7 - u^5 + 3*t*u, y - t^5*u^3 + 2*u^7, z - t^4 - u^6 + t^2*u));"),
    # Hilbert-Poincare series of a big monomial ideal
    ("Poincare of a monomial ideal", "Use R ::= Q[x[1..20]]; " + MONOMIALS + " L := Monos(3000, 6, 20);",
     "V := Poincare(Ideal(L));"),
    # ideals of points and of commuting matrices
    ("IdealOfPoints", "Use R ::= Q[x,y,z,w]; " + RND + " P := [[Rnd(I, 1, 1009), Rnd(I, 2, 1013), Rnd(I, 3, 1019), I] | I In 1..3000];",
     "V := IdealOfPoints(P);"),
    ("GBM", "Use R ::= Q[x,y]; A := Mat([[Cond(J = I + 1, 1, 0) | J In 1..300] | I In 1..300]);",
     "V := GBM([[A, A^3]]);"),
    # exact linear algebra over Z and Q
    ("LinKer, integer", INT_MAT % (201, 200), "V := LinKer(M);"),
    ("LinSol, integer", INT_MAT % (800, 800), "V := LinSol(M, [[1 | J In 1..800]]);"),
    ("LinSol, rational", RAT_MAT % (600, 600), "V := LinSol(M, [[1 | J In 1..600]]);"),
    ("Det, integer", INT_MAT % (500, 500), "V := Det(M);"),
    ("Det, rational", RAT_MAT % (400, 400), "V := Det(M);"),
    ("inverse, integer", INT_MAT % (250, 250), "V := M^(-1);"),
    ("inverse, rational", RAT_MAT % (150, 150), "V := M^(-1);"),
    ("Det of polynomials", "Use R ::= Q[x,y,z];"
     " M := Mat([[x^Mod(I*J, 3) + y^Mod(I + J, 4) - I*z + J | J In 1..14] | I In 1..14]);",
     "V := Det(M);"),
    # toric ideals, test sets, non-negative solutions
    ("MatToric", "Use R ::= Q[x[1..14]];",
     "V := MatToric(Mat([[1,1,1,1,1,1,1,1,1,1,1,1,1,1],[0,1,2,3,4,5,6,7,8,9,10,11,12,13],"
     "[0,1,4,9,16,25,36,49,64,81,100,121,144,169],[3,0,5,1,7,2,9,4,6,8,11,10,13,12]]));"),
    ("TestSet", "Use R ::= Q[x[1..14]];"
     " B := MatToric(Mat([[1,1,1,1,1,1,1,1,1,1,1,1,1,1],[0,1,2,3,4,5,6,7,8,9,10,11,12,13],"
     "[0,1,4,9,16,25,36,49,64,81,100,121,144,169],[3,0,5,1,7,2,9,4,6,8,11,10,13,12]]));",
     "V := TestSetXel(B, 0);"),
    ("NonNegSol", "",
     "V := NonNegSol(Mat([[2,4,6,8,10,12,14,16,18,20,22,24],[1,1,1,1,1,1,1,1,1,1,1,3]]), [601, 40]);"),
    # rational functions, multivariate factorisation and gcds
    ("rational function sum", "Use R ::= Q[x,y];",
     "V := Sum([1/(x^I + y*I + 1) | I In 1..60]);"),
    ("Factor, multivariate", "Use R ::= Q[x,y,z];",
     "V := Factor(((x+y+z)^25 + x*y*z + 1)*((x-y+2*z)^25 - x^2*y + 3)*((x*y + z)^13 + y - 5));"),
    ("GCD, multivariate", "Use R ::= Q[x,y,z];"
     " G := (x+y+z)^25 + x*y*z + 1; F := G*((x-y+2*z)^25 - x^2*y + 3); H := G*((x*y + z)^13 + y - 5)^2;",
     "V := GCD(F, H);"),
    # numbers
    ("integer power", "", "V := 3^(10^8);"),
    ("Fact", "", "V := Fact(10^7);"),
    ("printing 3^(10^8)", "F := 3^(10^8);", "F;"),
    # lists and strings
    ("range", "", "V := 1..(2^24);"),
    ("comprehension", "", "V := [I * I | I In 1..(10^7)];"),
    ("filtered comprehension", "", "V := [I | I In 1..(10^7) And Mod(I, 3) = 1];"),
    ("string building", "", "S := \"\"; For I := 1 To 10^6 Do S := S + \"ab\"; EndFor;"),
    # sums and copies of big polynomials
    ("Sum of many polynomials", "Use R ::= Q[x,y];", "V := Sum([x^I*y + I | I In 1..(10^5)]);"),
    ("Product of many polynomials", "Use R ::= Q[x];", "V := Product([x + I | I In 1..3000]);"),
    ("poly_add of a million terms", MILLION, "For I := 1 To 10 Do V := F + I; EndFor;"),
    ("poly_copy of a million terms", MILLION + " G := x;", "For I := 1 To 10 Do V := F - G; EndFor;"),
    ("negation of a million terms", MILLION, "For I := 1 To 10 Do V := -F; EndFor;"),
    ("scalar times a million terms", MILLION, "For I := 1 To 10 Do V := I*F; EndFor;"),
    ("comparison of a million terms", MILLION + " G := F + 0;", "For I := 1 To 100 Do V := (F = G); EndFor;"),
    ("product of two big polynomials", "Use R ::= Q[x,y,z]; F := (x+y+z+1)^40; G := (x-y+2*z+3)^40;",
     "V := F * G;"),
    # printing of huge values
    ("printing a big matrix", "M := Mat(NewList(2000, NewList(2000, 12345)));", "M;"),
    ("printing a long list", "L := 1..(10^7);", "L;"),
    ("printing a big rational function", "Use R ::= Q[x,y]; F := ((x+y+1)^300)/((x-y+2)^300);", "F;"),
]


class Output:
    """vemra's standard output, read as it comes; a mark is looked for in what follows the
    previous mark found, so output read early is not lost."""
    def __init__(self, proc):
        self.proc, self.text, self.seen = proc, b"", 0

    def marks(self, marks, seconds):
        """Reads until the last of marks appears (in order) or seconds pass; returns the text
        read since the previous call's last mark and, for each mark, the seconds until it
        appeared (None if it did not)."""
        start, when, at = time.time(), [None] * len(marks), self.seen
        while True:
            for i, mark in enumerate(marks):
                if when[i] is None and mark in self.text[at:]:
                    when[i] = time.time() - start
                    at = self.text.index(mark, at) + len(mark)
            if when[-1] is not None or time.time() >= start + seconds:
                break
            ready, _, _ = select.select([self.proc.stdout], [], [], 0.01)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 65536)
                if not chunk:
                    break
                self.text += chunk
        text, self.seen = self.text[self.seen:], at
        return text, when


def errors_in(text):
    return [l for l in text.decode(errors="replace").splitlines() if l.startswith("ERROR")]


def latency(vemra, setup, statement, delay, timeout, full):
    """(status, seconds to the error, seconds to the next statement's answer)."""
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env)
    try:
        proc.stdin.write(('%s PrintLn "started";\n%s\nPrintLn "next-" + "answer";\n'
                          % (setup, statement)).encode())
        proc.stdin.flush()
        output = Output(proc)
        out, _ = output.marks([b"started\n"], 600)
        if b"started\n" not in out:
            return "set-up failed: " + out.decode(errors="replace")[-300:], None, None
        if full:
            out, (took,) = output.marks([b"next-answer"], timeout)
            if took is None:
                return "still running", timeout, None
            return (errors_in(out) or ["ok"])[0], took, None
        out, (took,) = output.marks([b"next-answer"], delay)
        if took is not None:
            return "short (%.2f s) %s" % (took, " ".join(errors_in(out))), None, None
        proc.send_signal(signal.SIGINT)
        out, (to_error, to_next) = output.marks([b"ERROR: Interrupted", b"next-answer"], timeout)
        if to_next is None:
            return "HUNG", to_error, None
        return ("ok" if to_error is not None else "no error"), to_error, to_next
    finally:
        proc.kill()
        proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vemra")
    parser.add_argument("names", nargs="*")
    parser.add_argument("--delay", type=float, default=0.5)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--full", action="store_true")
    args = parser.parse_intermixed_args()
    vemra = os.path.abspath(args.vemra)
    shown = lambda x: "-" if x is None else "%.2f" % x
    for name, setup, statement in CASES:
        if args.names and not any(n.lower() in name.lower() for n in args.names):
            continue
        status, to_error, to_next = latency(vemra, setup, statement, args.delay, args.timeout, args.full)
        print("%-34s %8s %8s  %s" % (name, shown(to_error), shown(to_next), status), flush=True)


if __name__ == "__main__":
    main()
