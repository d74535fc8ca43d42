#!/usr/bin/env python3
"""The README's sessions, fed to vemra, print what the README shows.

Each section named in SESSIONS holds two indented blocks: the input, then the output.
Usage: readme_session.py README VEMRA
"""
import os, subprocess, sys

def indented_blocks(lines):
    """The indented code blocks of the lines, each as text with the indentation removed."""
    blocks, current = [], None
    for line in lines:
        if line.startswith("    "):
            current = (current or []) + [line[4:]]
        elif line.strip() == "" and current is not None:
            current.append("")
        else:
            if current is not None:
                blocks.append(current)
            current = None
    if current is not None:
        blocks.append(current)
    return ["\n".join(b).rstrip("\n") + "\n" for b in blocks]

SESSIONS = ["## A first session", "## A session with ideals"]

def check_session(lines, title, vemra):
    """None when the section's input prints its output, else what differs."""
    if title not in lines:
        return "no section %r" % title
    start = lines.index(title)
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith("## "))
    blocks = indented_blocks(lines[start + 1:end])
    if len(blocks) != 2:
        return "%s: expected an input block and an output block, found %d blocks" % (title, len(blocks))
    env = dict(os.environ)
    env.pop("VEMRA_PACKAGES", None)
    got = subprocess.run([vemra], input=blocks[0].encode(), stdout=subprocess.PIPE, env=env,
                         timeout=60).stdout.decode()
    if got.rstrip("\n") != blocks[1].rstrip("\n"):
        return "%s\n--- README shows:\n%s--- vemra printed:\n%s" % (title, blocks[1], got)
    return None

def main(readme, vemra):
    lines = open(readme, encoding="utf-8").read().splitlines()
    problems = [p for p in (check_session(lines, title, vemra) for title in SESSIONS) if p]
    if problems:
        sys.exit("\n".join(problems))

if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
