// The contrast of everything the IDE draws for reading, measured on its grabbed pixels under the
// theme in force: each token of the editor, the selection, the paused line, the line numbers and
// the breakpoints, the terminal's text and selection, the rows of the code, stack, variables and
// calls windows, the toolbar's and the windows' pictures against the toolbar, and the tick of a
// checked menu item. Shared by the themes' test and the table of bench/theme-contrast.
#pragma once

#include <QHash>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "app/CCallsView.h"
#include "app/CVMCodeView.h"
#include "app/CVMStackView.h"
#include "app/CVariablesView.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "editor/CLineNumberMargin.h"
#include "platform/Theme.h"
#include "platform/ThemedIcon.h"

namespace probe {

// Relative luminance and contrast ratio as the Web Content Accessibility Guidelines define them.
inline double Luminance(QColor c) {
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

inline double Contrast(QColor a, QColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a rectangle of the image shows: the colour most of it has, and the one of its pixels
// that stands out from it most.
struct CInk {
    QColor background;
    QColor ink;
    double contrast = 1;
};

inline CInk InkIn(const QImage& image, const QRect& rect) {
    const QRect inside = rect.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    CInk result{QColor(background), QColor(background), 1.0};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double c = Contrast(QColor(it.key()), QColor(background)); c > result.contrast)
            result = {QColor(background), QColor(it.key()), c};
    return result;
}

// A picture's outline against what it stands on (the commonest colour around it): how its
// shape stands out. Each pixel of the shape's edge counts with the strongest of the shape's
// pixels within one pixel of it, as antialiasing blends the very edge into the background; three
// quarters of the edge must reach the measure (its lower quartile).
inline CInk OutlineIn(const QImage& image, const QRect& rect) {
    const QRect inside = rect.intersected(image.rect());
    const QColor background = InkIn(image, image.rect()).background;
    const auto isBackground = [&](int x, int y) {
        return !image.rect().contains(x, y) || Contrast(image.pixelColor(x, y), background) < 1.1;
    };
    std::vector<std::pair<double, QRgb>> edge;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (isBackground(x, y) || !(isBackground(x - 1, y) || isBackground(x + 1, y) ||
                                        isBackground(x, y - 1) || isBackground(x, y + 1)))
                continue;
            std::pair<double, QRgb> strongest{1.0, image.pixel(x, y)};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (!isBackground(x + dx, y + dy))
                        strongest = std::max(
                            strongest, {Contrast(image.pixelColor(x + dx, y + dy), background),
                                        image.pixel(x + dx, y + dy)});
            edge.push_back(strongest);
        }
    if (edge.empty())
        return {background, background, 1.0};
    std::sort(edge.begin(), edge.end());
    const auto& quartile = edge[edge.size() / 4];
    return {background, QColor(quartile.second), quartile.first};
}

enum class Kind { Text, Picture, Check };

struct CMeasure {
    std::string what;
    Kind kind;
    CInk ink;
};

inline QImage Grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The cells of columns first..last of a line of the editor, in client coordinates.
inline QRect Cells(const CKavroView* view, int line, int first, int last) {
    const QPoint scroll = view->GetScrollPosition();
    return QRect(first * view->GetCharWidth() - scroll.x(),
                 line * view->GetLineHeight() - scroll.y(),
                 (last - first + 1) * view->GetCharWidth(), view->GetLineHeight());
}

inline const char* const kDebugged = "программа\n"                  // 0
                                     "ф32 s := 0;\n"                // 1
                                     "процедура f = проц (ф32 n)\n" // 2
                                     "начало\n"                     // 3
                                     "    s := s + n\n"             // 4
                                     "конец;\n"                     // 5
                                     "f(2);\n"                      // 6
                                     "f(3);\n"                      // 7
                                     "печать(s)\n"                  // 8
                                     "конец";                       // 9

// The texts a view draws, each one's box in client coordinates, from its device context's record.
inline std::vector<std::pair<std::string, QRect>> TextBoxes(CScrollView* view) {
    const QFontMetrics metrics(view->font());
    const QPoint scroll = view->GetScrollPosition();
    std::vector<std::pair<std::string, QRect>> boxes;
    for (const CTextOutRecord& record : guitest::Drawn(view)) {
        const QString shown = DisplayText(record.text);
        if (shown.trimmed().isEmpty())
            continue;
        boxes.emplace_back(record.text,
                           QRect(QPoint(record.x, record.y) - scroll,
                                 QSize(metrics.horizontalAdvance(shown), metrics.height())));
    }
    return boxes;
}

// The drawn text that stands out least from its background: what a reader of the window meets
// at worst; only on the row `row` when it is not -1, or on every other one when `others`.
inline CInk LeastOfTexts(CRowListView* view, int row = -1, bool others = false) {
    const QImage image = Grab(view->viewport());
    CInk least{Qt::white, Qt::black, 1e9};
    for (const auto& [text, box] : TextBoxes(view)) {
        const int at = (box.top() + view->GetScrollPosition().y()) / view->RowHeight();
        if (row >= 0 && (at == row) == others)
            continue;
        if (!image.rect().contains(box))
            continue; // beyond the window's edge: not shown

        const CInk ink = InkIn(image, box);
        if (ink.contrast < least.contrast)
            least = ink;
    }
    return least;
}

inline void MeasureEditorTokens(guitest::CRunningApp& run, std::vector<CMeasure>& out) {
    CKavroView* view = run.ActiveEditor();
    guitest::SetLines(view,
                      guitest::Utf8Lines({"программа % начало", "    ф32 абв := 12, в := 1.5;",
                                          "    абв := \"101\";", "    абв := \"abc;", "конец"}));
    view->MoveCaret(2, 4, false);
    view->MoveCaret(2, 7, true);
    view->clearFocus();
    view->DestroyCaret();
    const QImage image = Grab(view->viewport());
    const struct {
        const char* what;
        int line, first, last;
    } cells[] = {
        {"ключевые слова", 0, 0, 8},
        {"комментарии", 0, 10, 17},
        {"имена", 1, 8, 10},
        {"целые числа", 1, 15, 16},
        {"вещественные числа", 1, 24, 26},
        {"представления", 2, 11, 15},
        {"выделение", 2, 4, 6},
        {"после ошибки", 3, 11, 15},
    };
    for (const auto& cell : cells)
        out.push_back(
            {cell.what, Kind::Text, InkIn(image, Cells(view, cell.line, cell.first, cell.last))});
}

inline void MeasureDebugging(guitest::CRunningApp& run, std::vector<CMeasure>& out) {
    CKavroView* view = run.ActiveEditor();
    CKavroDoc* doc = run.ActiveDoc();
    guitest::SetProgram(view, QString::fromUtf8(kDebugged));
    auto* code = guitest::OpenWindow<CVMCodeView>(run, doc, cmd::kCodeWindow);
    auto* stack = guitest::OpenWindow<CVMStackView>(run, doc, cmd::kStackWindow);
    auto* variables = guitest::OpenWindow<CVariablesView>(run, doc, cmd::kVariablesWindow);
    auto* calls = guitest::OpenWindow<CCallsView>(run, doc, cmd::kCallsWindow);
    // Each window wide enough to show all its columns.
    for (CScrollView* window : std::initializer_list<CScrollView*>{code, stack, variables, calls})
        window->GetParentFrame()->resize(760, 320);
    doc->ToggleBreakpoint(4);
    doc->ToggleBreakpoint(8);
    run.Main().ExecuteCommand(cmd::kRun);
    guitest::WaitState(doc, VMState::Paused);
    run.Main().ExecuteCommand(cmd::kRun); // the second call: values have changed
    guitest::WaitState(doc, VMState::Paused);
    guitest::Idle();
    view->clearFocus();
    view->DestroyCaret();
    const QImage text = Grab(view->viewport());
    const QImage margin = Grab(view->GetMargin());
    const int lh = view->GetLineHeight();
    const int sy = view->GetScrollPosition().y();
    const auto numbers = [&](int line) {
        return QRect(lh, line * lh - sy, view->GetMargin()->width() - lh, lh);
    };
    const auto mark = [&](int line) { return QRect(0, line * lh - sy, lh, lh); };
    out.push_back({"строка остановки", Kind::Text, InkIn(text, Cells(view, 4, 4, 13))});
    out.push_back({"номера строк", Kind::Text, InkIn(margin, numbers(0))});
    out.push_back({"номер строки остановки", Kind::Text, InkIn(margin, numbers(4))});
    out.push_back({"точка останова", Kind::Text, InkIn(margin, mark(8))});
    out.push_back({"точка останова на строке остановки", Kind::Text, InkIn(margin, mark(4))});

    const int pc = [&] {
        CVirtualMachine::CViewLock lock(doc->GetMachine());
        return doc->GetMachine().GetPc();
    }();
    code->clearFocus();
    out.push_back({"окно кодов", Kind::Text, LeastOfTexts(code, pc, true)});
    out.push_back({"окно кодов: следующая команда", Kind::Text, LeastOfTexts(code, pc)});
    out.push_back({"окно стека", Kind::Text, LeastOfTexts(stack)});
    out.push_back({"окно переменных", Kind::Text, LeastOfTexts(variables)});
    out.push_back({"окно вызовов", Kind::Text, LeastOfTexts(calls)});
    doc->GetMachine().Stop();
    guitest::WaitState(doc, VMState::Stopped);
}

inline void MeasureTerminal(guitest::CRunningApp& run, std::vector<CMeasure>& out) {
    if (run.Main().GetTerminalFrame()->isHidden())
        run.Main().ExecuteCommand(cmd::kTerminal);
    CTerminalView* terminal = guitest::TerminalView(run);
    guitest::Idle();
    const TextMetrics& tm = terminal->GetMetrics();
    const QRect firstLine(0, -terminal->GetScrollPosition().y(), 8 * tm.tmAveCharWidth,
                          tm.tmHeight);
    terminal->clearFocus();
    out.push_back({"терминал", Kind::Text, InkIn(Grab(terminal->viewport()), firstLine)});
    // The separator line before a run, dimmer than the text.
    const int separator = run.App().GetTerminal().ReadLines([](const CTerminalHistory& lines) {
        for (size_t i = lines.size(); i-- > 0;)
            if (lines.IsSeparator(i))
                return int(i);
        return -1;
    });
    if (separator >= 0) {
        const QRect row(0, separator * tm.tmHeight - terminal->GetScrollPosition().y(),
                        12 * tm.tmAveCharWidth, tm.tmHeight);
        out.push_back({"разделитель запусков в терминале", Kind::Text,
                       InkIn(Grab(terminal->viewport()), row)});
    }
    // The first characters selected with the mouse.
    QTest::mousePress(terminal->viewport(), Qt::LeftButton, Qt::NoModifier, firstLine.topLeft());
    QTest::mouseMove(terminal->viewport(), QPoint(firstLine.right(), firstLine.center().y()));
    QTest::mouseRelease(terminal->viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(firstLine.right(), firstLine.center().y()));
    out.push_back({"выделение в терминале", Kind::Text,
                   InkIn(Grab(terminal->viewport()),
                         firstLine.adjusted(tm.tmAveCharWidth, 0, -tm.tmAveCharWidth, 0))});
}

// Every enabled button of the toolbar, and the windows' pictures drawn on the toolbar.
inline void MeasurePictures(guitest::CRunningApp& run, std::vector<CMeasure>& out) {
    QToolBar* bar = run.Main().GetToolBar();
    run.Main().OnIdleUpdate();
    CInk least{Qt::white, Qt::black, 1e9};
    std::string leastName;
    for (QAction* action : bar->actions()) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        if (button == nullptr || !action->isEnabled() || action->isChecked())
            continue;
        const QImage image = Grab(button);
        const CInk ink = OutlineIn(image, image.rect());
        if (ink.contrast < least.contrast) {
            least = ink;
            leastName = action->toolTip().toStdString();
        }
    }
    out.push_back(
        {"значки панели инструментов (наименьший: " + leastName + ")", Kind::Picture, least});
    const QColor toolbar = bar->palette().color(QPalette::Window);
    CInk windows{Qt::white, Qt::black, 1e9};
    for (const char* path : {":/icons/program-window.svg", ":/icons/terminal-window.svg"}) {
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(toolbar);
        QPainter painter(&image);
        ThemedIcon(QString::fromLatin1(path)).paint(&painter, QRect(4, 4, 16, 16));
        painter.end();
        const CInk ink = OutlineIn(image, QRect(4, 4, 16, 16));
        if (ink.contrast < windows.contrast)
            windows = ink;
    }
    out.push_back({"значки окон", Kind::Picture, windows});
}

// Вид → Оформление, open: the checked item's box against the unchecked ones'. The measure is the
// tick's contrast with the menu; a box the same with and without its tick would measure 1.
inline void MeasureMenuCheck(guitest::CRunningApp& run, std::vector<CMeasure>& out) {
    QMenu* view = run.Main().FindMenu(QString::fromUtf8("Вид"));
    QMenu* themes = nullptr;
    for (QAction* action : view->actions())
        if (action->menu() != nullptr &&
            action->text().remove(QLatin1Char('&')) == QString::fromUtf8("Оформление"))
            themes = action->menu();
    run.Main().UpdateMenu(themes);
    themes->popup(QPoint(0, 0));
    if (!QTest::qWaitForWindowExposed(themes))
        return;
    const QImage image = Grab(themes);
    if (qEnvironmentVariableIsSet("KAVRO_PROBE_DUMP"))
        image.save(QStringLiteral("/tmp/x/menu-%1.png").arg(int(CurrentTheme())));
    QAction* checked = nullptr;
    QAction* unchecked = nullptr;
    for (QAction* action : themes->actions())
        (action->isChecked() ? checked : unchecked) = action;
    const auto box = [&](QAction* action) {
        const QRect item = themes->actionGeometry(action);
        return QRect(item.left(), item.top(), item.height(), item.height());
    };
    // The tick: what stands out from the menu in the checked item's box and not in an
    // unchecked one's.
    const QRect on = box(checked);
    const QRect off = box(unchecked);
    const QColor menu = InkIn(image, on).background;
    CInk tick{menu, menu, 1.0};
    int tickPixels = 0;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x) {
            const QColor with = image.pixelColor(on.topLeft() + QPoint(x, y));
            const QColor without = image.pixelColor(off.topLeft() + QPoint(x, y));
            if (Contrast(with, menu) >= 3.0 && Contrast(without, menu) < 3.0) {
                ++tickPixels;
                if (Contrast(with, menu) > tick.contrast)
                    tick = {menu, with, Contrast(with, menu)};
            }
        }
    // Unmistakable: a tick of some size, not a speck.
    if (tickPixels < on.height())
        tick.contrast = 1.0;
    out.push_back({"отмеченный пункт меню", Kind::Check, tick});
    themes->hide();
}

// Вид → Окна → Терминал, an item with a picture, unchecked and checked: the checked one shows
// a tick that the unchecked one has not.
inline void MeasureMenuCheckWithPicture(guitest::CRunningApp& run, std::vector<CMeasure>& out) {
    QMenu* view = run.Main().FindMenu(QString::fromUtf8("Вид"));
    QMenu* windows = nullptr;
    for (QAction* action : view->actions())
        if (action->menu() != nullptr &&
            action->text().remove(QLatin1Char('&')) == QString::fromUtf8("Окна"))
            windows = action->menu();
    QAction* terminal = run.Main().GetCommandAction(cmd::kTerminal);
    const auto shot = [&] {
        run.Main().UpdateMenu(windows);
        windows->popup(QPoint(0, 0));
        (void)QTest::qWaitForWindowExposed(windows);
        QImage image = Grab(windows);
        windows->hide();
        return image;
    };
    const auto showTerminal = [&](bool shown) {
        if (run.Main().GetTerminalFrame()->isHidden() == shown)
            run.Main().ExecuteCommand(cmd::kTerminal);
    };
    showTerminal(false);
    const QImage off = shot();
    showTerminal(true);
    const QImage on = shot();
    const QRect item = windows->actionGeometry(terminal);
    const QRect box(item.left(), item.top(), item.height(), item.height());
    const QColor menu = InkIn(on, box).background;
    CInk tick{menu, menu, 1.0};
    int tickPixels = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (Contrast(on.pixelColor(x, y), menu) >= 3.0 &&
                Contrast(off.pixelColor(x, y), menu) < 3.0) {
                ++tickPixels;
                if (Contrast(on.pixelColor(x, y), menu) > tick.contrast)
                    tick = {menu, on.pixelColor(x, y), Contrast(on.pixelColor(x, y), menu)};
            }
    if (tickPixels < box.height())
        tick.contrast = 1.0;
    out.push_back({"отмеченный пункт меню со значком", Kind::Check, tick});
}

inline std::vector<CMeasure> MeasureAll(guitest::CRunningApp& run) {
    std::vector<CMeasure> out;
    MeasureEditorTokens(run, out);
    MeasureDebugging(run, out);
    MeasureTerminal(run, out);
    MeasurePictures(run, out);
    MeasureMenuCheck(run, out);
    MeasureMenuCheckWithPicture(run, out);
    return out;
}

} // namespace probe
