#!/usr/bin/env python3
"""Ctrl-C that arrives and is never lost, timed by the program's own CPU time.

For each case vemra runs the set-up (which gives V the value 5), then the statement (which
would assign V, or prints).  A real SIGINT goes out once the statement has used the case's
delay of CPU time; the statement must answer "ERROR: Interrupted", with its context, within
a second of CPU time after the signal (the program's processor time from /proc at the
signal and when the error arrives, as interrupt_check.cpu_seconds reads it: the load of
the machine does not count).  The one exception is a
single GNU MP call, which cannot be cut short: its statement must still end with the error
and assign nothing.  Then "X := 7; X + 1;" prints 8 and V is still 5.

A statement that ends before its signal proves nothing: the test says so at once.

Usage: interrupt_cputime.py VEMRA
"""
import os, select, shutil, signal, subprocess, sys, tempfile, threading, time

from interrupt_check import cpu_seconds, vemra_env

ALLOWED_CPU = 1.0    # seconds of CPU time between the signal and the error
WALL_LIMIT = 600     # seconds: only a statement that never answers meets it

# A Lex basis over Q stepped to a costly pair: its 64th move is one reduction whose
# integers have thousands of digits (19 s in a Release build).  It went on for 24 s after
# the signal: a step, the contents and the making of the terms set aside rational again
# looked at the poll only between steps, and that last pass ran after it all the same.
LEX_MOVES = ("Use R ::= Q[a,b,c,d,e], Lex; I := Cast([4*a*b - 5*a*e - 3*b + 5*c^2 - 7*e^2 - 7,"
             " 8*a*c + 4*a + 5*b*d + 8*b*e - 2*d^2, -7*a*c + 9*b^2 + c^2 + 3*d^2 - 7*d*e,"
             " -4*a*b - 7*b*d - 5*b*e - 3*b + d*e - 7*e, -7*a*b + 5*b^2 - 6*b*e - 9*b + 4*c + 8*d*e],"
             " IDEAL); I.KFL := [1,7,15,4,16,9,10,20,22,25,27,19,0,39,42];"
             " For K := 1 To 63 Do N := GB_OneMove(I); EndFor;")

def million_terms():
    """V := a sum of a million terms with seven-digit coefficients (about 23 MB)."""
    terms = []
    state = 12345
    for _ in range(10 ** 6):
        state = (state * 1103515245 + 12345) % 2 ** 31
        terms.append("%d*x^%d*y^%d*z^%d" % (10 ** 6 + state % (9 * 10 ** 6), state % 97,
                                             state // 97 % 89, state // 8633 % 83))
    return "V := " + "+".join(terms) + ";\n"

# name, set-up, statement, CPU seconds before the signal, CPU seconds allowed after it
# (None: one GNU MP call, or the reading of a statement at the terminal, that runs to its
# end).  {scratch} is the test's scratch folder, {million} the sum of a million terms.  The
# CPU time before the signal counts from the moment the whole statement has been written to
# the program, or with "read" last, from the moment the program began to read it.
CASES = [
    ("a long reduction over Q", LEX_MOVES, "V := GB_OneMove(I);", 1.0, ALLOWED_CPU),
    # the statement ended, printed the notice and assigned the value
    ("factorial of twelve million", "", "V := Fact(12*10^6);", 0.2, None),
    ("source of an endless file", "", 'Source "/dev/zero";', 0.5, ALLOWED_CPU),
    # the 23 MB statement was read to its end first
    ("source of a million terms", "Use R ::= Q[x,y,z];", 'Source "{scratch}/million.vem";', 1.0, ALLOWED_CPU),
    # 6000^2 entries: the matrix was made whole
    ("ordering matrix of 6000 indeterminates", "Use R ::= Q[x[1..6000]];", "V := Ord();", 0.5, ALLOWED_CPU),
    # the sum, typed at the terminal, is read in full and then summed: the chain of a
    # million operands did not look at the poll, and the error's context copied them all.
    # The signal comes well after the reading (which ends soon after the last write).
    ("sum of a million terms", "Use R ::= Q[x,y,z];", "{million}", 3.0, ALLOWED_CPU),
    # the terminal's reading is not cut short (seconds for these 23 MB), but a Ctrl-C that
    # came during it was cleared when the statement began, and the sum ran to its end: the
    # delay counts from the start of the reading
    ("a million terms read at the terminal", "Use R ::= Q[x,y,z];", "{million}", 0.5, None, "read"),
]

class Output:
    """The child's standard output, read as it comes."""
    def __init__(self, proc):
        self.proc, self.text = proc, b""

    def poll(self, seconds):
        ready, _, _ = select.select([self.proc.stdout], [], [], seconds)
        if ready:
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            self.text += chunk
            return bool(chunk)
        return True

    def wait_for(self, marker, seconds):
        deadline = time.time() + seconds
        while marker not in self.text and time.time() < deadline and self.poll(0.05):
            pass
        return marker in self.text

def start(vemra, text):
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=vemra_env())
    writer = threading.Thread(target=lambda: (proc.stdin.write(text.encode()), proc.stdin.flush()))
    writer.start()
    return proc, writer

def signal_after_cpu(proc, out, spent, delay):
    """Sends SIGINT once the child has used delay seconds of CPU time since spent; false
    when the statement ended first."""
    while cpu_seconds(proc.pid) - spent < delay:
        if b"ended\n" in out.text or proc.poll() is not None:
            return False
        out.poll(0.01)
    proc.send_signal(signal.SIGINT)
    return b"ended\n" not in out.text

def run_case(vemra, scratch, million, name, setup, statement, delay, allowed, count_from="written"):
    statement = statement.replace("{scratch}", scratch).replace("{million}", million)
    proc, writer = start(vemra, '%s V := 5; PrintLn "started";\n%s\nPrintLn "ended";\n' % (setup, statement))
    out = Output(proc)
    try:
        if not out.wait_for(b"started\n", 300):
            return ["the set-up did not finish"]
        reading = cpu_seconds(proc.pid)
        writer.join()
        if not signal_after_cpu(proc, out, reading if count_from == "read" else cpu_seconds(proc.pid), delay):
            return ["the statement ended before the signal: make the case longer"]
        at_signal = cpu_seconds(proc.pid)
        answered = out.wait_for(b"ERROR: Interrupted", WALL_LIMIT)
        spent = cpu_seconds(proc.pid) - at_signal
        out.wait_for(b"ended\n", 120)
        try:
            rest, _ = proc.communicate(b"X := 7; X + 1;\nV;\n", timeout=120)
        except subprocess.TimeoutExpired:
            return ["the session did not go on after the interruption"]
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    text = (out.text + rest).decode(errors="replace")
    lines = text.splitlines()
    print("%s: the error came %.2f s of CPU time after the signal" % (name, spent), flush=True)
    problems = []
    if not answered:
        problems.append("no ERROR: Interrupted: the interruption was lost")
    elif allowed is not None and spent > allowed:
        problems.append("the error came %.2f s of CPU time after the signal (%.1f s allowed)" % (spent, allowed))
    error = lines.index("ERROR: Interrupted") if "ERROR: Interrupted" in lines else -1
    if error >= 0 and not lines[error + 1].startswith("CONTEXT: "):
        problems.append("no context after the error")
    values = [l for l in lines[error + 1:] if l and not l.startswith("-") and not l.startswith("CONTEXT")]
    if values[-2:] != ["8", "5"]:
        problems.append("the session did not go on with its variables intact")
    if proc.returncode != 0:
        problems.append("exit status %d" % proc.returncode)
    if problems:
        problems[-1] += "\n--- output:\n" + text[-2000:]
    return problems

def cyclic(n):
    x = ["x[%d]" % (i + 1) for i in range(n)]
    polys = ["+".join("*".join(x[(i + j) % n] for j in range(d)) for i in range(n)) for d in range(1, n)]
    return polys + ["*".join(x) + "-1"]

def check_resumed(vemra):
    """Cyclic-6 over Q, its basis cut short again and again (a reduction or an S-vector
    given up is made anew from the same element or pair), then finished: the basis and the
    statistics are those of an uninterrupted run."""
    kfl = "[1,7,15,4,16,9,10,20,22,25,27,19,0,39,42]"
    gens = ", ".join(cyclic(6))
    setup = ("Use R ::= Q[x[1..6]]; I := Cast([%s], IDEAL); I.KFL := %s; J := Cast(I.Gens, IDEAL);"
             " J.KFL := %s; PrintLn \"computing\";\n" % (gens, kfl, kfl))
    proc, writer = start(vemra, setup)
    out = Output(proc)
    interrupted = 0
    try:
        if not out.wait_for(b"computing\n", 120):
            return ["resumed basis: the set-up did not finish"]
        writer.join()
        for k in range(8):
            rounds = out.text.count(b"round\n")
            proc.stdin.write(b'N := GB_DoAll(I); PrintLn "round";\n')
            proc.stdin.flush()
            spent = cpu_seconds(proc.pid)
            while cpu_seconds(proc.pid) - spent < 0.05 + 0.04 * k and out.text.count(b"round\n") == rounds:
                out.poll(0.005)
            proc.send_signal(signal.SIGINT)
            deadline = time.time() + 300
            while out.text.count(b"round\n") == rounds and time.time() < deadline and out.poll(0.05):
                pass
        interrupted = out.text.count(b"ERROR: Interrupted")
        rest, _ = proc.communicate(b"N := GB_DoAll(I);\nN := GB_DoAll(J);\nI.GBasis = J.GBasis;\nI.Stats = J.Stats;\n",
                                   timeout=600)
    except subprocess.TimeoutExpired:
        return ["resumed basis: the session did not end"]
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    text = (out.text + rest).decode(errors="replace")
    values = [l for l in text.splitlines() if l and not l.startswith("-")]
    print("resumed basis: %d of 8 runs interrupted" % interrupted, flush=True)
    problems = []
    if interrupted == 0:
        problems.append("resumed basis: no run was interrupted")
    if values[-2:] != ["TRUE", "TRUE"]:
        problems.append("resumed basis: the finished basis differs from the uninterrupted one"
                        "\n--- output:\n" + text[-2000:])
    return problems

def main(vemra):
    scratch = tempfile.mkdtemp(prefix="interrupt_cputime.")
    try:
        million = million_terms()
        with open(os.path.join(scratch, "million.vem"), "w") as f:
            f.write(million)
        failures = []
        for case in CASES:
            failures += ["%s: %s" % (case[0], p) for p in run_case(vemra, scratch, million, *case)]
        failures += check_resumed(vemra)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        sys.exit("\n".join(failures))

if __name__ == "__main__":
    main(sys.argv[1])
