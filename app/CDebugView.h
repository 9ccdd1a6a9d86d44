// A debugger's window on a program document: column headings over rows of one height, the
// picture refreshed at every update of the document, a click choosing a row. While the program
// does not stand at a pause there is nothing to show, and the window says so.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/CScrollView.h"

class CKavroDoc;
class QHeaderView;

class CDebugView : public CScrollView {
public:
    static constexpr int kRowHeight = 20;

    // A column: its heading (Windows-1251) and its width at the start.
    struct CColumn {
        const char* heading;
        int width;
    };

    explicit CDebugView(std::initializer_list<CColumn> columns);

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint) override;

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
    // The width of the rows, for the scroll sizes: the columns' together.
    int RowWidth() const;
    void SetRowCount(size_t rows);
    // The rows that `area` shows, first and last, cut to `rows`.
    static std::pair<int, int> RowsIn(const QRect& area, size_t rows);
    // Whether the document's program stands at a pause, the one time the windows have rows.
    static bool IsPaused(const CKavroDoc& doc);
    // The window's words for an empty picture, drawn when `rows` is 0 and the program is not
    // paused.
    void DrawEmptyText(CDC& dc, size_t rows);

    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The headings stand over the rows, moved with them sideways.
    void LayOutHeader();

    QHeaderView* header;
    int lastWidth = 0; // the last column's at the start, which it keeps in the rows' width
    size_t rowCount = 0;
};
