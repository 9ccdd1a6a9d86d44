// Printing the editor's text, read back from the PDF it makes: pages for the text's length, long
// lines wrapped whole onto marked rows, a header on every page, the token colours on white paper,
// and Файл → Предварительный просмотр showing the pages.
#include "GuiTestSupport.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include "document/CommandIds.h"
#include "platform/SysColor.h"

using namespace guitest;

namespace {
// Prints the editor through a QPrinter into a PDF and checks what can be read back from it.
// PrintToPdf makes the file; PdfPages and RowsOf turn it into trimmed text rows through pdftotext,
// while PdfPageImage and CountNear turn a page into counted pixels through pdftoppm. The PDF tests
// fill the editor first, then print, then compare. A failed tool run gives an empty list or a null
// image, which they check before looking inside. The preview test reads its page count from the
// dialog instead.
const QColor kComment(0, 175, 0);
const QColor kNumber(0, 0, 255);
const QColor kKeyword(207, 0, 207);
const QColor kGrey(128, 128, 128);

// `count` short lines "строка 1" ... each of its own.
QString NumberedLines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QString::fromUtf8("строка %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// The editor printed to a PDF file on A4 paper.
QString PrintToPdf(CKavroView* view, const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    // A test may print several times into one directory. Without this, a print that wrote nothing
    // would leave the last PDF to be read as the new one.
    QFile::remove(path);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    view->OnPrint(printer);
    return path;
}

// The PDF's text by pdftotext, its rows as laid out, a page each.
QStringList PdfPages(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     path, QStringLiteral("-")});
    // waitForFinished is also false when the tool could not start. The empty list then fails the
    // tests' page count checks before a page is indexed.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    QStringList pages =
        QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext closes the last page with a form feed too, so two pages split into three pieces,
    // the third empty and no page.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A page's rows that are not empty, without the blanks around them.
QStringList RowsOf(const QString& page) {
    // Trimming takes the indentation as well, so an indented line must be trimmed before it is
    // compared with a row.
    QStringList rows;
    for (const QString& row : page.split(QLatin1Char('\n')))
        if (!row.trimmed().isEmpty())
            rows << row.trimmed();
    return rows;
}

// Page `number` of the PDF as an image, at `dpi`.
QImage PdfPageImage(const QString& path, int number, int dpi) {
    // With -singlefile pdftoppm adds no page number to the prefix, just the extension: out.pdf
    // gives out.pdf.page.png beside it.
    const QString prefix = path + QStringLiteral(".page");
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                    QStringLiteral("-f"), QString::number(number), QStringLiteral("-l"),
                    QString::number(number), QStringLiteral("-singlefile"), path, prefix});
    if (!pdftoppm.waitForFinished(30000) || pdftoppm.exitCode() != 0)
        return {};
    // An image that cannot be loaded stays null through the conversion, so one isNull check covers
    // this and a failed run.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The pixels within `tolerance` of `colour` in each channel.
int CountNear(const QImage& image, QColor colour, int tolerance = 8) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds one when the three channels fit together. With tolerance 8 a green of 175 takes
            // 167 to 183.
            n += std::abs(c.red() - colour.red()) <= tolerance &&
                 std::abs(c.green() - colour.green()) <= tolerance &&
                 std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    return n;
}

// The title has to end in a non-blank, so the wide gap that -layout leaves goes to the blanks
// after it. "Kavro1      страница 2 из 4" gives Kavro1, 2 and 4.
const QRegularExpression kHeader(QString::fromUtf8("^(.*\\S)\\s+страница (\\d+) из (\\d+)$"));
} // namespace

// Qt Test pairs longLinesWrapWhole with its _data slot by name, so the two must be renamed
// together.
class EditorPrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPageHasItsHeader();
    void pagesFollowTheRowsOfTheText();
    void longLinesWrapWhole_data();
    void longLinesWrapWhole();
    void paperShowsTheTokenColoursAndNoMarks();
    void previewShowsThePages();
};

// A failure here makes Qt Test skip the test functions, so a missing tool is told once. The exit
// code does not matter: it is enough that the tool starts and ends.
void EditorPrintTest::initTestCase() {
    QProcess probe;
    probe.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    QVERIFY2(probe.waitForFinished(10000), "pdftotext (poppler-utils) is not installed");
}

void EditorPrintTest::everyPageHasItsHeader() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetProgram(view, NumberedLines(150));
    QTemporaryDir dir;
    const QStringList pages = PdfPages(PrintToPdf(view, dir));
    QVERIFY(pages.size() >= 2);
    for (int i = 0; i < pages.size(); ++i) {
        const QString header = RowsOf(pages[i]).front();
        const QRegularExpressionMatch match = kHeader.match(header);
        QVERIFY2(match.hasMatch(), qPrintable(header));
        QCOMPARE(match.captured(1), QStringLiteral("Kavro1"));
        QCOMPARE(match.captured(2).toInt(), i + 1);
        // Page 1 already names the total, so the printing has to know the page count before it
        // draws the first header.
        QCOMPARE(match.captured(3).toInt(), int(pages.size()));
    }
    QVERIFY(
        RowsOf(pages[0]).front().endsWith(QString::fromUtf8("страница 1 из %1").arg(pages.size())));
}

// Each page but the last is full: the page count is the rows over the rows a page holds, and
// one row more, from a line too long for one, starts a page.
void EditorPrintTest::pagesFollowTheRowsOfTheText() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    QTemporaryDir dir;
    const int total = 1000;
    SetProgram(view, NumberedLines(total));
    const QStringList pages = PdfPages(PrintToPdf(view, dir));
    QVERIFY(!pages.isEmpty());
    // Measured from a full first page, so the test does not depend on the font or the margins.
    const int perPage = int(RowsOf(pages[0]).size()) - 1; // the header is no row of the text
    QVERIFY(perPage > 10);
    // Division rounded up: with 60 rows a page, (1000 + 59) / 60 is 17, sixteen full pages and one
    // of 40 rows.
    QCOMPARE(int(pages.size()), (total + perPage - 1) / perPage);
    QStringList printed;
    // Without the headers the pages must join to the program again, so a row lost or printed twice
    // at a page break shows.
    for (const QString& page : pages)
        printed << RowsOf(page).mid(1);
    QCOMPARE(printed, NumberedLines(total).split(QLatin1Char('\n')));

    // The boundary from both sides: a text that just fills the page must not bring an empty second
    // one, and one line more must.
    SetProgram(view, NumberedLines(perPage));
    QCOMPARE(int(PdfPages(PrintToPdf(view, dir)).size()), 1);
    SetProgram(view, NumberedLines(perPage + 1));
    QCOMPARE(int(PdfPages(PrintToPdf(view, dir)).size()), 2);
    QStringList lines = NumberedLines(perPage).split(QLatin1Char('\n'));
    // The line count stays at perPage; only the wrapped rows of this line push the text over the
    // page.
    lines[3] += QString(300, QLatin1Char('x'));
    SetLines(view, lines);
    QCOMPARE(int(PdfPages(PrintToPdf(view, dir)).size()), 2);
}

void EditorPrintTest::longLinesWrapWhole_data() {
    QTest::addColumn<QString>("line");
    // Each block is 10 characters, so 30 of them after the "% " make 302, cut to 300. The running
    // number makes a piece lost or moved in wrapping visible.
    QString blocks = QStringLiteral("% ");
    for (int i = 0; blocks.size() < 300; ++i)
        blocks += QStringLiteral("%1:abcdef;").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("300 columns of a comment") << blocks.left(300);
    QString code = QString::fromUtf8("    печать(");
    // Cut at 297 to leave room for the three closing characters. The cut may fall after a digit or
    // a plus; the 0 that follows completes the sum either way.
    for (int i = 0; code.size() < 297; ++i)
        code += QString::number(i) + QStringLiteral("+");
    QTest::newRow("300 columns of code") << code.left(297) + QStringLiteral("0);");
}

void EditorPrintTest::longLinesWrapWhole() {
    QFETCH(QString, line);
    QCOMPARE(line.size(), 300);
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    SetLines(view, {QString::fromUtf8("программа"), line, QString::fromUtf8("конец")});
    QTemporaryDir dir;
    const QStringList pages = PdfPages(PrintToPdf(view, dir));
    QCOMPARE(int(pages.size()), 1);
    const QStringList rows = RowsOf(pages[0]);
    const QString first = line.left(20).trimmed();
    // QStringList::indexOf wants the expression to match the whole row, hence the trailing ".*".
    // The escape is for the bracket and the pluses of the code row.
    const qsizetype at = rows.indexOf(QRegularExpression(
        QStringLiteral("^") + QRegularExpression::escape(first) + QStringLiteral(".*")));
    QVERIFY2(at > 0, qPrintable(pages[0]));
    // The first row, then the rows that continue it, each marked.
    QString joined = rows[at];
    int continued = 0;
    for (qsizetype i = at + 1; i < rows.size() && rows[i].startsWith(QChar(0xBB)); ++i) {
        // The mark is dropped and nothing is put between the rows, so a character lost or added at
        // a break fails the comparison below.
        joined += rows[i].mid(1);
        ++continued;
    }
    QVERIFY(continued >= 2);
    // The rows are full but the last.
    for (int i = 1; i < continued; ++i)
        QCOMPARE(rows[at + i].size(), rows[at + 1].size());
    QCOMPARE(joined, line.trimmed());
    QCOMPARE(rows[at + continued + 1], QString::fromUtf8("конец"));
}

// Under a dark palette too: white paper, the designed colours, no selection, no marker.
void EditorPrintTest::paperShowsTheTokenColoursAndNoMarks() {
    CRunningApp run;
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    CKavroView* view = run.ActiveEditor();
    QString text = QString::fromUtf8("программа % начало\n    печать(12345)\n");
    // 206 characters, more than a row holds, so the page has continued rows as well.
    text += QString::fromUtf8("    % ") + QString(200, QLatin1Char('z')) + QStringLiteral("\n");
    text += QString::fromUtf8("конец");
    SetProgram(view, text);
    view->MoveCaret(0, 0, false);
    // Extends from the caret set above, so the editor has a selection while it prints.
    view->MoveCaret(1, 8, true);
    CKavroDoc* doc = run.ActiveDoc();
    QVERIFY(doc->Compile(true));
    // Stepping leaves the program paused, so the print is made in the middle of a debugging
    // session.
    doc->GetMachine().Start(StepMode::StepCommand, -1);
    QCOMPARE(doc->GetMachine().GetState(), VMState::Paused);
    QTemporaryDir dir;
    const QImage page = PdfPageImage(PrintToPdf(view, dir), 1, 150);
    doc->GetMachine().Stop();
    // Put back before the pixel checks, because a failed check returns from the test at once and
    // the palette belongs to the whole application.
    QApplication::setPalette(light);
    QVERIFY(!page.isNull());
    // Tolerance 0 counts pure white alone, so even a slightly tinted background fails.
    QVERIFY(CountNear(page, Qt::white, 0) > page.width() * page.height() * 9 / 10);
    for (const QColor& ink : {kComment, kNumber, kKeyword, kGrey})
        QVERIFY2(CountNear(page, ink) > 10, qPrintable(ink.name()));
    // Tolerance 6 takes greens from 154 to 166, which keeps the comment ink at 175 out of the
    // count.
    QCOMPARE(CountNear(page, QColor(0, 160, 0), 6), 0);
    QCOMPARE(CountNear(page, GetSysColor(SysColor::Highlight), 20), 0);
}

void EditorPrintTest::previewShowsThePages() {
    CRunningApp run;
    SetProgram(run.ActiveEditor(), NumberedLines(300));
    int pages = 0;
    bool shown = false;
    // Queued before the command because the dialog holds ExecuteCommand until it is closed. The
    // timer fires in the dialog's own event loop, reads the page count and rejects the dialog,
    // which lets the command return.
    QTimer::singleShot(0, [&] {
        QVERIFY(WaitFor([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(window);
                    preview != nullptr && preview->isVisible()) {
                    shown = true;
                    pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
                    preview->reject();
                    return true;
                }
            return false;
        }));
    });
    QVERIFY(run.Main().ExecuteCommand(cmd::kFilePrintPreview));
    // A failed check inside the lambda leaves only the lambda, so the result is checked again
    // here.
    QVERIFY(shown);
    // At no more than 60 rows a page, 300 lines need at least 5 pages.
    QVERIFY2(pages >= 300 / 60, qPrintable(QString::number(pages)));
}

KAVRO_GUI_TEST_MAIN(EditorPrintTest)
#include "EditorPrintTest.moc"
