#!/usr/bin/env python3
"""The address space a session gets back: after a statement refused memory, and after a
large value is made and dropped, the largest single block the session can get under its
limit is at least 90% of what it was before the statement.

The limit is the session's size after start-up plus the case's margin (as in
limit_cases.py).  The block is measured as the largest list NewList(N, 7) that fits, N
words of 8 bytes: first in fresh sessions that run only the case's set-up (a binary
search), then in one session that runs the set-up, the list of that size, the case's
statement and a list of 90% of it.  Both lists must be made and the statement must print
what the case says.  A failure also tells the largest share of the margin that fitted
after the statement.  (Once, the heap's end stayed where the statement had pushed it: a
refused list comprehension left a tenth of the margin, a Lex basis over Q a half.)

Usage: address_space.py VEMRA CASE [MARGIN_KB]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from limit_cases import NO_MEMORY, RULE, lines, run, startup_size_kb  # noqa: E402

AFTER_SHARE = 0.9      # of the block that fitted before
SEARCH_STEP = 1 / 128  # precision of the search for the block that fits before, of the margin


def error(context):
    return lines(NO_MEMORY, "CONTEXT: " + context, RULE)


QUADRICS = ("Ideal(4*a*b - 5*a*e - 3*b + 5*c^2 - 7*e^2 - 7, 8*a*c + 4*a + 5*b*d + 8*b*e - 2*d^2, "
            "-7*a*c + 9*b^2 + c^2 + 3*d^2 - 7*d*e, -4*a*b - 7*b*d - 5*b*e - 3*b + d*e - 7*e, "
            "-7*a*b + 5*b^2 - 6*b*e - 9*b + 4*c + 8*d*e)")
QUADRICS_PRINTED = ("Ideal(4 * a * b - 5 * a * e - 3 * b + 5 * c^2 - 7 * e^2 - 7, 8 * a * c + 4 * a + 5 * b * d"
                    " + 8 * b * e - 2 * d^2, -7 * a * c + 9 * b^2 + c^2 + 3 * d^2 - 7 * d * e, -4 * a * b"
                    " - 7 * b * d - 5 * b * e - 3 * b + d * e - 7 * e, -7 * a * b + 5 * b^2 - 6 * b * e"
                    " - 9 * b + 4 * c + 8 * d * e)")

# name: (margin in KB above the size after start-up, set-up, statement, what it prints)
CASES = {
    # Refused: the heap's end held by GNU MP's scratch (left taken by the unwinding) and by
    # the C library's cache of freed small blocks.
    "refused_lex_basis_q": (30 * 1024, "Keep := 123; Use Q[a,b,c,d,e], Lex;\n",
                            "G := GBasis(%s);\n" % QUADRICS, error("G := GBasis(%s)" % QUADRICS_PRINTED)),
    # Refused: held by the shared small integers made on the way.
    "refused_comprehension": (60 * 1024, "Keep := 123; Use R ::= Q[x,y,z];\n",
                              "G := [[I * J | J In 1..10^4] | I In 1..10^4];\n",
                              error("G := [[I * J|J In 1..10^4]|I In 1..10^4]")),
    "refused_lex_basis_zp": (100 * 1024, "Keep := 123; Use Z/(32003)[a,b,c,d,e], Lex;\n",
                             "G := ReducedGBasis(%s);\n" % QUADRICS,
                             error("G := ReducedGBasis(%s)" % QUADRICS_PRINTED)),
    "refused_power_q": (40 * 1024, "Keep := 123; Use R ::= Q[x,y,z];\n", "G := (x+y+z+1)^100;\n",
                        error("G := (x + y + z + 1)^100")),
    # Made and dropped, no refusal: held by the pool's idle blocks, by It (set by Len while
    # the list was held) and by the 0 that replaces the list.
    "list_made_and_dropped": (150 * 1024, "Keep := 123; Use R ::= Q[x,y,z];\n",
                              "G := [[I * J | J In 1..1000] | I In 1..1000]; Len(G); G := 0;\n",
                              lines("1000", RULE)),
    "power_made_and_dropped": (200 * 1024, "Keep := 123; Use R ::= Z/(32003)[x,y,z,u,v];\n",
                               "G := (x+y+z+u+v+1)^40; Len(G); G := 0;\n", lines("1221759", RULE)),
}


def probe(words, mark):
    return 'PrintLn "%s"; Len(NewList(%d, 7));\n' % (mark, words)


def probe_printed(words, mark):
    return lines(mark, "", RULE, str(words), RULE)


def fits(vemra, limit, setup, words):
    printed, _, status = run(vemra, setup + probe(words, "@P"), limit)
    return status == 0 and probe_printed(words, "@P") in printed


def largest_before(vemra, limit, setup, margin_kb):
    """The most words of a list that fit after the set-up, to SEARCH_STEP of the margin."""
    low, high = 0, margin_kb * 1024 // 8
    step = max(1, int(high * SEARCH_STEP))
    while high - low > step:
        middle = (low + high) // 2
        if fits(vemra, limit, setup, middle):
            low = middle
        else:
            high = middle
    return low


def share_after(vemra, limit, setup, statement, margin_kb):
    """The largest share of the margin (in steps of 5%) a list gets after the statement."""
    words = margin_kb * 1024 // 8
    text = setup + statement + "".join(probe(words * share // 100, "@S%d" % share) for share in range(95, 0, -5))
    printed, _, _ = run(vemra, text, limit)
    for share in range(95, 0, -5):
        if probe_printed(words * share // 100, "@S%d" % share) in printed:
            return share
    return 0


def main():
    vemra, name = sys.argv[1], sys.argv[2]
    margin, setup, statement, expected = CASES[name]
    if len(sys.argv) > 3:
        margin = int(sys.argv[3])
    limit = startup_size_kb(vemra) + margin
    before = largest_before(vemra, limit, setup, margin)
    after = int(before * AFTER_SHARE)
    want = probe_printed(before, "@B") + expected + probe_printed(after, "@A")
    text = setup + probe(before, "@B") + statement + probe(after, "@A") + 'PrintLn "@END";\n'
    printed, errors, status = run(vemra, text, limit)
    got = printed[printed.find("@B\n"):printed.find("@END\n")] if "@END\n" in printed else printed
    share = 100.0 * before * 8 / (margin * 1024)
    print("%s: limit %d KB (start-up size + %d KB): before, a list of %d words (%.0f%% of the margin);"
          " after, one of %d words: %s" % (name, limit, margin, before, share, after,
                                           "passed" if got == want and status == 0 else "failed"))
    if got == want and status == 0:
        return 0
    print("the session printed\n%s\nwhere the case expects\n%s\nexit status %s, stderr:\n%s"
          % (got, want, status, errors))
    print("after the statement a list gets at most %d%% of the margin"
          % share_after(vemra, limit, setup, statement, margin))
    return 1


if __name__ == "__main__":
    sys.exit(main())
