#!/usr/bin/env python3
"""Ctrl-C during an endless loop: the loop ends with the interruption error, the session goes on.

Usage: interrupt.py VEMRA.  A real SIGINT is sent while vemra runs `While True Do EndWhile;`.
"""
import signal, subprocess, sys, tempfile, time

with tempfile.TemporaryDirectory() as scratch:
    vemra = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             text=True, cwd=scratch)
    vemra.stdin.write("While True Do EndWhile;\n")
    vemra.stdin.flush()
    time.sleep(1.0)              # start-up is done and the loop is running
    vemra.send_signal(signal.SIGINT)
    try:
        out, _ = vemra.communicate("1 + 1;\n", timeout=60)
    except subprocess.TimeoutExpired:
        vemra.kill()
        sys.exit("the loop was not interrupted")

lines = out.split("\n")
expected_start = ["ERROR: Interrupted"]
if lines[:1] != expected_start or "[ Caught interruption ]" not in lines or "2" not in lines:
    sys.exit("unexpected output:\n" + out)
if vemra.returncode != 0:
    sys.exit("exit status %d" % vemra.returncode)
