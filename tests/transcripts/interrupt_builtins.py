#!/usr/bin/env python3
"""Ctrl-C during one long builtin: it stops within its time, the session and its variables go on.

For each case, starts vemra on a pipe, runs the set-up (which gives a variable the value
5), starts the long statement, sends a real SIGINT one second later and checks that the
notice and then the INTERRUPTED error (with the statement as context) arrive within the
case's time; then that "X := 7; X + 1;" prints 8 and the variable still holds 5 (the
interrupted assignment left it as it was).  Usage: interrupt_builtins.py VEMRA
"""
import os, signal, subprocess, sys, time

from interrupt_check import read_until

# (1 + x + ... + x^99)(1 + y + ... + y^99)(1 + z + ... + z^99): a million terms, made fast
MILLION = "Use R ::= Q[x,y,z]; F := ((x^100-1)/(x-1))*((y^100-1)/(y-1))*((z^100-1)/(z-1));"

# name, set-up, long statement (assigns the variable V, or prints), seconds allowed
CASES = [
    ("power of a sum",       "Use R ::= Q[x,y];",
     "V := (x+y)^(10^6);", 1.0),
    ("integer matrix power", "M := Mat([[1,1,0],[1,0,1],[0,1,1]]);",
     "V := M^(10^8);", 1.0),
    # rational functions are expanded by cofactors; polynomials are eliminated
    ("cofactor determinant", "Use R ::= Q[x]; M := Mat([[(x^(I+J) + I - J)/(x + 1) | J In 1..12] | I In 1..12]);",
     "V := Det(M);", 1.0),
    ("determinant by elimination",
     "Use R ::= Q[x,y,z]; M := Mat([[Mod(I*J^2+3,17)*x + Mod(I^2+J,13)*y - Mod(I+5*J,11)*z + Mod(I*J,7)"
     " | J In 1..20] | I In 1..20]);",
     "V := Det(M);", 1.0),
    ("list range",           "",
     "V := 1..(2^24);", 1.0),
    ("list comprehension",   "L := 1..(2^22);",
     "V := [I^2 | I In L];", 1.0),
    # joined two by two, each join copied the list so far, and none polled
    ("concatenation",        "L := 1..(2^22);",
     "V := Concat(L, L, L, L, L, L, L, L, L, L, L, L, L, L, L, L);", 1.0),
    ("printing Fact(10^7)",  "F := Fact(10^7);",
     "F;", 2.0),
    # the factoriser over Z/(p) gives up on the interruption: it said "Too big"
    ("factor over Z/(p)",    "Use R ::= Z/(32749)[x];",
     "V := Factor(x^32749 - x);", 1.0),
    # one gcd per multiplicity in the square-free split, without a look at the poll
    ("factor of a high power", "Use R ::= Q[x];",
     "V := Factor(-x^65536);", 1.0),
    # the conversion to a dense record of ten million coefficients, its copies and the
    # squarefree split ran for seconds each without a look at the poll
    ("factor of a huge degree", "Use R ::= Q[x];",
     "V := Factor(x^(10^7) + 1);", 1.0),
    ("factor, huge degree in x", "Use R ::= Q[x,y];",
     "V := Factor(x^(10^7)*y^2 - x*y + 1);", 1.0),
    # remainders over Z/(p) of two images of ten million coefficients, each a few products
    ("gcd of a huge degree",  "Use R ::= Q[x];",
     "V := GCD(x^(10^7) - 1, x^(10^6 + 1) - 1);", 1.0),
    # a million terms with rational coefficients, converted and copied term by term
    ("gcd of a million terms", "Use R ::= Q[x]; F := (x^(10^6) - 1) / (x - 1); G := 3*F + x;",
     "V := GCD(F, G);", 1.0),
    # the dense product of the last squaring spent 15 ms on each of its first 1024 terms
    ("dense power, big coefficients", "Use R ::= Q[x];",
     "V := (x+1)^(10^4);", 1.0),
    # the printing tree of a million terms was made whole before the printout began
    ("printing a million terms", "Use R ::= Q[x]; F := (x^(10^6) - 1) / (x - 1);",
     "F;", 1.0),
    # a value per term, and the interruption was lost when the list was done
    ("monomials of a million terms", "Use R ::= Q[x]; F := (x^(10^6) - 1) / (x - 1);",
     "V := Monomials(F);", 1.0),
    # a power of the point per term: hours without a look at the poll
    ("value of a million terms", "Use R ::= Q[x]; F := (x^(10^6) - 1) / (x - 1);",
     "V := EvalPoly(F, [3]);", 1.0),
    # the printing tree of a list was made whole first: ten million entries took 20 s
    ("printing a long list",  "L := 1..(2^22);",
     "L;", 1.0),
    ("printing a big matrix", "M := Mat(NewList(2000, NewList(2000, 12345)));",
     "M;", 1.0),
    # copies of a million terms looked at the poll only when done: the statement ended
    # with the interruption lost; the sums ended late, and are given up in the middle now
    ("sums of a million terms", MILLION,
     "V := F + (F + (F + (F + (F + 1))));", 1.0),
    ("negations of a million terms", MILLION,
     "V := -(-(-(-(-(-(-(-F)))))));", 1.0),
    # the syzygies over Q are followed fraction-free: a reduction looks at the poll every step
    ("intersection over Q", "Use R ::= Q[x,y,z]; I := Ideal(z^3 - x^3*y^2*z^2)^2;"
     " J := Ideal(z^3 + 4*x^2 - x*y*z, -5*y^3*z^3 - y^2 - y^2*z^2);",
     "V := Intersection(I, J);", 1.0),
    # the basis of K, 31 generators with coefficients of hundreds of digits, in the test
    ("containment in an intersection", "Use R ::= Q[x,y,z]; I := Ideal(z^3 - x^3*y^2*z^2);"
     " J := Ideal(z^3 + 4*x^2 - x*y*z, -5*y^3*z^3 - y^2 - y^2*z^2); K := Intersection(I, J);",
     "V := I*J <= K;", 1.0),
    ("differences of a million terms", MILLION,
     "V := F - (F - (F - (F - (F - x))));", 1.0),
    # each entry copies the shared list; a copy cut short by Ctrl-C came back empty and
    # was written through
    ("assigning list entries", "L := NewList(2^22, 0);",
     "For K := 1 To 2^22 Do L[K] := K EndFor;", 1.0),
    # each candidate of the next step is tested against the frontier of 3000 power
    # products: seconds a step, none of them polled
    ("power-product stream, 3000 indeterminates",
     "Use R ::= Q[x[1..3000]]; S := NewPPStream(); W := NextPP(S); W := NextPP(S);",
     "V := NextPP(S);", 1.0),
    # the Catch in the function stores the interruption, but the call still ends with it
    ("Catch in a function",  "Use R ::= Q[x,y]; Define C() Catch W := (x+y)^(10^6); In E EndCatch; EndDefine;",
     "V := [C(), 6];", 1.0),
]

def run_case(vemra, name, setup, statement, allowed, delay):
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
    proc.stdin.write(('%s V := 5; PrintLn "started";\n%s\n' % (setup, statement)).encode())
    proc.stdin.flush()
    out = read_until(proc, b"started\n", 120)
    if b"started\n" not in out:
        proc.kill()
        return ["the set-up did not finish:\n" + out.decode(errors="replace")]
    time.sleep(delay)
    proc.send_signal(signal.SIGINT)
    sent = time.time()
    answer = read_until(proc, b"ERROR: Interrupted", 30)
    waited = time.time() - sent
    try:
        rest, _ = proc.communicate(b"X := 7; X + 1;\nV;\n", timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        return ["the session did not go on after the interruption"]
    lines = (answer + rest).decode(errors="replace").splitlines()
    problems = []
    if waited > allowed:
        problems.append("the error came %.2f s after the signal (%.1f s allowed)" % (waited, allowed))
    notice = lines.index("[ Caught interruption ]") if "[ Caught interruption ]" in lines else -1
    error = lines.index("ERROR: Interrupted") if "ERROR: Interrupted" in lines else -1
    if notice < 0 or error < 0 or notice > error:
        problems.append("expected the notice, then the error")
    elif not lines[error + 1].startswith("CONTEXT: "):
        problems.append("no context after the error")
    values = [l for l in lines[error + 1:] if l and not l.startswith("-")] if error >= 0 else []
    if values[-2:] != ["8", "5"]:
        problems.append("the session did not go on with its variables intact")
    if proc.returncode != 0:
        problems.append("exit status %d" % proc.returncode)
    if problems:
        problems[-1] += "\n--- output:\n" + (out + answer + rest).decode(errors="replace")[-3000:]
    return problems

def sanitized(vemra):
    """The sanitizers slow the program several times over: the times are for plain builds.
    The bound only catches a statement that does not stop: a loaded machine (ctest runs
    many tests at once) stretches the latency, which the interrupt benchmark measures."""
    with open(vemra, "rb") as f:
        return b"__asan_init" in f.read()

def main(vemra):
    slack = 30 if sanitized(vemra) else 5
    # A plain build ends the shorter statements (a million monomials, 2^22 list entries)
    # in well under a second: the signal must come while they still run.
    delay = 1.0 if sanitized(vemra) else 0.25
    failures = []
    for name, setup, statement, allowed in CASES:
        failures += ["%s: %s" % (name, p) for p in run_case(vemra, name, setup, statement, allowed * slack, delay)]
    if failures:
        sys.exit("\n".join(failures))

if __name__ == "__main__":
    main(sys.argv[1])
