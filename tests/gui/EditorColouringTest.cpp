// The editor's drawing, checked on the pixels of the painted window: token colours, red after a
// lexical error, the selection, and the marker of the paused line.
#include "GuiTestSupport.h"

#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/SysColor.h"

using namespace guitest;

namespace {
// Colours are matched exactly, pixel by pixel, so these have to equal what the editor paints. The
// first six are inks of token text and make up the set ExpectInk searches; kMarker is a background
// and stays out of that set.
const QColor kComment(0, 175, 0);
const QColor kNumber(0, 0, 255);
const QColor kRepresentation(128, 128, 128);
const QColor kKeyword(207, 0, 207);
const QColor kOther(0, 0, 0);
const QColor kError(255, 0, 0);
const QColor kMarker(0, 160, 0);

// A UTF-8 text, lines separated by "\n", painted afresh; the flags stay as they were.
void SetText(CKavroView* view, const QString& utf8Lines) {
    // split keeps empty parts, so a text ending in "\n" gets an empty last line: "a\nb\n" becomes
    // three lines.
    SetLines(view, utf8Lines.split(QLatin1Char('\n')));
    view->Invalidate();
}

// The painted viewport, without the caret.
QImage Shot(CKavroView* view) {
    // A caret left in the picture would add pixels of its own and upset the checks that want a
    // rectangle in one colour or two equal shots.
    view->clearFocus();
    view->DestroyCaret();
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The cells of columns first..last of a line, in client coordinates.
QRect Cells(const CKavroView* view, int line, int first, int last) {
    const QPoint scroll = view->GetScrollPosition();
    return QRect(first * view->GetCharWidth() - scroll.x(),
                 line * view->GetLineHeight() - scroll.y(),
                 (last - first + 1) * view->GetCharWidth(), view->GetLineHeight());
}

bool Has(const QImage& image, const QRect& rect, QColor colour) {
    return CountColour(image, rect, colour) > 0;
}

// Text pixels of exactly one of the token colours: the one expected.
void ExpectInk(const QImage& image, const QRect& rect, QColor expected, const char* what) {
    // Each token colour other than the expected one must be absent, so a range that reaches into a
    // neighbouring token of another colour fails. Background pixels are not looked at. QFAIL
    // returns from this helper only: the test is marked failed, but its caller carries on.
    for (const QColor& c : {kComment, kNumber, kRepresentation, kKeyword, kOther, kError}) {
        const bool found = Has(image, rect, c);
        if (c == expected && !found)
            QFAIL(qPrintable(QStringLiteral("%1: no pixel of %2").arg(what, c.name())));
        if (c != expected && found)
            QFAIL(qPrintable(QStringLiteral("%1: a pixel of %2").arg(what, c.name())));
    }
}

// Every pixel of the rectangle is `colour`.
bool All(const QImage& image, const QRect& rect, QColor colour) {
    // The count is compared with the area, so the part of the rectangle outside the image is cut
    // off first; otherwise a range running past the window's edge could never match.
    const QRect inside = rect.intersected(image.rect());
    return CountColour(image, inside, colour) == inside.width() * inside.height();
}
} // namespace

class EditorColouringTest : public QObject {
    Q_OBJECT

private slots:
    void tokenColours_data();
    void tokenColours();
    void blockCommentIsGreenWhenOnlyItsLastLineIsVisible();
    void selectionSplitsAKeyword();
    void selectionHighlightsAcrossLines();
    void pausedLineIsMarkedAcrossTheWidth();
    void emptyTextPaintsOnlyBackground();
    void resumedWalkDrawsWhatAWalkFromTheStartDraws();
    void printsToPdf();
};

// Each row names a text and a range of cells in it, with line and columns counted from 0 and
// `last` included. In "    ф32 абв := 12, в := 1.5;" the type takes columns 4 to 6, the name 8 to
// 10, the 12 columns 15 and 16, and the 1.5 columns 24 to 26. A change to the text means counting
// these again.
void EditorColouringTest::tokenColours_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QColor>("colour");
    const QString program = QString::fromUtf8("программа % начало\n"
                                              "    ф32 абв := 12, в := 1.5;\n"
                                              "    абв := \"101\";\n"
                                              "    Конец абв\n"
                                              "конец");
    QTest::newRow("keyword") << program << 0 << 0 << 8 << kKeyword;
    QTest::newRow("line comment, a keyword in it") << program << 0 << 10 << 17 << kComment;
    QTest::newRow("keyword after a comment line") << program << 1 << 4 << 6 << kKeyword;
    QTest::newRow("identifier") << program << 1 << 8 << 10 << kOther;
    QTest::newRow("operator") << program << 1 << 12 << 13 << kOther;
    QTest::newRow("integer") << program << 1 << 15 << 16 << kNumber;
    QTest::newRow("real") << program << 1 << 24 << 26 << kNumber;
    QTest::newRow("representation") << program << 2 << 11 << 15 << kRepresentation;
    QTest::newRow("capitalised keyword is an identifier") << program << 3 << 4 << 8 << kOther;

    const QString unterminated = QString::fromUtf8("программа\n"
                                                   "    абв := \"abc;\n"
                                                   "конец");
    QTest::newRow("before the error") << unterminated << 1 << 4 << 9 << kOther;
    QTest::newRow("from the quote on") << unterminated << 1 << 11 << 15 << kError;
    QTest::newRow("to the end of the text") << unterminated << 2 << 0 << 4 << kError;
}

void EditorColouringTest::tokenColours() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QColor, colour);
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetText(view, text);
    const QImage image = Shot(view);
    ExpectInk(image, Cells(view, line, first, last), colour, QTest::currentDataTag());
    // Unselected text stands on the window colour.
    QVERIFY(Has(image, Cells(view, line, first, last), GetSysColor(SysColor::Window)));
}

void EditorColouringTest::blockCommentIsGreenWhenOnlyItsLastLineIsVisible() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    QString text = QString::fromUtf8("программа\n%* начало\nконец\nесли %*\n");
    for (int i = 0; i < 200; ++i)
        text += QString::fromUtf8("печать(1);\n");
    text += QString::fromUtf8("конец");
    SetText(view, text);
    view->ScrollToPosition(QPoint(0, 3 * view->GetLineHeight()));
    QCOMPARE(view->GetScrollPosition().y(), 3 * view->GetLineHeight());
    const QImage image = Shot(view);
    ExpectInk(image, Cells(view, 3, 0, 6), kComment, "last line of the block comment");
    ExpectInk(image, Cells(view, 4, 0, 5), kOther, "the line after it");
    ExpectInk(image, Cells(view, 4, 7, 7), kNumber, "a number after it");
}

void EditorColouringTest::selectionSplitsAKeyword() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetText(view, QString::fromUtf8("программа конец"));
    // The last argument of MoveCaret tells whether to extend the selection. The anchor stays at 4
    // and the caret goes to 12, which selects columns 4 to 11 and cuts both words: "прог" and
    // "нец" remain outside in the keyword colour.
    view->MoveCaret(0, 4, false);
    view->MoveCaret(0, 12, true);
    const QImage image = Shot(view);
    ExpectInk(image, Cells(view, 0, 0, 3), kKeyword, "before the selection");
    QVERIFY(All(image, Cells(view, 0, 4, 11), GetSysColor(SysColor::Highlight)) ||
            Has(image, Cells(view, 0, 4, 11), GetSysColor(SysColor::HighlightText)));
    QVERIFY(Has(image, Cells(view, 0, 4, 11), GetSysColor(SysColor::Highlight)));
    QVERIFY(!Has(image, Cells(view, 0, 4, 11), kKeyword));
    ExpectInk(image, Cells(view, 0, 12, 14), kKeyword, "after the selection");
}

void EditorColouringTest::selectionHighlightsAcrossLines() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetText(view, QString::fromUtf8("абв\nгде\nжзи"));
    view->MoveCaret(2, 1, false);
    view->MoveCaret(0, 2, true);
    const QImage image = Shot(view);
    const QColor highlight = GetSysColor(SysColor::Highlight);
    QVERIFY(!Has(image, Cells(view, 0, 0, 1), highlight));
    QVERIFY(Has(image, Cells(view, 0, 2, 2), highlight));
    QVERIFY(Has(image, Cells(view, 1, 0, 2), highlight));
    QVERIFY(Has(image, Cells(view, 2, 0, 0), highlight));
    QVERIFY(!Has(image, Cells(view, 2, 1, 2), highlight));
    // The line ends are not drawn selected: beyond the text is background.
    QVERIFY(All(image, Cells(view, 1, 4, 10), GetSysColor(SysColor::Window)));
}

void EditorColouringTest::pausedLineIsMarkedAcrossTheWidth() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetText(view, QString::fromUtf8("программа\n    печать(1)\nконец"));
    CKavroDoc* doc = run.ActiveDoc();
    view->MoveCaret(1, 6, false);
    view->MoveCaret(1, 8, true); // a selection on the marked line is not shown
    // A single-command step from the start leaves the machine paused. The state is checked
    // straight after Start, with no waiting.
    QVERIFY(doc->Compile(true));
    doc->GetMachine().Start(StepMode::StepCommand, -1);
    QCOMPARE(doc->GetMachine().GetState(), VMState::Paused);
    const CVMCommand& next = doc->GetMachine().GetCode()[size_t(doc->GetMachine().GetPc())];
    const int marked = next.line - 1;
    QImage image = Shot(view);
    const QRect wholeLine(0, marked * view->GetLineHeight(), view->viewport()->width(),
                          view->GetLineHeight());
    // Moves the left edge past the last character, so only cells without text remain and each
    // pixel must be the marker's. No scroll offset is taken off, so the view has to be at its top
    // left.
    const QRect beyondText = wholeLine.adjusted(
        int(view->GetBuffer().GetLine(marked).size()) * view->GetCharWidth(), 0, 0, 0);
    QVERIFY(All(image, beyondText, kMarker));
    QVERIFY(Has(image, wholeLine, GetSysColor(SysColor::Window))); // the text in window colour
    QVERIFY(!Has(image, wholeLine, GetSysColor(SysColor::Highlight)));
    QVERIFY(!Has(image, wholeLine, kKeyword));

    // The same rectangle is shot again after the stop: the marker belongs to the pause and must go
    // with it.
    doc->GetMachine().Stop();
    view->Invalidate();
    image = Shot(view);
    QVERIFY(!Has(image, wholeLine, kMarker));
}

void EditorColouringTest::emptyTextPaintsOnlyBackground() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    const QImage image = Shot(view);
    QVERIFY(All(image, image.rect(), GetSysColor(SysColor::Window)));
}

// The editor resumes its colouring walk at a checkpoint the edits have not reached; a fresh
// editor over the same text walks from the start. Both must paint the same pixels, whatever the
// edits: quotes, comment openings, digits and points that change tokens across lines.
void EditorColouringTest::resumedWalkDrawsWhatAWalkFromTheStartDraws() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QString::fromUtf8(i % 7 == 3   ? "    %* блок\n"
                                  : i % 7 == 5 ? "    конец %*\n"
                                               : "    а := %1.5 + б; %% x\n")
                    .arg(i);
    SetText(view, text);
    const QString alphabet = QString::fromUtf8("\"%*.5eа ;\n\b:=+");
    uint32_t seed = 12345;
    // A fixed seed gives the same edits on each run, so a failing step can be repeated. The
    // arithmetic wraps at 32 bits and the upper half is used, as the low bits of such a generator
    // repeat quickly. The first call makes the seed 3554416254, whose upper half is 54236; with n
    // = 401 that yields 101. n must not be 0.
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 120; ++step) {
        const int line = int(next(uint32_t(view->GetBuffer().GetLineCount())));
        view->MoveCaret(line, int(next(40)), false);
        const QChar c = alphabet[qsizetype(next(uint32_t(alphabet.size())))];
        Type(view, QString(c));
        // Each third step also leaves a selection reaching to the start of a random line, so
        // selected text is compared as well.
        if (step % 3 == 0)
            view->MoveCaret(int(next(uint32_t(view->GetBuffer().GetLineCount()))), 0, true);
        const QImage resumed = Shot(view);

        // The copy gets the same size, text, selection and scroll position. The scroll sizes are
        // updated once the text is loaded, and the position is set last so that it holds whatever
        // the caret moves did. The two comparisons before the shot keep a difference in layout
        // from passing for one in colouring.
        CKavroView fresh;
        fresh.resize(view->size());
        fresh.show();
        fresh.OnInitialUpdate();
        fresh.GetTextDocument().Load(view->GetBuffer());
        fresh.UpdateScrollSizes();
        fresh.MoveCaret(view->GetAnchor().line, view->GetAnchor().column, false);
        fresh.MoveCaret(view->GetCaret().line, view->GetCaret().column, true);
        fresh.ScrollToPosition(view->GetScrollPosition());
        QCOMPARE(fresh.GetScrollPosition(), view->GetScrollPosition());
        QCOMPARE(fresh.viewport()->size(), view->viewport()->size());
        const QImage fromStart = Shot(&fresh);
        if (resumed != fromStart)
            QFAIL(qPrintable(QStringLiteral("step %1 differs").arg(step)));
    }
}

void EditorColouringTest::printsToPdf() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    QString text;
    for (int i = 0; i < 150; ++i)
        text += QString::fromUtf8("печать(%1); %% строка\n").arg(i);
    SetText(view, text);
    // Declared before the printer and the file, so it is destroyed after them and the directory is
    // removed once both are done with it.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    // The file is read back while the printer still exists, so OnPrint has to have finished the
    // document by the time it returns.
    view->OnPrint(printer);
    QFile pdf(dir.filePath(QStringLiteral("out.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // 150 lines do not fit on one page.
    QVERIFY(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") +
                    bytes.count("/Type /Page>") >=
                2 ||
            bytes.count("/Page") >= 3);
}

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included here, below the
// class.
KAVRO_GUI_TEST_MAIN(EditorColouringTest)
#include "EditorColouringTest.moc"
