#include "CEditorRenderer.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "CPrintedPages.h"
#include "platform/FixedFont.h"
#include "text/CEditModel.h"

namespace {
// The screen: every run in place, with an opaque background, and each line's row filled to the
// right edge of what is painted.
class CScreenSink : public CEditorRenderer::CRunSink {
public:
    // fillWidth is a width that LineEnd starts at the text's end, so the fill may run past the
    // right edge. QRect's right() is the last pixel inside, hence the 1: a clip box from 0 to 799
    // needs 800.
    CScreenSink(CDC& dc, const TextMetrics& metrics)
        : dc(dc), lh(metrics.tmHeight), cw(metrics.tmAveCharWidth),
          fillWidth(std::max(dc.GetScreenSize().width(), dc.GetClipBox().right() + 1)) {}

    void Run(int line, int column, std::string_view text, QColor ink, QColor paper) override {
        dc.SetTextColor(ink);
        dc.SetBkColor(paper);
        // One byte is one character of a fixed pitch, so the column alone gives x: with cw 10,
        // column 4 starts at 40.
        dc.TextOut(column * cw, line * lh, text);
    }
    void LineEnd(int line, int length, QColor paper) override {
        dc.FillRect(QRect(length * cw, line * lh, fillWidth, lh), CBrush(paper));
    }

private:
    CDC& dc;
    int lh;
    int cw;
    int fillWidth;
};
} // namespace

void CEditorRenderer::SetUp(int zoomPercent) {
    const CFixedFontChoice choice = ChosenFixedFont();
    paperFont = FixedFontOf(choice.family, choice.pixelSize);
    paperMetrics = GetFontMetrics(paperFont);
    font = FixedFontOf(choice.family,
                       std::max(1, int(std::lround(choice.pixelSize * zoomPercent / 100.0))));
    metrics = GetFontMetrics(font);
}

CColumnRange CEditorRenderer::ColumnsOf(const QRect& area) const {
    // A column more on either side: a glyph may reach a little into its neighbours' cells.
    const int cw = std::max(1, metrics.tmAveCharWidth);
    return {std::max(0, area.left() / cw - 1), std::max(0, area.right() / cw + 1)};
}

void CEditorRenderer::DrawArea(CDC& dc, const QRect& area, const CEditModel& model, int execLine) {
    // Before SetUp the height is zero; 1 keeps the divisions below defined.
    const int lh = std::max(1, metrics.tmHeight);
    const int first = area.top() / lh;
    // The row of the first pixel under the area: with lh 20, an area from 30 and 50 high gives
    // rows 1 to 4, though row 4 begins at 80, just past its last pixel.
    const int last = (area.top() + area.height()) / lh;
    DrawLines(dc, model, execLine, first, last);
    // Below the text.
    const int lineCount = model.GetBuffer().GetLineCount();
    if (last >= lineCount) {
        const QSize screen = dc.GetScreenSize();
        const int top = lineCount * lh;
        dc.FillRect(QRect(area.left(), top, std::max(screen.width(), area.width()),
                          std::max(screen.height(), area.bottom() + 1 - top)),
                    CBrush(CEditorColours::ForScreen().window));
    }
}

void CEditorRenderer::DrawLines(CDC& dc, const CEditModel& model, int execLine, int first,
                                int last) {
    // The caret is drawn over the text by the platform afterwards; it needs no hiding here.
    const CEditorColours colours = CEditorColours::ForScreen();
    dc.SelectFont(font);
    dc.SelectBrush(CBrush(colours.window));
    CScreenSink screen(dc, metrics);
    WalkRuns(model, colours, {execLine, model.GetAnchor(), model.GetCaret()}, first, last, screen,
             ColumnsOf(dc.GetClipBox()));
}

void CEditorRenderer::WalkRuns(const CEditModel& model, const CEditorColours& colours,
                               const CTextMarks& marks, int first, int last, CRunSink& sink,
                               CColumnRange columns) {
    const CLineBuffer& buffer = model.GetBuffer();
    const TextPos anchor = marks.anchor;
    const TextPos caret = marks.caret;
    last = std::min(last, buffer.GetLineCount() - 1);
    first = std::max(first, 0);
    colouring.Start(buffer);
    buffer.ForEachLine(first, last, [&](int line, std::string_view lineText) {
        const int length = static_cast<int>(lineText.size());
        const int from = std::min(columns.first, length);
        const int to = columns.last >= length ? length : columns.last + 1;
        const bool endShown = length <= columns.last;
        if (line == marks.execLine) {
            if (from < to)
                sink.Run(line, from, lineText.substr(size_t(from), size_t(to - from)),
                         colours.execLineText, colours.execLine);
            if (endShown)
                sink.LineEnd(line, length, colours.execLine);
            return;
        }
        if (from < to)
            colouring.Seek({line, from});
        for (int col = from; col < to;) {
            const TextPos here{line, col};
            if (!colouring.Error() && colouring.TokenEnd() <= here) {
                colouring.Advance();
                continue;
            }
            int segment = to - col;
            if (anchor.line == line && anchor.column > col)
                segment = std::min(segment, anchor.column - col);
            if (caret.line == line && caret.column > col)
                segment = std::min(segment, caret.column - col);
            if (!colouring.Error() && colouring.TokenEnd().line == line)
                segment = std::min(segment, colouring.TokenEnd().column - col);
            const std::string_view text = lineText.substr(size_t(col), size_t(segment));
            if ((anchor <= here) != (caret <= here))
                sink.Run(line, col, text, colours.highlightText, colours.highlight);
            else
                sink.Run(
                    line, col, text,
                    colours.Ink(colouring.Error() ? TextLook::Error : LookOf(colouring.Kind())),
                    colours.window);
            col += segment;
        }
        if (endShown)
            sink.LineEnd(line, length, colours.window);
    });
}

void CEditorRenderer::DrawExecLine(CDC& dc, std::string_view lineText, int line, QColor textColour,
                                   QColor backgroundColour) const {
    const int saved = dc.SaveDC();
    dc.SetTextColor(textColour);
    const QColor nearest = dc.GetNearestColor(backgroundColour);
    dc.SetBkColor(nearest);
    const CBrush brush(nearest);
    dc.SelectBrush(brush);
    const int lh = metrics.tmHeight;
    const int cw = metrics.tmAveCharWidth;
    // Only the columns the clip box meets: a line may be very long.
    const CColumnRange columns = ColumnsOf(dc.GetClipBox());
    const auto length = static_cast<int>(lineText.size());
    const int from = std::min(columns.first, length);
    const int to = columns.last >= length ? length : columns.last + 1;
    dc.TextOut(from * cw, line * lh, lineText.substr(size_t(from), size_t(to - from)));
    const int x = length * cw;
    dc.FillRect(
        QRect(x, line * lh, std::max(dc.GetScreenSize().width(), dc.GetClipBox().right() + 1), lh),
        brush);
    dc.RestoreDC(saved);
}

void CEditorRenderer::Print(QPrinter& printer, const CEditModel& model, const std::string& title) {
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    const CEditorColours colours = CEditorColours::ForPaper();
    CPrintedPages pages(printer, painter, model.GetBuffer(), paperFont, paperMetrics, colours);
    pages.SetTitle(title);
    WalkRuns(model, colours, {}, 0, model.GetBuffer().GetLineCount() - 1, pages);
    pages.Finish();
}
