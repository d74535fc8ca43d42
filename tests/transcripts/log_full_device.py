#!/usr/bin/env python3
"""A log whose file refuses every write (/dev/full) is named once on the error stream and
leaves the log; what the statements print is what they print with a log that works, and
the other logs go on receiving everything.

Each session of CASES runs twice, its log on /dev/full and on a writable file: standard
output must be the same, the error stream must hold the expected lines and nothing else,
and the second log (a file opened after the failing one) must hold the whole transcript.
Each session of JOINED runs once with its log on /dev/full and the error stream joined to
standard output, as both reach one screen: the text must be exactly the expected one.
Usage: log_full_device.py VEMRA
"""
import os
import subprocess
import sys
import tempfile

MESSAGE = "Cannot write on %s (log)\n"

# name, session (LOGFILE and KEPT stand for the paths), how many times the failing log is named
CASES = [
    ("the issue's session",
     'D := OpenDevice(2, 1, "LOGFILE", "w"); OpenLog(D); PrintLn "logged"; 1+1; CloseLog(D); Close(D);\n'
     "X := 7; X + 1;\n", 1),
    ("a second log keeps everything",
     'D := OpenDevice(2, 1, "LOGFILE", "w"); K := OpenDevice(2, 1, "KEPT", "w");\n'
     'OpenLog(D); OpenLog(K); PrintLn "one"; [1, 2]; Use Q[x]; (x + 1)^2;\n'
     "CloseLog(K); Close(K); CloseLog(D); Close(D);\n", 1),
    # each OpenLog is a log of its own: two marks, two CloseLogs, then the usual error
    ("opened twice, closed three times",
     'D := OpenDevice(2, 1, "LOGFILE", "w"); OpenLog(D); OpenLog(D); 5;\n'
     "CloseLog(D); CloseLog(D); CloseLog(D);\n", 1),
]

RULE = "-" * 31 + "\n"
END = "\n" + RULE + "-- Bye\n"
NOTICE = MESSAGE % "/dev/full"
REFUSED = "ERROR: Index must be positive\nCONTEXT: CloseLog(D)\n" + RULE
OPEN = 'D := OpenDevice(2, 1, "/dev/full", "w"); '

# name, session, the joined text.  The notice follows the line it interrupted; an OpenLog
# of the device forgets the CloseLog that its dropped log would have had.
JOINED = [
    ("opened again: CloseLog removes the live log",
     OPEN + "OpenLog(D); 1+1; OpenLog(D); CloseLog(D); X := 1; 2+2; 3+3; CloseLog(D); CloseLog(D);\n",
     "2\n" + NOTICE + RULE + "4\n" + RULE + "6\n" + RULE + REFUSED + REFUSED + END),
    # the device stays open: a log opened again after the failure is named again
    ("logged again after the failure",
     OPEN + "OpenLog(D); 5; OpenLog(D); 6; CloseLog(D); 7;\nCloseLog(D); Close(D);\n",
     "5\n" + NOTICE + RULE + "6\n" + NOTICE + RULE + "7\n" + RULE + REFUSED + END),
    ("a line written piece by piece",
     OPEN + "OpenLog(D); For I := 1 To 3 Do Print I; EndFor; 8;\n",
     "123\n" + NOTICE + RULE + "8\n" + RULE + END),
]


def run(vemra, session, scratch, joined=False):
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)
    done = subprocess.run([vemra], input=session, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT if joined else subprocess.PIPE, text=True,
                          cwd=scratch, env=env, timeout=60)
    return done.returncode, done.stdout, done.stderr


def check(vemra, name, session, times, scratch):
    kept = os.path.join(scratch, "kept.txt")
    good = os.path.join(scratch, "good.txt")
    fails = []
    status, full_out, full_err = run(vemra, session.replace("LOGFILE", "/dev/full").replace("KEPT", kept), scratch)
    kept_text = open(kept).read() if os.path.exists(kept) else None
    if status != 0:
        fails.append("status %d" % status)
    if full_err != MESSAGE % "/dev/full" * times:
        fails.append("error stream:\n" + full_err)
    _, good_out, good_err = run(vemra, session.replace("LOGFILE", good).replace("KEPT", kept), scratch)
    if good_err:
        fails.append("error stream with a working log:\n" + good_err)
    if full_out != good_out.replace(good, "/dev/full"):
        fails.append("--- output with /dev/full:\n%s--- with a working log:\n%s" % (full_out, good_out))
    if kept_text is not None and kept_text != open(good).read():
        fails.append("--- second log:\n%s--- failing log's session on a working file:\n%s"
                     % (kept_text, open(good).read()))
    return ["%s: %s" % (name, f) for f in fails]


def check_joined(vemra, name, session, expected, scratch):
    status, text, _ = run(vemra, session, scratch, joined=True)
    if status != 0:
        return ["%s: status %d" % (name, status)]
    if text != expected:
        return ["%s: --- joined streams:\n%s--- expected:\n%s" % (name, text, expected)]
    return []


def main(vemra):
    failures = []
    for name, session, times in CASES:
        with tempfile.TemporaryDirectory() as scratch:
            failures += check(os.path.abspath(vemra), name, session, times, scratch)
    for name, session, expected in JOINED:
        with tempfile.TemporaryDirectory() as scratch:
            failures += check_joined(os.path.abspath(vemra), name, session, expected, scratch)
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main(sys.argv[1])
