// A debugger's window on a program document: column headings over rows of one height, the
// picture refreshed at every update of the document, a click (or Enter on the current row)
// choosing a row. While the program does not stand at a pause there is nothing to show, and the
// window says so. The headings and the columns' widths zoom with the rows.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/CRowListView.h"

class CKavroDoc;
class QHeaderView;

class CDebugView : public CRowListView {
public:
    // A column: its heading (Windows-1251) and its width at the start, at a zoom of 100 %.
    struct CColumn {
        const char* heading;
        int width;
    };

    explicit CDebugView(std::initializer_list<CColumn> columns);

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint) override;
    // The headings in the zoomed font, the columns at their zoomed widths.
    void OnLookChanged() override;

    CKavroDoc* GetKavroDoc() const;
    QHeaderView* GetHeader() const { return header; }
    // Where column `column` begins, in the rows' coordinates; the user may widen it.
    int ColumnX(int column) const;

protected:
    // Takes the picture of the machine again; returns the number of rows.
    virtual size_t Refresh(CKavroDoc& doc) = 0;
    virtual void OnRowClicked(size_t row) = 0;
    // What the window says while there is nothing to show (Windows-1251).
    virtual const char* EmptyText() const = 0;
    int RowCount() const override { return int(rowCount); }
    void OnRowChosen(int row) override { OnRowClicked(size_t(row)); }
    // The width of the rows, for the scroll sizes: the columns' together.
    int RowsWidth() const override;
    // The rows as last refreshed.
    void SetRows(size_t rows);
    // Whether the document's program stands at a pause, the one time the windows have rows.
    static bool IsPaused(const CKavroDoc& doc);
    // The window's words for an empty picture, drawn when `rows` is 0 and the program is not
    // paused.
    void DrawEmptyText(CDC& dc, size_t rows);

    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The headings stand over the rows, moved with them sideways.
    void LayOutHeader();
    void SizeColumns();

    QHeaderView* header;
    std::vector<int> widths; // the columns' at the start, at a zoom of 100 %
    size_t rowCount = 0;
};
