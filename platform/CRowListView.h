// A scrolling view of rows of one height, 20 pixels at a zoom of 100 %, drawn in the
// application's font at the view's zoom. The keys move a current row (Up, Down, Page Up, Page
// Down, Home, End), framed while the view has the focus; Enter or Space acts on it as a click
// does; a screen reader reads the rows as a list.
#pragma once

#include <utility>

#include "CRowsAccess.h"
#include "CScrollView.h"

class CRowListView : public CScrollView, public CRowsAccess {
public:
    static constexpr int kRowHeight = 20; // at a zoom of 100 %

    int RowHeight() const { return Zoomed(kRowHeight); }
    int GetCurrentRow() const { return current; }
    // The row the keys stand on, cut into the rows and scrolled into sight.
    void SetCurrentRow(int row);

    void OnInitialUpdate() override;
    // The font and the rows' sizes at the new zoom.
    void OnLookChanged() override;

    QString AccessibleName() const override;
    int AccessibleRowCount() const override { return RowCount(); }
    QRect AccessibleRowOnScreen(int row) const override;
    int AccessibleCurrentRow() const override;

protected:
    virtual int RowCount() const = 0;
    // The rows' width at the view's zoom, for the scroll sizes.
    virtual int RowsWidth() const = 0;
    // A click on a row, or Enter or Space on the current one.
    virtual void OnRowChosen(int row) { (void)row; }
    // The scroll sizes for `rows` rows.
    void SetRowCount(int rows);
    // The rows that `area` (logical) shows, first and last, cut to `rows`.
    std::pair<int, int> RowsIn(const QRect& area, int rows) const;

    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnSetFocus() override { InvalidateCurrentRow(); }
    void OnKillFocus() override { InvalidateCurrentRow(); }
    void paintEvent(QPaintEvent* event) override;

private:
    QRect CurrentRowRect() const;
    void InvalidateCurrentRow();
    void TakeFont();

    int current = 0;
};
