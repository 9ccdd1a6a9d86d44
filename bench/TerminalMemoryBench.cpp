// The IDE's memory during a long output flood, with the terminal shown: an endless program prints
// numbers on one line, then another prints them on lines of their own, taking turns every
// 30 seconds (or every half of a shorter run). Reported: the resident memory before the flood,
// its peak during it (aim: a fixed ceiling, however long the flood lasts), and after the terminal
// is cleared at the end.
// Usage: terminal_memory_bench [SECONDS]   (10 by default; 600 for ten minutes)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchIde.h"

namespace {

// A figure of /proc/self/status in MiB: "VmRSS" now, "VmHWM" the peak so far.
double StatusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":"))
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024;
    return 0;
}

// Everything the programs printed since the terminal was cleared.
double PrintedMiB(CTerminalDoc& terminal) {
    const CTerminalHistory::CExtent extent = terminal.GetExtent();
    const size_t kept =
        terminal.ReadLines([](const CTerminalHistory& lines) { return lines.GetBytes(); });
    return double(extent.droppedBytes + kept) / (1 << 20);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 10;
    guitest::PrepareEnvironment();
    QApplication qt(argc, argv);
    bench::CIde ide;
    CTerminalDoc& terminal = ide.TerminalDoc();
    terminal.OnClearTerminal();
    const double atStart = StatusMiB("VmRSS");
    const qint64 turn = qint64(std::min(30.0, seconds / 2) * 1000);

    QElapsedTimer clock;
    clock.start();
    double peak = atStart;
    int turns = 0;
    qint64 nextReport = 0;
    QEventLoop loop;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        peak = std::max(peak, StatusMiB("VmRSS"));
        if (now >= nextReport) {
            std::printf("%7.1f s  resident %7.1f MiB  printed %9.1f MiB\n", now / 1000.0,
                        StatusMiB("VmRSS"), PrintedMiB(terminal));
            std::fflush(stdout);
            nextReport += qint64(std::max(1.0, seconds / 10) * 1000);
        }
        if (now >= qint64(seconds * 1000)) {
            loop.quit();
        } else if (now >= turns * turn) {
            // The next program's turn; the text of the last one stays.
            ide.app->GetMainFrame()->ExecuteCommand(cmd::kStop);
            ide.SetProgram(turns % 2 == 0 ? bench::kEndlessOneLine : bench::kEndlessLines);
            ide.app->GetMainFrame()->ExecuteCommand(cmd::kRun);
            ++turns;
        }
    });
    sample.start(100);
    loop.exec();
    ide.app->GetMainFrame()->ExecuteCommand(cmd::kStop);
    const double printed = PrintedMiB(terminal);
    terminal.OnClearTerminal();
    QApplication::processEvents();
    std::printf("flood of %.0f s: %.0f MiB printed; resident before %.1f MiB, peak %.1f MiB "
                "(high-water mark %.1f MiB), after clearing %.1f MiB\n",
                seconds, printed, atStart, peak, StatusMiB("VmHWM"), StatusMiB("VmRSS"));
    return 0;
}
