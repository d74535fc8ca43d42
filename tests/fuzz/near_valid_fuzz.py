#!/usr/bin/env python3
"""Near-valid fuzzer: sessions of calls whose arguments have the right types but edge values.

Where statement_fuzz.py calls builtins with arbitrary values (most of them refused at the
first type check), this one aims past the type checks: polynomials with exponents near
2^31 and coefficients near 2^62, empty and zero ideals and modules, vectors of another
rank, matrices of odd shapes and of residues, repeated or mismatched points, binomials and
integer matrices for the toric builtins, in rings of characteristic 0, 2, 3, 7 and 32749
under every kind of ordering, with values of a second ring reached by Using.

A session fails when vemra crashes, reports a sanitizer finding, writes to stderr (other
than the exact library's "ERROR: " reports) or does not reach its last statement.  A
session still running at the timeout is sent Ctrl-C (repeatedly, since another statement
may be long too): one that then ends is only slow and is listed apart; one that does not
is a failure.  Made to be run by hand, for longer and with other seeds than CI could:

Usage: near_valid_fuzz.py VEMRA [--seed N] [--sessions N] [--timeout S] [--keep DIR] [--print N]
"""
import argparse, os, random, shutil, signal, subprocess, sys, tempfile

from statement_fuzz import LIBRARY_REPORT, sanitizer_env

RINGS = ["Q[x,y,z]", "Z/(2)[x,y,z]", "Z/(32749)[x,y,z]", "Z/(7)[x,y,z], Lex", "Q[x,y,z], DegLex",
         "Q[x,y,z], DegRevLex", "Q[x,y,z], Weights(1,2,3)", "Q[x,y,z], PosTo", "Q[x,y,z], ToPos",
         "Z[x,y,z]", "Q[x,y,z], Ord(Mat([[1,1,1],[0,0,-1],[0,-1,0]]))", "Q[x,y,z], Elim(x)",
         "Z/(3)[x,y,z], Weights(2,1,1)", "Q[x[1..3]]"]
END = "12345"


class NearValid:
    """Calls with arguments of the right kinds; rnd is the only source of randomness."""

    def __init__(self, rnd):
        self.r = rnd

    def choice(self, items):
        return self.r.choice(items)

    def var(self):
        return self.choice(["x", "y", "z"])

    def poly(self):
        """Any exponent and coefficient, up to the limits."""
        if self.r.random() < 0.1:
            return self.choice(["0", "1", "(-1)", "(2^62)", "(1/3)"])
        terms = []
        for _ in range(self.r.randint(1, 4)):
            coeff = self.choice(["", "", "2*", "(-1)*", "1/2*", "(2^62)*", "0*", "32748*", "(10^30)*"])
            pp = "*".join(self.var() + self.choice(["", "", "^2", "^3", "^0", "^7", "^40", "^(2^31-1)",
                                                    "^(2^30)", "^2147483646", "^65536"])
                          for _ in range(self.r.randint(1, 2)))
            terms.append(coeff + pp)
        return "(" + self.choice([" + ", " - "]).join(terms) + ")"

    def small_poly(self):
        """Small exponents: the computations on them finish."""
        terms = [self.choice(["", "2*", "(-1)*", "1/2*"]) +
                 "*".join(self.var() + self.choice(["", "^2", "^3"]) for _ in range(self.r.randint(1, 2)))
                 for _ in range(self.r.randint(1, 3))]
        if self.r.random() < 0.3:
            terms.append(self.choice(["1", "(-1)", "3"]))
        return "(" + " - ".join(terms) + ")"

    def polys(self, n=None):
        n = self.choice([0, 1, 2, 3]) if n is None else n
        return "[" + ", ".join(self.small_poly() if self.r.random() < 0.85 else self.poly()
                               for _ in range(n)) + "]"

    def ideal(self):
        return self.choice(["Ideal(%s)" % self.polys()[1:-1], "Ideal()", "Ideal(0)", "Ideal(1)",
                            "Ideal(x, y, z)", "Ideal(%s)" % self.polys(2)[1:-1]])

    def entry(self):
        return self.choice(["0", "1", self.var(), self.small_poly()])

    def vector(self, k=None):
        k = k or self.choice([1, 2, 3])
        return "Vector(" + ", ".join(self.entry() for _ in range(k)) + ")"

    def module(self):
        k, n = self.choice([1, 2, 2, 3]), self.choice([0, 1, 2, 3])
        if n == 0:
            return self.choice(["Module([])", "Module([0, 0])", "Module([0])"])
        return "Module(" + ", ".join("[" + ", ".join(self.entry() for _ in range(k)) + "]"
                                     for _ in range(n)) + ")"

    def number(self):
        return self.choice(["0", "1", "(-1)", "2", "(2^31-1)", "(2^62)", "(-2^31)", "(1/2)", "(10^40)",
                            "(3 % 7)", "(1 % 2)", "(-5)"])

    def matrix(self):
        rows, cols = self.choice([(0, 0), (1, 1), (1, 3), (3, 1), (2, 2), (3, 3), (2, 3), (4, 4)])
        if rows == 0:
            return self.choice(["Mat([[]])", "Mat([[0]])"])
        make = self.choice([self.number, lambda: str(self.r.randint(-5, 5)), self.small_poly,
                            lambda: "(%d %% 7)" % self.r.randint(0, 6), lambda: str(self.r.randint(0, 3))])
        return "Mat([" + ", ".join("[" + ", ".join(make() for _ in range(cols)) + "]"
                                   for _ in range(rows)) + "])"

    def points(self):
        n, d = self.choice([0, 1, 2, 3, 4]), self.choice([3, 3, 3, 2, 4, 0])
        coord = lambda: self.choice(["0", "1", "(-1)", "2", "(1/2)", "(10^20)", "(-7)", "(2^31-1)",
                                     "32748", "(1/32749)", "5"])
        return "[" + ", ".join("[" + ", ".join(coord() for _ in range(d)) + "]" for _ in range(n)) + "]"

    def ratfun(self):
        return "(%s / %s)" % (self.small_poly(), self.choice([self.small_poly(), self.poly(), "2"]))

    def value(self):
        return self.choice([self.poly, self.ideal, self.module, self.number, self.matrix, self.ratfun,
                            self.polys, self.vector])()

    def int_matrix(self):
        rows, cols = self.choice([(1, 3), (2, 3), (1, 1), (2, 2), (3, 3), (1, 4), (0, 0)])
        return "[" + ", ".join("[" + ", ".join(str(self.choice([0, 1, 2, 3, 1, 1, -1, 5, 2147483647]))
                                               for _ in range(cols)) + "]" for _ in range(rows)) + "]"

    def binomials(self):
        side = lambda: "*".join(self.var() + self.choice(["", "^2"]) for _ in range(self.r.randint(1, 2)))
        return "[" + ", ".join("%s - %s" % (side(), side()) for _ in range(self.r.randint(0, 3))) + "]"

    def submodule(self):
        return self.choice([self.ideal, self.module])()

    def call(self):
        s = self
        calls = [
            lambda: "Poincare(%s)" % s.choice([s.submodule(), "R/" + s.ideal()]),
            lambda: "HilbertPoly(%s)" % s.submodule(), lambda: "Dim(%s)" % s.submodule(),
            lambda: "Multiplicity(%s)" % s.submodule(), lambda: "MVPoincare(%s)" % s.submodule(),
            lambda: "Hilbert(%s, %s)" % (s.submodule(), s.choice(["0", "1", "5", "-1", "100"])),
            lambda: "UVPoincareQuotient(%s)" % s.choice([s.polys(), s.ideal(), s.module()]),
            lambda: "GBasis(%s)" % s.submodule(), lambda: "ReducedGBasis(%s)" % s.submodule(),
            lambda: "Interreduced(%s)" % s.choice([s.polys(), "[%s, %s]" % (s.vector(2), s.vector(2))]),
            lambda: "Syz(%s)" % s.choice([s.ideal(), s.module(), s.polys()]),
            lambda: "Intersection(%s, %s)" % s.choice([(s.ideal(), s.ideal()), (s.module(), s.module())]),
            lambda: "Colon(%s, %s)" % (s.ideal(), s.ideal()),
            lambda: "Saturation(%s, %s)" % (s.ideal(), s.ideal()),
            lambda: "Elim(%s, %s)" % (s.choice(["x", "[x, y]", "z", "[]", "[x, y, z]"]), s.submodule()),
            lambda: "NF(%s, %s)" % s.choice([(s.poly(), s.ideal()), (s.vector(), s.module())]),
            lambda: "NR(%s, %s)" % s.choice([(s.poly(), s.polys()), (s.vector(), s.module())]),
            lambda: "IsIn(%s, %s)" % s.choice([(s.poly(), s.ideal()), (s.vector(), s.module()),
                                               (s.ideal(), s.ideal())]),
            lambda: "LT(%s)" % s.choice([s.submodule(), s.poly(), s.vector()]),
            lambda: "Homogenized(%s, %s)" % (s.var(), s.choice([s.poly(), s.ideal(), s.polys()])),
            lambda: "Der(%s, %s)" % (s.choice([s.poly(), s.ratfun()]), s.var()),
            lambda: "%s %s %s" % (s.ratfun(), s.choice(["+", "-", "*", "/"]), s.ratfun()),
            lambda: "%s ^ %s" % (s.ratfun(), s.choice(["2", "-1", "0", "-3", "(2^31-1)", "100"])),
            lambda: "Det(%s)" % s.matrix(), lambda: "Adjoint(%s)" % s.matrix(),
            lambda: "LinKer(%s)" % s.matrix(),
            lambda: "LinSol(%s, %s)" % (s.matrix(), s.choice(["[[1,2]]", "[[0]]", "[[1,1,1]]", "[]",
                                                             "[[1],[2]]", "[[0,0,0],[1,1,1]]"])),
            lambda: "Minors(%s, %s)" % (s.choice(["0", "1", "2", "3", "-1"]), s.matrix()),
            lambda: "%s %s %s" % (s.matrix(), s.choice(["+", "*"]), s.matrix()),
            lambda: "%s ^ %s" % (s.matrix(), s.choice(["2", "-1", "0", "3", "-2", "100"])),
            lambda: "IdealOfPoints(%s)" % s.points(), lambda: "IdealOfProjectivePoints(%s)" % s.points(),
            lambda: "Separators(%s)" % s.points(),
            lambda: "BuchbergerMoeller(%s, %s)" % (s.choice(["0", "1"]), s.points()),
            lambda: "MatToric(%s)" % s.int_matrix(),
            lambda: "BinToric(%s, %s)" % (s.binomials(), s.choice(["[x]", "[x,y,z]", "[]", "[y]"])),
            lambda: "TestSet(%s, %s)" % (s.binomials(), s.choice(["0", "1", "3"])),
            lambda: "NonNegSol(%s, %s)" % (s.int_matrix(), s.choice(["[3]", "[1, 2]", "[0,0,0]", "[5]"])),
            lambda: "Factor(%s)" % s.poly(), lambda: "GCD(%s, %s)" % (s.poly(), s.poly()),
            lambda: "LCM(%s, %s)" % (s.poly(), s.poly()),
            lambda: "EvalPoly(%s, %s)" % (s.poly(), s.choice(["[1,2,3]", "[0,0,0]", "[1/2, 1, -1]",
                                                              "[2^62, 1, 0]", "[3 % 7, 1, 1]"])),
            lambda: "SubstPoly(%s, [[%s, %s]])" % (s.poly(), s.var(), s.poly()),
            lambda: "%s(%s)" % (s.choice(["Monomials", "Support", "Coefficients", "Deg", "MDeg", "LC",
                                          "Log", "QZP", "ZPQ"]), s.poly()),
            lambda: "%s(%s, %s)" % (s.choice(["Fraction", "Div", "Mod"]), s.poly(), s.poly()),
            lambda: "%s %s %s" % (s.value(), s.choice(["*", "-", "="]), s.value()),
            lambda: "Cast(%s, %s)" % (s.value(), s.choice(["IDEAL", "MODULE", "LIST", "MAT", "POLY",
                                                           "VECTOR", "RATFUN"])),
            lambda: "%s ^ %s" % (s.poly(), s.choice(["2", "0", "3", "(2^31-1)", "-1"])),
            lambda: "%s(%s)" % (s.choice(["Sorted", "Max"]), s.polys()),
            lambda: "Len(%s)" % s.value(), lambda: "Gens(%s)" % s.submodule(),
            lambda: 'Map(%s, "R", "S", [%s, %s, %s])' % (s.poly(), s.var(), s.var(), s.var()),
        ]
        return self.choice(calls)()

    def session(self, count):
        lines = ["Use R ::= %s;" % self.choice(RINGS), "Use S ::= %s;" % self.choice(RINGS), "Use R;"]
        for _ in range(count):
            call, k = self.call(), self.r.random()
            if k < 0.1:
                lines.append("V := %s; V;" % call)
            elif k < 0.15:
                lines.append("Using S Do %s EndUsing;" % call)
            else:
                lines.append(call + ";")
        lines.append('PrintLn "%s";' % END)
        return "\n".join(lines) + "\n"


def run_session(vemra, text, timeout, workdir):
    """(reason or None, slow, stderr)."""
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            cwd=workdir, env=sanitizer_env())
    slow = False
    try:
        out, err = proc.communicate(text.encode(), timeout=timeout)
    except subprocess.TimeoutExpired:
        slow = True
        for _ in range(15):
            proc.send_signal(signal.SIGINT)
            try:
                out, err = proc.communicate(timeout=3)
                break
            except subprocess.TimeoutExpired:
                pass
        else:
            proc.kill()
            out, err = proc.communicate()
            return "still running after Ctrl-C", slow, err.decode(errors="replace")
    out, err = out.decode(errors="replace"), err.decode(errors="replace")
    foreign = [line for line in err.splitlines() if line and not LIBRARY_REPORT.match(line)]
    if proc.returncode < 0:
        return "killed by signal %d" % -proc.returncode, slow, err
    if proc.returncode != 0:
        return "exit status %d" % proc.returncode, slow, err
    if foreign:
        return "stderr: " + foreign[0][:120], slow, err
    if END not in out:
        return "the session did not reach its end", slow, err
    return None, slow, ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vemra")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--sessions", type=int, default=20)
    parser.add_argument("--statements", type=int, default=25)
    parser.add_argument("--timeout", type=float, default=20)
    parser.add_argument("--keep", default="fuzz-findings")
    parser.add_argument("--print", type=int, default=0, help="print session N and stop")
    args = parser.parse_args()
    failures, slow_ones = 0, []
    workdir = tempfile.mkdtemp(prefix="vemra-near-")
    try:
        for index in range(args.sessions):
            text = NearValid(random.Random("near %d/%d" % (args.seed, index))).session(args.statements)
            if args.print:
                if index + 1 == args.print:
                    sys.stdout.write(text)
                    return 0
                continue
            reason, slow, err = run_session(os.path.abspath(args.vemra), text, args.timeout, workdir)
            if slow and not reason:
                slow_ones.append(index)
            if reason:
                failures += 1
                os.makedirs(args.keep, exist_ok=True)
                stem = os.path.join(args.keep, "near-seed%d-session%d" % (args.seed, index))
                open(stem + ".vem", "w").write(text)
                open(stem + ".err", "w").write(reason + "\n" + err)
                print("session %d: %s (%s.vem)" % (index, reason, stem), flush=True)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("%d sessions, %d failed; slow but interruptible: %s" % (args.sessions, failures, slow_ones or "none"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
