/*
 * Breaks lines into rows of fixed width and rows into pages, then paints the runs it is handed.
 * The constructor measures the whole buffer first, because each header names the total of pages.
 * After that Run works out every place by arithmetic and pages turn forward only, so runs must
 * come in the order of the text, with Finish after the last.
 */
#include "CPrintedPages.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "text/CLineBuffer.h"
#include "text/Cp1251.h"

namespace {
// One pixel of the screen is a 96th of an inch on paper.
constexpr double kScreenDpi = 96.0;
constexpr std::string_view kContinuationMark = "»"_cp;
constexpr std::string_view kEllipsis = "…"_cp;

// "страница N из M".
std::string PageText(int number, int count) {
    return "страница "_cp + std::to_string(number) + " из "_cp + std::to_string(count);
}

// The title cut, its end marked, to leave `room` columns.
std::string Fitted(const std::string& title, int room) {
    if (int(title.size()) <= room)
        return title;
    // The mark alone would say nothing, so too little room gives an empty title. With a one-byte
    // mark and room for 10, a title of 15 keeps 9 characters.
    if (room <= int(kEllipsis.size()))
        return {};
    return title.substr(0, size_t(room) - kEllipsis.size()) + std::string(kEllipsis);
}

double Scale(const QPrinter& printer) {
    // A printer of 600 dots per inch gives 6.25 of its pixels to one of the screen.
    return printer.resolution() / kScreenDpi;
}

// The printable area in screen pixels, from its top-left corner.
QRect LogicalPage(const QPrinter& printer) {
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    return QRect(0, 0, static_cast<int>(area.width() / Scale(printer)),
                 static_cast<int>(area.height() / Scale(printer)));
}
} // namespace

CPrintedPages::CPrintedPages(QPrinter& printer, QPainter& painter, const CLineBuffer& buffer,
                             const QFont& font, const TextMetrics& metrics,
                             const CEditorColours& colours)
    : printer(printer), painter(painter), dc(painter, LogicalPage(printer), false, true),
      colours(colours), lh(std::max(1, metrics.tmHeight)), cw(std::max(1, metrics.tmAveCharWidth)) {
    // From here on the painter takes screen pixels, the unit in which the page, the rows and the
    // columns below are measured.
    painter.scale(Scale(printer), Scale(printer));
    const QRect area = LogicalPage(printer);
    // A continued row has its mark and at least one character.
    columns = std::max(2, area.width() / cw);
    headerHeight = lh * 3 / 2;
    rowsPerPage = std::max(1, (area.height() - headerHeight) / lh);
    int rows = 0;
    firstRows.reserve(size_t(buffer.GetLineCount()));
    for (int line = 0; line < buffer.GetLineCount(); ++line) {
        firstRows.push_back(rows);
        rows += RowsOf(static_cast<int>(buffer.GetLine(line).size()));
    }
    // Rounded up: 101 rows at 50 a page take 3 pages. The least is one page.
    pageCount = std::max(1, (rows + rowsPerPage - 1) / rowsPerPage);
    dc.SelectFont(font);
    dc.SetBkMode(CDC::BkMode::Transparent);
}

int CPrintedPages::RowsOf(int length) const {
    // With 80 columns a length of 80 takes 1 row, 81 to 159 take 2 and 160 takes 3, as a continued
    // row holds 79.
    return length <= columns ? 1 : 1 + (length - columns + columns - 2) / (columns - 1);
}

CPrintedPages::CPlace CPrintedPages::PlaceOf(int line, int column) const {
    // The first row holds `columns` characters, each continued row the mark and one fewer.
    const int row = column < columns ? 0 : 1 + (column - columns) / (columns - 1);
    // With 80 columns, column 80 lands on the second row at 1, beside the mark, and column 159 on
    // the third row at 1.
    const int inRow = column < columns ? column : 1 + (column - columns) % (columns - 1);
    const int textRow = firstRows[size_t(line)] + row;
    return {textRow / rowsPerPage, textRow % rowsPerPage, inRow, row > 0};
}

void CPrintedPages::Run(int line, int column, std::string_view text, QColor ink, QColor paper) {
    (void)paper; // paper is white: the walk marks nothing on it
    while (!text.empty()) {
        const CPlace place = PlaceOf(line, column);
        TurnTo(place.page);
        const int y = RowTop(place.row);
        // Only the piece that begins a continued row draws the mark, so several runs on one row
        // draw it once.
        if (place.continued && place.column == 1) {
            dc.SetTextColor(colours.continuation);
            dc.TextOut(0, y, kContinuationMark);
        }
        // Cut at the row's end; the rest goes round again and may fall on the next page.
        const std::string_view piece = text.substr(0, size_t(columns - place.column));
        dc.SetTextColor(ink);
        dc.TextOut(place.column * cw, y, piece);
        text.remove_prefix(piece.size());
        column += static_cast<int>(piece.size());
    }
}

void CPrintedPages::LineEnd(int line, int length, QColor paper) {
    (void)line, (void)length, (void)paper;
}

void CPrintedPages::Finish() {
    TurnTo(pageCount - 1);
}

void CPrintedPages::TurnTo(int target) {
    while (page < target) {
        // The printer already stands on its first sheet, so page 0 asks for no new one.
        if (page >= 0)
            printer.newPage();
        ++page;
        DrawHeader();
    }
}

void CPrintedPages::DrawHeader() {
    const std::string number = PageText(page + 1, pageCount);
    dc.SetTextColor(colours.Ink(TextLook::Other));
    dc.TextOut(0, 0, Fitted(title, columns - static_cast<int>(number.size()) - 2));
    dc.TextOut(std::max(0, columns - static_cast<int>(number.size())) * cw, 0, number);
    painter.setPen(QPen(colours.continuation, 1));
    // With rows 16 high the rule lies at 20, between the header's text and the first row at 24.
    const int rule = lh + lh / 4;
    painter.drawLine(0, rule, columns * cw, rule);
}
