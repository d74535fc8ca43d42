#!/usr/bin/env python3
"""Ctrl-C in every family of long loops: one long statement each, signalled again and again.

Each family runs its set-up (which gives V the value 5), then its statement again and
again in the same session; each run gets a real SIGINT once it has had a given processor
time: early, at 0.2, 1 and 3 seconds (a family whose fault showed only now and then is
signalled more often), and late, at about half and nine tenths of the time the statement takes
to its end (or at the parts of it that the family names), so that a loop that looks at
the poll only in its first steps is found too.  That time is measured first, in a
process of its own that runs the statement once unsignalled, up to the family's cap
(LATE_CAP by default): a statement still running at its cap gets its signal there
instead, and no other late one.  Each late signal comes in a new process too, where the
statement runs as it did when timed (a run that is signalled later than it ends, being
faster than the measured one, is timed anew and the signal tried again).  Each time "ERROR: Interrupted" and its context must come within a second
of processor time after the signal (the program's own time, as interrupt_check.cpu_seconds
reads it: the load of the machine does not count; with --sanitized, two seconds: see
SANITIZED_ALLOWED_CPU), V must still be 5 and the session must go on.  A statement that
ends before an early signal tests nothing: the case fails and says so.  Every statement
runs well over ten seconds in the sanitized build (see --measure), so the signal at 3 s
still comes in the middle of its work; in the Release build a few run for about three
seconds, and an early signal later than EARLY_SHARE of the time measured is left to the
late ones.

    interrupt_sweep.py VEMRA [--sanitized] FAMILY...
    interrupt_sweep.py VEMRA --measure [--cap SECONDS] [FAMILY...]

With --measure each statement runs once to its end (or to the cap), and its processor
seconds are printed.  Without FAMILY names every family runs.  A family is a row of
FAMILIES: its name, set-up and statement, and where they differ from the defaults its
early delays, its cap on the late ones and the parts of its time where the late ones come.
"""
import argparse, os, shutil, signal, subprocess, sys, tempfile, time
from collections import namedtuple

from gb_interrupt_check import NAMES, cyclic, katsura
from interrupt_check import Output, cpu_seconds, vemra_env, work_for

DELAYS = (0.2, 1.0, 3.0)   # seconds of the statement's processor time before each signal
EARLY_SHARE = 0.8          # of the time measured: a later early signal is left to the late ones
# Late signals, as parts of the statement's whole processor time: a little past half, and
# near the end.  A family whose longest loop has a known place adds a signal inside it.
LATE = (0.55, 0.9)
ALLOWED_CPU = 1.0          # seconds of processor time from the signal to the error
# The sanitized build runs the same code two to three times slower, and keeps books of its
# own: the shadow of a quarter-gigabyte block (the Berlekamp matrix of degree 8191), 33 MB
# of fresh pages, is written when the block is mapped and again when it is freed.  On two
# loaded cores the longest waits seen there were 1.0-1.5 s (factor_zp at 0.2 s, gbm at
# 0.2 s, det at 3 s), where the Release build answers the same signals within 0.75 s.
SANITIZED_ALLOWED_CPU = 2.0
# The processor seconds a statement is timed for its late signals, at most; one that runs
# longer is signalled at the cap.  Timing costs the statement's time, and its late signals
# about one and a half times that again: most statements run for minutes (the sanitized
# build runs two to three times slower, hence its cap).  A family may set its own.
LATE_CAP = 8.0
SANITIZED_LATE_CAP = 12.0
WAIT = 600                 # seconds of wall time: only a statement that never answers meets it
ERROR = b"ERROR: Interrupted\nCONTEXT: "
FINISHED = b"finished\n"


def swinnerton_dyer(primes):
    """The integer coefficients, lowest first, of the product of x + s over all sums s of
    +-sqrt(p) for p in primes: irreducible, and split into factors of degree 1 and 2 modulo
    every prime, so that a factoriser must combine many modular factors."""
    f = [0, 1]   # x
    for p in primes:
        # f(x + sqrt p) * f(x - sqrt p) = A^2 - p B^2 where f(x + s) = A(x) + s B(x), s^2 = p
        n = len(f)
        shifted = [[0] * n, [0] * n]   # coefficients of A and B
        binom = [[1]]
        for k in range(1, n):
            binom.append([1] + [binom[-1][i] + binom[-1][i + 1] for i in range(k - 1)] + [1])
        for k, c in enumerate(f):
            for i in range(k + 1):   # c * C(k, i) * x^(k - i) * s^i
                term = c * binom[k][i] * p ** (i // 2)
                shifted[i % 2][k - i] += term
        a, b = shifted
        def mul(u, v):
            out = [0] * (len(u) + len(v) - 1)
            for i, ui in enumerate(u):
                if ui:
                    for j, vj in enumerate(v):
                        out[i + j] += ui * vj
            return out
        a2, b2 = mul(a, a), mul(b, b)
        f = [a2[i] - p * (b2[i] if i < len(b2) else 0) for i in range(len(a2))]
        while len(f) > 1 and f[-1] == 0:
            f.pop()
    return f


def poly_text(coeffs, x="x"):
    return " + ".join("(%d)*%s^%d" % (c, x, k) for k, c in enumerate(coeffs) if c)


class Numbers:
    """The same pseudo-random integers on every run (a linear congruential generator)."""
    def __init__(self, seed):
        self.state = seed

    def next(self, bound):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % 2 ** 64
        return self.state >> 11 if bound is None else (self.state >> 11) % bound

    def integer(self, digits):
        """An integer of up to digits digits, of either sign."""
        n = 0
        for _ in range(digits):
            n = 10 * n + self.next(10)
        return n if self.next(2) else -n


def random_poly(seed, exponents, digits, names="xyz"):
    """A polynomial with a random coefficient of up to digits digits on each exponent tuple."""
    numbers = Numbers(seed)
    terms = []
    for e in exponents:
        c = numbers.integer(digits) or 1
        terms.append("(%d)%s" % (c, "".join("*%s^%d" % (names[i], k) for i, k in enumerate(e) if k)))
    return " + ".join(terms)


def degree_at_most(d, n):
    """The exponent tuples of n indeterminates of degree at most d."""
    if n == 1:
        return [(k,) for k in range(d + 1)]
    return [(k,) + rest for k in range(d + 1) for rest in degree_at_most(d - k, n - 1)]


def source_file(scratch):
    """A text of 200,000 short statements that sources itself at its end (nested, up to the
    limit of a hundred texts): the sourced statements are many and short, and an interruption
    comes from some depth."""
    path = os.path.join(scratch, "statements.vem")
    with open(path, "w") as f:
        for k in range(2 * 10 ** 5):
            f.write("Z%d := %d^3 + %d;\n" % (k % 100, k, k))
        f.write('Source "%s";\n' % path)
    return path


def modular_system(n):
    """M, n x n, and B, one right-hand side, of residues modulo a 151-digit P."""
    return ("P := 10^150 + 7; M := [[Mod((I + 17)^60 * (J + 5)^41 + I * J^55 + I^77, P) | J In 1..%d] | I In 1..%d];"
            " B := [[Mod(I^65 + 3, P) | I In 1..%d]];" % (n, n, n))


def matrix(seed, rows, cols, digits):
    numbers = Numbers(seed)
    return "[%s]" % ", ".join("[%s]" % ", ".join(str(numbers.integer(digits)) for _ in range(cols))
                              for _ in range(rows))


def matrix_of_rationals(seed, rows, cols, digits):
    """Entries n/d with numerators and denominators of up to digits digits: over Q the
    kernel works on rows scaled to integers of many times those digits."""
    numbers = Numbers(seed)
    def entry():
        return "%d/%d" % (numbers.integer(digits), abs(numbers.integer(digits)) + 1)
    return "[%s]" % ", ".join("[%s]" % ", ".join(entry() for _ in range(cols)) for _ in range(rows))


def matrix_of_naturals(seed, rows, cols, bound):
    numbers = Numbers(seed)
    return "[%s]" % ", ".join("[%s]" % ", ".join(str(numbers.next(bound) + 1) for _ in range(cols))
                              for _ in range(rows))


def monomials(seed, count, n, degree):
    numbers = Numbers(seed)
    out = []
    for _ in range(count):
        e = [0] * n
        for _ in range(degree):
            e[numbers.next(n)] += 1
        out.append("*".join("x[%d]^%d" % (i + 1, k) for i, k in enumerate(e) if k))
    return "[%s]" % ", ".join(out)


class Family(namedtuple("Family", "name setup statement delays late_cap late allowed",
                        defaults=(DELAYS, None, LATE, None))):
    """name, set-up, the long statement (assigns V, or prints), the delays of its early
    signals, the cap on the timing of its late ones (None: the build's default), the
    parts of the statement's time where the late ones come, and the processor seconds
    allowed from a signal to the error in a Release build where a family's polls answer
    well within the default (None: ALLOWED_CPU; the sanitized build allows twice as much,
    at least SANITIZED_ALLOWED_CPU).  {scratch} in the set-up or the statement is the
    test's scratch folder."""


FAMILIES = [
    # the repeated points were looked for by comparing every pair: 8 10^8 comparisons
    # before the first look at the poll
    ("points_q",
     "Use R ::= Q[x,y,z]; P := [[K, K^2 + 1, K^3 - 2] | K In 1..40000];",
     "V := IdealOfPoints(P);"),
    ("points_zp",
     "Use R ::= Z/(32003)[x,y,z]; P := [[K, K^2 + 1, K^3 - 2] | K In 1..3000];",
     "V := IdealOfPoints(P);"),
    ("factor_modular",
     "Use R ::= Q[x];",
     "V := Factor(x^5040 - 1);"),
    ("factor_lifting",
     "Use R ::= Q[x]; F := (%s) * (%s);" % (random_poly(1, degree_at_most(600, 1), 100, "x"),
                                           random_poly(2, degree_at_most(600, 1), 100, "x")),
     "V := Factor(F);"),
    ("factor_zp",
     "Use R ::= Z/(8191)[x];",
     "V := Factor(x^8191 - x);"),
    ("factor_multivariate",
     "Use R ::= Q[x,y]; F := (%s) * (%s);" % (random_poly(3, degree_at_most(80, 2), 5),
                                             random_poly(4, degree_at_most(80, 2), 5)),
     "V := Factor(F);"),
    ("gcd_univariate",
     "Use R ::= Q[x]; K := %s; F := K * (%s); G := K * (%s);" % (
         random_poly(5, degree_at_most(7000, 1), 30, "x"), random_poly(6, degree_at_most(7000, 1), 30, "x"),
         random_poly(7, degree_at_most(7000, 1), 30, "x")),
     "V := GCD(F, G);"),
    ("gcd_multivariate",
     "Use R ::= Q[x,y,z]; K := %s; F := K * (%s); G := K * (%s);" % (
         random_poly(8, degree_at_most(30, 3), 3), random_poly(9, degree_at_most(30, 3), 3),
         random_poly(10, degree_at_most(30, 3), 3)),
     "V := GCD(F, G);"),
    ("linsol", modular_system(350), "V := LinSol(M, B);"),
    # the lifting's solution rebuilt and put in lowest terms, hundreds of components on
    # numbers of its whole size, took the last seconds of the statement unpolled: a system
    # small enough to be timed, signalled in that last part of its work
    ("linsol_end", modular_system(280), "V := LinSol(M, B);", DELAYS, None, (0.55, 0.7, 0.8)),
    ("det",
     "P := 10^100 + 7; M := Mat([[Mod((I + 19)^50 * (J + 3)^37 + I^3 * J^45 + J^71, P) | J In 1..250] | I In 1..250]);",
     "V := Det(M);"),
    ("linker",
     "M := Mat(%s);" % matrix(14, 200, 260, 20),
     "V := LinKer(M);"),
    # the reduction polled once a column, and a column's passes over growing integers ran
    # for minutes: signals early and late in the work, where its columns are longest, over
    # Q and over Z in turns (a run takes the next matrix)
    ("linker_late",
     "MS := [Mat(%s), Mat(%s)]; N := 0;" % (matrix_of_rationals(22, 90, 120, 12), matrix(23, 150, 200, 40)),
     "N := N + 1; V := LinKer(MS[2 - Mod(N, 2)]);", (1.5, 1.5, 20.0, 20.0)),
    ("gbm",
     "Use R ::= Q[x,y]; D1 := NewMat(550, 550, 0); D2 := NewMat(550, 550, 0);"
     " For I := 1 To 550 Do D1[I, I] := Mod(I^3 + 7*I, 100003); D2[I, I] := Mod(13*I^2 + 5, 1013); EndFor;",
     "V := GBM([[D1, D2]]);"),
    ("pp_stream",
     "Use R ::= Q[x[1..3000]]; S := NewPPStream(); W := NextPP(S); W := NextPP(S);",
     "V := NextPP(S);"),
    ("evaluation",
     "Use R ::= Q[x]; F := (x^(10^6) - 1) / (x - 1);",
     "V := EvalPoly(F, [3]);"),
    ("groebner_q",
     "Use R ::= Q[x[1..7]];",
     "V := GBasis(Ideal(%s));" % ", ".join(cyclic(7))),
    ("groebner_zp",
     "Use R ::= Z/(32003)[%s];" % ",".join(NAMES[:11]),
     "V := GBasis(Ideal(%s));" % ", ".join(katsura(11))),
    ("syzygies",
     "Use R ::= Q[x[1..6]];",
     "V := Syz(Ideal(%s));" % ", ".join(cyclic(6))),
    ("hilbert",
     "Use R ::= Q[x[1..24]]; L := %s;" % monomials(15, 600, 24, 6),
     "V := Poincare(R/Ideal(L));"),
    ("toric",
     "Use R ::= Q[x[1..16]]; A := %s;" % matrix_of_naturals(21, 3, 16, 25),
     "V := MatToric(A);"),
    ("products",
     "Use R ::= Q[x,y,z]; F := (x + 2y + 3z + 5)^50; G := (7x - 11y + 13z + 17)^50;",
     "V := F * G;"),
    ("printing",
     "Use R ::= Q[x]; F := (x^(10^6) - 1) / (x - 1);",
     "F;"),
    # a signal that came while one of the short statements ran (not while it was read) was
    # lost about every other time: the text stopped and its Source said nothing
    ("sourcing",
     "",
     'Source "{scratch}/statements.vem";', (0.2, 0.3, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0)),
    # Its terms come in runs, one for each power of x (x^4097 and x^4096 share the first),
    # summed pairwise as a binary counter: with 4097 runs the 4096th sets off a merge of all
    # the terms so far, and the last run's merge with them follows, the longest stretches
    # without a poll between two runs, from about two thirds of the statement's time on.  A
    # coefficient of Z/(32003) takes no memory of its own, so that the merges are most of
    # the work.
    # The late signals from 0.55 to 0.7, at 0.85 and at the whole time measured (a faster
    # run is timed anew, see late_signal) aim at those merges; the processor time of a run
    # varies by up to 1.7 times on a loaded machine, so that they may all miss them.
    # The merges poll every few thousand terms and answer within a hundredth of a second;
    # without their polls a merge of millions of terms runs for tenths of a second deaf to
    # Ctrl-C: 0.15 s allowed, so that a signal in most of such a merge fails the family.
    # Without the merge polls the family failed in 4 of 7 runs on a quiet machine: it
    # catches their loss often, not always (a loaded machine stretches a run's processor
    # time up to 2.5 times).  The poll sweep's DensePoly(1500) catches it every time: it
    # measures the longest stretch between two polls (@deaf in sweep/poll_corpus.txt).
    ("dense",
     "Use R ::= Z/(32003)[x,y,z];",
     "V := DensePoly(4097);", DELAYS, 60.0, (0.55, 0.6, 0.65, 0.7, 0.85, 1.0), 0.15),
]


def family_key(name):
    return name


def setup_text(family, scratch):
    if family_key(family.name) == "sourcing":
        source_file(scratch)
    return family.setup.replace("{scratch}", scratch), family.statement.replace("{scratch}", scratch)


def start(vemra, setup):
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=vemra_env())
    proc.stdin.write(('%s V := 5; PrintLn "started";\n' % setup).encode())
    proc.stdin.flush()
    return proc, Output(proc)


def send(proc, text):
    proc.stdin.write(text.encode())
    proc.stdin.flush()


def stop(proc):
    if proc.poll() is None:
        proc.kill()
        proc.wait()


def one_signal(proc, out, statement, delay, allowed=ALLOWED_CPU):
    """Runs the statement, signals it after delay seconds of its processor time.  Returns the
    problem or None; the processor seconds from the signal to the error, or None; and when
    the statement ended before its signal (the problem says so), the processor seconds it
    took, else None."""
    send(proc, '%s\nPrintLn "finished";\n' % statement)
    began = cpu_seconds(proc.pid)
    early = work_for(proc, out, delay, [FINISHED], WAIT)
    if early == FINISHED:
        return "the statement ended before its signal at %.1f s: make it longer" % delay, None, \
               cpu_seconds(proc.pid) - began
    if early:
        return "the statement %s before its signal" % early.decode() if isinstance(early, bytes) else early, None, None
    at_signal = cpu_seconds(proc.pid)
    proc.send_signal(signal.SIGINT)
    mark = out.until([ERROR, FINISHED], WAIT)
    spent = cpu_seconds(proc.pid) - at_signal
    if mark is None:
        return "no error within %d s of the signal" % WAIT, None, None
    if mark == FINISHED:
        if spent <= allowed:
            # a late signal that came after the statement's last look at the flag: it ended
            # within the time allowed, and is timed as ending at the signal
            return "the statement ended just after its signal: make it longer", None, at_signal - began
        return "the statement ran to its end after the signal: the interruption was lost", None, None
    if out.until([b"\n"], WAIT) is None:
        return "the error's context did not end", None, None
    context = out.text[out.text.rfind(b"CONTEXT: ", 0, out.seen):out.seen]
    if context.startswith(b"CONTEXT: PrintLn"):   # its time: a little less
        return "the statement ended just before its signal: make it longer", None, at_signal - began
    if out.until([FINISHED], WAIT) is None:
        return "the session did not go on after the error", spent, None
    send(proc, 'If Type(V) = INT Then PrintLn "@V ", V; Else PrintLn "@V changed"; EndIf;\n')
    if out.until([b"@V "], WAIT) is None or out.until([b"\n"], WAIT) is None or out.text[out.seen - 2:out.seen] != b"5\n":
        return "the statement changed V", spent, None
    out.text, out.seen = out.text[out.seen:], 0   # the printouts are long: keep what is new
    if spent > allowed:
        return "the error came %.2f s of processor time after the signal (%.2f s allowed)" % (spent, allowed), spent, None
    return None, spent, None


def report(label, spent):
    print("  signal at %s: %s" % (label, "-" if spent is None else "error after %.2f s" % spent), flush=True)


def time_statement(vemra, family, scratch, cap, allowed):
    """The statement's processor seconds, run once in a process of its own (stopped at
    once, so that its result is never freed), and the problems; (None, problems) when it
    ran to its cap, where it was signalled as at any other delay."""
    setup, statement = setup_text(family, scratch)
    proc, out = start(vemra, setup)
    try:
        if out.until([b"started\n"], WAIT) is None:
            return None, ["timing: the set-up did not finish:\n" + out.since(0)[-2000:]]
        problem, spent, took = one_signal(proc, out, statement, cap, allowed)
        if took is not None:
            print("  timed: %.1f s" % took, flush=True)
            return took, []
        report("its cap, %.1f s" % cap, spent)
        return None, ["signal at its cap, %.1f s: %s\n--- output:\n%s" % (cap, problem, out.since(0)[-2000:])] \
            if problem else []
    finally:
        stop(proc)


def session_goes_on(proc):
    """The problem, or None: the session must still answer, and end with status 0."""
    try:
        rest, _ = proc.communicate(b"X := 7; X + 1;\n", timeout=WAIT)
    except subprocess.TimeoutExpired:
        return "the session did not end"
    if "8" not in rest.decode(errors="replace").splitlines():
        return "the session did not go on:\n" + rest.decode(errors="replace")[-2000:]
    if proc.returncode != 0:
        return "exit status %d" % proc.returncode
    return None


def late_signal(vemra, family, scratch, fraction, took, allowed):
    """The signal at fraction of the statement's time, in a session of its own as the timing
    had: a session that has run and freed the statement before gets its memory back
    scattered, and runs the statement up to twice as slowly, so that a part of the time
    measured in a fresh one would come early in its work.  A run that ends before the
    signal, faster than the one timed, is timed in turn and the signal tried again in a new
    session.  The problem or None, and the statement's time as now known."""
    setup, statement = setup_text(family, scratch)
    for attempt in range(3):
        delay = fraction * took
        proc, out = start(vemra, setup)
        try:
            if out.until([b"started\n"], WAIT) is None:
                return "the set-up did not finish:\n" + out.since(0)[-2000:], took
            problem, spent, ended = one_signal(proc, out, statement, delay, allowed)
            if ended is None:
                report("%.1f s (%g of %.1f s)" % (delay, fraction, took), spent)
                problem = problem or session_goes_on(proc)
                if problem:
                    return "signal at %.1f s: %s\n--- output:\n%s" % (delay, problem, out.since(0)[-2000:]), took
                return None, took
            took = min(took, ended)
        finally:
            stop(proc)
    return "the statement ended before its signal at %g of its time three times" % fraction, took


def run_family(vemra, family, scratch, sanitized=False):
    allowed = family.allowed or ALLOWED_CPU
    if sanitized:
        allowed = max(2 * allowed, SANITIZED_ALLOWED_CPU)
    cap = family.late_cap or (SANITIZED_LATE_CAP if sanitized else LATE_CAP)
    took, problems = time_statement(vemra, family, scratch, cap, allowed)
    if problems:
        return problems
    setup, statement = setup_text(family, scratch)
    proc, out = start(vemra, setup)
    try:
        if out.until([b"started\n"], WAIT) is None:
            return ["the set-up did not finish:\n" + out.since(0)[-2000:]]
        for delay in family.delays:
            if took is not None and delay > EARLY_SHARE * took:
                # the Release build runs some statements in about three seconds, and a
                # loaded machine's in less or more: the late signals cover the end
                report("%.1f s (the statement takes %.1f s)" % (delay, took), None)
                continue
            problem, spent, _ = one_signal(proc, out, statement, delay, allowed)
            report("%.1f s" % delay, spent)
            if problem:
                problems.append("signal at %.1f s: %s" % (delay, problem))
                break
        if not problems:
            problem = session_goes_on(proc)
            if problem:
                problems.append(problem)
    finally:
        stop(proc)
    if problems:
        problems[-1] += "\n--- output:\n" + out.since(0)[-2000:]
        return problems
    for fraction in family.late if took is not None else ():
        problem, took = late_signal(vemra, family, scratch, fraction, took, allowed)
        if problem:
            return [problem]
    return []


def measure(vemra, family, scratch, cap):
    """The statement run to its end, or stopped at cap seconds: its processor seconds."""
    setup, statement = setup_text(family, scratch)
    proc, out = start(vemra, setup)
    try:
        if out.until([b"started\n"], WAIT) is None:
            return "set-up failed: " + out.since(0)[-500:]
        send(proc, '%s\nPrintLn "finished";\n' % statement)
        began, cpu = time.time(), cpu_seconds(proc.pid)
        while time.time() - began < cap:
            if out.until([FINISHED], 0.1) is not None:
                return "  %7.2f s cpu" % (cpu_seconds(proc.pid) - cpu)
            out.text, out.seen = out.text[-100:], 0
            if proc.poll() is not None:
                return "ended with status %d" % proc.returncode
        return "> %7.2f s cpu" % (cpu_seconds(proc.pid) - cpu)
    finally:
        stop(proc)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("vemra")
    parser.add_argument("families", nargs="*", help="first words of the families to run (all without)")
    parser.add_argument("--measure", action="store_true", help="run each statement to its end and time it")
    parser.add_argument("--cap", type=float, default=60, help="seconds a measurement may take")
    parser.add_argument("--sanitized", action="store_true", help="VEMRA is the sanitized build")
    args = parser.parse_intermixed_args()
    families = [Family(*row) for row in FAMILIES]
    wanted = [f.lower() for f in args.families]
    chosen = [f for f in families if not wanted or family_key(f.name) in wanted]
    unknown = set(wanted) - {family_key(f.name) for f in families}
    if unknown:
        sys.exit("no family named %s" % ", ".join(sorted(unknown)))
    scratch = tempfile.mkdtemp(prefix="interrupt_sweep.")
    failures = []
    try:
        for family in chosen:
            began = time.time()
            if args.measure:
                print("%-60s %s" % (family.name, measure(args.vemra, family, scratch, args.cap)), flush=True)
                continue
            print(family.name, flush=True)
            failures += ["%s: %s" % (family.name, p) for p in run_family(args.vemra, family, scratch, args.sanitized)]
            print("  (%.1f s)" % (time.time() - began), flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
