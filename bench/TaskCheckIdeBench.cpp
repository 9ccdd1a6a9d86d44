// The IDE while Проверить checks an endless program on every test of a 20-test package: the
// check runs on threads of its own, the verdicts come in, and the user goes on typing. Measured,
// from the command to the last verdict shown: how late a 1 ms timer of the event loop came at
// worst and at the 99th percentile (the event loop's longest stall), how long a key posted to
// the editor every 20 ms waited before the editor had it, and the check's own time against what
// the time limit allows (20 tests over the processors, each stopped within 0.1 s of its limit).
// Not a test: it prints what it measured.
//
//   task_check_ide_bench [ROUNDS]      (3 by default)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchIde.h"
#include "app/CTaskDesk.h"
#include "app/CTaskDoc.h"

namespace {

constexpr int kTests = 20;
constexpr int kSamples = 2;

const char* const kEndless = "программа\n"
                             "    ф32 i := 0;\n"
                             "    цикл i := i + 1 повторить\n"
                             "конец";

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// 20 tests of a sum, the first two samples; the default time limit of 1 s.
QString MakePackage(const QString& folder) {
    Write(folder + "/problem.yaml", "name: Сумма\n");
    Write(folder + "/problem_statement/problem.ru.md", "Сложите два числа.\n");
    for (int t = 0; t < kTests; ++t) {
        const QString name =
            (t < kSamples ? QStringLiteral("/data/sample/%1") : QStringLiteral("/data/secret/%1"))
                .arg(t, 2, 10, QLatin1Char('0'));
        Write(folder + name + ".in", QByteArray::number(t) + " " + QByteArray::number(t) + "\n");
        Write(folder + name + ".ans", QByteArray::number(2 * t) + "\n");
    }
    return folder;
}

struct CRound {
    double seconds = 0;
    std::vector<double> lateness; // of each tick of the 1 ms timer, ms
    std::vector<double> keyWaits; // of each key, ms
    std::size_t timedOut = 0;
    double command = 0; // ms that Проверить itself took
};

// The moments keys were posted, and how long each waited for the editor.
class CKeyClock : public QObject {
public:
    explicit CKeyClock(const QElapsedTimer& clock) : clock(clock) {}
    void Posted() { posted.push_back(clock.nsecsElapsed()); }
    std::vector<double> waits;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && waits.size() < posted.size())
            waits.push_back((clock.nsecsElapsed() - posted[waits.size()]) / 1e6);
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& clock;
    std::vector<qint64> posted;
};

// `checking` false: the same time with nothing checked, for comparison.
CRound CheckOnce(bench::CIde& ide, CTaskDoc& task, bool checking = true) {
    CRound round;
    CKavroView* editor = task.GetTasks().front().program->GetEditorView();
    editor->GetParentFrame()->ActivateFrame();
    guitest::SetProgram(editor, QString::fromUtf8(kEndless));
    QElapsedTimer clock;
    CKeyClock keys(clock);
    editor->installEventFilter(&keys);
    QEventLoop loop;
    qint64 last = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        round.lateness.push_back(std::max<qint64>(0, now - last - 1'000'000) / 1e6);
        last = now;
        if (checking ? !task.IsChecking() : now > 2'000'000'000)
            loop.quit();
    });
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        keys.Posted();
        QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space,
                                                          Qt::NoModifier, QStringLiteral(" ")));
        QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space,
                                                          Qt::NoModifier, QStringLiteral(" ")));
    });
    clock.start();
    if (checking)
        ide.app->GetMainFrame()->ExecuteCommand(cmd::kCheck);
    round.command = clock.nsecsElapsed() / 1e6;
    beat.start(1);
    typing.start(20);
    loop.exec();
    round.seconds = clock.nsecsElapsed() / 1e9;
    editor->removeEventFilter(&keys);
    round.keyWaits = keys.waits;
    if (checking)
        for (const CTestOutcome& outcome : task.GetCheck()->report.tests)
            round.timedOut += outcome.verdict == Verdict::TimeLimit;
    return round;
}

double Percentile(std::vector<double> values, double part) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(part * double(values.size() - 1))];
}

double Worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv) {
    guitest::PrepareEnvironment();
    QApplication qt(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir folder;
    bench::CIde ide;
    CTaskDoc* task = ide.app->GetTaskDesk()->OpenTask(PathFromQt(MakePackage(folder.path())));
    if (task == nullptr || task->GetTasks().front().program == nullptr) {
        std::fprintf(stderr, "the package did not open\n");
        return 1;
    }
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const double allowed = std::ceil(double(kTests) / processors) * (1.0 + 0.1);
    std::printf("An endless program checked in the IDE on %d tests (time limit 1 s), %u processors "
                "(at most %.1f s allowed)\n",
                kTests, processors, allowed);
    std::printf("%-6s %9s %9s %10s %14s %14s %6s %12s %12s\n", "round", "check s", "timed out",
                "command ms", "worst stall ms", "p99 stall ms", "keys", "worst key ms",
                "p99 key ms");
    const auto print = [](const char* name, const CRound& round) {
        std::printf("%-6s %9.3f %6zu/%-2d %10.2f %14.2f %14.2f %6zu %12.2f %12.2f\n", name,
                    round.seconds, round.timedOut, kTests, round.command, Worst(round.lateness),
                    Percentile(round.lateness, 0.99), round.keyWaits.size(), Worst(round.keyWaits),
                    Percentile(round.keyWaits, 0.99));
    };
    print("idle", CheckOnce(ide, *task, false));
    double worstStall = 0, worstKey = 0;
    for (int r = 1; r <= rounds; ++r) {
        const CRound round = CheckOnce(ide, *task);
        worstStall = std::max(worstStall, Worst(round.lateness));
        worstKey = std::max(worstKey, Worst(round.keyWaits));
        print(std::to_string(r).c_str(), round);
    }
    std::printf("longest stall of the event loop: %.2f ms; longest wait of a key: %.2f ms\n",
                worstStall, worstKey);
    return 0;
}
