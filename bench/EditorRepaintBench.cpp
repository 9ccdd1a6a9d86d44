// The editor's repaint after one keystroke, in a text of 10,000 lines with the line-number margin
// shown: the keystroke's own work and the synchronous repaint of what it invalidated. Aim: 10 ms or
// less wherever the caret is, at a zoom of 100 % and of 200 % (a projector's). And a replace-all of
// 10,000 matches through the view, its undo and its redo, each with its repaint: 50 ms or less.
// A text of one line of 1, 16 and 60 MiB: a keystroke at its start, in its middle and at its
// end, with the repaint (aim: 10 ms), the same among 60 MiB of line ends, and the editor left
// idle with its caret blinking over a line of 1 MiB (aim: no processor time to speak of, the
// counter cpu_share).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "editor/CKavroView.h"
#include "editor/CLineNumberMargin.h"
#include "platform/CZoom.h"
#include "platform/QtText.h"

namespace {
constexpr int kLines = 10000;

// A program of many ordinary lines: declarations, statements, comments and constants.
CLineBuffer Program() {
    CLineBuffer buffer;
    buffer.Clear();
    buffer.AddLine(FromQt(QStringLiteral("программа % большая программа")));
    buffer.AddLine(FromQt(QStringLiteral("    ф32 i, сумма := 0, м;")));
    while (buffer.GetLineCount() < kLines - 1) {
        const int n = buffer.GetLineCount();
        switch (n % 5) {
        case 0: buffer.AddLine(FromQt(QStringLiteral("    для i от 1 до %1 цикл").arg(n))); break;
        case 1:
            buffer.AddLine(FromQt(QStringLiteral("        сумма := сумма + i * 2.5; % шаг")));
            break;
        case 2:
            buffer.AddLine(
                FromQt(QStringLiteral("        печатьмс(стр8 \"строка номер %1\")").arg(n)));
            break;
        case 3: buffer.AddLine(FromQt(QStringLiteral("    повторить;"))); break;
        default: buffer.AddLine(FromQt(QStringLiteral("    %* блок %* печать(сумма);"))); break;
        }
    }
    buffer.AddLine(FromQt(QStringLiteral("конец")));
    return buffer;
}

struct CEditor {
    CEditor() {
        view = std::make_unique<CKavroView>();
        view->resize(900, 700);
        view->OnInitialUpdate();
        view->GetTextDocument().Load(Program());
        view->UpdateScrollSizes();
        view->show();
        QApplication::processEvents();
        if (!view->GetMargin()->isVisible())
            std::abort(); // the margin is on unless the settings say otherwise
    }
    std::unique_ptr<CKavroView> view;
};

CEditor& Editor() {
    static CEditor editor;
    return editor;
}

// 60 MiB of line ends: as many lines as a program file may have.
CLineBuffer LineEnds() {
    CLineBuffer buffer;
    buffer.ReadFrom(std::string(60 << 20, '\n'));
    return buffer;
}

// One line of statements, `mebibytes` long.
CLineBuffer LongLine(int mebibytes) {
    const std::string statement = "i := i + 1; ";
    std::string line;
    line.reserve(size_t(mebibytes) << 20);
    while (line.size() + statement.size() <= size_t(mebibytes) << 20)
        line += statement;
    line.resize(size_t(mebibytes) << 20, ' ');
    CLineBuffer buffer;
    buffer.Clear();
    buffer.AddLine(std::move(line));
    return buffer;
}

// An editor of its own for each length of line, made when first asked for.
// 0 MiB: the text of line ends.
CKavroView& LongLineEditor(int mebibytes) {
    static int shown = -1;
    static std::unique_ptr<CKavroView> view;
    if (shown != mebibytes) {
        view.reset(); // one long text at a time
        view = std::make_unique<CKavroView>();
        view->resize(900, 700);
        view->OnInitialUpdate();
        view->GetTextDocument().Load(mebibytes > 0 ? LongLine(mebibytes) : LineEnds());
        view->UpdateScrollSizes();
        view->show();
        QApplication::processEvents();
        shown = mebibytes;
    }
    return *view;
}

// Types a character at the given line, then repaints what it invalidated, and takes it back
// (outside the timing) so that every iteration types into the same text.
void TypeAndRepaint(benchmark::State& state, CKavroView& view, int line, int column) {
    view.MoveCaret(line, column, false);
    view.repaint();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&view, &press);
        view.viewport()->repaint();
        state.PauseTiming();
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QApplication::sendEvent(&view, &back);
        view.viewport()->repaint();
        state.ResumeTiming();
    }
}

void BM_KeystrokeAtTop(benchmark::State& state) {
    TypeAndRepaint(state, *Editor().view, 10, 8);
}
void BM_KeystrokeInTheMiddle(benchmark::State& state) {
    TypeAndRepaint(state, *Editor().view, kLines / 2, 8);
}
void BM_KeystrokeAtTheEnd(benchmark::State& state) {
    TypeAndRepaint(state, *Editor().view, kLines - 2, 8);
}

// The argument: the line's length in MiB.
void BM_KeystrokeAtTheStartOfALongLine(benchmark::State& state) {
    TypeAndRepaint(state, LongLineEditor(int(state.range(0))), 0, 6);
}
void BM_KeystrokeInTheMiddleOfALongLine(benchmark::State& state) {
    const int mebibytes = int(state.range(0));
    TypeAndRepaint(state, LongLineEditor(mebibytes), 0, (mebibytes << 20) / 2);
}
void BM_KeystrokeAtTheEndOfALongLine(benchmark::State& state) {
    const int mebibytes = int(state.range(0));
    TypeAndRepaint(state, LongLineEditor(mebibytes), 0, mebibytes << 20);
}

// A text of 60 MiB of line ends: a key typed, and Enter pressed (then taken back), near its
// start.
void BM_KeystrokeAmongManyLines(benchmark::State& state) {
    TypeAndRepaint(state, LongLineEditor(0), 10, 0);
}
void BM_EnterAmongManyLines(benchmark::State& state) {
    CKavroView& view = LongLineEditor(0);
    view.MoveCaret(10, 0, false);
    view.repaint();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(&view, &press);
        view.viewport()->repaint();
        state.PauseTiming();
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QApplication::sendEvent(&view, &back);
        view.viewport()->repaint();
        state.ResumeTiming();
    }
}

double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The editor focused, its caret blinking in the middle of a line of 1 MiB, the event loop left
// to itself for two seconds: the share of one processor it used meanwhile.
void BM_IdleWithALongLine(benchmark::State& state) {
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(1000);
    CKavroView& view = LongLineEditor(1);
    view.activateWindow();
    view.setFocus();
    view.MoveCaret(0, (1 << 20) / 2, false);
    QApplication::processEvents();
    for (auto _ : state) {
        const double before = ProcessorSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["cpu_share"] =
            (ProcessorSeconds() - before) / (double(wall.elapsed()) / 1000);
    }
    QApplication::setCursorFlashTime(flash);
}

// The same at 200 %: twice the font, a quarter of the lines in the window.
void TypeAndRepaintAt200(benchmark::State& state, int line) {
    CZoom::Set(ZoomPane::Editor, 200);
    TypeAndRepaint(state, *Editor().view, line, 8);
    CZoom::Reset(ZoomPane::Editor);
}

void BM_KeystrokeAtTopAt200(benchmark::State& state) {
    TypeAndRepaintAt200(state, 10);
}
void BM_KeystrokeInTheMiddleAt200(benchmark::State& state) {
    TypeAndRepaintAt200(state, kLines / 2);
}
void BM_KeystrokeAtTheEndAt200(benchmark::State& state) {
    TypeAndRepaintAt200(state, kLines - 2);
}

// Some 6,000 matches of "сумма" replaced, and the window repainted.
void BM_ReplaceAllAndRepaint(benchmark::State& state) {
    CKavroView& view = *Editor().view;
    const CSearchQuery query{FromQt(QStringLiteral("СУММА"))};
    const std::string replacement = FromQt(QStringLiteral("итог"));
    for (auto _ : state) {
        if (view.ReplaceAll(query, replacement).count == 0)
            state.SkipWithError("nothing replaced");
        view.viewport()->repaint();
        state.PauseTiming();
        view.OnEditUndo();
        view.viewport()->repaint();
        state.ResumeTiming();
    }
}

// Undo (or redo) of that replace-all through the view, with the repaint.
void UndoOrRedoAndRepaint(benchmark::State& state, bool undo) {
    CKavroView& view = *Editor().view;
    view.ReplaceAll({FromQt(QStringLiteral("сумма"))}, FromQt(QStringLiteral("итог")));
    if (!undo)
        view.OnEditUndo();
    for (auto _ : state) {
        undo ? view.OnEditUndo() : view.OnEditRedo();
        view.viewport()->repaint();
        state.PauseTiming();
        undo ? view.OnEditRedo() : view.OnEditUndo();
        view.viewport()->repaint();
        state.ResumeTiming();
    }
    if (undo)
        view.OnEditUndo();
}

void BM_UndoOfAReplaceAllAndRepaint(benchmark::State& state) {
    UndoOrRedoAndRepaint(state, true);
}
void BM_RedoOfAReplaceAllAndRepaint(benchmark::State& state) {
    UndoOrRedoAndRepaint(state, false);
}

BENCHMARK(BM_KeystrokeAtTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInTheMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeAtTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeAtTopAt200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInTheMiddleAt200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeAtTheEndAt200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeAtTheStartOfALongLine)
    ->Arg(1)
    ->Arg(16)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInTheMiddleOfALongLine)
    ->Arg(1)
    ->Arg(16)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeAtTheEndOfALongLine)->Arg(1)->Arg(16)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeAmongManyLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterAmongManyLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleWithALongLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllAndRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoOfAReplaceAllAndRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoOfAReplaceAllAndRepaint)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The zoom is kept in settings of the benchmark's own.
    const QTemporaryDir settings;
    setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QApplication::setCursorFlashTime(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Editor().view.reset();
    return 0;
}
