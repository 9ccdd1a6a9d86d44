// The editor over very long lines: a repaint draws the columns in view and no more, far columns
// look as near ones do, the colouring resumed after edits left or right of the view draws what a
// walk from the start draws, the scroll extent follows the longest line, and a key in a line of
// 60 MiB is answered.
#include "GuiTestSupport.h"

#include <QImage>

#include "support/CWatchdog.h"

using namespace guitest;

namespace {
// The painted viewport, without the caret.
QImage Shot(CKavroView* view) {
    view->clearFocus();
    view->DestroyCaret();
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// `unit` repeated to `bytes` bytes (Windows-1251), cut there.
std::string Repeated(const char* utf8Unit, size_t bytes) {
    const std::string unit = Cp(utf8Unit);
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes)
        text += unit;
    text.resize(bytes);
    return text;
}

void SetBufferLines(CKavroView* view, const std::vector<std::string>& lines) {
    CLineBuffer buffer;
    buffer.Clear();
    for (const std::string& line : lines)
        buffer.AddLine(line);
    view->GetTextDocument().Load(std::move(buffer));
    view->UpdateScrollSizes();
}

// An editor of its own over the same text, scroll and selection: its walk begins afresh.
QImage FreshShot(CKavroView* view) {
    CKavroView fresh;
    fresh.resize(view->size());
    fresh.show();
    fresh.OnInitialUpdate();
    fresh.GetTextDocument().Load(view->GetBuffer());
    fresh.UpdateScrollSizes();
    fresh.MoveCaret(view->GetAnchor().line, view->GetAnchor().column, false);
    fresh.MoveCaret(view->GetCaret().line, view->GetCaret().column, true);
    fresh.ScrollToPosition(view->GetScrollPosition());
    if (fresh.GetScrollPosition() != view->GetScrollPosition())
        return {};
    return Shot(&fresh);
}

} // namespace

class EditorLongLineTest : public QObject {
    Q_OBJECT

private slots:
    void drawsOnlyTheColumnsInView();
    void farColumnsLookAsNearOnes();
    void resumedWalkOverLongLinesDrawsWhatAWalkFromTheStartDraws();
    void scrollExtentFollowsTheLongestLine();
    void aKeyInALineOf60MiBIsAnswered();
};

void EditorLongLineTest::drawsOnlyTheColumnsInView() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetBufferLines(view, {Repeated("i := i + 1; % x\n", 1 << 20), "конец"});
    const int columns = view->viewport()->width() / view->GetCharWidth() + 1;
    for (const int column : {0, 1 << 19, (1 << 20) - 10}) {
        view->MoveCaret(0, column, false);
        size_t drawn = 0;
        for (const CTextOutRecord& record : Drawn(view))
            drawn += record.text.size();
        QVERIFY2(drawn <= size_t(2 * (columns + 4)),
                 qPrintable(QStringLiteral("%1 bytes drawn for %2 columns at column %3")
                                .arg(drawn)
                                .arg(columns)
                                .arg(column)));
        QVERIFY(drawn > 0);
    }
}

void EditorLongLineTest::farColumnsLookAsNearOnes() {
    // Past 2^25 pixels, where text positions in 26.6 fixed point would no longer hold.
    const std::string far = Repeated("i := i + 1; ", 16 << 20);
    const std::string tail = Repeated("печать(12.5); \"стр\" % примечание ", 200);
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetBufferLines(view, {far + tail, Cp("конец")});
    view->ScrollToPosition(QPoint(int(far.size()) * view->GetCharWidth(), 0));
    QCOMPARE(view->GetScrollPosition().x(), int(far.size()) * view->GetCharWidth());
    const QImage farShot = Shot(view);
    SetBufferLines(view, {tail, ""});
    view->ScrollToPosition(QPoint(0, 0));
    QCOMPARE(Shot(view), farShot);
}

// Edits at the caret in the view, and through the text beside the view (left of it and on
// other long lines), with quotes, comment openings, points and digits that change the tokens
// after them: each repaint draws what a fresh editor draws.
void EditorLongLineTest::resumedWalkOverLongLinesDrawsWhatAWalkFromTheStartDraws() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    const std::string line = Repeated("а := 1.5; \"ст р\" %* к %* б := 2 % x\n", 300 << 10);
    SetBufferLines(view, {line, line, Cp("конец")});
    const QString alphabet = QString::fromUtf8("\"%*.5eа ;\b:=+");
    uint32_t seed = 2027;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int outer = 0;
    for (int step = 0; step < 80; ++step) {
        const int target = int(next(2));
        const int column = int(next(uint32_t(view->GetBuffer().GetLineLength(target)) + 1));
        const QChar c = alphabet[qsizetype(next(uint32_t(alphabet.size())))];
        if (step % 4 == 3) {
            // Beside the view: the text changes, the view stays where it is.
            CTextDocument& text = view->GetTextDocument();
            const TextPos at{target, int(next(uint32_t(column) + 1))};
            text.BeginEdit(CUndoHistory::Kind::Single, &outer, {at, at}, false);
            text.Insert(at, FromQt(QString(c)));
            text.EndEdit({at, at});
        } else {
            view->MoveCaret(target, column, false);
            Type(view, QString(c));
        }
        const QImage resumed = Shot(view);
        const QImage fromStart = FreshShot(view);
        if (fromStart.isNull() || resumed != fromStart)
            QFAIL(qPrintable(QStringLiteral("step %1 differs").arg(step)));
    }
}

void EditorLongLineTest::scrollExtentFollowsTheLongestLine() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetBufferLines(view, {"short", std::string(300, 'x'), std::string(1000, 'y'), "z"});
    const auto expectWidth = [&](int longest) {
        QCOMPARE(view->GetTotalSize().width(), (longest + 1) * view->GetCharWidth());
    };
    expectWidth(1000);
    view->MoveCaret(2, 1000, false);
    for (int i = 0; i < 800; ++i)
        Type(view, QStringLiteral("\b"));
    expectWidth(300);
    view->MoveCaret(0, 5, false);
    Type(view, QString(400, QLatin1Char('w')));
    expectWidth(405);
    view->MoveCaret(0, 2, false);
    Type(view, QStringLiteral("\n"));
    expectWidth(403);
    view->OnEditUndo();
    expectWidth(405);
}

void EditorLongLineTest::aKeyInALineOf60MiBIsAnswered() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    const CWatchdog watchdog("a key in a line of 60 MiB");
    SetBufferLines(view, {Repeated("i := i + 1; ", 60 << 20)});
    view->repaint();
    view->MoveCaret(0, 30 << 20, false);
    Type(view, QStringLiteral("x"));
    view->viewport()->repaint();
    QCOMPARE(view->GetBuffer().GetLineLength(0), (60 << 20) + 1);
    QCOMPARE(view->GetCaret(), (TextPos{0, (30 << 20) + 1}));
}

KAVRO_GUI_TEST_MAIN(EditorLongLineTest)
#include "EditorLongLineTest.moc"
