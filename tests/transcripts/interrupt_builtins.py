#!/usr/bin/env python3
"""Ctrl-C during one long builtin: it stops within its time, the session and its variables go on.

For each case, starts vemra on a pipe, runs the set-up (which gives a variable the value
5), starts the long statement, sends a real SIGINT once the statement has run a while and
checks that the notice and then the INTERRUPTED error (with the statement as context)
arrive within the case's time; then that "X := 7; X + 1;" prints 8 and the variable still
holds 5 (the interrupted assignment left it as it was).  A statement that ends before the
signal tests nothing: the case says so at once.

    interrupt_builtins.py VEMRA [NAME-PART ...]
    interrupt_builtins.py VEMRA --measure [--cap SECONDS] [NAME-PART ...]

With --measure each statement runs to its end (or to the cap) and its wall and processor
seconds are printed, to size the cases.
"""
import argparse, os, signal, subprocess, sys, time

from interrupt_check import Output, cpu_seconds, vemra_env, work_for

STARTED, FINISHED, INTERRUPTED = b"started\n", b"finished\n", b"ERROR: Interrupted"
# The signal comes once the statement has had this many seconds of processor time: a
# loaded machine stretches the wall time before it, never the work done.  Every statement
# needs at least ten times as much in a plain build on a fast machine (see --measure); a
# short delay keeps the statements that build a value per term or entry to a few hundred
# megabytes.
DELAY = 0.02
# The longest set-up, a list of 2^22 entries, takes 40 s in the sanitized build on two
# loaded cores (ctest -j 8).
SETUP_SECONDS = 300

# (1 + x + ... + x^99)(1 + y + ... + y^99)(1 + z + ... + z^99): a million terms, made fast
MILLION = "Use R ::= Q[x,y,z]; F := ((x^100-1)/(x-1))*((y^100-1)/(y-1))*((z^100-1)/(z-1));"

# name, set-up, long statement (assigns the variable V, or prints), seconds allowed
CASES = [
    # a result of 90 GB (coefficients of 90 kB on average): no way of powering ends it soon
    ("power of a sum",       "Use R ::= Q[x,y];",
     "V := (x+y)^(10^6);", 1.0),
    ("integer matrix power", "M := Mat([[1,1,0],[1,0,1],[0,1,1]]);",
     "V := M^(10^8);", 1.0),
    # rational functions are expanded by cofactors; polynomials are eliminated
    ("cofactor determinant", "Use R ::= Q[x]; M := Mat([[(x^(I+J) + I - J)/(x + 1) | J In 1..12] | I In 1..12]);",
     "V := Det(M);", 1.0),
    ("determinant by elimination",
     "Use R ::= Q[x,y,z]; M := Mat([[Mod(I*J^2+3,17)*x + Mod(I^2+J,13)*y - Mod(I+5*J,11)*z + Mod(I*J,7)"
     " | J In 1..24] | I In 1..24]);",
     "V := Det(M);", 1.0),
    ("list range",           "",
     "V := 1..(2^24);", 1.0),
    ("list comprehension",   "L := 1..(2^22);",
     "V := [I^2 | I In L];", 1.0),
    # joined two by two, each join copied the list so far, and none polled
    ("concatenation",        "L := 1..(2^22);",
     "V := Concat(%s);" % ", ".join(["L"] * 32), 1.0),
    ("printing Fact(10^7)",  "F := Fact(10^7);",
     "F;", 2.0),
    # the factoriser over Z/(p) gives up on the interruption: it said "Too big"
    ("factor over Z/(p)",    "Use R ::= Z/(8191)[x];",
     "V := Factor(x^8191 - x);", 1.0),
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
    # the dense product of the last squaring spent 15 ms on each of its first 1024 terms;
    # a minute in a plain build, so seconds still with powers ten times faster
    ("dense power, big coefficients", "Use R ::= Q[x];",
     "V := (x+1)^(10^4);", 1.0),
    # the printing tree of a million terms was made whole before the printout began
    ("printing a million terms", "Use R ::= Q[x]; F := (x^(10^6) - 1) / (x - 1);",
     "F;", 1.0),
    # a value per term, and the interruption was lost when the list was done
    ("monomials of two million terms", "Use R ::= Q[x]; F := (x^(2*10^6) - 1) / (x - 1);",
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
     "V := %s1%s;" % ("F + (" * 12, ")" * 12), 1.0),
    ("negations of a million terms", MILLION,
     "V := %sF%s;" % ("-(" * 16, ")" * 16), 1.0),
    # the syzygies over Q are followed fraction-free: a reduction looks at the poll every step
    ("intersection over Q", "Use R ::= Q[x,y,z]; I := Ideal(z^3 - x^3*y^2*z^2)^2;"
     " J := Ideal(z^3 + 4*x^2 - x*y*z, -5*y^3*z^3 - y^2 - y^2*z^2);",
     "V := Intersection(I, J);", 1.0),
    # the basis of K, 31 generators with coefficients of hundreds of digits, in the test
    ("containment in an intersection", "Use R ::= Q[x,y,z]; I := Ideal(z^3 - x^3*y^2*z^2);"
     " J := Ideal(z^3 + 4*x^2 - x*y*z, -5*y^3*z^3 - y^2 - y^2*z^2); K := Intersection(I, J);",
     "V := I*J <= K;", 1.0),
    ("differences of a million terms", MILLION,
     "V := %sx%s;" % ("F - (" * 10, ")" * 10), 1.0),
    # each entry copies the shared list; a copy cut short by Ctrl-C came back empty and
    # was written through
    ("assigning list entries", "L := NewList(2^22, 0);",
     "For J := 1 To 4 Do For K := 1 To 2^22 Do L[K] := J * K EndFor EndFor;", 1.0),
    # each candidate of the next step is tested against the frontier of 3000 power
    # products: seconds a step, none of them polled
    ("power-product stream, 3000 indeterminates",
     "Use R ::= Q[x[1..3000]]; S := NewPPStream(); W := NextPP(S); W := NextPP(S);",
     "V := NextPP(S);", 1.0),
    # the Catch in the function stores the interruption, but the call still ends with it
    ("Catch in a function",  "Use R ::= Q[x,y]; Define C() Catch W := (x+y)^(10^6); In E EndCatch; EndDefine;",
     "V := [C(), 6];", 1.0),
]

def start(vemra, setup, statement, keep=True):
    """vemra on pipes, given the set-up, "started", the statement and "finished": the
    process, its output and whether "started" came (read up to it)."""
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=vemra_env())
    proc.stdin.write(('%s V := 5; PrintLn "started";\n%s\nPrintLn "finished";\n' % (setup, statement)).encode())
    proc.stdin.flush()
    output = Output(proc, keep)
    return proc, output, output.until([STARTED], SETUP_SECONDS) is not None

def stop(proc):
    if proc.poll() is None:
        proc.kill()
    proc.wait()

def run_case(vemra, setup, statement, allowed):
    """The problems of one case, and the seconds from the signal to the error."""
    waited = None
    proc, output, started = start(vemra, setup, statement)
    try:
        if not started:
            return ["the set-up did not finish within %d s:\n%s"
                    % (SETUP_SECONDS, output.text.decode(errors="replace")[-3000:])], waited
        # The top level clears the flag before each statement: a signal that comes after
        # the statement has ended is lost, and the statement is no test of the interruption.
        early = work_for(proc, output, DELAY, [FINISHED])
        if early == FINISHED:
            return ["the statement ended before the signal: make the case longer"], waited
        if early:
            return ["the statement %s before the signal:\n%s"
                    % (early, output.text.decode(errors="replace")[-3000:])], waited
        proc.send_signal(signal.SIGINT)
        sent = time.time()
        mark = output.until([INTERRUPTED, FINISHED], allowed)
        waited = time.time() - sent
        if mark is None:
            return ["no error within %.1f s of the signal" % allowed], None
        if mark == FINISHED:
            return ["the statement ran to its end %.2f s after the signal: the interruption was lost"
                    % waited], waited
        try:
            rest, _ = proc.communicate(b"X := 7; X + 1;\nV;\n", timeout=60)
        except subprocess.TimeoutExpired:
            return ["the session did not go on after the interruption"], waited
    finally:
        stop(proc)
    text = (output.text + rest).decode(errors="replace")
    lines = text.splitlines()
    problems = []
    notice = lines.index("[ Caught interruption ]") if "[ Caught interruption ]" in lines else -1
    error = lines.index("ERROR: Interrupted") if "ERROR: Interrupted" in lines else -1
    if notice < 0 or error < 0 or notice > error:
        problems.append("expected the notice, then the error")
    elif not lines[error + 1].startswith("CONTEXT: "):
        problems.append("no context after the error")
    elif lines[error + 1].startswith("CONTEXT: PrintLn"):
        return ["the statement ended just before the signal: make the case longer"], waited
    values = [l for l in lines[error + 1:] if l and not l.startswith("-")] if error >= 0 else []
    if values[-2:] != ["8", "5"]:
        problems.append("the session did not go on with its variables intact")
    if proc.returncode != 0:
        problems.append("exit status %d" % proc.returncode)
    if problems:
        problems[-1] += "\n--- output:\n" + text[-3000:]
    return problems, waited

def rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) // 1024
    except OSError:
        pass
    return 0

def measure(vemra, setup, statement, cap, memory_mb):
    """The statement run to its end, output read as it comes: its wall and processor
    seconds and the memory of the process, as text; with ">" when it was stopped at cap
    seconds or at memory_mb megabytes."""
    proc, output, started = start(vemra, setup, statement, keep=False)
    try:
        if not started:
            return "set-up failed"
        began, cpu, peak = time.time(), cpu_seconds(proc.pid), 0
        shown = lambda more: "%s%6.2f s %6.2f s cpu %6d MB" % (
            more, time.time() - began, cpu_seconds(proc.pid) - cpu, peak)
        while time.time() - began < cap:
            if output.until([FINISHED], 0.05) is not None:
                return shown("  ")
            if proc.poll() is not None:
                return "ended without finishing (status %d)" % proc.returncode
            peak = max(peak, rss_mb(proc.pid))
            if peak > memory_mb:
                return shown("> ")
        return shown("> ")
    finally:
        stop(proc)

def sanitized(vemra):
    with open(vemra, "rb") as f:
        return b"__asan_init" in f.read()

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("vemra")
    parser.add_argument("names", nargs="*", help="only the cases whose names contain one of these")
    parser.add_argument("--measure", action="store_true",
                        help="run each statement to its end and print how long it takes")
    parser.add_argument("--cap", type=float, default=60, help="seconds a measurement may take")
    parser.add_argument("--memory", type=int, default=4000, help="megabytes a measurement may take")
    args = parser.parse_intermixed_args()
    vemra = os.path.abspath(args.vemra)
    # Latencies are a few hundredths of a second in a plain build; the sanitizers slow the
    # program several times over and a loaded machine (ctest runs many tests at once) more:
    # the longest wait measured on two cores shared by eight tests was 9.2 s (giving back
    # the 1.5 GB of a concatenation), and the limit is over three times that.
    slack = 40 if sanitized(vemra) else 5
    if not args.measure:
        print("from the signal to the error, of the time allowed:", flush=True)
    failures = []
    for name, setup, statement, allowed in CASES:
        if args.names and not any(n.lower() in name.lower() for n in args.names):
            continue
        if args.measure:
            print("%-42s %s" % (name, measure(vemra, setup, statement, args.cap, args.memory)), flush=True)
            continue
        began = time.time()
        problems, waited = run_case(vemra, setup, statement, allowed * slack)
        print("%-42s %6s of %2.0f s  (the case %.1f s)"
              % (name, "-" if waited is None else "%.2f s" % waited, allowed * slack, time.time() - began),
              flush=True)
        failures += ["%s: %s" % (name, p) for p in problems]
    if failures:
        sys.exit("\n".join(failures))

if __name__ == "__main__":
    main()
