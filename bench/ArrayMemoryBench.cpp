// The IDE's memory around programs that make arrays, run as a user runs them (F5), offscreen:
// five million self-referring arrays one after another, then a chain of one-element arrays that
// runs into the cap. Reported: the resident memory before, its peak while each program runs, and
// after it ended (the chain's variable still holds it, as the variables window shows), and after
// the next run has let it go. bench/array-memory runs it beside kavro-run.
// Usage: array_memory_bench [self]     (self: the self-referring arrays only)
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchIde.h"

namespace {

double StatusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":"))
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024;
    return 0;
}

const char* const kSelfReferring = "программа\n"
                                   "    ф32 a, i;\n"
                                   "    для i от 1 до 5000000 цикл\n"
                                   "        a := лок [1] ф32;\n"
                                   "        a[0] := a\n"
                                   "    повторить\n"
                                   "конец";
const char* const kChain = "программа\n"
                           "    ф32 список, новый;\n"
                           "    цикл\n"
                           "        новый := лок [1] ф32;\n"
                           "        новый[0] := список;\n"
                           "        список := новый\n"
                           "    повторить\n"
                           "конец";
const char* const kNothing = "программа\n    печать(0)\nконец";

// Runs the program to its end, sampling the resident memory; its peak and the seconds taken.
std::pair<double, double> Run(bench::CIde& ide, const char* program) {
    ide.SetProgram(program);
    QElapsedTimer clock;
    clock.start();
    ide.app->GetMainFrame()->ExecuteCommand(cmd::kRun);
    double peak = StatusMiB("VmRSS");
    while (ide.doc->GetMachine().GetState() != VMState::Stopped) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        peak = std::max(peak, StatusMiB("VmRSS"));
    }
    for (int i = 0; i < 20; ++i) // the end polled, the report shown, the views updated
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return {peak, clock.elapsed() / 1000.0};
}

} // namespace

int main(int argc, char** argv) {
    guitest::PrepareEnvironment();
    QApplication qt(argc, argv);
    bench::CIde ide;
    std::printf("IDE before any run: resident %.1f MiB\n", StatusMiB("VmRSS"));
    const auto [selfPeak, selfSeconds] = Run(ide, kSelfReferring);
    std::printf("5 M self-referring arrays: peak %.1f MiB, %.1f s; after the end %.1f MiB\n",
                selfPeak, selfSeconds, StatusMiB("VmRSS"));
    if (argc > 1 && std::string(argv[1]) == "self")
        return 0;
    const auto [chainPeak, chainSeconds] = Run(ide, kChain);
    std::printf("chain to the cap: peak %.1f MiB, %.1f s; after the end %.1f MiB", chainPeak,
                chainSeconds, StatusMiB("VmRSS"));
    Run(ide, kNothing);
    std::printf("; after the next run %.1f MiB\n", StatusMiB("VmRSS"));
    std::fflush(stdout);
    return 0;
}
