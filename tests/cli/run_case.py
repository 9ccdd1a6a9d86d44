#!/usr/bin/env python3
"""Runs kavro-run once and compares its exit status, standard output and standard error.

Expected texts are UTF-8 files or literals; with --cp1251 they are compared as Windows-1251
bytes. "{file}" in an expected text stands for the FILE argument as given.
"""
import argparse
import os
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kavro_run")
    parser.add_argument("--cwd", required=True)
    parser.add_argument("--status", type=int, required=True)
    parser.add_argument("--stdout-file")
    parser.add_argument("--stdout-contains", help="instead of comparing the whole output")
    parser.add_argument("--stdin-file", help="standard input (otherwise empty)")
    parser.add_argument("--stderr", help="the whole standard error, one line")
    parser.add_argument("--stderr-contains")
    parser.add_argument("--file", default="", help="substituted for {file}")
    parser.add_argument("--cp1251", action="store_true", help="streams in Windows-1251")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for kavro-run")
    # The driver's own arguments, then "--" and kavro-run's.
    split = sys.argv.index("--") if "--" in sys.argv else len(sys.argv)
    options = parser.parse_args(sys.argv[1:split])
    arguments = sys.argv[split + 1:]

    encoding = "cp1251" if options.cp1251 else "utf-8"
    stdin = subprocess.DEVNULL
    if options.stdin_file:
        stdin = open(os.path.join(options.cwd, options.stdin_file), "rb")
    environment = dict(os.environ)
    environment.pop("KAVRO_ENGINE", None)
    environment.update(setting.split("=", 1) for setting in options.env)
    result = subprocess.run([options.kavro_run] + arguments, cwd=options.cwd, env=environment,
                            stdin=stdin, capture_output=True, timeout=60)
    failures = []
    if result.returncode != options.status:
        failures.append(f"exit status {result.returncode}, expected {options.status}")

    expected_stdout = b""
    if options.stdout_file:
        with open(options.stdout_file, encoding="utf-8", newline="") as f:
            expected_stdout = f.read().replace("{file}", options.file).encode(encoding)
    if options.stdout_contains is not None:
        needle = options.stdout_contains.encode(encoding)
        if needle not in result.stdout:
            failures.append("standard output %r lacks %r" % (result.stdout, needle))
    elif result.stdout != expected_stdout:
        failures.append("standard output differs:\n--- expected\n%r\n--- got\n%r"
                        % (expected_stdout, result.stdout))

    if options.stderr is not None:
        expected = (options.stderr.replace("{file}", options.file) + "\n").encode(encoding)
        if result.stderr != expected:
            failures.append("standard error: %r, expected %r" % (result.stderr, expected))
    if options.stderr_contains is not None:
        needle = options.stderr_contains.replace("{file}", options.file).encode(encoding)
        if needle not in result.stderr:
            failures.append("standard error %r lacks %r" % (result.stderr, needle))
    if options.stderr is None and options.stderr_contains is None and result.stderr:
        failures.append("unexpected standard error: %r" % result.stderr)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
