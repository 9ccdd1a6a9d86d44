#!/usr/bin/env python3
"""The manual pages: groff reads them without a warning (man --warnings), lexgrog finds their
NAME line, and every option that kavro-run --help lists is described in each kavro-run page.

  check_manual_pages.py KAVRO_RUN PAGE.1 ..."""
import os
import re
import subprocess
import sys


def main():
    kavro_run, pages = sys.argv[1], sys.argv[2:]
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    usage = subprocess.run([kavro_run, "--help"], capture_output=True, text=True).stdout
    options = sorted(set(re.findall(r"(?<![\w-])--?[a-z][\w-]*", usage)))
    failures = []
    for page in pages:
        shown = subprocess.run(["man", "--warnings", "-l", page], env=env, capture_output=True,
                               text=True, stdin=subprocess.DEVNULL)
        if shown.returncode != 0 or shown.stderr:
            failures.append("%s: man --warnings: %s" % (page, shown.stderr.strip()))
        named = subprocess.run(["lexgrog", page], env=env, capture_output=True, text=True)
        if named.returncode != 0:
            failures.append("%s: lexgrog finds no NAME line: %s" % (page, named.stdout.strip()))
        if os.path.basename(page) == "kavro-run.1":
            text = shown.stdout.replace("\u2010", "-")
            for option in options:
                if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(option), text):
                    failures.append("%s: the option %s of kavro-run --help is not described"
                                    % (page, option))
        print("%s: %s" % (page, "checked" if not failures else "see below"))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
