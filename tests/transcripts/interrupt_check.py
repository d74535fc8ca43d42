#!/usr/bin/env python3
"""Ctrl-C during an endless loop: the loop ends with the INTERRUPTED error, the session goes on.

Starts vemra on a pipe, waits until the loop is running, sends it a real SIGINT and
checks that the next statement still runs; a second SIGINT, while vemra waits for that
statement, must interrupt nothing.  Usage: interrupt_check.py VEMRA

The helpers here serve the other drivers that send Ctrl-C too.  A signal waits for the
statement to have worked a while, counted in processor time: a loaded machine stretches
the wall time, and a signal sent by the wall clock could come before the statement began
(a Ctrl-C while the top level waits for a statement interrupts nothing, and the statement
then ran on).
"""
import os, select, signal, subprocess, sys, time


class Output:
    """A process's standard output, read as it comes.  Each search starts after the mark the
    previous one found, so that a mark printed twice is seen twice.  With keep false only
    the text after the last mark found is kept (for output of hundreds of megabytes)."""
    def __init__(self, proc, keep=True):
        self.proc, self.keep, self.text, self.seen = proc, keep, b"", 0
        self.marks, self.scanned, self.searched = None, 0, 0   # the marks last searched for, how
                                                                # far, and the text's length then

    def until(self, marks, seconds):
        """Reads until one of marks appears or seconds pass (or the output ends); returns
        the mark found first, or None."""
        deadline = time.time() + seconds
        longest = max((len(m) for m in marks), default=1)
        while True:
            # text searched before for these marks is not searched again: a statement that
            # prints for seconds is read a chunk at a time, and searching the whole of it
            # after each chunk kept the reader busy while the process waited on the pipe
            # (a caller that cut the text itself leaves it shorter than it was searched)
            again = self.marks == marks and len(self.text) >= self.searched
            start = max(self.seen, self.scanned) if again else self.seen
            found = [(self.text.find(m, start), m) for m in marks]
            found = [(at, m) for at, m in found if at >= 0]
            if found:
                at, mark = min(found)
                self.seen = at + len(mark)
                self.marks = None
                return mark
            self.marks, self.scanned = marks, max(self.seen, len(self.text) - longest + 1)
            self.searched = len(self.text)
            if not self.keep:
                cut = max(self.seen, len(self.text) - longest)
                self.text, self.seen = self.text[cut:], 0
                self.scanned, self.searched = max(0, self.scanned - cut), len(self.text)
            left = deadline - time.time()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.proc.stdout], [], [], min(left, 0.1))
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 1 << 20)
                if not chunk:
                    return None
                self.text += chunk

    def since(self, start):
        return self.text[start:].decode(errors="replace")


def cpu_seconds(pid):
    """Processor time of the process's main thread so far: the scheduler's count in
    nanoseconds, or the coarser ticks of user and system time."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        pass
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, ValueError, IndexError):
        return 0.0


def work_for(proc, output, cpu, marks, seconds=120):
    """Reads the output while the process works, until it has had cpu more seconds of
    processor time: None then.  The mark of marks that came first instead (the statement
    ended), "exited" when the process did, "stalled" when seconds of wall time passed."""
    begin, deadline = cpu_seconds(proc.pid), time.time() + seconds
    while cpu_seconds(proc.pid) - begin < cpu:
        mark = output.until(marks, 0.002)
        if mark is not None:
            return mark
        if proc.poll() is not None:
            return "exited"
        if time.time() > deadline:
            return "stalled"
    return None


def vemra_env():
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)
    return env


def main(vemra):
    proc = subprocess.Popen([vemra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=vemra_env())
    proc.stdin.write(b'PrintLn "looping";\nWhile True Do EndWhile;\n')
    proc.stdin.flush()
    output = Output(proc)
    if output.until([b"looping"], 30) is None or work_for(proc, output, 0.05, []) is not None:
        proc.kill()
        proc.wait()
        sys.exit("the loop never started:\n" + output.since(0))
    proc.send_signal(signal.SIGINT)
    # Once the error has printed, the program waits for the next statement: a Ctrl-C then
    # interrupts nothing and leaves no notice for later.
    if output.until([b"ERROR: Interrupted"], 30) is not None and output.until([b"---\n"], 30) is not None:
        time.sleep(0.2)
        proc.send_signal(signal.SIGINT)
        time.sleep(0.2)
    try:
        rest, _ = proc.communicate(b"6 * 7;\n", timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        sys.exit("the interrupted loop did not end")
    text = output.since(0) + rest.decode(errors="replace")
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
    if text.count("ERROR: Interrupted") != 1 or text.count("[ Caught interruption ]") != 1:
        problems.append("a Ctrl-C while the program waited for a statement interrupted it or was reported")
    if proc.returncode != 0:
        problems.append("exit status %d" % proc.returncode)
    if problems:
        sys.exit("; ".join(problems) + "\n--- output:\n" + text)

if __name__ == "__main__":
    main(sys.argv[1])
