#include "CWidgetView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ZoomedWidget.h"
#include "document/CommandIds.h"

namespace {
// What an item view's selected rows say: their columns separated by tabs, a row a line.
QString SelectedRowsText(const QAbstractItemView& items) {
    const QAbstractItemModel* model = items.model();
    if (model == nullptr || items.selectionModel() == nullptr)
        return {};
    QStringList rows;
    for (const QModelIndex& row : items.selectionModel()->selectedRows()) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(row.parent()); ++column)
            cells << model->index(row.row(), column, row.parent()).data().toString();
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('\n'));
}
} // namespace

CWidgetView::CWidgetView(ZoomPane pane) : pane(pane) {
    SetEraseBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(viewport());
    layout->setContentsMargins(0, 0, 0, 0);
}

void CWidgetView::SetContent(QWidget* widget, QWidget* focus) {
    content = widget;
    viewport()->layout()->addWidget(widget);
    ZoomWithIde(*widget, pane);
    setFocusProxy(focus != nullptr ? focus : widget);
}

bool CWidgetView::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

QWidget* CWidgetView::FocusedPart() const {
    // The window's focus: the application's is none while another window is active.
    QWidget* found = nullptr;
    for (QWidget* w = window()->focusWidget(); w != nullptr; w = w->parentWidget()) {
        if (w == this)
            return found;
        if (found == nullptr && (qobject_cast<QTextEdit*>(w) != nullptr ||
                                 qobject_cast<QPlainTextEdit*>(w) != nullptr ||
                                 qobject_cast<QAbstractItemView*>(w) != nullptr))
            found = w;
    }
    return nullptr;
}

bool CWidgetView::OnCommand(int id) {
    if (id != cmd::kEditCopy && id != cmd::kEditSelectAll)
        return false;
    QWidget* part = FocusedPart();
    const bool copy = id == cmd::kEditCopy;
    if (auto* text = qobject_cast<QTextEdit*>(part))
        copy ? text->copy() : text->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(part))
        copy ? plain->copy() : plain->selectAll();
    else if (auto* items = qobject_cast<QAbstractItemView*>(part))
        copy ? QApplication::clipboard()->setText(SelectedRowsText(*items)) : items->selectAll();
    else
        return false;
    return true;
}

bool CWidgetView::OnUpdateCommand(CCmdUI& ui) {
    if (ui.id != cmd::kEditCopy && ui.id != cmd::kEditSelectAll)
        return false;
    QWidget* part = FocusedPart();
    bool enabled = part != nullptr;
    if (ui.id == cmd::kEditCopy) {
        if (auto* text = qobject_cast<QTextEdit*>(part))
            enabled = text->textCursor().hasSelection();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(part))
            enabled = plain->textCursor().hasSelection();
        else if (auto* items = qobject_cast<QAbstractItemView*>(part))
            enabled = items->selectionModel() != nullptr && items->selectionModel()->hasSelection();
    } else if (auto* items = qobject_cast<QAbstractItemView*>(part)) {
        enabled = items->selectionMode() == QAbstractItemView::ExtendedSelection ||
                  items->selectionMode() == QAbstractItemView::MultiSelection;
    }
    ui.Enable(enabled);
    return true;
}
