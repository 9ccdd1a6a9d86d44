"""What bench/run-peers and bench/native/run-native share: the cases of bench/peers and
bench/native with their units of work, the implementations that run them, one run pinned to a
processor, and the instructions a run executes as valgrind's callgrind counts them.

A case is a program in each language that does the same work and prints the same result. Its
unit is what the work is made of (an addition, a call, a line printed); instructions per unit are
those of the case less those of the implementation's start (the case "start", which prints one
number), divided by the units, so that a change's effect reads without the noise of wall times.
The cases marked untuned were written before the native engine's loop tier and call protocol
and were never looked at while tuning them."""
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = os.path.join(HERE, "peers")
NATIVE = os.path.join(HERE, "native")


class CCase:
    def __init__(self, name, folder, unit, units, untuned=False):
        self.name, self.folder, self.unit, self.units = name, folder, unit, units
        self.untuned = untuned

    def file(self, suffix):
        """The case's program with the suffix (".kvr", ".local.lua" ...), or None."""
        if suffix == ".local.lua" and self.folder == NATIVE:
            suffix = ".lua"  # the native cases have one Lua program, with local variables
        path = os.path.join(self.folder, self.name + suffix)
        return path if os.path.exists(path) else None


START = CCase("start", PEERS, "run", 1)
CASES = [
    START,
    CCase("sum", PEERS, "addition", 10_000_000),
    CCase("calls", PEERS, "call", 3_000_000),
    CCase("sieve", PEERS, "number", 2_000_000),
    CCase("matrix", PEERS, "element", 2_000_000),
    CCase("matrix-rows", PEERS, "element", 2_000_000),
    CCase("product", PEERS, "multiply-add", 8_000_000),
    CCase("fractal", PEERS, "step", 2_998_970),
    CCase("print", PEERS, "line", 200_000),
    CCase("text", PEERS, "line", 200_000),
    CCase("fib", PEERS, "call", 7_049_155),
    CCase("collatz", PEERS, "step", 10_753_840, untuned=True),
    CCase("spring", PEERS, "update", 19_960_000, untuned=True),
    CCase("spectral", PEERS, "call", 20_000_000, untuned=True),
    CCase("queens", PEERS, "call", 856_189, untuned=True),
    CCase("histogram", PEERS, "number", 20_000_000, untuned=True),
    CCase("mandel", NATIVE, "step", 18_000_000),
    CCase("rows", NATIVE, "multiply-add", 8_000_000),
    CCase("roots", NATIVE, "root", 20_000_000),
    CCase("heat", NATIVE, "update", 999_000),
    CCase("integral", NATIVE, "call", 2_000_000),
    CCase("sit", NATIVE, "situation", 600_000),
    CCase("sort", NATIVE, "comparison", 4_498_500),
    CCase("hanoi", NATIVE, "move", 2_097_151),
    CCase("arrayargs", NATIVE, "call", 3_000_000),
    CCase("primes", NATIVE, "division", 112_477_502),
]


def chosen_cases():
    """CASES, or those named in BENCH_CASES (comma-separated); the start always."""
    names = os.environ.get("BENCH_CASES")
    if not names:
        return CASES
    wanted = set(names.split(","))
    unknown = wanted - {c.name for c in CASES}
    if unknown:
        sys.exit(f"unknown cases: {', '.join(sorted(unknown))}")
    return [c for c in CASES if c is START or c.name in wanted]


class CImplementation:
    """A way of running a case: `command(case)` is its command line, or None when the case has
    no program for it."""

    def __init__(self, name, tool, command, environment=None):
        self.name, self.tool, self.command, self.environment = name, tool, command, environment


def kavro(name, runner, engine):
    environment = dict(os.environ, KAVRO_ENGINE=engine)
    return CImplementation(name, runner, lambda case: _with(case.file(".kvr"), [runner]),
                           environment)


def _with(path, before):
    return before + [path] if path else None


def lua(name, tool, suffix):
    return CImplementation(name, tool[0], lambda case: _with(case.file(suffix), tool))


def python():
    tool = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3"
    return CImplementation("python", tool, lambda case: _with(case.file(".py"), [tool]))


def c(folder):
    """C, built with gcc -O2 into `folder` by build_c."""
    def command(case):
        binary = os.path.join(folder, case.name)
        return [binary] if os.path.exists(binary) else None
    return CImplementation("c", "cc", command)


def build_c(cases, folder):
    for case in cases:
        source = case.file(".c")
        if source:
            # No contraction into fused multiply-adds: the reals round as in the other languages.
            subprocess.run(["cc", "-O2", "-ffp-contract=off", "-o", os.path.join(folder, case.name),
                            source, "-lm"], check=True)


def available(implementations):
    chosen = []
    for implementation in implementations:
        if shutil.which(implementation.tool) is None:
            print(f"{implementation.name}: {implementation.tool} is not installed, left out "
                  "(scripts/install-deps installs it)")
            continue
        chosen.append(implementation)
    return chosen


def processor_jiffies(cpu):
    """The processor's busy clock ticks so far (steal counts as busy)."""
    with open("/proc/stat") as stat:
        for line in stat:
            fields = line.split()
            if fields[0] == f"cpu{cpu}":
                ticks = [int(f) for f in fields[1:9]]
                return sum(ticks) - ticks[3] - ticks[4]  # less idle and iowait
    return 0


class CRun:
    def __init__(self, wall, cpu, other, output):
        self.wall, self.cpu, self.other, self.output = wall, cpu, other, output


def run_once(command, environment, cpu, folder):
    """One run pinned to the processor: wall and CPU time, the time other processes had on the
    processor meanwhile, and the output."""
    hz = os.sysconf("SC_CLK_TCK")
    with open(os.path.join(folder, "output"), "w+b") as output:
        busy_before = processor_jiffies(cpu)
        start = time.perf_counter()
        child = subprocess.Popen(command, stdout=output, stderr=subprocess.PIPE, env=environment,
                                 preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        busy_after = processor_jiffies(cpu)
        errors = child.stderr.read().decode(errors="replace")
        child.stderr.close()
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            sys.exit(f"{' '.join(command)} failed ({code}): {errors}")
        output.seek(0)
        text = output.read().decode(errors="replace")
    own = usage.ru_utime + usage.ru_stime
    other = max(0.0, (busy_after - busy_before) / hz - own)
    return CRun(wall, own, other, text)


def instructions(command, environment, folder):
    """The instructions the command executes, all its threads, as callgrind counts them."""
    out = os.path.join(folder, "callgrind.out")
    done = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                           "--smc-check=all"] + command, env=environment,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    for line in done.stderr.decode(errors="replace").splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1].strip())
    sys.exit(f"callgrind gave no count for {' '.join(command)}")


def normalized(output):
    """The printed result without Kavro's blank after each printed value or trailing blank
    lines."""
    return "\n".join(line.rstrip() for line in output.rstrip().split("\n"))


def measure(cases, implementations, cpu, repetitions, folder):
    """For every case, the implementations' runs taken in turns (one of each, then the next
    round), all checked to print the same. Returns {case name: [[CRun] per implementation]}."""
    results = {}
    for case in cases:
        runs = [[] for _ in implementations]
        for _ in range(repetitions):
            for i, implementation in enumerate(implementations):
                command = implementation.command(case)
                if command:
                    runs[i].append(run_once(command, implementation.environment, cpu, folder))
        printed = {}
        for implementation, rs in zip(implementations, runs):
            if rs:
                printed[implementation.name] = normalized(rs[0].output)
        first = next(iter(printed))
        for name, text in printed.items():
            if text != printed[first]:
                sys.exit(f"{case.name}: {name} prints {text[:200]!r}, {first} prints "
                         f"{printed[first][:200]!r}")
        results[case.name] = runs
        print(f"{case.name}: every implementation prints {printed[first].split(chr(10))[0][:40]!r}"
              + (" ..." if "\n" in printed[first] else ""), flush=True)
    return results


def counted(cases, implementations, folder):
    """Instructions per unit: {case name: [count or None per implementation]}, the start's
    instructions taken off."""
    raw = {}
    for case in cases:
        raw[case.name] = [instructions(i.command(case), i.environment, folder)
                          if i.command(case) else None for i in implementations]
        print(f"{case.name}: instructions counted", flush=True)
    start = raw.get(START.name)
    per_unit = {}
    for case in cases:
        row = []
        for k, count in enumerate(raw[case.name]):
            if count is None:
                row.append(None)
            elif case is START or start is None or start[k] is None:
                row.append(count / case.units)
            else:
                row.append((count - start[k]) / case.units)
        per_unit[case.name] = row
    return per_unit


def median(runs, field):
    return statistics.median(getattr(r, field) for r in runs) if runs else None


def print_table(title, names, rows, decimals, width=12):
    print(title)
    print(f"{'case':13}" + "".join(f"{name:>{width}}" for name in names))
    for case, values in rows:
        print(f"{case:13}" + "".join(f"{v:{width}.{decimals}f}" if v is not None else f"{'-':>{width}}"
                                     for v in values))


def ratios(rows, to=0):
    """Each value over the row's value at `to` (None where either is missing)."""
    return [(case, [v / max(values[to], 1e-9) if v is not None and values[to] is not None else None
                    for k, v in enumerate(values) if k != to]) for case, values in rows]


def busy_cases(cases, results):
    """The cases during whose rounds other work had more than a tenth of the processor."""
    busy = []
    for case in cases:
        runs = [r for rs in results[case.name] for r in rs]
        share = sum(r.other for r in runs) / max(sum(r.wall for r in runs), 1e-9)
        if share > 0.10:
            busy.append(f"{case.name} ({share:.0%} of the time)")
    return busy


def case_label(case):
    return case.name + ("*" if case.untuned else "")
