#!/usr/bin/env python3
"""Every whole program the help shows (a code block from `программа` to its last `конец`; the
forms of statements are blocks of other shapes) is one a student can copy and run: in Windows-1251, compiled and run by kavro-run to the
end (a program that reads gets lines of "1"), and a block never holds a character the editor
cannot keep.

  check_help_programs.py HELPFILE KAVRO-RUN"""
import os
import re
import subprocess
import sys
import tempfile

OPENING = re.compile(r"^\s*программа\s*(%.*)?$")
CLOSING = re.compile(r"^\s*конец\s*(%.*)?$")


def programs(path):
    """(topic, first line number, lines) of each whole program among the code blocks."""
    topic, block, start = None, None, 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if block is None and line.startswith("@topic "):
                topic = line.split()[1]
            if line.strip() == "```":
                if block is None:
                    block, start = [], number + 1
                    continue
                lines = [l for l in block if l.strip()]
                if lines and OPENING.match(lines[0]) and CLOSING.match(lines[-1]):
                    yield topic, start, block
                block = None
            elif block is not None:
                block.append(line)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    path, runner = sys.argv[1], sys.argv[2]
    faults, count = [], 0
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "program.kvr")
        for topic, start, lines in programs(path):
            count += 1
            place = f"{path}:{start} ({topic})"
            try:
                text = "\r\n".join(lines).encode("cp1251")
            except UnicodeEncodeError as error:
                faults.append(f"{place}: {lines[0]!r}… holds {error.object[error.start]!r}, "
                              "which Windows-1251 lacks")
                continue
            with open(source, "wb") as f:
                f.write(text)
            done = subprocess.run([runner, "--cp1251", source], input=b"1\n" * 100,
                                  capture_output=True, timeout=60)
            if done.returncode != 0:
                said = done.stderr.decode("cp1251", "replace").strip().replace("\n", " | ")
                faults.append(f"{place}: status {done.returncode}: {said}")
    if count == 0:
        faults.append(f"{path}: no whole program found")
    for fault in faults:
        print(fault)
    print(f"{count} programs, {len(faults)} faults")
    sys.exit(1 if faults else 0)


main()
