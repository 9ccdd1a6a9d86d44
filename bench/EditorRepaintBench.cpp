// The editor's repaint after one keystroke, in a text of 10,000 lines with the line-number margin
// shown: the keystroke's own work and the synchronous repaint of what it invalidated. Aim: 10 ms or
// less wherever the caret is, at a zoom of 100 % and of 200 % (a projector's). And a replace-all of
// 10,000 matches through the view, its undo and its redo, each with its repaint: 50 ms or less.
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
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

// Types a character at the given line, then repaints what it invalidated, and takes it back
// (outside the timing) so that every iteration types into the same text.
void TypeAndRepaint(benchmark::State& state, int line) {
    CKavroView& view = *Editor().view;
    view.MoveCaret(line, 8, false);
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
    TypeAndRepaint(state, 10);
}
void BM_KeystrokeInTheMiddle(benchmark::State& state) {
    TypeAndRepaint(state, kLines / 2);
}
void BM_KeystrokeAtTheEnd(benchmark::State& state) {
    TypeAndRepaint(state, kLines - 2);
}

// The same at 200 %: twice the font, a quarter of the lines in the window.
void TypeAndRepaintAt200(benchmark::State& state, int line) {
    CZoom::Set(ZoomPane::Editor, 200);
    TypeAndRepaint(state, line);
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
