#!/usr/bin/env python3
"""Strategy assignments from the language: a generated table of KFL lists that the role check
accepts, each run on a small ideal or module with GB_OneMove, GB_DoAll and reads of the
record's fields.  An accepted list may make a computation run on (the watchdog interrupts it
as Ctrl-C would, and the session must go on) but nothing a user assigns may crash the
process, trip a sanitizer or leave the session unable to compute 7 + 1.

The lists are mutations of the algebra's own slot assignments (one to three positions
changed: the neighbourhood a user explores first) and wholly random role-fit lists, with a
few fixed lists that once ended the process.  The roles come from the slot table in the
source, so the table follows the engine.

Usage: kfl_table.py VEMRA [--cases N] [--seed S] [--batches B] [--stall SECONDS]
Exit status 1 when a case failed; the failing batch's program is printed.
"""
import argparse, os, random, re, select, signal, subprocess, sys, threading, time

from statement_fuzz import SOURCE, sanitizer_env

# The algebra's assignments for s0..s14: basis, normal form, interreduction, syzygies.
RECIPES = [
    [1, 7, 15, 4, 16, 9, 10, 20, 22, 25, 27, 19, 0, 39, 42],
    [50, 0, 14, 0, 0, 9, 10, 0, 0, 0, 0, 0, 0, 0, 54],
    [52, 0, 15, 0, 0, 9, 10, 20, 0, 0, 0, 0, 0, 0, 53],
    [45, 8, 15, 44, 16, 9, 11, 20, 21, 25, 27, 19, 0, 39, 43],
]

# Lists that ended the process once (a reduction step left a stale leading term that
# entering the basis cut from the wrong component).
FIXED = [[34, 8, 12, 44, 16, 9, 11, 20, 21, 25, 27, 19, 0, 39, 43],
         [1, 7, 12, 4, 16, 9, 10, 20, 22, 25, 27, 19, 0, 39, 42],
         [52, 0, 12, 0, 0, 9, 10, 20, 0, 0, 0, 0, 0, 0, 53]]

RINGS = ["Q[x,y,z]", "Z/(101)[x,y,z], Lex", "Z[x,y,z]", "Z/(7)[x,y,z], DegLex"]
RECORDS = ["Module([[x,y],[y,z],[z,x]])", "Ideal(x^2-y, x*y-1)", "Ideal(x*y, y*z, x*z)",
           "Module([[x^2, y], [x*y, 0], [0, z^2]])", "Ideal(x^2+y^2-1, x*y-z, z^3)",
           "Module([[x, y, z]])", "Ideal(2*x, 3*y)", "Ideal(x^3 - y^2*z)"]
READS = ["Rules", "GBasis", "MinGens", "IVs", "CV", "CVRel", "Syz", "SyzOfGens", "Stats",
         "KFL", "Discrepancy", "Gens", "PSeries", "Rels"]
SMALL_READS = ["Stats", "KFL", "Discrepancy", "DegTrunc", "SyzCompsNum", "IsHomog"]
LIST_READS = ["Rules", "GBasis", "MinGens", "IVs", "Gens", "Syz.Gens", "Rels"]
SETTINGS = ["DegTrunc := 2", "DegTrunc := 4", "ResTrunc := 1", "RegTrunc := 3",
            "SyzCompsNum := 1", "SyzCompsNum := 2", "Discrepancy := 1", "ElimIndets := 1",
            "SyzAreOfMinGens := True"]


def role_table(source):
    """For each record position s (0..14), the slots whose function may stand there."""
    header = open(os.path.join(source, "algebra", "groebner", "strategy_table.h")).read()
    roles = dict((name, int(pos)) for name, pos in re.findall(r"GB_ROLE_(\w+)\s*=\s*(\d+)", header))
    table = open(os.path.join(source, "algebra", "groebner", "strategy_table.cpp")).read()
    any_elem = re.search(r"#define ANY_ELEMENT \((.*)\)", table).group(1)
    table = table.replace("ANY_ELEMENT", any_elem)
    fit = [[] for _ in range(15)]
    for slot, body in re.findall(r"/\* (\d+) \*/ \{\"\w+\",\s*([^{]*)\{\}\}", table):
        for role in re.findall(r"ROLE\((\w+)\)", body):
            fit[roles[role]].append(int(slot))
    return fit


def kfl_lists(rng, count, fit):
    lists = [list(k) for k in FIXED]
    while len(lists) < count:
        if rng.random() < 0.6:
            k = list(rng.choice(RECIPES))
            for _ in range(rng.randint(1, 3)):
                s = rng.randrange(15)
                k[s] = rng.choice([0] + fit[s])
        else:
            k = [rng.choice([0] + fit[s]) if rng.random() < 0.2 else rng.choice(fit[s] or [0])
                 for s in range(15)]
        lists.append(k)
    return lists


def case_program(rng, n, kfl):
    lines = ['PrintLn "case %d";' % n,
             "Use R ::= %s;" % rng.choice(RINGS),
             "I := %s;" % rng.choice(RECORDS)]
    for s in rng.sample(SETTINGS, rng.choice([0, 0, 1, 2])):
        lines.append("I.%s;" % s)
    lines.append("I.KFL := %s;" % kfl)
    lines.append("For K := 1 To %d Do GB_OneMove(I) EndFor;" % rng.choice([1, 3, 20]))
    lines += ["I.%s;" % f for f in rng.sample(READS, 4)]
    lines += ["Describe I;", "J := I; GB_OneMove(J);"]   # a shared record copied mid-way
    lines.append("GB_DoAll(I);")
    # An interrupted run may leave thousands of elements, whose printing alone would take
    # minutes: the lists are read whole but only their lengths printed.
    lines += ["I.%s;" % f for f in rng.sample(SMALL_READS, 3)]
    lines += ["Len(I.%s);" % f for f in rng.sample(LIST_READS, 3)]
    lines += ["GB_Stat(I);", "X := 7; X + 1;", 'PrintLn "end %d";' % n]
    return "\n".join(lines) + "\n"


def run_batch(vemra, program, stall):
    """Runs one session; a statement silent for `stall` seconds gets a SIGINT, as Ctrl-C
    would send.  Returns (stdout, stderr, exit status, failure reason or None)."""
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=sanitizer_env())

    def feed():
        try:
            proc.stdin.write(program.encode())
            proc.stdin.close()
        except BrokenPipeError:
            pass
    threading.Thread(target=feed, daemon=True).start()
    err_chunks = []
    err_reader = threading.Thread(target=lambda: err_chunks.append(proc.stderr.read()), daemon=True)
    err_reader.start()
    out, last, interrupted, reason = b"", time.time(), None, None
    while True:
        ready, _, _ = select.select([proc.stdout], [], [], 0.2)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 65536)
            if not chunk:
                break
            out += chunk
            last, interrupted = time.time(), None
            continue
        now = time.time()
        if interrupted is None and now - last > stall:
            proc.send_signal(signal.SIGINT)
            interrupted = now
        elif interrupted is not None and now - interrupted > 20:
            reason = "a statement did not answer the interruption"
            proc.kill()
            break
    proc.wait()
    err_reader.join(10)   # the sanitizers' report may still be in the pipe
    err = b"".join(c for c in err_chunks if c).decode(errors="replace")
    return out.decode(errors="replace"), err, proc.returncode, reason


def check(out, err, reason, first, last, code):
    if reason:
        return reason
    if code != 0:
        return "exit status %d" % code
    if "runtime error" in err or "AddressSanitizer" in err or "LeakSanitizer" in err:
        return "sanitizer report"
    if not out.rstrip().endswith("-- Bye"):
        return "the session did not end"
    for n in range(first, last):
        body = out.split("case %d\n" % n, 1)
        if len(body) < 2 or ("end %d\n" % n) not in body[1]:
            return "case %d did not finish" % n
        if "\n8\n" not in body[1].split("end %d\n" % n)[0]:
            return "case %d: 7 + 1 was not 8 afterwards" % n
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vemra")
    ap.add_argument("--cases", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--batches", type=int, default=4)
    ap.add_argument("--stall", type=float, default=3.0)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    lists = kfl_lists(rng, args.cases, role_table(SOURCE))
    programs = [case_program(rng, n, k) for n, k in enumerate(lists)]
    size = (len(programs) + args.batches - 1) // args.batches
    failed = interrupted = 0
    for b in range(0, len(programs), size):
        program = "".join(programs[b:b + size])
        proc_out, proc_err, code, reason = run_batch(args.vemra, program, args.stall)
        interrupted += proc_out.count("[ Caught interruption ]")
        problem = check(proc_out, proc_err, reason, b, min(b + size, len(programs)), code)
        if problem:
            failed += 1
            print("FAILED batch from case %d: %s" % (b, problem))
            print(proc_err[-4000:])
            tail = proc_out[-3000:]
            print(tail)
    print("%d cases in %d batches, %d statements interrupted, %d batches failed"
          % (len(programs), (len(programs) + size - 1) // size, interrupted, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
