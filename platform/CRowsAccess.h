// What a view that paints rows tells a screen reader: how many rows it has, each row's text, the
// row the keys stand on and the marked ones. Its accessible interface (CAccessibleRows) is a list
// of these rows.
#pragma once

#include <QRect>
#include <QString>

class QWidget;

class CRowsAccess {
public:
    virtual ~CRowsAccess() = default;

    virtual QString AccessibleName() const = 0;
    virtual int AccessibleRowCount() const = 0;
    virtual QString AccessibleRowText(int row) const = 0;
    virtual QRect AccessibleRowOnScreen(int row) const = 0;
    // The row the keyboard stands on, -1 for none.
    virtual int AccessibleCurrentRow() const = 0;
    // A row marked as the one that matters (the next command, the chosen call).
    virtual bool IsAccessibleRowMarked(int row) const {
        (void)row;
        return false;
    }
};

namespace accessible {
// The rows changed; the current one is told again while the view has the focus.
void RowsChanged(QWidget* view);
// The keyboard moved to another row.
void CurrentRowChanged(QWidget* view);
} // namespace accessible
