#!/usr/bin/env python3
"""Statement fuzzer: random, mostly well-formed sessions fed to vemra, looking for broken promises.

Every session is a few dozen random statements (numbers of all sizes, residues, strings, lists,
records, matrices, ranges, comprehensions, user functions, loops, Catch, rings and polynomials,
and calls of the builtins with random arguments).  A session fails when vemra crashes, aborts,
reports a sanitizer finding, runs past the timeout, writes to stderr (other than the exact
library's numbered "ERROR: " reports) or does not reach its final "-- Bye".  Generated loops
and recursions are bounded, so a timeout is the interpreter's own hang or a computation too
big to finish: each one is kept for a human to read.

Usage: statement_fuzz.py VEMRA [--seed N] [--sessions N] [--seconds S] [--timeout S]
                                [--keep DIR] [--print N]
Exit status 1 when a session failed; the failing sessions are written to DIR (default: a
folder "fuzz-findings" in the current directory).
"""
import argparse, os, random, re, shutil, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))

# Builtins that reach outside the scratch folder or the session: never called at random.
UNSAFE = {"System", "GetEnv", "Source", "Starting", "Help", "Date", "VemraInfos", "DebugVersion",
          "Packages", "VemraPackagePath", "Memory", "Panels", "Seed", "Randomized", "Remove",
          "Flush", "Close", "CloseLog", "RemoveDevice", "AddDevice", "OpenDevice", "OpenLog"}


def available(vemra, names):
    """The builtins that have a handler in this build: a name bound nowhere only answers
    that it is not available, which teaches the fuzzer nothing."""
    text = "".join('PrintLn "@@%s"; %s(%s);\n' % (n, n, ", ".join(["0"] * max(a, 0)))
                   for n, a in names)
    out = subprocess.run([vemra], input=text.encode(), capture_output=True, timeout=120,
                         env=sanitizer_env()).stdout.decode(errors="replace")
    missing = {part.split("\n")[0] for part in out.split("@@")[1:] if "not available" in part}
    return [(n, a) for n, a in names if n not in missing]


def builtin_names(source):
    """The registered builtins with a handler: (name, arity) pairs, internal atoms left out."""
    text = open(os.path.join(source, "interp", "builtins", "builtins.cpp")).read()
    found = re.findall(r'^\s*\{"([^"]+)",\s*(-?\d+),\s*(true|false)\s*\}', text, re.M)
    return [(n, int(a)) for n, a, h in found
            if h == "true" and not n.startswith(" ") and n not in UNSAFE]


class Generator:
    """Random statements; rnd is the only source of randomness, so a seed repeats a session."""

    # Huge values refused at once or cheap to compute.  Powers like (x+y)^(10^6) or Fact(10^7)
    # are accepted and run for minutes: they are left to the runs by hand.
    EDGE_INTS = ["0", "1", "-1", "2", "2147483647", "-2147483648", "2147483648", "-2147483649",
                 "4294967296", "(2^31-1)", "(-2^31)", "(2^63)", "(2^64+1)", "(10^40)", "(-10^40)",
                 "(2^100-1)", "65535", "32767", "32768", "-32768"]
    HUGE = ["(2^(10^9))", "(10^(10^8))", "(x^(2^31))", "(x^2147483647)", "(x^(-1))", "(2^(-3))",
            "(2^2147483648)", "((x+y)^300)", "NewList(1000000000)", "NewMat(100000, 100000)",
            "Fact(30000)", "((x+y)^(2^31-1))", "((x^2)^(2^30))", "Fact(-1)", "(0^(-1))", "(1/0)",
            "(3 % 0)", "(3 % 1)",
            "((2 % 7)^(-1))", "((0 % 7)^(-1))", "(x/0)", "(2^(2^40))", "(1..(2^40))",
            "NextPrime(2^100)", "Iroot(-8, 0)", "Isqrt(-1)", "(\"a\" * 100000000)"]
    RINGS = ["Q[x,y]", "Q[x,y,z]", "Z/(7)[x,y]", "Z/(32003)[x,y,z]", "Z/(2)[x]", "Z[x,y]",
             "Q[x[1..3],y]", "Q[x,y], Lex", "Q[x,y], DegLex", "Q[x,y], DegRevLex",
             "Q[x,y], Weights(1,2)", "Q[x,y,z], Elim(x)", "Z/(32767)[x,y]", "Q[x,y], Xel",
             "Z/(6)[x]", "Z/(0)[x]", "Q[x,y], Weights(0,-1)", "Q[x,y], Ord(Mat([[1,1],[0,-1]]))",
             "Q[x,y], Weights(2147483647,2147483647)", "Q[t]", "Z/(65537)[x,y]"]

    def __init__(self, rnd, builtins):
        self.rnd = rnd
        self.builtins = builtins
        self.functions = []      # (name, arity) of the user functions defined so far
        self.variables = ["A", "B", "L", "M", "P", "S"]
        self.depth = 0
        self.loops = 0           # counters of the While and Repeat loops made so far

    def choice(self, items):
        return self.rnd.choice(items)

    # --- values --------------------------------------------------------------------------
    def integer(self):
        # a minus sign after an operator is not allowed: negative numbers come in parentheses
        text = self.unsigned_or_signed()
        return "(%s)" % text if text.startswith("-") else text

    def unsigned_or_signed(self):
        r = self.rnd.random()
        if r < 0.4:
            return str(self.rnd.randint(-10, 10))
        if r < 0.7:
            return self.choice(self.EDGE_INTS)
        if r < 0.85:
            return str(self.rnd.randint(-10 ** 30, 10 ** 30))
        return "(%s^%d)" % (self.choice(["2", "-3", "10", "0", "-1"]), self.rnd.randint(0, 200))

    def atom(self):
        kinds = [self.integer, self.rational, self.residue, self.string, self.polynomial,
                 self.variable, self.boolean, self.huge]
        weights = [30, 8, 8, 8, 12, 14, 3, 2]
        return self.rnd.choices(kinds, weights)[0]()

    def rational(self):
        return "(%s/%s)" % (self.integer(), self.integer())

    def residue(self):
        return "(%s %% %s)" % (self.integer(), self.choice(["7", "2", "32003", "0", "1", "(-5)",
                                                            "65536", "2147483647", "(2^40)"]))

    def string(self):
        return self.choice(['""', '"abc"', '"x"', '"A"', '"\\n"', '"' + "z" * 300 + '"',
                            '"%s %d"', '"$vemra/none"', '"MEMORY"', '"é"'])

    def boolean(self):
        return self.choice(["True", "False"])

    def variable(self):
        return self.choice(self.variables + ["x", "y", "z", "x[1]", "x[2]", "t", "Nowhere"])

    def huge(self):
        return self.choice(self.HUGE)

    def polynomial(self):
        terms = []
        for _ in range(self.rnd.randint(1, 4)):
            coeff = self.choice(["", "3", "-1", "1/2", "0", "(2^70)", "(-2/3)", "(3 % 7)"])
            mono = self.choice(["x", "y", "x*y", "x^2", "y^3", "x^%d" % self.rnd.randint(0, 40),
                                "z", "1", "x[1]", "t"])
            terms.append(coeff + ("*" if coeff else "") + mono)
        return "(" + self.choice([" + ", " - "]).join(terms) + ")"

    def list_literal(self):
        n = self.choice([0, 0, 1, 2, 3, 5])
        return "[" + ", ".join(self.expr() for _ in range(n)) + "]"

    def record_literal(self):
        fields = ["%s = %s" % (self.choice("ABCD"), self.expr()) for _ in range(self.rnd.randint(0, 3))]
        return "Record[" + ", ".join(fields) + "]"

    def matrix_literal(self):
        rows, cols = self.rnd.randint(0, 3), self.rnd.randint(0, 3)
        if self.rnd.random() < 0.15:   # ragged rows
            body = ", ".join("[" + ", ".join(self.atom() for _ in range(self.rnd.randint(0, 3))) + "]"
                             for _ in range(rows))
        else:
            maker = self.choice([self.integer, self.rational, self.residue, self.polynomial, self.atom])
            body = ", ".join("[" + ", ".join(maker() for _ in range(cols)) + "]" for _ in range(rows))
        return self.choice(["Mat([%s])", "Mat[%s]"]) % body

    def comprehension(self):
        return self.choice([
            "[%s | X In %s]" % (self.expr(), self.list_literal()),
            "[X In %s | %s]" % (self.choice(["1..5", self.list_literal()]), self.expr()),
            "[X^2 | X In %s And X > %s]" % (self.range_expr(), self.integer()),
            "[X In %s | %s]" % (self.list_literal(), self.condition()),
        ])

    def range_expr(self):
        lo = self.choice(["1", "-2", "0", "2147483646", "-2147483648", "x", "x[1]"])
        hi = self.choice(["3", "0", "-1", "2147483647", "x[3]", "y", "(2^31)"])
        return "%s..%s" % (lo, hi)

    def call(self):
        name, arity = self.choice(self.builtins)
        if arity < 0 or self.rnd.random() < 0.25:
            count = self.rnd.randint(0, 4)
        else:
            count = arity
        return "%s(%s)" % (name, ", ".join(self.expr() for _ in range(count)))

    def user_call(self):
        if not self.functions:
            return self.integer()
        name, arity = self.choice(self.functions)
        count = arity if self.rnd.random() < 0.8 else self.rnd.randint(0, 3)
        return "%s(%s)" % (name, ", ".join(self.expr() for _ in range(count)))

    def expr(self):
        self.depth += 1
        try:
            if self.depth > 4:
                return self.atom()
            r = self.rnd.random()
            if r < 0.30:
                return self.atom()
            if r < 0.55:
                op = self.choice(["+", "-", "*", "/", "^", "%", ":", "><"])
                return "(%s %s %s)" % (self.expr(), op, self.expr())
            if r < 0.58:
                return "(-%s)" % self.expr()
            if r < 0.75:
                return self.call()
            if r < 0.80:
                return self.list_literal()
            if r < 0.83:
                return self.record_literal()
            if r < 0.87:
                return self.matrix_literal()
            if r < 0.90:
                return self.comprehension()
            if r < 0.92:
                return self.range_expr()
            if r < 0.95:
                return "%s[%s]" % (self.choice(["L", "M", "S", self.list_literal()]), self.integer())
            if r < 0.97:
                return "%s.%s" % (self.choice(["A", "B", self.record_literal()]), self.choice("ABCD"))
            return self.user_call()
        finally:
            self.depth -= 1

    def condition(self):
        """Comparisons live in conditions, not inside parenthesised values."""
        if self.rnd.random() < 0.3:
            return self.expr()
        op = self.choice(["=", "<>", "<", "<=", ">", ">=", "IsIn"])
        return "%s %s %s" % (self.expr(), op, self.expr())

    # --- statements ----------------------------------------------------------------------
    def definition(self):
        name = "F%d" % len(self.functions)
        arity = self.rnd.randint(0, 2)
        params = ["X%d" % i for i in range(arity)]
        kind = self.rnd.random()
        if kind < 0.3 and arity >= 1:
            # recursion bounded by a counter argument that only goes down
            body = ("If Type(X0) <> INT Or X0 <= 0 Then Return %s EndIf; Return %s(X0 - 1%s);"
                    % (self.expr(), name, "".join(", X%d" % i for i in range(1, arity))))
        elif kind < 0.4:
            body = "Return %s(%s);" % (name, ", ".join(params))   # endless: must hit the depth limit
        else:
            body = "; ".join(self.statement(top=False) for _ in range(self.rnd.randint(1, 3))) + \
                   "; Return %s;" % self.expr()
        self.functions.append((name, arity))
        return "Define %s(%s) %s EndDefine" % (name, ", ".join(params), body)

    def block(self):
        return "; ".join(self.statement(top=False) for _ in range(self.rnd.randint(1, 2)))

    def statement(self, top=True):
        r = self.rnd.random()
        if top and r < 0.08:
            return "Use %s ::= %s" % (self.choice(["R", "S", "T"]), self.choice(self.RINGS))
        if top and r < 0.14:
            return self.definition()
        if r < 0.35:
            target = self.choice(self.variables + ["L[1]", "M[1,1]", "A.B", "L[1][2]", "L[%s]" % self.integer(),
                                                   "S[2,1]", "A.B.C", "P[1].B", "MEMORY.X"])
            return "%s := %s" % (target, self.expr())
        if r < 0.37:
            return self.choice(["Append(L, %s)" % self.expr(), "Remove(L, %s)" % self.integer(),
                                "Delete %s" % self.choice(self.variables), "Clear", "It",
                                "Tagged(%s, %s)" % (self.expr(), self.string()),
                                "L := Concat(L, L)", "Destroy %s" % self.choice(["R", "S", "Q"]),
                                "Using %s Do %s EndUsing" % (self.choice(["R", "S", "Q"]), self.block()),
                                "Catch %s; In E EndCatch; GetErrMesg(E)" % self.expr()])
        if r < 0.42:
            # And and Or join conditions, not parenthesised values
            cond = self.condition()
            if self.rnd.random() < 0.3:
                cond += self.choice([" And ", " Or "]) + self.condition()
            return "If %s Then %s Else %s EndIf" % (cond, self.block(), self.block())
        if r < 0.47:
            # bounds in pairs, so that every loop ends after a few steps
            low, high = self.choice([("1", "3"), ("-2", "0"), ("3", "1"), ("2147483645", "2147483647"),
                                     ("-2147483648", "(-2147483646)"), ("(2^31)", "(2^31+2)"),
                                     ("1/2", "3"), ("1", "3 Step 2"), ("3", "1 Step -1")])
            return "For I := %s To %s Do %s EndFor" % (low, high, self.block())
        if r < 0.51:
            return "Foreach E In %s Do %s EndForeach" % (self.choice([self.list_literal(), "L", "1..3"]),
                                                        self.block())
        if r < 0.54:
            # each loop its own counter, which the body never assigns
            self.loops += 1
            return "N%d := 0; While N%d < 3 Do N%d := N%d + 1; %s EndWhile" % ((self.loops,) * 4 + (self.block(),))
        if r < 0.57:
            self.loops += 1
            counter = self.loops
            return "N%d := 0; Repeat N%d := N%d + 1; %s Until N%d >= 3" % ((counter,) * 3 + (self.block(), counter))
        if r < 0.65:
            return "Catch %s In E EndCatch" % self.block()
        if r < 0.70:
            return "Print %s" % self.expr()
        if r < 0.75:
            return self.condition()
        return self.expr()

    def session(self, count):
        lines = []
        if self.rnd.random() < 0.7:   # most sessions compute in a polynomial ring
            lines.append("Use R ::= %s;" % self.choice(self.RINGS))
        # values in the variables, so that later statements work on them
        for name in self.rnd.sample(self.variables, 3):
            lines.append("%s := %s;" % (name, self.choice([self.list_literal, self.matrix_literal,
                                                            self.polynomial, self.record_literal,
                                                            self.atom])()))
        lines += [self.statement() + ";" for _ in range(count)]
        return "\n".join(lines) + "\n"


# --- running -----------------------------------------------------------------------------
LIBRARY_REPORT = re.compile(r"^ERROR: ")   # the exact library's numbered reports


def sanitizer_env():
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)
    env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=0:allocator_may_return_null=1"
    env["UBSAN_OPTIONS"] = "halt_on_error=1:print_stacktrace=1"
    env["LSAN_OPTIONS"] = "suppressions=" + os.path.join(SOURCE, "tools", "lsan.supp")
    return env


def run_session(vemra, text, timeout, workdir):
    """Returns None when the session kept every promise, else a short reason."""
    try:
        proc = subprocess.run([vemra], input=text.encode(), capture_output=True, timeout=timeout,
                              cwd=workdir, env=sanitizer_env())
    except subprocess.TimeoutExpired:
        return "timeout after %gs" % timeout, ""
    out = proc.stdout.decode(errors="replace")
    err = proc.stderr.decode(errors="replace")
    foreign = [line for line in err.splitlines() if line and not LIBRARY_REPORT.match(line)]
    if proc.returncode < 0:
        return "killed by signal %d" % -proc.returncode, err
    if proc.returncode != 0:
        return "exit status %d" % proc.returncode, err
    if foreign:
        return "stderr: " + foreign[0][:120], err
    if "-- Bye" not in out:
        return "the session did not end with -- Bye", err
    return None, ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vemra")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--sessions", type=int, default=10)
    parser.add_argument("--statements", type=int, default=30)
    parser.add_argument("--seconds", type=float, default=0, help="stop starting sessions after S")
    parser.add_argument("--timeout", type=float, default=30)
    parser.add_argument("--keep", default="fuzz-findings")
    parser.add_argument("--print", type=int, default=0, help="print session N and stop")
    args = parser.parse_args()

    builtins = available(os.path.abspath(args.vemra), builtin_names(SOURCE))
    start, failures, slowest = time.time(), 0, (0.0, -1)
    workdir = tempfile.mkdtemp(prefix="vemra-fuzz-")
    try:
        for index in range(args.sessions):
            if args.seconds and time.time() - start > args.seconds:
                break
            rnd = random.Random("%d/%d" % (args.seed, index))
            text = Generator(rnd, builtins).session(args.statements)
            if args.print:
                if index + 1 == args.print:
                    sys.stdout.write(text)
                    return 0
                continue
            began = time.time()
            reason, err = run_session(os.path.abspath(args.vemra), text, args.timeout, workdir)
            slowest = max(slowest, (time.time() - began, index))
            if reason:
                failures += 1
                os.makedirs(args.keep, exist_ok=True)
                stem = os.path.join(args.keep, "seed%d-session%d" % (args.seed, index))
                open(stem + ".vem", "w").write(text)
                open(stem + ".err", "w").write(reason + "\n" + err)
                print("session %d: %s (%s.vem)" % (index, reason, stem), flush=True)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    # the slowest session against the time-out: a loaded machine must stay well within it
    print("%d sessions, %d failed, %.1fs; the slowest, session %d, %.1fs of %gs"
          % (index + 1, failures, time.time() - start, slowest[1], slowest[0], args.timeout))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
