// kavro-run's terminal reading a line of standard input of a given length: the time grows with
// the line, not with its square (a 100 MB line once took a minute). Lines up to the limit are
// read; the 100 MB one is refused once the limit has come.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

#include "cli/CConsoleTerminal.h"
#include "vm/ERunTime.h"

namespace {

// Standard input holding one line of `bytes` bytes, a file in memory; the file is read from its
// start again for each round.
int LineInput(std::size_t bytes) {
    const int fd = memfd_create("input", MFD_CLOEXEC);
    const std::string line = std::string(bytes, 'x') + "\n";
    if (fd < 0 || write(fd, line.data(), line.size()) != ssize_t(line.size()))
        std::abort();
    return fd;
}

void ReadLine(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    const int fd = LineInput(bytes);
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        CConsoleTerminal terminal(nowhere, fd, false);
        try {
            benchmark::DoNotOptimize(terminal.WaitForInputLine({}));
        } catch (const ERunTime&) { // past the limit
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    std::fclose(nowhere);
    close(fd);
}
BENCHMARK(ReadLine)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Arg(20'000'000)
    ->Arg(int64_t(kInputLineLimit))
    ->Arg(100'000'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
