#!/usr/bin/env python3
"""Ctrl-C during GB_DoAll: INTERRUPTED, the session goes on, and a second GB_DoAll on the same
ideal ends with the basis and statistics of an uninterrupted computation.  The same for a
module whose syzygies are tracked over Q, interrupted again and again: there a reduction
step is long (the syzygy sums carry large coefficients) and is given up in the middle.
And a long Lex basis stops within a second.

Each signal waits for the computation to have had some processor time (interrupt_check.py
says why); each computation outlasts its first signal's delay tenfold in a plain build on
a fast machine, and one that ends before its signal says so.

Usage: gb_interrupt_check.py VEMRA
"""
import signal, subprocess, sys, time

from interrupt_check import Output, vemra_env, work_for

INTERRUPTED, FINISHED = b"ERROR: Interrupted", b"finished\n"
# a signal that comes just as the statement ends is taken by the PrintLn after it
LATE = b"CONTEXT: PrintLn"

# katsura-9 over Z/(32003)
N = 10
NAMES = "abcdefghklm"   # katsura-n names its first n


def katsura(n):
    def u(i):
        i = abs(i)
        return NAMES[i] if i < n else None
    polys = ["+".join(("2*" if i else "") + NAMES[i] + "^2" for i in range(n)) + "-a"]
    for m in range(1, n - 1):
        terms = []
        for i in range(-n + 1, n):
            a, b = u(i), u(m - i)
            if a and b:
                terms.append(a + "*" + b)
        polys.append("+".join(terms) + "-" + NAMES[m])
    polys.append("a+" + "+".join("2*" + NAMES[i] for i in range(1, n)) + "-1")
    return polys


def start(vemra, setup):
    """vemra given the set-up, and its output read up to "computing" (None if it never came)."""
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=vemra_env())
    proc.stdin.write(setup.encode())
    proc.stdin.flush()
    output = Output(proc)
    return proc, output, output.until([b"computing"], 120) is not None


def finish(proc, output, rest_in, seconds):
    """Feeds rest_in and reads to the end: the whole output, or None when it took too long."""
    try:
        rest, _ = proc.communicate(rest_in, timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None
    return output.since(0) + rest.decode(errors="replace")


def with_exit_and_output(problems, proc, what, output):
    """The problems of one check, with a non-zero exit status; the output after the last."""
    if proc.returncode != 0:
        problems.append("%s: exit status %d" % (what, proc.returncode))
    if problems:
        problems[-1] += "\n--- output:\n" + output
    return problems


def values(text):
    return [l for l in text.splitlines() if l and not l.startswith("---")]


def signal_once(proc, output, cpu, what):
    """Sends the signal once the statement before "finished" has had cpu seconds; a problem
    when it ended first."""
    early = work_for(proc, output, cpu, [FINISHED])
    if early is not None:
        proc.kill()
        proc.wait()
        return ["%s: GB_DoAll %s before the signal: make the case longer\n%s"
                % (what, "ended" if early == FINISHED else early, output.since(0)[-2000:])]
    proc.send_signal(signal.SIGINT)
    return []


def check_katsura(vemra):
    gens = ", ".join(katsura(N))
    kfl = "[1,7,15,4,16,9,10,20,22,25,27,19,0,39,42]"
    setup = ("Use R ::= Z/(32003)[%s];\nI := Cast([%s], IDEAL);\nI.KFL := %s;\n"
             "J := Cast([%s], IDEAL);\nJ.KFL := %s;\nPrintLn \"computing\";\nGB_DoAll(I);\nPrintLn \"finished\";\n"
             % (",".join(NAMES[:N]), gens, kfl, gens, kfl))
    proc, output, started = start(vemra, setup)
    if not started:
        proc.kill()
        proc.wait()
        return ["the computation never started:\n" + output.since(0)]
    problems = signal_once(proc, output, 0.02, "katsura")
    if problems:
        return problems
    rest_in = b"ComputationInProgress(I);\nN := GB_DoAll(I);\nN := GB_DoAll(J);\nI.GBasis = J.GBasis;\nI.Stats = J.Stats;\n"
    text = finish(proc, output, rest_in, 600)
    if text is None:
        return ["the session did not end"]
    lines = values(text)
    if LATE.decode() in text:
        problems.append("GB_DoAll ended just before the signal: make the case longer")
    elif not any(l.startswith("ERROR: Interrupted") for l in lines):
        problems.append("GB_DoAll was not interrupted")
    if lines[-4:-1] != ["TRUE", "TRUE", "TRUE"]:
        problems.append("the resumed computation differs from the uninterrupted one")
    return with_exit_and_output(problems, proc, "katsura", text)


# Syzygies of five vectors of Q[x,y,z]^2 (the syzygy-tracking slots): seconds in a plain build.
SYZ_SETUP = """Use R ::= Q[x,y,z], PosTo;
M := Cast([Vector(-7417*x*y^2, -2818*z), Vector(7270*y^2*z^2 - 3675*y^2, 4181*x^2*y^2*z + 5908*x*z^2),
  Vector(8121*x*z + 1973*x*y^2 - 3271*x^2*y, -9571*x*y^2*z^2), Vector(8292, 1712*x*y^2*z^2), Vector(x, y)], MODULE);
S := Cast(M.Gens, MODULE); S.KFL := [45,8,15,44,16,9,11,20,21,25,27,19,0,39,43];
T := Cast(M.Gens, MODULE); T.KFL := S.KFL;
PrintLn "computing";
"""


def check_syzygies(vemra):
    """Rounds of GB_DoAll(S), each signalled later than the one before, until one ends by itself."""
    proc, output, started = start(vemra, SYZ_SETUP)
    if not started:
        proc.kill()
        proc.wait()
        return ["syzygies: the computation never started:\n" + output.since(0)]
    interrupted = 0
    for round in range(8):
        proc.stdin.write(b'N := GB_DoAll(S); PrintLn "finished";\n')
        proc.stdin.flush()
        at = len(output.text)
        if work_for(proc, output, 0.02 * (round + 1), [FINISHED]) is not None:
            break
        proc.send_signal(signal.SIGINT)
        if output.until([FINISHED, LATE], 120) != FINISHED:
            break
        interrupted += output.text[at:].count(INTERRUPTED)
    rest_in = b"N := GB_DoAll(S);\nN := GB_DoAll(T);\nS.GBasis = T.GBasis;\nS.Syz.Gens = T.Syz.Gens;\nS.Stats = T.Stats;\n"
    text = finish(proc, output, rest_in, 600)
    if text is None:
        return ["syzygies: the session did not end"]
    lines = values(text)
    problems = []
    print("syzygies: %d rounds interrupted" % interrupted)
    if interrupted == 0:
        problems.append("syzygies: GB_DoAll ended before the first signal: make the case longer")
    if lines[-4:-1] != ["TRUE", "TRUE", "TRUE"]:
        problems.append("syzygies: the resumed computation differs from the uninterrupted one")
    return with_exit_and_output(problems, proc, "syzygies", text[-3000:])


def cyclic(n):
    x = ["x[%d]" % (i + 1) for i in range(n)]
    polys = ["+".join("*".join(x[(i + j) % n] for j in range(d)) for i in range(n)) for d in range(1, n)]
    return polys + ["*".join(x) + "-1"]


def check_lex(vemra):
    """Ctrl-C during the long Lex basis of cyclic-6 over Z/(32003), whose reductions run on
    packed power products: INTERRUPTED within a second, and the session goes on.  The
    basis takes minutes and gigabytes; the signal comes after 1.5 s of it."""
    setup = ("Use R ::= Z/(32003)[x[1..6]], Lex;\nI := Cast([%s], IDEAL);\n"
             "I.KFL := [1,7,15,4,16,9,10,20,22,25,27,19,0,39,42];\nPrintLn \"computing\";\nGB_DoAll(I);\n"
             "PrintLn \"finished\";\n" % ", ".join(cyclic(6)))
    proc, output, started = start(vemra, setup)
    if not started:
        proc.kill()
        proc.wait()
        return ["lex: the computation never started:\n" + output.since(0)]
    problems = signal_once(proc, output, 1.5, "lex")
    if problems:
        return problems
    start_time = time.time()
    mark = output.until([INTERRUPTED], 10)
    seconds = time.time() - start_time
    text = finish(proc, output, b"ComputationInProgress(I);\n", 60)
    if text is None:
        return ["lex: the session did not end"]
    print("lex: the error came %.2f s after the signal" % seconds)
    if mark is None:
        problems.append("lex: GB_DoAll was not interrupted")
    elif seconds > 1:
        problems.append("lex: the interruption took %.2f s" % seconds)
    if "TRUE" not in text.split("ERROR: Interrupted")[-1]:
        problems.append("lex: the session lost the computation")
    return with_exit_and_output(problems, proc, "lex", text[-2000:])


def main(vemra):
    problems = []
    for check in (check_katsura, check_syzygies, check_lex):
        began = time.time()
        problems += check(vemra)
        print("%s: %.1f s" % (check.__name__, time.time() - began), flush=True)
    if problems:
        sys.exit("; ".join(problems))


if __name__ == "__main__":
    main(sys.argv[1])
