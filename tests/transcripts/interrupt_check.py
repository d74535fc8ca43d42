#!/usr/bin/env python3
"""Ctrl-C during an endless loop: the loop ends with the INTERRUPTED error, the session goes on.

Starts vemra on a pipe, waits until the loop is running, sends it a real SIGINT and
checks that the next statement still runs.  Usage: interrupt_check.py VEMRA
"""
import os, select, signal, subprocess, sys, time

def read_until(proc, marker, seconds):
    """Reads standard output until marker appears; returns everything read."""
    text, deadline = b"", time.time() + seconds
    while marker not in text and time.time() < deadline:
        ready, _, _ = select.select([proc.stdout], [], [], 0.1)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 4096)
            if not chunk:
                break
            text += chunk
    return text

def main(vemra):
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
    proc.stdin.write(b'PrintLn "looping";\nWhile True Do EndWhile;\n')
    proc.stdin.flush()
    out = read_until(proc, b"looping", 30)
    if b"looping" not in out:
        proc.kill()
        sys.exit("the loop never started:\n" + out.decode(errors="replace"))
    time.sleep(0.3)
    proc.send_signal(signal.SIGINT)
    try:
        rest, _ = proc.communicate(b"6 * 7;\n", timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        sys.exit("the interrupted loop did not end")
    text = (out + rest).decode(errors="replace")
    lines = text.splitlines()
    def position(line):
        return lines.index(line) if line in lines else -1
    interrupted = next((i for i, l in enumerate(lines) if l.startswith("ERROR: Interrupted")), -1)
    problems = []
    if interrupted < 0:
        problems.append("no INTERRUPTED error")
    elif interrupted + 1 >= len(lines) or lines[interrupted + 1] != "CONTEXT: While TRUE  Do  EndWhile":
        problems.append("the context does not name the loop as written")
    if position("[ Caught interruption ]") < 0:
        problems.append("no report of the caught interruption")
    if position("42") < interrupted:
        problems.append("the next statement did not run after the interruption")
    if proc.returncode != 0:
        problems.append("exit status %d" % proc.returncode)
    if problems:
        sys.exit("; ".join(problems) + "\n--- output:\n" + text)

if __name__ == "__main__":
    main(sys.argv[1])
