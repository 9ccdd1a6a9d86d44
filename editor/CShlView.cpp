#include "CShlView.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "document/CArchive.h"
#include "document/CCommandTable.h"
#include "document/CDocument.h"
#include "document/StandardCommands.h"
#include "platform/CClipboard.h"
#include "platform/FixedFont.h"

namespace {
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kFontHeight = 20;

const QColor kErrorColour(255, 0, 0);
const QColor kCommentColour(0, 175, 0);
const QColor kNumberColour(0, 0, 255);
const QColor kRepresentationColour(128, 128, 128);
const QColor kKeywordColour(207, 0, 207);
const QColor kOtherColour(0, 0, 0);
const QColor kExecLineColour(0, 160, 0);

// The colour of a token kind's text.
QColor TokenColour(TokenKind kind) {
    switch (kind) {
    case TokenKind::Comment: return kCommentColour;
    case TokenKind::IntegerConstant:
    case TokenKind::RealConstant: return kNumberColour;
    case TokenKind::ElementwiseConstant: return kRepresentationColour;
    default: return kind >= kFirstKeyword ? kKeywordColour : kOtherColour;
    }
}

int LineLength(const CLineBuffer& buffer, int line) {
    return static_cast<int>(buffer.GetLine(line).size());
}
} // namespace

CShlView::CShlView() {
    SetEraseBackground(false);
}

CShlView::~CShlView() = default;

// --- set-up and serialisation ----------------------------------------------------------------

void CShlView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    viewport()->setCursor(Qt::IBeamCursor);
    font = CreateFixedPitchFont(QStringLiteral("Courier New Cyr"), kFontHeight);
    textMetrics = GetFontMetrics(font);
    backgroundBrush = CBrush::FromSysColor(SysColor::Window);
    caret = anchor = TextPos{};
    UpdateScrollSizes();
    UpdateCaretPos();
    modifiedSinceCompile = true;
}

void CShlView::Serialize(CArchive& archive) {
    if (archive.IsLoading()) {
        buffer.ReadFrom(archive.Input());
        caret = anchor = TextPos{};
        Invalidate();
    } else {
        buffer.WriteTo(archive.Output());
    }
}

// --- caret and scrolling ---------------------------------------------------------------------

void CShlView::MoveCaret(int line, int column, bool extend) {
    const bool hadSelection = HasSelection();
    TextPos target;
    const int lastLine = buffer.GetLineCount() - 1;
    if (line < 0) {
        target = {0, 0};
    } else if (line > lastLine) {
        target = {lastLine, LineLength(buffer, lastLine)};
    } else {
        target = {line, std::clamp(column, 0, LineLength(buffer, line))};
    }
    if (target == caret)
        return;
    caret = target;
    if (!extend)
        anchor = target;
    ScrollToCaret();
    if (hadSelection || HasSelection())
        Invalidate();
    UpdateCaretPos();
}

void CShlView::ScrollToCaret() {
    const int lh = textMetrics.tmHeight;
    const int cw = textMetrics.tmAveCharWidth;
    if (lh <= 0 || cw <= 0)
        return;
    QPoint scroll = GetScrollPosition();
    const QRect client = GetClientRect();
    const int top = caret.line * lh;
    if (top < scroll.y())
        scroll.setY(top);
    if (top + lh > scroll.y() + client.height())
        scroll.setY(top + lh - client.height());
    const int left = caret.column * cw;
    if (left < scroll.x())
        scroll.setX(left);
    if (left + cw > scroll.x() + client.width())
        scroll.setX(left + cw - client.width());
    if (scroll != GetScrollPosition())
        ScrollToPosition(scroll);
}

void CShlView::UpdateCaretPos() {
    if (!hasFocus())
        return;
    const QPoint scroll = GetScrollPosition();
    SetCaretPos(QPoint(caret.column * textMetrics.tmAveCharWidth - scroll.x(),
                       caret.line * textMetrics.tmHeight - scroll.y()));
}

void CShlView::UpdateScrollSizes() {
    const int lh = std::max(1, textMetrics.tmHeight);
    const int cw = std::max(1, textMetrics.tmAveCharWidth);
    int longest = 0;
    for (int i = 0; i < buffer.GetLineCount(); ++i)
        longest = std::max(longest, LineLength(buffer, i));
    const QRect client = GetClientRect();
    SetScrollSizes(
        QSize((longest + 1) * cw, buffer.GetLineCount() * lh),
        QSize(std::max(cw, client.width() / cw * cw), std::max(lh, client.height() / lh * lh)),
        QSize(cw, lh));
}

void CShlView::OnSetFocus() {
    CreateSolidCaret(2, textMetrics.tmHeight);
    UpdateCaretPos();
    ShowCaret();
}

void CShlView::OnKillFocus() {
    HideCaret();
    DestroyCaret();
}

// --- editing ---------------------------------------------------------------------------------

std::string CShlView::GetSelectedText() const {
    return buffer.GetRangeText(std::min(anchor, caret), std::max(anchor, caret));
}

void CShlView::DeleteSelection() {
    const TextPos start = std::min(anchor, caret);
    buffer.RemoveRange(start, std::max(anchor, caret));
    Invalidate();
    MoveCaret(start.line, start.column, false);
    // The caret may already stand at the start: the anchor joins it all the same.
    anchor = caret;
}

void CShlView::MarkModified() {
    modifiedSinceCompile = true;
    if (CDocument* doc = GetDocument())
        doc->SetModifiedFlag(true);
}

void CShlView::AfterEdit() {
    UpdateScrollSizes();
    // The sizes grew after the caret moved: keep it in sight now that it can be scrolled to.
    ScrollToCaret();
    UpdateCaretPos();
    MarkModified();
    Invalidate();
}

bool CShlView::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const int lh = std::max(1, textMetrics.tmHeight);
    const int pageLines = GetClientRect().height() / lh;
    const int lineCount = buffer.GetLineCount();
    switch (key) {
    case Qt::Key_PageUp:
        MoveCaret(caret.line > pageLines ? caret.line - pageLines : 0, caret.column, shift);
        return true;
    case Qt::Key_PageDown:
        MoveCaret(caret.line + pageLines + 1 < lineCount ? caret.line + pageLines : lineCount - 1,
                  caret.column, shift);
        return true;
    case Qt::Key_End:
        if (ctrl)
            MoveCaret(lineCount - 1, LineLength(buffer, lineCount - 1), shift);
        else
            MoveCaret(caret.line, LineLength(buffer, caret.line), shift);
        return true;
    case Qt::Key_Home:
        if (ctrl)
            MoveCaret(0, 0, shift);
        else
            MoveCaret(caret.line, 0, shift);
        return true;
    case Qt::Key_Left:
        if (caret.column > 0)
            MoveCaret(caret.line, caret.column - 1, shift);
        else if (caret.line > 0)
            MoveCaret(caret.line - 1, LineLength(buffer, caret.line - 1), shift);
        return true;
    case Qt::Key_Right:
        if (caret.column < LineLength(buffer, caret.line))
            MoveCaret(caret.line, caret.column + 1, shift);
        else if (caret.line + 1 < lineCount)
            MoveCaret(caret.line + 1, 0, shift);
        return true;
    case Qt::Key_Up:
        if (caret.line > 0)
            MoveCaret(caret.line - 1, caret.column, shift);
        return true;
    case Qt::Key_Down:
        if (caret.line + 1 < lineCount)
            MoveCaret(caret.line + 1, caret.column, shift);
        return true;
    case Qt::Key_Delete:
        if (HasSelection())
            DeleteSelection();
        else if (caret.column < LineLength(buffer, caret.line))
            buffer.DeleteChars(caret.line, caret.column, 1);
        else if (caret.line + 1 < lineCount)
            buffer.JoinWithNext(caret.line);
        // Even when nothing was removed.
        AfterEdit();
        return true;
    default: return false;
    }
}

void CShlView::OnChar(int code) {
    if (HasSelection())
        DeleteSelection();
    switch (code) {
    case kBackspace:
        if (caret.column > 0) {
            buffer.DeleteChars(caret.line, caret.column - 1, 1);
            MoveCaret(caret.line, caret.column - 1, false);
        } else if (caret.line > 0) {
            const int joinedAt = LineLength(buffer, caret.line - 1);
            buffer.JoinWithNext(caret.line - 1);
            MoveCaret(caret.line - 1, joinedAt, false);
        }
        break;
    case kTab:
        buffer.InsertString(caret.line, caret.column, CLineBuffer::kTabSpaces);
        MoveCaret(caret.line, caret.column + int(CLineBuffer::kTabSpaces.size()), false);
        break;
    case kEnter: {
        buffer.SplitLine(caret.line, caret.column);
        // Only spaces count as indentation.
        const std::string& upper = buffer.GetLine(caret.line);
        const int indent = static_cast<int>(std::min(upper.find_first_not_of(' '), upper.size()));
        buffer.InsertString(caret.line + 1, 0, std::string(size_t(indent), ' '));
        MoveCaret(caret.line + 1, indent, false);
        break;
    }
    default:
        buffer.InsertChar(caret.line, caret.column, static_cast<char>(code));
        MoveCaret(caret.line, caret.column + 1, false);
        break;
    }
    AfterEdit();
}

// --- mouse -----------------------------------------------------------------------------------

TextPos CShlView::PointToPos(QPoint point) const {
    const QPoint scroll = GetScrollPosition();
    const int lh = std::max(1, textMetrics.tmHeight);
    const int cw = std::max(1, textMetrics.tmAveCharWidth);
    // Half a character: a click goes to the nearest boundary between two characters.
    return {(point.y() + scroll.y()) / lh, (point.x() + scroll.x() + cw / 2) / cw};
}

void CShlView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) {
    (void)modifiers;
    SetCapture();
    const TextPos at = PointToPos(point);
    MoveCaret(at.line, at.column, false);
}

void CShlView::OnMouseMove(Qt::MouseButtons buttons, QPoint point) {
    if (!(buttons & Qt::LeftButton))
        return;
    const TextPos at = PointToPos(point);
    MoveCaret(at.line, at.column, true);
}

void CShlView::OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) {
    (void)modifiers, (void)point;
    ReleaseCapture();
}

// --- clipboard and commands ------------------------------------------------------------------

void CShlView::OnEditCopy() {
    CClipboard::SetText(GetSelectedText());
}

void CShlView::OnEditCut() {
    const std::string text = GetSelectedText();
    DeleteSelection();
    CClipboard::SetText(text);
    AfterEdit();
}

void CShlView::OnEditPaste() {
    const std::optional<std::string> text = CClipboard::GetText();
    if (!text)
        return;
    DeleteSelection();
    int line = caret.line;
    int column = caret.column;
    buffer.InsertText(line, column, text->c_str());
    UpdateScrollSizes();
    Invalidate();
    MarkModified();
    MoveCaret(line, column, false);
}

void CShlView::OnEditSelectAll() {
    const int last = buffer.GetLineCount() - 1;
    anchor = caret = TextPos{last, LineLength(buffer, last)};
    MoveCaret(0, 0, true);
}

namespace {
// Always enabled in an editor.
constexpr CCommandRow<CShlView> kEditCommands[] = {
    {cmd::kEditCut, &CShlView::OnEditCut, nullptr},
    {cmd::kEditCopy, &CShlView::OnEditCopy, nullptr},
    {cmd::kEditPaste, &CShlView::OnEditPaste, nullptr},
    {cmd::kEditSelectAll, &CShlView::OnEditSelectAll, nullptr},
};
} // namespace

bool CShlView::OnCommand(int id) {
    return OnCommandFrom(kEditCommands, *this, id);
}

bool CShlView::OnUpdateCommand(CCmdUI& ui) {
    return OnUpdateCommandFrom(kEditCommands, *this, ui);
}

// --- drawing ---------------------------------------------------------------------------------

void CShlView::OnDraw(CDC& dc) {
    const int lh = std::max(1, textMetrics.tmHeight);
    const QRect area =
        dc.IsPaintRequest() ? dc.GetClipBox() : GetClientRect().translated(GetScrollPosition());
    const int first = area.top() / lh;
    const int last = (area.top() + area.height()) / lh;
    DrawLines(dc, first, last);
    // Below the text.
    const int lineCount = buffer.GetLineCount();
    if (last >= lineCount) {
        const QSize screen = dc.GetScreenSize();
        const int top = lineCount * lh;
        dc.FillRect(QRect(area.left(), top, std::max(screen.width(), area.width()),
                          std::max(screen.height(), area.bottom() + 1 - top)),
                    backgroundBrush);
    }
}

void CShlView::DrawLines(CDC& dc, int first, int last) {
    const int marker = GetExecLine();
    last = std::min(last, buffer.GetLineCount() - 1);
    const int lh = textMetrics.tmHeight;
    const int cw = textMetrics.tmAveCharWidth;
    // The caret is drawn over the text by the platform afterwards; it needs no hiding here.
    dc.SelectFont(font);
    dc.SelectBrush(backgroundBrush);
    const QColor window = backgroundBrush.GetColor();
    const QColor highlight = GetSysColor(SysColor::Highlight);
    const QColor highlightText = GetSysColor(SysColor::HighlightText);
    const QRect clip = dc.GetClipBox();
    const int fillWidth = std::max(dc.GetScreenSize().width(), clip.right() + 1);

    // The whole text, scanned from its start; lines before `first` are scanned, not painted.
    const int startLine = colouring.Start(buffer, first);
    size_t pos = colouring.StartOffset();
    for (int line = startLine; line <= last; ++line) {
        colouring.AtLineStart(line, pos);
        const std::string& lineText = buffer.GetLine(line);
        const int length = static_cast<int>(lineText.size());
        const bool painted = line >= first;
        if (line == marker) {
            if (painted)
                DrawExecLine(dc, line, window, kExecLineColour);
            pos += size_t(length); // the scanner is not advanced for it
        } else {
            int col = 0;
            while (col < length) {
                while (!colouring.Error() && colouring.TokenEnd() <= pos)
                    colouring.Advance();
                int segment = length - col;
                if (anchor.line == line && anchor.column > col)
                    segment = std::min(segment, anchor.column - col);
                if (caret.line == line && caret.column > col)
                    segment = std::min(segment, caret.column - col);
                if (!colouring.Error())
                    segment = std::min(segment, static_cast<int>(colouring.TokenEnd() - pos));
                if (painted) {
                    const TextPos here{line, col};
                    if ((anchor <= here) != (caret <= here)) {
                        dc.SetTextColor(highlightText);
                        dc.SetBkColor(highlight);
                    } else {
                        dc.SetTextColor(colouring.Error() ? kErrorColour
                                                          : TokenColour(colouring.Kind()));
                        dc.SetBkColor(window);
                    }
                    dc.TextOut(col * cw, line * lh,
                               std::string_view(lineText).substr(size_t(col), size_t(segment)));
                }
                pos += size_t(segment);
                col += segment;
            }
            if (painted)
                dc.FillRect(QRect(length * cw, line * lh, fillWidth, lh), backgroundBrush);
        }
        pos += CLineBuffer::kLineEnd.size(); // the line end GetText put after the line
    }
}

void CShlView::DrawExecLine(CDC& dc, int line, QColor textColour, QColor backgroundColour) {
    const int saved = dc.SaveDC();
    dc.SetTextColor(textColour);
    const QColor nearest = dc.GetNearestColor(backgroundColour);
    dc.SetBkColor(nearest);
    const CBrush brush(nearest);
    dc.SelectBrush(brush);
    const std::string& lineText = buffer.GetLine(line);
    const int lh = textMetrics.tmHeight;
    dc.TextOut(0, line * lh, lineText);
    const int x = static_cast<int>(lineText.size()) * textMetrics.tmAveCharWidth;
    dc.FillRect(
        QRect(x, line * lh, std::max(dc.GetScreenSize().width(), dc.GetClipBox().right() + 1), lh),
        brush);
    dc.RestoreDC(saved);
}

// --- printing --------------------------------------------------------------------------------

void CShlView::OnPrint(QPrinter& printer) {
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    const int lh = std::max(1, textMetrics.tmHeight);
    // One pixel of the screen is a 96th of an inch on paper.
    const double scale = printer.resolution() / 96.0;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int pageWidth = static_cast<int>(page.width() / scale);
    const int linesPerPage = std::max(1, static_cast<int>(page.height() / scale) / lh);
    for (int first = 0; first < buffer.GetLineCount(); first += linesPerPage) {
        if (first > 0)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -first * lh);
        const QRect area(0, first * lh, pageWidth, linesPerPage * lh);
        painter.setClipRect(area);
        CDC dc(painter, area, false, true);
        DrawLines(dc, first, first + linesPerPage - 1);
        painter.restore();
    }
}
