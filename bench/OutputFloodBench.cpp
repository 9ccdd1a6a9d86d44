// A program printing 200,000 numbers as fast as it can, run in the IDE with the terminal window
// shown, against kavro-run with its output going to /dev/null. Measured: the run's time (aim: at
// most twice kavro-run's), the longest the event loop was kept from a 10 ms timer meanwhile (the
// window stays responsive), and how soon a stop during an endless flood takes effect, early on and
// with the terminal's history full (aim: 0.1 s); and scrolling a full history.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "BenchIde.h"
#include "platform/QtText.h"

namespace {

using bench::CIde;
// Every number on a line of its own, or all of them on one very long line.
const char* const kLines = "программа\n"
                           "    ф32 i;\n"
                           "    для i от 1 до 200000 цикл\n"
                           "        печать(i);\n"
                           "        печатькс()\n"
                           "    повторить\n"
                           "конец";
const char* const kOneLine = "программа\n"
                             "    ф32 i;\n"
                             "    для i от 1 до 200000 цикл\n"
                             "        печать(i)\n"
                             "    повторить\n"
                             "конец";

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

QString SourceFile(const char* program) {
    const QString path = Folder().filePath(program == kLines ? "lines.kvr" : "oneline.kvr");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::fromStdString(FromQt(QString::fromUtf8(program))));
    return path;
}

// kavro-run with its standard output to /dev/null.
double RunnerSeconds(const char* program) {
    QProcess runner;
    runner.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    runner.start(QCoreApplication::applicationDirPath() + "/kavro-run", {SourceFile(program)});
    runner.waitForFinished(120000);
    return timer.nsecsElapsed() / 1e9;
}

CIde& Ide() {
    static CIde ide;
    return ide;
}

// Runs the event loop until the program ends; returns the run's seconds and the worst lateness
// of a 10 ms timer.
std::pair<double, double> RunInIde(const char* program) {
    CIde& ide = Ide();
    ide.SetProgram(program);
    ide.app->GetTerminal().OnClearTerminal();
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last - 10'000'000);
        last = now;
        if (ide.doc->GetMachine().GetState() != VMState::Running)
            loop.quit();
    });
    clock.start();
    ide.app->GetMainFrame()->ExecuteCommand(cmd::kRun);
    beat.start(10);
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    // Every number arrived: 200,000 of them, on lines of their own or on one. The history keeps
    // the latest lines; each one dropped held one number.
    const auto [lines, numbers] = ide.app->GetTerminal().ReadLines([](const CTerminalHistory& all) {
        size_t count = all.GetExtent().droppedLines;
        for (const std::string& line : all)
            count += size_t(std::count(line.begin(), line.end(), ' '));
        return std::pair(all.size(), count);
    });
    if (numbers != 200000)
        std::fprintf(stderr, "only %zu numbers arrived, on %zu lines\n", numbers, lines);
    return {seconds, worst / 1e9};
}

void Flood(benchmark::State& state, const char* program) {
    const double runner = RunnerSeconds(program);
    double worstLateness = 0;
    const int refreshesBefore = Ide().Terminal()->GetOutputRefreshes();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto [seconds, lateness] = RunInIde(program);
        state.SetIterationTime(seconds);
        worstLateness = std::max(worstLateness, lateness);
        total += seconds;
        ++runs;
    }
    state.counters["kavro_run_s"] = runner;
    state.counters["ratio"] = total / runs / runner;
    state.counters["worst_loop_delay_ms"] = worstLateness * 1000;
    state.counters["refreshes_per_run"] =
        double(Ide().Terminal()->GetOutputRefreshes() - refreshesBefore) / runs;
}

void BM_FloodOfLines(benchmark::State& state) {
    Flood(state, kLines);
}
void BM_FloodOnOneLine(benchmark::State& state) {
    Flood(state, kOneLine);
}

// Stop during an endless flood: from the command to the machine stopped and the terminal quiet.
// With `full`, the stop comes once the history has been full for a while (the oldest lines, or
// the beginning of the one line, dropped for 200 ms); otherwise 150 ms after the start.
void StopDuringFlood(benchmark::State& state, const char* program, bool full) {
    CIde& ide = Ide();
    CTerminalDoc& terminal = ide.TerminalDoc();
    ide.SetProgram(program);
    double worst = 0, worstCommand = 0;
    for (auto _ : state) {
        terminal.OnClearTerminal();
        ide.app->GetMainFrame()->ExecuteCommand(cmd::kRun);
        QElapsedTimer filling;
        filling.start();
        while (full && terminal.GetExtent().droppedBytes + terminal.GetExtent().droppedLines == 0 &&
               filling.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QEventLoop loop;
        QTimer::singleShot(full ? 200 : 150, &loop, &QEventLoop::quit);
        loop.exec();
        QElapsedTimer clock;
        clock.start();
        if (ide.doc->GetMachine().GetState() != VMState::Running)
            state.SkipWithError("the program was not running when stopped");
        ide.app->GetMainFrame()->ExecuteCommand(cmd::kStop);
        worstCommand = std::max(worstCommand, clock.nsecsElapsed() / 1e9);
        // Quiet: nothing more arrives for 20 ms.
        CTerminalHistory::CExtent seen = terminal.GetExtent();
        qint64 lastChange = clock.nsecsElapsed();
        while (clock.nsecsElapsed() - lastChange < 20'000'000) {
            QCoreApplication::processEvents();
            const CTerminalHistory::CExtent now = terminal.GetExtent();
            if (!(now == seen)) {
                seen = now;
                lastChange = clock.nsecsElapsed();
            }
        }
        const double seconds = lastChange / 1e9;
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
    }
    const CTerminalHistory::CExtent extent = terminal.GetExtent();
    state.counters["worst_s"] = worst;
    state.counters["stop_command_worst_s"] = worstCommand;
    state.counters["lines_when_stopped"] = double(extent.lines);
    state.counters["MiB_when_stopped"] =
        double(terminal.ReadLines([](const CTerminalHistory& lines) { return lines.GetBytes(); })) /
        (1 << 20);
}

void BM_StopDuringFlood(benchmark::State& state) {
    StopDuringFlood(state, bench::kEndlessLines, false);
}
void BM_StopAtFullHistoryOfLines(benchmark::State& state) {
    StopDuringFlood(state, bench::kEndlessLines, true);
}
void BM_StopAtFullHistoryOnOneLine(benchmark::State& state) {
    StopDuringFlood(state, bench::kEndlessOneLine, true);
}

// Scrolling a full history: a jump to another place and the repaint of the terminal there, over
// 100,000 lines of 80 characters or over one line of 16 MiB (aim: as fast as an empty terminal).
void ScrollFullHistory(benchmark::State& state, bool oneLine) {
    CIde& ide = Ide();
    CTerminalDoc& terminal = ide.TerminalDoc();
    terminal.OnClearTerminal();
    const std::string row(80, '7');
    for (size_t i = 0;
         i < (oneLine ? CTerminalHistory::kMaxBytes / 80 : CTerminalHistory::kMaxLines); ++i) {
        terminal.AppendOutput(row);
        if (!oneLine)
            terminal.NewOutputLine();
    }
    CTerminalView* view = ide.Terminal();
    QApplication::processEvents();
    const QSize total = view->GetTotalSize();
    uint32_t seed = 1;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        view->ScrollToPosition(QPoint(int(seed % uint32_t(std::max(1, total.width()))),
                                      int((seed >> 8) % uint32_t(std::max(1, total.height())))));
        view->viewport()->repaint();
    }
    terminal.OnClearTerminal();
}

void BM_ScrollFullHistoryOfLines(benchmark::State& state) {
    ScrollFullHistory(state, false);
}
void BM_ScrollFullHistoryOnOneLine(benchmark::State& state) {
    ScrollFullHistory(state, true);
}

BENCHMARK(BM_FloodOfLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloodOnOneLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StopDuringFlood)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StopAtFullHistoryOfLines)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_StopAtFullHistoryOnOneLine)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ScrollFullHistoryOfLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollFullHistoryOnOneLine)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    guitest::PrepareEnvironment();
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Ide().app.reset();
    return 0;
}
