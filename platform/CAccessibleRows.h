// The accessible interface of a view that paints rows (CRowsAccess): a list whose items are its
// rows, each named by its text, the keyboard's row focused, marked rows selected.
#pragma once

#include <QAccessibleWidget>
#include <vector>

#include "CRowsAccess.h"

class CAccessibleRow;

class CAccessibleRows : public QAccessibleWidget {
public:
    CAccessibleRows(QWidget* view, CRowsAccess& source);
    ~CAccessibleRows() override;

    QString text(QAccessible::Text which) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    CRowsAccess& Source() const { return source; }
    QWidget* View() const { return widget(); }
    // The row's item, made when first asked for; null outside the rows.
    QAccessibleInterface* Row(int index) const;

private:
    CRowsAccess& source;
    // The rows' items made so far, by row; those beyond the rows go when the rows become fewer.
    mutable std::vector<CAccessibleRow*> rows;
};
