// A keystroke in the IDE's editor of a program text of 10,000 lines while the text is checked as it
// is typed: the keystroke's own work and the repaint of what it invalidated, typed one after
// another (the check waits for the quiet half second), and typed just as a check has begun
// compiling the text on its thread. Aim: 10 ms or less for both. Also the check itself: from the
// last keystroke to the error found (the half second of quiet, then the compile), and the compile
// alone.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include "BenchIde.h"
#include "app/CLiveCheck.h"
#include "compiler/CompileText.h"
#include "platform/QtText.h"

namespace {

using bench::CIde;
constexpr int kLines = 10000;

// A program as long as the machine takes, then comments to 10,000 lines: the whole text is lexed,
// and the code compiled.
constexpr int kCodeLines = 602; // ends with a loop's end
constexpr int kTypedLine = kCodeLines / 2;
QString Program() {
    QString text = QStringLiteral("программа\n    ф32 i, сумма := 0;\n");
    for (int n = 2; n < kCodeLines; ++n)
        switch ((n - 2) % 4) {
        case 0: text += QStringLiteral("    для i от 1 до %1 цикл\n").arg(n); break;
        case 1: text += QStringLiteral("        сумма := сумма + i * 2;\n"); break;
        case 2: text += QStringLiteral("        печать(сумма)\n"); break;
        default: text += QStringLiteral("    повторить;\n"); break;
        }
    text += QStringLiteral("    печать(сумма)\n");
    for (int n = kCodeLines; n < kLines - 1; ++n)
        text +=
            QStringLiteral("    % строка %1 пояснений к программе, как их пишут на уроке\n").arg(n);
    return text + QStringLiteral("конец");
}

CIde& Ide() {
    static CIde ide;
    static const bool loaded = [] {
        guitest::SetProgram(ide.doc->GetEditorView(), Program());
        return true;
    }();
    (void)loaded;
    return ide;
}

void Press(CKavroView& view, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&view, &press);
    view.viewport()->repaint();
}

// Lets the quiet time pass: the check of the text as it stands begins compiling.
void LetTheCheckBegin(CKavroDoc& doc) {
    while (doc.IsLiveCheckPending() && !doc.IsLiveCheckCompiling())
        QApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForTheCheck(CKavroDoc& doc) {
    while (doc.IsLiveCheckPending())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_KeystrokeWithTheCheckOn(benchmark::State& state) {
    CIde& ide = Ide();
    CKavroView& view = *ide.doc->GetEditorView();
    view.MoveCaret(kTypedLine, 8, false);
    for (auto _ : state) {
        Press(view, Qt::Key_X, QStringLiteral("x"));
        state.PauseTiming();
        Press(view, Qt::Key_Backspace, QStringLiteral("\b"));
        state.ResumeTiming();
    }
    WaitForTheCheck(*ide.doc);
}

void BM_KeystrokeWhileTheCheckCompiles(benchmark::State& state) {
    CIde& ide = Ide();
    CKavroView& view = *ide.doc->GetEditorView();
    view.MoveCaret(kTypedLine, 8, false);
    for (auto _ : state) {
        Press(view, Qt::Key_X, QStringLiteral("x"));
        LetTheCheckBegin(*ide.doc);
        if (!ide.doc->IsLiveCheckCompiling())
            state.SkipWithError("the check ended before the keystroke");
        QElapsedTimer keystroke;
        keystroke.start();
        Press(view, Qt::Key_Backspace, QStringLiteral("\b"));
        state.SetIterationTime(double(keystroke.nsecsElapsed()) / 1e9);
        WaitForTheCheck(*ide.doc);
    }
}

// From the keystroke to the error found: the quiet time, the text's copy and its compile.
void BM_CheckAfterTheLastKeystroke(benchmark::State& state) {
    CIde& ide = Ide();
    CKavroView& view = *ide.doc->GetEditorView();
    view.MoveCaret(kTypedLine, 8, false);
    for (auto _ : state) {
        Press(view, Qt::Key_Plus, QStringLiteral("+")); // "+    сумма…": an error
        WaitForTheCheck(*ide.doc);
        state.PauseTiming();
        if (!ide.doc->GetLiveError())
            state.SkipWithError("no error found");
        Press(view, Qt::Key_Backspace, QStringLiteral("\b"));
        WaitForTheCheck(*ide.doc);
        state.ResumeTiming();
    }
}

// The check's own work on its thread: the compile of the whole text.
void BM_CompileOfTheText(benchmark::State& state) {
    const std::string text = FromQt(Program());
    if (!CompileText(text).Succeeded())
        state.SkipWithError("the program does not compile");
    for (auto _ : state)
        benchmark::DoNotOptimize(CompileText(text).Succeeded());
}

BENCHMARK(BM_KeystrokeWithTheCheckOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeWhileTheCheckCompiles)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAfterTheLastKeystroke)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileOfTheText)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    guitest::PrepareEnvironment();
    QApplication qt(argc, argv);
    QApplication::setCursorFlashTime(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Ide().app.reset();
    return 0;
}
