#include "CTerminalView.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Resources.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "editor/EditorWindows.h"
#include "platform/CClipboard.h"
#include "platform/CMDIChildWnd.h"
#include "platform/CQueuedCall.h"
#include "platform/FixedFont.h"
#include "platform/QtText.h"
#include "platform/ReadableColour.h"

namespace {
const QColor kText(196, 196, 196);
const QColor kBackground(0, 0, 0);
// The separator line before a run: dimmer than the text, with a thin rule to the right edge.
const QColor kSeparator(120, 120, 120);
// After a step back: what the program printed in later states, and the mark where it stands.
const QColor kLaterOutput(100, 100, 100);
const QColor kMarkColour(0, 200, 0);
constexpr int kMarkWidth = 2;

// Limits a value to what an int can hold: 3000000000 becomes 2147483647 instead of wrapping to a
// negative coordinate.
int ClampedCoordinate(int64_t value) {
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
}
} // namespace

// The view's end detaches the worker's update requests, so one arriving afterwards goes nowhere.
CTerminalView::CTerminalView() : poster(CQueuedCall::Make([this] { OnOutputUpdate(); })) {
    SetEraseBackground(false);
    TakeFont();
}

void CTerminalView::TakeFont() {
    const CFixedFontChoice choice = ChosenFixedFont();
    m_font = FixedFontOf(choice.family, std::max(1, Zoomed(choice.pixelSize)));
    m_tm = GetFontMetrics(m_font);
}

void CTerminalView::OnLookChanged() {
    TakeFont();
    if (HasCaret()) {
        DestroyCaret();
        CreateSolidCaret(m_tm.tmAveCharWidth, GetCaretHeight());
        ShowCaret();
    }
    const bool following = ShowsTheEnd();
    UpdateScrollExtent();
    if (following)
        ScrollToInput();
    PlaceCaret();
    Invalidate();
}

CTerminalView::~CTerminalView() {
    // Detached first, so a worker that is already inside the hook finds no view. The hook holds
    // its own share of the poster, which therefore outlives the view for as long as it is needed.
    poster->Detach();
    if (CTerminalDoc* doc = GetTerminalDoc())
        doc->SetOutputHook(nullptr);
}

CTerminalDoc* CTerminalView::GetTerminalDoc() const {
    return dynamic_cast<CTerminalDoc*>(GetDocument());
}

void CTerminalView::OnInitialUpdate() {
    // The hook first: output arriving while the first update measures is sure to come after it.
    if (CTerminalDoc* doc = GetTerminalDoc())
        doc->SetOutputHook([p = poster] { p->Request(); });
    CScrollView::OnInitialUpdate();
}

void CTerminalView::UpdateScrollExtent() {
    CTerminalDoc* doc = GetTerminalDoc();
    if (doc == nullptr)
        return;
    shown = doc->GetExtent();
    ++revision;
    SetScrollSizes(
        QSize(int(std::min<size_t>(shown.longest * size_t(m_tm.tmAveCharWidth), INT32_MAX)),
              int(std::min<size_t>(shown.lines * size_t(m_tm.tmHeight), INT32_MAX))));
}

void CTerminalView::PlaceCaret() {
    if (!hasFocus())
        return;
    CTerminalDoc* doc = GetTerminalDoc();
    if (doc == nullptr)
        return;
    const CTerminalHistory::CExtent extent = doc->GetExtent();
    const QPoint scroll = GetScrollPosition();
    // In 64 bits: a long last line or many lines times the font's size overflow an int.
    const int64_t x = int64_t(extent.lastLength) * m_tm.tmAveCharWidth - scroll.x();
    const int64_t y = int64_t(extent.lines) * m_tm.tmHeight - GetCaretHeight() - scroll.y();
    SetCaretPos(QPoint(ClampedCoordinate(x), ClampedCoordinate(y)));
}

void CTerminalView::OnUpdate(CView* sender, long hint) {
    (void)sender, (void)hint;
    // The extent comes first, since changing the scroll sizes may move the scroll position from
    // which the caret is placed.
    UpdateScrollExtent();
    PlaceCaret();
    Invalidate();
}

int64_t CTerminalView::LineHeight() const {
    return std::max(1, m_tm.tmHeight);
}

// With 100 lines of 16 pixels in a window 400 high the result is 1200. Ten such lines give -240,
// so callers limit it to 0 or compare it with the current position before scrolling.
int64_t CTerminalView::EndTop() const {
    return int64_t(shown.lines) * LineHeight() - GetClientRect().height();
}

bool CTerminalView::ShowsTheEnd() const {
    // Up to one line short of the end still counts: with an end at 1200 and 16-pixel lines, a
    // position of 1184 keeps following the output and 1183 does not.
    return GetScrollPosition().y() + LineHeight() >= EndTop();
}

void CTerminalView::ScrollToInput() {
    const int64_t cw = std::max(1, m_tm.tmAveCharWidth);
    const QRect client = GetClientRect();
    QPoint scroll = GetScrollPosition();
    scroll.setY(int(std::clamp<int64_t>(EndTop(), 0, INT32_MAX)));
    // The view moves sideways just when the caret's cell is not fully visible, and then puts it at
    // the right edge. After 100 characters of 8 pixels in a window 640 wide, the position becomes
    // 808 - 640 = 168.
    const int64_t caretX = int64_t(shown.lastLength) * cw;
    if (caretX < scroll.x() || caretX + cw > int64_t(scroll.x()) + client.width())
        scroll.setX(int(std::clamp<int64_t>(caretX + cw - client.width(), 0, INT32_MAX)));
    if (scroll != GetScrollPosition())
        ScrollToPosition(scroll);
}

void CTerminalView::OnOutputUpdate() {
    CTerminalDoc* doc = GetTerminalDoc();
    if (doc == nullptr || !doc->TakeOutputUpdate())
        return;
    ++outputRefreshes;
    const CTerminalHistory::CExtent before = shown;
    const bool following = ShowsTheEnd();
    UpdateScrollExtent();
    if (following) {
        // Down to the new end; sideways the view stays where it is.
        const int64_t top = EndTop();
        const QPoint scroll = GetScrollPosition();
        if (top > scroll.y())
            ScrollToPosition(QPoint(scroll.x(), int(std::min<int64_t>(top, INT32_MAX))));
    } else if (shown.droppedLines != before.droppedLines) {
        // The oldest lines went: the text the user scrolled to stays where it was on the screen.
        const int64_t moved = int64_t(shown.droppedLines - before.droppedLines) * LineHeight();
        const QPoint scroll = GetScrollPosition();
        ScrollToPosition(QPoint(scroll.x(), int(std::max<int64_t>(0, scroll.y() - moved))));
    }
    // With the oldest text gone every line moved up. Otherwise output only lengthened the line
    // that was last and added lines after it; the row above that line is repainted too: its
    // glyphs may reach up into it.
    const bool moved =
        shown.droppedLines != before.droppedLines || shown.droppedBytes != before.droppedBytes;
    const int64_t top = (int64_t(before.lines) - 2) * LineHeight() - GetScrollPosition().y();
    const QRect client = GetClientRect();
    if (moved || top <= client.top())
        Invalidate();
    else if (top <= client.bottom())
        InvalidateRect(
            QRect(client.left(), int(top), client.width(), client.bottom() + 1 - int(top)));
    TellOutput(before);
    OnInputWaitChanged();
}

void CTerminalView::TellOutput(const CTerminalHistory::CExtent& before) {
    CTerminalDoc* doc = GetTerminalDoc();
    if (doc == nullptr || !QAccessible::isActive() || shown.lines == 0)
        return;
    // A flood is not read whole: its last lines are what a listener can take in.
    constexpr size_t kToldLines = 20;
    constexpr size_t kToldCharacters = 4000;
    const bool sameStart = shown.droppedLines == before.droppedLines && before.lines > 0 &&
                           shown.lines >= before.lines;
    size_t line = sameStart ? before.lines - 1 : 0;
    size_t column = sameStart ? before.lastLength : 0;
    if (shown.lines - line > kToldLines) {
        line = shown.lines - kToldLines;
        column = 0;
    }
    const QString added = ToQt(doc->ReadLines([&](const CTerminalHistory& lines) {
        std::string text;
        for (size_t i = line; i < lines.size(); ++i) {
            const size_t from = i == line ? std::min(column, lines.Length(i)) : 0;
            if (i > line)
                text += '\n';
            text += lines.Piece(i, from, lines.Length(i) - from);
        }
        return text;
    }));
    accessible::TextAppended(this, added.right(qsizetype(kToldCharacters)));
}

void CTerminalView::OnInputWaitChanged() {
    const CTerminalDoc* doc = GetTerminalDoc();
    const bool waiting = doc != nullptr && doc->IsInputPending();
    if (waiting == toldWaiting)
        return;
    toldWaiting = waiting;
    accessible::NameChanged(this);
}

QString CTerminalView::AccessibleName() const {
    const CMDIChildWnd* frame = GetParentFrame();
    const QString title = frame != nullptr ? frame->windowTitle() : ToQt(res::kTerminalTitle);
    return toldWaiting ? title + QStringLiteral(": программа ждёт ввода строки") : title;
}

QString CTerminalView::AccessibleDescription() const {
    return toldWaiting ? QStringLiteral("Введите строку и нажмите Enter")
                       : QStringLiteral("Вывод программы");
}

int CTerminalView::AccessibleLineCount() const {
    return int(std::min<size_t>(shown.lines, INT32_MAX));
}

QString CTerminalView::AccessibleLine(int line) const {
    const CTerminalDoc* doc = GetTerminalDoc();
    if (doc == nullptr || line < 0)
        return {};
    return ToQt(doc->ReadLines([&](const CTerminalHistory& lines) {
        return size_t(line) < lines.size() ? lines[size_t(line)] : std::string();
    }));
}

TextPos CTerminalView::AccessibleCaret() const {
    if (shown.lines == 0)
        return {};
    return {int32_t(shown.lines - 1), int32_t(std::min<size_t>(shown.lastLength, INT32_MAX))};
}

TextPos CTerminalView::PosOf(const CPlace& place) const {
    if (place.line < shown.droppedLines)
        return {};
    return {int32_t(std::min<uint64_t>(place.line - shown.droppedLines, INT32_MAX)),
            int32_t(std::min<size_t>(place.column, INT32_MAX))};
}

TextPos CTerminalView::AccessibleAnchor() const {
    // The selection made with the mouse, from its anchor to its end; else none.
    return HasSelection() ? PosOf(anchor) : AccessibleCaret();
}

QRect CTerminalView::AccessibleCellOnScreen(TextPos pos) const {
    const QPoint scroll = GetScrollPosition();
    const QPoint topLeft(ClampedCoordinate(int64_t(pos.column) * m_tm.tmAveCharWidth - scroll.x()),
                         ClampedCoordinate(int64_t(pos.line) * LineHeight() - scroll.y()));
    return QRect(viewport()->mapToGlobal(topLeft), QSize(m_tm.tmAveCharWidth, int(LineHeight())));
}

TextPos CTerminalView::AccessiblePlaceAt(QPoint screenPoint) const {
    return PosOf(PlaceAt(viewport()->mapFromGlobal(screenPoint)));
}

void CTerminalView::OnDraw(CDC& dc) {
    CTerminalDoc* doc = GetTerminalDoc();
    if (doc == nullptr)
        return;
    dc.SelectFont(m_font);
    dc.SelectBrush(CBrush(kBackground));
    dc.SetTextColor(kText);
    dc.SetBkColor(kBackground);
    const int lh = std::max(1, m_tm.tmHeight);
    const int cw = std::max(1, m_tm.tmAveCharWidth);
    const QRect area = dc.GetClipBox();

    // Only what the area shows is copied, under the document's lock, and drawn after it: a
    // neighbouring character on each side keeps the glyphs that reach into the area.
    struct CVisibleLine {
        int index;
        size_t length;
        std::string piece;
        bool separator;
    };
    const int firstColumn = std::max(0, area.left() / cw - 1);
    const int lastColumn = std::max(firstColumn, (area.right() + 1) / cw + 2);
    std::vector<CVisibleLine> visible;
    uint64_t dropped = 0;
    const size_t count = doc->ReadLines([&](const CTerminalHistory& lines) {
        dropped = lines.GetExtent().droppedLines;
        const int first = std::max(0, area.top() / lh);
        const int last = std::min<int64_t>(int64_t(lines.size()) - 1, area.bottom() / lh);
        for (int i = first; i <= last; ++i)
            visible.push_back(
                {i, lines.Length(size_t(i)),
                 lines.Piece(size_t(i), size_t(firstColumn), size_t(lastColumn - firstColumn)),
                 lines.IsSeparator(size_t(i))});
        return lines.size();
    });

    const QSize screen = dc.GetScreenSize();
    const CPlace from = std::min(anchor, end);
    const CPlace to = std::max(anchor, end);
    for (const CVisibleLine& line : visible) {
        const int y = line.index * lh;
        const int x = int(std::min<size_t>(line.length, INT32_MAX / cw)) * cw;
        if (line.separator)
            DrawSeparator(dc, line.piece, firstColumn * cw, y, x,
                          std::max(screen.width(), area.right() + 1));
        else
            dc.TextOut(firstColumn * cw, y, line.piece);
        const uint64_t absolute = dropped + uint64_t(line.index);
        if (const std::optional<CTerminalMark>& mark = doc->GetProgramMark())
            DrawProgramMark(dc, *mark, absolute, line.piece, line.length, firstColumn, y);
        // The selected part of the piece, drawn over it in inverted colours.
        if (from != to && from.line <= absolute && absolute <= to.line) {
            const size_t start = absolute == from.line ? from.column : 0;
            const size_t stop = absolute == to.line ? to.column : line.length + 1;
            const size_t a = std::max(start, size_t(firstColumn));
            const size_t b = std::min(stop, size_t(firstColumn) + line.piece.size());
            if (a < b) {
                const int saved = dc.SaveDC();
                dc.SetTextColor(kBackground);
                dc.SetBkColor(kText);
                dc.TextOut(int(a) * cw, y,
                           std::string_view(line.piece).substr(a - firstColumn, b - a));
                dc.RestoreDC(saved);
            }
        }
        if (!line.separator)
            dc.FillRect(QRect(x, y, std::max(screen.width(), area.right() + 1 - x), lh));
    }
    const int bottom = int(std::min<size_t>(count, INT32_MAX / lh)) * lh;
    dc.FillRect(QRect(std::min(0, area.left()), bottom, std::max(screen.width(), area.right() + 1),
                      std::max(screen.height(), area.bottom() + 1 - bottom)));
}

void CTerminalView::DrawProgramMark(CDC& dc, const CTerminalMark& mark, uint64_t line,
                                    std::string_view piece, size_t length, int firstColumn, int y) {
    if (line < mark.from.line || line > mark.to.line)
        return;
    const int lh = std::max(1, m_tm.tmHeight);
    const int cw = std::max(1, m_tm.tmAveCharWidth);
    const size_t start = line == mark.from.line ? mark.from.column : 0;
    const size_t stop = line == mark.to.line ? mark.to.column : length;
    const size_t a = std::max(start, size_t(firstColumn));
    const size_t b = std::min(stop, size_t(firstColumn) + piece.size());
    const int saved = dc.SaveDC();
    if (a < b) {
        dc.SetTextColor(kLaterOutput);
        dc.TextOut(int(a) * cw, y, piece.substr(a - size_t(firstColumn), b - a));
    }
    if (line == mark.from.line)
        dc.FillRect(QRect(int(std::min<size_t>(start, INT32_MAX / cw)) * cw, y, kMarkWidth, lh),
                    CBrush(kMarkColour));
    dc.RestoreDC(saved);
}

void CTerminalView::DrawSeparator(CDC& dc, std::string_view piece, int x, int y, int textEnd,
                                  int right) {
    const int lh = std::max(1, m_tm.tmHeight);
    const int saved = dc.SaveDC();
    // Dimmer than the text; the program's own themes hold it to their contrast too.
    const QColor ink =
        ThemeKeepsDesignedColours() ? kSeparator : Separated(kSeparator, kBackground);
    dc.SetTextColor(ink);
    dc.TextOut(x, y, piece);
    dc.FillRect(QRect(textEnd, y, std::max(0, right - textEnd), lh));
    const int cw = std::max(1, m_tm.tmAveCharWidth);
    dc.FillRect(QRect(textEnd + cw / 2, y + lh / 2, std::max(0, right - textEnd - cw / 2), 1),
                CBrush(ink));
    dc.RestoreDC(saved);
}

void CTerminalView::OnChar(int code) {
    if (CTerminalDoc* doc = GetTerminalDoc()) {
        doc->InputCharacter(code);
        ScrollToInput(); // typing goes to the input line, wherever the user had scrolled
        OnInputWaitChanged();
    }
}

const CCommandRow<CTerminalView> CTerminalView::kCommands[] = {
    {cmd::kEditCopy, &CTerminalView::OnEditCopy, &CTerminalView::OnUpdateCopy},
    {cmd::kEditPaste, &CTerminalView::OnEditPaste, nullptr},
};

bool CTerminalView::OnCommand(int id) {
    return OnCommandFrom(kCommands, *this, id);
}

bool CTerminalView::OnUpdateCommand(CCmdUI& ui) {
    return OnUpdateCommandFrom(kCommands, *this, ui);
}

void CTerminalView::OnUpdateCopy(CCmdUI& ui) const {
    ui.Enable(HasSelection());
}

void CTerminalView::OnEditCopy() {
    if (HasSelection())
        CClipboard::SetText(GetSelectedText());
}

void CTerminalView::OnEditPaste() {
    CTerminalDoc* doc = GetTerminalDoc();
    size_t replaced = 0;
    const std::optional<std::string> text = CClipboard::GetText(&replaced);
    if (doc == nullptr || !text)
        return;
    doc->InputText(*text);
    ScrollToInput();
    ShowStatusMessage(this, CClipboard::ReplacedMessage(replaced));
}

std::string CTerminalView::GetSelectedText() const {
    const CTerminalDoc* doc = GetTerminalDoc();
    if (doc == nullptr || !HasSelection())
        return {};
    const CPlace from = std::min(anchor, end);
    const CPlace to = std::max(anchor, end);
    return doc->ReadLines([&](const CTerminalHistory& lines) {
        const uint64_t dropped = lines.GetExtent().droppedLines;
        std::string text;
        // Lines dropped since the selection was made are no longer there to copy.
        for (uint64_t line = std::max(from.line, dropped); line <= to.line; ++line) {
            const size_t index = size_t(line - dropped);
            if (index >= lines.size())
                break;
            const size_t length = lines.Length(index);
            // A selection can reach beyond a line's text, so both columns are limited to its
            // length: columns 10 to 14 of a 6-character line both become 6 and add nothing.
            const size_t start = line == from.line ? std::min(from.column, length) : 0;
            const size_t stop = line == to.line ? std::min(to.column, length) : length;
            if (line > std::max(from.line, dropped))
                text += "\r\n";
            text += lines.Piece(index, start, stop > start ? stop - start : 0);
        }
        return text;
    });
}

CTerminalView::CPlace CTerminalView::PlaceAt(QPoint point) const {
    const QPoint scroll = GetScrollPosition();
    const int64_t lh = LineHeight();
    const int64_t cw = std::max(1, m_tm.tmAveCharWidth);
    const int64_t line = std::clamp<int64_t>((int64_t(point.y()) + scroll.y()) / lh, 0,
                                             std::max<int64_t>(0, int64_t(shown.lines) - 1));
    // Half a character is added so that the nearer boundary between characters is chosen: with
    // 8-pixel characters, x = 11 gives column 1 and x = 13 gives column 2.
    const int64_t column = std::max<int64_t>(0, (int64_t(point.x()) + scroll.x() + cw / 2) / cw);
    return {shown.droppedLines + uint64_t(line), size_t(column)};
}

void CTerminalView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) {
    // Mouse moves keep arriving while the button is held outside the window, until OnLButtonUp
    // releases the capture.
    SetCapture();
    end = PlaceAt(point);
    // With Shift the old anchor stays and the selection is extended. A plain click makes both ends
    // equal, which clears the selection.
    if (!(modifiers & Qt::ShiftModifier))
        anchor = end;
    Invalidate();
}

void CTerminalView::OnMouseMove(Qt::MouseButtons buttons, QPoint point) {
    if (!(buttons & Qt::LeftButton))
        return;
    const CPlace now = PlaceAt(point);
    // Moves within the same character position change nothing and cause no repaint.
    if (now != end) {
        end = now;
        Invalidate();
    }
}

void CTerminalView::OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) {
    (void)modifiers, (void)point;
    ReleaseCapture();
}

void CTerminalView::OnSetFocus() {
    CreateSolidCaret(m_tm.tmAveCharWidth, GetCaretHeight());
    PlaceCaret();
    ShowCaret();
}

void CTerminalView::OnKillFocus() {
    DestroyCaret();
}
