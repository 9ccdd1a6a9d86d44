#!/usr/bin/env python3
"""Highlights programs with another editor's own engine and the Kavro syntax file made for it,
and compares the class of every character with the class the Kavro IDE's colouring gives it
(token_classes). Classes: c comment, n number, r representation, k keyword, f system function,
e error, o anything else; blanks are not compared.

  editor_classes.py EDITOR --token-classes BIN --syntax FILE [--ftdetect FILE] --data DIR \
      PROGRAM.kvr[=TEXT.kvr] ...

PROGRAM is what token_classes reads; TEXT, when given, what the editor opens (its UTF-8 copy).
EDITOR is kate (kate-syntax-highlighter, HTML), vim (vim -es, synID), gtksourceview (its
language manager, through python3-gi) or textmate (the grammar as JSON, its scopes, and its rules
run by a small interpreter below)."""
import argparse
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The test theme and style scheme give every class its own colour.
COLOURS = {"00000a": "r", "00000b": "k", "00000c": "c", "00000d": "n", "00000e": "e",
           "00000f": "f"}
VIM_GROUPS = {"kavroComment": "c", "kavroNumber": "n", "kavroRepresentation": "r",
              "kavroKeyword": "k", "kavroFunction": "f", "kavroError": "e"}


class KateHtml(html.parser.HTMLParser):
    """The classes of kate-syntax-highlighter's HTML, one string per line."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lines = [""]
        self.classes = ["o"]
        self.inside = False
        self.opened = False

    def handle_starttag(self, tag, attrs):
        if tag == "pre":
            self.inside = True
            self.opened = True
        elif tag == "span" and self.inside:
            style = dict(attrs).get("style", "")
            colour = style.split("color:#")[1][:6] if "color:#" in style else "000000"
            self.classes.append(COLOURS.get(colour.lower(), "o"))

    def handle_endtag(self, tag):
        if tag == "pre":
            self.inside = False
        elif tag == "span" and self.inside:
            self.classes.pop()

    def handle_data(self, data):
        if not self.inside:
            return
        if self.opened and data.startswith("\n"):
            data = data[1:]  # the line end after <pre> belongs to the markup
        self.opened = False
        for ch in data:
            if ch == "\n":
                self.lines.append("")
            else:
                self.lines[-1] += self.classes[-1]


def kate(options, text_file, scratch):
    data = os.path.join(scratch, "org.kde.syntax-highlighting")
    os.makedirs(os.path.join(data, "syntax"), exist_ok=True)
    os.makedirs(os.path.join(data, "themes"), exist_ok=True)
    shutil.copy(options.syntax, os.path.join(data, "syntax", "kavro.xml"))
    shutil.copy(os.path.join(HERE, "kavro-classes.theme"), os.path.join(data, "themes"))
    # Only this definition and theme beside the built-in ones, even where Kavro is installed.
    env = dict(os.environ, XDG_DATA_HOME=scratch, XDG_DATA_DIRS=scratch, LC_ALL="C.UTF-8",
               QT_QPA_PLATFORM="offscreen")
    result = subprocess.run(["kate-syntax-highlighter", "-s", "Kavro", "-t", "Kavro Classes",
                             "-f", "html", text_file], env=env, capture_output=True, timeout=60)
    if result.returncode != 0 or b"Definition (Kavro)" not in result.stdout:
        raise RuntimeError("kate-syntax-highlighter did not use the Kavro definition: %r"
                           % (result.stderr or result.stdout[:300]))
    parser = KateHtml()
    parser.feed(result.stdout.decode("utf-8"))
    return parser.lines


VIM_SCRIPT = r"""
let s:names = %s
let s:out = []
call add(s:out, &filetype . ' ' . &fileencoding)
for s:l in range(1, line('$'))
  let s:text = getline(s:l)
  let s:line = ''
  for s:i in range(strchars(s:text))
    let s:name = synIDattr(synID(s:l, byteidx(s:text, s:i) + 1, 1), 'name')
    let s:line .= get(s:names, s:name, 'o')
  endfor
  call add(s:out, s:line)
endfor
call writefile(s:out, '%s')
qall!
"""


def vim(options, text_file, scratch):
    runtime = os.path.join(scratch, "vimfiles")
    for folder, source in (("syntax", options.syntax), ("ftdetect", options.ftdetect)):
        os.makedirs(os.path.join(runtime, folder), exist_ok=True)
        shutil.copy(source, os.path.join(runtime, folder, "kavro.vim"))
    out = os.path.join(scratch, "classes.txt")
    script = os.path.join(scratch, "classes.vim")
    names = "{" + ", ".join("'%s': '%s'" % item for item in VIM_GROUPS.items()) + "}"
    with open(script, "w", encoding="utf-8") as f:
        f.write(VIM_SCRIPT % (names, out))
    # As a user's Vim: the runtime path with the system's vimfiles folder, filetype detection
    # and syntax on; nothing else of a vimrc.
    subprocess.run(["vim", "-es", "-N", "-u", "NONE", "-i", "NONE",
                    "--cmd", "set encoding=utf-8 runtimepath^=" + runtime,
                    "--cmd", "filetype on", "--cmd", "syntax on",
                    "-c", "source " + script, text_file],
                   env=dict(os.environ, LC_ALL="C.UTF-8"), stdin=subprocess.DEVNULL,
                   capture_output=True, timeout=60)
    with open(out, encoding="utf-8") as f:
        lines = f.read().split("\n")[:-1]
    filetype, encoding = lines[0].split(" ")
    with open(text_file, "rb") as f:
        try:
            f.read().decode("utf-8")
            expected = "utf-8"
        except UnicodeDecodeError:
            expected = "cp1251"
    if filetype != "kavro" or encoding != expected:
        raise RuntimeError("Vim took the file as filetype %r, encoding %r (expected kavro, %s)"
                           % (filetype, encoding, expected))
    return lines[1:]


GTK_SCRIPT = r"""
import sys
import gi
gi.require_version("GtkSource", "%s")
from gi.repository import GtkSource
if hasattr(GtkSource, "init"):
    GtkSource.init()
syntax, schemes, text_file = sys.argv[1:4]
manager = GtkSource.LanguageManager()
manager.set_search_path([syntax] + manager.get_search_path())
language = manager.guess_language(text_file, None)
if language is None or language.get_id() != "kavro":
    sys.exit("the language manager does not take %%s as Kavro" %% text_file)
scheme_manager = GtkSource.StyleSchemeManager()
scheme_manager.set_search_path([schemes])
buffer = GtkSource.Buffer(language=language,
                          style_scheme=scheme_manager.get_scheme("kavro-classes"))
with open(text_file, encoding="utf-8") as f:
    buffer.set_text(f.read())
buffer.ensure_highlight(buffer.get_start_iter(), buffer.get_end_iter())
colours = %s
lines = [""]
at = buffer.get_start_iter()
while not at.is_end():
    ch = at.get_char()
    if ch == "\n":
        lines.append("")
    else:
        found = "o"
        for tag in at.get_tags():
            if tag.props.foreground_set:
                rgba = tag.props.foreground_rgba
                key = "%%02x%%02x%%02x" %% tuple(round(c * 255) for c in (rgba.red, rgba.green, rgba.blue))
                found = colours.get(key, found)
        lines[-1] += found
    at.forward_char()
print("\n".join(lines))
"""


def gtksourceview(options, text_file, scratch, version="4"):
    syntax = os.path.join(scratch, "language-specs")
    schemes = os.path.join(scratch, "styles")
    os.makedirs(syntax, exist_ok=True)
    os.makedirs(schemes, exist_ok=True)
    shutil.copy(options.syntax, os.path.join(syntax, "kavro.lang"))
    shutil.copy(os.path.join(HERE, "kavro-classes-scheme.xml"), schemes)
    # python3-gi belongs to Debian's own Python.
    result = subprocess.run(["/usr/bin/python3", "-c", GTK_SCRIPT % (version, repr(COLOURS)), syntax, schemes,
                             text_file], capture_output=True, timeout=60,
                            env=dict(os.environ, LC_ALL="C.UTF-8"))
    if result.returncode != 0:
        raise RuntimeError(result.stderr.decode("utf-8", "replace"))
    return result.stdout.decode("utf-8").split("\n")


def gtksourceview5(options, text_file, scratch):
    """GNOME's current text editor reads the same language file through GtkSourceView 5."""
    return gtksourceview(options, text_file, scratch, "5")


# The scopes a TextMate grammar must give, and their classes.
TEXTMATE_SCOPES = {"comment.block.kavro": "c", "comment.line.percentage.kavro": "c",
                   "constant.numeric.kavro": "n", "string.other.digits.kavro": "r",
                   "string.quoted.double.kavro": "r", "keyword.other.kavro": "k",
                   "support.function.builtin.kavro": "f", "invalid.illegal.kavro": "e"}


class TextMateRules:
    """No editor's TextMate engine is packaged here, so a small one: match and begin/end rules,
    includes from the repository, lines fed one at a time with their line end; the match that
    starts first wins, on a tie the rule listed first. Python's regular expressions read the
    grammar's patterns, which keep to what Oniguruma and Python read alike."""

    def __init__(self, grammar):
        self.repository = grammar["repository"]
        self.top = self.flatten(grammar["patterns"])

    def flatten(self, patterns):
        rules = []
        for rule in patterns:
            if "include" in rule:
                rules += self.flatten([self.repository[rule["include"][1:]]])
            elif "patterns" in rule and "match" not in rule and "begin" not in rule:
                rules += self.flatten(rule["patterns"])
            else:
                compiled = dict(rule)
                for key in ("match", "begin", "end"):
                    if key in rule:
                        compiled[key] = re.compile(rule[key])
                rules.append(compiled)
        return rules

    def classes(self, text):
        lines, open_rule = [], None
        for line in text.split("\n"):
            line += "\n"
            out, at = [], 0
            while at < len(line):
                if open_rule is not None:
                    end = open_rule["end"].search(line, at)
                    stop = end.end() if end else len(line)
                    out += [TEXTMATE_SCOPES.get(open_rule.get("name"), "o")] * (stop - at)
                    at = stop
                    if end:
                        open_rule = None
                    continue
                best = None
                for rule in self.top:
                    found = rule.get("match", rule.get("begin")).search(line, at)
                    if found and (best is None or found.start() < best[1].start()):
                        best = (rule, found)
                if best is None:
                    out += ["o"] * (len(line) - at)
                    break
                rule, found = best
                out += ["o"] * (found.start() - at)
                out += [TEXTMATE_SCOPES.get(rule.get("name"), "o")] * (found.end() - found.start())
                at = max(found.end(), found.start() + 1) if "match" in rule else found.end()
                if "begin" in rule:
                    open_rule = rule
            lines.append("".join(out[:-1]))
        return lines


def textmate(options, text_file, scratch):
    with open(options.syntax, encoding="utf-8") as f:
        grammar = json.load(f)
    if grammar.get("scopeName") != "source.kavro" or "kvr" not in grammar.get("fileTypes", []):
        raise RuntimeError("the grammar is not source.kavro for *.kvr")
    named = set()
    for rule in grammar["repository"].values():
        for each in rule.get("patterns", [rule]):
            named.add(each.get("name"))
    if named - {None} != set(TEXTMATE_SCOPES):
        raise RuntimeError("scopes %s, expected %s" % (sorted(named - {None}),
                                                       sorted(TEXTMATE_SCOPES)))
    with open(text_file, encoding="utf-8") as f:
        return TextMateRules(grammar).classes(f.read())


EDITORS = {"kate": kate, "vim": vim, "gtksourceview": gtksourceview,
           "gtksourceview5": gtksourceview5, "textmate": textmate}


def compare(program, expected, got):
    """The differences, each with its line, column and the two classes."""
    failures = []
    for number, want in enumerate(expected, 1):
        have = got[number - 1] if number <= len(got) else ""
        for column, cls in enumerate(want, 1):
            if cls == "-":
                continue
            other = have[column - 1] if column <= len(have) else "?"
            if other != cls:
                failures.append("%s:%d:%d: the IDE's class %s, the editor's %s"
                                % (program, number, column, cls, other))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("editor", choices=sorted(EDITORS))
    parser.add_argument("--token-classes", required=True)
    parser.add_argument("--syntax", required=True)
    parser.add_argument("--ftdetect")
    parser.add_argument("programs", nargs="+")
    options = parser.parse_args()
    if shutil.which({"kate": "kate-syntax-highlighter", "vim": "vim", "textmate": "python3",
                     "gtksourceview": "/usr/bin/python3",
                     "gtksourceview5": "/usr/bin/python3"}[options.editor]) is None:
        print("the editor's tool is not installed (scripts/install-deps installs it)")
        return 1
    failures = []
    for pair in options.programs:
        program, _, text_file = pair.partition("=")
        options.program = program
        expected = subprocess.run([options.token_classes, program], check=True,
                                  capture_output=True).stdout.decode("ascii").split("\n")[:-1]
        with tempfile.TemporaryDirectory() as scratch:
            got = EDITORS[options.editor](options, text_file or program, scratch)
        found = compare(os.path.basename(program), expected, got)
        failures += found
        print("%s: %d lines, %s" % (os.path.basename(program), len(expected),
                                    "%d differences" % len(found) if found else "the same classes"))
    for failure in failures[:40]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
