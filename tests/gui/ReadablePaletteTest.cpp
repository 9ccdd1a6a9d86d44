// Text stays readable under a dark palette: on the pixels painted, every colour of the editor's
// text (each token's, the selection's, the paused line's), of its margin (numbers, breakpoints)
// and of the code, stack, variables and calls windows stands out from the background behind it
// at a contrast of at least 4.5:1, and the token colours keep their hues.
#include "GuiTestSupport.h"

#include <QHash>
#include <cmath>

#include "app/CCallsView.h"
#include "app/CVMCodeView.h"
#include "app/CVMStackView.h"
#include "app/CVariablesView.h"
#include "document/CommandIds.h"
#include "editor/CLineNumberMargin.h"
#include "platform/CDC.h"

using namespace guitest;

namespace {
constexpr double kLeast = 4.5;

// Relative luminance and contrast ratio as the Web Content Accessibility Guidelines define them.
double Luminance(QColor c) {
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double Contrast(QColor a, QColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a rectangle of the image shows: the colour most of it has, and the one of its pixels
// that stands out from it most.
struct CInk {
    QColor background;
    QColor ink;
    double contrast;
};

CInk InkIn(const QImage& image, const QRect& rect) {
    const QRect inside = rect.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    CInk result{QColor(background), QColor(background), 1.0};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double c = Contrast(QColor(it.key()), QColor(background)); c > result.contrast)
            result = {QColor(background), QColor(it.key()), c};
    return result;
}

QString Describe(const CInk& ink) {
    return QStringLiteral("%1 on %2: %3:1")
        .arg(ink.ink.name(), ink.background.name())
        .arg(ink.contrast, 0, 'f', 2);
}

// Fails unless the rectangle's ink stands out from its background at the least contrast.
bool Readable(const QImage& image, const QRect& rect, const QString& what, CInk* seen = nullptr) {
    const CInk ink = InkIn(image, rect);
    if (seen != nullptr)
        *seen = ink;
    qInfo().noquote() << what << Describe(ink);
    if (ink.contrast >= kLeast)
        return true;
    qWarning().noquote() << what << "is not readable:" << Describe(ink);
    return false;
}

QImage Grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The cells of columns first..last of a line of the editor, in client coordinates.
QRect Cells(const CKavroView* view, int line, int first, int last) {
    const QPoint scroll = view->GetScrollPosition();
    return QRect(first * view->GetCharWidth() - scroll.x(),
                 line * view->GetLineHeight() - scroll.y(),
                 (last - first + 1) * view->GetCharWidth(), view->GetLineHeight());
}

// A row of the margin: the column of the marks, or the numbers beside it.
QRect MarkCell(const CKavroView* view, int line) {
    const int lh = view->GetLineHeight();
    return QRect(0, line * lh - view->GetScrollPosition().y(), lh, lh);
}

QRect NumberCell(const CKavroView* view, int line) {
    const int lh = view->GetLineHeight();
    return QRect(lh, line * lh - view->GetScrollPosition().y(), view->GetMargin()->width() - lh,
                 lh);
}

// The texts a view draws, from its device context's record: each one's box in client
// coordinates and its colour.
struct CDrawnText {
    QRect box;
    QString shown;
    QColor colour;
};

QList<CDrawnText> DrawnTexts(CScrollView* view) {
    const QFontMetrics metrics(view->font());
    const QPoint scroll = view->GetScrollPosition();
    QList<CDrawnText> texts;
    for (const CTextOutRecord& record : Drawn(view)) {
        const QString shown = DisplayText(record.text);
        if (shown.trimmed().isEmpty())
            continue;
        texts.append({QRect(QPoint(record.x, record.y) - scroll,
                            QSize(metrics.horizontalAdvance(shown), metrics.height())),
                      shown, record.textColor});
    }
    return texts;
}

QPalette DarkPalette(QColor window, QColor base, QColor text, QColor highlight) {
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Button, window);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return palette;
}

// The hue of the most saturated designs, in degrees.
int HueOf(QColor colour) {
    return colour.toHsl().hslHue();
}

// While it lives, the application has `palette`.
class CPaletteScope {
public:
    explicit CPaletteScope(const QPalette& palette) : previous(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~CPaletteScope() { QApplication::setPalette(previous); }

private:
    QPalette previous;
};

const char* const kDebugged = "программа\n"                  // 0
                              "ф32 s := 0;\n"                // 1
                              "процедура f = проц (ф32 n)\n" // 2
                              "начало\n"                     // 3
                              "    s := s + n\n"             // 4
                              "конец;\n"                     // 5
                              "f(2);\n"                      // 6
                              "f(3);\n"                      // 7
                              "печать(s)\n"                  // 8
                              "конец";                       // 9
} // namespace

class ReadablePaletteTest : public QObject {
    Q_OBJECT

private slots:
    void editorTokens_data() { AddPalettes(); }
    void editorTokens();
    void editorMarksAndMargin_data() { AddPalettes(); }
    void editorMarksAndMargin();
    void debugWindows_data() { AddPalettes(); }
    void debugWindows();

private:
    static void AddPalettes();
};

void ReadablePaletteTest::AddPalettes() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("dark grey, as Fusion's dark scheme")
        << DarkPalette(QColor(53, 53, 53), QColor(42, 42, 42), Qt::white, QColor(42, 130, 218));
    QTest::newRow("navy") << DarkPalette(QColor(20, 20, 50), QColor(0, 0, 40),
                                         QColor(220, 220, 220), QColor(80, 80, 160));
    QTest::newRow("mid-dark grey, dim text") << DarkPalette(
        QColor(80, 80, 80), QColor(70, 70, 70), QColor(150, 150, 150), QColor(120, 120, 120));
    QTest::newRow("black") << DarkPalette(Qt::black, Qt::black, Qt::white, QColor(0, 90, 200));
}

void ReadablePaletteTest::editorTokens() {
    QFETCH(QPalette, palette);
    CRunningApp run;
    CPaletteScope scope(palette);
    CKavroView* view = run.ActiveEditor();
    SetLines(view, Utf8Lines({"программа % начало", "    ф32 абв := 12, в := 1.5;",
                              "    абв := \"101\";", "    абв := \"abc;", "конец"}));
    view->MoveCaret(2, 4, false);
    view->MoveCaret(2, 7, true);
    view->clearFocus();
    view->DestroyCaret();
    const QImage image = Grab(view->viewport());
    const struct {
        const char* what;
        int line, first, last;
        int hue; // -1: none to keep
    } cells[] = {
        {"keyword", 0, 0, 8, 300},   {"comment", 0, 10, 17, 120}, {"other", 1, 8, 10, -1},
        {"integer", 1, 15, 16, 240}, {"real", 1, 24, 26, 240},    {"representation", 2, 11, 15, -1},
        {"selection", 2, 4, 6, -1},  {"error", 3, 11, 15, 0},
    };
    bool readable = true;
    for (const auto& cell : cells) {
        CInk seen;
        readable &= Readable(image, Cells(view, cell.line, cell.first, cell.last),
                             QString::fromUtf8(cell.what), &seen);
        if (cell.hue >= 0) {
            const int off = std::abs(HueOf(seen.ink) - cell.hue) % 360;
            QVERIFY2(std::min(off, 360 - off) <= 6, cell.what);
        }
    }
    QVERIFY(readable);
    // The text stands on the palette's window colour.
    QCOMPARE(InkIn(image, Cells(view, 1, 0, 3)).background, palette.color(QPalette::Base));
}

void ReadablePaletteTest::editorMarksAndMargin() {
    QFETCH(QPalette, palette);
    CRunningApp run;
    CPaletteScope scope(palette);
    CKavroView* view = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(view, QString::fromUtf8(kDebugged));
    doc->ToggleBreakpoint(4);
    doc->ToggleBreakpoint(8);
    run.Main().ExecuteCommand(cmd::kRun);
    QVERIFY(WaitState(doc, VMState::Paused));
    Idle();
    QCOMPARE(view->GetExecLine(), 4);
    view->clearFocus();
    view->DestroyCaret();
    const QImage text = Grab(view->viewport());
    const QImage margin = Grab(view->GetMargin());
    bool readable = Readable(text, Cells(view, 4, 4, 13), QStringLiteral("execution line"));
    readable &= Readable(margin, NumberCell(view, 0), QStringLiteral("line number"));
    readable &= Readable(margin, NumberCell(view, 4), QStringLiteral("line number, paused"));
    readable &= Readable(margin, MarkCell(view, 4), QStringLiteral("breakpoint, paused"));
    readable &= Readable(margin, MarkCell(view, 8), QStringLiteral("breakpoint"));
    QVERIFY(readable);
    doc->GetMachine().Stop();
}

void ReadablePaletteTest::debugWindows() {
    QFETCH(QPalette, palette);
    CRunningApp run;
    CPaletteScope scope(palette);
    CKavroDoc* doc = run.ActiveDoc();
    SetProgram(run.ActiveEditor(), QString::fromUtf8(kDebugged));
    auto* code = OpenWindow<CVMCodeView>(run, doc, cmd::kCodeWindow);
    auto* stack = OpenWindow<CVMStackView>(run, doc, cmd::kStackWindow);
    auto* variables = OpenWindow<CVariablesView>(run, doc, cmd::kVariablesWindow);
    auto* calls = OpenWindow<CCallsView>(run, doc, cmd::kCallsWindow);
    QVERIFY(code != nullptr && stack != nullptr && variables != nullptr && calls != nullptr);
    for (CScrollView* view : std::initializer_list<CScrollView*>{code, stack, variables, calls})
        GiveTheWholeArea(run, view);
    doc->ToggleBreakpoint(4);
    run.Main().ExecuteCommand(cmd::kRun);
    QVERIFY(WaitState(doc, VMState::Paused));
    run.Main().ExecuteCommand(cmd::kRun); // the second call: the values have changed
    QVERIFY(WaitState(doc, VMState::Paused));
    Idle();
    bool readable = true;
    const std::pair<const char*, CScrollView*> windows[] = {
        {"code", code}, {"stack", stack}, {"variables", variables}, {"calls", calls}};
    for (const auto& [name, view] : windows) {
        const QImage image = Grab(view->viewport());
        const QList<CDrawnText> texts = DrawnTexts(view);
        QVERIFY2(!texts.isEmpty(), name);
        QSet<QRgb> backgrounds;
        for (const CDrawnText& text : texts) {
            // The small face of these windows has few pixels of the full colour: the colour
            // drawn is measured against the background painted behind it.
            const QColor background = InkIn(image, text.box).background;
            const double contrast = Contrast(text.colour, background);
            qInfo().noquote() << name << text.shown << text.colour.name() << "on"
                              << background.name() << contrast;
            if (contrast < kLeast) {
                qWarning().noquote() << name << text.shown << "is not readable";
                readable = false;
            }
            // Drawn at all, in that colour's neighbourhood.
            readable &= InkIn(image, text.box).contrast >= kLeast * 0.8;
            backgrounds.insert(background.rgb());
        }
        // The code window's marked row and the calls window's chosen one have a background
        // of their own.
        if (view == code || view == calls)
            QVERIFY2(backgrounds.size() >= 2, name);
    }
    QVERIFY(readable);
    doc->GetMachine().Stop();
}

KAVRO_GUI_TEST_MAIN(ReadablePaletteTest)
#include "ReadablePaletteTest.moc"
