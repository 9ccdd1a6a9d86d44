#include "CAccessibleRows.h"

#include <QWidget>
#include <QWindow>

// One row of the list: no object of its own, its text and place asked of the view each time.
class CAccessibleRow : public QAccessibleInterface {
public:
    CAccessibleRow(const CAccessibleRows& list, int index) : list(list), index(index) {}

    bool isValid() const override { return index < list.Source().AccessibleRowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list.window(); }
    QAccessibleInterface* parent() const override { return const_cast<CAccessibleRows*>(&list); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text which) const override {
        return which == QAccessible::Name && isValid() ? list.Source().AccessibleRowText(index)
                                                       : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return list.Source().AccessibleRowOnScreen(index); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        state.readOnly = true;
        const bool current = list.Source().AccessibleCurrentRow() == index;
        state.focused = current && list.View()->hasFocus();
        state.active = current;
        state.selected = list.Source().IsAccessibleRowMarked(index);
        state.invisible = !list.View()->isVisible();
        return state;
    }

private:
    const CAccessibleRows& list;
    int index;
};

CAccessibleRows::CAccessibleRows(QWidget* view, CRowsAccess& source)
    : QAccessibleWidget(view, QAccessible::List), source(source) {}

CAccessibleRows::~CAccessibleRows() {
    for (CAccessibleRow* row : rows)
        if (row != nullptr)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(row));
}

QString CAccessibleRows::text(QAccessible::Text which) const {
    if (which == QAccessible::Name)
        return source.AccessibleName();
    return QAccessibleWidget::text(which);
}

int CAccessibleRows::childCount() const {
    return source.AccessibleRowCount();
}

QAccessibleInterface* CAccessibleRows::Row(int index) const {
    const int count = source.AccessibleRowCount();
    // Items of rows that are gone go with them.
    while (int(rows.size()) > count) {
        if (rows.back() != nullptr)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(rows.back()));
        rows.pop_back();
    }
    if (index < 0 || index >= count)
        return nullptr;
    if (size_t(index) >= rows.size())
        rows.resize(size_t(index) + 1, nullptr);
    if (rows[size_t(index)] == nullptr) {
        rows[size_t(index)] = new CAccessibleRow(*this, index);
        QAccessible::registerAccessibleInterface(rows[size_t(index)]);
    }
    return rows[size_t(index)];
}

QAccessibleInterface* CAccessibleRows::child(int index) const {
    return Row(index);
}

int CAccessibleRows::indexOfChild(const QAccessibleInterface* child) const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == child)
            return int(i);
    return -1;
}

QAccessibleInterface* CAccessibleRows::childAt(int x, int y) const {
    // The rows are of one height, from the first one's place on.
    const int count = source.AccessibleRowCount();
    if (count == 0)
        return nullptr;
    const QRect first = source.AccessibleRowOnScreen(0);
    if (first.height() <= 0 || y < first.top())
        return nullptr;
    const int row = (y - first.top()) / first.height();
    return row < count && source.AccessibleRowOnScreen(row).contains(x, y) ? Row(row) : nullptr;
}

QAccessibleInterface* CAccessibleRows::focusChild() const {
    if (!widget()->hasFocus())
        return nullptr;
    return Row(source.AccessibleCurrentRow());
}
