#!/usr/bin/env python3
"""Checks of the manual and of what the package library ships, run by ctest:

  check_manual.py example TOPIC VEMRA   the topic's example prints exactly its output
  check_manual.py links                 every link of the pages under packages/doc resolves
  check_manual.py coverage VEMRA        every answering builtin and library function has a topic
  check_manual.py wordlist VEMRA        packages/wordlist.txt holds what the session offers
  check_manual.py errors                every error code the sources raise has a text
"""
import ast
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import manual  # noqa: E402

SESSION_END = "\n" + manual.SEPARATOR + "\n-- Bye\n"
# Names a user never types: the parser's own atoms.
NOT_TYPED = {"EEE", "EEE_MON", "EEE_LBL", "AT", "Shifts"}


def run(vemra, text):
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)   # the program finds its library by itself
    with tempfile.TemporaryDirectory() as scratch:
        done = subprocess.run([os.path.abspath(vemra)], input=text, capture_output=True, text=True, cwd=scratch,
                              env=env, timeout=120)
    if done.returncode != 0:   # a sanitizer's report, a crash
        problem("vemra ended with status %d:\n%s" % (done.returncode, done.stderr[-3000:]))
    return done.stdout


def problem(message):
    sys.stderr.write(message + "\n")
    sys.exit(1)


def check_example(name, vemra):
    topic = [t for t in manual.read_manual(ROOT) if t.name == name]
    if not topic:
        problem("no topic " + name)
    t = topic[0]
    got = run(vemra, t.example)
    want = t.output + SESSION_END
    if got != want:
        problem("example of %s:\n--- expected\n%s--- got\n%s" % (name, want, got))


def check_links():
    doc = os.path.join(ROOT, "packages/doc")
    pages = [f for f in os.listdir(doc) if f.endswith(".html")]
    if "index.html" not in pages:
        problem("no index.html")
    bad = []
    for page in pages:
        with open(os.path.join(doc, page), encoding="utf-8") as f:
            text = f.read()
        targets = re.findall(r'href="([^"]*)"', text)
        if page != "index.html" and "index.html" not in targets:
            bad.append("%s does not link to index.html" % page)
        for target in targets:
            if "/" in target or ":" in target or not os.path.isfile(os.path.join(doc, target)):
                bad.append("%s links to %s" % (page, target))
    if bad:
        problem("\n".join(bad))


def names(vemra, statement):
    out = run(vemra, statement + "\n")
    return ast.literal_eval(out.split("\n", 1)[0])


def unavailable(vemra, builtins):
    """The builtins that answer "not available yet" to a call with 0 to 4 arguments."""
    calls = "".join("%s(%s);\n" % (n, ", ".join(["0"] * k)) for n in builtins for k in range(5))
    return set(re.findall(r"not available yet: (\w+)", run(vemra, calls)))


def read_pending():
    with open(os.path.join(ROOT, "packages/doc/pending.txt"), encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def check_coverage(vemra):
    topics = manual.read_manual(ROOT)
    covered = {n.lower() for t in topics for n in [t.name] + t.covers}
    builtins = [n for n in names(vemra, 'Starting("", "$vemra/builtin");') if n not in NOT_TYPED]
    library = [n for n in names(vemra, 'Starting("", "$vemra/vemlib");') if not n.startswith("Help_")]
    idle = unavailable(vemra, builtins)
    pending = read_pending()
    bad = []
    for n in builtins:
        if n in idle:
            continue
        if n.lower() not in covered and n not in pending:
            bad.append("builtin %s has no topic and is not pending" % n)
        if n.lower() in covered and n in pending:
            bad.append("builtin %s has a topic: take it off pending.txt" % n)
    idle_library = unavailable(vemra, library)
    for n in library:
        if n in idle_library:
            continue
        if n.lower() not in covered:
            bad.append("library function %s has no topic" % n)
    stubs = [n for n in names(vemra, 'Starting("Help_", "$vemra/vemlib");')]
    if sorted(stubs) != sorted("Help_" + t.name for t in topics):
        bad.append("the Help_ stubs do not match the topics")
    if bad:
        problem("\n".join(bad))


def check_wordlist(vemra):
    words = set(manual.KEYWORDS)
    for n in names(vemra, 'Starting("");'):
        if not n.startswith(("Help_", "Print_", "Describe_")):
            words.add(n)
    want = "".join(w + "\n" for w in sorted(words))
    with open(os.path.join(ROOT, "packages/wordlist.txt"), encoding="utf-8") as f:
        have = f.read()
    if have != want:
        problem("packages/wordlist.txt differs from the names of the session:\n"
                + "\n".join(sorted(set(want.split()) ^ set(have.split()))))


def check_errors():
    codes = set()
    pattern = re.compile(r'\b[a-z_]*(?:error|fail|raise)[a-z_]*\("([A-Z][A-Z0-9_]+)"')
    for folder in ("interp", "algebra", "exact", "gui", "widgets"):
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for f in files:
                if f.endswith((".cpp", ".h")):
                    with open(os.path.join(base, f), encoding="utf-8", errors="replace") as src:
                        codes.update(pattern.findall(src.read()))
    have = {code for code, _ in manual.error_texts(ROOT)}
    missing = sorted(codes - have)
    if not codes:
        problem("no error codes found in the sources")
    if missing:
        problem("error codes without a text in packages/vemra/init.vem: " + ", ".join(missing))


def main():
    what = sys.argv[1]
    if what == "example":
        check_example(sys.argv[2], sys.argv[3])
    elif what == "links":
        check_links()
    elif what == "coverage":
        check_coverage(sys.argv[2])
    elif what == "wordlist":
        check_wordlist(sys.argv[2])
    elif what == "errors":
        check_errors()
    else:
        problem("unknown check " + what)


if __name__ == "__main__":
    main()
