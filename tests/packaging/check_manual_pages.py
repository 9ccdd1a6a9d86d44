#!/usr/bin/env python3
"""The manual pages: groff reads them without a warning (man --warnings), lexgrog finds their
NAME line, and each page's OPTIONS section describes exactly the options that its program's
--help lists (-h and -- among them): none missing, none that --help does not know.

  check_manual_pages.py kavro=KAVRO kavro-run=KAVRO_RUN PAGE.1 ..."""
import os
import re
import subprocess
import sys

# An option as --help writes it in its first column, and as groff source writes it (\- for -).
OPTION = re.compile(r"(?<![\w-])(--?[a-z][\w-]*|--?)(?![\w-])")


def help_options(program, env):
    """The options in the first column of --help's lines: "  -h, --help  ..." gives -h, --help."""
    usage = subprocess.run([program, "--help"], env=env, capture_output=True, text=True).stdout
    options = set()
    for line in usage.splitlines():
        column = re.match(r"^ {2}(\S.*?)(?: {2,}|$)", line)
        if column and column.group(1).startswith("-"):
            options.update(OPTION.findall(column.group(1)))
    return options


def page_options(page):
    """The options that the OPTIONS section's tagged paragraphs (.TP) describe."""
    with open(page, encoding="utf-8") as source:
        lines = source.read().splitlines()
    options, inside = set(), False
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            inside = line.split(None, 1)[1].strip('"') in ("OPTIONS", "ПАРАМЕТРЫ")
        elif inside and line == ".TP" and i + 1 < len(lines):
            tag = lines[i + 1].replace("\\-", "-")
            tag = re.sub(r'^\.[BIR]+\s*', "", tag).replace('"', " ")
            options.update(OPTION.findall(tag))
    return options


def main():
    programs = dict(argument.split("=", 1) for argument in sys.argv[1:] if "=" in argument)
    pages = [argument for argument in sys.argv[1:] if "=" not in argument]
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    listed = {name: help_options(path, env) for name, path in programs.items()}
    failures = []
    for page in pages:
        shown = subprocess.run(["man", "--warnings", "-l", page], env=env, capture_output=True,
                               text=True, stdin=subprocess.DEVNULL)
        if shown.returncode != 0 or shown.stderr:
            failures.append("%s: man --warnings: %s" % (page, shown.stderr.strip()))
        named = subprocess.run(["lexgrog", page], env=env, capture_output=True, text=True)
        if named.returncode != 0:
            failures.append("%s: lexgrog finds no NAME line: %s" % (page, named.stdout.strip()))
        program = os.path.splitext(os.path.basename(page))[0]
        if program in listed:
            if not listed[program]:
                failures.append("%s --help lists no options" % program)
            described = page_options(page)
            for option in sorted(listed[program] - described):
                failures.append("%s: %s --help lists %s, which OPTIONS does not describe"
                                % (page, program, option))
            for option in sorted(described - listed[program]):
                failures.append("%s: OPTIONS describes %s, which %s --help does not list"
                                % (page, option, program))
        print("%s: %s" % (page, "checked" if not failures else "see below"))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
