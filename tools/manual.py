#!/usr/bin/env python3
"""The manual: reads one source per topic from doc/manual/ and writes the files that the
package library ships (all checked in):

  packages/doc/index.html and one page per topic   the help browser's pages
  packages/vemra/topics.vpkg                       a stub Help_<Topic> per topic
  packages/vemra/help.vpkg                         the manual behind "?", "??" and Help
  packages/wordlist.txt                            the words the editor completes

    tools/manual.py            regenerate
    tools/manual.py --check    regenerate into a scratch folder and report any difference

A source is a text file of headers, then its sections:

  Name: NextPrime
  Group: Numbers
  Syntax: NextPrime(N)             (one line per form; may repeat)
  Covers: NAME NAME ...            (optional: further names this topic answers for)
  See also: Isqrt, Fact
  Text:
  the description, paragraphs separated by blank lines
  Example:
  the statements given to vemra
  Output:
  what vemra prints for them, up to the end of the session

The topic "Errors" is written from the error texts of packages/vemra/init.vem.
"""
import html
import os
import re
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEPARATOR = "-" * 31

# The keywords of the language (written with their first letter upper case).
KEYWORDS = """Alias And Block Break Catch Ciao Clear Cond Define Delete Describe Destroy Do Else
Elsif End EndAlias EndBlock EndCatch EndCond EndDefine EndFor EndForeach EndIf EndPackage
EndRepeat EndUsing EndWhile Eof False For Foreach Help If In IsIn Not On Or Package Panel
Print PrintLn Quit Record Repeat Return Set Skip Source Step Then Time To True Unset Until
Use Using Var While""".split()

# The order of the groups on the index page and in the overview of "?".
GROUPS = ["Language", "Options", "Hooks", "Library", "System", "Values", "Lists",
          "Numbers", "Rings", "Polynomials", "Ideals and modules", "Groebner bases",
          "Series and points", "Linear algebra", "Errors"]


class Topic:
    def __init__(self, name):
        self.name = name
        self.group = ""
        self.syntax = []
        self.covers = []
        self.see = []
        self.text = ""
        self.example = ""
        self.output = ""
        self.source = ""


def fail(message):
    sys.stderr.write("manual: %s\n" % message)
    sys.exit(1)


def read_topic(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    name = os.path.basename(path)[:-4]
    t = Topic(name)
    t.source = path
    section, body = None, {"Text": [], "Example": [], "Output": []}
    for line in lines:
        if line in ("Text:", "Example:", "Output:"):
            section = line[:-1]
            continue
        if section:
            body[section].append(line)
            continue
        if not line.strip():
            continue
        key, _, value = line.partition(":")
        value = value.strip()
        if key == "Name":
            if value != name:
                fail("%s: Name %s differs from the file name" % (path, value))
        elif key == "Group":
            t.group = value
        elif key == "Syntax":
            t.syntax.append(value)
        elif key == "Covers":
            t.covers = value.split()
        elif key == "See also":
            t.see = [s.strip() for s in value.split(",") if s.strip()]
        else:
            fail("%s: unknown header %s" % (path, key))
    t.text = "\n".join(body["Text"]).strip("\n")
    t.example = "\n".join(body["Example"]).strip("\n") + "\n"
    output = "\n".join(body["Output"]).rstrip("\n")
    t.output = output + "\n" if output else ""
    if t.group not in GROUPS:
        fail("%s: unknown group %r" % (path, t.group))
    if not t.syntax or not t.text or not body["Example"]:
        fail("%s: needs Syntax, Text and Example" % path)
    return t


def error_texts(root):
    """(code, text) pairs of the start-up file, in its order."""
    pairs = []
    with open(os.path.join(root, "packages/vemra/init.vem"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r'Catch Error\("(.*)"\) In MEMORY\.ERR\.(?:([A-Z_0-9]+)|Var\("(.*)"\)) EndCatch;',
                         line.strip())
            if m:
                pairs.append((m.group(2) or m.group(3), m.group(1)))
    return pairs


def errors_topic(root):
    t = Topic("Errors")
    t.group = "Errors"
    t.syntax = ["Catch S In E EndCatch", "GetErrMesg(E)"]
    rows = "\n".join("  %s: %s" % pair for pair in error_texts(root))
    t.text = ("A statement that fails gives an ERROR value: the top level prints its message "
              "after \"ERROR:\" and the statement after \"CONTEXT:\", and the session goes on. "
              "Catch keeps the ERROR in a variable instead; GetErrMesg gives its message. "
              "The messages live in the record MEMORY.ERR, one entry per error code, filled "
              "by the start-up file of the package library:\n\n" + rows)
    t.example = 'Catch X := 1/0 In E EndCatch;\nGetErrMesg(E);\n'
    t.output = "\n".join(["Division by zero", SEPARATOR]) + "\n"
    t.see = ["Catch", "Error", "GetErrMesg"]
    return t


def read_manual(root):
    folder = os.path.join(root, "doc/manual")
    topics = [read_topic(os.path.join(folder, f)) for f in sorted(os.listdir(folder)) if f.endswith(".txt")]
    topics.append(errors_topic(root))
    seen = {}
    for t in topics:
        for n in [t.name] + t.covers:
            key = n.lower()
            if key in seen and seen[key] != t.name:
                fail("%s is claimed by %s and %s" % (n, seen[key], t.name))
            seen[key] = t.name
    names = {t.name for t in topics}
    for t in topics:
        for s in t.see:
            if s not in names:
                fail("%s: see-also %s is no topic" % (t.name, s))
    topics.sort(key=lambda t: t.name.lower())
    return topics


def indent(text):
    return "\n".join(("  " + line) if line else "" for line in text.rstrip("\n").split("\n"))


def full_entry(t):
    example = indent(t.example) + ("\n" + indent(t.output) if t.output else "")
    parts = ["\n".join(t.syntax), t.text, "Example:\n" + example]
    if t.see:
        parts.append("See also: " + ", ".join(t.see))
    return "\n\n".join(parts)


def short_entry(t):
    return "\n".join(t.syntax) + "\n\n" + t.text


def quote(text):
    """A string constant of the language, which has no escapes: a text holding both kinds
    of quote is joined from pieces."""
    if '"' not in text:
        return '"' + text + '"'
    if "'" not in text:
        return "'" + text + "'"
    return " + '\"' + ".join('"' + piece + '"' for piece in text.split('"'))


def vem_list(items):
    return "[\n" + ",\n".join("  " + quote(i) for i in items) + "\n]"


def help_package(topics):
    groups = [g for g in GROUPS if any(t.group == g for t in topics)]
    overview = ("? T    the manual's entry of the topic T (case does not matter)\n"
                "?? T   the topics that mention T\n"
                "Help(\"T\")   the syntax and description of T\n\n"
                "Topics by group (the file doc/index.html of the package directory shows the same):\n"
                + "\n".join("  %s: %s" % (g, ", ".join(t.name for t in topics if t.group == g)) for g in groups))
    return """-- The manual behind "?", "??" and Help.  Written by tools/manual.py from doc/manual:
-- edit the sources there, not this file.

Package $vemra/help

Define _Names() Return %s; EndDefine;

Define _Keys() Return %s; EndDefine;

Define _Also() Return %s; EndDefine;

Define _Full() Return %s; EndDefine;

Define _Short() Return %s; EndDefine;

Define _Overview() Return %s; EndDefine;

-- The text lower-cased, for comparisons that ignore case.
Define _Lower(T)
  Return Ascii([Cond(C >= 65 And C <= 90, C + 32, C) | C In Ascii(T)]);
EndDefine;

Define _Trim(T)
  C := Ascii(T);
  I := 1; J := Len(C);
  While I <= J And (C[I] = 32 Or C[I] = 9 Or C[I] = 10) Do I := I + 1; EndWhile;
  While J >= I And (C[J] = 32 Or C[J] = 9 Or C[J] = 10) Do J := J - 1; EndWhile;
  If I > J Then Return ""; EndIf;
  Return Ascii([C[K] | K In I..J]);
EndDefine;

Define _Begins(T, P)
  If Len(P) > Len(T) Then Return FALSE; EndIf;
  A := Ascii(T); B := Ascii(P);
  For I := 1 To Len(B) Do If A[I] <> B[I] Then Return FALSE; EndIf; EndFor;
  Return TRUE;
EndDefine;

Define _Joined(L)
  S := "";
  For I := 1 To Len(L) Do
    If I > 1 Then S := S + ", "; EndIf;
    S := S + L[I];
  EndFor;
  Return S;
EndDefine;

-- Man(T, 1): the entry of the topic T, else the topics whose names begin with T.
-- Man(T, 0): the topics whose name or text mentions T.  Man(): the overview.
Define Man(...)
  If Len(ARGV) = 0 Then Return $._Overview(); EndIf;
  T := $._Trim(ARGV[1]);
  If T = "" Then Return $._Overview(); EndIf;
  L := $._Lower(T);
  Names := $._Names();
  Keys := $._Keys();
  If Len(ARGV) < 2 Or ARGV[2] <> 0 Then
    For I := 1 To Len(Names) Do
      If $._Lower(Names[I]) = L Then F := $._Full(); Return F[I]; EndIf;
    EndFor;
    Foreach A In $._Also() Do
      If A[1] = L Then F := $._Full(); Return F[A[2]]; EndIf;
    EndForeach;
    Found := [N | N In Names And $._Begins($._Lower(N), L)];
    If Found <> [] Then Return 'Topics beginning with "' + T + '": ' + $._Joined(Found); EndIf;
    Return "No manual entry for " + T;
  EndIf;
  Found := [Names[I] | I In 1..Len(Names) And L IsIn Keys[I]];
  If Found <> [] Then Return 'Topics mentioning "' + T + '": ' + $._Joined(Found); EndIf;
  Return "No manual entry mentions " + T;
EndDefine;

-- Help("T") of a topic: its syntax and description.
Define _Help(T)
  Names := $._Names();
  For I := 1 To Len(Names) Do
    If Names[I] = T Then F := $._Short(); Return F[I]; EndIf;
  EndFor;
  Return "No help available for " + T;
EndDefine;

EndPackage;
""" % (vem_list([t.name for t in topics]),
       vem_list([(t.name + "\n" + full_entry(t)).lower() for t in topics]),
       "[" + ", ".join('["%s", %d]' % (c.lower(), i + 1) for i, t in enumerate(topics) for c in t.covers) + "]",
       vem_list([full_entry(t) for t in topics]),
       vem_list([short_entry(t) for t in topics]),
       quote(overview))


def stub_name(topic):
    return "Help_" + topic.name


def topics_package(topics):
    stubs = "\n".join('Define %s() Return $vemra/help._Help("%s"); EndDefine;' % (stub_name(t), t.name)
                      for t in topics)
    return ("-- One stub per topic of the manual, so that Help(\"T\") finds the text; the manual\n"
            "-- itself loads on first use.  Written by tools/manual.py: do not edit.\n\n"
            "Package $vemra/vemlib\n\n" + stubs + "\n\nEndPackage;\n")


def page_name(topic_name):
    return topic_name.lower() + ".html"


def page(t):
    e = html.escape
    see = ", ".join('<a href="%s">%s</a>' % (page_name(s), e(s)) for s in t.see)
    paragraphs = []
    for block in t.text.split("\n\n"):
        if block.startswith("  "):
            paragraphs.append("<pre>%s</pre>" % e(block))
        else:
            paragraphs.append("<p>%s</p>" % e(block.replace("\n", " ")))
    return """<html>
<head><title>%s</title></head>
<body>
<p><a href="index.html">Index</a></p>
<h1>%s</h1>
<pre>%s</pre>
%s
<h2>Example</h2>
<pre>%s
%s</pre>
%s</body>
</html>
""" % (e(t.name), e(t.name), e("\n".join(t.syntax)), "\n".join(paragraphs),
       e(t.example.rstrip("\n")), e(t.output.rstrip("\n")),
       ("<p>See also: %s</p>\n" % see) if see else "")


def index_page(topics):
    e = html.escape
    rows = []
    for g in GROUPS:
        members = [t for t in topics if t.group == g]
        if not members:
            continue
        rows.append("<h2>%s</h2>\n<table>\n%s\n</table>" % (e(g), "\n".join(
            '<tr><td><a href="%s">%s</a></td><td>%s</td></tr>' % (page_name(t.name), e(t.name), e(t.syntax[0]))
            for t in members)))
    return """<html>
<head><title>Manual</title></head>
<body>
<p><a href="index.html">Index</a></p>
<h1>Manual</h1>
<p>Each topic below has a page. In a session, "? T" shows the entry of the topic T and "?? T" the topics that mention T.</p>
%s
</body>
</html>
""" % "\n".join(rows)


def builtin_names(root):
    """The names a user types, as the interpreter registers them: the truth values, then
    the registration table (names beginning with a blank are internal)."""
    with open(os.path.join(root, "interp/builtins/builtins.cpp"), encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("registration_list[]"):]
    table = table[:table.index("};")]
    return ["FALSE", "TRUE"] + [n for n in re.findall(r'\{"([^"]+)",', table) if not n.startswith(" ")]


def library_names(root):
    # Every library file but the generated ones; PkgName: the Package command gives every
    # package one.
    names = ["PkgName"]
    folder = os.path.join(root, "packages/vemra")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".vpkg") and name not in ("topics.vpkg", "help.vpkg"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                names += re.findall(r"^Define (\w+)\(", f.read(), re.M)
    return names


def wordlist(root, topics):
    words = set(KEYWORDS)
    for n in builtin_names(root) + library_names(root):
        if n.startswith(("_", "Help_", "Print_", "Describe_")):
            continue
        words.add(n)
    return "".join(w + "\n" for w in sorted(words))


# Names a package holds at most.
PACKAGE_NAMES = 1022


def generate(root, out):
    topics = read_manual(root)
    if len(topics) + len(library_names(root)) > PACKAGE_NAMES:
        fail("the stubs and the library functions exceed the %d names of a package" % PACKAGE_NAMES)
    files = {
        "packages/vemra/topics.vpkg": topics_package(topics),
        "packages/vemra/help.vpkg": help_package(topics),
        "packages/wordlist.txt": wordlist(root, topics),
        "packages/doc/index.html": index_page(topics),
    }
    for t in topics:
        files["packages/doc/" + page_name(t.name)] = page(t)
    doc = os.path.join(out, "packages/doc")
    if os.path.isdir(doc):
        for f in os.listdir(doc):
            if f.endswith(".html"):
                os.remove(os.path.join(doc, f))
    for rel, content in files.items():
        path = os.path.join(out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(content)
    return sorted(files)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        scratch = tempfile.mkdtemp()
        try:
            written = generate(ROOT, scratch)
            shipped = sorted("packages/doc/" + f for f in os.listdir(os.path.join(ROOT, "packages/doc"))
                             if f.endswith(".html"))
            stale = [f for f in shipped if f not in written]
            differ = []
            for rel in written:
                with open(os.path.join(scratch, rel), encoding="utf-8") as a:
                    want = a.read()
                try:
                    with open(os.path.join(ROOT, rel), encoding="utf-8") as b:
                        have = b.read()
                except OSError:
                    have = None
                if have != want:
                    differ.append(rel)
            if differ or stale:
                fail("generated files are out of date (run tools/manual.py): " + ", ".join(differ + stale))
        finally:
            shutil.rmtree(scratch)
        return
    generate(ROOT, ROOT)


if __name__ == "__main__":
    main()
