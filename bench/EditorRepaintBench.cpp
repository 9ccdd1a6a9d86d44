// The editor's repaint after one keystroke, in a text of 10,000 lines: the keystroke's own work
// and the synchronous repaint of what it invalidated. Aim: 10 ms or less wherever the caret is.
#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

#include "editor/CKavroView.h"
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

BENCHMARK(BM_KeystrokeAtTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInTheMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeAtTheEnd)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setCursorFlashTime(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Editor().view.reset();
    return 0;
}
