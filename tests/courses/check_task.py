#!/usr/bin/env python3
"""One task of a course checked as a teacher checks it, with kavro-run --check --csv: each program
under submissions/accepted passes every test, each under submissions/wrong_answer fails at least
one hidden test (data/secret). The task must have samples, hidden tests and both kinds of
solution.

  check_task.py KAVRO_RUN TASK_FOLDER
  check_task.py --count N COURSE_FOLDER     (the course lists at least N tasks)
"""
import csv
import glob
import io
import os
import subprocess
import sys


def rows(kavro_run, task, programs):
    result = subprocess.run([kavro_run, "--check", task, "--csv"] + programs,
                            capture_output=True, timeout=600)
    if result.stderr:
        raise SystemExit("kavro-run: %s" % result.stderr.decode())
    table = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"))))
    return table[0], table[1:], result.returncode


def main():
    if sys.argv[1] == "--count":
        count, course = int(sys.argv[2]), sys.argv[3]
        with open(os.path.join(course, "course.yaml"), encoding="utf-8") as f:
            tasks = [line[4:].strip() for line in f if line.startswith("  - ")]
        print("%d tasks" % len(tasks))
        return 0 if len(tasks) >= count else 1
    kavro_run, task = sys.argv[1], sys.argv[2]
    failures = []
    for kind in ("sample", "secret"):
        if not glob.glob(os.path.join(task, "data", kind, "*.in")):
            failures.append("no %s tests" % kind)
    accepted = sorted(glob.glob(os.path.join(task, "submissions", "accepted", "*.kvr")))
    wrong = sorted(glob.glob(os.path.join(task, "submissions", "wrong_answer", "*.kvr")))
    if not accepted or not wrong:
        failures.append("a reference solution and a wrong one are both needed")
    else:
        header, table, status = rows(kavro_run, task, accepted)
        for row in table:
            if row[1] != row[2]:
                failures.append("%s passes %s of %s: %s" % (row[0], row[1], row[2], row[3:]))
        if status != 0:
            failures.append("exit status %d for the reference solutions" % status)
        header, table, status = rows(kavro_run, task, wrong)
        hidden = [i for i, name in enumerate(header) if name.startswith("secret/")]
        for row in table:
            if all(row[i] == "Верно" for i in hidden):
                failures.append("%s passes every hidden test" % row[0])
        if status != 1:
            failures.append("exit status %d for the wrong solutions, expected 1" % status)
    for failure in failures:
        print(failure)
    print("%s: %s" % (os.path.basename(task), "checked" if not failures else "failed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
