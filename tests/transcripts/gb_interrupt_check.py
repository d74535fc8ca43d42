#!/usr/bin/env python3
"""Ctrl-C during GB_DoAll: INTERRUPTED, the session goes on, and a second GB_DoAll on the same
ideal ends with the basis and statistics of an uninterrupted computation.  The same for a
module whose syzygies are tracked over Q, interrupted again and again: there a reduction
step is long (the syzygy sums carry large coefficients) and is given up in the middle.
And a long Lex basis stops within a second.

Usage: gb_interrupt_check.py VEMRA
"""
import os, select, signal, subprocess, sys, time

# katsura-8 over Z/(32003)
N = 9
NAMES = "abcdefghk"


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


def read_until(proc, marker, seconds):
    text, deadline = b"", time.time() + seconds
    while marker not in text and time.time() < deadline:
        ready, _, _ = select.select([proc.stdout], [], [], 0.1)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 4096)
            if not chunk:
                break
            text += chunk
    return text


def with_exit_and_output(problems, proc, what, output):
    """The problems of one check, with a non-zero exit status; the output after the last."""
    if proc.returncode != 0:
        problems.append("%s: exit status %d" % (what, proc.returncode))
    if problems:
        problems[-1] += "\n--- output:\n" + output
    return problems


# Syzygies of four vectors of Q[x,y,z]^2 (the syzygy-tracking slots): about a second.
SYZ_SETUP = """Use R ::= Q[x,y,z], PosTo;
M := Cast([Vector(-7417*x*y^2, -2818*z), Vector(7270*y^2*z^2 - 3675*y^2, 4181*x^2*y^2*z + 5908*x*z^2),
  Vector(8121*x*z + 1973*x*y^2 - 3271*x^2*y, -9571*x*y^2*z^2), Vector(8292, 1712*x*y^2*z^2)], MODULE);
S := Cast(M.Gens, MODULE); S.KFL := [45,8,15,44,16,9,11,20,21,25,27,19,0,39,43];
T := Cast(M.Gens, MODULE); T.KFL := S.KFL;
PrintLn "computing";
"""


def check_syzygies(vemra, env):
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
    proc.stdin.write(SYZ_SETUP.encode())
    proc.stdin.flush()
    out = read_until(proc, b"computing", 30)
    interrupted = 0
    for round in range(8):
        proc.stdin.write(b'N := GB_DoAll(S); PrintLn "round";\n')
        proc.stdin.flush()
        time.sleep(0.05 + 0.04 * round)
        proc.send_signal(signal.SIGINT)
        answer = read_until(proc, b"round", 120)
        interrupted += answer.count(b"ERROR: Interrupted")
        out += answer
    rest_in = b"N := GB_DoAll(S);\nN := GB_DoAll(T);\nS.GBasis = T.GBasis;\nS.Syz.Gens = T.Syz.Gens;\nS.Stats = T.Stats;\n"
    try:
        rest, _ = proc.communicate(rest_in, timeout=600)
    except subprocess.TimeoutExpired:
        proc.kill()
        return ["syzygies: the session did not end"]
    text = (out + rest).decode(errors="replace")
    lines = [l for l in text.splitlines() if l and not l.startswith("---")]
    problems = []
    if interrupted == 0:
        problems.append("syzygies: GB_DoAll was never interrupted")
    if lines[-4:-1] != ["TRUE", "TRUE", "TRUE"]:
        problems.append("syzygies: the resumed computation differs from the uninterrupted one")
    return with_exit_and_output(problems, proc, "syzygies", text[-3000:])


def cyclic(n):
    x = ["x[%d]" % (i + 1) for i in range(n)]
    polys = ["+".join("*".join(x[(i + j) % n] for j in range(d)) for i in range(n)) for d in range(1, n)]
    return polys + ["*".join(x) + "-1"]


def check_lex(vemra, env):
    """Ctrl-C during the long Lex basis of cyclic-6 over Z/(32003), whose reductions run on
    packed power products: INTERRUPTED within a second, and the session goes on."""
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
    setup = ("Use R ::= Z/(32003)[x[1..6]], Lex;\nI := Cast([%s], IDEAL);\n"
             "I.KFL := [1,7,15,4,16,9,10,20,22,25,27,19,0,39,42];\nPrintLn \"computing\";\nGB_DoAll(I);\n"
             % ", ".join(cyclic(6)))
    proc.stdin.write(setup.encode())
    proc.stdin.flush()
    out = read_until(proc, b"computing", 30)
    time.sleep(1.5)
    start = time.time()
    proc.send_signal(signal.SIGINT)
    out += read_until(proc, b"ERROR: Interrupted", 10)
    seconds = time.time() - start
    try:
        rest, _ = proc.communicate(b"ComputationInProgress(I);\n", timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        return ["lex: the session did not end"]
    text = (out + rest).decode(errors="replace")
    problems = []
    if b"ERROR: Interrupted" not in out:
        problems.append("lex: GB_DoAll was not interrupted")
    elif seconds > 1:
        problems.append("lex: the interruption took %.2f s" % seconds)
    if "TRUE" not in text.split("ERROR: Interrupted")[-1]:
        problems.append("lex: the session lost the computation")
    return with_exit_and_output(problems, proc, "lex", text[-2000:])


def main(vemra):
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
    gens = ", ".join(katsura(N))
    kfl = "[1,7,15,4,16,9,10,20,22,25,27,19,0,39,42]"
    setup = ("Use R ::= Z/(32003)[%s];\nI := Cast([%s], IDEAL);\nI.KFL := %s;\n"
             "J := Cast([%s], IDEAL);\nJ.KFL := %s;\nPrintLn \"computing\";\nGB_DoAll(I);\n"
             % (",".join(NAMES[:N]), gens, kfl, gens, kfl))
    proc.stdin.write(setup.encode())
    proc.stdin.flush()
    out = read_until(proc, b"computing", 30)
    if b"computing" not in out:
        proc.kill()
        sys.exit("the computation never started:\n" + out.decode(errors="replace"))
    time.sleep(0.3)
    proc.send_signal(signal.SIGINT)
    rest_in = b"ComputationInProgress(I);\nN := GB_DoAll(I);\nN := GB_DoAll(J);\nI.GBasis = J.GBasis;\nI.Stats = J.Stats;\n"
    try:
        rest, _ = proc.communicate(rest_in, timeout=600)
    except subprocess.TimeoutExpired:
        proc.kill()
        sys.exit("the session did not end")
    text = (out + rest).decode(errors="replace")
    lines = [l for l in text.splitlines() if l and not l.startswith("---")]
    problems = []
    if not any(l.startswith("ERROR: Interrupted") for l in lines):
        problems.append("GB_DoAll was not interrupted")
    if lines[-4:-1] != ["TRUE", "TRUE", "TRUE"]:
        problems.append("the resumed computation differs from the uninterrupted one")
    if proc.returncode != 0:
        problems.append("exit status %d" % proc.returncode)
    if problems:
        problems[-1] += "\n--- output:\n" + text
    problems += check_syzygies(vemra, env)
    problems += check_lex(vemra, env)
    if problems:
        sys.exit("; ".join(problems))


if __name__ == "__main__":
    main(sys.argv[1])
