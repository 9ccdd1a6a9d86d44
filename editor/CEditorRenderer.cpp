#include "CEditorRenderer.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "platform/FixedFont.h"
#include "platform/SysColor.h"
#include "text/CEditModel.h"

namespace {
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
} // namespace

void CEditorRenderer::SetUp() {
    font = CreateFixedPitchFont(QStringLiteral("Courier New Cyr"), kFontHeight);
    metrics = GetFontMetrics(font);
    backgroundBrush = CBrush::FromSysColor(SysColor::Window);
}

void CEditorRenderer::DrawArea(CDC& dc, const QRect& area, const CEditModel& model, int execLine) {
    const int lh = std::max(1, metrics.tmHeight);
    const int first = area.top() / lh;
    const int last = (area.top() + area.height()) / lh;
    DrawLines(dc, model, execLine, first, last);
    // Below the text.
    const int lineCount = model.GetBuffer().GetLineCount();
    if (last >= lineCount) {
        const QSize screen = dc.GetScreenSize();
        const int top = lineCount * lh;
        dc.FillRect(QRect(area.left(), top, std::max(screen.width(), area.width()),
                          std::max(screen.height(), area.bottom() + 1 - top)),
                    backgroundBrush);
    }
}

void CEditorRenderer::DrawLines(CDC& dc, const CEditModel& model, int execLine, int first,
                                int last) {
    const CLineBuffer& buffer = model.GetBuffer();
    const TextPos anchor = model.GetAnchor();
    const TextPos caret = model.GetCaret();
    last = std::min(last, buffer.GetLineCount() - 1);
    const int lh = metrics.tmHeight;
    const int cw = metrics.tmAveCharWidth;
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
        if (line == execLine) {
            if (painted)
                DrawExecLine(dc, lineText, line, window, kExecLineColour);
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

void CEditorRenderer::DrawExecLine(CDC& dc, const std::string& lineText, int line,
                                   QColor textColour, QColor backgroundColour) const {
    const int saved = dc.SaveDC();
    dc.SetTextColor(textColour);
    const QColor nearest = dc.GetNearestColor(backgroundColour);
    dc.SetBkColor(nearest);
    const CBrush brush(nearest);
    dc.SelectBrush(brush);
    const int lh = metrics.tmHeight;
    dc.TextOut(0, line * lh, lineText);
    const int x = static_cast<int>(lineText.size()) * metrics.tmAveCharWidth;
    dc.FillRect(
        QRect(x, line * lh, std::max(dc.GetScreenSize().width(), dc.GetClipBox().right() + 1), lh),
        brush);
    dc.RestoreDC(saved);
}

void CEditorRenderer::Print(QPrinter& printer, const CEditModel& model, int execLine) {
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    const int lh = std::max(1, metrics.tmHeight);
    // One pixel of the screen is a 96th of an inch on paper.
    const double scale = printer.resolution() / 96.0;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int pageWidth = static_cast<int>(page.width() / scale);
    const int linesPerPage = std::max(1, static_cast<int>(page.height() / scale) / lh);
    for (int first = 0; first < model.GetBuffer().GetLineCount(); first += linesPerPage) {
        if (first > 0)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -first * lh);
        const QRect area(0, first * lh, pageWidth, linesPerPage * lh);
        painter.setClipRect(area);
        CDC dc(painter, area, false, true);
        DrawLines(dc, model, execLine, first, first + linesPerPage - 1);
        painter.restore();
    }
}
