// The editor's text laid out on a printer's pages: rows as wide as the page, a line longer than a
// row continued on the rows below it, each continued row marked with a grey "»" in its first
// column, and above the rows of every page a header with the document's title and "страница N из
// M". The pages take the runs of the renderer's walk in the order of the text.
#pragma once

#include <QFont>
#include <string>
#include <string_view>
#include <vector>

#include "CEditorColours.h"
#include "CEditorRenderer.h"
#include "platform/CDC.h"

class CLineBuffer;
class QPainter;
class QPrinter;

class CPrintedPages : public CEditorRenderer::CRunSink {
public:
    // Pages of `printer` for the lines of `buffer` in `font`, painted through `painter`, which
    // is scaled to screen pixels.
    CPrintedPages(QPrinter& printer, QPainter& painter, const CLineBuffer& buffer,
                  const QFont& font, const TextMetrics& metrics, const CEditorColours& colours);

    // The headers' title, Windows-1251.
    void SetTitle(std::string text) { title = std::move(text); }
    int GetPageCount() const { return pageCount; }
    int GetColumnsPerRow() const { return columns; }
    int GetRowsPerPage() const { return rowsPerPage; }

    void Run(int line, int column, std::string_view text, QColor ink, QColor paper) override;
    void LineEnd(int line, int length, QColor paper) override;
    // Turns up the pages that are left, down to the last, each with its header.
    void Finish();

private:
    // Where a character goes: the page, the row on it, the column in the row.
    struct CPlace {
        int page;
        int row;
        int column;
        bool continued; // on a row after the line's first
    };

    int RowsOf(int length) const;
    CPlace PlaceOf(int line, int column) const;
    void TurnTo(int page);
    void DrawHeader();
    int RowTop(int row) const { return headerHeight + row * lh; }

    QPrinter& printer;
    QPainter& painter;
    CDC dc;
    CEditorColours colours;
    std::string title;
    int lh;
    int cw;
    int columns;
    int headerHeight;
    int rowsPerPage;
    std::vector<int> firstRows; // by line: the first row of the text's that it takes
    int pageCount;
    int page = -1; // the page being painted; none yet
};
