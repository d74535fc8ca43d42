#!/usr/bin/env python3
"""A session under a limit on its address space, for each kind of statement that memory
running out once ended the process or left it astray: a large list printed, points over Q,
a GCD over Q, a list of 10^8 entries, a factorisation over Q, and statements read while a
list holds nearly all the memory there is.

The limit is the session's own size after start-up (VmSize, read from /proc while it
waits for input) plus the case's margin, so that the case runs out at the same point of
its work on any machine.  Each case prints exactly what its table says (the memory error
with its context, the old values of the targets), writes the exact library's memory
error at most once on the error stream, and exits with status 0; then a fixed tail of
statements, all on one line, prints what it prints in a fresh session.  A tail run while
the case still holds its memory may print, for a statement, the memory error with that
statement as context instead, but no statement may vanish or print its error without a
context.

Usage: limit_cases.py VEMRA CASE [MARGIN_KB]   (MARGIN_KB: another margin, to look for one)
"""
import os
import subprocess
import sys

RULE = "-------------------------------"
NO_MEMORY = "ERROR: Not enough memory for this computation"
TAIL = ('PrintLn "@T1"; X := 5; X + 1; Use Q[t]; (t + 1)^2; "abc"; Fact(20); [K^2 | K In 1..5]; '
        'Len(NewList(10^6, 1)); Det(Mat([[1, 2], [3, 4]])); PrintLn "@END";\n')
TIMEOUT = 90   # seconds for one session: the slowest takes about 8 s


def lines(*parts):
    return "".join(part + "\n" for part in parts)


def error(context):
    return lines(NO_MEMORY, "CONTEXT: " + context, RULE)


# name: (margins in KB above the size after start-up, [segment, ...]); a segment is
# ("run", statements, what they print) or ("tail", strict): the tail, compared with a
# fresh session's statement by statement (strict: exactly).
CASES = {
    # The list is made; its printout is refused (it once wrote into an unchecked block).
    "large_list": ([100000], [
        ("run", 'Keep := 1; G := NewList(10^7, 7); PrintLn "made"; G; Keep; Len(G); G := 0;\n',
         lines("made", "", RULE) + error("G") + lines("1", RULE, "10000000", RULE)),
        ("tail", True)]),
    # Ideal of points over Q: the exact library's tables once came from unchecked blocks.
    "points_over_q": ([20000], [
        ("run", 'Keep := 123; Use R ::= Q[x,y,z]; G := "old";\n'
                'G := IdealOfPoints([[K, K^2 + 1, K^3 - 2] | K In 1..3000]);\nKeep; G;\n',
         error("G := IdealOfPoints([[K, K^2 + 1, K^3 - 2]|K In 1..3000])") + lines("123", RULE, "old", RULE)),
        ("tail", True)]),
    # A GCD over Q refused: the power that fitted before it fits after it (the exact
    # library once kept what it held, some 280 MB).
    "gcd_over_q": ([286000], [
        ("run", "Use R ::= Q[x,y,z]; H := (x+y+z+1)^100; Len(H); H := 0;\n"
                "G := GCD((x+y+z+1)^60*(x-y+3)^60*(x^2+z), (x+y+z+1)^60*(x+y-3)^60*(y^2+x));\n"
                "H := (x+y+z+1)^100; Len(H);\n",
         lines("176851", RULE)
         + error("G := GCD((x + y + z + 1)^60 * (x - y + 3)^60 * (x^2 + z),"
                 "(x + y + z + 1)^60 * (x + y - 3)^60 * (y^2 + x))")
         + lines("176851", RULE)),
        ("tail", True)]),
    # A list holds nearly all the memory: the statements after its refused Append are read
    # and answer (they once printed the error without a context, and the rest of their
    # line vanished); once it is freed, they answer as in a fresh session.  Which request
    # the last room fails shifts with a few KB of the limit: six limits 5 MB apart.
    "statements_after_refusal": (list(range(100000, 130000, 5000)), [
        ("run", 'Keep := 123; Use R ::= Q[x,y,z]; G := "old";\n'
                "L := []; For K := 1 To 10^9 Do Append(L, (x+y+z)^20); EndFor;\n",
         error("Append(L,(x + y + z)^20)")),
        ("tail", False),
        ("run", "Keep; G; L := 0;\n", lines("123", RULE, "old", RULE)),
        ("tail", True)]),
    # The session's variables fill the memory in ever smaller steps: each refusal, and
    # each statement after them, still prints its error with its context (a reserve too
    # large for the room left was not taken, and they printed the error alone).
    "memory_filled": ([50000], [
        ("run", 'Keep := 123; G := "old";\n'
                "L := []; For K := 1 To 10^9 Do Append(L, NewList(100, K)); EndFor;\n"
                "M := []; For K := 1 To 10^9 Do Append(M, NewList(100, K)); EndFor;\n"
                "N := []; For K := 1 To 10^9 Do Append(N, [K]); EndFor;\n"
                "P := []; For K := 1 To 10^9 Do Append(P, [K]); EndFor;\n",
         error("Append(L,NewList(100,K))") + error("Append(M,NewList(100,K))") + error("Append(N,[K])")
         + error("Append(P,[K])")),
        ("tail", False),
        ("run", "Keep; G; Len(P) > 10; L := 0; M := 0; N := 0; P := 0;\n", lines("123", RULE, "old", RULE, "TRUE", RULE)),
        ("tail", True)]),
    # A list of 10^8 entries is refused memory, not too big (no size limit stands for it).
    "list_of_1e8": ([100000], [
        ('run', 'L := "old"; L := NewList(100000000, 0); L;\n',
         error("L := NewList(100000000,0)") + lines("old", RULE)),
        ("tail", True)]),
    # A factorisation over Q refused: it ends (it once wrote the library's error for ever).
    "factor_over_q": ([46000], [
        ("run", "Keep := 41; Use Q[x]; F := Factor(Product([x^(2*K) + K*x + 1 | K In 1..60]));\nKeep;\n",
         error("F := Factor(Product([x^(2 * K) + K * x + 1|K In 1..60]))") + lines("41", RULE)),
        ("tail", True)]),
}


def startup_size_kb(vemra):
    """VmSize of a session that has started and waits for its next statement."""
    session = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    try:
        session.stdin.write('PrintLn "@ready";\n')
        session.stdin.flush()
        for line in session.stdout:
            if "@ready" in line:
                break
        with open("/proc/%d/status" % session.pid) as status:
            for line in status:
                if line.startswith("VmSize:"):
                    return int(line.split()[1])
        raise RuntimeError("no VmSize for the session")
    finally:
        session.stdin.close()
        session.stdout.close()
        session.wait(TIMEOUT)


def run(vemra, text, limit_kb=None):
    command = [vemra] if limit_kb is None else \
        ["sh", "-c", 'ulimit -v %d && exec "$0"' % limit_kb, vemra]
    try:
        done = subprocess.run(command, input=text, capture_output=True, text=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired as stopped:
        printed = stopped.stdout.decode() if isinstance(stopped.stdout, bytes) else stopped.stdout or ""
        return printed, "(stopped after %d s)" % TIMEOUT, "timeout"
    return done.stdout, done.stderr, done.returncode


def blocks(printed):
    """The printout cut after each rule, each piece with its rule."""
    pieces, current = [], []
    for line in printed.splitlines(keepends=True):
        current.append(line)
        if line.rstrip("\n") == RULE:
            pieces.append("".join(current))
            current = []
    if current:
        pieces.append("".join(current))
    return pieces


def after_mark(rest):
    """What follows a mark's line: the empty line and rule of its PrintLn are dropped."""
    end = "\n" + RULE + "\n"
    return rest[len(end):] if rest.startswith(end) else rest


def is_error(piece):
    """An error with its context: the ERROR line, the CONTEXT line and the rule."""
    parts = piece.split("\n")
    return len(parts) == 4 and parts[0].startswith("ERROR: ") and parts[1].startswith("CONTEXT: ")


def check_tail(got, fresh, strict):
    if got == fresh:
        return None
    if strict:
        return "the tail printed\n%s\nwhere a fresh session prints\n%s" % (got, fresh)
    # Each piece of the fresh printout, in order, printed as it is or replaced by an error
    # with its context; an error with its context may also stand where a statement prints
    # nothing (an assignment, a Use refused).  Nothing else.
    want, have = blocks(fresh), blocks(got)
    reach = [[False] * (len(want) + 1) for _ in range(len(have) + 1)]
    reach[0][0] = True
    for i in range(len(have)):
        for j in range(len(want) + 1):
            if not reach[i][j]:
                continue
            if is_error(have[i]):
                reach[i + 1][j] = True
                if j < len(want):
                    reach[i + 1][j + 1] = True
            elif j < len(want) and have[i] == want[j]:
                reach[i + 1][j + 1] = True
    if reach[len(have)][len(want)]:
        return None
    return ("the tail printed\n%s\nwhere a fresh session prints\n%s\n(a statement vanished, or printed"
            " an error without a context)" % (got, fresh))


def run_case(vemra, name, segments, limit, fresh_tail):
    """The failures of the case under the limit (an empty list when it passes)."""
    text, expected = "", []
    for segment in segments:
        if segment[0] == "run":
            text += segment[1] + 'PrintLn "@MARK";\n'
            expected.append(("run", segment[2]))
        else:
            text += TAIL
            expected.append(("tail", segment[1]))
    printed, errors, status = run(vemra, text, limit)
    failures = []
    if status != 0:
        failures.append("vemra exited with status %s" % status)
    if errors.count("memory space exhausted") > 1:
        failures.append("the exact library's error was written %d times" % errors.count("memory space exhausted"))
    rest = printed
    for kind, want in expected:
        if kind == "run":
            got, sep, rest = rest.partition("@MARK\n")
            rest = after_mark(rest)
            if not sep:
                failures.append("the session ended before the mark; it printed:\n" + printed)
                break
            if got != want:
                failures.append("printed\n%s\nwhere the case expects\n%s" % (got, want))
        else:
            _, sep, rest = rest.partition("@T1\n")
            got, sep2, rest = rest.partition("@END\n")
            rest = after_mark(rest)
            if not sep or not sep2:
                failures.append("the tail's marks are missing; the session printed:\n" + printed)
                break
            failure = check_tail(got, fresh_tail, want)
            if failure:
                failures.append(failure)
    if failures:
        failures.append("stderr:\n" + errors)
    return failures


def fresh_tail_of(vemra):
    """What the tail prints in a fresh session, between its marks."""
    printed, _, _ = run(vemra, TAIL)
    return printed.split("@T1\n", 1)[1].split("@END\n", 1)[0]


def run_margins(vemra, name, margins, run_one):
    """run_one(limit, margin) (in KB) for each margin above the size after start-up, each
    result printed; exits with status 1 when one failed."""
    size = startup_size_kb(vemra)
    failed = False
    for margin in margins:
        failures = run_one(size + margin, margin)
        print("%s: limit %d KB (start-up size + %d KB): %s" % (name, size + margin, margin,
                                                             "failed" if failures else "passed"))
        if failures:
            print("\n".join(failures))
            failed = True
    sys.exit(1 if failed else 0)


def main():
    vemra, name = sys.argv[1], sys.argv[2]
    margins, segments = CASES[name]
    if len(sys.argv) > 3:
        margins = [int(sys.argv[3])]
    fresh_tail = fresh_tail_of(vemra)
    run_margins(vemra, name, margins, lambda limit, _: run_case(vemra, name, segments, limit, fresh_tail))


if __name__ == "__main__":
    main()
