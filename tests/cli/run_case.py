#!/usr/bin/env python3
"""Runs kavro-run once and compares its exit status, standard output and standard error.

Expected texts are UTF-8 files or literals; with --cp1251 they are compared as Windows-1251
bytes. "{file}" in an expected text stands for the FILE argument as given, "{fifo}" in kavro-run's
arguments for a named pipe that nobody writes to.
"""
import argparse
import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import termios
import time


def closing(descriptors):
    def close():
        for fd in descriptors:
            os.close(fd)
    return close


def wait_until_full(reader, process):
    """Until the pipe whose reading end is `reader` holds all it can, or the process ended."""
    capacity = fcntl.fcntl(reader, fcntl.F_GETPIPE_SZ)
    waiting = bytearray(4)
    while process.poll() is None:
        fcntl.ioctl(reader, termios.FIONREAD, waiting)
        if int.from_bytes(waiting, sys.byteorder) >= capacity:
            return
        time.sleep(0.01)


def run(options, arguments):
    stdin, stdout, pipe_input = subprocess.DEVNULL, subprocess.PIPE, None
    blocked_reader = None
    if options.stdout_blocked:
        blocked_reader, stdout = os.pipe() # never read: once full, every write waits
    if options.stdin_file:
        stdin = open(os.path.join(options.cwd, options.stdin_file), "rb")
    if options.stdin_long_line:
        stdin = subprocess.PIPE
    if options.stdin_waiting:
        stdin, writer = os.pipe() # the writing end stays open while kavro-run runs
    if options.stdout_full:
        stdout = open("/dev/full", "wb")
    closed = [fd for fd, shut in ((0, options.stdin_closed), (1, options.stdout_closed)) if shut]
    environment = dict(os.environ)
    environment.pop("KAVRO_ENGINE", None)
    environment.update(setting.split("=", 1) for setting in options.env)
    process = subprocess.Popen([options.kavro_run] + arguments, cwd=options.cwd, stdin=stdin,
                               stdout=stdout, stderr=subprocess.PIPE, env=environment,
                               preexec_fn=closing(closed) if closed else None)
    if options.stdin_long_line:
        pipe_input = b"7" + b"x" * (options.stdin_long_line - 1) + b"\n8\n"
    first = b""
    if blocked_reader is not None:
        os.close(stdout)
        wait_until_full(blocked_reader, process)
        time.sleep(0.2) # kavro-run's own buffer fills too, and its next write waits
        signalled = time.monotonic()
        if options.signal:
            process.send_signal(getattr(signal, "SIG" + options.signal))
        try:
            err = process.communicate(timeout=options.watchdog)[1]
        except subprocess.TimeoutExpired:
            process.kill()
            err = process.communicate()[1] + b"\n(killed after %d s)" % options.watchdog
        # The time is said, not judged: the benchmark measures it.
        print("ended %.3f s after the signal" % (time.monotonic() - signalled))
        os.close(blocked_reader)
        return subprocess.CompletedProcess(process.args, process.returncode, b"", err)
    if options.signal:
        first = os.read(process.stdout.fileno(), 1) # the program runs: its first output came
        process.send_signal(getattr(signal, "SIG" + options.signal))
    try:
        out, err = process.communicate(pipe_input, timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        err += b"\n(killed after 60 s)"
    return subprocess.CompletedProcess(process.args, process.returncode, first + (out or b""), err)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kavro_run")
    parser.add_argument("--cwd", required=True)
    parser.add_argument("--status", type=int, required=True)
    parser.add_argument("--stdout-file")
    parser.add_argument("--stdout-contains", help="instead of comparing the whole output")
    parser.add_argument("--stdin-file", help="standard input (otherwise empty)")
    parser.add_argument("--stdin-long-line", type=int, metavar="BYTES",
                        help="standard input: a line of BYTES bytes, 7 and then letters x, "
                        "and then the line 8")
    parser.add_argument("--stdin-closed", action="store_true", help="no standard input at all")
    parser.add_argument("--stdin-waiting", action="store_true",
                        help="standard input: a pipe that stays open and empty")
    parser.add_argument("--stdout-closed", action="store_true", help="no standard output at all")
    parser.add_argument("--stdout-full", action="store_true",
                        help="standard output: /dev/full, which refuses every write")
    parser.add_argument("--stdout-blocked", action="store_true",
                        help="standard output: a pipe nobody reads; the signal comes once it "
                        "is full, and only the standard error and the status are compared")
    parser.add_argument("--watchdog", type=int, default=60,
                        help="seconds kavro-run may take before it is killed")
    parser.add_argument("--signal", help="sent (e.g. HUP) once the first output has come")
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
    with tempfile.TemporaryDirectory() as scratch:
        fifo = os.path.join(scratch, "fifo")
        os.mkfifo(fifo)
        arguments = [a.replace("{fifo}", fifo) for a in arguments]
        result = run(options, arguments)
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
