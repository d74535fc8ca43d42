#!/usr/bin/env python3
"""Source of a file whose one statement is too large for the memory left to be read, three
times in a row, under a limit on the address space (the session's size after start-up
plus a margin, as in limit_cases.py).  Each Source ends with the memory error and itself
as context, the statement of the file before the long one done; the reading gives back
what it held (scanner buffers, parser stacks, the half-built tree), so that after each
refusal a list of half the margin fits and the tail of limit_cases.py prints what it
prints in a fresh session; the session ends with "-- Bye" and status 0.  Such a Source
once printed the error without a context, kept what it had read, and after three
refusals the session answered nothing more.

Usage: refused_source.py VEMRA CASE
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from limit_cases import NO_MEMORY, RULE, TAIL, check_tail, fresh_tail_of, run, run_margins  # noqa: E402

FILE = "refused_source.vem"
BYE = "-- Bye\n"


def write_list(out, count):
    """One list of count 21-digit literals (the reading holds a node and a cell for each)."""
    out.write("SB := [" + ", ".join(str(10**20 + k) for k in range(count)) + "];\n")


def write_sum(out, count):
    """One sum of count terms: a chain of sums as deep as it is long."""
    out.write("SG := " + " + ".join("%d*x^%d*y^%d" % (k + 1, k % 1000, k // 1000) for k in range(count))
              + ";\n")


# name: (margins in KB above the size after start-up, file writer, entries): each file
# needs about twice the largest margin to be read (measured: 100,000 list entries and
# 40,000 terms of the sum fill 20 MB).
CASES = {
    "list": ([20000, 60000], write_list, 600000),
    "sum": ([20000], write_sum, 200000),
}


def session_text(probe):
    """Three refusals, each followed by a list of probe entries and the tail."""
    one = 'Source "%s"; Keep; Before;\nLen(NewList(%d, 7));\n' % (FILE, probe) + TAIL
    return "Keep := 123;\n" + one * 3


def expected_refusal(probe):
    return (NO_MEMORY + "\nCONTEXT: << \"%s\";\n\n" % FILE + RULE + "\n" + "123\n" + RULE + "\n"
            + "1\n" + RULE + "\n" + "%d\n" % probe + RULE + "\n")


def run_case(vemra, margin, limit, fresh_tail):
    probe = margin * 1024 // 2 // 8   # entries of 8 bytes: half the margin
    printed, errors, status = run(vemra, session_text(probe), limit)
    failures = []
    if status != 0:
        failures.append("vemra exited with status %s" % status)
    rest = printed
    for attempt in range(1, 4):
        got, sep, rest = rest.partition('@T1\n')
        if not sep:
            failures.append("refusal %d: the tail never began; the session printed:\n%s" % (attempt, printed))
            return failures
        if got != expected_refusal(probe):
            failures.append("refusal %d printed\n%s\nwhere the case expects\n%s" % (attempt, got, expected_refusal(probe)))
        tail, sep, rest = rest.partition("@END\n")
        failure = check_tail(tail, fresh_tail, True) if sep else "the tail never ended"
        if failure:
            failures.append("refusal %d: %s" % (attempt, failure))
        if rest.startswith("\n" + RULE + "\n"):
            rest = rest[len(RULE) + 2:]
    if rest != "\n" + RULE + "\n" + BYE:
        failures.append("the session ended with\n%s\nwhere it should end with the rule and %s" % (rest, BYE))
    if failures:
        failures.append("stderr:\n" + errors)
    return failures


def main():
    vemra, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    margins, write, count = CASES[name]
    with tempfile.TemporaryDirectory() as folder:
        os.chdir(folder)   # the context names the file as written: a short path
        with open(FILE, "w") as out:
            out.write("Before := 1;\n")
            write(out, count)
        fresh_tail = fresh_tail_of(vemra)
        run_margins(vemra, name, margins, lambda limit, margin: run_case(vemra, margin, limit, fresh_tail))


if __name__ == "__main__":
    main()
