#!/usr/bin/env python3
"""Start-up time of the terminal program with the whole package library, and the first
"? Len" (which loads the manual), against Singular running a one-line script, same run.

    bench/interp/startup_vs_peer.py build-rel/vemra [runs]

Prints the median and the least wall time of each over the runs (default 50).  Targets: an empty
session below 0.05 s, the first "? Len" below 0.2 s.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def wall(command, text, cwd):
    start = time.perf_counter()
    subprocess.run(command, input=text, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   cwd=cwd, check=False, text=True)
    return time.perf_counter() - start


def measure(command, text, runs, cwd):
    """Median and least wall time: on a busy machine the least shows the program's own cost."""
    times = [wall(command, text, cwd) for _ in range(runs)]
    return "median %.4f s, least %.4f s" % (statistics.median(times), min(times))


def main():
    vemra = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    os.environ.pop("VEMRA_PACKAGES", None)
    with tempfile.TemporaryDirectory() as scratch:
        empty = measure([vemra], "", runs, scratch)
        manual = measure([vemra], "? Len\n", runs, scratch)
        print("vemra < /dev/null           " + empty)
        print("vemra, first ? Len          " + manual)
        singular = shutil.which("Singular")
        if singular:
            peer = measure([singular, "-q", "--no-warn"], "int i = 1; i;\nquit;\n", runs, scratch)
            print("Singular one-line script    " + peer)
        else:
            print("Singular not installed: no peer figure")


if __name__ == "__main__":
    main()
